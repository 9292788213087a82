#include "checklist.h"

#include "resourcelist.h"

#include <QListWidget>

namespace velmora {

void fillCheckList(QListWidget *list, const QStringList &items)
{
    list->clear();
    for (const QString &text : items) {
        auto *item = new QListWidgetItem(text, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
        // A name cut in its grid cell is read whole from the tip.
        item->setToolTip(text);
    }
}

void setAllChecked(QListWidget *list, bool checked)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

QStringList checkedItems(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            texts << list->item(i)->text();
    return texts;
}

bool checkItemWithId(QListWidget *list, const QString &id)
{
    for (int i = 0; i < list->count(); ++i) {
        if (itemId(list->item(i)->text()) == id) {
            list->item(i)->setCheckState(Qt::Checked);
            return true;
        }
    }
    return false;
}

} // namespace velmora
