#include "backup.h"

#include "common/account.h"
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

// What the operator can do about a failure with this system error.
QString advice(int err)
{
    switch (err) {
    case EWOULDBLOCK:
        return QStringLiteral("该文件正被其他程序使用(多半是控制台程序)。请先退出控制台程序,再重试。");
    case EROFS:
        return QStringLiteral("该文件所在的磁盘是只读的。请换一个可以写入的位置(或去掉磁盘的写保护),再重试。");
    case EACCES:
    case EPERM:
        return QStringLiteral("当前用户没有该文件或其文件夹的权限。请换一个位置,或请管理员把该用户加入 velmora 组。");
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("磁盘空间不足。请腾出空间或换一个位置,再重试。");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("该文件或其文件夹不存在。请重新选择。");
    case EISDIR:
        return QStringLiteral("所选的是文件夹,不是文件。请选择一个数据库文件。");
    case EINVAL:
        return QStringLiteral("所选的不是普通文件。请选择一个数据库文件。");
    case EIO:
        return QStringLiteral("读写磁盘时出错。请检查磁盘(或换一个位置),再重试。");
    default:
        return QStringLiteral("请检查该文件及其所在的文件夹,再重试。");
    }
}

QString chineseVerb(const char *what)
{
    const QLatin1String w(what);
    if (w == QLatin1String("open"))
        return QStringLiteral("打开");
    if (w == QLatin1String("read"))
        return QStringLiteral("读取");
    if (w == QLatin1String("delete"))
        return QStringLiteral("删除");
    return QStringLiteral("写入");  // create, write
}

// What failed and what to do in Chinese, then the system's words as detail.
[[noreturn]] void cannot(const char *what, const QString &path, int err, const QString &why, const QString &todo)
{
    const QString native = QDir::toNativeSeparators(path);
    const QString detail = QStringLiteral("Cannot %1 file \"%2\". %3").arg(QString::fromLatin1(what), native, why);
    throw CopyError(QStringLiteral("无法%1文件“%2”。%3\n\n详细信息:%4")
                        .arg(chineseVerb(what), native, todo.isEmpty() ? advice(err) : todo, detail));
}

[[noreturn]] void cannot(const char *what, const QString &path, int err)
{
    cannot(what, path, err, err == EWOULDBLOCK ? inUse() : reason(err), {});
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
            cannot(what, path, errno);
        if (::fstat(fd.get(), &held) != 0)
            cannot(what, path, errno);
        if (!S_ISREG(held.st_mode))
            cannot(what, path, S_ISDIR(held.st_mode) ? EISDIR : EINVAL);
        if (::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) != 0)
            cannot(what, path, errno);
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            cannot(what, path, errno);
        if (::fstat(fd.get(), &held) != 0)
            cannot(what, path, errno);
        struct stat named {};
        if (::stat(name.constData(), &named) == 0 && sameFile(held, named))
            return fd;
        // Replaced between open and lock: lock what the path names now.
    }
    cannot(what, path, EWOULDBLOCK);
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

