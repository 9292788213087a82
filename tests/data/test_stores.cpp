// The stores of the shared tables, called directly on a real database: each
// table's reads and writes go through its one store.
#include "common/resourcelist.h"
#include "control/instantplayliststore.h"
#include "data/channelstore.h"
#include "data/programstore.h"
#include "data/runsettingsstore.h"
#include "data/sourcestore.h"
#include "data/specialdaystore.h"
#include "data/factoryreset.h"
#include "data/zonestore.h"
#include "hostlink/alarmstore.h"
#include "settings/aliases.h"
#include "support/testdb.h"
#include "users/userstore.h"

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::TestDb;

namespace {

QStringList column(TestDb &db, Sql sql)
{
    QStringList values;
    for (const QStringList &row : db.dm().connection().query(sql, {}).rows)
        values << row.value(0);
    return values;
}

QStringList repeated(const QString &value, int n)
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << value;
    return list;
}

} // namespace

// Every alias tab reaches its own table through its store: the new alias
// lands in that row only and reads back last on its line, in order of ID
// (sources in table order).
TEST(Stores, EveryAliasTableReadsAndWritesItsOwnRow)
{
    TestDb db;
    struct Case {
        AliasTable table;
        QString id, first, last;
        int rows;
        Sql stored;
    };
    const Case cases[] = {
        {AliasTable::Sources, "05", "01", "16", 16, "SELECT 音源名称 FROM 音源设置 WHERE ID = '05'"},
        {AliasTable::Outputs, "05", "01", "16", 16, "SELECT 功放名称 FROM 功放设置 WHERE ID = '05'"},
        {AliasTable::Zones, "005", "001", "128", 128, "SELECT 分区名称 FROM 分区设置 WHERE ID = '005'"},
        {AliasTable::PowerCircuits, "005", "001", "128", 128, "SELECT 电源名称 FROM 电源设置 WHERE ID = '005'"},
        {AliasTable::VolumeControllers, "05", "01", "16", 16, "SELECT 名称 FROM 音量控制器 WHERE ID = '05'"},
        {AliasTable::Monitors, "05", "01", "16", 16, "SELECT 监听名称 FROM 监听设置 WHERE ID = '05'"},
        {AliasTable::AlarmInputs, "005", "001", "128", 128, "SELECT 报警名称 FROM 报警设置 WHERE ID = '005'"},
        {AliasTable::Programs, "05", "01", "08", 8, "SELECT 程序名称 FROM 程序设置 WHERE ID = '05'"},
    };
    const QString alias = "三楼'东\"; --";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id.toStdString() + " of table " + std::to_string(static_cast<int>(c.table)));
        const std::vector<QStringList> before = aliasLines(c.table);
        storeAlias(c.table, c.id, alias);
        EXPECT_EQ(db.scalar(c.stored), alias);
        const std::vector<QStringList> after = aliasLines(c.table);
        ASSERT_EQ(static_cast<int>(after.size()), c.rows);
        EXPECT_EQ(after.front().front(), c.first);
        EXPECT_EQ(after.back().front(), c.last);
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (after[i].front() == c.id)
                EXPECT_EQ(after[i].back(), alias);
            else
                EXPECT_EQ(after[i], before[i]);
        }
        storeAlias(c.table, c.id, "");
        EXPECT_EQ(db.scalar(c.stored), "");
    }
}

TEST(Stores, ResourceItemsAreIdColonAliasInOrder)
{
    TestDb db;
    ZoneStore(db.dm()).setAlias(StateTable::Zones, "002", "大厅");
    const QStringList items = resourceItems(ZoneStore(db.dm()).aliases(StateTable::Zones));
    ASSERT_EQ(items.size(), 128);
    EXPECT_EQ(items[0], "001:分区001");
    EXPECT_EQ(items[1], "002:大厅");
    EXPECT_EQ(itemId(items[1]), "002");
    EXPECT_EQ(resourceItems(ProgramStore(db.dm()).aliases()).front(), "01:程序01号");
    EXPECT_EQ(resourceItems(ChannelStore(db.dm()).aliases(ChannelTable::Outputs)).back(), "16:功放16");
}

