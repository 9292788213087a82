#include "schema.h"

#include "common/programfolder.h"
#include "ids.h"
#include "sqlite.h"

#include <QFile>

namespace velmora {

const QList<TableLayout> &databaseTables()
{
    static const QList<TableLayout> tables = {
        {"分区设置", {"ID", "分区名称", "状态"}},
        {"电源设置", {"ID", "电源名称", "状态"}},
        {"功放设置", {"ID", "功放名称", "状态"}},
        {"音源设置", {"ID", "音源名称", "音源类型", "地址码", "状态"}},
        {"监听设置", {"ID", "监听名称", "状态"}},
        {"音量控制器", {"ID", "名称", "音量"}},
        {"报警设置", {"ID", "报警名称", "音乐", "状态"}},
        {"程序设置", {"ID", "程序名称", "状态"}},
        {"程序段设置", {"ID", "段昵称", "程序ID", "开始时间", "结束时间", "是否循环", "状态"}},
        {"程序段星期", {"程序段ID", "星期"}},
        {"程序段分区", {"程序段ID", "分区ID"}},
        {"程序段电源", {"程序段ID", "电源ID"}},
        {"程序段音源", {"程序段ID", "音源ID", "节目编号"}},
        {"程序段通道", {"程序段ID", "功放ID", "音源ID", "状态"}},
        {"程序段PC声卡节目", {"程序段ID", "节目路径"}},
        {"程序段功放", {"程序段ID"}},
        {"用户设置", {"ID", "姓名", "密码", "操作权限", "状态"}},
        {"用户操作记录", {"ID", "用户ID", "操作时间", "操作内容", "时间"}},
        {"报警记录", {"ID", "报警ID", "报警模式", "报警时间", "时间"}},
        {"即时操作呼叫分区", {"ID", "状态"}},
        {"即时操作广播节目", {"节目路径"}},
        {"运行设置串口", {"串口"}},
        {"运行设置报警模式", {"报警模式"}},
        {"运行设置定时关机", {"关机时间"}},
    };
    return tables;
}

const QList<TableLayout> &laterTables()
{
    static const QList<TableLayout> tables = {
        {"特殊日期", {"日期", "程序ID", "备注"}},
        {"特殊日期运行", {"日常程序", "生效", "人工日期"}},
        {"运行设置默认报警音乐", {"音乐"}},
        {"报警记录补记", {"标识"}},
    };
    return tables;
}

void createLaterTables(SqliteDb &db)
{
    // Each only where it is missing, so an upgrade may call it again.
    // 日期 is "YYYY-MM-DD": text order is date order.
    db.exec("CREATE TABLE IF NOT EXISTS 特殊日期 (日期 TEXT PRIMARY KEY, 程序ID TEXT, 备注 TEXT)", {});
    db.exec("CREATE TABLE IF NOT EXISTS 特殊日期运行 (日常程序 TEXT, 生效 TEXT, 人工日期 TEXT)", {});
    // One row; a database that had no default alarm sound gets the shipped one.
    db.exec("CREATE TABLE IF NOT EXISTS 运行设置默认报警音乐 (音乐 TEXT)", {});
    db.exec("INSERT INTO 运行设置默认报警音乐 (音乐) SELECT ? WHERE NOT EXISTS (SELECT 1 FROM 运行设置默认报警音乐)",
            {shippedAlarmSound()});
    db.exec("CREATE TABLE IF NOT EXISTS 报警记录补记 (标识 TEXT PRIMARY KEY)", {});
}

QString shippedAlarmSound() { return ProgramFolder() + QStringLiteral("alarm-default.wav"); }

namespace {

void createTables(SqliteDb &db)
{
    // Resource rows are fixed and keyed by their text ID; the four counted
    // tables number their rows themselves.
    db.exec("CREATE TABLE 分区设置 (ID TEXT PRIMARY KEY, 分区名称 TEXT, 状态 TEXT)", {});
    db.exec("CREATE TABLE 电源设置 (ID TEXT PRIMARY KEY, 电源名称 TEXT, 状态 TEXT)", {});
    db.exec("CREATE TABLE 功放设置 (ID TEXT PRIMARY KEY, 功放名称 TEXT, 状态 TEXT)", {});
    db.exec("CREATE TABLE 音源设置 (ID TEXT PRIMARY KEY, 音源名称 TEXT, 音源类型 TEXT, 地址码 TEXT, 状态 TEXT)", {});
    db.exec("CREATE TABLE 监听设置 (ID TEXT PRIMARY KEY, 监听名称 TEXT, 状态 TEXT)", {});
    db.exec("CREATE TABLE 音量控制器 (ID TEXT PRIMARY KEY, 名称 TEXT, 音量 TEXT)", {});
    db.exec("CREATE TABLE 报警设置 (ID TEXT PRIMARY KEY, 报警名称 TEXT, 音乐 TEXT, 状态 TEXT)", {});
    db.exec("CREATE TABLE 程序设置 (ID TEXT PRIMARY KEY, 程序名称 TEXT, 状态 TEXT)", {});
    db.exec("CREATE TABLE 程序段设置 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 段昵称 TEXT, 程序ID TEXT, "
            "开始时间 TEXT, 结束时间 TEXT, 是否循环 TEXT, 状态 TEXT)", {});
    db.exec("CREATE TABLE 程序段星期 (程序段ID TEXT, 星期 TEXT)", {});
    db.exec("CREATE TABLE 程序段分区 (程序段ID TEXT, 分区ID TEXT)", {});
    db.exec("CREATE TABLE 程序段电源 (程序段ID TEXT, 电源ID TEXT)", {});
    db.exec("CREATE TABLE 程序段音源 (程序段ID TEXT, 音源ID TEXT, 节目编号 TEXT)", {});
    db.exec("CREATE TABLE 程序段通道 (程序段ID TEXT, 功放ID TEXT, 音源ID TEXT, 状态 TEXT DEFAULT '0')", {});
    db.exec("CREATE TABLE 程序段PC声卡节目 (程序段ID TEXT, 节目路径 TEXT)", {});
    db.exec("CREATE TABLE 程序段功放 (程序段ID TEXT)", {});
    db.exec("CREATE TABLE 用户设置 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 姓名 TEXT, 密码 TEXT, 操作权限 TEXT, 状态 TEXT)", {});
    // 时间 is the time of day "HH:MM:SS" beside the date of a log row.
    db.exec("CREATE TABLE 用户操作记录 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 用户ID TEXT, 操作时间 TEXT, 操作内容 TEXT, "
            "时间 TEXT DEFAULT '')", {});
    db.exec("CREATE TABLE 报警记录 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 报警ID TEXT, 报警模式 TEXT, 报警时间 TEXT, "
            "时间 TEXT DEFAULT '')", {});
    db.exec("CREATE TABLE 即时操作呼叫分区 (ID TEXT PRIMARY KEY, 状态 TEXT)", {});
    db.exec("CREATE TABLE 即时操作广播节目 (节目路径 TEXT)", {});
    db.exec("CREATE TABLE 运行设置串口 (串口 TEXT)", {});
    db.exec("CREATE TABLE 运行设置报警模式 (报警模式 TEXT)", {});
    db.exec("CREATE TABLE 运行设置定时关机 (关机时间 TEXT)", {});

    // The week view and the download read every detail table by slot.
    db.exec("CREATE INDEX 程序段设置_程序 ON 程序段设置 (程序ID)", {});
    db.exec("CREATE INDEX 程序段星期_段 ON 程序段星期 (程序段ID)", {});
    db.exec("CREATE INDEX 程序段分区_段 ON 程序段分区 (程序段ID)", {});
    db.exec("CREATE INDEX 程序段电源_段 ON 程序段电源 (程序段ID)", {});
    db.exec("CREATE INDEX 程序段音源_段 ON 程序段音源 (程序段ID)", {});
    db.exec("CREATE INDEX 程序段通道_段 ON 程序段通道 (程序段ID)", {});
    db.exec("CREATE INDEX 程序段PC声卡节目_段 ON 程序段PC声卡节目 (程序段ID)", {});
    db.exec("CREATE INDEX 程序段功放_段 ON 程序段功放 (程序段ID)", {});
}

void insertDeliveredRows(SqliteDb &db, int port)
{
    for (int n = 1; n <= 128; ++n) {
        const QString id = Id3(n);
        db.exec("INSERT INTO 分区设置 (ID, 分区名称, 状态) VALUES (?, ?, '0')", {id, "分区" + id});
        db.exec("INSERT INTO 电源设置 (ID, 电源名称, 状态) VALUES (?, ?, '0')", {id, "电源" + id});
        db.exec("INSERT INTO 报警设置 (ID, 报警名称, 音乐, 状态) VALUES (?, ?, '', '0')", {id, "报警路" + id});
        db.exec("INSERT INTO 即时操作呼叫分区 (ID, 状态) VALUES (?, '0')", {id});
    }
    for (int n = 1; n <= 16; ++n) {
        const QString id = Id2(n);
        db.exec("INSERT INTO 功放设置 (ID, 功放名称, 状态) VALUES (?, ?, '0')", {id, "功放" + id});
        db.exec("INSERT INTO 音源设置 (ID, 音源名称, 音源类型, 地址码, 状态) VALUES (?, ?, '', '', '0')",
                {id, "音源" + id});
        db.exec("INSERT INTO 监听设置 (ID, 监听名称, 状态) VALUES (?, ?, '0')", {id, "监听" + id});
        db.exec("INSERT INTO 音量控制器 (ID, 名称, 音量) VALUES (?, ?, '50')", {id, "音量" + id});
    }
    for (int n = 1; n <= 8; ++n) {
        const QString id = Id2(n);
        db.exec("INSERT INTO 程序设置 (ID, 程序名称, 状态) VALUES (?, ?, '0')", {id, "程序" + id + "号"});
    }
    db.exec("INSERT INTO 用户设置 (姓名, 密码, 操作权限, 状态) VALUES ('管理员', '', '管理员', '1')", {});
    db.exec("INSERT INTO 用户设置 (姓名, 密码, 操作权限, 状态) VALUES ('操作员', '', '操作员', '0')", {});
    db.exec("INSERT INTO 运行设置串口 (串口) VALUES (?)", {QString::number(port)});
    db.exec("INSERT INTO 运行设置报警模式 (报警模式) VALUES (?)", {defaultAlarmMode});
}

} // namespace

void createDatabase(const QString &path, const QString &key, int port)
{
    // Claim the name first, so an existing file is never opened or removed.
    QFile claim(path);
    if (!claim.open(QIODevice::NewOnly)) {
        if (claim.exists())
            throw DbError(QStringLiteral("'%1' already exists; it is left as it is.").arg(path), 0,
                          QStringLiteral("%1 已经存在，没有改动它。要新建数据库，请先把原文件移走。").arg(path));
        throw DbError(QStringLiteral("Cannot create '%1': %2").arg(path, claim.errorString()), 0,
                      QStringLiteral("无法新建 %1，请检查文件夹的权限和磁盘空间。").arg(path));
    }
    claim.close();
    try {
        SqliteDb db;
        db.open(path, key, /*create=*/true);
        db.exec("BEGIN", {});
        createTables(db);
        createLaterTables(db);
        insertDeliveredRows(db, port);
        db.exec("COMMIT", {});
        // Leave a single self-contained file behind.
        db.exec("PRAGMA journal_mode=DELETE", {});
        db.close();
    } catch (...) {
        QFile::remove(path);
        QFile::remove(path + "-wal");
        QFile::remove(path + "-shm");
        throw;
    }
}

} // namespace velmora
