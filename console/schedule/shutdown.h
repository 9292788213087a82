#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QThread;

namespace velmora {

// Turning the PC off at the daily shutdown time. The stages that can fail,
// in order.
enum class PowerOffResult {
    Done,
    BusUnreachable,  // the system bus cannot be reached
    NoLogind,        // logind is not on the bus
    Refused,         // logind refused, for example for lack of rights
};

// Threads: powerOff() is called on the main thread and returns at once; the
// answer comes to `done` later, on the main thread, from its event loop.
class Shutdown {
public:
    using Done = std::function<void(PowerOffResult)>;
    virtual ~Shutdown() = default;
    // Asks for the PC to be turned off, other programs closed without asking.
    virtual void powerOff(Done done) = 0;
};

Shutdown &shutdown();
// Replaces the shutdown; nullptr restores logind on the system bus. Not owned.
void setShutdown(Shutdown *shutdown);

// logind's PowerOff over D-Bus, not interactive. The bus is reached and the
// call made on a thread of its own: connecting and logind's answer may take
// seconds, and the main thread, with the fire alarm, must not wait for them.
// A shutdown already under way ("already in progress") counts as done.
class LogindShutdown : public Shutdown {
public:
    // The system bus, or the bus at `address` (a private bus in tests).
    explicit LogindShutdown(QString address = {});
    // Waits for calls still out.
    ~LogindShutdown() override;
    void powerOff(Done done) override;

private:
    QString address_;
    std::vector<std::unique_ptr<QThread>> calls_;
};

// Records each request and answers with `result` at once.
class RecordingShutdown : public Shutdown {
public:
    void powerOff(Done done) override
    {
        {
            std::lock_guard lock(mutex_);
            ++calls_;
        }
        if (done)
            done(result);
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

// Asks for the PC to be turned off and returns at once. A stage that fails
// shows, once the answer is in, a box with the text "Exit Error" and the
// title of that stage, and the PC stays on.
void ShutdownPC();

} // namespace velmora
