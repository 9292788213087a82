#include "safefile.h"

#include "pause.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

QString sentence(FileProblem problem, const QString &path, const FileKind &kind, const QString &systemText)
{
    const QString what = QString::fromUtf8(kind.what);
    const QString file = QDir::toNativeSeparators(path);
    switch (problem) {
    case FileProblem::Missing:
        return QStringLiteral("找不到%1“%2”。").arg(what, file);
    case FileProblem::NoRights:
        return QStringLiteral("没有读取%1“%2”的权限。请让管理员检查它的权限。").arg(what, file);
    case FileProblem::Folder:
        return QStringLiteral("%1“%2”是一个文件夹，不是文件，不能读取。请让管理员移走它。").arg(what, file);
    case FileProblem::NotRegular:
        return QStringLiteral("%1“%2”不是普通文件（是命名管道、设备或套接字），不能读取。请让管理员换成正常的文件。")
            .arg(what, file);
    case FileProblem::TooLarge:
        return QStringLiteral("%1“%2”太大（超过%3 MB），不是正常的%1，不能读取。请检查该文件。")
            .arg(what, file)
            .arg(kind.mostBytes >> 20);
    case FileProblem::Unreadable:
    case FileProblem::None:
        break;
    }
    return QStringLiteral("无法读取%1“%2”：%3。请检查该文件。").arg(what, file, systemText);
}

QString systemText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

[[noreturn]] void refuse(FileProblem problem, const QString &path, const FileKind &kind, int err)
{
    throw FileRefused(problem, path, kind, systemText(err));
}

} // namespace

FileRefused::FileRefused(FileProblem problem, const QString &path, const FileKind &kind, const QString &systemText)
    : ExplainedError(QStringLiteral("Cannot read '%1': %2").arg(path, systemText).toStdString()),
      problem_(problem),
      explanation_(sentence(problem, path, kind, systemText))
{
}

CheckedFile::CheckedFile(const QString &path, const FileKind &kind) : path_(path), kind_(kind)
{
    // Without waiting: a pipe opens at once instead of waiting for a writer,
    // and is refused below like any other file that is no regular one.
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR)
            refuse(FileProblem::Missing, path, kind, err);
        if (err == EACCES || err == EPERM)
            refuse(FileProblem::NoRights, path, kind, err);
        if (err == ENXIO || err == ENODEV)
            refuse(FileProblem::NotRegular, path, kind, err);
        refuse(FileProblem::Unreadable, path, kind, err);
    }
    struct stat st {};
    // What was opened, not what the name means by now.
    if (::fstat(fd_, &st) != 0) {
        const int err = errno;
        ::close(fd_);
        refuse(FileProblem::Unreadable, path, kind, err);
    }
    FileProblem problem = FileProblem::None;
    int err = 0;
    if (S_ISDIR(st.st_mode)) {
        problem = FileProblem::Folder;
        err = EISDIR;
    } else if (!S_ISREG(st.st_mode)) {
        problem = FileProblem::NotRegular;
        err = EINVAL;
    } else if (kind.mostBytes > 0 && st.st_size > kind.mostBytes) {
        problem = FileProblem::TooLarge;
        err = EFBIG;
    } else if (::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK) != 0) {
        problem = FileProblem::Unreadable;
        err = errno;
    }
    if (problem != FileProblem::None) {
        ::close(fd_);
        fd_ = -1;
        refuse(problem, path, kind, err);
    }
    size_ = st.st_size;
}

CheckedFile::~CheckedFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

QByteArray CheckedFile::readAll()
{
    // A file still growing is read only up to its kind's limit.
    const qint64 most = kind_.mostBytes > 0 ? kind_.mostBytes : std::numeric_limits<qint64>::max() - 1;
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(std::min(size_, most)));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            refuse(FileProblem::Unreadable, path_, kind_, errno);
        }
        if (n == 0)
            break;
        if (bytes.size() + n > most)
            refuse(FileProblem::TooLarge, path_, kind_, EFBIG);
        bytes.append(buffer, n);
    }
    return bytes;
}

QByteArray readCheckedFile(const QString &path, const FileKind &kind) { return CheckedFile(path, kind).readAll(); }

FileProblem fileProblem(const QString &path, const FileKind &kind, QString *refusal)
{
    try {
        CheckedFile file(path, kind);
    } catch (const FileRefused &e) {
        if (refusal)
            *refusal = e.explanation();
        return e.problem();
    }
    return FileProblem::None;
}

void runAside(const std::function<void()> &work)
{
    refuseWaitInTransaction();
    std::future<void> done = std::async(std::launch::async, work);
    while (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        waitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(10));
    done.get();
}

} // namespace velmora
