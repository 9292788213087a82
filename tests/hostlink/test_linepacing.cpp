// The line's pacing across threads: a command of another thread waits until
// the previous command's 500 ms have passed, and then goes out whole.
#include "support/ptyline.h"

#include "common/clock.h"
#include "common/pause.h"
#include "hostlink/hostlink.h"
#include "hostlink/mscomm.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace velmora;
using velmora::test::EnvGuard;
using velmora::test::PtyLine;

namespace {

// Holds the pauses of one thread until released; the others return at once.
class GatedPauser : public Pauser {
public:
    void pause(int ms) override
    {
        std::unique_lock lock(mutex_);
        if (std::this_thread::get_id() == held_) {
            ++heldPauses_;
            opened_.wait(lock, [&] { return open_; });
            return;
        }
        others_.push_back(ms);
    }
    void hold(std::thread::id id)
    {
        std::lock_guard lock(mutex_);
        held_ = id;
    }
    void open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    std::vector<int> others()
    {
        std::lock_guard lock(mutex_);
        return others_;
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    std::thread::id held_;
    bool open_ = false;
    int heldPauses_ = 0;
    std::vector<int> others_;
};

TEST(LinePacing, ASenderOfAnotherThreadWaitsForThePreviousCommandsPause)
{
    PtyLine line;
    EnvGuard com1("VELMORA_COM1", line.slavePath().toLocal8Bit());
    TMSComm port;
    setCommPort(&port);
    port.setCommPort(1);
    port.setPortOpen(true);
    GatedPauser pauser;
    setPauser(&pauser);

    std::atomic<bool> firstReady{false};
    std::thread first([&] {
        pauser.hold(std::this_thread::get_id());
        firstReady = true;
        ZoneOn("001");
    });
    while (!firstReady)
        std::this_thread::yield();
    EXPECT_EQ(line.read(5000, 1), QByteArray("H001\r"));

    std::atomic<bool> sent{false};
    std::thread worker([&] {
        SendText(QStringLiteral("T2403040840011\r"));
        sent = true;
    });
    // While the first command's pause runs, the line stays quiet.
    EXPECT_EQ(line.read(300), QByteArray());
    EXPECT_FALSE(sent);
    EXPECT_TRUE(pauser.others().empty());

    pauser.open();
    EXPECT_EQ(line.read(5000, 1), QByteArray("T2403040840011\r"));
    worker.join();
    first.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(pauser.others(), std::vector<int>({500}));

    setPauser(nullptr);
    setCommPort(nullptr);
}

TEST(LinePacing, CommandsOfOneThreadFollowEachOtherAfterTheirOwnPauses)
{
    PtyLine line;
    EnvGuard com1("VELMORA_COM1", line.slavePath().toLocal8Bit());
    TMSComm port;
    setCommPort(&port);
    port.setCommPort(1);
    port.setPortOpen(true);
    RecordingPauser pauser;
    setPauser(&pauser);
    ZoneOn("001");
    ZoneOff("001");
    AllZonesOff();
    EXPECT_EQ(line.read(2000, 3), QByteArray("H001\rI001\rZ\r"));
    EXPECT_EQ(pauser.waits(), std::vector<int>({500, 500, 500}));
    setPauser(nullptr);
    setCommPort(nullptr);
}

// "T" carries the time it goes out at: the clock is read once the sender has
// the line, not before it waited for another thread's command and pause.
TEST(LinePacing, TheTimeOfTheTimeSyncIsTakenOnceTheLineIsTheSenders)
{
    PtyLine line;
    EnvGuard com1("VELMORA_COM1", line.slavePath().toLocal8Bit());
    TMSComm port;
    setCommPort(&port);
    port.setCommPort(1);
    port.setPortOpen(true);
    GatedPauser pauser;
    setPauser(&pauser);
    FixedClock clock(QDateTime(QDate(2024, 3, 4), QTime(8, 40, 1)));
    setClock(&clock);

    std::atomic<bool> firstReady{false};
    std::thread first([&] {
        pauser.hold(std::this_thread::get_id());
        firstReady = true;
        AllPowerOff();
    });
    while (!firstReady)
        std::this_thread::yield();
    EXPECT_EQ(line.read(5000, 1), QByteArray("N\r"));

    std::thread stopWorker([] { SyncTime(); });
    // It queues for the line while the first command's pause runs.
    EXPECT_EQ(line.read(300), QByteArray());
    clock.set(QDateTime(QDate(2024, 3, 4), QTime(8, 40, 4)));
    pauser.open();
    EXPECT_EQ(line.read(5000, 1), QByteArray("T2403040840041\r"));
    stopWorker.join();
    first.join();

    setClock(nullptr);
    setPauser(nullptr);
    setCommPort(nullptr);
}

} // namespace
