// The schedule runner on a real database with real worker threads: what the
// start and stop workers do, on which thread, the time sync after a stop on
// the real line, the close of the main window, and the automatic shutdown.
#include "schedule/runner.h"

#include "common/clock.h"
#include "common/pause.h"
#include "common/state.h"
#include "data/dm.h"
#include "data/ids.h"
#include "hostlink/hostlink.h"
#include "hostlink/mscomm.h"
#include "schedule/shutdown.h"
#include "support/consoletest.h"
#include "support/slots.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <functional>
#include <stdexcept>
#include <utility>

using namespace velmora;
using namespace velmora::test;

namespace {

// Records what the runner shows, and that it happens on the main thread.
class RecordingViews : public RunnerViews {
public:
    void clearSongs() override { record("clear"); }
    void addSong(const QString &path) override { record("add:" + path); }
    void setLoop(bool on) override { record(on ? "loop:on" : "loop:off"); }
    void play() override
    {
        record("play");
        if (auto hook = std::exchange(duringPlay, nullptr))
            hook();
        if (failPlay)
            throw std::runtime_error("player failed");
    }
    void closeMedia() override
    {
        record("close");
        if (failClose)
            throw std::runtime_error("close failed");
    }
    void showOutputSource(const QString &output, const QString &source) override
    {
        record("out" + output + "=" + source);
    }
    void refreshZoneWindows() override { record("zones"); }
    void refreshPowerWindow() override { record("power"); }

    QStringList calls;
    bool offMainThread = false;
    bool failPlay = false;
    bool failClose = false;
    // Runs once inside the next play step, on the main thread.
    std::function<void()> duringPlay;

private:
    void record(const QString &call)
    {
        offMainThread |= QThread::currentThread() != qApp->thread();
        calls << call;
    }
};

class Runner : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        setShutdown(&shutdown_);
        setCommPort(&port_);
        port_.setCommPort(1);
        port_.setPortOpen(true);
        SliceState = SliceStopped;
        RunSliceID.clear();
        RunSliceLoop.clear();
    }
    void TearDown() override
    {
        runner_.finishWorkers();
        setCommPort(nullptr);
        setShutdown(previousShutdown_);
        ConsoleTest::TearDown();
    }

    // Marks the slots as today's, as updateFlag does.
    void mark(std::initializer_list<int> ids)
    {
        for (int id : ids)
            db_.dm().ExecADO1("UPDATE 程序段设置 SET 状态 = '1' WHERE ID = ?", {id});
        SliceState = SliceUnknown;
    }
    QDateTime monday(int h, int m, int s, int ms = 300) { return QDateTime(kMonday.date(), QTime(h, m, s, ms)); }
    // One tick's walk at that moment.
    bool tick(const QDateTime &at)
    {
        clock_.set(at);
        return runner_.walkSlots(at);
    }
    // Runs the event loop until `done` or `ms` have passed; whether done.
    template <class F>
    bool pump(int ms, F done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    }
    // Lets the main thread's event loop carry out the workers' steps.
    void settle()
    {
        QElapsedTimer t;
        t.start();
        while (runner_.busy() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_FALSE(runner_.busy());
        QCoreApplication::processEvents();
    }
    QString zone(int n) { return db_.scalar("SELECT 状态 FROM 分区设置 WHERE ID = ?", {Id3(n)}); }
    QString power(int n) { return db_.scalar("SELECT 状态 FROM 电源设置 WHERE ID = ?", {Id3(n)}); }
    int openZones() { return db_.count("SELECT count(*) FROM 分区设置 WHERE 状态 <> '0'"); }
    int openPowers() { return db_.count("SELECT count(*) FROM 电源设置 WHERE 状态 <> '0'"); }

    RecordingShutdown shutdown_;
    Shutdown *const previousShutdown_ = &shutdown();
    TMSComm port_;
    RecordingViews views_;
    ScheduleRunner runner_{views_};
};

