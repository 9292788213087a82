#pragma once

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora {

// Every wait the console makes (500 ms after a command, 1000, 2000, 3000 and
// 5000 ms in downloads and the runner) goes through Pause, so tests can record
// the waits instead of sleeping. It blocks the calling thread, as the host's
// pacing requires. On the main thread the wait keeps serving fire alarms and
// repainting (see MainThreadWait); nothing else runs meanwhile. A wait with a
// database transaction open on the main thread is refused (std::logic_error):
// an alarm handled during it would be rolled back with that transaction.
//
// Threads: Pause and refuseWaitInTransaction are safe from any thread (the
// stop worker pauses on its own thread); a Pauser's pause() is called from
// any thread and must be safe so (RecordingPauser is). setPauser and
// setMainThreadWait are for the main thread while no other thread pauses;
// a MainThreadWait's calls come on the main thread only.
class Pauser {
public:
    virtual ~Pauser() = default;
    virtual void pause(int ms) = 0;
};

void Pause(int ms);
// Throws std::logic_error when the main thread has a database transaction
// open: whatever is about to wait must not.
void refuseWaitInTransaction();
// Tells the waits how to see an open transaction; the data module installs
// its own when it is made (common comes before the data module).
void setTransactionCheck(bool (*transactionOpen)());
// Replaces the pauser; nullptr restores real sleeping. Not owned.
void setPauser(Pauser *pauser);

// What the main thread does while it waits instead of sleeping: the serial
// receive path installs one that serves the line and repaints until the
// deadline, and returns no sooner.
class MainThreadWait {
public:
    virtual ~MainThreadWait() = default;
    virtual void waitUntil(std::chrono::steady_clock::time_point deadline) = 0;
    // One pass of the same without blocking, for the main thread's other
    // waits (its turn on the line while a worker holds it).
    virtual void serveOnce() {}
};
// nullptr: the main thread sleeps like any other. Not owned.
void setMainThreadWait(MainThreadWait *wait);
MainThreadWait *mainThreadWait();

// A real wait until `deadline`, whatever the pauser: for time the console
// does not choose (a command still going out on the line). On the main
// thread it serves the line and repaints like any wait.
void waitUntil(std::chrono::steady_clock::time_point deadline);

// Records every wait, from any thread, and returns at once.
class RecordingPauser : public Pauser {
public:
    void pause(int ms) override
    {
        std::lock_guard lock(mutex_);
        waits_.push_back(ms);
    }
    std::vector<int> waits() const
    {
        std::lock_guard lock(mutex_);
        return waits_;
    }
    long long total() const
    {
        std::lock_guard lock(mutex_);
        long long sum = 0;
        for (int w : waits_)
            sum += w;
        return sum;
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        waits_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<int> waits_;
};

} // namespace velmora
