// The main window's zone commands: the gates, stop-all, and refreshing the
// shown window.
#include "control/playlist.h"
#include "control/zonecommands.h"
#include "control/zonepage.h"
#include "hostlink/alarmstore.h"
#include "player/scriptedmedia.h"
#include "schedule/frmmain.h"
#include "zonefixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;

namespace {

qint64 key(const QIcon &icon) { return icon.cacheKey(); }

class Commands : public ZoneTest {
protected:
    // Runs `command`, which shows `window` modally, and closes the window
    // as soon as it is up. Returns whether it was shown.
    bool shows(QDialog &window, void (ZoneCommands::*command)())
    {
        bool shown = false;
        QTimer::singleShot(0, &window, [&] {
            shown = window.isVisible();
            window.reject();
        });
        (zc_.*command)();
        // A refused command leaves the timer pending: let it run now.
        QCoreApplication::processEvents();
        return shown && !window.isVisible();
    }

    QStringList order_;
    ZoneCommands zc_{nullptr, StopAllSteps{[this] { order_ << "player:" + sent().join(','); },
                                           [this] {
                                               order_ << "program:" + sent().join(',') + ':' + zone("002");
                                               RunHostProgram("00");
                                           }}};
};

TEST_F(Commands, EveryCommandNeedsALogin)
{
    LogOut();
    for (auto command : {&ZoneCommands::N2Click, &ZoneCommands::N3Click, &ZoneCommands::N7Click,
                         &ZoneCommands::N15Click}) {
        dialogs_.messages.clear();
        (zc_.*command)();
        EXPECT_EQ(dialogs_.texts(), QStringList{"未登录,请先登录！"});
    }
    EXPECT_EQ(sent(), QStringList());
}

TEST_F(Commands, WindowsOpenModallyOnTheirCommands)
{
    EXPECT_TRUE(shows(zc_.frmOpenFqNow, &ZoneCommands::N2Click));
    EXPECT_TRUE(shows(zc_.frmCallFQNow, &ZoneCommands::N3Click));
    EXPECT_TRUE(shows(zc_.frmOpenPowerNow, &ZoneCommands::N7Click));
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(Commands, ZoneWindowIsRefusedFromAllCallUntilTheCallEnds)
{
    zc_.frmCallFQNow.FormShow();
    dialogs_.answer(Answer::Ok);
    zc_.frmCallFQNow.bbAllCallClick();
    EXPECT_EQ(sent(), QStringList{"K"});

    dialogs_.messages.clear();
    EXPECT_FALSE(shows(zc_.frmOpenFqNow, &ZoneCommands::N2Click));
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].caption, "提示");
    EXPECT_EQ(dialogs_.messages[0].text, "呼叫分区时无法开关分区，请先停止紧急呼叫!！");
    EXPECT_EQ(dialogs_.messages[0].icon, Icon::Information);

    zc_.frmCallFQNow.BitBtn1Click();
    dialogs_.messages.clear();
    EXPECT_TRUE(shows(zc_.frmOpenFqNow, &ZoneCommands::N2Click));
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(Commands, StopAllInOrderThenTheSourcesStopAndTheCallEnds)
{
    // The host holds zone 001 on, 002 called and every power circuit on.
    setZone("001", "1");
    setZone("002", "2");
    db_.dm().connection().exec("UPDATE 电源设置 SET 状态 = '1'", {});
    for (const char *c : {"H001", "L002", "E"})
        host_.apply(c, 0);
    db_.dm().connection().exec("UPDATE 音源设置 SET 状态 = '1' WHERE ID = '04'", {});
    dialogs_.answer(Answer::Ok);
    zc_.N15Click();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].caption, "确认");
    EXPECT_EQ(dialogs_.messages[0].text, "即将停止所有正在播放的设备和正在运行的程序,确定吗？");
    EXPECT_EQ(dialogs_.messages[0].defaultButton, Answer::Cancel);
    // "X", then the player, then the program's stop, then the tables.
    EXPECT_EQ(order_, QStringList({"player:X", "program::2"}));
    // Zone 002 was being called: the host's call ends too. Nothing switches
    // zones or power off on the host, so they stay as they were here too.
    EXPECT_EQ(sent(), QStringList({"D00", "M"}));
    QStringList zones = repeated("0", 128);
    zones[0] = "1";
    EXPECT_EQ(zoneStates(), zones);
    EXPECT_EQ(powerStates(), repeated("1", 128));
    EXPECT_EQ(sourceStates(), repeated("0", 16));
    EXPECT_EQ(logTexts(), QStringList());
    expectHostAgrees();
}

