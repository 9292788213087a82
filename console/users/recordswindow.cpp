#include "recordswindow.h"

#include "common/clock.h"

#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace velmora {

namespace {

QDateEdit *makeDatePicker(QWidget *parent, const char *name)
{
    auto *picker = new QDateEdit(parent);
    picker->setObjectName(QString::fromLatin1(name));
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    picker->setCalendarPopup(true);
    return picker;
}

} // namespace

RecordsWindow::RecordsWindow(QWidget *parent, const QString &name, const QString &caption,
                             const QStringList &headers, const QList<int> &widths)
    : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(caption);
    setModal(true);
    resize(760, 480);

    dtpStart = makeDatePicker(this, "dtpStart");
    dtpEnd = makeDatePicker(this, "dtpEnd");

    records = new RecordsModel(headers, this);
    list_ = new QTableView(this);
    list_->setModel(records);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(true);
    list_->setWordWrap(false);
    list_->setSortingEnabled(false);
    list_->verticalHeader()->hide();
    // Fixed row heights: nothing is measured per row, whatever the count.
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 6);
    list_->horizontalHeader()->setHighlightSections(false);
    for (int c = 0; c < widths.size(); ++c)
        list_->setColumnWidth(c, widths[c]);

    SpeedButton2 = new QPushButton(QStringLiteral("取消"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setAutoDefault(false);

    filterBar_ = new QHBoxLayout;
    filterBar_->addWidget(new QLabel(QStringLiteral("从"), this));
    filterBar_->addWidget(dtpStart);
    filterBar_->addWidget(new QLabel(QStringLiteral("到"), this));
    filterBar_->addWidget(dtpEnd);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SpeedButton2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filterBar_);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    // A change of the start alone does nothing until the end or the user
    // changes.
    connect(dtpEnd, &QDateEdit::dateChanged, this, [this] { dtpEndChange(); });
    connect(SpeedButton2, &QPushButton::clicked, this, &RecordsWindow::SpeedButton2Click);
}

void RecordsWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void RecordsWindow::ShowRecords(const std::function<ResultSet()> &query)
{
    records->clear();
    records->setRecords(query());
}

void RecordsWindow::resetDates()
{
    const QDate today = clock().now().date();
    const QSignalBlocker start(dtpStart), end(dtpEnd);
    dtpStart->setDate(today);
    dtpEnd->setDate(today);
}

QString RecordsWindow::startDate() const { return dtpStart->date().toString(QStringLiteral("yyyy-MM-dd")); }

QString RecordsWindow::endDate() const { return dtpEnd->date().toString(QStringLiteral("yyyy-MM-dd")); }

bool RecordsWindow::startAfterEnd() const { return dtpStart->date() > dtpEnd->date(); }

} // namespace velmora
