#include "data/ids.h"
#include "slotfixture.h"

#include <QApplication>
#include <QScrollBar>
#include <QScreen>
#include <QTest>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimeEdit>

using namespace velmora;
using namespace velmora::test;

namespace {

class SlotEditor : public SlotWindows {
protected:
    TfrmNewExe &ed() { return *editor_; }

    // Fills the editor with a complete slot of the given name.
    void fill(const QString &name)
    {
        ed().cmbTimeslice->setEditText(name);
        ed().dtstart->setTime(QTime(8, 20, 0));
        ed().dtend->setTime(QTime(8, 40, 0));
        check(ed().clbFQ, {"001", "002"});
        check(ed().clbPower, {"001"});
    }

    void setItem(const QString &source, const QString &item)
    {
        for (int r = 0; r < ed().lvVs->rowCount(); ++r)
            if (ed().lvVs->item(r, 0)->text() == source)
                ed().lvVs->selectRow(r);
        ed().ComboBox1->setCurrentText(item);
        ed().SpeedButton6Click();
    }

    QStringList playlist()
    {
        QStringList lines;
        for (int i = 0; i < ed().lbMusic->count(); ++i)
            lines << ed().lbMusic->item(i)->text();
        return lines;
    }

    int slotCount() { return db_.count("SELECT count(*) FROM 程序段设置"); }
};

TEST_F(SlotEditor, AddOpensWith79SlotsAndRefusesAt80AndAddsOnWithoutCounting)
{
    for (int i = 0; i < 79; ++i)
        addSlot({.name = QStringLiteral("段%1").arg(i), .weekdays = {}});
    TfrmMain &frm = start();

    // 79: the editor opens, and "继续新增" adds past 80 without counting.
    const bool shown = whileShown(&ed(), [&] { frm.MenuItem1Click(); }, [&] {
        EXPECT_EQ(ed().windowTitle(), "新增时间段");
        EXPECT_EQ(ed().sbSave->text(), "新增");
        EXPECT_EQ(ed().cmbExe->currentText(), "01:程序01号");
        EXPECT_FALSE(ed().cmbExe->isEnabled());
        for (const char *name : {"第八十", "第八十一"}) {
            fill(name);
            dialogs_.answer(Answer::Ok); // 确实要新增吗？
            dialogs_.answer(Answer::Ok); // 继续新增
            ed().sbSaveClick();
        }
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(slotCount(), 81);

    dialogs_.messages.clear();
    EXPECT_FALSE(whileShown(&ed(), [&] { frm.MenuItem1Click(); }, [] {}));
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, "主机只支持最大80个时间段,无法再新增！");
    EXPECT_EQ(dialogs_.messages[0].caption, "提示");
}

TEST_F(SlotEditor, ExactlyEightySlotsRefuseAdding)
{
    for (int i = 0; i < 80; ++i)
        addSlot({.name = QStringLiteral("段%1").arg(i), .weekdays = {}});
    addSlot({.program = "02", .name = "别的"});
    TfrmMain &frm = start();
    EXPECT_FALSE(whileShown(&ed(), [&] { frm.MenuItem1Click(); }, [] {}));
    EXPECT_EQ(dialogs_.texts(), QStringList{"主机只支持最大80个时间段,无法再新增！"});
}

TEST_F(SlotEditor, EndMustBeAfterStartToTheMinute)
{
    start();
    struct Case {
        QTime start, end;
        bool accepted;
    };
    const Case cases[] = {
        {QTime(8, 20, 0), QTime(8, 20, 0), false},
        {QTime(8, 20, 0), QTime(8, 20, 59), false},  // seconds do not count
        {QTime(8, 20, 59), QTime(8, 21, 0), true},   // nor here
        {QTime(8, 20, 0), QTime(8, 21, 0), true},
        {QTime(8, 21, 0), QTime(8, 20, 0), false},
        {QTime(23, 50, 0), QTime(0, 10, 0), false},  // no slot over midnight
        {QTime(9, 59, 0), QTime(10, 0, 0), true},
    };
    for (const Case &c : cases) {
        ed().OpenForAdd();
        fill("早操");
        ed().dtstart->setTime(c.start);
        ed().dtend->setTime(c.end);
        dialogs_.messages.clear();
        dialogs_.answer(Answer::Cancel);
        ed().sbSaveClick();
        ASSERT_EQ(dialogs_.messages.size(), 1u);
        EXPECT_EQ(dialogs_.messages[0].text, c.accepted ? "确实要新增吗？" : "开始时间应小于结束时间！")
            << c.start.toString().toStdString() << "-" << c.end.toString().toStdString();
    }
    EXPECT_EQ(slotCount(), 0);
}

// 继续新增 starts the next slot afresh: the last one's loop is not kept.
TEST_F(SlotEditor, TheNextSlotDoesNotInheritTheLoop)
{
    TfrmMain &frm = start();
    const bool shown = whileShown(&ed(), [&] { frm.MenuItem1Click(); }, [&] {
        fill("早操");
        ed().cbCyc->setChecked(true);
        dialogs_.answer(Answer::Ok); // 确实要新增吗？
        dialogs_.answer(Answer::Ok); // 继续新增
        ed().sbSaveClick();
        EXPECT_FALSE(ed().cbCyc->isChecked());
    });
    ASSERT_TRUE(shown);
    EXPECT_EQ(slotCount(), 1);
}

// The name rule is told while typing, before any save.
TEST_F(SlotEditor, TheNameRuleIsToldWhileTyping)
{
    start();
    ed().OpenForAdd();
    ed().cmbTimeslice->setEditText(QString(32, u'名'));
    EXPECT_TRUE(ed().lblNameRule->text().isEmpty()) << ed().lblNameRule->text().toStdString();
    ed().cmbTimeslice->setEditText(QString(33, u'名'));
    EXPECT_TRUE(ed().lblNameRule->text().contains("32")) << ed().lblNameRule->text().toStdString();
    ed().cmbTimeslice->setEditText(QStringLiteral("早操"));
    EXPECT_TRUE(ed().lblNameRule->text().isEmpty());
}

TEST_F(SlotEditor, AcceptedTimesAreStoredAsHoursAndMinutes)
{
    start();
    ed().OpenForAdd();
    fill("早操");
    ed().dtstart->setTime(QTime(8, 20, 59));
    ed().dtend->setTime(QTime(8, 21, 0));
    dialogs_.answer(Answer::Ok);
    dialogs_.answer(Answer::Ok);
    ed().sbSaveClick();
    EXPECT_EQ(db_.scalar("SELECT 开始时间 || '-' || 结束时间 FROM 程序段设置"), "08:20-08:21");
}

TEST_F(SlotEditor, ChecksRunInOrderAndTheFirstFailureIsShown)
{
    start();
    ed().OpenForAdd();
    ed().dtstart->setTime(QTime(9, 0));
    ed().dtend->setTime(QTime(8, 0));
    setAllChecked(ed().clbWeek, false);
    setItem("03", "1");
    ed().cmbinput[6]->setCurrentText("17");

    // Each step mends the failure just shown; the next check then speaks.
    const std::vector<std::pair<QString, std::function<void()>>> steps = {
        {"时间段名不能为空！", [&] { ed().cmbTimeslice->setEditText(QString(33, QChar(u'早'))); }},
        {"时间段名最多32个字符，请缩短后再保存！", [&] { ed().cmbTimeslice->setEditText("早操\t"); }},
        {"时间段名不能含有换行、制表符等控制字符，请重新输入！", [&] { ed().cmbTimeslice->setEditText("早操"); }},
        {"开始时间应小于结束时间！", [&] { ed().dtend->setTime(QTime(9, 1)); }},
        {"请选择星期！", [&] { check(ed().clbWeek, {"星期三"}); }},
        {"请选择分区！", [&] { check(ed().clbFQ, {"128"}); }},
        {"请选择电源！", [&] { check(ed().clbPower, {"064"}); }},
        {"音源03的节目号应为三位数字！", [&] { setItem("03", "101"); }},
        {"输出到 07的输入通道应为00到16！", [&] { ed().cmbinput[6]->setCurrentText("16"); }},
        {"确实要新增吗？", [] {}},
    };
    for (const auto &[expected, mend] : steps) {
        dialogs_.messages.clear();
        ed().sbSaveClick();
        ASSERT_EQ(dialogs_.messages.size(), 1u) << expected.toStdString();
        EXPECT_EQ(dialogs_.messages[0].text, expected);
        EXPECT_EQ(dialogs_.messages[0].caption, expected.endsWith("吗？") ? "确认" : "提示");
        mend();
    }
    EXPECT_EQ(slotCount(), 0);
}

TEST_F(SlotEditor, ItemNumbersAndRoutingTheHostCannotReadAreRefused)
{
    start();
    struct Case {
        QString item, routing;
        bool accepted;
    };
    const Case cases[] = {
        {"101", "03", true},  {"000", "00", true},  {"999", "16", true}, {"", "10", true},
        {"1", "03", false},   {"1012", "03", false}, {"10a", "03", false}, {"１０１", "03", false},
        {" 01", "03", false}, {"101", "17", false},  {"101", "3", false},  {"101", "", false},
        {"101", "ab", false}, {"101", "99", false},
    };
    for (const Case &c : cases) {
        ed().OpenForAdd();
        fill("早操");
        setItem("03", c.item);
        ed().cmbinput[0]->setCurrentText(c.routing);
        dialogs_.messages.clear();
        if (c.accepted) {
            dialogs_.answer(Answer::Ok);
            dialogs_.answer(Answer::Cancel);
        }
        ed().sbSaveClick();
        SCOPED_TRACE(("item '" + c.item + "' routing '" + c.routing + "'").toStdString());
        ASSERT_FALSE(dialogs_.messages.empty());
        if (c.accepted) {
            EXPECT_EQ(dialogs_.messages[0].text, "确实要新增吗？");
            const QString id = idOf("早操");
            // Stored as typed.
            EXPECT_EQ(db_.scalar("SELECT 音源ID FROM 程序段通道 WHERE 程序段ID = ? AND 功放ID = '01'", {id}), c.routing);
            EXPECT_EQ(db_.scalar("SELECT 节目编号 FROM 程序段音源 WHERE 程序段ID = ?", {id}), c.item);
            TfrmDelTimeSlice::DelTimeSlice(id);
        } else {
            EXPECT_EQ(dialogs_.messages.size(), 1u);
            EXPECT_EQ(dialogs_.messages[0].caption, "提示");
            EXPECT_EQ(dialogs_.messages[0].icon, Icon::Information);
            EXPECT_EQ(slotCount(), 0);
        }
    }
}

TEST_F(SlotEditor, SavedSlotHoldsEverythingTheEditorShows)
{
    start();
    ed().OpenForAdd();
    fill("早操");
    check(ed().clbWeek, {"星期五", "星期一"});
    check(ed().clbFQ, {"002", "010"});
    check(ed().clbPower, {"003", "001"});
    ed().cbCyc->setChecked(true);
    dialogs_.chooseNext({"/m/b.mp3", "/m/a.wav", "/m/b.mp3"});
    ed().SpeedButton1Click();
    setItem("03", "205");
    setItem("06", "010");
    ed().rgClick(3);
    ed().cmbinput[1]->setCurrentText("06");
    dialogs_.answer(Answer::Ok);
    dialogs_.answer(Answer::Cancel); // no more adding
    ed().sbSaveClick();

    ASSERT_EQ(dialogs_.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs_.fileRequests[0].filter, "MP3|*.mp3|CD|*.CD|WAV|*.WAV");
    EXPECT_EQ(dialogs_.fileRequests[0].kind, FileRequest::Kind::OpenMany);

    QStringList expected = {"设置|早操|01|08:20|08:40|是", "星期|星期一", "星期|星期五", "声卡|/m/b.mp3",
                            "声卡|/m/a.wav", "声卡|/m/b.mp3", "音源|03|205", "音源|06|010", "通道|01|03",
                            "通道|02|06"};
    for (int o = 3; o <= 16; ++o)
        expected << "通道|" + Id2(o) + "|03";
    expected << "分区|002" << "分区|010" << "电源|001" << "电源|003";
    EXPECT_EQ(content(idOf("早操")), expected);
    EXPECT_EQ(db_.scalar("SELECT 状态 FROM 程序段设置"), "0");
    // The week view shows it at once.
    EXPECT_EQ(listed(1), QStringList{"早操"});
    EXPECT_EQ(listed(5), QStringList{"早操"});
}

TEST_F(SlotEditor, SixteenRoutingRowsAlsoWhenNothingIsRouted)
{
    start();
    ed().OpenForAdd();
    fill("静");
    dialogs_.answer(Answer::Ok);
    ed().sbSaveClick();
    const QString id = idOf("静");
    EXPECT_EQ(db_.scalar("SELECT group_concat(功放ID || '=' || 音源ID, ',') FROM 程序段通道 WHERE 程序段ID = ?", {id}),
              "01=00,02=00,03=00,04=00,05=00,06=00,07=00,08=00,09=00,10=00,11=00,12=00,13=00,14=00,15=00,16=00");
    EXPECT_EQ(db_.count("SELECT count(*) FROM 程序段音源 WHERE 程序段ID = ?", {id}), 0);
}

TEST_F(SlotEditor, SoundCardAndMicrophoneTakeNoItemNumber)
{
    start();
    ed().OpenForAdd();
    // Only the installed sources are listed.
    QStringList ids;
    for (int r = 0; r < ed().lvVs->rowCount(); ++r)
        ids << ed().lvVs->item(r, 0)->text() + ed().lvVs->item(r, 1)->text();
    EXPECT_EQ(ids, QStringList({"03CD机", "04PC声卡", "05麦克风", "06MP3机"}));

    fill("早操");
    for (const char *source : {"04", "05"}) {
        dialogs_.messages.clear();
        setItem(source, "001");
        EXPECT_EQ(dialogs_.texts(), QStringList{"该音源无需设置节目编号！"}) << source;
    }
    setItem("06", "003");
    setItem("03", "");  // an empty number removes it
    dialogs_.answer(Answer::Ok);
    ed().sbSaveClick();
    EXPECT_EQ(db_.scalar("SELECT group_concat(音源ID || ':' || 节目编号) FROM 程序段音源 WHERE 程序段ID = ?",
                         {idOf("早操")}),
              "06:003");
}

TEST_F(SlotEditor, ItemNumberNeedsASelectedSource)
{
    start();
    ed().OpenForAdd();
    ed().lvVs->clearSelection();
    ed().SpeedButton6Click();
    EXPECT_TRUE(dialogs_.messages.empty());
    for (int r = 0; r < ed().lvVs->rowCount(); ++r)
        EXPECT_EQ(ed().lvVs->item(r, 4)->text(), "");
}

TEST_F(SlotEditor, PlaylistButtons)
{
    start();
    ed().OpenForAdd();
    struct Case {
        const char *button;
        int selected; // -1: none
        QStringList after;
        int selectedAfter;
    };
    const Case cases[] = {
        {"置顶", 0, {"a", "b", "c"}, 0}, {"↑", 0, {"a", "b", "c"}, 0},  {"↓", 2, {"a", "b", "c"}, 2},
        {"置底", 2, {"a", "b", "c"}, 2}, {"置顶", 2, {"c", "a", "b"}, 0}, {"↑", 1, {"b", "a", "c"}, 0},
        {"↓", 0, {"b", "a", "c"}, 1},   {"置底", 0, {"b", "c", "a"}, 2}, {"删除", 1, {"a", "c"}, -2},
        {"删除", -1, {"a", "b", "c"}, -2}, {"↑", -1, {"a", "b", "c"}, -2}, {"清空", 1, {}, -2},
    };
    for (const Case &c : cases) {
        ed().lbMusic->clear();
        ed().lbMusic->addItems({"a", "b", "c"});
        if (c.selected >= 0)
            ed().lbMusic->setCurrentRow(c.selected);
        else
            ed().lbMusic->clearSelection();
        QPushButton *b = nullptr;
        for (QPushButton *p : ed().findChildren<QPushButton *>())
            if (p->text() == QString::fromUtf8(c.button) && p != ed().sbSave)
                b = p;
        ASSERT_NE(b, nullptr) << c.button;
        b->click();
        SCOPED_TRACE(std::string(c.button) + " on " + std::to_string(c.selected));
        EXPECT_EQ(playlist(), c.after);
        if (c.selectedAfter >= 0) {
            EXPECT_EQ(ed().lbMusic->currentRow(), c.selectedAfter);
            EXPECT_TRUE(ed().lbMusic->currentItem()->isSelected());
        }
    }
}

TEST_F(SlotEditor, AddingFilesKeepsTheDialogsOrderAndDuplicates)
{
    start();
    ed().OpenForAdd();
    dialogs_.chooseNext({"/x/1.mp3", "/x/2.mp3"});
    ed().SpeedButton1Click();
    dialogs_.chooseNext({"/x/1.mp3"});
    ed().SpeedButton1Click();
    ed().SpeedButton1Click(); // cancelled
    EXPECT_EQ(playlist(), QStringList({"/x/1.mp3", "/x/2.mp3", "/x/1.mp3"}));
}

TEST_F(SlotEditor, SelectAllBoxesAndTheQuickSourceChoice)
{
    start();
    ed().OpenForAdd();
    EXPECT_EQ(checkedItems(ed().clbWeek), QStringList({"星期一", "星期二", "星期三", "星期四", "星期五"}));
    // Five days of seven: the box is not ticked.
    EXPECT_FALSE(ed().cbAll->isChecked());
    ed().cbAll->click();
    EXPECT_EQ(checkedItems(ed().clbWeek).size(), 7);
    ed().cbAll->click();
    EXPECT_TRUE(checkedItems(ed().clbWeek).isEmpty());
    ed().cbAll->click();
    EXPECT_EQ(checkedItems(ed().clbWeek).size(), 7);
    ed().clbWeek->item(6)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(ed().cbAll->isChecked());

    EXPECT_EQ(ed().clbFQ->count(), 128);
    EXPECT_EQ(ed().clbFQ->item(41)->text(), "042:分区042");
    ed().CheckBox9->click();
    EXPECT_EQ(checkedItems(ed().clbFQ).size(), 128);
    EXPECT_TRUE(checkedItems(ed().clbPower).isEmpty());
    ed().CheckBox10->click();
    EXPECT_EQ(checkedItems(ed().clbPower).size(), 128);
    ed().CheckBox9->click();
    EXPECT_TRUE(checkedItems(ed().clbFQ).isEmpty());

    // Every output "00": the quick choice says so.
    EXPECT_EQ(ed().rgItems->checkedId(), 0);
    ed().rgClick(12);
    for (QComboBox *box : ed().cmbinput)
        EXPECT_EQ(box->currentText(), "12");
    EXPECT_EQ(ed().rgItems->checkedId(), 12);
    // One output apart: no single input is true for all of them.
    ed().cmbinput[5]->setCurrentText("03");
    EXPECT_EQ(ed().rgItems->checkedId(), -1);
    ed().cmbinput[5]->setCurrentText("12");
    EXPECT_EQ(ed().rgItems->checkedId(), 12);
    ed().rgClick(0);
    for (QComboBox *box : ed().cmbinput)
        EXPECT_EQ(box->currentText(), "00");
    EXPECT_EQ(ed().rgItems->checkedId(), 0);
}

TEST_F(SlotEditor, TheWeekdayBoxAndTheQuickChoiceFollowALoadedSlot)
{
    const QStringList everyDay = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    const QStringList allFrom07(16, "07");
    QStringList mixed = allFrom07;
    mixed[3] = "02";
    addSlot({.name = "每天", .weekdays = everyDay, .routing = allFrom07});
    addSlot({.name = "三天", .weekdays = {"星期一", "星期三", "星期五"}, .routing = mixed});
    start();
    struct Case {
        const char *name;
        bool everyDay;
        int quick;
    };
    const Case cases[] = {{"每天", true, 7}, {"三天", false, -1}, {"每天", true, 7}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ed().OpenForModify(QString::fromUtf8(c.name));
        EXPECT_EQ(checkedItems(ed().clbWeek).size() == 7, c.everyDay);
        EXPECT_EQ(ed().cbAll->isChecked(), c.everyDay);
        EXPECT_EQ(ed().rgItems->checkedId(), c.quick);
    }
    ed().OpenForAdd();
    EXPECT_FALSE(ed().cbAll->isChecked());
    EXPECT_EQ(ed().rgItems->checkedId(), 0);
}

TEST_F(SlotEditor, EnterInTheNameBoxSavesNothing)
{
    TfrmMain &frm = start();
    ASSERT_TRUE(whileShown(&ed(), [&] { frm.MenuItem1Click(); }, [&] {
        fill("早操");
        ed().activateWindow();
        ed().cmbTimeslice->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(ed().cmbTimeslice->lineEdit(), &press);
        EXPECT_TRUE(ed().isVisible());
        EXPECT_TRUE(dialogs_.messages.empty());
        EXPECT_TRUE(dialogs_.fileRequests.empty());
    }));
    EXPECT_EQ(slotCount(), 0);
}

TEST_F(SlotEditor, TypingANewNameNeverCompletesToAnExistingOne)
{
    addSlot({.name = "早操", .start = "07:05", .end = "07:35", .weekdays = {"星期二"}, .zones = {"003"}});
    TfrmMain &frm = start();
    ASSERT_TRUE(whileShown(&ed(), [&] { frm.MenuItem1Click(); }, [&] {
        const QTime startBefore = ed().dtstart->time();
        QLineEdit *name = ed().cmbTimeslice->lineEdit();
        ed().activateWindow();
        name->setFocus();
        for (const QString &typed : {QStringLiteral("早"), QStringLiteral("间")}) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
            QApplication::sendEvent(name, &press);
        }
        EXPECT_EQ(name->text(), "早间");
        EXPECT_EQ(ed().dtstart->time(), startBefore);
        EXPECT_TRUE(checkedItems(ed().clbFQ).isEmpty());
        // No editable box anywhere completes what is typed.
        for (QComboBox *box : ed().findChildren<QComboBox *>()) {
            if (box->isEditable()) {
                EXPECT_EQ(box->completer(), nullptr) << box->objectName().toStdString();
            }
        }
    }));
}

TEST_F(SlotEditor, ALongSlotNameDoesNotWidenTheEditor)
{
    addSlot({.name = QString(300, u'长')});
    TfrmMain &frm = start();
    ASSERT_TRUE(whileShown(&ed(), [&] { frm.MenuItem1Click(); }, [&] {
        EXPECT_LE(ed().width(), 800);
        EXPECT_LE(ed().sizeHint().width(), 800);
    }));
}

TEST_F(SlotEditor, ALongNameIsCutInTheNameListWhichStaysInsideTheEditor)
{
    addSlot({.name = QString(300, u'长')});
    addSlot({.name = "早操"});
    TfrmMain &frm = start();
    ASSERT_TRUE(whileShown(&ed(), [&] { frm.MenuItem1Click(); }, [&] {
        QComboBox *names = ed().cmbTimeslice;
        ASSERT_EQ(names->count(), 2);
        names->showPopup();
        QAbstractItemView *list = names->view();
        QWidget *popup = list->window();
        ASSERT_TRUE(popup->isVisible());
        const QRect editor = ed().frameGeometry();
        EXPECT_LE(popup->geometry().right(), editor.right());
        EXPECT_LE(popup->width(), names->screen()->availableGeometry().width());
        // Cut, not scrolled.
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
        EXPECT_NE(list->textElideMode(), Qt::ElideNone);
        names->hidePopup();
        EXPECT_LE(ed().width(), 800);
    }));
}

TEST_F(SlotEditor, ZoneAndPowerItemsStayInsideTheirGridCells)
{
    TfrmMain &frm = start();
    ASSERT_TRUE(whileShown(&ed(), [&] { frm.MenuItem1Click(); }, [&] {
        for (QListWidget *grid : {ed().clbFQ, ed().clbPower}) {
            ed().PageControl1->setCurrentWidget(grid->parentWidget());
            QApplication::processEvents();
            ASSERT_TRUE(grid->isVisible());
            const QSize cell = grid->gridSize();
            ASSERT_TRUE(cell.isValid());
            // Seven columns side by side, each item within its own cell.
            QRect previous;
            for (int i = 0; i < 14; ++i) {
                const QRect r = grid->visualItemRect(grid->item(i));
                EXPECT_LE(r.width(), cell.width()) << grid->objectName().toStdString() << " " << i;
                if (i % 7 != 0) {
                    EXPECT_LT(previous.right(), r.left()) << grid->objectName().toStdString() << " " << i;
                }
                previous = r;
            }
            EXPECT_EQ(grid->visualItemRect(grid->item(7)).left(), grid->visualItemRect(grid->item(0)).left());
            // What a cell cuts off is in the tip.
            EXPECT_EQ(grid->item(41)->toolTip(), grid->item(41)->text());
        }
    }));
}

TEST_F(SlotEditor, TheSelectAllBoxesFollowTheirItemsEveryTimeTheGridsAreFilled)
{
    QStringList everyId;
    for (int n = 1; n <= 128; ++n)
        everyId << Id3(n);
    addSlot({.name = "一个", .zones = {"003"}, .powers = {"005"}});
    addSlot({.name = "全部", .zones = everyId, .powers = everyId});
    start();
    struct Case {
        const char *opened;  // empty: a new slot
        bool allTicked;
    };
    const Case cases[] = {{"全部", true}, {"", false}, {"全部", true}, {"一个", false}, {"", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.opened);
        // Whatever was ticked at the last opening.
        ed().OpenForAdd();
        for (QCheckBox *all : {ed().CheckBox9, ed().CheckBox10})
            if (!all->isChecked())
                all->click();
        ASSERT_EQ(checkedItems(ed().clbFQ).size(), 128);
        if (*c.opened)
            ed().OpenForModify(QString::fromUtf8(c.opened));
        else
            ed().OpenForAdd();
        EXPECT_EQ(ed().CheckBox9->isChecked(), c.allTicked);
        EXPECT_EQ(ed().CheckBox10->isChecked(), c.allTicked);
        EXPECT_EQ(checkedItems(ed().clbFQ).size(), c.allTicked ? 128 : *c.opened ? 1 : 0);
    }
    // Ticking the items one by one ticks the box with the last one, and
    // unticking one unticks it.
    ed().OpenForModify("一个");
    for (int i = 0; i < ed().clbPower->count(); ++i)
        ed().clbPower->item(i)->setCheckState(Qt::Checked);
    EXPECT_TRUE(ed().CheckBox10->isChecked());
    ed().clbPower->item(7)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(ed().CheckBox10->isChecked());
}

TEST_F(SlotEditor, TimesShowHoursAndMinutesAndOneClickThenTypingSetsThem)
{
    TfrmMain &frm = start();
    ASSERT_TRUE(whileShown(&ed(), [&] { frm.MenuItem1Click(); }, [&] {
        for (QTimeEdit *field : {ed().dtstart, ed().dtend}) {
            auto *text = field->findChild<QLineEdit *>();
            ASSERT_NE(text, nullptr);
            field->setTime(QTime(10, 0, 0));
            EXPECT_EQ(text->text(), "10:00");
            // Wherever the click lands on the text.
            for (const int x : {2, text->width() / 2, text->width() - 3}) {
                SCOPED_TRACE(x);
                ed().dtstart->setTime(QTime(10, 0, 0));
                ed().dtend->setTime(QTime(11, 0, 0));
                ed().SpeedButton5->setFocus();
                QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, QPoint(x, text->height() / 2));
                QTest::keyClicks(field, "0820");
                EXPECT_EQ(field->time(), QTime(8, 20, 0)) << field->objectName().toStdString();
                EXPECT_EQ(text->text(), "08:20");
            }
        }
    }));
}

