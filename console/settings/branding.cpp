#include "branding.h"

#include "common/inifile.h"
#include "common/programfolder.h"
#include "common/safefile.h"

namespace velmora {

namespace {
// The picture's bytes; none when it is missing, none and a refusal when it
// is no file to read.
QByteArray picture(const QString &folder, const QString &name, QStringList &refusals)
{
    try {
        return readCheckedFile(findFileNoCase(folder, name), kImageFile);
    } catch (const FileRefused &e) {
        if (e.problem() != FileProblem::Missing)
            refusals << e.explanation();
    }
    return {};
}
} // namespace

Branding readBranding(const QString &folder)
{
    Branding b;
    b.icon = picture(folder, QStringLiteral("icon.ico"), b.refusals);
    b.logo = picture(folder, QStringLiteral("logo.jpg"), b.refusals);
    const IniFile ini(findFileNoCase(folder, QStringLiteral("config.ini")));
    if (!ini.refusal().isEmpty())
        b.refusals << ini.refusal();
    b.hasConfig = ini.exists();
    if (!b.hasConfig)
        return b;
    const QString section = QStringLiteral("About");
    b.productName = ini.readString(section, QStringLiteral("ProductName"), {});
    b.version = ini.readString(section, QStringLiteral("Version"), {});
    b.copyright = ini.readString(section, QStringLiteral("Copyright"), {});
    b.webSite = ini.readString(section, QStringLiteral("WebSite"), {});
    b.email = ini.readString(section, QStringLiteral("Email"), {});
    return b;
}

} // namespace velmora
