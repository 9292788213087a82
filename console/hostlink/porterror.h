#pragma once

#include <QString>

#include <optional>

namespace velmora {

// Why a serial device could not be opened, told as the operator needs it:
// the COM number and the device, the real cause (from what the system
// reports and what it says about the device and the user), and what to do.
// The same text is shown at start-up, by the port change of the basic
// settings and in the main window's status bar.
struct PortFailure {
    enum class Step {
        Open,       // open(2) failed with `error`
        NotSerial,  // opened, but not a terminal
        Lock,       // another program holds the line (flock or exclusive mode)
        Setup,      // the line settings were refused with `error`
    };
    int port = 0;
    QString device;
    Step step = Step::Open;
    int error = 0;

    // For a refused open (EACCES, EPERM): the device as the system shows it.
    bool deviceKnown = false;
    QString mode;         // "crw-rw----"
    bool ownerIsRoot = false;
    QString owner;
    QString group;        // the device's group
    bool groupIsRoot = false;
    bool groupMayUse = false;   // read and write for the group
    QString user;         // who runs the console
    bool inGroupNow = false;    // the group is among this process's groups
    bool inGroupListed = false; // the group database lists the user in it

    // For a busy line: who holds it ("velmora，进程 1234"), when known.
    QString holder;
    // A built-in serial port (ttyS…) whose settings are refused has no chip.
    bool builtInPort = false;
};

// Fills in what the system says about the device and the user.
PortFailure examinePortFailure(int port, const QString &device, PortFailure::Step step, int error);

// The operator's text, beginning "打开串口失败：".
QString portFailureText(const PortFailure &failure);

// The port number stored in the settings (运行设置串口), when it is one: 1
// to 4 for COM1 to COM4, surrounding blanks allowed.
std::optional<int> storedPortNumber(const QString &stored);
// Why a stored port number that is no port opens nothing, naming the value
// (beginning "打开串口失败："); for a value storedPortNumber() refuses.
QString storedPortText(const QString &stored);

// The text of a line that went away while open, and of a refused write.
QString lineLostText(int port, const QString &device);
QString writeFailedText(int port, const QString &device, int error);

} // namespace velmora