TEST_F(SlotEditor, AddWithAnExistingNameWritesNothing)
{
    addSlot({.name = "早操", .weekdays = {"星期二"}, .zones = {"005"}, .powers = {"005"}});
    start();
    const QStringList before = everything();
    ed().OpenForAdd();
    fill("午休"); // a free name, then the taken one typed over it
    ed().cmbTimeslice->setEditText("早操");
    dialogs_.answer(Answer::Ok);
    ed().sbSaveClick();
    EXPECT_EQ(dialogs_.texts(), QStringList{"时间段已存在,请更名！"});
    EXPECT_EQ(everything(), before);
}

TEST_F(SlotEditor, PickingANameCopiesTheSlot)
{
    const int original = addSlot({.name = "早操",
                                  .start = "07:05",
                                  .end = "07:35",
                                  .loop = "是",
                                  .weekdays = {"星期二", "星期六"},
                                  .zones = {"003", "120"},
                                  .powers = {"007"},
                                  .sources = {{"03", "112"}, {"06", "004"}},
                                  .routing = {"03", "06", "00", "03"},
                                  .playlist = {"/m/one.mp3", "/m/two.mp3"}});
    addSlot({.name = "晚操", .start = "18:00", .end = "18:30"});
    TfrmMain &frm = start();
    const bool shown = whileShown(&ed(), [&] { frm.MenuItem1Click(); }, [&] {
        EXPECT_EQ(ed().cmbTimeslice->count(), 2);
        EXPECT_EQ(ed().cmbTimeslice->itemText(0), "早操");
        // Picking the name from the list loads the whole slot.
        ed().cmbTimeslice->setCurrentIndex(0);
        EXPECT_EQ(ed().dtstart->time(), QTime(7, 5));
        EXPECT_EQ(ed().dtend->time(), QTime(7, 35));
        EXPECT_TRUE(ed().cbCyc->isChecked());
        EXPECT_FALSE(ed().cbAll->isChecked());
        EXPECT_EQ(checkedItems(ed().clbWeek), QStringList({"星期二", "星期六"}));
        EXPECT_EQ(checkedItems(ed().clbFQ), QStringList({"003:分区003", "120:分区120"}));
        EXPECT_EQ(checkedItems(ed().clbPower), QStringList({"007:电源007"}));
        EXPECT_EQ(playlist(), QStringList({"/m/one.mp3", "/m/two.mp3"}));
        EXPECT_EQ(ed().cmbinput[1]->currentText(), "06");
        EXPECT_EQ(ed().lvVs->item(0, 4)->text(), "112");

        // Unchanged it is a duplicate.
        dialogs_.answer(Answer::Ok);
        ed().sbSaveClick();
        EXPECT_EQ(dialogs_.texts(), QStringList{"时间段已存在,请更名！"});

        // Renamed it is a new slot; typing a free name loads nothing.
        ed().cmbTimeslice->setEditText("早操二");
        EXPECT_EQ(ed().dtstart->time(), QTime(7, 5));
        // The copy plays with the original on the same outputs: asked first.
        dialogs_.messages.clear();
        dialogs_.answer(Answer::Ok);
        dialogs_.answer(Answer::Ok);
        dialogs_.answer(Answer::Cancel);
        ed().sbSaveClick();
        EXPECT_EQ(dialogs_.texts().mid(0, 3),
                  QStringList({"该时间段与以下时间段时间重叠，并共用同一输出，主机和电脑会重复驱动它们！\n\n"
                               "“早操” 07:05-07:35（共用分区003、120；电源007；音源03、06）\n\n仍要保存吗？",
                               "确实要新增吗？", "新增完成,继续新增吗？"}));
    });
    ASSERT_TRUE(shown);
    const QString copy = idOf("早操二");
    ASSERT_FALSE(copy.isEmpty());
    QStringList expected = content(QString::number(original));
    expected[0].replace("早操", "早操二");
    EXPECT_EQ(content(copy), expected);
    EXPECT_EQ(listed(2), QStringList({"早操", "早操二"}));
}

