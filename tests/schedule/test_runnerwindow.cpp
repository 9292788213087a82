// The runner through the main window's timer: the clock label, the renewal
// of the marks on a new day, the music player, and a program stopped by hand
// during a slot.
#include "common/state.h"
#include "control/playlist.h"
#include "data/dm.h"
#include "hostlink/alarmreceiver.h"
#include "hostlink/frmalarmshow.h"
#include "player/scriptedmedia.h"
#include "data/specialdaystore.h"
#include "schedule/frmmain.h"
#include "schedule/runner.h"
#include "schedule/shutdown.h"
#include "support/consoletest.h"
#include "support/slots.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <memory>
#include <utility>

using namespace velmora;
using namespace velmora::test;
using SteadyClock = std::chrono::steady_clock;

namespace {

class RunnerWindow : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        setShutdown(&shutdown_);
    }
    void TearDown() override
    {
        frm_.reset();
        setShutdown(previousShutdown_);
        ConsoleTest::TearDown();
    }

    // Starts the console at `at` with program 01 running.
    TfrmMain &start(const QDateTime &at)
    {
        db_.dm().ExecADO1("UPDATE 程序设置 SET 状态 = '1' WHERE ID = '01'");
        clock_.set(at);
        frm_ = std::make_unique<TfrmMain>();
        frm_->playlist->setMedia(media_);
        // The test makes the ticks.
        frm_->timerEXE->stop();
        frm_->FormShow();
        line_.readAll();
        media_.calls.clear();
        return *frm_;
    }
    void tickAt(const QDateTime &at)
    {
        clock_.set(at);
        frm_->timerEXETimer();
        QElapsedTimer t;
        t.start();
        while (frm_->runner->busy() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_FALSE(frm_->runner->busy());
    }
    QString slotMark(int id) { return db_.scalar("SELECT 状态 FROM 程序段设置 WHERE ID = ?", {id}); }

    RecordingShutdown shutdown_;
    Shutdown *const previousShutdown_ = &shutdown();
    ScriptedMedia media_;
    std::unique_ptr<TfrmMain> frm_;
};

const QDate monday = kMonday.date();
const QDate tuesday = monday.addDays(1);

TEST_F(RunnerWindow, TheTickShowsTheClockAndPlaysTheSlotThroughThePlayer)
{
    SlotPlan plan;
    plan.zones = {"001"};
    plan.playlist = {"/music/a.mp3", "/music/b.mp3"};
    const int id = addSlot(plan);
    TfrmMain &frm = start(QDateTime(monday, QTime(8, 20, 0)));
    EXPECT_EQ(slotMark(id), "1");

    tickAt(QDateTime(monday, QTime(8, 20, 46, 120)));
    EXPECT_EQ(frm.lblTime->text(), "08:20:46");
    EXPECT_EQ(frm_->playlist->songs(), QStringList({"/music/a.mp3", "/music/b.mp3"}));
    EXPECT_EQ(media_.calls, QStringList({"url:/music/a.mp3", "play"}));
    EXPECT_EQ(db_.scalar("SELECT 状态 FROM 分区设置 WHERE ID = '001'"), "1");

    media_.calls.clear();
    tickAt(QDateTime(monday, QTime(8, 40, 2)));
    EXPECT_EQ(media_.calls, QStringList({"close"}));
    EXPECT_TRUE(frm_->playlist->songs().isEmpty());
    EXPECT_EQ(db_.scalar("SELECT 状态 FROM 分区设置 WHERE ID = '001'"), "0");
    EXPECT_EQ(line_.readAll(), QByteArray("T2403040840021\r"));
}

