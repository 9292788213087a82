#include "control/channelcommands.h"
#include "control/channelrules.h"
#include "controlfixture.h"
#include "common/progress.h"
#include "common/settings.h"
#include "data/ids.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;

namespace {

TEST(ChannelRules, RoutableInputs)
{
    struct Case {
        const char *text;
        bool routable;
    };
    const Case cases[] = {
        {"00", true},  {"05", true},   {"16", true},   {"17", false}, {"99", false},
        {"1", false},  {"", false},    {"0a", false},  {" 1", false}, {"001", false},
        {"-1", false}, {"１２", false}, {"+1", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isRoutableInput(QString::fromUtf8(c.text)), c.routable) << c.text;
}

TEST(ChannelRules, VolumeTextIsTheMagnitudeInTwoDigits)
{
    const std::pair<int, const char *> cases[] = {{0, "00"}, {-7, "07"}, {-20, "20"}, {-79, "79"}};
    for (const auto &[position, text] : cases)
        EXPECT_EQ(volumeText(position), text) << position;
}

class ChannelWindow : public ControlTest {
protected:
    QComboBox *box(int output) { return frm_.cmbinput[output - 1]; }
    TfrmChangeChunnelNow frm_;
};

TEST_F(ChannelWindow, StartsWithEveryBoxAtNoneAndItsLabel)
{
    for (int output = 1; output <= 16; ++output) {
        EXPECT_EQ(box(output)->objectName(), "cmbinput" + Id2(output));
        EXPECT_EQ(box(output)->currentText(), "00");
        EXPECT_EQ(box(output)->count(), 17);
        EXPECT_EQ(frm_.outputLabels[output - 1]->text(), "输出到 " + Id2(output));
    }
    EXPECT_EQ(frm_.windowTitle(), "通道切换");
    EXPECT_EQ(frm_.size(), QSize(525, 327));
    EXPECT_EQ(frm_.rgItems->buttons().size(), 17);
    EXPECT_EQ(frm_.Label30->text(), "请注意:此处的\"00\"表示关闭!");
}

TEST_F(ChannelWindow, ChoosingAnItemRoutesIt)
{
    // Choosing "05" for output 03 from the list.
    box(3)->setCurrentIndex(5);
    emit box(3)->activated(5);
    EXPECT_EQ(sent(), QStringList{"J0503"});
    EXPECT_EQ(host_.state().route[2], 5);
    // The arrow key picks the next item, which is a choice too.
    QTest::keyClick(box(3), Qt::Key_Down);
    EXPECT_EQ(box(3)->currentText(), "06");
    EXPECT_EQ(sent(), QStringList{"J0603"});
    // Nothing is stored or logged.
    EXPECT_TRUE(logTexts().isEmpty());
    EXPECT_EQ(pauses_.waits(), (std::vector<int>{500, 500}));
}

TEST_F(ChannelWindow, AHalfTypedInputSendsNothingAndStays)
{
    QLineEdit *edit = box(3)->lineEdit();
    edit->selectAll();
    QTest::keyClick(edit, '1');
    EXPECT_EQ(box(3)->currentText(), "1");
    EXPECT_TRUE(sent().isEmpty());
    QTest::keyClick(edit, '2');
    EXPECT_EQ(box(3)->currentText(), "12");
    EXPECT_EQ(sent(), QStringList{"J1203"});
    // A third digit does not fit.
    QTest::keyClick(edit, '3');
    EXPECT_EQ(box(3)->currentText(), "12");
    EXPECT_TRUE(sent().isEmpty());
    // Numbers past the last input and other text are not sent either.
    for (const char *text : {"17", "9", "a1"}) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
        EXPECT_EQ(box(3)->currentText(), text);
    }
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(pauses_.waits().size(), 1u);
}

// A box left half-typed shows its output's routing again, as the host
// holds it: when the operator leaves it, and when the window closes.
TEST_F(ChannelWindow, ALeftHalfTypedInputShowsTheRoutingAgain)
{
    box(3)->setCurrentIndex(5);
    emit box(3)->activated(5);
    frm_.showInput(4, "09");
    EXPECT_EQ(sent(), QStringList{"J0503"});
    QLineEdit *edit = box(3)->lineEdit();
    for (const char *text : {"1", "17", "a"}) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
        EXPECT_EQ(box(3)->currentText(), text);
        emit edit->editingFinished();
        EXPECT_EQ(box(3)->currentText(), "05") << text;
    }
    edit->selectAll();
    QTest::keyClicks(edit, "2");
    box(4)->lineEdit()->selectAll();
    QTest::keyClicks(box(4)->lineEdit(), "1");
    frm_.show();
    frm_.hide();
    EXPECT_EQ(box(3)->currentText(), "05");
    EXPECT_EQ(box(4)->currentText(), "09");
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(host_.state().route[2], 5);
}

