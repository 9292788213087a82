#pragma once

#include <QString>
#include <QStringList>
#include <QTime>

namespace velmora {

// The rules of the basic settings: the choices offered for the alarm mode,
// the source devices and their addresses, and the stored form of the
// shutdown time. The values themselves are kept by RunSettingsStore,
// SourceStore and AlarmStore.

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

} // namespace velmora
