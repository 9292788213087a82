#pragma once

#include "query.h"
#include "sqlite.h"

#include <QString>

#include <utility>

namespace velmora {

// DB.MDB is locked by another program: another console, or Ostrel at work.
class DbInUse : public DbError {
public:
    using DbError::DbError;
};

// The data module: owns the connection to DB.MDB, its transactions and the
// shared query objects. The stores (SlotStore, ZoneStore, …) hold every
// statement on the tables and run them here. Main thread only: debug builds
// throw std::logic_error on a use from another thread.
class Tdm1 {
public:
    // `folder` holds DB.MDB; empty means the program folder.
    explicit Tdm1(QString folder = {});
    ~Tdm1();
    Tdm1(const Tdm1 &) = delete;
    Tdm1 &operator=(const Tdm1 &) = delete;

    // Opens the connection; a failure shows one box (caption
    // kDatabaseUnusable) that names the file, the likely cause and what to do,
    // with the provider's text as detail, and leaves the connection closed
    // and the file unchanged. A database that another console holds is
    // refused with kConsoleRunning instead.
    void DataModuleCreate();
    bool connected() const { return db_.isOpen(); }
    // DataModuleCreate found the database held by another program.
    bool heldElsewhere() const { return heldElsewhere_; }
    // The open connection, opened again first if it is closed. Throws the
    // provider's error when that fails.
    SqliteDb &connection();

    // The shared query objects, for a walk that needs a cursor: one per
    // nesting level, ADO1 outside. The stores read whole results straight
    // from the connection and need none of them.
    Query ADO1{*this}, ADO2{*this}, ADO3{*this};

    void OpenADO1(Sql sql, Params params = {}) { ADO1.open(sql, params); }
    void ExecADO1(Sql sql, Params params = {}) { ADO1.exec(sql, params); }
    void OpenADO2(Sql sql, Params params = {}) { ADO2.open(sql, params); }
    void ExecADO2(Sql sql, Params params = {}) { ADO2.exec(sql, params); }
    void OpenADO3(Sql sql, Params params = {}) { ADO3.open(sql, params); }

    // The row number the last insert got (slots, users, log rows).
    long long lastInsertId() { return connection().lastInsertId(); }

    // What SQLite's quick check finds wrong in the open database (every page
    // read through the key), in its own words; empty when nothing, or when
    // the connection is not open (that failure has its own box).
    QString damage();
    // The database file this module opens.
    QString file() const;

    // Ends the write-ahead log and closes the connection, leaving DB.MDB a
    // single self-contained file (a tool hands a new database on).
    void closeAsSingleFile();

    // Whether a transaction is open (waits check that none is).
    bool inTransaction() const { return depth_ > 0; }

    // Runs `operation` as one transaction: it commits when the operation
    // returns and rolls everything back when it throws, then rethrows.
    // Transactions nest.
    template <class F>
    void transaction(F &&operation)
    {
        begin();
        try {
            std::forward<F>(operation)();
            commit();
        } catch (...) {
            rollback();
            throw;
        }
    }

private:
    void open();
    void closeConnection();
    void begin();
    void commit();
    void rollback();

    QString folder_;
    SqliteDb db_;
    int lockFd_ = -1;
    int depth_ = 0;
    bool heldElsewhere_ = false;
};

// What a second console on the same database says before it ends.
inline const QString kConsoleRunning = QStringLiteral("控制台已在此数据库上运行，不能再次启动！");

// The caption of the box about a database that cannot be opened.
inline const QString kDatabaseUnusable = QStringLiteral("数据库无法使用");

// The caption and text of the box about a damaged database (%1: the file).
inline const QString kDatabaseDamaged = QStringLiteral("数据库已损坏");
inline const QString kDatabaseDamagedText = QStringLiteral(
    "数据库文件 %1 已损坏（完整性检查未通过）。\n"
    "报警仍会显示并播放报警音乐，主机照常工作；但报警记录、操作记录和各项设置可能无法保存或读取，"
    "有的操作会报错。\n"
    "请尽快通知管理员：退出控制台，用“数据导入与导出”恢复最近的完好备份，再启动控制台。");

// DB.MDB in `folder` (empty: the data folder), found without regard to
// case. The console and the backup tool both resolve it here, so they always
// mean the same file.
QString databaseFile(const QString &folder = {});

// The single data module of the console.
inline Tdm1 *dm1 = nullptr;

// *dm1, for the stores made on the console's data module; throws DbError
// when there is none.
Tdm1 &dataModule();

} // namespace velmora
