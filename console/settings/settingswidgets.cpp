#include "settingswidgets.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace velmora {

QTableWidget *makeReportList(QWidget *parent, const char *name, const QStringList &headings)
{
    auto *list = new QTableWidget(0, static_cast<int>(headings.size()), parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setHorizontalHeaderLabels(headings);
    list->horizontalHeader()->setStretchLastSection(true);
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
    list->setShowGrid(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setWordWrap(false);
    list->setSortingEnabled(false);
    return list;
}

void fillReportList(QTableWidget *list, const std::vector<QStringList> &rows)
{
    list->clearSelection();
    list->setRowCount(0);
    list->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < list->rowCount(); ++r) {
        const QStringList &cells = rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < list->columnCount(); ++c)
            list->setItem(r, c, new QTableWidgetItem(cells.value(c)));
    }
}

int selectedLine(const QTableWidget *list)
{
    const QList<QTableWidgetItem *> items = list->selectedItems();
    return items.isEmpty() ? -1 : items.front()->row();
}

QString cellText(const QTableWidget *list, int line, int column)
{
    const QTableWidgetItem *item = list->item(line, column);
    return item ? item->text() : QString();
}

void setCellText(QTableWidget *list, int line, int column, const QString &text)
{
    if (QTableWidgetItem *item = list->item(line, column))
        item->setText(text);
    else
        list->setItem(line, column, new QTableWidgetItem(text));
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

TRadioGroup::TRadioGroup(const QString &title, const QStringList &items, QWidget *parent, int columns)
    : QGroupBox(title, parent), group_(new QButtonGroup(this))
{
    auto *grid = new QGridLayout(this);
    const int perColumn = static_cast<int>((items.size() + columns - 1) / columns);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], this);
        group_->addButton(b, i);
        grid->addWidget(b, i % perColumn, i / perColumn);
    }
}

int TRadioGroup::itemIndex() const { return group_->checkedId(); }

void TRadioGroup::setItemIndex(int index)
{
    if (QAbstractButton *b = group_->button(index)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; let go to clear it.
    group_->setExclusive(false);
    for (QAbstractButton *b : group_->buttons())
        b->setChecked(false);
    group_->setExclusive(true);
}

} // namespace velmora
