#include "common/clock.h"
#include "common/settings.h"
#include "common/state.h"
#include "data/schema.h"
#include "data/sqlite.h"
#include "data/ids.h"
#include "data/zonestore.h"
#include "support/scripteddialogs.h"
#include "support/testdb.h"
#include "users/operationlogstore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace velmora;
using velmora::test::ScriptedDialogs;
using velmora::test::TestDb;

TEST(Ids, FixedWidthWithLeadingZeros)
{
    struct Case {
        int n;
        QString three, two;
    };
    for (const Case &c : {Case{7, "007", "07"}, Case{42, "042", "42"}, Case{128, "128", "128"},
                          Case{16, "016", "16"}, Case{1, "001", "01"}}) {
        EXPECT_EQ(Id3(c.n), c.three) << c.n;
        EXPECT_EQ(Id2(c.n), c.two) << c.n;
    }
}

TEST(DataModule, ResourceIdsAreComparedAsText)
{
    TestDb db;
    struct Case {
        QString id, name;
    };
    for (const Case &c : {Case{"007", "分区007"}, Case{"7", ""}, Case{"07", ""}, Case{"1", ""}, Case{"129", ""}}) {
        dm1->OpenADO1("SELECT 分区名称 FROM 分区设置 WHERE ID = ?", {c.id});
        EXPECT_EQ(dm1->ADO1.str("分区名称"), c.name) << c.id.toStdString();
    }
    dm1->OpenADO1("SELECT 功放名称 FROM 功放设置 WHERE ID = ?", {Id2(7)});
    EXPECT_EQ(dm1->ADO1.str("功放名称"), "功放07");
}

TEST(DataModule, ValuesWithQuotesAndSqlStayData)
{
    TestDb db;
    const QString nasty = "x'); DROP TABLE 分区设置;-- \"引号\" ?";
    dm1->ExecADO1("UPDATE 分区设置 SET 分区名称 = ? WHERE ID = ?", {nasty, "001"});
    dm1->OpenADO1("SELECT 分区名称 FROM 分区设置 WHERE ID = ?", {"001"});
    EXPECT_EQ(dm1->ADO1.str("分区名称"), nasty);
    EXPECT_EQ(db.count("SELECT count(*) FROM 分区设置"), 128);
    // Looking a row up by such a text finds nothing rather than everything.
    dm1->OpenADO1("SELECT ID FROM 分区设置 WHERE ID = ?", {"' OR '1'='1"});
    EXPECT_TRUE(dm1->ADO1.isEmpty());
}

TEST(DataModule, NestedWalkKeepsEachLevel)
{
    TestDb db;
    QStringList seen;
    dm1->OpenADO1("SELECT ID FROM 程序设置 ORDER BY ID");
    while (!dm1->ADO1.eof()) {
        const QString program = dm1->ADO1.str("ID");
        dm1->OpenADO2("SELECT ID FROM 功放设置 WHERE ID <= ? ORDER BY ID", {program});
        int inner = 0;
        while (!dm1->ADO2.eof()) {
            dm1->OpenADO3("SELECT 名称 FROM 音量控制器 WHERE ID = ?", {dm1->ADO2.str("ID")});
            EXPECT_EQ(dm1->ADO3.str("名称"), "音量" + dm1->ADO2.str("ID"));
            ++inner;
            dm1->ADO2.next();
        }
        seen << program + ":" + QString::number(inner);
        dm1->ADO1.next();
    }
    EXPECT_EQ(seen, QStringList({"01:1", "02:2", "03:3", "04:4", "05:5", "06:6", "07:7", "08:8"}));
}

