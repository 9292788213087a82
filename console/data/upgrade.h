#pragma once

namespace velmora {

class SqliteDb;

// Brings a database made by an earlier version up to date, in place: adds the
// time-of-day column 时间 to 用户操作记录 and 报警记录 where it is missing
// (rows written before keep it empty), and the tables of laterTables() that
// are missing (empty). Does nothing to an up-to-date file or to a log table
// that is missing altogether. Throws DbError.
void upgradeDatabase(SqliteDb &db);

} // namespace velmora
