// Overlapping slots: time on a shared weekday and a shared output.
#include "schedule/slotoverlap.h"

#include "support/qtprint.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

SlotDraft slot(const QString &name, const QString &start, const QString &end)
{
    SlotDraft s;
    s.name = name;
    s.start = start;
    s.end = end;
    s.weekdays = {"星期一", "星期三"};
    s.zones = {"001", "002"};
    return s;
}

} // namespace

TEST(SlotOverlap, TimeWeekdayAndAnOutputMustAllBeShared)
{
    const SlotDraft morning = slot("早操", "08:00", "08:30");
    struct Case {
        const char *what;
        SlotDraft other;
        bool overlaps;
    };
    auto with = [](SlotDraft s, auto change) {
        change(s);
        return s;
    };
    const Case cases[] = {
        {"same time, same zone", slot("广播", "08:10", "08:20"), true},
        {"touching ends do not overlap", slot("上课", "08:30", "09:00"), false},
        {"one minute into it", slot("预备", "07:45", "08:01"), true},
        {"another weekday", with(slot("周二", "08:00", "08:30"), [](SlotDraft &s) { s.weekdays = {"星期二"}; }),
         false},
        {"no shared output", with(slot("别处", "08:00", "08:30"), [](SlotDraft &s) { s.zones = {"003"}; }), false},
        {"running to midnight", slot("晚间", "07:00", "07:00"), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(slotsOverlap(morning, c.other), c.overlaps) << c.what;
}

TEST(SlotOverlap, SharedPowerAndSourcesCount)
{
    SlotDraft a = slot("甲", "08:00", "08:30");
    a.zones.clear();
    a.powers = {"005"};
    a.routing = {{"01", "03"}, {"02", "00"}};
    SlotDraft b = slot("乙", "08:20", "09:00");
    b.zones.clear();
    b.powers = {"005"};
    EXPECT_TRUE(slotsOverlap(a, b));
    b.powers = {"006"};
    EXPECT_FALSE(slotsOverlap(a, b));
    b.sources = {{"03", "002"}};
    EXPECT_TRUE(slotsOverlap(a, b));
    // A silent output ("00") is no shared source.
    b.sources = {{"00", "002"}};
    EXPECT_FALSE(slotsOverlap(a, b));
}

TEST(SlotOverlap, NamesTheOverlappingSlotsInOrder)
{
    const SlotDraft edited = slot("新", "08:00", "09:00");
    const std::vector<SlotDraft> others = {slot("甲", "07:00", "08:00"), slot("乙", "08:59", "09:10"),
                                           slot("丙", "08:30", "08:40")};
    EXPECT_EQ(overlappingSlots(edited, others), (QStringList{"乙", "丙"}));
}