TEST_F(Runner, ASlotStartsAt46AndStopsAt01ThenTheHostGetsItsTime)
{
    SlotPlan plan;
    plan.zones = {"001", "003"};
    plan.powers = {"002"};
    plan.routing = {"03", "00", "00", "00", "07"};
    plan.playlist = {"/music/a.mp3", "/music/b.mp3"};
    const int id = addSlot(plan);
    // Zone 003 is being called; zone 100 was opened by hand.
    db_.dm().ExecADO1("UPDATE 分区设置 SET 状态 = '2' WHERE ID = '003'");
    db_.dm().ExecADO1("UPDATE 分区设置 SET 状态 = '1' WHERE ID = '100'");
    mark({id});

    for (int s = 40; s <= 45; ++s)
        EXPECT_TRUE(tick(monday(8, 20, s)));
    EXPECT_FALSE(runner_.busy());
    EXPECT_FALSE(tick(monday(8, 20, 46)));
    EXPECT_EQ(SliceState, SliceStarted);
    EXPECT_EQ(RunSliceID, QString::number(id));
    EXPECT_EQ(RunSliceLoop, "否");
    settle();
    EXPECT_EQ(views_.calls, QStringList({"clear", "add:/music/a.mp3", "add:/music/b.mp3", "loop:off", "play",
                                         "out01=03", "out05=07", "zones", "power"}));
    EXPECT_EQ(zone(1), "1");
    EXPECT_EQ(zone(2), "0");
    EXPECT_EQ(zone(3), "2");
    EXPECT_EQ(power(2), "1");
    EXPECT_EQ(openPowers(), 1);
    // Started: the rest of the window is refused.
    views_.calls.clear();
    for (int s = 47; s <= 50; ++s)
        tick(monday(8, 20, s));
    EXPECT_FALSE(runner_.busy());
    EXPECT_TRUE(views_.calls.isEmpty());
    EXPECT_EQ(line_.readAll(), QByteArray());

    tick(monday(8, 40, 0));
    EXPECT_FALSE(runner_.busy());
    EXPECT_TRUE(tick(monday(8, 40, 1)));
    EXPECT_EQ(SliceState, SliceStopped);
    settle();
    EXPECT_EQ(views_.calls, QStringList({"close", "zones", "power"}));
    EXPECT_EQ(openZones(), 0);
    EXPECT_EQ(openPowers(), 0);
    // 3000 ms after the stop, the time; then the command's own pause.
    EXPECT_EQ(pauses_.waits(), std::vector<int>({3000, 500}));
    EXPECT_EQ(line_.readAll(), QByteArray("T2403040840011\r"));
    EXPECT_FALSE(views_.offMainThread);

    // Stopped: the rest of the window is refused and ends the tick.
    EXPECT_FALSE(tick(monday(8, 40, 2)));
    EXPECT_FALSE(runner_.busy());
}

TEST_F(Runner, LoopFlagAndAnEmptyPlaylist)
{
    SlotPlan looped;
    looped.loop = "是";
    looped.playlist = {"/music/x.mp3"};
    const int a = addSlot(looped);
    SlotPlan silent;
    silent.name = "无曲";
    silent.start = "09:00";
    silent.end = "09:10";
    silent.zones = {"005"};
    silent.powers = {"006"};
    const int b = addSlot(silent);
    mark({a, b});

    tick(monday(8, 20, 46));
    settle();
    EXPECT_EQ(views_.calls.mid(0, 4), QStringList({"clear", "add:/music/x.mp3", "loop:on", "play"}));
    tick(monday(8, 40, 3));
    settle();
    views_.calls.clear();
    tick(monday(9, 0, 49));
    settle();
    // Nothing to add; the player's Play then leaves what plays alone. The
    // zones and power circuits are marked all the same.
    EXPECT_EQ(views_.calls, QStringList({"clear", "loop:off", "play", "zones", "power"}));
    EXPECT_EQ(zone(5), "1");
    EXPECT_EQ(power(6), "1");
}

// A failed step ends its worker: the slot's zones are not opened after its
// music failed. The error box comes once the main thread is free, with the
// worker already ended.
TEST_F(Runner, AFailingStepEndsItsWorkersRemainingStepsAndItsErrorIsShownAfter)
{
    SlotPlan plan;
    plan.zones = {"009"};
    plan.powers = {"004"};
    plan.playlist = {"/music/a.mp3"};
    mark({addSlot(plan)});
    views_.failPlay = true;
    // The box is open until the worker has ended (or 3 s have passed).
    struct BoxAfterTheWorker : ScriptedDialogs {
        explicit BoxAfterTheWorker(ScheduleRunner &r) : runner(r) {}
        Answer message(const Message &m) override
        {
            QElapsedTimer t;
            t.start();
            while (runner.busy() && t.elapsed() < 3000)
                QThread::msleep(5);
            workerEnded = !runner.busy();
            return ScriptedDialogs::message(m);
        }
        ScheduleRunner &runner;
        bool workerEnded = false;
    } dialogs(runner_);
    tick(monday(8, 20, 47));
    settle();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "player failed");
    EXPECT_TRUE(dialogs.workerEnded);
    EXPECT_EQ(views_.calls, QStringList({"clear", "add:/music/a.mp3", "loop:off", "play"}));
    EXPECT_EQ(zone(9), "0");
    EXPECT_EQ(power(4), "0");
}

