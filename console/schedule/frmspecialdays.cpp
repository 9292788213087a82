#include "frmspecialdays.h"

#include "common/clock.h"
#include "common/dialogs.h"
#include "common/names.h"
#include "common/safefile.h"
#include "common/state.h"
#include "data/ids.h"
#include "data/programstore.h"
#include "icsimport.h"
#include "users/operationlogstore.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {

QString rangeText(const QDate &from, const QDate &to)
{
    const QString first = from.toString(Qt::ISODate);
    return from == to ? first : first + QStringLiteral("至") + to.toString(Qt::ISODate);
}

// A preview box shows this many days; the rest are counted.
constexpr int kPreviewLines = 20;

} // namespace

void SpecialDayCalendar::setDays(std::map<QDate, SpecialDay> days)
{
    days_ = std::move(days);
    updateCells();
}

QString SpecialDayCalendar::cellText(const QDate &date) const
{
    const auto found = days_.find(date);
    if (found == days_.end())
        return {};
    const SpecialDay &d = found->second;
    return d.note.isEmpty() ? dayProgramText(d.program) : dayProgramText(d.program) + u'\n' + d.note;
}

void SpecialDayCalendar::paintCell(QPainter *painter, const QRect &rect, QDate date) const
{
    const QString text = cellText(date);
    if (text.isEmpty()) {
        QCalendarWidget::paintCell(painter, rect, date);
        return;
    }
    painter->save();
    painter->fillRect(rect, date == selectedDate() ? QColor(255, 214, 153) : QColor(255, 240, 214));
    QFont small = painter->font();
    painter->drawText(rect.adjusted(2, 1, -2, 0), Qt::AlignTop | Qt::AlignHCenter, QString::number(date.day()));
    small.setPointSizeF(small.pointSizeF() * 0.75);
    painter->setFont(small);
    painter->setPen(QColor(170, 60, 0));
    painter->drawText(rect.adjusted(1, rect.height() / 3, -1, 0), Qt::AlignTop | Qt::AlignHCenter | Qt::TextWordWrap,
                      text);
    painter->restore();
}

