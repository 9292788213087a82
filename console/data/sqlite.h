#pragma once

#include "common/dialogs.h"
#include "sql.h"

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace velmora {

// An error of the database provider; what() is its text, `code` SQLite's
// result code when SQLite gave one. The explanation says in Chinese what
// failed and what to do: the one given, or one by the code.
class DbError : public ExplainedError {
public:
    explicit DbError(const std::string &text, int code = 0, QString explanation = {})
        : ExplainedError(text), code_(code), explanation_(std::move(explanation))
    {
    }
    explicit DbError(const QString &text, int code = 0, QString explanation = {})
        : DbError(text.toStdString(), code, std::move(explanation))
    {
    }
    explicit DbError(const char *text) : DbError(std::string(text)) {}

    int code() const { return code_; }
    QString explanation() const override;

private:
    int code_;
    QString explanation_;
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
    // Opens an existing file only to read it, as it is: nothing is locked,
    // written or made beside it (works on read-only media too; a "-wal"
    // beside it is not looked at). Proves the key like open.
    void openToRead(const QString &path, const QString &key);
    void close();
    bool isOpen() const { return db_ != nullptr; }

    ResultSet query(Sql sql, Params params);
    void exec(Sql sql, Params params);
    std::int64_t lastInsertId() const;

private:
    // Keys the connection and proves the key with a read of the schema.
    void prove(const QString &key, bool create);
    sqlite3_stmt *prepare(Sql sql, Params params);
    [[noreturn]] void fail(int code);

    sqlite3 *db_ = nullptr;
};

} // namespace velmora