TEST(Stores, InstalledSourcesAreThoseWithADeviceByIdAndDevicesReadBack)
{
    TestDb db;
    SourceStore sources(db.dm());
    sources.setDevice("07", "MP3机", "02");
    sources.setDevice("03", "PC声卡", "");
    // A type left NULL by another program counts as none.
    db.dm().connection().exec("UPDATE 音源设置 SET 音源类型 = NULL WHERE ID = '09'", {});
    const std::vector<SourceRow> installed = sources.installed();
    ASSERT_EQ(installed.size(), 2u);
    EXPECT_EQ(installed[0].id, "03");
    EXPECT_EQ(installed[1].id, "07");
    EXPECT_EQ(installed[1].type, "MP3机");
    EXPECT_EQ(installed[1].address, "02");
    EXPECT_EQ(installed[1].name, "音源07");
    EXPECT_EQ(resourceItems(sources.installedAliases()), QStringList({"03:音源03", "07:音源07"}));

    EXPECT_EQ(sources.device("07").type, "MP3机");
    EXPECT_EQ(sources.device("07").address, "02");
    EXPECT_EQ(sources.device("7").type, "");
    EXPECT_EQ(sources.rows().size(), 16u);

    db.dm().connection().exec("UPDATE 音源设置 SET 状态 = '1'", {});
    sources.clearStates();
    EXPECT_EQ(column(db, "SELECT 状态 FROM 音源设置"), repeated("0", 16));
}

TEST(Stores, RunSettingsReplaceTheirSingleRowAlsoWhenItWasLost)
{
    TestDb db(3);
    RunSettingsStore settings(db.dm());
    EXPECT_EQ(settings.commPort(), "3");
    EXPECT_EQ(settings.commPortNumber(), 3);
    EXPECT_EQ(settings.alarmMode(), "2");
    EXPECT_FALSE(settings.shutdownTime().has_value());

    settings.setCommPort(4);
    settings.setAlarmMode(6);
    settings.setShutdownTime(QString("22:30:00"));
    EXPECT_EQ(settings.commPort(), "4");
    EXPECT_EQ(settings.alarmMode(), "6");
    EXPECT_EQ(settings.shutdownTime(), QString("22:30:00"));
    settings.setShutdownTime(QString("07:00:05"));
    EXPECT_EQ(db.count("SELECT count(*) FROM 运行设置定时关机"), 1);
    settings.setShutdownTime(std::nullopt);
    EXPECT_FALSE(settings.shutdownTime().has_value());

    db.dm().connection().exec("DELETE FROM 运行设置串口", {});
    db.dm().connection().exec("DELETE FROM 运行设置报警模式", {});
    EXPECT_EQ(settings.commPort(), "");
    EXPECT_EQ(settings.commPortNumber(), 0);
    EXPECT_EQ(settings.alarmMode(), "");
    settings.setCommPort(2);
    settings.setAlarmMode(0);
    EXPECT_EQ(column(db, "SELECT 串口 FROM 运行设置串口"), QStringList{"2"});
    db.dm().connection().exec("UPDATE 运行设置串口 SET 串口 = 'COM2'", {});
    EXPECT_THROW(settings.commPortNumber(), DbError);
    EXPECT_EQ(column(db, "SELECT 报警模式 FROM 运行设置报警模式"), QStringList{"0"});
}

// The runner's start switches the slot's zones on, but a zone being called
// keeps its call; its end switches everything off.
TEST(Stores, SwitchingOnLeavesCalledRowsAndSetAllCoversTheTable)
{
    TestDb db;
    ZoneStore zones(db.dm());
    zones.setState("002", "2");
    zones.setState("003", "1");
    zones.switchOn(StateTable::Zones, {"001", "002", "003", "129"});
    EXPECT_EQ(column(db, "SELECT 状态 FROM 分区设置 WHERE ID <= '004' ORDER BY ID"),
              QStringList({"1", "2", "1", "0"}));
    zones.switchOn(StateTable::Power, {});
    EXPECT_EQ(db.count("SELECT count(*) FROM 电源设置 WHERE 状态 = '1'"), 0);
    zones.switchOn(StateTable::Power, {"128"});
    EXPECT_EQ(db.scalar("SELECT 状态 FROM 电源设置 WHERE ID = '128'"), "1");
    EXPECT_EQ(db.count("SELECT count(*) FROM 电源设置 WHERE 状态 = '1'"), 1);

    zones.setAll(StateTable::Power, "0");
    zones.setAll(StateTable::Zones, "0");
    EXPECT_EQ(column(db, "SELECT 状态 FROM 分区设置"), repeated("0", 128));
    EXPECT_EQ(column(db, "SELECT 状态 FROM 电源设置"), repeated("0", 128));
}

