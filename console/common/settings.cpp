#include "settings.h"

#include "inifile.h"
#include "programfolder.h"

#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {
const QString kSerialPorts = QStringLiteral("SerialPorts");

QString comKey(int port) { return QStringLiteral("COM%1").arg(port); }
} // namespace

QString DatabasePassword()
{
    const QByteArray value = qgetenv("VELMORA_DB_PASSWORD");
    if (value.isEmpty())
        return QStringLiteral("qmwpth");
    return QString::fromUtf8(value);
}

QString configFile() { return findFileNoCase(DataFolder(), QStringLiteral("config.ini")); }

ComMapping comMapping(int port)
{
    const QByteArray name = "VELMORA_COM" + QByteArray::number(port);
    const QString fromEnvironment = qEnvironmentVariable(name.constData());
    if (!fromEnvironment.isEmpty())
        return {fromEnvironment, ComMapping::Source::Environment};
    const QString fromConfig = IniFile(configFile()).readString(kSerialPorts, comKey(port), {});
    if (!fromConfig.isEmpty())
        return {fromConfig, ComMapping::Source::Config};
    return {DeviceFolder() + QStringLiteral("ttyS%1").arg(port - 1), ComMapping::Source::Default};
}

void storeComDevice(int port, const QString &device)
{
    IniFile::writeString(configFile(), kSerialPorts, comKey(port), device);
}

QString configWriteProblem()
{
    const QString file = configFile();
    const QString folder = DataFolder();
    const QByteArray target = QFile::encodeName(QFileInfo::exists(file) ? file : folder);
    if (::access(target.constData(), W_OK) == 0)
        return {};
    QString groupName;
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) == 0) {
        if (const struct group *g = ::getgrgid(st.st_gid))
            groupName = QString::fromLocal8Bit(g->gr_name);
        else
            groupName = QString::number(st.st_gid);
    }
    const QString what = QFileInfo::exists(file) ? file : folder;
    if (groupName.isEmpty() || groupName == QLatin1String("root"))
        return QStringLiteral("当前用户不能修改 %1，串口映射只能由管理员修改。").arg(what);
    return QStringLiteral("当前用户不能修改 %1：只有 %2 组的成员才能修改串口映射。请让管理员把该用户加入 %2 组，然后注销后重新登录。")
        .arg(what, groupName);
}

} // namespace velmora