TEST(DataModule, SecondCallOnAQueryObjectDropsTheFirstResult)
{
    TestDb db;
    dm1->OpenADO1("SELECT ID, 程序名称 FROM 程序设置 ORDER BY ID");
    ASSERT_EQ(dm1->ADO1.recordCount(), 8);
    dm1->ADO1.next();
    dm1->OpenADO1("SELECT ID FROM 分区设置 WHERE ID = ?", {"128"});
    EXPECT_EQ(dm1->ADO1.recordCount(), 1);
    EXPECT_EQ(dm1->ADO1.str("ID"), "128");
    // A write on the same object ends its walk as well.
    dm1->ExecADO1("UPDATE 分区设置 SET 状态 = '0' WHERE ID = ?", {"128"});
    EXPECT_TRUE(dm1->ADO1.eof());
    EXPECT_TRUE(dm1->ADO1.isEmpty());
}

TEST(DataModule, EmptyResultsReadAsEmptyTextOrZero)
{
    TestDb db;
    dm1->OpenADO1("SELECT ID, 状态 FROM 分区设置 WHERE ID = ?", {"999"});
    EXPECT_TRUE(dm1->ADO1.isEmpty());
    EXPECT_TRUE(dm1->ADO1.eof());
    EXPECT_EQ(dm1->ADO1.str("ID"), "");
    EXPECT_EQ(dm1->ADO1.integer("状态"), 0);

    dm1->OpenADO1("SELECT 串口 FROM 运行设置串口");
    EXPECT_EQ(dm1->ADO1.integer("串口"), 1);
    dm1->ADO1.next();
    EXPECT_TRUE(dm1->ADO1.eof());
    EXPECT_EQ(dm1->ADO1.str("串口"), "");
    EXPECT_EQ(dm1->ADO1.integer("串口"), 0);
}

TEST(DataModule, ReadingAMissingColumnOrANonNumberFails)
{
    TestDb db;
    dm1->OpenADO1("SELECT 分区名称 FROM 分区设置 WHERE ID = ?", {"001"});
    EXPECT_THROW(dm1->ADO1.str("没有"), DbError);
    EXPECT_THROW(dm1->ADO1.integer("分区名称"), DbError);
}

TEST(DataModule, LogOperationStoresTheDateAndTimeOfDayApartAndTheCurrentUser)
{
    TestDb db;
    FixedClock at(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)));
    setClock(&at);
    CurrentUser.clear();
    OperationLogStore(*dm1).LogOperation("开关分区");
    CurrentUser = "张三";
    dm1->OpenADO1("SELECT ID FROM 程序设置");
    OperationLogStore(*dm1).LogOperation("全部停止");
    CurrentUser.clear();
    setClock(nullptr);

    dm1->OpenADO2("SELECT 用户ID, 操作时间, 操作内容, 时间 FROM 用户操作记录 ORDER BY ID");
    ASSERT_EQ(dm1->ADO2.recordCount(), 2);
    EXPECT_EQ(dm1->ADO2.str("用户ID"), "");
    EXPECT_EQ(dm1->ADO2.str("操作时间"), "2024-03-05");
    EXPECT_EQ(dm1->ADO2.str("操作内容"), "开关分区");
    EXPECT_EQ(dm1->ADO2.str("时间"), "23:59:59");
    dm1->ADO2.next();
    EXPECT_EQ(dm1->ADO2.str("用户ID"), "张三");
    EXPECT_EQ(dm1->ADO2.str("操作时间"), "2024-03-05");
    // It ran on ADO1, so the walk there is gone.
    EXPECT_TRUE(dm1->ADO1.isEmpty());
}