TEST_F(Commands, CancelledStopAllDoesNothing)
{
    setZone("001", "1");
    dialogs_.answer(Answer::Cancel);
    zc_.N15Click();
    EXPECT_TRUE(order_.isEmpty());
    EXPECT_EQ(sent(), QStringList());
    EXPECT_EQ(zone("001"), "1");
}

TEST_F(Commands, StopAllEndsACallAndTheAlarmsMarksForGood)
{
    zc_.frmCallFQNow.FormShow();
    zc_.frmCallFQNow.P(10)->click();
    EXPECT_EQ(sent(), QStringList{"L010"});
    // A fire during the call marks 003 to 005 to come back as called.
    AlarmStore().recordAlarm("004", "1", {3, 4, 5}, QDateTime::currentDateTime());

    dialogs_.answer(Answer::Ok);
    zc_.N15Click();
    EXPECT_EQ(sent(), QStringList({"D00", "M"}));
    EXPECT_EQ(zoneStates(), repeated("0", 128));
    EXPECT_EQ(savedStates(), repeated("0", 128));
    // The zone window opens again, and a stray "结束呼叫" brings no mark back.
    dialogs_.messages.clear();
    EXPECT_TRUE(shows(zc_.frmOpenFqNow, &ZoneCommands::N2Click));
    zc_.frmCallFQNow.BitBtn1Click();
    EXPECT_EQ(sent(), QStringList{"M"});
    EXPECT_EQ(zoneStates(), repeated("0", 128));
    for (int i = 0; i < hostsim::zoneCount; ++i)
        EXPECT_FALSE(host_.state().zoneCalled[i]) << i + 1;
    EXPECT_TRUE(dialogs_.messages.empty());
}

