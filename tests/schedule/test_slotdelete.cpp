#include "slotfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace velmora;
using namespace velmora::test;

namespace {

const QStringList kWorkdays = {"星期一", "星期二", "星期三", "星期四", "星期五"};
// The main window's tabs start with Sunday.
const QStringList kWeekdayOfTab = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
const char *const kSyncWait = "同步可能需要较长时间，请耐心等待！\n\n同步时电脑会暂时失去响应，请不要进行其它操作！";

class SlotDelete : public SlotWindows {
public:
    using SlotWindows::content;
    using SlotWindows::dialogs_;
    using SlotWindows::line_;
    using SlotWindows::listed;
    using SlotWindows::main_;
    using SlotWindows::rowsOf;
    using SlotWindows::start;

protected:
    TfrmDelTimeSlice &del() { return *del_; }

    // Opens the deletion window for slot `name` on weekday tab `tab`, picks
    // the choice and presses "删除" with the scripted answers.
    bool deleteSlot(int tab, const QString &name, bool forGood)
    {
        select(tab, name);
        return whileShown(&del(), [&] { main_->N21Click(); }, [&] {
            // The window names what it is about.
            EXPECT_EQ(del().lblSlot->text(), "时间段：“" + name + "”");
            EXPECT_EQ(del().rb->text(), "只在" + kWeekdayOfTab[tab] + "删除");
            (forGood ? del().rbAll : del().rb)->setChecked(true);
            del().SpeedButton1->click();
        });
    }