TEST_F(RunnerWindow, StoppingTheProgramDuringASlotLeavesMusicAndMarksAlone)
{
    SlotPlan plan;
    plan.zones = {"001"};
    plan.playlist = {"/music/a.mp3"};
    addSlot(plan);
    TfrmMain &frm = start(QDateTime(monday, QTime(8, 20, 0)));
    tickAt(QDateTime(monday, QTime(8, 20, 46)));
    LogIn("管理员", "管理员");
    frm.sbStopExeClick();
    EXPECT_EQ(line_.readAll(), QByteArray("D00\r"));

    media_.calls.clear();
    tickAt(QDateTime(monday, QTime(8, 40, 1)));
    EXPECT_TRUE(media_.calls.isEmpty());
    EXPECT_EQ(frm_->playlist->songs(), QStringList({"/music/a.mp3"}));
    EXPECT_EQ(db_.scalar("SELECT 状态 FROM 分区设置 WHERE ID = '001'"), "1");
    EXPECT_EQ(line_.readAll(), QByteArray());
}

TEST_F(RunnerWindow, ANewDayRenewsTheMarksAtOneSecondPastMidnightOrTheFirstTickAfter)
{
    SlotPlan mon;
    const int a = addSlot(mon);
    SlotPlan tue;
    tue.name = "周二";
    tue.weekdays = {"星期二"};
    const int b = addSlot(tue);

    struct Case {
        QList<QTime> ticks;  // on Tuesday after 23:59:59 on Monday
        QByteArray time;     // the "T" the renewal sends
    };
    const Case cases[] = {
        {{QTime(0, 0, 0, 400), QTime(0, 0, 1, 400)}, "T2403050000012\r"},
        // The tick of 00:00:01 is late: the next one renews.
        {{QTime(0, 0, 0, 400), QTime(0, 0, 2, 400)}, "T2403050000022\r"},
        {{QTime(0, 0, 3, 100)}, "T2403050000032\r"},
    };
    for (const Case &c : cases) {
        start(QDateTime(monday, QTime(23, 59, 58)));
        tickAt(QDateTime(monday, QTime(23, 59, 59)));
        EXPECT_EQ(frm_->pc1->currentIndex(), 1);
        for (qsizetype i = 0; i + 1 < c.ticks.size(); ++i) {
            tickAt(QDateTime(tuesday, c.ticks[i]));
            EXPECT_EQ(slotMark(a), "1");
        }
        EXPECT_EQ(line_.readAll(), QByteArray());
        SliceState = SliceStopped;
        tickAt(QDateTime(tuesday, c.ticks.last()));
        EXPECT_EQ(line_.readAll(), c.time);
        EXPECT_EQ(slotMark(a), "0");
        EXPECT_EQ(slotMark(b), "1");
        EXPECT_EQ(SliceState, SliceUnknown);
        // The week view turns to the new day with it.
        EXPECT_EQ(frm_->pc1->currentIndex(), 2);
        // Renewed once: the next tick sends nothing.
        tickAt(QDateTime(tuesday, c.ticks.last().addSecs(1)));
        EXPECT_EQ(line_.readAll(), QByteArray());
        frm_.reset();
    }
}

TEST_F(RunnerWindow, TheTickChecksTheShutdownTimeFirstAndAsksOnce)
{
    db_.dm().ExecADO1("INSERT INTO 运行设置定时关机 (关机时间) VALUES ('18:00:00')");
    TfrmMain &frm = start(QDateTime(monday, QTime(17, 59, 50)));
    // Refused: the box, and the clock goes on.
    shutdown_.result = PowerOffResult::Refused;
    tickAt(QDateTime(monday, QTime(17, 59, 58, 200)));
    EXPECT_EQ(shutdown_.calls(), 1);
    EXPECT_EQ(frm.lblTime->text(), "17:59:58");
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].caption, "AdjustTokenPrivileges() Failed");
    // The window's second tick asks no more and shows no second box.
    tickAt(QDateTime(monday, QTime(17, 59, 59, 200)));
    EXPECT_EQ(shutdown_.calls(), 1);
    EXPECT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(frm.lblTime->text(), "17:59:59");
}

// Runs a tick of the window while a box is open, as the timer does inside
// the box's own event loop.
class TickingDialogs : public ScriptedDialogs {
public:
    Answer message(const Message &m) override
    {
        if (nestedTick) {
            auto tick = std::exchange(nestedTick, nullptr);
            tick();
        }
        return ScriptedDialogs::message(m);
    }
    std::function<void()> nestedTick;
};

