#pragma once

#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>
#include <vector>

namespace velmora {

// The installation's fixed facts kept by the basic settings: serial port,
// alarm mode, the device on each audio source input, the daily shutdown and
// the alarm music of each alarm input.

// The items of the alarm mode choice; an item's index is the stored mode.
QStringList alarmModeItems();
// The device types of an audio source input, in the order they are offered.
QStringList sourceTypes();
// The address codes "01" … "16".
QStringList sourceAddresses();

// The PC sound card has no address; every other device may have one.
bool typeTakesAddress(const QString &type);
// Devices that cannot be reached without an address: all but the sound card
// and the microphone.
bool typeNeedsAddress(const QString &type);

// The shutdown time as stored: exactly "HH:MM:SS" on the 24-hour clock.
QString shutdownText(const QTime &time);

struct SourceRow {
    QString id;
    QString type;      // empty: nothing installed on this input
    QString address;   // two digits or empty
    QString name;      // the alias
};

struct AlarmMusicRow {
    QString id;
    QString name;
    QString music;     // full path, empty for none
};

// Stored values as text, empty when the row is missing.
QString storedCommPort();
QString storedAlarmMode();
// Both settings are single rows; storing replaces whatever is there.
void storeCommPort(int port);
void storeAlarmMode(int mode);

// Every audio source input, in table order.
std::vector<SourceRow> sourceRows();
void storeSourceDevice(const QString &id, const QString &type, const QString &address);

// The daily shutdown time, none when there is no automatic shutdown.
std::optional<QString> storedShutdownTime();
// Replaces the setting in one step; none removes it.
void storeShutdownTime(const std::optional<QString> &time);

// Every alarm input, in table order.
std::vector<AlarmMusicRow> alarmMusicRows();
void storeAlarmMusic(const QString &id, const QString &music);

} // namespace velmora
