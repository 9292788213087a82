#include "pause.h"

#include "mainthread.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <stdexcept>

namespace velmora {

namespace {
class SleepingPauser : public Pauser {
public:
    void pause(int ms) override
    {
        waitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms));
    }
};

SleepingPauser sleeping;
std::atomic<Pauser *> current{&sleeping};
std::atomic<MainThreadWait *> mainWait{nullptr};
std::atomic<bool (*)()> transactionCheck{nullptr};
} // namespace

void refuseWaitInTransaction()
{
    // The data module has one connection: an alarm handled during this wait
    // would write inside the open transaction and be rolled back with it.
    const auto transactionOpen = transactionCheck.load();
    if (onMainThread() && transactionOpen && transactionOpen())
        throw std::logic_error("A wait was started inside a database transaction");
}

void Pause(int ms)
{
    refuseWaitInTransaction();
    current.load()->pause(ms);
}

void setTransactionCheck(bool (*transactionOpen)()) { transactionCheck.store(transactionOpen); }

void setPauser(Pauser *pauser) { current.store(pauser ? pauser : &sleeping); }

void setMainThreadWait(MainThreadWait *wait) { mainWait.store(wait); }

MainThreadWait *mainThreadWait() { return mainWait.load(); }

void waitUntil(std::chrono::steady_clock::time_point deadline)
{
    MainThreadWait *wait = mainThreadWait();
    if (wait && onMainThread())
        wait->waitUntil(deadline);
    else
        std::this_thread::sleep_until(deadline);
}

} // namespace velmora