TEST_F(RunnerWindow, WhileAShutdownBoxIsOpenTheRunnerGoesOnWithoutASecondBox)
{
    SlotPlan plan;
    plan.start = "17:59";
    plan.end = "18:30";
    plan.zones = {"004"};
    addSlot(plan);
    db_.dm().ExecADO1("INSERT INTO 运行设置定时关机 (关机时间) VALUES ('17:59:49')");
    TickingDialogs dialogs;
    TfrmMain &frm = start(QDateTime(monday, QTime(17, 59, 40)));
    shutdown_.result = PowerOffResult::NoLogind;
    dialogs.nestedTick = [&] {
        clock_.set(QDateTime(monday, QTime(17, 59, 48, 100)));
        frm.timerEXETimer();
    };
    tickAt(QDateTime(monday, QTime(17, 59, 47, 500)));
    // The tick inside the box started the slot, but neither shut down again
    // nor showed a box of its own.
    EXPECT_EQ(shutdown_.calls(), 1);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, "LookupPrivilegeValue() Failed");
    EXPECT_EQ(db_.scalar("SELECT 状态 FROM 分区设置 WHERE ID = '004'"), "1");
    EXPECT_EQ(frm.lblTime->text(), "17:59:48");
}

// Closing waits up to 1500 ms for a stop worker in its pause: an alarm in that
// wait is handled at once, and no tick runs any more.
TEST_F(RunnerWindow, AnAlarmWhileClosingWaitsForAWorkerIsHandledAtOnce)
{
    addSlot(SlotPlan{});
    TfrmMain &frm = start(QDateTime(monday, QTime(8, 39, 58)));
    QStringList captions;
    SteadyClock::time_point handledAt{};
    QObject::connect(frm.alarms.get(), &AlarmReceiver::alarmHandled, [&](const AlarmOutcome &o) {
        captions << o.caption;
        handledAt = SteadyClock::now();
    });
    setPauser(nullptr);
    // The tick makes the stop worker; the close carries out its steps, then
    // waits while the worker sits in its 3000 ms pause.
    clock_.set(QDateTime(monday, QTime(8, 40, 1)));
    frm.timerEXETimer();
    ASSERT_TRUE(frm.runner->busy());
    frm.timerEXE->start();

    std::thread host([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        line_.write("X005\r");
    });
    const auto closing = SteadyClock::now();
    frm.FormClose();
    const auto closed = SteadyClock::now();
    host.join();

    EXPECT_GE(closed - closing, std::chrono::milliseconds(1400));
    ASSERT_EQ(captions, QStringList{"005区(分区005)发生火警"});
    EXPECT_LT(handledAt, closed);
    EXPECT_EQ(db_.count("SELECT COUNT(*) FROM 报警记录 WHERE 报警ID = '005'"), 1);
    EXPECT_TRUE(frm.alarms->window().isVisible());
    EXPECT_FALSE(frm.timerEXE->isActive());
    EXPECT_TRUE(media_.calls.contains("close")) << media_.calls.join(u' ').toStdString();
    frm.alarms->window().hide();
}

} // namespace

// The calendar at start-up and on the first tick of each day: the host hears
// the day's program once, as the buttons send it, and the status bar names
// the special day.
class CalendarWindow : public RunnerWindow {
protected:
    // Program 01 runs every day.
    void SetUp() override
    {
        RunnerWindow::SetUp();
        db_.dm().ExecADO1("UPDATE 程序设置 SET 状态 = '1' WHERE ID = '01'");
    }
    // Starts the console at `at`; what start-up sent.
    QByteArray startSending(const QDateTime &at)
    {
        clock_.set(at);
        frm_ = std::make_unique<TfrmMain>();
        frm_->playlist->setMedia(media_);
        frm_->timerEXE->stop();
        frm_->FormShow();
        return programCommands();
    }
    // The "D" commands on the line since the last look.
    QByteArray programCommands()
    {
        QByteArray d;
        for (const QByteArray &command : line_.readAll().split('\r'))
            if (command.startsWith('D'))
                d += command + '\r';
        return d;
    }
    void midnightOf(const QDate &day) { tickAt(QDateTime(day, QTime(0, 0, 1, 300))); }
    QString running() { return db_.scalar("SELECT group_concat(ID) FROM 程序设置 WHERE 状态 = '1'"); }

