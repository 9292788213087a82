#include "settings.h"

#include <QtGlobal>

namespace velmora {

QString DatabasePassword()
{
    const QByteArray value = qgetenv("VELMORA_DB_PASSWORD");
    if (value.isEmpty())
        return QStringLiteral("qmwpth");
    return QString::fromUtf8(value);
}

} // namespace velmora