TEST(DataModule, TransactionRollsBackEverythingOnFailure)
{
    TestDb db;
    auto failingSave = [] {
        dm1->transaction([] {
            dm1->ExecADO1("INSERT INTO 程序段设置 (段昵称, 程序ID, 开始时间, 结束时间, 是否循环, 状态) "
                          "VALUES (?, '01', '08:20', '08:40', '否', '0')",
                          {"早操"});
            const QString slot = QString::number(dm1->lastInsertId());
            dm1->ExecADO1("INSERT INTO 程序段星期 (程序段ID, 星期) VALUES (?, ?)", {slot, "星期一"});
            dm1->ExecADO1("INSERT INTO 没有这张表 (x) VALUES (?)", {slot});
        });
    };
    EXPECT_THROW(failingSave(), DbError);
    EXPECT_EQ(db.count("SELECT count(*) FROM 程序段设置"), 0);
    EXPECT_EQ(db.count("SELECT count(*) FROM 程序段星期"), 0);

    // The connection is usable afterwards, and a nested failure undoes only
    // its own part when the outer operation handles it.
    dm1->transaction([&] {
        dm1->ExecADO1("UPDATE 分区设置 SET 状态 = '1' WHERE ID = ?", {"001"});
        try {
            dm1->transaction([] {
                dm1->ExecADO1("UPDATE 分区设置 SET 状态 = '1' WHERE ID = ?", {"002"});
                throw DbError(QStringLiteral("inner"));
            });
        } catch (const DbError &) {
        }
    });
    EXPECT_EQ(db.scalar("SELECT 状态 FROM 分区设置 WHERE ID = '001'"), "1");
    EXPECT_EQ(db.scalar("SELECT 状态 FROM 分区设置 WHERE ID = '002'"), "0");
}

namespace {

// A data module on a folder that holds something other than a good DB.MDB.
void expectOpenFails(const QString &folder, const char *expected)
{
    ScriptedDialogs dialogs;
    Tdm1 dm(folder);
    dm.DataModuleCreate();
    EXPECT_FALSE(dm.connected());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, Icon::Critical);
    // The provider's text stays as the detail of the Chinese sentence.
    EXPECT_TRUE(dialogs.messages[0].detail.contains(QString::fromUtf8(expected)))
        << dialogs.messages[0].detail.toStdString();
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("DB.MDB"))) << dialogs.messages[0].text.toStdString();
    // Every later statement tries again and fails the same way.
    try {
        dm.OpenADO1("SELECT ID FROM 分区设置");
        ADD_FAILURE() << "a statement ran without a database";
    } catch (const DbError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), dialogs.messages[0].detail);
        EXPECT_EQ(e.explanation(), dialogs.messages[0].text);
    }
    EXPECT_FALSE(dm.connected());
}

} // namespace

TEST(DataModule, OpeningFailuresShowTheErrorAndLeaveTheConnectionClosed)
{
    {
        QTemporaryDir empty;
        expectOpenFails(empty.path(), "Could not find file");
    }
    {
        QTemporaryDir junk;
        QFile f(junk.path() + "/DB.MDB");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        expectOpenFails(junk.path(), "not a database");
    }
    {
        // Nobody holds it: a console running on it would keep others out.
        QTemporaryDir keyed;
        createDatabase(keyed.path() + "/DB.MDB", DatabasePassword(), 1);
        qputenv("VELMORA_DB_PASSWORD", "wrong key");
        expectOpenFails(keyed.path(), "not a database");
        qunsetenv("VELMORA_DB_PASSWORD");
    }
}

TEST(DataModule, FindsTheDatabaseWithoutRegardToCase)
{
    QTemporaryDir dir;
    createDatabase(dir.path() + "/db.mdb", DatabasePassword(), 1);
    ScriptedDialogs dialogs;
    Tdm1 dm(dir.path());
    dm.DataModuleCreate();
    EXPECT_TRUE(dm.connected());
    EXPECT_TRUE(dialogs.messages.empty());
}

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(DataModule, AFileThatHoldsNoDatabaseOfOursIsRefusedAndLeftUntouched)
{
    QTemporaryDir real;
    createDatabase(real.path() + "/DB.MDB", DatabasePassword(), 1);
    const QByteArray firstPage = fileBytes(real.path() + "/DB.MDB").left(1024);
    struct Case {
        const char *what;
        std::function<void(const QString &path)> make;
    };
    const Case cases[] = {
        {"empty, as an interrupted velmora-mkdb leaves it", [](const QString &p) { QFile f(p); f.open(QIODevice::WriteOnly); }},
        {"shorter than one page",
         [&](const QString &p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.write(firstPage.left(1000));
         }},
        {"our key, someone else's tables",
         [](const QString &p) {
             SqliteDb d;
             d.open(p, DatabasePassword(), true);
             d.exec("CREATE TABLE 账目 (ID TEXT, 金额 TEXT)", {});
             d.exec("INSERT INTO 账目 VALUES ('1', '2')", {});
             d.exec("PRAGMA journal_mode=DELETE", {});
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.path() + "/DB.MDB";
        c.make(path);
        const QByteArray before = fileBytes(path);
        const QStringList around = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        expectOpenFails(dir.path(), "file is encrypted or is not a database");
        EXPECT_EQ(fileBytes(path), before);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), around);
    }
}

