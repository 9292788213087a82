#include "sqlite.h"

#include "schema.h"

#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace velmora {

namespace {
// SQLCipher's page: a shorter file cannot hold a database.
constexpr qint64 minimumFileSize = 1024;

struct StatementCloser {
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;
} // namespace

SqliteDb::~SqliteDb() { close(); }

void SqliteDb::close()
{
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

void SqliteDb::fail(int code)
{
    QString text = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(code));
    throw DbError(text, code);
}

QString DbError::explanation() const
{
    if (!explanation_.isEmpty())
        return explanation_;
    const QString restore = QStringLiteral("请用“数据导入与导出”恢复备份。");
    switch (code_ & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("数据库或磁盘已满，刚才的操作没有保存。请清理数据文件夹所在磁盘的空间后再试。");
    case SQLITE_READONLY:
        return QStringLiteral("数据库不能写入，刚才的操作没有保存。请让管理员检查数据文件夹和 DB.MDB 的权限。");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("数据库文件已损坏，刚才的操作没有完成。") + restore;
    case SQLITE_IOERR:
        return QStringLiteral("读写数据库文件出错，刚才的操作没有完成。请检查磁盘；问题仍在时，") + restore;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("数据库正被其他程序使用，刚才的操作没有完成。请稍后再试。");
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开数据库文件，刚才的操作没有完成。请让管理员检查数据文件夹的权限。");
    case SQLITE_ERROR: {
        const QString text = QString::fromUtf8(what());
        if (text.contains(QLatin1String("no such table")) || text.contains(QLatin1String("no such column")))
            return QStringLiteral("数据库中缺少所需的表或列，刚才的操作没有完成。数据库可能来自其他版本或已损坏，") + restore;
        break;
    }
    default:
        break;
    }
    if (code_ == 0)
        return {};
    return QStringLiteral("数据库操作失败，刚才的操作没有完成。请重试；仍然失败时，请把详细信息告诉安装人员。");
}

void SqliteDb::open(const QString &path, const QString &key, bool create)
{
    close();
    // SQLite takes an empty or cut-off file for a new database and would
    // rewrite it on the first change: refuse it before touching it.
    const QFileInfo info(path);
    if (!create && info.exists() && info.size() < minimumFileSize)
        throw DbError(QString::fromUtf8(sqlite3_errstr(SQLITE_NOTADB)), SQLITE_NOTADB);
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    const QByteArray file = path.toUtf8();
    const int rc = sqlite3_open_v2(file.constData(), &db_, flags, nullptr);
    try {
        if (rc != SQLITE_OK)
            fail(rc);
        prove(key, create);
        query("PRAGMA journal_mode=WAL", {});
        exec("PRAGMA synchronous=NORMAL", {});
    } catch (...) {
        close();
        throw;
    }
}

void SqliteDb::openToRead(const QString &path, const QString &key)
{
    close();
    const QFileInfo info(path);
    if (!info.exists())
        throw DbError(QString::fromUtf8(sqlite3_errstr(SQLITE_CANTOPEN)), SQLITE_CANTOPEN);
    if (info.size() < minimumFileSize)
        throw DbError(QString::fromUtf8(sqlite3_errstr(SQLITE_NOTADB)), SQLITE_NOTADB);
    // "immutable": no locks, no -wal or -shm, never a write.
    const QByteArray uri = QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded() + "?immutable=1";
    const int rc = sqlite3_open_v2(uri.constData(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    try {
        if (rc != SQLITE_OK)
            fail(rc);
        prove(key, false);
    } catch (...) {
        close();
        throw;
    }
}

void SqliteDb::prove(const QString &key, bool create)
{
    // Another console may be writing the shared file just now: wait for
    // it from the first read on.
    sqlite3_busy_timeout(db_, 5000);
    const QByteArray k = key.toUtf8();
    const int rc = sqlite3_key(db_, k.constData(), static_cast<int>(k.size()));
    if (rc != SQLITE_OK)
        fail(rc);
    // Linked against plain SQLite, the key is ignored and the file would
    // be written in the clear.
    if (query("PRAGMA cipher_version", {}).rows.empty())
        throw DbError(QStringLiteral("The SQLite library in use is not SQLCipher; refusing to open the database."));
    // A wrong key only shows at the first read.
    const ResultSet tables = query("SELECT name FROM sqlite_master WHERE type = 'table'", {});
    // Someone else's database with our key is no database of ours; say
    // so before journal_mode changes its file.
    if (!create) {
        const auto ours = [&](const QStringList &row) {
            for (const TableLayout &table : databaseTables()) {
                if (table.name == row.value(0))
                    return true;
            }
            return false;
        };
        if (std::none_of(tables.rows.begin(), tables.rows.end(), ours))
            throw DbError(QString::fromUtf8(sqlite3_errstr(SQLITE_NOTADB)), SQLITE_NOTADB);
    }
}

sqlite3_stmt *SqliteDb::prepare(Sql sql, Params params)
{
    if (!db_)
        throw DbError(QStringLiteral("The database is not open."));
    sqlite3_stmt *raw = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.text(), -1, &raw, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
    Statement stmt(raw);
    if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(raw))
        throw DbError(QStringLiteral("Wrong number of values for the statement: %1").arg(QString::fromUtf8(sql.text())));
    int index = 1;
    for (const Value &v : params) {
        if (v.isText()) {
            const QByteArray bytes = v.text().toUtf8();
            rc = sqlite3_bind_text(raw, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_int64(raw, index, v.number());
        }
        if (rc != SQLITE_OK)
            fail(rc);
        ++index;
    }
    return stmt.release();
}

ResultSet SqliteDb::query(Sql sql, Params params)
{
    Statement stmt(prepare(sql, params));
    ResultSet result;
    const int columns = sqlite3_column_count(stmt.get());
    for (int c = 0; c < columns; ++c)
        result.columns << QString::fromUtf8(sqlite3_column_name(stmt.get(), c));
    for (;;) {
        int rc = sqlite3_step(stmt.get());
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            fail(rc);
        QStringList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), c));
            row << (text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt.get(), c)) : QString());
        }
        result.rows.push_back(std::move(row));
    }
    return result;
}

void SqliteDb::exec(Sql sql, Params params)
{
    Statement stmt(prepare(sql, params));
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        fail(rc);
}

std::int64_t SqliteDb::lastInsertId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

} // namespace velmora
