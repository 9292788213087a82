#pragma once

#include <QString>

#include <mutex>
#include <vector>

namespace velmora {

// Turning the PC off. The stages that can fail, in order.
enum class PowerOffResult {
    Done,
    BusUnreachable,  // the system bus cannot be reached
    NoLogind,        // logind is not on the bus
    Refused,         // logind refused, for example for lack of rights
};

class Shutdown {
public:
    virtual ~Shutdown() = default;
    // Asks for the PC to be turned off, other programs closed without asking.
    virtual PowerOffResult powerOff() = 0;
};

Shutdown &shutdown();
// Replaces the shutdown; nullptr restores logind on the system bus. Not owned.
void setShutdown(Shutdown *shutdown);

// logind's PowerOff over D-Bus, not interactive.
class LogindShutdown : public Shutdown {
public:
    // The system bus, or the bus at `address` (a private bus in tests).
    explicit LogindShutdown(QString address = {}) : address_(std::move(address)) {}
    PowerOffResult powerOff() override;

private:
    QString address_;
};

// Records each request and answers with `result`.
class RecordingShutdown : public Shutdown {
public:
    PowerOffResult powerOff() override
    {
        std::lock_guard lock(mutex_);
        ++calls_;
        return result;
    }
    int calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }

    PowerOffResult result = PowerOffResult::Done;

private:
    mutable std::mutex mutex_;
    int calls_ = 0;
};

// Turns the PC off; a stage that fails shows a box with the text "Exit
// Error" and the title of that stage, and the PC stays on.
void ShutdownPC();

} // namespace velmora
