#pragma once

#include <QString>
#include <QStringList>

namespace velmora {

class SqliteDb;

struct TableLayout {
    QString name;
    QStringList columns;
};

// The alarm mode (报警模式) a new database holds: N±2.
inline const QString defaultAlarmMode = QStringLiteral("2");

// The 24 tables of DB.MDB with their columns, in the order they are made.
// Every database of the console holds them, also one made by 1.0.
const QList<TableLayout> &databaseTables();

// The tables added since, which a new database holds and opening an older
// one adds (upgradeDatabase): the special days (特殊日期, one row per date,
// 程序ID empty for 停播), the calendar's memory of the day's program
// (特殊日期运行, a single row), the default alarm sound (运行设置默认报警音乐,
// a single row: the path played for an alarm input without music of its own
// or whose music cannot be played) and the marks of alarm log rows moved in
// from the pending file (报警记录补记, one per row, so none comes in twice).
const QList<TableLayout> &laterTables();

// Makes the tables of laterTables() that `db` lacks; a default alarm sound
// table without its row gets the shipped sound.
void createLaterTables(SqliteDb &db);

// The alarm sound shipped beside the programs: a two-tone siren made when
// the programs are built.
QString shippedAlarmSound();

// Makes a new database file at `path`, keyed with `key`, holding every table
// and the delivered rows; `port` is the serial port number (1 to 4). Throws
// DbError, and refuses to touch an existing file.
void createDatabase(const QString &path, const QString &key, int port);

} // namespace velmora
