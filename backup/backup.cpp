#include "backup.h"

#include "common/programfolder.h"
#include "common/settings.h"
#include "data/dm.h"
#include "data/schema.h"
#include "data/sqlite.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

// How the console and Ostrel keep out of each other's way. The console holds
// an exclusive flock on its database while its connection is open; Ostrel takes
// an exclusive one on every file it reads or replaces, and on the new copy
// before it is renamed into place, so a console starting at any moment either
// finds the old file or the new one locked and refuses, or opens the complete
// new file. Both sides check after locking that the path still names the
// locked file, since a file replaced between open() and flock() would
// otherwise be locked in vain. What remains: advisory locks bind only the
// programs that take them (cp or the sqlcipher shell do not), and on a network
// file system flock may be emulated or ignored.

namespace velmora {

namespace {

constexpr std::array<const char *, 3> sideSuffixes{"-wal", "-shm", "-journal"};

QString reason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

QString inUse()
{
    return QStringLiteral("The file is in use by another process (%1).").arg(reason(EWOULDBLOCK));
}

[[noreturn]] void cannot(const char *what, const QString &path, const QString &why)
{
    throw CopyError(QStringLiteral("Cannot %1 file \"%2\". %3")
                        .arg(QString::fromLatin1(what), QDir::toNativeSeparators(path), why));
}

bool sameFile(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd &operator=(Fd &&other) noexcept
    {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;

    int get() const { return fd_; }
    void reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// Opens `path` and locks it exclusively without waiting; `what` words the
// error ("open" for a source, "create" for a destination).
Fd openLocked(const QString &path, int flags, const char *what, struct stat &held)
{
    const QByteArray name = QFile::encodeName(path);
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Without blocking: opening a FIFO for reading would wait for ever
        // for a writer. Only a regular file goes on.
        Fd fd(::open(name.constData(), flags | O_CLOEXEC | O_NONBLOCK));
        if (fd.get() < 0)
            cannot(what, path, reason(errno));
        if (::fstat(fd.get(), &held) != 0)
            cannot(what, path, reason(errno));
        if (!S_ISREG(held.st_mode))
            cannot(what, path, reason(S_ISDIR(held.st_mode) ? EISDIR : EINVAL));
        if (::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) != 0)
            cannot(what, path, reason(errno));
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            cannot(what, path, err == EWOULDBLOCK ? inUse() : reason(err));
        }
        if (::fstat(fd.get(), &held) != 0)
            cannot(what, path, reason(errno));
        struct stat named {};
        if (::stat(name.constData(), &named) == 0 && sameFile(held, named))
            return fd;
        // Replaced between open and lock: lock what the path names now.
    }
    cannot(what, path, inUse());
}

bool nonEmptyFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

bool hasPendingJournal(const QString &path)
{
    return nonEmptyFile(path + QStringLiteral("-wal")) || nonEmptyFile(path + QStringLiteral("-journal"));
}

// Lets SQLite bring committed changes still in a "-wal" into the file (or
// roll back what a "-journal" left by a crash describes), so that the file
// alone is the whole database. Only called while holding the file's lock, so
// no console has it open. Closing the last connection removes -wal and -shm.
void settleJournal(const QString &path)
{
    SqliteDb db;
    db.open(path, DatabasePassword());
    const ResultSet r = db.query("PRAGMA wal_checkpoint(TRUNCATE)", {});
    if (!r.rows.empty() && r.rows.front().value(0) != QLatin1String("0"))
        throw DbError(QStringLiteral("database is busy"));
    db.close();
}

void removeSideFiles(const QString &path, const std::vector<bool> &keep = {})
{
    for (std::size_t i = 0; i < sideSuffixes.size(); ++i) {
        if (i < keep.size() && keep[i])
            continue;
        const QString side = path + QLatin1String(sideSuffixes[i]);
        if (::unlink(QFile::encodeName(side).constData()) != 0 && errno != ENOENT)
            cannot("delete", side, reason(errno));
    }
}

std::vector<bool> existingSideFiles(const QString &path)
{
    std::vector<bool> exists;
    for (const char *suffix : sideSuffixes)
        exists.push_back(QFileInfo::exists(path + QLatin1String(suffix)));
    return exists;
}

QString copyPrefix(const QString &destination)
{
    return QStringLiteral(".") + QFileInfo(destination).fileName() + QStringLiteral(".ostrel-");
}

} // namespace

