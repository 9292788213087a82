#include "songrules.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>

#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

bool songFinished(double duration, double position)
{
    return std::trunc(position) == std::trunc(duration - 1.0);
}

int nextSong(int selected, int count, bool loop)
{
    const int n = selected + 1;
    if (n < count)
        return n;
    // The last line has finished.
    return loop && count > 0 ? 0 : -1;
}

QString songFileProblem(const QString &path)
{
    const QByteArray name = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        if (errno == EACCES)
            return QStringLiteral("没有读取该文件的权限");
        return QStringLiteral("文件不存在");
    }
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("这是一个文件夹，不是音频文件");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("这不是普通文件（是命名管道、设备或套接字），不能播放");
    if (::access(name.constData(), R_OK) != 0)
        return QStringLiteral("没有读取该文件的权限");
    if (st.st_size == 0)
        return QStringLiteral("文件是空的");
    return {};
}

QString songFailureText(const QString &path, const QString &reason)
{
    return QStringLiteral("无法播放“%1”：%2").arg(QFileInfo(path).fileName(), reason);
}

} // namespace velmora
