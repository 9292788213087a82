#pragma once

#include <QString>
#include <QStringList>

namespace velmora {

// Zones, power circuits, alarm inputs and call-state rows: "007", "042", "128".
inline QString Id3(int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }
// Output channels, sources, monitor channels, volume controllers, programs:
// "07", "16".
inline QString Id2(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Several IDs bound as one value, ",001,002,": a statement picks their rows
// with "instr(?, ',' || ID || ',') > 0", one statement for a whole range.
inline QString IdSet(const QStringList &ids) { return u',' + ids.join(u',') + u','; }

} // namespace velmora
