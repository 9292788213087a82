#include "songrules.h"

#include "common/safefile.h"

#include <QFileInfo>

#include <cmath>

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
    // Opened and looked at like every file we read; libmpv then opens it.
    try {
        const CheckedFile file(QFileInfo(path).absoluteFilePath(), kMusicFile);
        if (file.size() == 0)
            return QStringLiteral("文件是空的");
    } catch (const FileRefused &e) {
        switch (e.problem()) {
        case FileProblem::Missing:
            return QStringLiteral("文件不存在");
        case FileProblem::NoRights:
            return QStringLiteral("没有读取该文件的权限");
        case FileProblem::Folder:
            return QStringLiteral("这是一个文件夹，不是音频文件");
        case FileProblem::NotRegular:
            return QStringLiteral("这不是普通文件（是命名管道、设备或套接字），不能播放");
        default:
            return e.explanation();
        }
    }
    return {};
}

QString songFailureText(const QString &path, const QString &reason)
{
    return QStringLiteral("无法播放“%1”：%2").arg(QFileInfo(path).fileName(), reason);
}

} // namespace velmora
