#pragma once

#include <QString>

namespace velmora {

// The port tab of the basic settings, without its widgets: moving the
// console's port, what each COM number leads to, storing a site's adapter
// for a COM number, and the line check.

// Moves the console's serial port (the one commands and alarms use) to
// COM`port`. When the new port cannot be opened, `failure` gets the
// operator's text (the device and the cause) and the old port keeps its
// wanted state: opened again if it was open, tried again silently if it was
// wanted but down, so the console goes on hearing fire alarms. Nothing is
// stored.
bool switchCommPort(int port, QString *failure = nullptr);

// Whether commands reach the host now: the console's port is open.
bool commPortOpen();

// "COM1：/dev/ttyUSB0（FTDI FT232R USB UART，已连接）": the device COM`port`
// leads to and whether it is there, and what named it when that was not
// config.ini.
QString comMappingText(int port);

// Stores `device` for COM`port` in config.ini. When that COM number is the
// console's port, the port moves to the device at once, as a port change
// does; the answer and `failure` are those of the move (true when there was
// none). Throws std::runtime_error when config.ini cannot be written.
bool useComDevice(int port, const QString &device, QString *failure = nullptr);

// Sends the host the time ("T", as the time sync does) and tells whether the
// device accepted the bytes.
struct LineCheck {
    bool accepted = false;
    QString text;
};
LineCheck checkLine();

} // namespace velmora
