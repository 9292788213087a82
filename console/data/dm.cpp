#include "dm.h"

#include "common/account.h"
#include "common/dialogs.h"
#include "common/mainthread.h"
#include "common/pause.h"
#include "common/programfolder.h"
#include "common/safefile.h"
#include "common/settings.h"
#include "upgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <stdexcept>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

const QString restoreBackup = QStringLiteral("请用“数据导入与导出”恢复备份。");

// One sentence for an operator: which file, what is wrong, what to do.
QString unusable(const QString &path, const QString &cause, const QString &action)
{
    return QStringLiteral("数据库文件 %1 无法使用：%2。\n%3").arg(QDir::toNativeSeparators(path), cause, action);
}

[[noreturn]] void refuse(const QString &path, const QString &providerText, const QString &cause, const QString &action,
                         int code = 0)
{
    throw DbError(providerText, code, unusable(path, cause, action));
}

QString systemText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Whatever DB.MDB is, find out by looking only: a file that is no database
// of ours is refused before SQLite touches it, so it stays as it is.
void checkBeforeOpening(const QString &path)
{
    const QByteArray file = path.toUtf8();
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray folderName = folder.toUtf8();
    struct stat st {};
    if (::stat(file.constData(), &st) != 0) {
        const int err = errno;
        // A user outside the group cannot even look into the data folder.
        if (err == EACCES || ::access(folderName.constData(), X_OK) != 0)
            refuse(path, QStringLiteral("Cannot open '%1': %2").arg(path, systemText(EACCES)),
                   QStringLiteral("当前用户无权读取它所在的文件夹"), joinVelmoraGroupAdvice());
        // A link that leads nowhere is there, just not usable: say so.
        struct stat link {};
        if (err == ELOOP || (::lstat(file.constData(), &link) == 0 && S_ISLNK(link.st_mode)))
            refuse(path, QStringLiteral("Cannot open '%1': %2").arg(path, systemText(err)),
                   err == ELOOP ? QStringLiteral("这个名字是一个循环的符号链接，指不到任何文件")
                                : QStringLiteral("这个名字是一个符号链接，它指向的文件不存在"),
                   QStringLiteral("请让管理员移走这个链接，再") + restoreBackup);
        refuse(path, QStringLiteral("Could not find file '%1'.").arg(path),
               QStringLiteral("找不到这个文件，它可能被删除或移走了"),
               restoreBackup + QStringLiteral("没有备份时，请联系安装人员。"));
    }
    if (S_ISDIR(st.st_mode))
        refuse(path, QStringLiteral("'%1' is a directory, not a database file.").arg(path),
               QStringLiteral("这个名字下是一个文件夹，不是数据库文件"),
               QStringLiteral("请让管理员移走这个文件夹，再") + restoreBackup);
    if (!S_ISREG(st.st_mode))
        refuse(path, QStringLiteral("'%1' is a device or special file, not a database file.").arg(path),
               QStringLiteral("这个名字下是一个设备或特殊文件，不是数据库文件"),
               QStringLiteral("请让管理员移走它，再") + restoreBackup);
    if (::access(file.constData(), R_OK) != 0)
        refuse(path, QStringLiteral("Cannot open '%1': %2").arg(path, systemText(errno)),
               QStringLiteral("当前用户无权读取这个文件"), joinVelmoraGroupAdvice());
    // Every operation writes (at least the operation log); the write-ahead
    // log beside the file needs the folder too.
    if (::access(file.constData(), W_OK) != 0 || ::access(folderName.constData(), W_OK) != 0)
        refuse(path, QStringLiteral("Cannot write '%1' or its folder '%2': %3").arg(path, folder, systemText(errno)),
               QStringLiteral("这个文件或它所在的文件夹只能读、不能写"),
               QStringLiteral("请让管理员检查该文件夹和文件的权限（velmora 组须能读写）。"), SQLITE_READONLY);
    if (st.st_size == 0)
        refuse(path, QString::fromUtf8(sqlite3_errstr(SQLITE_NOTADB)), QStringLiteral("文件是空的（0 字节），其中没有数据"),
               restoreBackup, SQLITE_NOTADB);
    // Looked at again through what is opened: a pipe put in its place
    // meanwhile would make the read below wait for ever.
    QByteArray magic(16, '\0');
    try {
        const CheckedFile head(path, kDatabaseFile);
        if (::read(head.fd(), magic.data(), magic.size()) != magic.size())
            magic.clear();
    } catch (const FileRefused &e) {
        refuse(path, QString::fromUtf8(e.what()), QStringLiteral("这个名字下不是可以读取的普通文件"),
               QStringLiteral("请让管理员移走它，再") + restoreBackup);
    }
    if (magic == QByteArray("SQLite format 3", 16))
        refuse(path, QStringLiteral("The file is an unencrypted SQLite database."),
               QStringLiteral("这是一个未加密的 SQLite 文件，不是本系统的数据库"), restoreBackup, SQLITE_NOTADB);
}