// A stop worker whose step fails closes nothing more and sends no "T".
TEST_F(Runner, AFailingStopStepEndsTheStopWithoutTheTimeSync)
{
    SlotPlan plan;
    mark({addSlot(plan)});
    db_.dm().ExecADO1("UPDATE 分区设置 SET 状态 = '1' WHERE ID = '001'");
    views_.failClose = true;
    tick(monday(8, 40, 1));
    settle();
    EXPECT_EQ(views_.calls, QStringList({"close"}));
    EXPECT_EQ(zone(1), "1");
    EXPECT_EQ(dialogs_.texts(), QStringList{"close failed"});
    EXPECT_EQ(line_.readAll(), QByteArray());
    EXPECT_TRUE(pauses_.waits().empty());
}

// One worker at a time: a stop worker made while a start worker's step runs
// the event loop (as a box in a step would) waits until the start worker has
// ended, so the slot's zones are not opened after everything was closed.
TEST_F(Runner, AWorkersStepsNeverInterleaveWithAnothers)
{
    SlotPlan a;
    a.zones = {"007"};
    a.powers = {"003"};
    a.playlist = {"/music/a.mp3"};
    a.end = "08:21";
    mark({addSlot(a)});
    bool stopMade = false;
    views_.duringPlay = [&] {
        // A tick inside the step makes the stop worker; the event loop then
        // delivers whatever is queued for a while.
        tick(monday(8, 21, 1));
        stopMade = SliceState == SliceStopped;
        pump(300, [] { return false; });
    };
    tick(monday(8, 20, 46));
    settle();
    EXPECT_TRUE(stopMade);
    EXPECT_EQ(views_.calls, QStringList({"clear", "add:/music/a.mp3", "loop:off", "play", "zones", "power", "close",
                                         "zones", "power"}));
    // Opened by the start, closed by the stop that came after it.
    EXPECT_EQ(zone(7), "0");
    EXPECT_EQ(power(3), "0");
    EXPECT_EQ(line_.readAll(), QByteArray("T2403040821011\r"));
}

TEST_F(Runner, ClosingCarriesOutTheWorkersPendingStepsItself)
{
    SlotPlan plan;
    mark({addSlot(plan)});
    db_.dm().ExecADO1("UPDATE 分区设置 SET 状态 = '1'");
    // The stop worker is made; the event loop never runs before the close.
    tick(monday(8, 40, 1));
    runner_.FormClose();
    EXPECT_FALSE(runner_.busy());
    EXPECT_EQ(views_.calls, QStringList({"close", "zones", "power"}));
    EXPECT_EQ(openZones(), 0);
    EXPECT_EQ(line_.readAll(), QByteArray("T2403040840011\r"));
}

// Holds the stop worker in its 3000 ms pause until released.
class HeldPauser : public Pauser {
public:
    void pause(int ms) override
    {
        std::unique_lock lock(mutex_);
        if (ms == 3000) {
            held_ = true;
            changed_.notify_all();
            changed_.wait(lock, [&] { return released_; });
        }
    }
    bool held()
    {
        std::lock_guard lock(mutex_);
        return held_;
    }
    void release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool released_ = false;
};

TEST_F(Runner, ClosingWaits1500MsForAWorkerThatIsStillBusy)
{
    HeldPauser held;
    setPauser(&held);
    SlotPlan plan;
    mark({addSlot(plan)});
    tick(monday(8, 40, 1));
    // The close carries out the steps; the worker then sits in its pause.
    QElapsedTimer t;
    t.start();
    runner_.FormClose();
    const qint64 waited = t.elapsed();
    EXPECT_GE(waited, 1450);
    EXPECT_LT(waited, 4000);
    EXPECT_TRUE(runner_.busy());
    EXPECT_TRUE(held.held());
    EXPECT_EQ(views_.calls, QStringList({"close", "zones", "power"}));
    held.release();
    runner_.finishWorkers();
    EXPECT_EQ(line_.readAll(), QByteArray("T2403040840011\r"));
    setPauser(&pauses_);
}

// Workers run in the order they were made, also when several wait.
TEST_F(Runner, WaitingWorkersRunInTheOrderTheyWereMade)
{
    HeldPauser held;
    setPauser(&held);
    SlotPlan a;
    a.end = "08:21";
    const int first = addSlot(a);
    SlotPlan b;
    b.name = "第二";
    b.start = "08:21";
    b.end = "08:30";
    b.zones = {"011"};
    const int second = addSlot(b);
    mark({first, second});
    // A stop worker sits in its 3000 ms pause; a start worker is made behind
    // it, then another stop.
    tick(monday(8, 21, 1));
    ASSERT_TRUE(pump(10000, [&] { return held.held(); }));
    tick(monday(8, 21, 46));
    EXPECT_EQ(SliceState, SliceStarted);
    tick(monday(8, 30, 1));
    EXPECT_EQ(SliceState, SliceStopped);
    // Nothing of the two runs while the first holds its turn.
    pump(300, [] { return false; });
    EXPECT_EQ(views_.calls, QStringList({"close", "zones", "power"}));
    held.release();
    settle();
    EXPECT_EQ(views_.calls, QStringList({"close", "zones", "power", "clear", "loop:off", "play", "zones", "power",
                                         "close", "zones", "power"}));
    EXPECT_EQ(zone(11), "0");
    setPauser(&pauses_);
}