    QStringList weekdaysOf(const QString &id)
    {
        return db_.scalar("SELECT group_concat(星期, ',') FROM 程序段星期 WHERE 程序段ID = ?", {id})
            .split(u',', Qt::SkipEmptyParts);
    }
};

TEST_F(SlotDelete, OnThisDayOnlyTakesMondayOffAWorkdaySlot)
{
    const int id = addSlot({.name = "早操", .weekdays = kWorkdays, .zones = {"001"}});
    start();
    EXPECT_EQ(del().windowTitle(), "删除时间段");
    EXPECT_TRUE(del().rb->isChecked());
    dialogs_.answer(Answer::Ok); // 确实要删除吗？
    ASSERT_TRUE(deleteSlot(1, "早操", false));
    EXPECT_FALSE(del().isVisible());
    EXPECT_EQ(weekdaysOf(QString::number(id)), kWorkdays.mid(1));
    EXPECT_EQ(listed(1), QStringList());
    for (int tab = 2; tab <= 5; ++tab)
        EXPECT_EQ(listed(tab), QStringList{"早操"}) << tab;
    EXPECT_EQ(db_.count("SELECT count(*) FROM 程序段分区 WHERE 程序段ID = ?", {QString::number(id)}), 1);

    ASSERT_EQ(dialogs_.messages.size(), 2u);
    EXPECT_EQ(dialogs_.messages[0].text, "确实要删除吗？");
    EXPECT_EQ(dialogs_.messages[0].caption, "确认");
    EXPECT_EQ(dialogs_.messages[0].icon, Icon::Question);
    EXPECT_EQ(dialogs_.messages[0].defaultButton, Answer::Cancel);
    EXPECT_EQ(dialogs_.messages[1].text, "程序被更新，是否立即同步到主机？");
    EXPECT_EQ(dialogs_.messages[1].defaultButton, Answer::Cancel);
    EXPECT_EQ(line_.readAll(), QByteArray());
}

TEST_F(SlotDelete, ALastWeekdayDeletedLeavesAnUnlistedSlotThatStillCountsAndIsSent)
{
    addSlot({.name = "早操", .weekdays = {"星期一"}, .zones = {"001"}, .powers = {"002"}});
    start();
    dialogs_.answer(Answer::Ok); // delete
    dialogs_.answer(Answer::Ok); // sync
    ASSERT_TRUE(deleteSlot(1, "早操", false));
    for (int tab = 0; tab < 7; ++tab)
        EXPECT_TRUE(listed(tab).isEmpty()) << tab;
    EXPECT_EQ(dialogs_.texts(), QStringList({"确实要删除吗？", "程序被更新，是否立即同步到主机？", kSyncWait,
                                             "同步01程序到主机成功！"}));
    // Sent with an empty weekday field.
    EXPECT_EQ(line_.readAll(), "F01\rB01C08200840F" + QByteArray("00000000").repeated(16) + "G001H002\r");

    // Its name stays taken in the editor.
    editor_->OpenForAdd();
    EXPECT_EQ(editor_->cmbTimeslice->itemText(0), "早操");
    // And it counts toward the 80 slots.
    for (int i = 0; i < 79; ++i)
        addSlot({.name = QStringLiteral("段%1").arg(i)});
    dialogs_.messages.clear();
    EXPECT_FALSE(whileShown(editor_, [&] { main_->MenuItem1Click(); }, [] {}));
    EXPECT_EQ(dialogs_.texts(), QStringList{"主机只支持最大80个时间段,无法再新增！"});
}

TEST_F(SlotDelete, DeletingForGoodEmptiesEveryTableOfThatSlotOnly)
{
    const int gone = addSlot({.name = "早操",
                              .weekdays = kWorkdays,
                              .zones = {"001", "002"},
                              .powers = {"003"},
                              .sources = {{"03", "101"}},
                              .routing = {"03"},
                              .playlist = {"/m/a.mp3"}});
    dm1->ExecADO1("INSERT INTO 程序段功放 (程序段ID) VALUES (?)", {QString::number(gone)});
    const int kept = addSlot({.name = "午休", .start = "12:00", .end = "12:30", .weekdays = kWorkdays,
                              .zones = {"001"}, .powers = {"003"}, .sources = {{"03", "101"}}});
    start();
    const QStringList keptBefore = content(QString::number(kept));
    ASSERT_GT(rowsOf(QString::number(gone)), 20);
    dialogs_.answer(Answer::Ok);
    ASSERT_TRUE(deleteSlot(3, "早操", true));
    EXPECT_EQ(rowsOf(QString::number(gone)), 0);
    EXPECT_EQ(content(QString::number(kept)), keptBefore);
    for (int tab = 1; tab <= 5; ++tab)
        EXPECT_EQ(listed(tab), QStringList{"午休"}) << tab;

    // The window opens with the last choice.
    ASSERT_TRUE(whileShown(&del(), [&] {
        select(1, "午休");
        main_->N21Click();
    }, [&] {
        EXPECT_TRUE(del().rbAll->isChecked());
        EXPECT_FALSE(del().rb->isChecked());
    }));
}

// A name another tool left empty (NULL) is listed as empty and is found.
TEST_F(SlotDelete, ASlotWithoutANameIsDeletedToo)
{
    const int id = addSlot({.name = "早操", .weekdays = kWorkdays, .zones = {"001"}});
    dm1->ExecADO1("UPDATE 程序段设置 SET 段昵称 = NULL WHERE ID = ?", {id});
    start();
    ASSERT_EQ(listed(1), QStringList{""});
    dialogs_.answer(Answer::Ok);     // 确实要删除吗？
    dialogs_.answer(Answer::Cancel); // 程序被更新，是否立即同步到主机？
    ASSERT_TRUE(deleteSlot(1, "", true));
    EXPECT_EQ(rowsOf(QString::number(id)), 0);
    EXPECT_EQ(dialogs_.texts(), (QStringList{"确实要删除吗？", "程序被更新，是否立即同步到主机？"}));
}

TEST_F(SlotDelete, ASlotThatIsGoneMeanwhileIsReportedAndNothingChanges)
{
    const int id = addSlot({.name = "早操", .weekdays = kWorkdays});
    const int other = addSlot({.name = "午休", .start = "12:00", .end = "12:30", .weekdays = kWorkdays});
    start();
    // Another tool renames it while it is listed.
    dm1->ExecADO1("UPDATE 程序段设置 SET 段昵称 = '改名' WHERE ID = ?", {id});
    const QStringList before = everything();
    dialogs_.answer(Answer::Ok);
    ASSERT_TRUE(deleteSlot(1, "早操", true));
    EXPECT_EQ(everything(), before);
    EXPECT_GT(rowsOf(QString::number(other)), 0);
    // Said so, and no question about a sync for an update that did not happen.
    EXPECT_EQ(dialogs_.texts(), (QStringList{"确实要删除吗？", "所选时间段已不存在，未作任何修改！"}));
}

TEST_F(SlotDelete, DeletionNeedsASelectedSlot)
{
    addSlot({.name = "早操"});
    TfrmMain &frm = start();
    frm.pc1->setCurrentIndex(1);
    frm.weekList(1)->clearSelection();
    EXPECT_FALSE(whileShown(&del(), [&] { frm.N21Click(); }, [] {}));
    EXPECT_EQ(dialogs_.texts(), QStringList{"请先选择一个时间段！"});
}

TEST_F(SlotDelete, CancelAtTheQuestionChangesNothing)
{
    addSlot({.name = "早操", .weekdays = kWorkdays});
    start();
    const QStringList before = everything();
    select(1, "早操");
    ASSERT_TRUE(whileShown(&del(), [&] { main_->N21Click(); }, [&] {
        del().SpeedButton1->click(); // Cancel is the default
        EXPECT_TRUE(del().isVisible());
        del().SpeedButton2->click();
        EXPECT_FALSE(del().isVisible());
    }));
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(dialogs_.texts(), QStringList{"确实要删除吗？"});
}

TEST_F(SlotDelete, DeletingADayOfTheRunningProgramUpdatesTodaysMarks)
{
    dm1->ExecADO1("UPDATE 程序设置 SET 状态 = '1' WHERE ID = '01'");
    const int id = addSlot({.name = "早操", .weekdays = {"星期一", "星期二"}});
    start();
    ASSERT_EQ(db_.scalar("SELECT 状态 FROM 程序段设置 WHERE ID = ?", {id}), "1");
    dialogs_.answer(Answer::Ok);
    ASSERT_TRUE(deleteSlot(1, "早操", false));
    EXPECT_EQ(db_.scalar("SELECT 状态 FROM 程序段设置 WHERE ID = ?", {id}), "0");
}

TEST_F(SlotDelete, AFailedDeletionChangesNothingAndShowsTheError)
{
    addSlot({.name = "早操", .weekdays = kWorkdays, .zones = {"001"}, .powers = {"001"}, .playlist = {"/m/a.mp3"}});
    start();
    const QStringList before = everything();
    // Fails after the playlist, power and zone rows are already deleted.
    dm1->connection().exec("CREATE TEMP TRIGGER fail BEFORE DELETE ON 程序段星期 BEGIN SELECT RAISE(ABORT, 'injected'); END",
                           {});
    dialogs_.answer(Answer::Ok);
    ASSERT_TRUE(deleteSlot(1, "早操", true));
    EXPECT_EQ(everything(), before);
    ASSERT_EQ(dialogs_.messages.size(), 2u);
    EXPECT_EQ(dialogs_.messages[1].icon, Icon::Critical);
    // A Chinese sentence, the database's own words as its detail.
    EXPECT_TRUE(dialogs_.messages[1].text.startsWith("数据库操作失败"));
    EXPECT_TRUE(dialogs_.messages[1].detail.contains("injected"));
}

TEST_F(SlotDelete, ClearingWithEveryListEmptySaysSoAndKeepsUnlistedSlots)
{
    addSlot({.name = "无日", .weekdays = {}});
    addSlot({.program = "02", .name = "别的"});
    start();
    const QStringList before = everything();
    main_->N36Click();
    EXPECT_EQ(dialogs_.texts(), QStringList{"该程序已不存在任何时间段！"});
    EXPECT_EQ(dialogs_.messages[0].caption, "提示");
    EXPECT_EQ(everything(), before);
}

// Clears program 01 (two listed slots and one without weekdays; program 02
// has one too), answering the host question with `host`.
void clearProgram01(SlotDelete &t, Answer host, const QByteArray &sent, int sliceState)
{
    const int a = addSlot({.name = "甲", .weekdays = kWorkdays, .zones = {"001"}});
    const int b = addSlot({.name = "乙", .weekdays = {"星期日"}, .playlist = {"/m/a.mp3"}});
    const int unlisted = addSlot({.name = "无日", .weekdays = {}});
    const int other = addSlot({.program = "02", .name = "别的"});
    t.start();
    const QStringList otherBefore = t.content(QString::number(other));
    SliceState = 0;
    t.dialogs_.answer(Answer::Ok); // clear
    t.dialogs_.answer(host);
    t.main_->N36Click();
    const auto &m = t.dialogs_.messages;
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].text, "清空时间段将不可恢复,确实要清空吗？");
    EXPECT_EQ(m[0].defaultButton, Answer::Cancel);
    EXPECT_EQ(m[1].text, "时间段已清空,是否同时将主机中的时间段清空？");
    EXPECT_EQ(m[1].caption, "确认");
    EXPECT_EQ(m[1].icon, Icon::Question);
    EXPECT_EQ(m[1].defaultButton, Answer::Ok);
    for (int id : {a, b, unlisted})
        EXPECT_EQ(t.rowsOf(QString::number(id)), 0) << id;
    EXPECT_EQ(t.content(QString::number(other)), otherBefore);
    for (int tab = 0; tab < 7; ++tab)
        EXPECT_TRUE(t.listed(tab).isEmpty()) << tab;
    EXPECT_EQ(t.line_.readAll(), sent);
    EXPECT_EQ(SliceState, sliceState);
}

