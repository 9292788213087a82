// Zone calling: the saved states of a calling period, all-call, end of call.
#include "control/frmcallfqnow.h"
#include "control/zonepage.h"
#include "data/zonestore.h"
#include "hostlink/alarmstore.h"
#include "zonefixture.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;

namespace {

qint64 key(const QIcon &icon) { return icon.cacheKey(); }

class Calling : public ZoneTest {
protected:
    void SetUp() override
    {
        ZoneTest::SetUp();
        // Zone 003 on, 010 off, nothing called.
        setZone("003", "1");
        host_.apply("H003", 0);
        frm_.FormShow();
        before_ = zoneStates();
    }

    TfrmCallFQNow frm_;
    QStringList before_;
};

TEST_F(Calling, FirstCallSavesOnceAndEndingBringsBackEveryZone)
{
    frm_.P(10)->click();
    EXPECT_EQ(sent(), QStringList{"L010"});
    EXPECT_EQ(zone("010"), "2");
    EXPECT_EQ(savedStates(), before_);
    EXPECT_EQ(key(frm_.P(10)->icon()), key(frm_.bbAllCall->icon()));
    expectHostAgrees();

    // The host's running program switches zone 005 on during the call (the
    // runner marks it); calling 003 must not save again.
    setZone("005", "1");
    host_.apply("H005", 0);
    frm_.P(3)->click();
    EXPECT_EQ(sent(), QStringList{"L003"});
    EXPECT_EQ(zone("003"), "2");
    EXPECT_EQ(savedStates(), before_);

    // The called zones come back as they were; 005, not called, stays on.
    frm_.BitBtn1Click();
    EXPECT_EQ(sent(), QStringList{"M"});
    EXPECT_EQ(zone("003"), "1");
    EXPECT_EQ(zone("010"), "0");
    EXPECT_EQ(zone("005"), "1");
    QStringList after = before_;
    after[4] = "1";
    EXPECT_EQ(zoneStates(), after);
    EXPECT_EQ(logTexts(), QStringList({"呼叫分区：010", "呼叫分区：003", "结束呼叫"}));
    EXPECT_EQ(frm_.P(3)->icon().pixmap(32).toImage(), frm_.ImgFQOpen->pixmap().toImage());
    EXPECT_EQ(frm_.P(10)->icon().pixmap(32).toImage(), frm_.ImgFQClose->pixmap().toImage());
    EXPECT_TRUE(dialogs_.messages.empty());
    expectHostAgrees();
}

TEST_F(Calling, ZoneAlreadyCalledSendsAndLogsNothing)
{
    frm_.btnNextClick();
    frm_.P(1)->click();  // zone 033
    EXPECT_EQ(sent(), QStringList{"L033"});
    frm_.P(1)->click();
    EXPECT_EQ(sent(), QStringList());
    EXPECT_EQ(logTexts(), QStringList{"呼叫分区：033"});
    EXPECT_EQ(key(frm_.P(1)->icon()), key(frm_.bbAllCall->icon()));
}

// The five seconds say on the bar that the call is working.
TEST_F(Calling, TheAllCallsFiveSecondsShowOnTheBar)
{
    struct TextAtWaits : Pauser {
        explicit TextAtWaits(QProgressBar &b) : bar(b) {}
        void pause(int ms) override
        {
            seen << QStringLiteral("%1:%2").arg(bar.isTextVisible() ? bar.format() : QString()).arg(ms);
        }
        QProgressBar &bar;
        QStringList seen;
    } texts(pb_);
    // As the main window's bar: text only while an operation shows some.
    pb_.setTextVisible(false);
    setPauser(&texts);
    dialogs_.answer(Answer::Ok);
    frm_.bbAllCallClick();
    setPauser(&pauses_);
    EXPECT_EQ(texts.seen, QStringList({":500", "全区呼叫中，请稍候…:5000"}));
    EXPECT_FALSE(pb_.isTextVisible());
    EXPECT_EQ(pb_.value(), 0);
}

TEST_F(Calling, AllCallOnPageTwoShowsTheMicrophoneEverywhereAndWaitsFiveSeconds)
{
    frm_.btnNextClick();
    frm_.btnNextClick();
    dialogs_.answer(Answer::Ok);
    frm_.bbAllCallClick();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].caption, "确认");
    EXPECT_EQ(dialogs_.messages[0].text, "确实要全区呼叫吗？");
    EXPECT_EQ(dialogs_.messages[0].defaultButton, Answer::Cancel);
    EXPECT_EQ(sent(), QStringList{"K"});
    EXPECT_EQ(zoneStates(), repeated("2", 128));
    EXPECT_EQ(savedStates(), before_);
    EXPECT_EQ(logTexts(), QStringList{"全区呼叫"});
    for (int b = 1; b <= 32; ++b)
        EXPECT_EQ(key(frm_.P(b)->icon()), key(frm_.bbAllCall->icon())) << b;
    // The command's 500 ms, then the five seconds.
    EXPECT_EQ(pauses_.waits(), std::vector<int>({500, 5000}));
    expectHostAgrees();

    frm_.BitBtn1Click();
    EXPECT_EQ(sent(), QStringList{"M"});
    EXPECT_EQ(zoneStates(), before_);
    expectHostAgrees();
}

TEST_F(Calling, AllCallReallyWaitsFiveSecondsAfterTheCommand)
{
    setPauser(nullptr);
    dialogs_.answer(Answer::Ok);
    QElapsedTimer t;
    t.start();
    frm_.bbAllCallClick();
    EXPECT_GE(t.elapsed(), 5500);
    setPauser(&pauses_);
    EXPECT_EQ(sent(), QStringList{"K"});
}

