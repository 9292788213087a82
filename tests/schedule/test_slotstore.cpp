#include "data/ids.h"
#include "schedule/slotstore.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

SlotDraft example(const QString &name = "早操")
{
    SlotDraft s;
    s.program = "02";
    s.name = name;
    s.start = "08:20";
    s.end = "08:40";
    s.loop = "是";
    s.weekdays = {"星期一", "星期三"};
    s.zones = {"003", "001"};
    s.powers = {"002"};
    s.sources = {{"03", "012"}, {"01", "001"}};
    for (int out = 1; out <= 16; ++out)
        s.routing.emplace_back(Id2(out), out == 2 ? "03" : "00");
    s.playlist = {"/music/b.mp3", "/music/a.mp3"};
    return s;
}

int detailRows(test::TestDb &db, const QString &slot)
{
    int n = 0;
    n += db.count("SELECT count(*) FROM 程序段星期 WHERE 程序段ID = ?", {slot});
    n += db.count("SELECT count(*) FROM 程序段分区 WHERE 程序段ID = ?", {slot});
    n += db.count("SELECT count(*) FROM 程序段电源 WHERE 程序段ID = ?", {slot});
    n += db.count("SELECT count(*) FROM 程序段音源 WHERE 程序段ID = ?", {slot});
    n += db.count("SELECT count(*) FROM 程序段通道 WHERE 程序段ID = ?", {slot});
    n += db.count("SELECT count(*) FROM 程序段PC声卡节目 WHERE 程序段ID = ?", {slot});
    return n;
}

TEST(SlotStore, WhatIsInsertedLoadsBackInStoredOrder)
{
    test::TestDb db;
    SlotStore store;
    const SlotDraft s = example();
    const long long id = store.insert(s);
    EXPECT_EQ(db.scalar("SELECT 状态 FROM 程序段设置 WHERE ID = ?", {id}), "0");

    const SlotDraft back = store.load(id);
    EXPECT_EQ(back.program, s.program);
    EXPECT_EQ(back.name, s.name);
    EXPECT_EQ(back.start, s.start);
    EXPECT_EQ(back.end, s.end);
    EXPECT_EQ(back.loop, s.loop);
    EXPECT_EQ(back.weekdays, s.weekdays);
    EXPECT_EQ(back.zones, s.zones);
    EXPECT_EQ(back.powers, s.powers);
    EXPECT_EQ(back.sources, s.sources);
    EXPECT_EQ(back.routing, s.routing);
    EXPECT_EQ(back.playlist, s.playlist);

    EXPECT_EQ(store.findId("02", "早操"), QString::number(id));
    EXPECT_TRUE(store.findId("01", "早操").isEmpty());
    EXPECT_TRUE(store.load(id + 100).name.isEmpty());
}

TEST(SlotStore, RemovingASlotLeavesNoRowOfItAndTouchesNoOther)
{
    test::TestDb db;
    SlotStore store;
    const QString gone = QString::number(store.insert(example("早操")));
    const QString kept = QString::number(store.insert(example("午间")));
    const int keptRows = detailRows(db, kept);

    store.remove(gone);
    EXPECT_EQ(db.count("SELECT count(*) FROM 程序段设置 WHERE ID = ?", {gone.toLongLong()}), 0);
    EXPECT_EQ(detailRows(db, gone), 0);
    EXPECT_EQ(detailRows(db, kept), keptRows);
    EXPECT_EQ(store.names("02"), QStringList{"午间"});

    store.removeWeekday(kept, "星期一");
    EXPECT_EQ(store.load(kept.toLongLong()).weekdays, QStringList{"星期三"});
}

TEST(SlotStore, ClearingAProgramKeepsTheOthers)
{
    test::TestDb db;
    SlotStore store;
    store.insert(example("早操"));
    store.insert(example("午间"));
    SlotDraft other = example("晚间");
    other.program = "03";
    store.insert(other);
    ASSERT_EQ(store.count("02"), 2);

    store.clearProgram("02");
    EXPECT_EQ(store.count("02"), 0);
    EXPECT_EQ(store.ids("02"), QStringList());
    EXPECT_EQ(store.count("03"), 1);
    EXPECT_EQ(db.count("SELECT count(*) FROM 程序段星期"), 2);
}

TEST(SlotStore, MarksTodaysSlotsOfTheRunningProgramOnly)
{
    test::TestDb db;
    SlotStore store;
    const long long monday = store.insert(example("早操")); // Monday and Wednesday
    SlotDraft friday = example("午间");
    friday.weekdays = {"星期五"};
    const long long fri = store.insert(friday);
    SlotDraft other = example("晚间");
    other.program = "03";
    const long long otherProgram = store.insert(other);

    store.markToday("02", "星期一");
    auto marked = [&](long long id) { return db.scalar("SELECT 状态 FROM 程序段设置 WHERE ID = ?", {id}); };
    EXPECT_EQ(marked(monday), "1");
    EXPECT_EQ(marked(fri), "0");
    EXPECT_EQ(marked(otherProgram), "0");

    store.markToday({}, "星期一");
    EXPECT_EQ(marked(monday), "0");
}

// What the runner reads of a marked slot: the marked ones by ID, and the
// slot's playlist, routing (without unrouted outputs), zones and power
// circuits in stored order.
TEST(SlotStore, TheRunnerReadsMarkedSlotsAndTheirRows)
{
    test::TestDb db;
    SlotStore store;
    const long long first = store.insert(example("早操"));
    const long long second = store.insert(example("午间"));
    store.insert(example("晚间"));
    db.dm().connection().exec("UPDATE 程序段设置 SET 状态 = '1' WHERE ID IN (?, ?)", {second, first});

    const std::vector<SlotTimes> marked = store.marked();
    ASSERT_EQ(marked.size(), 2u);
    EXPECT_EQ(marked[0].id, QString::number(first));
    EXPECT_EQ(marked[1].id, QString::number(second));
    EXPECT_EQ(marked[0].start, "08:20");
    EXPECT_EQ(marked[0].end, "08:40");
    EXPECT_EQ(marked[0].loop, "是");

    const QString slot = QString::number(first);
    EXPECT_EQ(store.playlist(slot), QStringList({"/music/b.mp3", "/music/a.mp3"}));
    EXPECT_EQ(store.routing(slot), (std::vector<std::pair<QString, QString>>{{"02", "03"}}));
    EXPECT_EQ(store.zones(slot), QStringList({"003", "001"}));
    EXPECT_EQ(store.powers(slot), QStringList{"002"});
    EXPECT_TRUE(store.playlist("999").isEmpty());
    EXPECT_TRUE(store.routing("999").empty());
}

} // namespace
