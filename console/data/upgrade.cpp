#include "upgrade.h"

#include "sqlite.h"

namespace velmora {

namespace {

// Whether the table exists but lacks its time-of-day column.
bool lacksTimeColumn(SqliteDb &db, Sql tableInfo)
{
    // PRAGMA table_info gives one row per column, the name second.
    const ResultSet columns = db.query(tableInfo, {});
    if (columns.rows.empty())
        return false;
    for (const QStringList &column : columns.rows)
        if (column.value(1) == QStringLiteral("时间"))
            return false;
    return true;
}

bool operationLogLacksTime(SqliteDb &db) { return lacksTimeColumn(db, "PRAGMA table_info(用户操作记录)"); }
bool alarmLogLacksTime(SqliteDb &db) { return lacksTimeColumn(db, "PRAGMA table_info(报警记录)"); }

} // namespace

void upgradeDatabase(SqliteDb &db)
{
    if (!operationLogLacksTime(db) && !alarmLogLacksTime(db))
        return;
    // Another console may be opening the same old file: look again under
    // the write lock, so the column is added once.
    db.exec("BEGIN IMMEDIATE", {});
    try {
        if (operationLogLacksTime(db))
            db.exec("ALTER TABLE 用户操作记录 ADD COLUMN 时间 TEXT DEFAULT ''", {});
        if (alarmLogLacksTime(db))
            db.exec("ALTER TABLE 报警记录 ADD COLUMN 时间 TEXT DEFAULT ''", {});
        db.exec("COMMIT", {});
    } catch (...) {
        try {
            db.exec("ROLLBACK", {});
        } catch (const DbError &) {
            // Already rolled back by SQLite; the first error is the one to report.
        }
        throw;
    }
}

} // namespace velmora
