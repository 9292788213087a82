#include "common/inifile.h"
#include "common/settings.h"
#include "data/schema.h"
#include "data/dm.h"
#include "data/sqlite.h"
#include "hostsimmodel.h"
#include "schedule/download.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace velmora;

namespace {

int runMkdb(const QStringList &args, QString *err = nullptr)
{
    QProcess p;
    p.start(QStringLiteral(MKDB_PATH), args);
    p.waitForFinished(30000);
    if (err)
        *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitCode();
}

QStringList columnsOf(SqliteDb &db, const QString &table)
{
    // This SQLite has no pragma functions; read the columns off the table's
    // stored definition instead.
    const ResultSet r = db.query("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", {table});
    if (r.rows.empty())
        return {};
    const QString sql = r.rows[0][0];
    const QString body = sql.mid(sql.indexOf(u'(') + 1).chopped(1);
    QStringList names;
    for (const QString &column : body.split(u','))
        names << column.trimmed().section(u' ', 0, 0);
    return names;
}

} // namespace

TEST(Mkdb, MakesEveryTableWithItsColumnsAndDeliveredRows)
{
    QTemporaryDir dir;
    ASSERT_EQ(runMkdb({"--port", "3", dir.path()}), 0);
    SqliteDb db;
    db.open(dir.path() + "/DB.MDB", DatabasePassword());

    const ResultSet tables = db.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence'", {});
    EXPECT_EQ(tables.rows.size(), 28u);
    for (const TableLayout &t : databaseTables() + laterTables())
        EXPECT_EQ(columnsOf(db, t.name), t.columns) << t.name.toStdString();

    auto scalar = [&](Sql sql) { return db.query(sql, {}).rows.at(0).at(0); };
    EXPECT_EQ(scalar("SELECT count(*) FROM 分区设置"), "128");
    EXPECT_EQ(scalar("SELECT count(*) FROM 电源设置"), "128");
    EXPECT_EQ(scalar("SELECT count(*) FROM 报警设置"), "128");
    EXPECT_EQ(scalar("SELECT count(*) FROM 即时操作呼叫分区 WHERE 状态 = '0'"), "128");
    EXPECT_EQ(scalar("SELECT count(*) FROM 功放设置"), "16");
    EXPECT_EQ(scalar("SELECT count(*) FROM 音源设置 WHERE 音源类型 = '' AND 地址码 = ''"), "16");
    EXPECT_EQ(scalar("SELECT count(*) FROM 监听设置"), "16");
    EXPECT_EQ(scalar("SELECT count(*) FROM 音量控制器 WHERE 音量 = '50'"), "16");
    EXPECT_EQ(scalar("SELECT count(*) FROM 程序设置 WHERE 状态 = '0'"), "8");
    EXPECT_EQ(scalar("SELECT count(*) FROM 运行设置定时关机"), "0");
    EXPECT_EQ(scalar("SELECT count(*) FROM 程序段设置"), "0");
    EXPECT_EQ(scalar("SELECT 串口 FROM 运行设置串口"), "3");
    EXPECT_EQ(scalar("SELECT 报警模式 FROM 运行设置报警模式"), "2");
    // The default alarm sound: the siren made beside the programs.
    EXPECT_EQ(scalar("SELECT 音乐 FROM 运行设置默认报警音乐"), shippedAlarmSound());
    QFile siren(shippedAlarmSound());
    ASSERT_TRUE(siren.open(QIODevice::ReadOnly));
    const QByteArray wav = siren.readAll();
    EXPECT_TRUE(wav.startsWith("RIFF") && wav.mid(8, 4) == "WAVE");
    EXPECT_GT(wav.size(), 22050 * 2 * 3);
    EXPECT_EQ(scalar("SELECT 分区名称 FROM 分区设置 WHERE ID = '007'"), "分区007");
    EXPECT_EQ(scalar("SELECT 程序名称 FROM 程序设置 WHERE ID = '08'"), "程序08号");
    EXPECT_EQ(scalar("SELECT 报警名称 FROM 报警设置 WHERE ID = '128'"), "报警路128");
    EXPECT_EQ(scalar("SELECT group_concat(姓名 || '/' || 操作权限 || '/' || 密码 || '/' || 状态, ',') FROM 用户设置"),
              "管理员/管理员//1,操作员/操作员//0");
    // New routing rows get "0" in 状态 by default.
    db.exec("INSERT INTO 程序段通道 (程序段ID, 功放ID, 音源ID) VALUES ('1', '01', '00')", {});
    EXPECT_EQ(scalar("SELECT 状态 FROM 程序段通道"), "0");
}

