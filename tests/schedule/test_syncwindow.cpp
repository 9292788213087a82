// The sync window as the main window's "同步到主机" opens it: what it asks,
// what it hands to the download, when it closes. The download itself is
// tested without windows (test_sync).
#include "slotfixture.h"

#include "common/mainthread.h"
#include "control/playlist.h"
#include "hostlink/alarmreceiver.h"
#include "hostlink/frmalarmshow.h"
#include "schedule/download.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <atomic>
#include <set>
#include <thread>

using namespace velmora;
using namespace velmora::test;

namespace {

const QByteArray kIdle = "00000000";
using SteadyClock = std::chrono::steady_clock;

// Records the waits and runs a hook at each, in place of waiting.
class HookedPauser : public Pauser {
public:
    void pause(int ms) override
    {
        waits.push_back(ms);
        if (hook)
            hook(ms);
    }
    std::vector<int> waits;
    std::function<void(int)> hook;
};

// A click as the window system queues it: delivered when the main thread
// next takes its events.
void postClick(QWidget *w)
{
    const QPointF at(4, 4);
    const QPointF global = w->mapToGlobal(at);
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                                                   Qt::NoModifier));
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                   Qt::NoButton, Qt::NoModifier));
}

// The wall clock from kMonday on, from any thread.
class RunningClock : public Clock {
public:
    QDateTime now() const override
    {
        return kMonday.addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start_).count());
    }

private:
    SteadyClock::time_point start_ = SteadyClock::now();
};

long long msBetween(SteadyClock::time_point a, SteadyClock::time_point b)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count();
}

class SyncWindow : public SlotWindows {
protected:
    TfrmPcToHost &win() { return main_->schedule->download; }

    // Opens the window from the main window's button and runs `whileOpen`.
    bool openFromButton(const std::function<void()> &whileOpen)
    {
        return whileShown(&win(), [&] { main_->sbDownloadClick(); }, whileOpen);
    }
};

TEST_F(SyncWindow, TheButtonSendsTheTimeThenTheWindowSyncsTheShownProgramAndCloses)
{
    addSlot({.name = "早操", .zones = {"001"}, .powers = {"002"}});
    addSlot({.program = "02", .name = "别的"});
    start();
    QByteArray beforeSync;
    ASSERT_TRUE(openFromButton([&] {
        beforeSync = line_.readAll();
        EXPECT_EQ(win().windowTitle(), "同步到主机");
        EXPECT_EQ(win().rb->text(), "同步01程序到主机");
        EXPECT_TRUE(win().rb->isChecked());
        dialogs_.answer(Answer::Ok);
        win().SpeedButton1->click();
        EXPECT_FALSE(win().isVisible());
    }));
    EXPECT_EQ(beforeSync, "T2403041000001\r");
    ASSERT_EQ(dialogs_.messages.size(), 2u);
    EXPECT_EQ(dialogs_.messages[0].text,
              "同步程序根据程序的多少,需要数秒到数分钟的时间,请耐心等待\n\n确实要同步01程序到主机吗？");
    EXPECT_EQ(dialogs_.messages[0].caption, "确认");
    EXPECT_EQ(dialogs_.messages[0].icon, Icon::Question);
    EXPECT_EQ(dialogs_.messages[0].defaultButton, Answer::Cancel);
    EXPECT_EQ(dialogs_.messages[1].text, "同步完成！");
    EXPECT_EQ(line_.readAll(), "F01\rB011C08200840F" + kIdle.repeated(16) + "G001H002\r");
}

TEST_F(SyncWindow, SyncingAllWhileAProgramRunsPausesItAndRunsItAgain)
{
    dm1->ExecADO1("UPDATE 程序设置 SET 状态 = '1' WHERE ID = '03'");
    addSlot({.program = "08", .name = "晚", .weekdays = {"星期三"}});
    start();
    ASSERT_EQ(RunningExeID, "03");
    ASSERT_TRUE(openFromButton([&] {
        line_.readAll();
        win().rbAll->setChecked(true);
        dialogs_.answer(Answer::Ok);
        win().SpeedButton1->click();
    }));
    EXPECT_TRUE(dialogs_.messages[0].text.endsWith("确实要同步所有程序到主机吗？"));
    const QByteArray sent = line_.readAll();
    EXPECT_TRUE(sent.startsWith("D00\rF01\rF02\r"));
    EXPECT_TRUE(sent.contains("F08\rB083C08200840F"));
    EXPECT_TRUE(sent.endsWith("F16\rD03\r"));
}

