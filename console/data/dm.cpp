#include "dm.h"

#include "common/dialogs.h"
#include "common/mainthread.h"
#include "common/pause.h"
#include "common/programfolder.h"
#include "common/settings.h"
#include "upgrade.h"

#include <QFileInfo>

#include <cerrno>
#include <stdexcept>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

Tdm1::Tdm1(QString folder) : folder_(std::move(folder))
{
    // A wait must not start inside a transaction of the console's module.
    setTransactionCheck([] { return dm1 && dm1->inTransaction(); });
}

Tdm1::~Tdm1() { closeConnection(); }

void Tdm1::DataModuleCreate()
{
    heldElsewhere_ = false;
    guarded([this] {
        try {
            open();
        } catch (const DbInUse &) {
            heldElsewhere_ = true;
            notice(kConsoleRunning);
        }
    });
}

SqliteDb &Tdm1::connection()
{
#ifndef NDEBUG
    // One connection, no locking: a worker hands its step to the main thread
    // (runOnMainThread) instead of reading or writing here itself.
    if (!onMainThread())
        throw std::logic_error("the data module is used on the main thread only");
#endif
    if (!db_.isOpen())
        open();
    return db_;
}

void Tdm1::closeConnection()
{
    db_.close();
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
    depth_ = 0;
}

void Tdm1::open()
{
    closeConnection();
    const QString path = databaseFile(folder_);
    if (!QFileInfo(path).isFile())
        throw DbError(QStringLiteral("Could not find file '%1'.").arg(path));
    // An exclusive lock for as long as the connection is open: one console
    // per database, and the backup tool cannot copy it or over it meanwhile.
    const QByteArray file = path.toUtf8();
    // The backup tool replaces the file by renaming a new one over it; a lock
    // taken on the old file just after that would guard nothing, so check
    // that the path still names the locked file and lock the new one if not.
    for (int attempt = 0;; ++attempt) {
        lockFd_ = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
        if (lockFd_ < 0)
            throw DbError(QStringLiteral("Cannot open '%1': %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            closeConnection();
            const QString text = QStringLiteral("The file '%1' is in use by another program: %2")
                                     .arg(path, QString::fromLocal8Bit(std::strerror(err)));
            if (err == EWOULDBLOCK)
                throw DbInUse(text);
            throw DbError(text);
        }
        struct stat held {}, named {};
        if (::fstat(lockFd_, &held) == 0 && ::stat(file.constData(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino)
            break;
        closeConnection();
        if (attempt == 2)
            throw DbError(QStringLiteral("The file '%1' is being replaced by another program.").arg(path));
    }
    try {
        db_.open(path, DatabasePassword());
        upgradeDatabase(db_);
    } catch (...) {
        closeConnection();
        throw;
    }
}

Tdm1 &dataModule()
{
    if (!dm1)
        throw DbError(QStringLiteral("No database"));
    return *dm1;
}

QString databaseFile(const QString &folder)
{
    return findFileNoCase(folder.isEmpty() ? DataFolder() : folder, QStringLiteral("DB.MDB"));
}

void Tdm1::closeAsSingleFile()
{
    connection().exec("PRAGMA journal_mode=DELETE", {});
    closeConnection();
}

void Tdm1::begin()
{
    connection().exec(depth_ == 0 ? Sql("BEGIN IMMEDIATE") : Sql("SAVEPOINT nested"), {});
    ++depth_;
}

void Tdm1::commit()
{
    connection().exec(depth_ == 1 ? Sql("COMMIT") : Sql("RELEASE nested"), {});
    --depth_;
}

void Tdm1::rollback()
{
    --depth_;
    if (!db_.isOpen())
        return;
    try {
        if (depth_ == 0) {
            db_.exec("ROLLBACK", {});
        } else {
            db_.exec("ROLLBACK TO nested", {});
            db_.exec("RELEASE nested", {});
        }
    } catch (const DbError &) {
        // SQLite may already have rolled back on its own (a full disk, I/O
        // error); the original error is the one to report.
    }
}

} // namespace velmora