TEST_F(SlotEditor, ModifyStoresTheContentUnderANewIdAndRewritesEveryTable)
{
    const int old = addSlot({.name = "早操",
                             .weekdays = {"星期一", "星期三"},
                             .zones = {"001"},
                             .powers = {"002"},
                             .sources = {{"03", "101"}},
                             .routing = {"03"},
                             .playlist = {"/m/a.mp3"}});
    // A row of the table no window writes goes with the slot.
    dm1->ExecADO1("INSERT INTO 程序段功放 (程序段ID) VALUES (?)", {QString::number(old)});
    TfrmMain &frm = start();
    const QStringList before = content(QString::number(old));
    select(1, "早操");
    const bool shown = whileShown(&ed(), [&] { frm.MenuItem2Click(); }, [&] {
        EXPECT_EQ(ed().windowTitle(), "修改时间段");
        EXPECT_EQ(ed().sbSave->text(), "修改");
        EXPECT_EQ(ed().cmbTimeslice->currentText(), "早操");
        dialogs_.answer(Answer::Ok);     // 确实要修改吗？
        dialogs_.answer(Answer::Cancel); // no sync
        ed().sbSaveClick();
        EXPECT_FALSE(ed().isVisible());
    });
    ASSERT_TRUE(shown);
    EXPECT_EQ(dialogs_.texts(), QStringList({"确实要修改吗？", "程序被更新，是否立即同步到主机？"}));
    EXPECT_EQ(rowsOf(QString::number(old)), 0);
    const QString now = idOf("早操");
    EXPECT_GT(now.toInt(), old);
    EXPECT_EQ(content(now), before);
    EXPECT_EQ(line_.readAll(), QByteArray());
}

