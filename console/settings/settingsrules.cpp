#include "settingsrules.h"

#include "data/ids.h"
#include "hostlink/alarm.h"

namespace velmora {

namespace {

const QString kSoundCard = QStringLiteral("PC声卡");
const QString kMicrophone = QStringLiteral("麦克风");

} // namespace

QStringList alarmModeItems() { return alarmModeNames(); }

QStringList sourceTypes() { return {"CD机", "MP3机", kSoundCard, "收音机", kMicrophone}; }

QStringList sourceAddresses()
{
    QStringList codes;
    for (int n = 1; n <= 16; ++n)
        codes << Id2(n);
    return codes;
}

bool typeTakesAddress(const QString &type) { return type != kSoundCard; }

bool typeNeedsAddress(const QString &type) { return type != kSoundCard && type != kMicrophone; }

QString shutdownText(const QTime &time) { return time.toString(QStringLiteral("HH:mm:ss")); }

} // namespace velmora
