#include "upgrade.h"

#include "schema.h"
#include "sqlite.h"

#include <algorithm>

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

// Whether any table of laterTables() is missing.
bool lacksLaterTables(SqliteDb &db)
{
    const ResultSet names = db.query("SELECT name FROM sqlite_master WHERE type = 'table'", {});
    for (const TableLayout &table : laterTables()) {
        const bool present = std::any_of(names.rows.begin(), names.rows.end(),
                                         [&](const QStringList &row) { return row.value(0) == table.name; });
        if (!present)
            return true;
    }
    return false;
}

bool outdated(SqliteDb &db) { return operationLogLacksTime(db) || alarmLogLacksTime(db) || lacksLaterTables(db); }

} // namespace

void upgradeDatabase(SqliteDb &db)
{
    if (!outdated(db))
        return;
    // Another console may be opening the same old file: look again under
    // the write lock, so each change is made once.
    db.exec("BEGIN IMMEDIATE", {});
    try {
        if (operationLogLacksTime(db))
            db.exec("ALTER TABLE 用户操作记录 ADD COLUMN 时间 TEXT DEFAULT ''", {});
        if (alarmLogLacksTime(db))
            db.exec("ALTER TABLE 报警记录 ADD COLUMN 时间 TEXT DEFAULT ''", {});
        if (lacksLaterTables(db))
            createLaterTables(db);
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
