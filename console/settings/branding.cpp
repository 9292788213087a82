#include "branding.h"

#include "common/inifile.h"
#include "common/programfolder.h"

#include <QFileInfo>

namespace velmora {

namespace {
QString existingFile(const QString &folder, const QString &name)
{
    const QString path = findFileNoCase(folder, name);
    return QFileInfo(path).isFile() ? path : QString();
}
} // namespace

Branding readBranding(const QString &folder)
{
    Branding b;
    b.iconFile = existingFile(folder, QStringLiteral("icon.ico"));
    b.logoFile = existingFile(folder, QStringLiteral("logo.jpg"));
    const QString config = existingFile(folder, QStringLiteral("config.ini"));
    if (config.isEmpty())
        return b;
    const IniFile ini(config);
    b.hasConfig = ini.exists();
    const QString section = QStringLiteral("About");
    b.productName = ini.readString(section, QStringLiteral("ProductName"), {});
    b.version = ini.readString(section, QStringLiteral("Version"), {});
    b.copyright = ini.readString(section, QStringLiteral("Copyright"), {});
    b.webSite = ini.readString(section, QStringLiteral("WebSite"), {});
    b.email = ini.readString(section, QStringLiteral("Email"), {});
    return b;
}

} // namespace velmora
