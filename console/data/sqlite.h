#pragma once

#include "sql.h"

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace velmora {

// An error of the database provider; what() is its text.
class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit DbError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// The rows of one statement, read to the end at once.
struct ResultSet {
    QStringList columns;
    std::vector<QStringList> rows;
};

// One SQLCipher connection. Opening keys it and proves the key with a read.
class SqliteDb {
public:
    SqliteDb() = default;
    ~SqliteDb();
    SqliteDb(const SqliteDb &) = delete;
    SqliteDb &operator=(const SqliteDb &) = delete;

    // Opens an existing file (create=false) or makes a new one, keyed with
    // `key`. Throws DbError and stays closed on any failure.
    void open(const QString &path, const QString &key, bool create = false);
    void close();
    bool isOpen() const { return db_ != nullptr; }

    ResultSet query(Sql sql, Params params);
    void exec(Sql sql, Params params);
    std::int64_t lastInsertId() const;

private:
    sqlite3_stmt *prepare(Sql sql, Params params);
    [[noreturn]] void fail(int code);

    sqlite3 *db_ = nullptr;
};

} // namespace velmora
