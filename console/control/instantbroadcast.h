#pragma once

#include <QString>
#include <QStringList>

namespace velmora {

// What instant broadcast reads and writes: the sources' devices and the
// sound-card playlist 即时操作广播节目.

struct SourceDevice {
    QString type;     // 音源类型, empty when none is attached
    QString address;  // 地址码, empty when the device has none
};
SourceDevice LoadSourceDevice(const QString &id);

// The playlist for the PC sound card, in the order it was chosen.
QStringList InstantPlaylist();
// Replaces the playlist in one transaction.
void ReplaceInstantPlaylist(const QStringList &paths);
void ClearInstantPlaylist();

// The source type code of a "P" command: "1" 麦克风, "2" MP3机, "3" PC声卡,
// "4" CD机, "5" 收音机, "0" otherwise. Slot frames number them differently.
QString playTypeCode(const QString &sourceType);
// An item number the host reads whole: three ASCII digits.
bool isItemNumber(const QString &text);
// A device address the host reads whole: none, or two ASCII digits.
bool isDeviceAddress(const QString &text);

} // namespace velmora
