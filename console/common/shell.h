#pragma once

#include <QString>

namespace velmora {

// Starting other programs and opening web and mail addresses, as the
// desktop does it. Nothing waits for the result or reports a failure: a
// missing program or an address that opens nothing is left to the desktop.
class Shell {
public:
    virtual ~Shell() = default;
    // Starts the program file without arguments, detached.
    virtual void startProgram(const QString &path) = 0;
    // Opens a web or "mailto:" address with the desktop's program for it.
    virtual void openAddress(const QString &address) = 0;
};

Shell &shell();
// Replaces the shell; nullptr restores the desktop's. Not owned.
void setShell(Shell *shell);

} // namespace velmora