// After a fire alarm marked its range in the saved call states, and with
// zones switched on since the last call, "结束呼叫" with no call running ends
// nothing and changes nothing: the console keeps showing what the host holds,
// and the zone window still opens.
TEST_F(Commands, EndOfCallAfterAnAlarmWithNoCallRunningChangesNoZone)
{
    zc_.frmCallFQNow.FormShow();
    zc_.frmCallFQNow.P(30)->click();
    zc_.frmCallFQNow.BitBtn1Click();
    EXPECT_EQ(sent(), QStringList({"L030", "M"}));
    zc_.frmOpenFqNow.FormShow();
    zc_.frmOpenFqNow.P(7)->click();
    zc_.frmOpenFqNow.P(8)->click();
    EXPECT_EQ(sent(), QStringList({"H007", "H008"}));
    // Input 012 and 020 in mode N±2.
    AlarmStore().recordAlarm("012", "2", {10, 11, 12, 13, 14}, QDateTime::currentDateTime());
    AlarmStore().recordAlarm("020", "2", {18, 19, 20, 21, 22}, QDateTime::currentDateTime());
    const QStringList before = zoneStates();

    zc_.frmCallFQNow.BitBtn1Click();
    EXPECT_EQ(sent(), QStringList{"M"});
    EXPECT_EQ(zoneStates(), before);
    EXPECT_EQ(zone("007"), "1");
    EXPECT_EQ(zone("008"), "1");
    expectHostAgrees();
    dialogs_.messages.clear();
    EXPECT_TRUE(shows(zc_.frmOpenFqNow, &ZoneCommands::N2Click));
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(Commands, StopAllWithoutACallSendsNoEndOfCall)
{
    setZone("001", "1");
    dialogs_.answer(Answer::Ok);
    zc_.N15Click();
    EXPECT_EQ(order_, QStringList({"player:X", "program::0"}));
    EXPECT_EQ(sent(), QStringList{"D00"});
}

TEST_F(Commands, StopAllDatabaseFailureLeavesEveryTableAsItWas)
{
    setZone("001", "1");
    db_.dm().connection().exec("UPDATE 电源设置 SET 状态 = '1' WHERE ID = '003'", {});
    db_.dm().connection().exec("UPDATE 音源设置 SET 状态 = '1' WHERE ID = '04'", {});
    const QStringList zones = zoneStates(), power = powerStates(), sources = sourceStates();
    // The last of the three tables fails, after the other two were written.
    db_.dm().connection().exec("CREATE TEMP TRIGGER fail_sources BEFORE UPDATE ON 音源设置 WHEN NEW.ID = '09' "
                               "BEGIN SELECT RAISE(ABORT, 'injected failure'); END",
                               {});
    dialogs_.answer(Answer::Ok);
    zc_.N15Click();
    EXPECT_EQ(dialogs_.messages.back().icon, Icon::Critical);
    EXPECT_EQ(zoneStates(), zones);
    EXPECT_EQ(powerStates(), power);
    EXPECT_EQ(sourceStates(), sources);
}

TEST_F(Commands, RefreshVisibleRefreshesOnlyTheShownWindow)
{
    zc_.frmOpenFqNow.show();
    zc_.frmCallFQNow.FormShow();
    setZone("001", "1");
    progress_.clear();
    zc_.refreshVisible();
    EXPECT_EQ(key(zc_.frmOpenFqNow.P(1)->icon()), key(zc_.frmOpenFqNow.btnAllOpen->icon()));
    EXPECT_EQ(zc_.frmCallFQNow.P(1)->icon().pixmap(32).toImage(),
              zc_.frmCallFQNow.ImgFQClose->pixmap().toImage());
    EXPECT_EQ(progress_.back(), 0);
    zc_.frmOpenFqNow.hide();

    // The power window shows no states: only the progress bar moves.
    zc_.frmOpenPowerNow.show();
    progress_.clear();
    zc_.refreshVisible();
    EXPECT_EQ(progress_, std::vector<int>({3, 100, 0}));
    zc_.frmOpenPowerNow.hide();

    progress_.clear();
    zc_.refreshVisible();
    EXPECT_TRUE(progress_.empty());
}

// Through the main window: the player's Stop and the program's stop are the
// real ones.
TEST_F(Commands, StopAllFromTheMainWindowWithNothingRunning)
{
    // The main window opens COM1 itself.
    setCommPort(nullptr);
    port_.setPortOpen(false);
    ScriptedMedia media;
    {
        TfrmMain frm;
        frm.playlist->setMedia(media);
        frm.FormShow();
        EXPECT_EQ(sent().size(), 1);  // the time
        setZone("002", "2");
        db_.dm().connection().exec("UPDATE 电源设置 SET 状态 = '1'", {});
        host_.apply("L002", 0);
        host_.apply("E", 0);
        dialogs_.answer(Answer::Ok);
        frm.sbStopNow->click();
        EXPECT_EQ(sent(), QStringList({"X", "D00", "M"}));
        EXPECT_EQ(dialogs_.texts(), QStringList({"即将停止所有正在播放的设备和正在运行的程序,确定吗？", "已停止程序!"}));
        EXPECT_TRUE(media.calls.contains("stop"));
        EXPECT_EQ(frm.statusText(), "当前没有程序在运行...");
        EXPECT_EQ(zoneStates(), repeated("0", 128));
        EXPECT_EQ(powerStates(), repeated("1", 128));
        EXPECT_EQ(logTexts(), QStringList());
        expectHostAgrees();
    }
}

} // namespace
