#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace velmora {

// The numbered resources (zones, power circuits, outputs, sources, programs,
// …) as the windows list them: "ID:name" items. The stores hand out their
// rows as AliasRow; the check lists that show them are in checklist.h.

// One numbered resource: its ID and its alias.
struct AliasRow {
    QString id;
    QString alias;
};

// The first two columns of each row as ID and alias.
std::vector<AliasRow> aliasRows(const std::vector<QStringList> &rows);
// "ID:alias" of every row, in the given order.
QStringList resourceItems(const std::vector<AliasRow> &rows);
// The ID of an "ID:name" item: the text before the first colon.
QString itemId(const QString &item);

} // namespace velmora