TEST_F(ChannelWindow, QuickChoiceOfNoneClosesEveryOutputInOrder)
{
    for (int output = 1; output <= 16; ++output)
        frm_.showInput(output, "07");
    ProgressRecorder progress;
    frm_.rgItems->button(0)->click();

    QStringList expected;
    for (int output = 1; output <= 16; ++output) {
        expected << "J00" + Id2(output);
        EXPECT_EQ(box(output)->currentText(), "00");
    }
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(pauses_.total(), 16 * 500);
    std::vector<int> steps;
    for (int p = 25; p <= 95; p += 5)
        steps.push_back(p);
    steps.push_back(100);
    steps.push_back(0);
    EXPECT_EQ(progress.values, steps);
    EXPECT_FALSE(progress.bar().isTextVisible());
}

// The eight seconds of a quick choice say on the bar which output goes.
TEST_F(ChannelWindow, QuickChoiceShowsWhichOutputItSwitches)
{
    ProgressRecorder progress;
    struct TextAtWaits : Pauser {
        explicit TextAtWaits(QProgressBar &b) : bar(b) {}
        void pause(int) override { seen << (bar.isTextVisible() ? bar.format() : QString()); }
        QProgressBar &bar;
        QStringList seen;
    } texts(progress.bar());
    setPauser(&texts);
    frm_.rgItems->button(0)->click();
    setPauser(&pauses_);
    QStringList expected;
    for (int output = 1; output <= 16; ++output)
        expected << QStringLiteral("正在切换第 %1/16 路输出").arg(output);
    EXPECT_EQ(texts.seen, expected);
    EXPECT_FALSE(progress.bar().isTextVisible());
}

TEST_F(ChannelWindow, OtherCodeShowsWithoutSendingOrRoutesThroughTheHandler)
{
    OutputBoxes &boxes = frm_;
    boxes.showInput(4, "09");
    EXPECT_EQ(boxes.inputText(4), "09");
    EXPECT_EQ(box(4)->currentText(), "09");
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_TRUE(pauses_.waits().empty());

    boxes.routeInput(2, "05");
    EXPECT_EQ(box(2)->currentText(), "05");
    EXPECT_EQ(sent(), QStringList{"J0502"});
    // Shown as set, but not sent when the host would misread it.
    boxes.routeInput(2, "5");
    EXPECT_EQ(boxes.inputText(2), "5");
    EXPECT_TRUE(sent().isEmpty());
    // Outputs outside 1 … 16 are left alone.
    boxes.routeInput(17, "01");
    boxes.showInput(0, "01");
    EXPECT_TRUE(sent().isEmpty());
}

// A line that breaks is closed like a hang-up: the quick choice goes on as
// on a closed port, with no error box, and the bar ends where it always does.
TEST_F(ChannelWindow, ALineThatBreaksDuringTheQuickChoiceLeavesNoErrorBox)
{
    line_.closeMaster();
    ProgressRecorder progress;
    setProgress(50);
    frm_.rgItems->button(3)->click();
    EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.texts().join(QChar(10)).toStdString();
    ASSERT_FALSE(progress.values.empty());
    EXPECT_EQ(progress.values.back(), 0);
    EXPECT_NE(std::find(progress.values.begin(), progress.values.end(), 100), progress.values.end());
}

class VolumeWindow : public ControlTest {
protected:
    QSlider *slider(int channel) { return frm_.tb[channel - 1]; }
    QString stored(const QString &channel) { return db_.scalar("SELECT 音量 FROM 音量控制器 WHERE ID = ?", {channel}); }
    TfrmSetVol frm_;
};

TEST_F(VolumeWindow, StartsAtMinusTwentyWithItsLabels)
{
    for (int c = 1; c <= 16; ++c) {
        EXPECT_EQ(slider(c)->objectName(), "tb" + Id2(c));
        EXPECT_EQ(slider(c)->value(), -20);
        EXPECT_EQ(slider(c)->minimum(), -79);
        EXPECT_EQ(slider(c)->maximum(), 0);
        EXPECT_EQ(frm_.lowLabels[c - 1]->text(), Id2(c) + "通道  -79");
        EXPECT_EQ(frm_.highLabels[c - 1]->text(), "0");
    }
    EXPECT_EQ(frm_.size(), QSize(438, 413));
    EXPECT_EQ(frm_.windowTitle(), "音量调节");
}

