#pragma once

#include "slotstore.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace velmora {

// Whether two slots would drive the same outputs twice: their times overlap
// on a weekday both play, and they share a zone, a power circuit or a
// source (a source played or routed to an output). Times are "HH:mm"; a
// slot whose end is not after its start runs to midnight.
bool slotsOverlap(const SlotDraft &a, const SlotDraft &b);

// The names of the slots of `others` that overlap `slot`, in their order.
QStringList overlappingSlots(const SlotDraft &slot, const std::vector<SlotDraft> &others);

// What two slots share: "分区001、002；电源003；音源01" (empty when nothing).
QString sharedOutputs(const SlotDraft &a, const SlotDraft &b);

// For each slot of `others` that overlaps `slot`: "“name” 08:00-08:30（分区001；音源01）".
QStringList overlapDetails(const SlotDraft &slot, const std::vector<SlotDraft> &others);

// For the week view: the names of the slots of `drafts` that overlap
// drafts[i] on `weekday` ("星期一" …), for each i (empty when none).
std::vector<QStringList> overlapsOn(const QString &weekday, const std::vector<SlotDraft> &drafts);

} // namespace velmora