TEST_F(SlotEditor, ModifyNeedsASelectedSlot)
{
    addSlot({.name = "早操"});
    TfrmMain &frm = start();
    frm.pc1->setCurrentIndex(1);
    frm.weekList(1)->clearSelection();
    EXPECT_FALSE(whileShown(&ed(), [&] { frm.MenuItem2Click(); }, [] {}));
    EXPECT_EQ(dialogs_.texts(), QStringList{"请先选择一个时间段！"});
}

TEST_F(SlotEditor, ModifyRenamedToAFreeNameKeepsBoth)
{
    const int old = addSlot({.name = "早操", .zones = {"001"}, .powers = {"001"}});
    TfrmMain &frm = start();
    const QStringList before = content(QString::number(old));
    select(1, "早操");
    ASSERT_TRUE(whileShown(&ed(), [&] { frm.MenuItem2Click(); }, [&] {
        ed().cmbTimeslice->setEditText("新早操");
        // The copy overlaps the original on its outputs: asked first.
        dialogs_.answer(Answer::Ok);
        ed().sbSaveClick(); // then the default answer is Cancel
        ASSERT_EQ(dialogs_.messages.size(), 2u);
        EXPECT_TRUE(dialogs_.messages[0].text.contains("“早操” 08:20-08:40（共用分区001；电源001）"))
            << dialogs_.messages[0].text.toStdString();
        EXPECT_EQ(dialogs_.messages[1].text, "时间段不存在,是否作为新的时间段保存？");
        EXPECT_EQ(dialogs_.messages[1].defaultButton, Answer::Cancel);
        EXPECT_EQ(slotCount(), 1);
        dialogs_.answer(Answer::Ok);
        dialogs_.answer(Answer::Ok);
        ed().sbSaveClick();
    }));
    EXPECT_EQ(content(QString::number(old)), before);
    QStringList renamed = before;
    renamed[0].replace("早操", "新早操");
    EXPECT_EQ(content(idOf("新早操")), renamed);
    EXPECT_EQ(listed(1), QStringList({"早操", "新早操"}));
}