TfrmSpecialDays::TfrmSpecialDays(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSpecialDays"));
    setWindowTitle(QStringLiteral("特殊日期"));
    resize(760, 480);
    auto *row = new QHBoxLayout(this);

    calendar = new SpecialDayCalendar(this);
    calendar->setObjectName(QStringLiteral("calendar"));
    calendar->setGridVisible(true);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setMinimumSize(420, 360);
    // The console speaks Chinese whatever the desktop's language: month and
    // weekday names too.
    calendar->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    row->addWidget(calendar, 3);

    auto *side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("即将到来的特殊日期"), this));
    coming = new QTableWidget(0, 3, this);
    coming->setObjectName(QStringLiteral("coming"));
    coming->setHorizontalHeaderLabels({QStringLiteral("日期"), QStringLiteral("程序"), QStringLiteral("备注")});
    coming->verticalHeader()->hide();
    coming->horizontalHeader()->setStretchLastSection(true);
    coming->setEditTriggers(QAbstractItemView::NoEditTriggers);
    coming->setSelectionBehavior(QAbstractItemView::SelectRows);
    side->addWidget(coming, 1);

    auto *form = new QFormLayout;
    dtFrom = new QDateEdit(this);
    dtTo = new QDateEdit(this);
    for (QDateEdit *edit : {dtFrom, dtTo}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    dtFrom->setObjectName(QStringLiteral("dtFrom"));
    dtTo->setObjectName(QStringLiteral("dtTo"));
    cbProgram = new QComboBox(this);
    cbProgram->setObjectName(QStringLiteral("cbProgram"));
    edNote = new QLineEdit(this);
    edNote->setObjectName(QStringLiteral("edNote"));
    edNote->setMaxLength(50);
    form->addRow(QStringLiteral("从"), dtFrom);
    form->addRow(QStringLiteral("到"), dtTo);
    form->addRow(QStringLiteral("程序"), cbProgram);
    form->addRow(QStringLiteral("备注"), edNote);
    side->addLayout(form);

    auto *buttons = new QHBoxLayout;
    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnRemove = new QPushButton(QStringLiteral("删除"), this);
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    btnImport = new QPushButton(QStringLiteral("导入…"), this);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnClose = new QPushButton(QStringLiteral("退出"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton *b : {btnSave, btnRemove, btnImport, btnClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    side->addLayout(buttons);
    row->addLayout(side, 2);

    connect(btnSave, &QPushButton::clicked, this, &TfrmSpecialDays::btnSaveClick);
    connect(btnRemove, &QPushButton::clicked, this, &TfrmSpecialDays::btnRemoveClick);
    connect(btnImport, &QPushButton::clicked, this, &TfrmSpecialDays::btnImportClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(calendar, &QCalendarWidget::clicked, this, &TfrmSpecialDays::calendarClicked);
}

void TfrmSpecialDays::FormShow()
{
    const bool administrator = CurrentPower == QStringLiteral("管理员");
    for (QWidget *w : std::initializer_list<QWidget *>{dtFrom, dtTo, cbProgram, edNote, btnSave, btnRemove, btnImport})
        w->setEnabled(administrator);
    cbProgram->clear();
    cbProgram->addItem(QStringLiteral("停播"), QString());
    guarded([this] {
        for (const AliasRow &p : ProgramStore().aliases())
            cbProgram->addItem(p.id + u':' + p.alias, p.id);
    });
    const QDate today = clock().now().date();
    calendar->setSelectedDate(today);
    calendarClicked(today);
    fill();
}

void TfrmSpecialDays::fill()
{
    guarded([this] {
        SpecialDayStore store;
        std::map<QDate, SpecialDay> all;
        for (const SpecialDay &d : store.days())
            all.emplace(d.date, d);
        calendar->setDays(all);
        const std::vector<SpecialDay> ahead = store.days(clock().now().date());
        coming->setRowCount(0);
        for (const SpecialDay &d : ahead) {
            const int r = coming->rowCount();
            coming->insertRow(r);
            coming->setItem(r, 0, new QTableWidgetItem(d.date.toString(Qt::ISODate)));
            coming->setItem(r, 1, new QTableWidgetItem(dayProgramText(d.program)));
            coming->setItem(r, 2, new QTableWidgetItem(d.note));
        }
    });
}

QString TfrmSpecialDays::chosenProgram() const { return cbProgram->currentData().toString(); }

void TfrmSpecialDays::calendarClicked(const QDate &date)
{
    dtFrom->setDate(date);
    dtTo->setDate(date);
    std::optional<SpecialDay> day;
    guarded([&] { day = SpecialDayStore().day(date); });
    cbProgram->setCurrentIndex(std::max(0, cbProgram->findData(day ? day->program : QString())));
    edNote->setText(day ? day->note : QString());
}

void TfrmSpecialDays::btnSaveClick()
{
    const QDate from = dtFrom->date(), to = dtTo->date();
    if (to < from) {
        notice(QStringLiteral("结束日期不能早于开始日期！"));
        return;
    }
    if (from.daysTo(to) >= 3 * 366) {
        notice(QStringLiteral("一次最多设置三年！"));
        return;
    }
    const QString program = chosenProgram();
    const QString note = edNote->text().trimmed();
    if (const QString refusal = nameRefusal(note, kNoteRule); !refusal.isEmpty()) {
        notice(refusal);
        return;
    }
    std::vector<SpecialDay> days;
    for (QDate d = from; d <= to; d = d.addDays(1))
        days.push_back({d, program, note});
    if (!guarded([&] { SpecialDayStore().put(days); }))
        return;
    guarded([&] {
        OperationLogStore().LogOperation(
            QStringLiteral("设置特殊日期%1：%2 %3").arg(rangeText(from, to), dayProgramText(program), note).trimmed());
    });
    fill();
}

void TfrmSpecialDays::btnRemoveClick()
{
    const QDate from = dtFrom->date(), to = dtTo->date();
    if (to < from) {
        notice(QStringLiteral("结束日期不能早于开始日期！"));
        return;
    }
    if (!confirm(QStringLiteral("确实要删除%1的特殊日期吗？").arg(rangeText(from, to))))
        return;
    int removed = 0;
    if (!guarded([&] { removed = SpecialDayStore().remove(from, to); }))
        return;
    if (removed > 0)
        guarded([&] { OperationLogStore().LogOperation(QStringLiteral("删除特殊日期%1").arg(rangeText(from, to))); });
    fill();
}

void TfrmSpecialDays::btnImportClick()
{
    FileRequest request;
    request.title = QStringLiteral("选择iCalendar日历文件");
    request.filter = QStringLiteral("iCalendar日历|*.ics|所有文件|*.*");
    const QStringList chosen = dialogs().chooseFiles(request);
    if (chosen.isEmpty())
        return;
    const QString path = chosen.first();
    const QString program = chosenProgram();
    const QDate today = clock().now().date();
    ImportPreview preview;
    try {
        // Reading and parsing a calendar of megabytes takes its time: off
        // the main thread, whose wait serves alarms meanwhile.
        IcsRead read;
        runAside([&] { read = readIcs(readCheckedFile(path, kCalendarFile), today, today.addYears(2)); });
        SpecialDayStore store;
        preview = previewIcsImport(std::move(read), program, store);
    } catch (const FileRefused &e) {
        notice(e.explanation());
        return;
    } catch (const NotICalendar &e) {
        notice(QString::fromUtf8(e.what()));
        return;
    } catch (const std::exception &e) {
        errorBox(e);
        return;
    }
    if (preview.added.empty()) {
        notice(QStringLiteral("该文件中没有今后两年内的全天事件，未导入任何日期！"));
        return;
    }
    QStringList lines = previewLines(preview);
    const QString total = lines.takeLast();
    if (lines.size() > kPreviewLines) {
        const qsizetype more = lines.size() - kPreviewLines;
        lines = lines.mid(0, kPreviewLines);
        lines << QStringLiteral("……另有%1天").arg(more);
    }
    QString question = QStringLiteral("将导入以下特殊日期（%1）：\n\n%2\n\n").arg(total, lines.join(u'\n'));
    for (const QString &note : previewNotes(preview))
        question += note + u'\n';
    // The program comes from the window's choice; say it so it is not missed.
    question += QStringLiteral("\n这些日期都将%1（即窗口中所选的程序；要用别的程序，请取消后另选）。确实要导入吗？")
                    .arg(program.isEmpty() ? QStringLiteral("停播") : QStringLiteral("运行") + dayProgramText(program));
    if (!confirm(question))
        return;
    if (!guarded([&] { SpecialDayStore().put(preview.added); }))
        return;
    guarded([&] {
        OperationLogStore().LogOperation(QStringLiteral("导入特殊日期%1天（%2）：%3")
                                             .arg(preview.added.size())
                                             .arg(dayProgramText(program), QFileInfo(path).fileName()));
    });
    fill();
}

} // namespace velmora