TEST_F(Calling, AllCallDuringACallKeepsTheFirstSavedStates)
{
    frm_.P(10)->click();
    setZone("005", "1");
    dialogs_.answer(Answer::Ok);
    frm_.bbAllCallClick();
    EXPECT_EQ(sent(), QStringList({"L010", "K"}));
    EXPECT_EQ(savedStates(), before_);
}

TEST_F(Calling, CancelledAllCallDoesNothing)
{
    dialogs_.answer(Answer::Cancel);
    frm_.bbAllCallClick();
    EXPECT_EQ(sent(), QStringList());
    EXPECT_EQ(zoneStates(), before_);
    EXPECT_EQ(logTexts(), QStringList());
    EXPECT_TRUE(pauses_.waits().empty());
}

TEST_F(Calling, EndWithoutACallSendsMAndChangesNoZone)
{
    // Saved states of an earlier period; an alarm marked zone 020 called.
    dm1->ExecADO1("UPDATE 即时操作呼叫分区 SET 状态 = '1' WHERE ID = '011'");
    dm1->ExecADO1("UPDATE 即时操作呼叫分区 SET 状态 = '2' WHERE ID = '020'");
    frm_.BitBtn1Click();
    EXPECT_EQ(sent(), QStringList{"M"});
    EXPECT_EQ(zoneStates(), before_);
    EXPECT_EQ(logTexts(), QStringList{"结束呼叫"});
    expectHostAgrees();
}

// The fire alarm's mark over a zone being called hides what the host kept
// the zone at: the end of call switches it off there and here.
TEST_F(Calling, AnAlarmDuringACallEndsWithItAndSwitchesOffTheCalledZonesItMarked)
{
    frm_.P(10)->click();
    frm_.P(4)->click();
    frm_.P(3)->click();
    EXPECT_EQ(sent(), QStringList({"L010", "L004", "L003"}));
    // A fire at input 004 in mode N±1 marks 003 to 005 in the saved states.
    AlarmStore().recordAlarm("004", "1", {3, 4, 5}, QDateTime::currentDateTime());

    frm_.BitBtn1Click();
    EXPECT_EQ(sent(), QStringList({"M", "I003", "I004"}));
    QStringList after = before_;
    after[2] = "0";
    EXPECT_EQ(zoneStates(), after);
    EXPECT_FALSE(ZoneStore().anyCalled());
    EXPECT_EQ(frm_.P(3)->icon().pixmap(32).toImage(), frm_.ImgFQClose->pixmap().toImage());
    EXPECT_EQ(frm_.P(4)->icon().pixmap(32).toImage(), frm_.ImgFQClose->pixmap().toImage());
    expectHostAgrees();

    // And it stays ended.
    frm_.BitBtn1Click();
    EXPECT_EQ(sent(), QStringList{"M"});
    EXPECT_EQ(zoneStates(), after);
    expectHostAgrees();
    EXPECT_EQ(logTexts(),
              QStringList({"呼叫分区：010", "呼叫分区：004", "呼叫分区：003", "结束呼叫", "结束呼叫"}));
}

TEST_F(Calling, ACallAfterAnAlarmSavesAfreshAndEndsAsItStarted)
{
    AlarmStore().recordAlarm("020", "0", {20}, QDateTime::currentDateTime());
    frm_.P(20)->click();
    frm_.P(10)->click();
    frm_.BitBtn1Click();
    EXPECT_EQ(sent(), QStringList({"L020", "L010", "M"}));
    EXPECT_EQ(zoneStates(), before_);
    expectHostAgrees();
}

TEST_F(Calling, DatabaseFailureWhileCallingLeavesSavedStatesAndZonesAsTheyWere)
{
    // The zone update fails after the states were saved in the same
    // transaction.
    dm1->ExecADO1("UPDATE 即时操作呼叫分区 SET 状态 = '1' WHERE ID = '050'");
    const QStringList savedBefore = savedStates();
    db_.dm().connection().exec("CREATE TEMP TRIGGER fail_call BEFORE UPDATE ON 分区设置 WHEN NEW.状态 = '2' "
                               "AND NEW.ID = '065' BEGIN SELECT RAISE(ABORT, 'injected failure'); END",
                               {});
    dialogs_.answer(Answer::Ok);
    frm_.bbAllCallClick();
    EXPECT_EQ(dialogs_.messages.back().icon, Icon::Critical);
    EXPECT_EQ(savedStates(), savedBefore);
    EXPECT_EQ(zoneStates(), before_);
    EXPECT_EQ(sent(), QStringList());
    EXPECT_EQ(logTexts(), QStringList());
    EXPECT_TRUE(pauses_.waits().empty());

    frm_.btnNextClick();
    frm_.btnNextClick();
    frm_.P(1)->click();  // zone 065
    EXPECT_EQ(savedStates(), savedBefore);
    EXPECT_EQ(zoneStates(), before_);
    EXPECT_EQ(sent(), QStringList());
}

TEST_F(Calling, RefreshStepsTheProgressBarByThreeAfterEachButton)
{
    progress_.clear();
    frm_.RefreshPage();
    std::vector<int> expected;
    for (int i = 1; i <= 32; ++i)
        expected.push_back(3 * i);
    expected.push_back(100);
    expected.push_back(0);
    EXPECT_EQ(progress_, expected);
}

} // namespace