TEST_F(SlotDelete, ClearingAlsoInTheHostSendsFAndMarksAgain) { clearProgram01(*this, Answer::Ok, "F01\r", 2); }

TEST_F(SlotDelete, ClearingOnlyHereLeavesTheHostAlone) { clearProgram01(*this, Answer::Cancel, "", 0); }

TEST_F(SlotDelete, CancelAtTheClearingQuestionChangesNothing)
{
    addSlot({.name = "甲", .weekdays = kWorkdays});
    start();
    const QStringList before = everything();
    main_->N36Click(); // Cancel is the default
    EXPECT_EQ(dialogs_.texts(), QStringList{"清空时间段将不可恢复,确实要清空吗？"});
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(listed(1), QStringList{"甲"});
}

TEST_F(SlotDelete, AFailedClearingChangesNothing)
{
    addSlot({.name = "甲", .weekdays = kWorkdays});
    ASSERT_EQ(addSlot({.name = "乙", .weekdays = kWorkdays}), 2);
    start();
    const QStringList before = everything();
    // The second slot's routing rows refuse to go, after the first slot went.
    dm1->connection().exec("CREATE TEMP TRIGGER fail BEFORE DELETE ON 程序段通道 WHEN old.程序段ID = '2' "
                           "BEGIN SELECT RAISE(ABORT, 'injected'); END",
                           {});
    dialogs_.answer(Answer::Ok);
    dialogs_.answer(Answer::Ok);
    main_->N36Click();
    ASSERT_EQ(dialogs_.messages.size(), 2u);
    EXPECT_EQ(dialogs_.messages[1].icon, Icon::Critical);
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(line_.readAll(), QByteArray());
}

} // namespace