TEST(Stores, AnAlarmMarksTheSavedCallStatesOfItsRangeOnly)
{
    TestDb db;
    AlarmStore alarms(db.dm());
    alarms.recordAlarm("005", "1", {4, 5, 6, 129}, QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    EXPECT_EQ(column(db, "SELECT ID FROM 即时操作呼叫分区 WHERE 状态 = '2' ORDER BY ID"),
              QStringList({"004", "005", "006"}));
    EXPECT_EQ(db.count("SELECT count(*) FROM 报警设置 WHERE 状态 <> '0'"), 0);
    const ResultSet log = alarms.log();
    ASSERT_EQ(log.rows.size(), 1u);
    EXPECT_EQ(log.rows[0].mid(1), QStringList({"005", "1", "2024-03-05", "07:08:09"}));
    EXPECT_FALSE(alarms.logIsEmpty());
    EXPECT_EQ(alarms.zoneAlias("005"), "分区005");
    EXPECT_EQ(alarms.zoneAlias("5"), "");
}

TEST(Stores, AlarmInputsKeepTheirMusic)
{
    TestDb db;
    AlarmStore alarms(db.dm());
    alarms.setMusic("007", "/srv/火警.mp3");
    EXPECT_EQ(alarms.alarmMusic("007"), "/srv/火警.mp3");
    EXPECT_EQ(alarms.alarmMusic("008"), "");
    EXPECT_EQ(alarms.alarmMusic("999"), "");
    const std::vector<AlarmInputRow> inputs = alarms.inputs();
    ASSERT_EQ(inputs.size(), 128u);
    EXPECT_EQ(inputs[6].id, "007");
    EXPECT_EQ(inputs[6].name, "报警路007");
    EXPECT_EQ(inputs[6].music, "/srv/火警.mp3");
}

TEST(Stores, MonitorsAndVolumes)
{
    TestDb db;
    ChannelStore channels(db.dm());
    channels.markOnlyMonitorOn("04");
    channels.markOnlyMonitorOn("09");
    EXPECT_EQ(column(db, "SELECT ID FROM 监听设置 WHERE 状态 = '1'"), QStringList{"09"});
    EXPECT_EQ(channels.monitor("09").state, "1");
    EXPECT_EQ(channels.monitor("09").name, "监听09");
    EXPECT_EQ(channels.monitor("9").state, "");
    EXPECT_EQ(channels.monitors().size(), 16);
    channels.markOnlyMonitorOn({});
    EXPECT_EQ(db.count("SELECT count(*) FROM 监听设置 WHERE 状态 = '1'"), 0);

    channels.SaveVolume("03", "79");
    EXPECT_EQ(db.scalar("SELECT 音量 FROM 音量控制器 WHERE ID = '03'"), "79");
}

TEST(Stores, UserNamesInTheOrderTheyWereAdded)
{
    TestDb db;
    UserStore users(db.dm());
    users.add("张三", "", "操作员");
    users.add("李四", "", "管理员");
    EXPECT_EQ(users.names(), QStringList({"管理员", "操作员", "张三", "李四"}));
}

TEST(Stores, TheInstantPlaylistIsReplacedWholeOrNotAtAll)
{
    TestDb db;
    InstantPlaylistStore playlist(db.dm());
    playlist.replace({"/m/b.mp3", "/m/a.mp3"});
    EXPECT_EQ(playlist.paths(), QStringList({"/m/b.mp3", "/m/a.mp3"}));
    // A failing write inside the replacement keeps the old list.
    db.dm().connection().exec("CREATE TRIGGER refuse BEFORE INSERT ON 即时操作广播节目 "
                              "WHEN NEW.节目路径 = '/m/bad.mp3' BEGIN SELECT RAISE(ABORT, 'refused'); END",
                              {});
    EXPECT_THROW(playlist.replace({"/m/c.mp3", "/m/bad.mp3"}), DbError);
    EXPECT_EQ(playlist.paths(), QStringList({"/m/b.mp3", "/m/a.mp3"}));
    playlist.clear();
    EXPECT_TRUE(playlist.paths().isEmpty());
}

TEST(Stores, DefaultStoresRefuseWithoutADataModule)
{
    Tdm1 *const saved = dm1;
    dm1 = nullptr;
    EXPECT_THROW(ZoneStore(), DbError);
    EXPECT_THROW(RunSettingsStore(), DbError);
    dm1 = saved;
}

// Special days: one row per date, a day put again replaces the old one,
// ranges read and remove both ends included, and a bad day stores nothing.
TEST(Stores, SpecialDaysReplaceByDateAndRangesIncludeBothEnds)
{
    TestDb db;
    SpecialDayStore store(db.dm());
    const QDate oct1(2024, 10, 1);
    store.put({{oct1, "", "国庆节"}, {oct1.addDays(1), "", "国庆节"}, {QDate(2024, 6, 20), "03", "期末考试"}});
    store.put({{oct1.addDays(1), "05", "调休"}});
    EXPECT_EQ(store.days(), (std::vector<SpecialDay>{
                                {QDate(2024, 6, 20), "03", "期末考试"}, {oct1, "", "国庆节"}, {oct1.addDays(1), "05", "调休"}}));
    EXPECT_EQ(store.days(oct1, oct1.addDays(1)).size(), 2u);
    EXPECT_EQ(store.days(oct1.addDays(1)).size(), 1u);
    EXPECT_EQ(store.days({}, QDate(2024, 6, 20)).size(), 1u);
    EXPECT_EQ(store.day(QDate(2024, 6, 20)), (SpecialDay{QDate(2024, 6, 20), "03", "期末考试"}));
    EXPECT_FALSE(store.day(QDate(2024, 6, 21)));

    for (const SpecialDay &bad : {SpecialDay{QDate(), "01", ""}, SpecialDay{oct1, "09", ""},
                                  SpecialDay{oct1, "00", ""}, SpecialDay{oct1, "1", ""}})
        EXPECT_THROW(store.put({{QDate(2025, 1, 1), "01", "元旦"}, bad}), std::invalid_argument) << bad.program.toStdString();
    EXPECT_EQ(store.days().size(), 3u);

    EXPECT_EQ(store.remove(QDate(2024, 9, 30), oct1), 1);
    EXPECT_EQ(store.days(), (std::vector<SpecialDay>{{QDate(2024, 6, 20), "03", "期末考试"}, {oct1.addDays(1), "05", "调休"}}));
    EXPECT_EQ(store.remove(QDate(2030, 1, 1), QDate(2030, 12, 31)), 0);
}

TEST(Stores, TheCalendarStateIsOneRowAndTheFactoryResetEmptiesTheCalendar)
{
    TestDb db;
    SpecialDayStore store(db.dm());
    EXPECT_EQ(store.state(), CalendarState{});
    const CalendarState held{true, "02", QDate(2024, 10, 1)};
    store.setState(held);
    store.setState(held);
    EXPECT_EQ(store.state(), held);
    EXPECT_EQ(db.count("SELECT count(*) FROM 特殊日期运行"), 1);
    store.setState({false, "", {}});
    EXPECT_EQ(store.state(), (CalendarState{false, "", {}}));

    store.setState(held);
    store.put({{QDate(2024, 10, 1), "", "国庆节"}});
    FactoryReset(db.dm(), {});
    EXPECT_TRUE(store.days().empty());
    EXPECT_EQ(store.state(), CalendarState{});
}