TEST_F(Runner, AutomaticShutdownInTheLastTwoSecondsBeforeTheSetTime)
{
    runner_.CheckAutoShutdown();  // no row: nothing
    db_.dm().ExecADO1("INSERT INTO 运行设置定时关机 (关机时间) VALUES ('18:00:00')");
    for (const QTime &t : {QTime(17, 59, 58, 0), QTime(18, 0, 0, 0), QTime(18, 0, 1, 0)}) {
        clock_.set(QDateTime(kMonday.date(), t));
        runner_.CheckAutoShutdown();
    }
    EXPECT_EQ(shutdown_.calls(), 0);
    clock_.set(QDateTime(kMonday.date(), QTime(17, 59, 58, 1)));
    runner_.CheckAutoShutdown();
    EXPECT_EQ(shutdown_.calls(), 1);
    EXPECT_TRUE(dialogs_.messages.empty());
    // A stored text that is no time does nothing.
    db_.dm().ExecADO1("UPDATE 运行设置定时关机 SET 关机时间 = '18:00'");
    clock_.set(QDateTime(kMonday.date(), QTime(17, 59, 59)));
    runner_.CheckAutoShutdown();
    EXPECT_EQ(shutdown_.calls(), 1);
}

// The two-second window holds two ticks; logind is asked once for each
// day's shutdown time, also when it refused.
TEST_F(Runner, OneShutdownRequestPerDaysShutdownTime)
{
    db_.dm().ExecADO1("INSERT INTO 运行设置定时关机 (关机时间) VALUES ('00:00:00')");
    shutdown_.result = PowerOffResult::Refused;
    const QDate sunday = kMonday.date().addDays(-1);
    const auto tickAt = [&](const QDate &day, const QTime &t) {
        clock_.set(QDateTime(day, t));
        runner_.CheckAutoShutdown();
    };
    // Midnight is reached from the day before.
    tickAt(sunday, QTime(23, 59, 58, 100));
    tickAt(sunday, QTime(23, 59, 59, 100));
    tickAt(sunday, QTime(23, 59, 59, 900));
    EXPECT_EQ(shutdown_.calls(), 1);
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].caption, "AdjustTokenPrivileges() Failed");
    // The next day's time is a new request.
    tickAt(kMonday.date(), QTime(23, 59, 58, 500));
    tickAt(kMonday.date(), QTime(23, 59, 59, 500));
    EXPECT_EQ(shutdown_.calls(), 2);
    // So is a new time set the same day.
    db_.dm().ExecADO1("UPDATE 运行设置定时关机 SET 关机时间 = '12:00:00'");
    tickAt(kMonday.date().addDays(1), QTime(11, 59, 58, 500));
    tickAt(kMonday.date().addDays(1), QTime(11, 59, 59, 500));
    db_.dm().ExecADO1("UPDATE 运行设置定时关机 SET 关机时间 = '12:30:00'");
    tickAt(kMonday.date().addDays(1), QTime(12, 29, 59));
    EXPECT_EQ(shutdown_.calls(), 4);
    EXPECT_EQ(dialogs_.messages.size(), 4u);
}

TEST_F(Runner, EachFailedShutdownStageHasItsTitleAndThePcStaysOn)
{
    const std::pair<PowerOffResult, const char *> stages[] = {
        {PowerOffResult::BusUnreachable, "OpenProcessToken() Failed"},
        {PowerOffResult::NoLogind, "LookupPrivilegeValue() Failed"},
        {PowerOffResult::Refused, "AdjustTokenPrivileges() Failed"},
    };
    for (const auto &[result, title] : stages) {
        dialogs_.messages.clear();
        shutdown_.result = result;
        ShutdownPC();
        ASSERT_EQ(dialogs_.messages.size(), 1u);
        EXPECT_EQ(dialogs_.messages[0].caption, QString::fromUtf8(title));
        EXPECT_EQ(dialogs_.messages[0].text, "Exit Error");
        EXPECT_EQ(dialogs_.messages[0].buttons, Buttons::Ok);
    }
    dialogs_.messages.clear();
    shutdown_.result = PowerOffResult::Done;
    ShutdownPC();
    EXPECT_TRUE(dialogs_.messages.empty());
}

} // namespace
