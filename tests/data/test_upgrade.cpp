#include "common/clock.h"
#include "common/settings.h"
#include "common/state.h"
#include "data/dm.h"
#include "data/runsettingsstore.h"
#include "data/schema.h"
#include "data/specialdaystore.h"
#include "support/scripteddialogs.h"
#include "support/testdb.h"
#include "hostlink/alarmstore.h"
#include "users/operationlogstore.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace velmora;
using velmora::test::ScriptedDialogs;

namespace {

QStringList columnNames(Tdm1 &dm, Sql tableInfo)
{
    QStringList names;
    for (const QStringList &row : dm.connection().query(tableInfo, {}).rows)
        names << row.value(1);
    return names;
}

QStringList definitions(Tdm1 &dm)
{
    QStringList sql;
    for (const QStringList &row : dm.connection().query("SELECT sql FROM sqlite_master ORDER BY name", {}).rows)
        sql << row.value(0);
    return sql;
}

} // namespace

TEST(Upgrade, AnOldDatabaseGetsItsTimeColumnsWhenTheConsoleOpensIt)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/DB.MDB";
    createDatabase(path, DatabasePassword(), 1);
    test::makeLogsOld(path);

    ScriptedDialogs dialogs;
    FixedClock at(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    setClock(&at);
    {
        Tdm1 dm(dir.path());
        dm1 = &dm;
        dm.DataModuleCreate();
        ASSERT_TRUE(dm.connected()) << dialogs.texts().join(' ').toStdString();
        EXPECT_EQ(columnNames(dm, "PRAGMA table_info(用户操作记录)"),
                  (QStringList{"ID", "用户ID", "操作时间", "操作内容", "时间"}));
        EXPECT_EQ(columnNames(dm, "PRAGMA table_info(报警记录)"), (QStringList{"ID", "报警ID", "报警模式", "报警时间", "时间"}));
        // The calendar's tables are there, empty, and take a day.
        EXPECT_EQ(columnNames(dm, "PRAGMA table_info(特殊日期)"), laterTables()[0].columns);
        EXPECT_EQ(columnNames(dm, "PRAGMA table_info(特殊日期运行)"), laterTables()[1].columns);
        EXPECT_TRUE(SpecialDayStore(dm).days().empty());
        // An alarm without music of its own is not silent after the upgrade.
        EXPECT_EQ(RunSettingsStore(dm).defaultAlarmMusic(), shippedAlarmSound());
        EXPECT_EQ(columnNames(dm, "PRAGMA table_info(报警记录补记)"), QStringList{"标识"});
        SpecialDayStore(dm).put({{QDate(2024, 10, 1), "", "国庆节"}});

        CurrentUser = "张三";
        OperationLogStore(dm).LogOperation("全部停止");
        CurrentUser.clear();
        dm.ExecADO1("INSERT INTO 报警记录 (报警ID, 报警模式, 报警时间, 时间) VALUES ('017', '6', '2024-03-05', '07:08:09')");

        // Rows written before keep an empty time; new ones carry it.
        const ResultSet ops = OperationLogStore(dm).log();
        ASSERT_EQ(ops.rows.size(), 2u);
        EXPECT_EQ(ops.rows[0], (QStringList{"2", "张三", "2024-03-05", "全部停止", "07:08:09"}));
        EXPECT_EQ(ops.rows[1], (QStringList{"1", "管理员", "2023-12-31", "开关分区", ""}));
        const ResultSet alarms = AlarmStore(dm).log();
        ASSERT_EQ(alarms.rows.size(), 2u);
        EXPECT_EQ(alarms.rows[0], (QStringList{"2", "017", "6", "2024-03-05", "07:08:09"}));
        EXPECT_EQ(alarms.rows[1], (QStringList{"1", "005", "2", "2023-12-30", ""}));
        dm1 = nullptr;
    }
    setClock(nullptr);

    // Opening the upgraded file again changes nothing.
    Tdm1 again(dir.path());
    again.DataModuleCreate();
    ASSERT_TRUE(again.connected());
    const QStringList before = definitions(again);
    again.DataModuleCreate();
    EXPECT_EQ(definitions(again), before);
    EXPECT_EQ(again.connection().query("SELECT count(*) FROM 用户操作记录", {}).rows[0][0], "2");
    EXPECT_EQ(SpecialDayStore(again).days(), (std::vector<SpecialDay>{{QDate(2024, 10, 1), "", "国庆节"}}));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(Upgrade, ANewDatabaseIsLeftAsItWasMade)
{
    QTemporaryDir dir;
    createDatabase(dir.path() + "/DB.MDB", DatabasePassword(), 1);
    QStringList made;
    {
        SqliteDb db;
        db.open(dir.path() + "/DB.MDB", DatabasePassword());
        for (const QStringList &row : db.query("SELECT sql FROM sqlite_master ORDER BY name", {}).rows)
            made << row.value(0);
    }
    ScriptedDialogs dialogs;
    Tdm1 dm(dir.path());
    dm.DataModuleCreate();
    ASSERT_TRUE(dm.connected());
    EXPECT_EQ(definitions(dm), made);
}