void removeStaleCopies(const QString &destination, std::chrono::seconds age)
{
    const QFileInfo info(destination);
    const QDir folder(info.absolutePath());
    const QString prefix = copyPrefix(destination);
    const QRegularExpression ours(QStringLiteral("^%1[A-Za-z0-9]{6}(-journal|-wal|-shm)?$")
                                      .arg(QRegularExpression::escape(prefix)));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-age.count());
    const QStringList names = folder.entryList({prefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QRegularExpressionMatch m = ours.match(name);
        if (!m.hasMatch())
            continue;
        const QString path = folder.filePath(name);
        struct stat st {};
        const QByteArray native = QFile::encodeName(path);
        if (::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (QFileInfo(path).lastModified() > before)
            continue;
        // A copy still locked belongs to an Ostrel at work.
        const QString base = folder.filePath(name.chopped(m.capturedLength(1)));
        Fd held(::open(QFile::encodeName(base).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
        if (held.get() >= 0 && ::flock(held.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        ::unlink(native.constData());
    }
}

namespace {

// The new copy beside the destination. Until it is put in place, dropping it
// deletes it together with anything SQLite made beside it.
class TempFile {
public:
    explicit TempFile(const QString &destination)
    {
        const QFileInfo info(destination);
        QByteArray name = QFile::encodeName(info.absolutePath() + u'/' + copyPrefix(destination)
                                            + QStringLiteral("XXXXXX"));
        fd_ = Fd(::mkostemp(name.data(), O_CLOEXEC));
        if (fd_.get() < 0)
            cannot("create", destination, reason(errno));
        path_ = QFile::decodeName(name);
        // Only we know the name yet; the lock keeps a console off the file
        // from the moment it is renamed until we are done with it.
        if (::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            discard();
            cannot("create", destination, reason(err));
        }
    }
    ~TempFile()
    {
        if (!placed_)
            discard();
    }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    int fd() const { return fd_.get(); }
    const QString &path() const { return path_; }
    void placed() { placed_ = true; }

private:
    void discard()
    {
        fd_.reset();
        ::unlink(QFile::encodeName(path_).constData());
        for (const char *suffix : sideSuffixes)
            ::unlink(QFile::encodeName(path_ + QLatin1String(suffix)).constData());
    }

    QString path_;
    Fd fd_;
    bool placed_ = false;
};

void writeAll(int fd, const char *data, std::size_t size, const QString &path)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            cannot("write", path, reason(errno));
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void copyContent(int from, off_t size, const QString &source, int to, const QString &destination)
{
    std::vector<char> buffer(1 << 16);
    off_t offset = 0;
    while (offset < size) {
        const auto want = static_cast<std::size_t>(std::min<off_t>(size - offset, static_cast<off_t>(buffer.size())));
        const ssize_t n = ::pread(from, buffer.data(), want, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            cannot("read", source, reason(errno));
        }
        if (n == 0)
            break;
        writeAll(to, buffer.data(), static_cast<std::size_t>(n), destination);
        offset += n;
    }
}

void syncFile(int fd, const QString &path)
{
    if (::fsync(fd) != 0)
        cannot("write", path, reason(errno));
}

void syncFolder(const QString &file)
{
    const QString folder = QFileInfo(file).absolutePath();
    Fd dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0 || ::fsync(dir.get()) != 0)
        cannot("write", file, reason(errno));
}

} // namespace

QString databasePath() { return databaseFile(); }

QString resolveChosenFile(const QString &path)
{
    const QFileInfo info(path);
    return findFileNoCase(info.absolutePath(), info.fileName());
}

void CopyDatabaseFile(const QString &source, const QString &destination, const CopySteps &steps)
{
    struct stat sourceStat {};
    Fd sourceFd = openLocked(source, O_RDONLY, "open", sourceStat);
    if (hasPendingJournal(source)) {
        try {
            settleJournal(source);
        } catch (const DbError &e) {
            cannot("read", source + QStringLiteral("-wal"),
                   QStringLiteral("Its changes could not be merged into the file: %1").arg(QString::fromUtf8(e.what())));
        }
        if (::fstat(sourceFd.get(), &sourceStat) != 0)
            cannot("open", source, reason(errno));
    }

    // Replace what a symbolic link names, not the link.
    QString target = destination;
    const QFileInfo targetInfo(destination);
    if (targetInfo.exists())
        target = targetInfo.canonicalFilePath();

    struct stat targetStat {};
    Fd targetFd;
    if (::stat(QFile::encodeName(target).constData(), &targetStat) == 0) {
        if (sameFile(sourceStat, targetStat))
            cannot("create", target, QStringLiteral("It is the file being copied."));
        targetFd = openLocked(target, O_RDWR, "create", targetStat);
    } else if (errno != ENOENT) {
        cannot("create", target, reason(errno));
    }

    // What a killed Ostrel left beside it.
    removeStaleCopies(target);
    // The copy takes the permissions the replaced file had, or those of any
    // new file; mkstemp's private 0600 would lock other users out.
    TempFile copy(target);
    mode_t mode = 0;
    if (targetFd.get() >= 0) {
        mode = targetStat.st_mode & 07777;
        // Keeps the owner when we may (run as root for a user's file).
        [[maybe_unused]] const int owned = ::fchown(copy.fd(), targetStat.st_uid, targetStat.st_gid);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(copy.fd(), mode) != 0)
        cannot("create", target, reason(errno));
    copyContent(sourceFd.get(), sourceStat.st_size, source, copy.fd(), target);
    if (steps.checkCopy)
        steps.checkCopy(copy.path());
    syncFile(copy.fd(), target);

    // A stale -wal beside the new file would be applied to it as if it were
    // its own. Merge it into the old file first, so a failure to rename still
    // leaves that one whole; one that cannot be merged belonged to a file we
    // could not read anyway.
    if (targetFd.get() >= 0 && hasPendingJournal(target)) {
        try {
            settleJournal(target);
        } catch (const DbError &) {
        }
    }
    removeSideFiles(target);

    const QByteArray from = QFile::encodeName(copy.path());
    const QByteArray to = QFile::encodeName(target);
    const int renamed = steps.rename ? steps.rename(from.constData(), to.constData())
                                     : ::rename(from.constData(), to.constData());
    if (renamed != 0)
        cannot("create", target, reason(errno));
    copy.placed();
    syncFolder(target);
}

void checkConsoleDatabase(const QString &path)
{
    const std::vector<bool> before = existingSideFiles(path);
    QStringList tables;
    bool opened = false;
    {
        SqliteDb db;
        try {
            db.open(path, DatabasePassword());
            for (const QStringList &row : db.query("SELECT name FROM sqlite_master WHERE type = 'table'", {}).rows)
                tables << row.value(0);
            opened = true;
        } catch (const DbError &) {
        }
    }
    removeSideFiles(path, before);
    if (!opened)
        throw CopyRefused(QStringLiteral("所选文件不是本系统的数据库,不能导入!"));
    for (const TableLayout &table : databaseTables()) {
        if (!tables.contains(table.name))
            throw CopyRefused(QStringLiteral("所选数据库缺少数据表\"%1\",不能导入!").arg(table.name));
    }
}

void exportDatabase(const QString &destination, const CopySteps &steps)
{
    CopyDatabaseFile(databasePath(), resolveChosenFile(destination), steps);
}

void importDatabase(const QString &source, CopySteps steps)
{
    if (!steps.checkCopy)
        steps.checkCopy = checkConsoleDatabase;
    CopyDatabaseFile(resolveChosenFile(source), databasePath(), steps);
}

} // namespace velmora
