#pragma once

#include <QString>
#include <QStringList>

namespace velmora {

// The rules of instant broadcast: what the "P" command carries. The source's
// device comes from SourceStore, the sound card's playlist from
// InstantPlaylistStore.

// The source type code of a "P" command: "1" 麦克风, "2" MP3机, "3" PC声卡,
// "4" CD机, "5" 收音机, "0" otherwise. Slot frames number them differently.
QString playTypeCode(const QString &sourceType);
// An item number the host reads whole: three ASCII digits.
bool isItemNumber(const QString &text);
// A device address the host reads whole: none, or two ASCII digits.
bool isDeviceAddress(const QString &text);

} // namespace velmora