// The operator clicks "取消同步" during program 02's wait, and meanwhile
// also the main window's stop button and Esc; a worker asks for a step and a
// timer is due. Only the click on "取消同步" is taken, once program 02 is
// whole: the host gets programs 01 and 02 and the running program again.
TEST_F(SyncWindow, ADownloadOfAllProgramsShowsWhereItIsAndTakesOnlyItsCancelBetweenPrograms)
{
    dm1->ExecADO1("UPDATE 程序设置 SET 状态 = '1' WHERE ID = '03'");
    const QString first = QString::number(addSlot({.name = "早操"}));
    const QString second = QString::number(addSlot({.program = "02", .name = "午", .weekdays = {"星期二"}}));
    addSlot({.program = "05", .name = "晚"});
    start();
    ASSERT_EQ(RunningExeID, "03");
    const QByteArray expected =
        "D00\rF01\r" + slotFrame(first).toLatin1() + "F02\r" + slotFrame(second).toLatin1() + "D03\r";

    HookedPauser pauser;
    setPauser(&pauser);
    QStringList texts;
    std::atomic<bool> stepRan{false};
    std::thread worker;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    std::vector<bool> cancelShown;
    bool ranDuringDownload = true;
    int ticksDuringDownload = -1;
    pauser.hook = [&](int ms) {
        if (main_->pb->isTextVisible() && (texts.isEmpty() || texts.back() != main_->pb->format()))
            texts << main_->pb->format();
        cancelShown.push_back(win().sbCancel->isVisible() && win().sbCancel->isEnabled());
        // Up to the last wait, the "D03"'s, after the download's end.
        ranDuringDownload = stepRan;
        ticksDuringDownload = ticks;
        if (ms == 2000 && main_->pb->format() == "第 2/16 个程序") {
            postClick(win().sbCancel);
            postClick(main_->sbStopExe);
            QCoreApplication::postEvent(&win(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            timer.start();
            worker = std::thread([&] { runOnMainThread([&] { stepRan = true; }); });
            // The worker's call is queued before the download goes on.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    };
    ASSERT_TRUE(openFromButton([&] {
        line_.readAll();
        win().rbAll->setChecked(true);
        dialogs_.answer(Answer::Ok);
        win().SpeedButton1->click();
    }));
    setPauser(&pauses_);
    // The held step runs once the main thread takes its events again.
    for (int i = 0; i < 300 && !stepRan; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (worker.joinable())
        worker.join();

    EXPECT_EQ(line_.readAll(), expected);
    EXPECT_EQ(RunningExeID, "03");
    EXPECT_EQ(win().result(), QDialog::Accepted);
    ASSERT_EQ(dialogs_.messages.size(), 2u);
    EXPECT_EQ(dialogs_.messages[1].text, "同步已取消，前2个程序已同步到主机。");
    EXPECT_FALSE(ranDuringDownload);
    EXPECT_EQ(ticksDuringDownload, 0);
    EXPECT_TRUE(stepRan);
    EXPECT_EQ(texts, QStringList({"第 1/16 个程序", "第 1/16 个程序  第 1/1 个时间段", "第 2/16 个程序",
                                  "第 2/16 个程序  第 1/1 个时间段"}));
    // The "T" goes before the window opens; "取消同步" is offered at every
    // wait of the download, and taken before the "D03".
    ASSERT_EQ(pauser.waits.size(), 16u);
    EXPECT_EQ(cancelShown, std::vector<bool>({false, true, true, true, true, true, true, true, true, true, true, true,
                                              true, true, true, false}));
    EXPECT_FALSE(win().sbCancel->isVisible());
    EXPECT_FALSE(main_->pb->isTextVisible());
    EXPECT_EQ(main_->pb->value(), 0);
    EXPECT_EQ(main_->pb->maximum(), 100);
}

// With the real waits: the host gets the same bytes with the same gaps,
// while the bar moves through every wait, the clock keeps its time and an
// alarm in a wait is logged, played and shown at once.
TEST_F(SyncWindow, WhileTheBarAndTheClockMoveTheHostGetsTheSameBytesAndGapsAndAnAlarmIsHandled)
{
    dm1->ExecADO1("UPDATE 程序设置 SET 状态 = '1' WHERE ID = '03'");
    dm1->ExecADO1("UPDATE 报警设置 SET 音乐 = '/music/fire005.wav' WHERE ID = '005'");
    const QString slot = QString::number(addSlot({.name = "早操"}));
    start();
    RunningClock running;
    setClock(&running);
    setPauser(nullptr);

    std::vector<std::pair<SteadyClock::time_point, int>> bar;
    std::set<QString> times;
    QObject::connect(main_->pb, &QProgressBar::valueChanged, [&](int v) {
        bar.emplace_back(SteadyClock::now(), v);
        times.insert(main_->lblTime->text());
    });
    std::vector<PtyLine::Chunk> chunks;
    std::thread host([&] {
        chunks = line_.readChunks(4000, 2);
        line_.write("X005\r");
        const std::vector<PtyLine::Chunk> rest = line_.readChunks(8000, 2);
        chunks.insert(chunks.end(), rest.begin(), rest.end());
    });
    const auto start = SteadyClock::now();
    EXPECT_EQ(syncPrograms({"01"}, "03"), SyncOutcome::Done);
    host.join();

    QByteArray bytes;
    std::vector<SteadyClock::time_point> at;
    for (const auto &c : chunks) {
        if (bytes.isEmpty() || bytes.endsWith('\r'))
            at.push_back(c.at);
        bytes += c.bytes;
    }
    EXPECT_EQ(bytes, "D00\rF01\r" + slotFrame(slot).toLatin1() + "D03\r");
    ASSERT_EQ(at.size(), 4u);
    // "D00" 500 + 1000, "F01" 500 + 2000, the frame 500 + 3 × 1000 ms.
    const long long nominal[] = {1500, 2500, 3500};
    // A little under the nominal waits, for the granularity of the reads.
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(msBetween(at[i], at[i + 1]), nominal[i] - 50) << i;
        EXPECT_LE(msBetween(at[i], at[i + 1]), nominal[i] + 300) << i;
    }

    // Inside every wait the bar takes new places, never going back.
    for (int i = 0; i < 3; ++i) {
        const auto from = at[i] + std::chrono::milliseconds(600);
        const auto to = at[i + 1] - std::chrono::milliseconds(100);
        int inside = 0;
        int last = -1;
        for (const auto &[when, v] : bar)
            if (when > from && when < to) {
                ++inside;
                EXPECT_GE(v, last);
                last = v;
            }
        EXPECT_GE(inside, 4) << i;
    }
    EXPECT_EQ(main_->pb->value(), 0);
    // One shown time a second, near enough.
    EXPECT_GE(times.size(), static_cast<size_t>(msBetween(start, at[3]) / 1000 - 1));

    const auto rows = db_.dm().connection().query("SELECT 报警ID FROM 报警记录", {}).rows;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "005");
    EXPECT_TRUE(main_->alarms->window().isVisible());
    EXPECT_EQ(main_->playlist->owner(), Playlist::Owner::Alarm);
    EXPECT_EQ(main_->playlist->songs(), QStringList{"/music/fire005.wav"});
    setClock(&clock_);
}

TEST_F(SyncWindow, CancelAtTheQuestionSendsNothingAndKeepsTheWindowOpen)
{
    addSlot({.name = "早操"});
    start();
    ASSERT_TRUE(openFromButton([&] {
        line_.readAll();
        win().SpeedButton1->click(); // Cancel is the default
        EXPECT_TRUE(win().isVisible());
        win().SpeedButton2->click();
        EXPECT_FALSE(win().isVisible());
    }));
    EXPECT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(line_.readAll(), QByteArray());
}

TEST_F(SyncWindow, ASlotThatCannotBeSentIsReportedAndTheWindowStaysOpen)
{
    addSlot({.name = "坏", .zones = {"12"}});
    start();
    ASSERT_TRUE(openFromButton([&] {
        line_.readAll();
        dialogs_.answer(Answer::Ok);
        win().SpeedButton1->click();
        EXPECT_TRUE(win().isVisible());
    }));
    ASSERT_EQ(dialogs_.messages.size(), 2u);
    EXPECT_TRUE(dialogs_.messages[1].text.contains("分区号"));
    EXPECT_EQ(line_.readAll(), QByteArray());
}

TEST_F(SyncWindow, TheChoiceIsRememberedAndTheCaptionNamesTheProgramShownNow)
{
    start();
    ASSERT_TRUE(openFromButton([&] { win().rbAll->setChecked(true); }));
    main_->ShowExe("02");
    ASSERT_TRUE(openFromButton([&] {
        EXPECT_TRUE(win().rbAll->isChecked());
        EXPECT_EQ(win().rb->text(), "同步02程序到主机");
    }));
}

} // namespace