TEST_F(SlotEditor, ModifyRenamedToAnotherSlotsNameReplacesThatSlot)
{
    const int a = addSlot({.name = "甲", .start = "07:00", .end = "07:10", .zones = {"001"}, .powers = {"001"}});
    const int b = addSlot({.name = "乙", .start = "09:00", .end = "09:10", .weekdays = {"星期二"},
                           .zones = {"002"}, .powers = {"002"}});
    TfrmMain &frm = start();
    const QStringList aBefore = content(QString::number(a));
    select(1, "甲");
    ASSERT_TRUE(whileShown(&ed(), [&] { frm.MenuItem2Click(); }, [&] {
        ed().cmbTimeslice->setEditText("乙"); // loads 乙 over the editor
        EXPECT_EQ(ed().dtstart->time(), QTime(9, 0));
        ed().dtend->setTime(QTime(9, 30));
        dialogs_.answer(Answer::Ok);
        ed().sbSaveClick();
        EXPECT_EQ(dialogs_.messages.at(0).text, "确实要修改吗？");
    }));
    EXPECT_EQ(content(QString::number(a)), aBefore);
    EXPECT_EQ(rowsOf(QString::number(b)), 0);
    const QString replaced = idOf("乙");
    EXPECT_EQ(content(replaced).mid(0, 2), QStringList({"设置|乙|01|09:00|09:30|否", "星期|星期二"}));
    EXPECT_EQ(slotCount(), 2);
}

