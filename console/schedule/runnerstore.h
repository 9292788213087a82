#pragma once

#include "runnerrules.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace velmora {

// The schedule runner's statements. The timer and the workers' steps use the
// data module's own query objects for them (ADOExe0 …), so they never end a
// walk of a window. Main thread only, like the data module.
namespace runnerstore {

// Today's marked slots (状态 "1") in row order; rows whose times are not
// "HH:MM" are left out.
std::vector<MarkedSlot> markedSlots();
// The slot's PC sound-card playlist, in stored order.
QStringList playlist(const QString &slice);
// The slot's routing: (output, source) for every output whose source is not "00".
std::vector<std::pair<QString, QString>> routing(const QString &slice);
// Marks the slot's zones (power circuits) open; only closed ones ("0")
// change. One transaction.
void openSliceZones(const QString &slice);
void openSlicePowers(const QString &slice);
// Marks zones (power circuits) "001" to "128" closed. One transaction.
void closeAllZones();
void closeAllPowers();
// The daily shutdown time in seconds of the day; nothing without a row or
// with a stored text that is not "HH:MM:SS".
std::optional<int> shutdownTime();

} // namespace runnerstore
} // namespace velmora
