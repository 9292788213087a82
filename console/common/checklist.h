#pragma once

#include <QString>
#include <QStringList>

class QListWidget;

namespace velmora {

// Check lists: a QListWidget whose items are checkable, filled with the
// "ID:name" items of resourcelist.h. Used by the windows that pick zones,
// power circuits and programs.
void fillCheckList(QListWidget *list, const QStringList &items);
void setAllChecked(QListWidget *list, bool checked);
// The texts of the checked items, in list order.
QStringList checkedItems(const QListWidget *list);
// Checks the item whose ID is `id`; false when there is none.
bool checkItemWithId(QListWidget *list, const QString &id);

} // namespace velmora