TEST_F(SlotEditor, CancelAtTheModifyQuestionChangesNothing)
{
    addSlot({.name = "早操", .zones = {"001"}, .powers = {"001"}});
    TfrmMain &frm = start();
    const QStringList before = everything();
    select(1, "早操");
    ASSERT_TRUE(whileShown(&ed(), [&] { frm.MenuItem2Click(); }, [&] {
        ed().dtend->setTime(QTime(9, 0));
        dialogs_.answer(Answer::Cancel);
        ed().sbSaveClick();
        EXPECT_TRUE(ed().isVisible());
    }));
    EXPECT_EQ(everything(), before);
    // Closed without a save: no sync question.
    EXPECT_EQ(dialogs_.texts(), QStringList{"确实要修改吗？"});
}

TEST_F(SlotEditor, SyncIsOfferedOnceAfterASaveHoweverTheWindowCloses)
{
    TfrmMain &frm = start();
    struct Case {
        const char *how;
        std::function<void()> close;
    };
    const std::vector<Case> cases = {
        {"取消", [&] { ed().SpeedButton5->click(); }},
        {"close", [&] { ed().close(); }},
        {"Esc", [&] { ed().reject(); }},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        // Without a save nothing is asked.
        dialogs_.messages.clear();
        ASSERT_TRUE(whileShown(&ed(), [&] { frm.MenuItem1Click(); }, c.close));
        EXPECT_TRUE(dialogs_.messages.empty());

        dialogs_.messages.clear();
        ASSERT_TRUE(whileShown(&ed(), [&] { frm.MenuItem1Click(); }, [&] {
            fill(QStringLiteral("段%1").arg(++n));
            // Each slot on outputs of its own: no overlap to ask about.
            check(ed().clbFQ, {QStringLiteral("00%1").arg(n)});
            check(ed().clbPower, {QStringLiteral("00%1").arg(n)});
            dialogs_.answer(Answer::Ok);
            dialogs_.answer(Answer::Ok); // add another: the window stays
            ed().sbSaveClick();
            EXPECT_TRUE(ed().isVisible());
            // Reset for the next slot.
            EXPECT_EQ(ed().cmbTimeslice->currentText(), "");
            EXPECT_EQ(ed().cmbExe->currentText(), "01:程序01号");
            EXPECT_EQ(ed().cmbTimeslice->count(), n);
            dialogs_.answer(Answer::Cancel); // no sync
            c.close();
        }));
        EXPECT_EQ(dialogs_.texts(), QStringList({"确实要新增吗？", "新增完成,继续新增吗？",
                                                 "程序被更新，是否立即同步到主机？"}));
        EXPECT_EQ(dialogs_.messages.back().defaultButton, Answer::Cancel);
    }
    EXPECT_EQ(line_.readAll(), QByteArray());
}