TEST(DataModule, ASecondConsoleOnTheSameDatabaseIsRefusedUntilTheFirstEnds)
{
    TestDb first;
    const QByteArray before = fileBytes(first.path());
    {
        ScriptedDialogs dialogs;
        Tdm1 second(first.folder());
        second.DataModuleCreate();
        EXPECT_FALSE(second.connected());
        EXPECT_TRUE(second.heldElsewhere());
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, kConsoleRunning);
        EXPECT_EQ(dialogs.messages[0].caption, "提示");
    }
    // The first goes on undisturbed.
    EXPECT_EQ(first.count("SELECT count(*) FROM 分区设置"), 128);
    EXPECT_EQ(fileBytes(first.path()), before);
}

TEST(DataModule, TheLockIsGoneWithTheConsole)
{
    QTemporaryDir dir;
    createDatabase(dir.path() + "/DB.MDB", DatabasePassword(), 1);
    ScriptedDialogs dialogs;
    {
        Tdm1 first(dir.path());
        first.DataModuleCreate();
        ASSERT_TRUE(first.connected());
    }
    Tdm1 next(dir.path());
    next.DataModuleCreate();
    EXPECT_TRUE(next.connected());
    EXPECT_FALSE(next.heldElsewhere());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(DatabaseErrors, AFailedOperationSaysInChineseWhatFailedAndWhatToDoWithTheProvidersTextAsDetail)
{
    struct Case {
        const char *what;
        // Spoils the open database so that the next write fails.
        std::function<void(TestDb &)> spoil;
        const char *provider; // SQLite's own text, kept as the detail
        const char *sentence; // the start of what the operator reads
        const char *action;
    };
    const Case cases[] = {
        {"full",
         [](TestDb &db) {
             // No page beyond those it has: a disk with no space left.
             db.dm().connection().query("PRAGMA max_page_count = 1", {});
         },
         "database or disk is full", "数据库或磁盘已满", "清理"},
        {"a table gone",
         [](TestDb &db) {
             SqliteDb other;
             other.open(db.path(), DatabasePassword());
             other.exec("DROP TABLE 分区设置", {});
         },
         "no such table: 分区设置", "数据库中缺少所需的表或列", "数据导入与导出"},
        {"read-only", [](TestDb &db) { db.dm().connection().exec("PRAGMA query_only = 1", {}); },
         "attempt to write a readonly database", "数据库不能写入", "权限"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestDb db;
        c.spoil(db);
        ScriptedDialogs dialogs;
        // As every window runs its operations.
        const bool ran = guarded([&] {
            ZoneStore zones(db.dm());
            zones.setAll(StateTable::Zones, "1");
            for (int i = 1; i <= 128; ++i)
                db.dm().ExecADO1("INSERT INTO 即时操作广播节目 (节目路径) VALUES (?)", {QString(4000, u'字')});
        });
        EXPECT_FALSE(ran);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        const Message &box = dialogs.messages[0];
        EXPECT_EQ(box.icon, Icon::Critical);
        EXPECT_TRUE(box.text.startsWith(QString::fromUtf8(c.sentence))) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QString::fromUtf8(c.action))) << box.text.toStdString();
        EXPECT_TRUE(box.detail.contains(QString::fromUtf8(c.provider))) << box.detail.toStdString();
    }
}
