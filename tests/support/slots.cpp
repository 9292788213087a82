#include "slots.h"

#include "data/ids.h"
#include "schedule/slotstore.h"

namespace velmora::test {

int addSlot(const SlotPlan &s)
{
    SlotDraft slot;
    slot.program = s.program;
    slot.name = s.name;
    slot.start = s.start;
    slot.end = s.end;
    slot.loop = s.loop;
    slot.weekdays = s.weekdays;
    slot.zones = s.zones;
    slot.powers = s.powers;
    slot.sources = s.sources;
    for (int out = 1; out <= 16; ++out)
        slot.routing.emplace_back(Id2(out), s.routing.value(out - 1, QStringLiteral("00")));
    slot.playlist = s.playlist;
    return static_cast<int>(SlotStore().insert(slot));
}

} // namespace velmora::test