TEST_F(SlotEditor, SyncAfterClosingSendsTheShownProgram)
{
    addSlot({.program = "02", .name = "别的"});
    TfrmMain &frm = start();
    ASSERT_TRUE(whileShown(&ed(), [&] { frm.MenuItem1Click(); }, [&] {
        fill("早操");
        check(ed().clbWeek, {"星期一", "星期二"});
        setItem("03", "101");
        ed().cmbinput[0]->setCurrentText("03");
        dialogs_.answer(Answer::Ok);     // add
        dialogs_.answer(Answer::Cancel); // no more: closes
        dialogs_.answer(Answer::Ok);     // sync
        ed().sbSaveClick();
    }));
    EXPECT_EQ(dialogs_.texts(), QStringList({"确实要新增吗？", "新增完成,继续新增吗？", "程序被更新，是否立即同步到主机？",
                                             "同步可能需要较长时间，请耐心等待！", "同步01程序到主机成功！"}));
    EXPECT_EQ(line_.readAll(), "F01\rB0112C08200840F03105101" + QByteArray("00000000").repeated(15) + "G001002H001\r");
    // No pause or resume of a running program around it: F, its wait, one frame.
    EXPECT_EQ(pauses_.total(), 500 + 2000 + 500 + 3000);
}

TEST_F(SlotEditor, ANewSlotForTodayOfTheRunningProgramIsMarkedAtOnce)
{
    dm1->ExecADO1("UPDATE 程序设置 SET 状态 = '1' WHERE ID = '01'");
    start();
    ASSERT_EQ(RunningExeID, "01");
    ed().OpenForAdd();
    fill("今天");
    check(ed().clbWeek, {"星期一"});
    dialogs_.answer(Answer::Ok);
    dialogs_.answer(Answer::Ok);
    ed().sbSaveClick();
    fill("明天");
    check(ed().clbWeek, {"星期二"});
    dialogs_.answer(Answer::Ok);
    dialogs_.answer(Answer::Ok);
    ed().sbSaveClick();
    EXPECT_EQ(db_.scalar("SELECT 状态 FROM 程序段设置 WHERE ID = ?", {idOf("今天").toLongLong()}), "1");
    EXPECT_EQ(db_.scalar("SELECT 状态 FROM 程序段设置 WHERE ID = ?", {idOf("明天").toLongLong()}), "0");
}

