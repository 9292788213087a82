#include "instantbroadcast.h"

#include <algorithm>

namespace velmora {

namespace {

bool asciiDigits(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

QString playTypeCode(const QString &sourceType)
{
    static const QStringList types = {QStringLiteral("麦克风"), QStringLiteral("MP3机"), QStringLiteral("PC声卡"),
                                      QStringLiteral("CD机"), QStringLiteral("收音机")};
    return QString::number(types.indexOf(sourceType) + 1);
}

bool isItemNumber(const QString &text) { return text.size() == 3 && asciiDigits(text); }

bool isDeviceAddress(const QString &text) { return text.isEmpty() || (text.size() == 2 && asciiDigits(text)); }

} // namespace velmora
