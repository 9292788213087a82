#include "testdb.h"

#include "common/settings.h"
#include "data/schema.h"

namespace velmora::test {

TestDb::TestDb(int port)
{
    createDatabase(path(), DatabasePassword(), port);
    dm_ = std::make_unique<Tdm1>(folder());
    dm_->DataModuleCreate();
    dm1 = dm_.get();
}

TestDb::~TestDb()
{
    if (dm1 == dm_.get())
        dm1 = nullptr;
}

QString TestDb::scalar(Sql sql, Params params)
{
    const ResultSet r = dm_->connection().query(sql, params);
    return r.rows.empty() ? QString() : r.rows.front().value(0);
}

int TestDb::count(Sql sql, Params params) { return scalar(sql, params).toInt(); }

void TestDb::fillUp()
{
    SqliteDb &c = dm_->connection();
    // A limit below the file's size is the file's size.
    c.exec("PRAGMA max_page_count = 1", {});
    for (int i = 0; i < 1000000; ++i) {
        try {
            c.exec("INSERT INTO 报警记录 (报警ID, 报警模式, 报警时间, 时间) VALUES ('001', '2', '2020-01-01', '00:00:00')",
                   {});
        } catch (const DbError &e) {
            constexpr int sqliteFull = 13; // SQLITE_FULL
            if ((e.code() & 0xff) != sqliteFull)
                throw;
            return;
        }
    }
    throw DbError(QStringLiteral("the database never filled up"));
}

void TestDb::makeRoom() { dm_->connection().exec("PRAGMA max_page_count = 1073741823", {}); }

void makeLogsOld(const QString &path)
{
    SqliteDb db;
    db.open(path, DatabasePassword());
    db.exec("BEGIN", {});
    db.exec("DROP TABLE 用户操作记录", {});
    db.exec("CREATE TABLE 用户操作记录 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 用户ID TEXT, 操作时间 TEXT, 操作内容 TEXT)", {});
    db.exec("DROP TABLE 报警记录", {});
    db.exec("CREATE TABLE 报警记录 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 报警ID TEXT, 报警模式 TEXT, 报警时间 TEXT)", {});
    db.exec("INSERT INTO 用户操作记录 (用户ID, 操作时间, 操作内容) VALUES ('管理员', '2023-12-31', '开关分区')", {});
    db.exec("INSERT INTO 报警记录 (报警ID, 报警模式, 报警时间) VALUES ('005', '2', '2023-12-30')", {});
    // Nor had it the calendar.
    db.exec("DROP TABLE 特殊日期", {});
    db.exec("DROP TABLE 特殊日期运行", {});
    // Nor the default alarm sound and the pending rows' marks.
    db.exec("DROP TABLE 运行设置默认报警音乐", {});
    db.exec("DROP TABLE 报警记录补记", {});
    db.exec("COMMIT", {});
}

} // namespace velmora::test