TEST_F(SlotEditor, AFailedSaveLeavesNothingBehindAndShowsTheError)
{
    TfrmMain &frm = start();
    const QStringList before = everything();
    dm1->connection().exec("CREATE TEMP TRIGGER fail BEFORE INSERT ON 程序段电源 BEGIN SELECT RAISE(ABORT, 'injected'); END",
                           {});
    ed().OpenForAdd();
    fill("早操");
    dialogs_.chooseNext({"/m/a.mp3"});
    ed().SpeedButton1Click();
    dialogs_.answer(Answer::Ok);
    ed().sbSaveClick();
    ASSERT_EQ(dialogs_.messages.size(), 2u);
    EXPECT_EQ(dialogs_.messages[1].icon, Icon::Critical);
    // A Chinese sentence, the database's own words as its detail.
    EXPECT_TRUE(dialogs_.messages[1].text.startsWith("数据库操作失败"));
    EXPECT_TRUE(dialogs_.messages[1].detail.contains("injected"));
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(frm.pb->value(), 0);
    // The editor keeps what was entered, and no sync is offered.
    EXPECT_EQ(ed().cmbTimeslice->currentText(), "早操");
    EXPECT_FALSE(ed().ExeChanged);
}

TEST_F(SlotEditor, AFailedModifyKeepsTheOldSlot)
{
    addSlot({.name = "早操", .zones = {"001"}, .powers = {"001"}, .playlist = {"/m/a.mp3"}});
    start();
    const QStringList before = everything();
    dm1->connection().exec("CREATE TEMP TRIGGER fail BEFORE INSERT ON 程序段电源 BEGIN SELECT RAISE(ABORT, 'injected'); END",
                           {});
    ed().OpenForModify("早操");
    ed().dtend->setTime(QTime(9, 0));
    dialogs_.answer(Answer::Ok);
    ed().sbSaveClick();
    EXPECT_EQ(dialogs_.messages.back().icon, Icon::Critical);
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(listed(1), QStringList{"早操"});
}

} // namespace


// A slot that would drive the same outputs as another at the same time is
// named and saved only when the operator says so; one on other outputs is
// saved without the question.
TEST_F(SlotEditor, AnOverlappingSlotOnASharedOutputIsNamedBeforeSaving)
{
    addSlot({.name = "早操", .start = "08:00", .end = "08:30", .weekdays = {"星期一"}, .zones = {"002"}});
    start();
    ed().OpenForAdd();
    fill("广播");
    check(ed().clbWeek, {});
    ed().clbWeek->item(0)->setCheckState(Qt::Checked); // 星期一
    ed().sbSaveClick(); // the default answer is Cancel
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    // It names the slot, its time and only what both drive.
    EXPECT_EQ(dialogs_.messages[0].text,
              "该时间段与以下时间段时间重叠，并共用同一输出，主机和电脑会重复驱动它们！\n\n"
              "“早操” 08:00-08:30（共用分区002）\n\n仍要保存吗？");
    EXPECT_EQ(dialogs_.messages[0].defaultButton, Answer::Cancel);
    EXPECT_EQ(slotCount(), 1);

    dialogs_.messages.clear();
    check(ed().clbFQ, {"003"});
    check(ed().clbPower, {"001"});
    dialogs_.answer(Answer::Ok); // 确实要新增吗？
    dialogs_.answer(Answer::Cancel); // 继续新增
    ed().sbSaveClick();
    EXPECT_EQ(dialogs_.texts(), (QStringList{"确实要新增吗？", "新增完成,继续新增吗？", "程序被更新，是否立即同步到主机？"}));
    EXPECT_EQ(slotCount(), 2);
}