// Shown, each slider stands where its channel's volume was last set, also
// after a restart; nothing is sent for it.
TEST_F(VolumeWindow, ShowingPutsTheSlidersAtTheStoredVolumes)
{
    db_.dm().ExecADO1("UPDATE 音量控制器 SET 音量 = '27' WHERE ID = '03'");
    db_.dm().ExecADO1("UPDATE 音量控制器 SET 音量 = 'x' WHERE ID = '04'");
    frm_.show();
    settle();
    EXPECT_EQ(slider(3)->value(), -27);
    EXPECT_EQ(slider(1)->value(), -50); // the delivered value
    EXPECT_EQ(slider(4)->value(), -20); // nothing readable stored
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_TRUE(logTexts().isEmpty());
    // Moving on from there sends the next step.
    QTest::keyClick(slider(3), Qt::Key_Right);
    settle();
    EXPECT_EQ(sent(), QStringList{"A0326"});
    frm_.hide();
}

TEST_F(VolumeWindow, TwoKeyPressesSendTwoVolumes)
{
    QTest::keyClick(slider(1), Qt::Key_Right);
    settle();
    QTest::keyClick(slider(1), Qt::Key_Right);
    settle();
    EXPECT_EQ(slider(1)->value(), -18);
    EXPECT_EQ(sent(), (QStringList{"A0119", "A0118"}));
    EXPECT_EQ(stored("01"), "18");
    EXPECT_EQ(logTexts(), (QStringList{"改变通道01的音量为19", "改变通道01的音量为18"}));
    EXPECT_EQ(host_.state().volume[0], 18);
}

TEST_F(VolumeWindow, TheEndsOfTheScale)
{
    slider(16)->setValue(0);
    settle();
    slider(5)->setValue(-79);
    settle();
    EXPECT_EQ(sent(), (QStringList{"A1600", "A0579"}));
    EXPECT_EQ(stored("16"), "00");
    EXPECT_EQ(stored("05"), "79");
}

TEST_F(VolumeWindow, ADragSendsOnlyTheLatestPositionAfterEachSend)
{
    // The moves of a drag queue up behind the first send; the host and the
    // table end at the last position, one log row per command sent.
    slider(1)->setSliderDown(true);
    for (int position = -21; position >= -30; --position)
        slider(1)->setValue(position);
    // Another slider is not held up by the first.
    slider(2)->setValue(-5);
    settle();
    slider(1)->setSliderDown(false);
    settle();
    EXPECT_EQ(sent(), (QStringList{"A0121", "A0205", "A0130"}));
    EXPECT_EQ(stored("01"), "30");
    EXPECT_EQ(logTexts(), (QStringList{"改变通道01的音量为21", "改变通道02的音量为05", "改变通道01的音量为30"}));
    EXPECT_EQ(host_.state().volume[0], 30);
    EXPECT_EQ(pauses_.waits().size(), 3u);

    // A drag that comes back to where it was sent needs no other command.
    slider(1)->setValue(-31);
    slider(1)->setValue(-30);
    slider(1)->setValue(-31);
    settle();
    EXPECT_EQ(sent(), QStringList{"A0131"});
}

class MonitorWindow : public ControlTest {
protected:
    QToolButton *button(int id) { return frm_.Hear[id - 1]; }
    QString state(const char *id) { return db_.scalar("SELECT 状态 FROM 监听设置 WHERE ID = ?", {id}); }
    bool showsOpen(int id) { return button(id)->icon().pixmap(32).toImage() == frm_.ImgOpen->pixmap().toImage(); }
    bool showsClosed(int id) { return button(id)->icon().pixmap(32).toImage() == frm_.ImgClose->pixmap().toImage(); }
    TfrmHear frm_;
};

TEST_F(MonitorWindow, ShowingReadsCaptionsAndStates)
{
    dm1->ExecADO1("UPDATE 监听设置 SET 监听名称 = '门厅' WHERE ID = '05'");
    dm1->ExecADO1("UPDATE 监听设置 SET 状态 = '1' WHERE ID = '09'");
    ProgressRecorder progress;
    frm_.FormShow();
    EXPECT_EQ(button(5)->text(), "门厅");
    EXPECT_EQ(button(1)->text(), "监听01");
    EXPECT_TRUE(showsOpen(9));
    EXPECT_TRUE(showsClosed(1));
    std::vector<int> steps;
    for (int p = 6; p <= 96; p += 6)
        steps.push_back(p);
    steps.push_back(100);
    steps.push_back(0);
    EXPECT_EQ(progress.values, steps);
    EXPECT_EQ(button(16)->objectName(), "Hear16");
    EXPECT_EQ(button(16)->size(), QSize(120, 62));
    EXPECT_EQ(frm_.size(), QSize(565, 394));

    // A state other than "0" or "1" keeps the picture.
    dm1->ExecADO1("UPDATE 监听设置 SET 状态 = '2' WHERE ID = '09'");
    frm_.FormShow();
    EXPECT_TRUE(showsOpen(9));
}

