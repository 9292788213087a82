#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace velmora {

// The serial devices of this PC, for the port tab of the basic settings:
// the built-in ports that answer, USB adapters (ttyUSB, ttyACM) with their
// maker and model, and their stable names in serial/by-id, which survive a
// reboot or a re-plug. Reads the device folder and the system's device
// information (DeviceFolder(), SysFolder()), so tests give folders of
// their own; opens nothing except a built-in port the system says nothing
// about.
struct SerialDevice {
    enum class State { Present, Missing, NotSerial, NoAnswer };
    // As found or as mapped: /dev/ttyUSB0, a by-id link, a pseudo-terminal.
    QString path;
    // The kernel's name of the line (ttyUSB0), empty when unknown.
    QString name;
    // The serial/by-id link that leads to it, empty when there is none.
    QString stableName;
    // Maker and model ("FTDI FT232R USB UART"), or what kind of port it is.
    QString description;
    State state = State::Missing;

    // What to store for it: the stable name where there is one.
    QString preferredPath() const { return stableName.isEmpty() ? path : stableName; }
};

// What `path` leads to, without opening it.
SerialDevice describeSerialDevice(const QString &path);

// The serial devices present, built-in ports first, then adapters, then the
// devices of `alsoPaths` (the current mapping: a pseudo-terminal, say) that
// are present and not listed already.
std::vector<SerialDevice> listSerialDevices(const QStringList &alsoPaths = {});

// "（FTDI FT232R USB UART，已连接）": the description and the state; with
// `showLine`, the kernel's name of the line between them when the path is
// another name for it (a stable name, a link).
QString deviceStateText(const SerialDevice &device, bool showLine = false);

} // namespace velmora
