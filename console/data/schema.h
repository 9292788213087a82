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
const QList<TableLayout> &databaseTables();

// Makes a new database file at `path`, keyed with `key`, holding every table
// and the delivered rows; `port` is the serial port number (1 to 4). Throws
// DbError, and refuses to touch an existing file.
void createDatabase(const QString &path, const QString &key, int port);

} // namespace velmora