TEST(Mkdb, RefusesToOverwriteAnExistingFile)
{
    QTemporaryDir dir;
    QFile old(dir.path() + "/db.MDB");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("keep me");
    old.close();
    QString err;
    EXPECT_EQ(runMkdb({dir.path()}, &err), 1);
    EXPECT_TRUE(err.startsWith(QStringLiteral("velmora-mkdb: %1/db.MDB 已经存在").arg(dir.path()))) << err.toStdString();
    EXPECT_EQ(err.count(u'\n'), 1) << err.toStdString();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("keep me"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/DB.MDB"));
}

TEST(Mkdb, TheFileIsUnreadableWithoutTheKey)
{
    QTemporaryDir dir;
    ASSERT_EQ(runMkdb({dir.path()}), 0);
    QFile f(dir.path() + "/DB.MDB");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_GT(bytes.size(), 4096);
    EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
    EXPECT_FALSE(bytes.contains(QString("分区设置").toUtf8()));
    EXPECT_FALSE(bytes.contains(QString("分区001").toUtf8()));

    SqliteDb db;
    EXPECT_THROW(db.open(dir.path() + "/DB.MDB", "another key"), DbError);
    EXPECT_FALSE(db.isOpen());
}

TEST(Mkdb, TheDemoWeekRunsAndEachOfItsSlotsMakesAFrameTheHostAccepts)
{
    QTemporaryDir dir;
    ASSERT_EQ(runMkdb({"--demo", dir.path()}), 0);
    Tdm1 dm(dir.path());
    dm.DataModuleCreate();
    dm1 = &dm;
    dm.OpenADO1("SELECT ID FROM 程序设置 WHERE 状态 = '1'");
    EXPECT_EQ(dm.ADO1.str("ID"), "01");
    dm.OpenADO1("SELECT ID FROM 程序段设置 WHERE 程序ID = '01' ORDER BY ID");
    EXPECT_EQ(dm.ADO1.recordCount(), 4);
    for (; !dm.ADO1.eof(); dm.ADO1.next()) {
        const QByteArray frame = slotFrame(dm.ADO1.str("ID")).toLatin1();
        QString error;
        EXPECT_TRUE(hostsim::parseSlotFrame(frame.chopped(1), &error).has_value()) << frame.toStdString() << error.toStdString();
    }
    dm1 = nullptr;
}

TEST(Mkdb, TheDemoGivesAlarmInput005ASoundOfItsOwn)
{
    QTemporaryDir dir;
    ASSERT_EQ(runMkdb({"--demo", dir.path()}), 0);
    Tdm1 dm(dir.path());
    dm.DataModuleCreate();
    const ResultSet r = dm.connection().query("SELECT ID, 音乐 FROM 报警设置 WHERE 音乐 <> ''", {});
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0], "005");
    QFile wav(r.rows[0][1]);
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly)) << r.rows[0][1].toStdString();
    const QByteArray bytes = wav.readAll();
    EXPECT_TRUE(bytes.startsWith("RIFF"));
    EXPECT_EQ(bytes.mid(8, 8), QByteArray("WAVEfmt "));
    // Four seconds of 16-bit mono at 22050 Hz after the 44-byte header.
    EXPECT_EQ(bytes.size(), 44 + 4 * 22050 * 2);
}

// A new site's config.ini: the product's name, and the COM ports left to
// their defaults with the way to set them at hand.
TEST(Mkdb, TheDemoAndConfigOnlyWriteAConfigIniWithTheSerialPortsCommented)
{
    QTemporaryDir demo;
    ASSERT_EQ(runMkdb({"--demo", demo.path()}), 0);
    const QString config = demo.path() + "/config.ini";
    const IniFile ini(config);
    ASSERT_TRUE(ini.exists());
    // The about box speaks Chinese (the English placeholders are for a
    // folder without config.ini).
    EXPECT_EQ(ini.readString("About", "ProductName", {}), "公共消防广播系统");
    EXPECT_EQ(ini.readString("About", "Version", {}), "版本 " VELMORA_VERSION);
    EXPECT_EQ(ini.readString("About", "Copyright", {}),
              QStringLiteral("版权所有 © %1").arg(QDate::currentDate().year()));
    for (const char *key : {"COM1", "COM2", "COM3", "COM4"})
        EXPECT_EQ(ini.readString("SerialPorts", key, "unset"), "unset") << key;
    QFile f(config);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("\n[SerialPorts]\n; COM1=/dev/serial/by-id/")) << text.toStdString();

    // Only config.ini, and never over one that is there.
    QTemporaryDir site;
    ASSERT_EQ(runMkdb({"--config-only", site.path()}), 0);
    EXPECT_TRUE(QFile::exists(site.path() + "/config.ini"));
    EXPECT_FALSE(QFile::exists(site.path() + "/DB.MDB"));
    QFile own(site.path() + "/Config.INI");
    ASSERT_TRUE(QFile::rename(site.path() + "/config.ini", own.fileName()));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
    own.write("[About]\nProductName=mine\n");
    own.close();
    ASSERT_EQ(runMkdb({"--config-only", site.path()}), 0);
    EXPECT_EQ(QDir(site.path()).entryList(QDir::Files), QStringList{"Config.INI"});
    EXPECT_EQ(IniFile(own.fileName()).readString("About", "ProductName", {}), "mine");
}

TEST(Mkdb, HelpExplainsTheArgumentsAndWrongOnesAreRefused)
{
    QProcess p;
    p.start(QStringLiteral(MKDB_PATH), {"--help"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    const QString help = QString::fromUtf8(p.readAllStandardOutput());
    for (const char *word : {"--port N", "--demo", "--config-only", "FOLDER", "VELMORA_DB_PASSWORD"})
        EXPECT_TRUE(help.contains(word)) << word;
    // One mistake, one Chinese line naming it.
    const struct {
        QStringList args;
        const char *named;
    } wrong[] = {
        {{"--port", "5", "/tmp"}, "“5”"},
        {{"--port", "x", "/tmp"}, "“x”"},
        {{"--verbose", "/tmp"}, "“--verbose”"},
        {{}, "FOLDER"},
        {{"/tmp", "/var"}, "“/var”"},
    };
    for (const auto &w : wrong) {
        QString err;
        EXPECT_EQ(runMkdb(w.args, &err), 2) << w.args.join(' ').toStdString();
        EXPECT_EQ(err.count(u'\n'), 1) << err.toStdString();
        EXPECT_TRUE(err.startsWith("velmora-mkdb: ") && err.contains(QString::fromUtf8(w.named))) << err.toStdString();
        EXPECT_FALSE(err.contains("usage")) << err.toStdString();
    }
}
