#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>

namespace velmora {

namespace {
QString &overrideFolder()
{
    static QString folder;
    return folder;
}

QString &deviceOverride()
{
    static QString folder;
    return folder;
}

QString &sysOverride()
{
    static QString folder;
    return folder;
}

QString withSlash(QString folder)
{
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

// The same folder, however it is spelled (links, "..", a trailing "/").
bool sameFolder(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}
} // namespace

QString ProgramFolder()
{
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    // Before the application object exists (--help), Qt cannot tell and warns.
    if (!QCoreApplication::instance())
        return withSlash(QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath());
    return withSlash(QCoreApplication::applicationDirPath());
}

QString dataFolderFor(const QString &programFolder, const QString &installFolder, const QString &dataFolder)
{
    if (!installFolder.isEmpty() && !dataFolder.isEmpty() && sameFolder(programFolder, installFolder))
        return withSlash(dataFolder);
    return withSlash(programFolder);
}

QString DataFolder()
{
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    return dataFolderFor(ProgramFolder(), QStringLiteral(VELMORA_INSTALL_FOLDER), QStringLiteral(VELMORA_DATA_FOLDER));
}

void setProgramFolder(const QString &folder)
{
    overrideFolder() = folder.isEmpty() ? QString() : withSlash(folder);
}

QString DeviceFolder() { return deviceOverride().isEmpty() ? QStringLiteral("/dev/") : deviceOverride(); }

void setDeviceFolder(const QString &folder) { deviceOverride() = folder.isEmpty() ? QString() : withSlash(folder); }

QString SysFolder() { return sysOverride().isEmpty() ? QStringLiteral("/sys/") : sysOverride(); }

void setSysFolder(const QString &folder) { sysOverride() = folder.isEmpty() ? QString() : withSlash(folder); }

QString findFileNoCase(const QString &folder, const QString &name)
{
    const QString base = withSlash(folder);
    if (QFileInfo::exists(base + name))
        return base + name;
    // Pipes, devices and dangling links too: the reader refuses them by name
    // instead of finding nothing.
    const QStringList entries =
        QDir(base).entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return base + entry;
    }
    return base + name;
}

} // namespace velmora
