#include "channelrules.h"

#include <cstdlib>

namespace velmora {

bool isRoutableInput(const QString &text)
{
    if (text.size() != 2)
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return text.toInt() <= 16;
}

QString volumeText(int position)
{
    return QStringLiteral("%1").arg(std::abs(position), 2, 10, QLatin1Char('0'));
}

} // namespace velmora
