// Page arithmetic, the state pictures and the zone store, without windows.
#include "control/zonepaging.h"
#include "control/zoneswitching.h"
#include "data/zonestore.h"
#include "zonefixture.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

struct PageCase {
    int button;
    int page;
    const char *zone;
};

class ZonePageArithmetic : public ::testing::TestWithParam<PageCase> {};

TEST_P(ZonePageArithmetic, ButtonAndPageNameOneZone)
{
    const PageCase c = GetParam();
    EXPECT_EQ(zoneId(c.button, c.page), QString::fromLatin1(c.zone));
}

INSTANTIATE_TEST_SUITE_P(Pages, ZonePageArithmetic,
                         ::testing::Values(PageCase{1, 0, "001"}, PageCase{32, 0, "032"}, PageCase{1, 1, "033"},
                                           PageCase{5, 2, "069"}, PageCase{1, 3, "097"}, PageCase{32, 3, "128"}),
                         [](const auto &info) { return std::string("zone") + info.param.zone; });

TEST(ZonePaging, PageButtonsAtBothEndsAndNoPageOutside)
{
    EXPECT_FALSE(canGoUp(0));
    EXPECT_TRUE(canGoNext(0));
    EXPECT_TRUE(canGoUp(1));
    EXPECT_TRUE(canGoNext(2));
    EXPECT_TRUE(canGoUp(3));
    EXPECT_FALSE(canGoNext(3));
    EXPECT_EQ(movedPage(0, -1), 0);
    EXPECT_EQ(movedPage(3, +1), 3);
    EXPECT_EQ(movedPage(1, -1), 0);
}

TEST(ZonePaging, StateChoosesThePicture)
{
    EXPECT_EQ(pictureForState("0"), ZonePicture::Off);
    EXPECT_EQ(pictureForState("1"), ZonePicture::On);
    EXPECT_EQ(pictureForState("2"), ZonePicture::Called);
    for (const char *other : {"", "3", " 1", "01"})
        EXPECT_EQ(pictureForState(QString::fromLatin1(other)), ZonePicture::Unchanged) << other;
}

using ZoneStoreTest = ZoneTest;

TEST_F(ZoneStoreTest, SaveCopiesEveryZoneWithARow)
{
    velmora::ZoneStore store;
    setZone("003", "1");
    setZone("128", "2");
    store.SaveZoneStates();
    QStringList expected = repeated("0", 128);
    expected[2] = "1";
    expected[127] = "2";
    EXPECT_EQ(savedStates(), expected);
}

// Restoring ends the call in the zones: only zones being called change, to
// their saved state; those whose saved state says nothing of the host (no
// row, the alarm's "2") become off and are named.
TEST_F(ZoneStoreTest, RestoreEndsTheCallOfEveryCalledZone)
{
    velmora::ZoneStore store;
    dm1->ExecADO1("DELETE FROM 即时操作呼叫分区 WHERE ID = '007'");
    dm1->ExecADO1("UPDATE 即时操作呼叫分区 SET 状态 = '1' WHERE ID IN ('003', '050')");
    dm1->ExecADO1("UPDATE 即时操作呼叫分区 SET 状态 = '2' WHERE ID IN ('020', '021')");
    struct Case {
        const char *zone;
        const char *before;
        const char *after;
    };
    const Case cases[] = {
        {"003", "2", "1"},  // called, saved on
        {"010", "2", "0"},  // called, saved off
        {"050", "0", "0"},  // not called: kept, whatever was saved
        {"060", "1", "1"},  // not called, saved off: kept
        {"007", "2", "0"},  // called, no saved row
        {"020", "2", "0"},  // called, the alarm's mark
        {"021", "1", "1"},  // not called, the alarm's mark: kept
    };
    for (const Case &c : cases)
        setZone(c.zone, c.before);
    EXPECT_EQ(store.RestoreZoneStates(), QStringList({"007", "020"}));
    for (const Case &c : cases)
        EXPECT_EQ(zone(c.zone), c.after) << c.zone;
    EXPECT_FALSE(store.anyCalled());
    EXPECT_EQ(db_.count("SELECT count(*) FROM 分区设置 WHERE 状态 <> '0'"), 3);
    // A second time nothing is called any more.
    EXPECT_EQ(store.RestoreZoneStates(), QStringList());
}

TEST_F(ZoneStoreTest, ZoneWithoutASavedRowIsNotSaved)
{
    velmora::ZoneStore store;
    dm1->ExecADO1("DELETE FROM 即时操作呼叫分区 WHERE ID = '007'");
    setZone("007", "2");
    store.SaveZoneStates();
    EXPECT_EQ(db_.count("SELECT count(*) FROM 即时操作呼叫分区"), 127);
}

TEST_F(ZoneStoreTest, PageRowsAndMissingRows)
{
    velmora::ZoneStore store;
    dm1->ExecADO1("UPDATE 分区设置 SET 分区名称 = '大厅', 状态 = '1' WHERE ID = '033'");
    dm1->ExecADO1("DELETE FROM 分区设置 WHERE ID = '040'");
    const std::vector<ZoneRow> rows = store.zones("033", "064");
    ASSERT_EQ(rows.size(), 31u);
    EXPECT_EQ(rows.front().id, "033");
    EXPECT_EQ(rows.front().name, "大厅");
    EXPECT_EQ(rows.front().state, "1");
    EXPECT_EQ(rows.back().id, "064");
    EXPECT_FALSE(store.zone("040").has_value());
    EXPECT_EQ(store.state("040"), "");
    EXPECT_FALSE(store.anyCalled());
    setZone("100", "2");
    EXPECT_TRUE(store.anyCalled());
}

} // namespace