// What SQLite's refusal of DB.MDB means for the operator.
[[noreturn]] void refuseUnreadable(const QString &path, const DbError &e)
{
    const qint64 size = QFileInfo(path).size();
    const int code = e.code() & 0xff;
    // SQLCipher writes whole pages of at least 512 bytes; a file that ends
    // inside one, or a page count beyond the file's end, was cut off.
    if (code == SQLITE_CORRUPT || (code == SQLITE_NOTADB && (size < 1024 || size % 512 != 0)))
        refuse(path, QString::fromUtf8(e.what()), QStringLiteral("文件已损坏或不完整（可能复制时中断，或磁盘写满）"),
               restoreBackup, e.code());
    if (code == SQLITE_NOTADB)
        refuse(path, QString::fromUtf8(e.what()),
               QStringLiteral("读不出其中的数据：数据库密码设置（VELMORA_DB_PASSWORD）与文件不符，或文件已损坏、不是本系统的数据库"),
               QStringLiteral("请先检查密码设置；密码无误时，") + restoreBackup, e.code());
    if (code == SQLITE_READONLY || code == SQLITE_CANTOPEN || code == SQLITE_PERM)
        refuse(path, QString::fromUtf8(e.what()), QStringLiteral("不能读写这个文件"),
               QStringLiteral("请让管理员检查该文件夹和文件的权限（velmora 组须能读写）。"), e.code());
    refuse(path, QString::fromUtf8(e.what()), QStringLiteral("打开时出错"),
           QStringLiteral("请检查密码设置和文件夹的权限；问题仍在时，") + restoreBackup, e.code());
}

} // namespace

Tdm1::Tdm1(QString folder) : folder_(std::move(folder))
{
    // A wait must not start inside a transaction of the console's module.
    setTransactionCheck([] { return dm1 && dm1->inTransaction(); });
}

Tdm1::~Tdm1() { closeConnection(); }

void Tdm1::DataModuleCreate()
{
    heldElsewhere_ = false;
    try {
        open();
    } catch (const DbInUse &) {
        heldElsewhere_ = true;
        notice(kConsoleRunning);
    } catch (const std::exception &e) {
        const ErrorText text = errorText(e);
        dialogs().message({kDatabaseUnusable, text.text, Icon::Critical, Buttons::Ok, Answer::Ok, text.detail});
    }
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
    checkBeforeOpening(path);
    // An exclusive lock for as long as the connection is open: one console
    // per database, and the backup tool cannot copy it or over it meanwhile.
    const QByteArray file = path.toUtf8();
    // The backup tool replaces the file by renaming a new one over it; a lock
    // taken on the old file just after that would guard nothing, so check
    // that the path still names the locked file and lock the new one if not.
    for (int attempt = 0;; ++attempt) {
        lockFd_ = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
        if (lockFd_ < 0) {
            const int err = errno;
            refuse(path, QStringLiteral("Cannot open '%1': %2").arg(path, systemText(err)),
                   QStringLiteral("打开时出错：%1").arg(systemText(err)),
                   err == EACCES ? joinVelmoraGroupAdvice() : QStringLiteral("请让管理员检查该文件夹的权限。"));
        }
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
        try {
            db_.open(path, DatabasePassword());
        } catch (const DbError &e) {
            refuseUnreadable(path, e);
        }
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

QString Tdm1::file() const { return databaseFile(folder_); }

QString Tdm1::damage()
{
    // A database that could not be opened has said so already.
    if (!db_.isOpen())
        return {};
    QStringList found;
    try {
        for (const QStringList &row : connection().query("PRAGMA quick_check", {}).rows)
            found << row.value(0);
    } catch (const DbError &e) {
        // A page that fails its check stops the reading.
        return QString::fromUtf8(e.what());
    }
    return found == QStringList{QStringLiteral("ok")} ? QString() : found.join(u'\n');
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
