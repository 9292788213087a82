#pragma once

#include <QString>
#include <QStringList>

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

} // namespace velmora