void removeSideFiles(const QString &path)
{
    for (const char *suffix : sideSuffixes) {
        const QString side = path + QLatin1String(suffix);
        if (::unlink(QFile::encodeName(side).constData()) != 0 && errno != ENOENT)
            cannot("delete", side, errno);
    }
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
            cannot("create", destination, errno);
        path_ = QFile::decodeName(name);
        // Only we know the name yet; the lock keeps a console off the file
        // from the moment it is renamed until we are done with it.
        if (::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            discard();
            cannot("create", destination, err);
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
            cannot("write", path, errno);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// How often a copy tells its progress.
constexpr off_t progressStep = 8 << 20;

void copyContent(int from, off_t size, const QString &source, int to, const QString &destination,
                 const std::function<void(qint64, qint64)> &progress)
{
    std::vector<char> buffer(1 << 16);
    off_t offset = 0;
    off_t told = 0;
    while (offset < size) {
        if (progress && offset - told >= progressStep) {
            progress(offset, size);
            told = offset;
        }
        const auto want = static_cast<std::size_t>(std::min<off_t>(size - offset, static_cast<off_t>(buffer.size())));
        const ssize_t n = ::pread(from, buffer.data(), want, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            cannot("read", source, errno);
        }
        if (n == 0)
            break;
        writeAll(to, buffer.data(), static_cast<std::size_t>(n), destination);
        offset += n;
    }
    if (progress)
        progress(offset, size);
}

// A second name for `target` beside it, hidden like a copy in progress (a
// killed Ostrel's is removed like those); empty when none could be made.
QByteArray keepPrevious(const QString &target)
{
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 5; ++attempt) {
        QByteArray name = QFile::encodeName(info.absolutePath() + u'/' + copyPrefix(target) + QStringLiteral("XXXXXX"));
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
            return {};
        ::close(fd);
        ::unlink(name.constData());
        if (::link(QFile::encodeName(target).constData(), name.constData()) == 0)
            return name;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

void syncFile(int fd, const QString &path)
{
    if (::fsync(fd) != 0)
        cannot("write", path, errno);
}

void syncFolder(const QString &file)
{
    const QString folder = QFileInfo(file).absolutePath();
    Fd dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0 || ::fsync(dir.get()) != 0)
        cannot("write", file, errno);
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
            cannot("read", source + QStringLiteral("-wal"), 0,
                   QStringLiteral("Its changes could not be merged into the file: %1").arg(QString::fromUtf8(e.what())),
                   QStringLiteral("数据库最近的修改还在这个日志文件里,无法并入数据库。请先启动一次控制台程序再退出,然后重试。"));
        }
        if (::fstat(sourceFd.get(), &sourceStat) != 0)
            cannot("open", source, errno);
    }
    if (steps.checkSource)
        steps.checkSource(source);

    // Replace what a symbolic link names, not the link.
    QString target = destination;
    const QFileInfo targetInfo(destination);
    if (targetInfo.exists())
        target = targetInfo.canonicalFilePath();

    struct stat targetStat {};
    Fd targetFd;
    if (::stat(QFile::encodeName(target).constData(), &targetStat) == 0) {
        if (sameFile(sourceStat, targetStat))
            cannot("create", target, 0, QStringLiteral("It is the file being copied."),
                   QStringLiteral("它就是要复制的那个文件。请另选一个文件。"));
        targetFd = openLocked(target, O_RDWR, "create", targetStat);
    } else if (errno != ENOENT) {
        cannot("create", target, errno);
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
    mode &= steps.modeLimit;
    if (::fchmod(copy.fd(), mode) != 0)
        cannot("create", target, errno);
    copyContent(sourceFd.get(), sourceStat.st_size, source, copy.fd(), target, steps.progress);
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
    // The replaced file stays reachable under a hidden name until the new
    // one has passed its check in place.
    QByteArray previous;
    if (steps.checkPlaced && targetFd.get() >= 0)
        previous = keepPrevious(target);
    const int renamed = steps.rename ? steps.rename(from.constData(), to.constData())
                                     : ::rename(from.constData(), to.constData());
    if (renamed != 0) {
        const int err = errno;
        if (!previous.isEmpty())
            ::unlink(previous.constData());
        cannot("create", target, err);
    }
    copy.placed();
    syncFolder(target);
    if (!steps.checkPlaced)
        return;
    try {
        steps.checkPlaced(target);
    } catch (...) {
        removeSideFiles(target);
        if (previous.isEmpty())
            ::unlink(to.constData());
        else if (::rename(previous.constData(), to.constData()) != 0)
            cannot("create", target, errno);
        syncFolder(target);
        throw;
    }
    if (!previous.isEmpty())
        ::unlink(previous.constData());
}

namespace {

// What SQLite finds wrong in the database at `path`, read through the key
// without writing a byte: empty when nothing. `pragma` is integrity_check
// (every page and index) or quick_check (the pages, faster).
QString damageIn(const QString &path, const Sql &pragma)
{
    QStringList found;
    try {
        SqliteDb db;
        db.openToRead(path, DatabasePassword());
        for (const QStringList &row : db.query(pragma, {}).rows)
            found << row.value(0);
    } catch (const DbError &e) {
        // A page that fails its check stops the reading.
        return QString::fromUtf8(e.what());
    }
    return found == QStringList{QStringLiteral("ok")} ? QString() : found.join(u'\n');
}

} // namespace

void checkConsoleDatabase(const QString &path)
{
    QStringList tables;
    try {
        SqliteDb db;
        db.openToRead(path, DatabasePassword());
        for (const QStringList &row : db.query("SELECT name FROM sqlite_master WHERE type = 'table'", {}).rows)
            tables << row.value(0);
    } catch (const DbError &) {
        throw CopyRefused(QStringLiteral("所选文件不是本系统的数据库,不能导入!"));
    }
    for (const TableLayout &table : databaseTables()) {
        if (!tables.contains(table.name))
            throw CopyRefused(QStringLiteral("所选数据库缺少数据表\"%1\",不能导入!").arg(table.name));
    }
    // A backup damaged anywhere (a bad disk, a copy cut short and mended)
    // would replace a good database and fail in the middle of an alarm.
    if (!damageIn(path, "PRAGMA integrity_check").isEmpty())
        throw CopyRefused(QStringLiteral("所选数据库文件已损坏(完整性检查未通过),不能导入!请另选一个完好的备份。"));
}

void checkPlacedDatabase(const QString &path)
{
    if (!damageIn(path, "PRAGMA quick_check").isEmpty())
        throw CopyRefused(QStringLiteral("导入后的数据库未通过完整性检查,已换回原来的数据库,什么也没有改变。请另选一个完好的备份。"));
}

QString databaseRightsProblem(bool restore)
{
    const QString path = databasePath();
    const QByteArray file = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const bool allowed = restore ? ::access(file.constData(), R_OK | W_OK) == 0 && ::access(folder.constData(), W_OK | X_OK) == 0
                                 : ::access(file.constData(), R_OK) == 0;
    if (allowed || errno == ENOENT)
        return {};
    return QStringLiteral("当前用户 %1 不能%2数据库“%3”。\n")
               .arg(userName(::getuid()), restore ? QStringLiteral("改写") : QStringLiteral("读取"),
                    QDir::toNativeSeparators(path))
           + joinVelmoraGroupAdvice();
}

bool databaseInUse()
{
    Fd fd(::open(QFile::encodeName(databasePath()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return false;
    // Our own lock goes with the descriptor.
    return ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

void exportDatabase(const QString &destination, CopySteps steps)
{
    // A backup holds every setting and the users' password hashes.
    steps.modeLimit &= 0640;
    CopyDatabaseFile(databasePath(), resolveChosenFile(destination), steps);
}

void importDatabase(const QString &source, CopySteps steps)
{
    // A file that is no database of ours is refused before it is copied.
    if (!steps.checkSource)
        steps.checkSource = checkConsoleDatabase;
    if (!steps.checkCopy)
        steps.checkCopy = checkConsoleDatabase;
    if (!steps.checkPlaced)
        steps.checkPlaced = checkPlacedDatabase;
    CopyDatabaseFile(resolveChosenFile(source), databasePath(), steps);
}

} // namespace velmora