TEST_F(MonitorWindow, OnlyOneChannelIsOnAndTheOtherGetsNoG)
{
    frm_.FormShow();
    button(3)->click();
    EXPECT_EQ(sent(), QStringList{"C03"});
    EXPECT_EQ(state("03"), "1");
    EXPECT_TRUE(showsOpen(3));

    button(7)->click();
    EXPECT_EQ(sent(), QStringList{"C07"});
    EXPECT_EQ(state("07"), "1");
    EXPECT_EQ(state("03"), "0");
    EXPECT_TRUE(showsClosed(3));
    EXPECT_TRUE(showsOpen(7));
    EXPECT_FALSE(host_.state().monitor[2]);
    EXPECT_TRUE(host_.state().monitor[6]);

    button(7)->click();
    EXPECT_EQ(sent(), QStringList{"G07"});
    EXPECT_EQ(db_.count("SELECT ID FROM 监听设置 WHERE 状态 <> '0'"), 0);
    EXPECT_TRUE(showsClosed(7));
    EXPECT_EQ(logTexts(), (QStringList{"开监听:03", "开监听:07", "关监听:07"}));
}

// Reads the monitor states over a second connection while each command is
// on its way: they must already be committed.
class CommittedStates : public Pauser {
public:
    explicit CommittedStates(const QString &path) { db_.open(path, DatabasePassword()); }
    void pause(int) override
    {
        QStringList on;
        for (const QStringList &row : db_.query("SELECT ID FROM 监听设置 WHERE 状态 = '1' ORDER BY ID", {}).rows)
            on << row.at(0);
        seen.push_back(on);
    }
    std::vector<QStringList> seen;

private:
    SqliteDb db_;
};

TEST_F(MonitorWindow, TheStatesAreCommittedBeforeTheCommandIsSent)
{
    dm1->ExecADO1("UPDATE 监听设置 SET 状态 = '1' WHERE ID = '03'");
    CommittedStates states(db_.path());
    setPauser(&states);
    button(7)->click();
    button(7)->click();
    setPauser(&pauses_);
    ASSERT_EQ(states.seen.size(), 2u);
    EXPECT_EQ(states.seen[0], QStringList{"07"});
    EXPECT_EQ(states.seen[1], QStringList{});
}

TEST_F(ControlTest, TheWindowsNeedALogin)
{
    LogOut();
    QWidget main;
    ChannelCommands channels(&main);
    channels.N4Click();
    channels.N6Click();
    channels.N41Click();
    channels.N8Click();
    EXPECT_EQ(dialogs_.texts(), QStringList(4, "未登录,请先登录！"));
    EXPECT_FALSE(channels.frmChangeChunnelNow.isVisible());
    EXPECT_FALSE(channels.frmSetVol.isVisible());
    EXPECT_FALSE(channels.frmHear.isVisible());
    EXPECT_FALSE(channels.frmcallNow.isVisible());
}

TEST_F(ControlTest, AnOperatorsRoundAgreesWithTheHost)
{
    QWidget main;
    ChannelCommands channels(&main);
    // Source 05 to output 03.
    channels.frmChangeChunnelNow.cmbinput[2]->lineEdit()->selectAll();
    QTest::keyClicks(channels.frmChangeChunnelNow.cmbinput[2]->lineEdit(), "05");
    // Channel 01 dragged to -30.
    QSlider *tb01 = channels.frmSetVol.tb[0];
    tb01->setSliderDown(true);
    for (int p = -21; p >= -30; --p)
        tb01->setValue(p);
    tb01->setSliderDown(false);
    settle();
    // Monitor 03, then 07.
    channels.frmHear.FormShow();
    channels.frmHear.Hear[2]->click();
    channels.frmHear.Hear[6]->click();

    EXPECT_EQ(sent(), (QStringList{"J0503", "A0121", "A0130", "C03", "C07"}));
    const hostsim::HostState &s = host_.state();
    EXPECT_EQ(s.route[2], 5);
    EXPECT_EQ(s.volume[0], 30);
    for (int m = 0; m < 16; ++m)
        EXPECT_EQ(s.monitor[m], m == 6) << m;
}

} // namespace
