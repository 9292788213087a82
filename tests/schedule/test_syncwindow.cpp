// The sync window as the main window's "同步到主机" opens it: what it asks,
// what it hands to the download, when it closes. The download itself is
// tested without windows (test_sync).
#include "slotfixture.h"

#include <QPushButton>
#include <QRadioButton>

using namespace velmora;
using namespace velmora::test;

namespace {

const QByteArray kIdle = "00000000";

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