    SpecialDayStore calendar_{db_.dm()};
};

TEST_F(CalendarWindow, ARangeOfSpecialDaysRunsItsProgramAndTheEverydayProgramReturns)
{
    calendar_.put({{monday, "03", "期末考试"}, {tuesday, "03", "期末考试"}});
    // Start-up tells the host the day's program only.
    EXPECT_EQ(startSending(QDateTime(monday, QTime(7, 0, 0))), QByteArray("D03\r"));
    TfrmMain &frm = *frm_;
    EXPECT_EQ(RunningExeID, "03");
    EXPECT_EQ(ShownExeID, "03");
    EXPECT_EQ(running(), "03");
    EXPECT_EQ(frm.calendarText(), "今日：期末考试 → 程序03");
    EXPECT_EQ(frm.statusText(), "03程序正在运行...");

    midnightOf(tuesday);
    EXPECT_EQ(programCommands(), QByteArray());
    EXPECT_EQ(frm.calendarText(), "今日：期末考试 → 程序03");

    midnightOf(tuesday.addDays(1));
    EXPECT_EQ(programCommands(), QByteArray("D01\r"));
    EXPECT_EQ(RunningExeID, "01");
    EXPECT_EQ(running(), "01");
    EXPECT_EQ(frm.calendarText(), QString());
    EXPECT_EQ(calendar_.state(), CalendarState{});
    EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.texts().join(' ').toStdString();
}

TEST_F(CalendarWindow, StartUpSendsOnlyTheDaysProgram)
{
    calendar_.put({{monday, "03", "期末考试"}});
    EXPECT_EQ(startSending(QDateTime(monday, QTime(7, 0, 0))), QByteArray("D03\r"));
    frm_.reset();
    // Started again that day: the same program, nothing else.
    EXPECT_EQ(startSending(QDateTime(monday, QTime(9, 0, 0))), QByteArray("D03\r"));
    EXPECT_EQ(calendar_.state(), (CalendarState{true, "01", {}}));
}

TEST_F(CalendarWindow, ADayWithoutProgramStopsAtMidnightWithoutABox)
{
    calendar_.put({{tuesday, "", "国庆节"}});
    EXPECT_EQ(startSending(QDateTime(monday, QTime(23, 0, 0))), QByteArray("D01\r"));
    TfrmMain &frm = *frm_;
    midnightOf(tuesday);
    EXPECT_EQ(programCommands(), QByteArray("D00\r"));
    EXPECT_EQ(RunningExeID, QString());
    EXPECT_EQ(running(), QString());
    EXPECT_EQ(frm.calendarText(), "今日：国庆节 → 停播");
    EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.texts().join(' ').toStdString();
    midnightOf(tuesday.addDays(1));
    EXPECT_EQ(programCommands(), QByteArray("D01\r"));
}

TEST_F(CalendarWindow, TheOperatorsOwnRunHoldsForThatDayOnly)
{
    calendar_.put({{monday, "03", "期末考试"}, {tuesday, "03", "期末考试"}});
    EXPECT_EQ(startSending(QDateTime(monday, QTime(7, 0, 0))), QByteArray("D03\r"));
    TfrmMain &frm = *frm_;
    LogIn("管理员", "管理员");
    frm.ShowExe("05");
    dialogs_.answer(Answer::Ok);
    frm.sbRunExeClick();
    EXPECT_EQ(programCommands(), QByteArray("D05\r"));
    EXPECT_EQ(frm.calendarText(), QString());
    // Started again that day, the operator's program stays.
    frm_.reset();
    EXPECT_EQ(startSending(QDateTime(monday, QTime(9, 0, 0))), QByteArray("D05\r"));
    EXPECT_EQ(running(), "05");

    midnightOf(tuesday);
    EXPECT_EQ(programCommands(), QByteArray("D03\r"));
    midnightOf(tuesday.addDays(1));
    EXPECT_EQ(programCommands(), QByteArray("D01\r"));
}
