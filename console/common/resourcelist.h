#pragma once

#include <QString>
#include <QStringList>

class QListWidget;

namespace velmora {

class Query;

// The numbered resources that windows list as "ID:name" items.
// Outputs are the amplifier channels (功放设置); InstalledSources the audio
// sources with a device type set (音源设置).
enum class Resource { Programs, Zones, PowerCircuits, Outputs, InstalledSources };

// "ID:name" of every row of the resource's table, ordered by ID, read through
// `q` (its result is replaced).
QStringList resourceItems(Query &q, Resource resource);
// The ID of an "ID:name" item: the text before the first colon.
QString itemId(const QString &item);

// Check lists: a QListWidget whose items are checkable (in the widgets
// library, checklist.cpp).
void fillCheckList(QListWidget *list, const QStringList &items);
void setAllChecked(QListWidget *list, bool checked);
// The texts of the checked items, in list order.
QStringList checkedItems(const QListWidget *list);
// Checks the item whose ID is `id`; false when there is none.
bool checkItemWithId(QListWidget *list, const QString &id);

} // namespace velmora
