#include "common/clock.h"
#include "common/pause.h"
#include "common/progress.h"
#include "common/state.h"
#include "schedule/frmpctohost.h"
#include "schedule/slotframe.h"
#include "support/ptyline.h"
#include "support/scripteddialogs.h"
#include "support/slots.h"
#include "support/testdb.h"
#include "hostlink/hostlink.h"
#include "hostlink/mscomm.h"
#include "hostsimmodel.h"

#include <gtest/gtest.h>

#include <QProgressBar>
#include <QRadioButton>

#include <thread>

using namespace velmora;
using namespace velmora::test;

namespace {

const QByteArray kIdle = "00000000";

QByteArray idleOutputs(int n) { return kIdle.repeated(n); }

class Sync : public ::testing::Test {
protected:
    void SetUp() override
    {
        setPauser(&pauses_);
        port_.setCommPort(1);
        port_.setPortOpen(true);
        setCommPort(&port_);
        resetConsoleState();
        ShownExeID = "01";
        // Source 03 is a CD player at address 05; 04 an MP3 player without
        // an address.
        dm1->ExecADO1("UPDATE 音源设置 SET 音源类型 = 'CD机', 地址码 = '05' WHERE ID = '03'");
        dm1->ExecADO1("UPDATE 音源设置 SET 音源类型 = 'MP3机', 地址码 = '' WHERE ID = '04'");
    }
    void TearDown() override
    {
        setCommPort(nullptr);
        setPauser(nullptr);
        resetConsoleState();
    }

    SlotPlan example()
    {
        return {.weekdays = {"星期一", "星期二", "星期三", "星期四", "星期五"},
                .zones = {"001", "002"},
                .powers = {"001"},
                .sources = {{"03", "101"}},
                .routing = {"03", "03"}};
    }

    RecordingPauser pauses_;
    PtyLine line_;
    EnvGuard com1_{"VELMORA_COM1", line_.slavePath().toLocal8Bit()};
    TestDb db_;
    TMSComm port_;
    ScriptedDialogs dialogs_;
};

TEST_F(Sync, ExampleFrameByteForByte)
{
    const int slot = addSlot(example());
    TfrmPcToHost::DownLoadTimeSlice(QString::number(slot));
    EXPECT_EQ(line_.readAll(), "B0112345C08200840F" + QByteArray("03105101") + QByteArray("03000101") +
                                   idleOutputs(14) + "G001002H001\r");
}

TEST_F(Sync, FrameCases)
{
    struct Case {
        const char *what;
        SlotPlan slot;
        QByteArray frame;
    };
    const std::vector<Case> cases = {
        {"all outputs closed", {.weekdays = {"星期日"}}, "B017C08200840F" + idleOutputs(16) + "GH\r"},
        {"no weekday at all", {.weekdays = {}, .zones = {"128"}}, "B01C08200840F" + idleOutputs(16) + "G128H\r"},
        {"weekdays in the order read, unknown text ignored",
         {.weekdays = {"星期三", "周一", "星期一"}},
         "B0131C08200840F" + idleOutputs(16) + "GH\r"},
        {"a source without item number, one without address",
         {.weekdays = {"星期一"}, .sources = {{"04", "012"}}, .routing = {"00", "03", "04"}},
         "B011C08200840F" + kIdle + "03105000" + "04200012" + idleOutputs(13) + "GH\r"},
        {"an input repeated after another keeps its item number",
         {.weekdays = {"星期六"},
          .sources = {{"03", "101"}, {"04", "007"}},
          .routing = {"04", "03", "04", "03"},
          .playlist = {"/music/a.mp3"}},
         "B016C08200840F" + QByteArray("04200007") + "03105101" + "04000007" + "03000101" + idleOutputs(12) + "GH\r"},
        {"an unknown source type and the sound card",
         {.weekdays = {"星期一"}, .routing = {"07", "16"}},
         "B011C08200840F" + QByteArray("07000000") + "16300000" + idleOutputs(14) + "GH\r"},
    };
    dm1->ExecADO1("UPDATE 音源设置 SET 音源类型 = '未知' , 地址码 = '' WHERE ID = '07'");
    dm1->ExecADO1("UPDATE 音源设置 SET 音源类型 = 'PC声卡', 地址码 = '' WHERE ID = '16'");
    for (const Case &c : cases) {
        const int slot = addSlot(c.slot);
        EXPECT_EQ(buildSlotFrame(QString::number(slot)).toLatin1(), c.frame) << c.what;
    }
    // "PC声卡" is type 3 in a frame.
    EXPECT_EQ(frameSourceType("PC声卡"), "3");
    EXPECT_EQ(frameSourceType("麦克风"), "5");
    EXPECT_EQ(frameSourceType(""), "0");
}

TEST_F(Sync, ProgressBarEndsAtZero)
{
    QProgressBar bar;
    bar.setRange(0, 100);
    setProgressBar(&bar);
    const int slot = addSlot(example());
    buildSlotFrame(QString::number(slot));
    EXPECT_EQ(bar.value(), 90);
    TfrmPcToHost::DownLoadTimeSlice(QString::number(slot));
    EXPECT_EQ(bar.value(), 0);
    setProgressBar(nullptr);
}

TEST_F(Sync, SyncWhileAProgramRunsPausesAndResumesIt)
{
    RunningExeID = "03";
    addSlot(example());
    addSlot({.name = "二", .start = "09:00", .end = "09:10", .weekdays = {"星期日"}});
    addSlot({.program = "02", .name = "别的程序"});
    TfrmPcToHost frm;
    frm.FormShow();
    EXPECT_EQ(frm.rb->text(), "同步01程序到主机");
    dialogs_.answer(Answer::Ok);
    frm.SpeedButton1Click();

    ASSERT_EQ(dialogs_.messages.size(), 2u);
    EXPECT_EQ(dialogs_.messages[0].text,
              "同步程序根据程序的多少,需要数秒到数分钟的时间,请耐心等待\n\n确实要同步01程序到主机吗？");
    EXPECT_EQ(dialogs_.messages[0].caption, "确认");
    EXPECT_EQ(dialogs_.messages[1].text, "同步完成！");
    const QByteArray sent = line_.readAll();
    EXPECT_TRUE(sent.startsWith("D00\rF01\rB0112345C08200840F"));
    EXPECT_TRUE(sent.contains("\rB017C09000910F"));
    EXPECT_FALSE(sent.contains("F02"));
    EXPECT_TRUE(sent.endsWith("GH\rD03\r"));
    EXPECT_EQ(sent.count('\r'), 5);
    // 1000 after pausing, F and 2000, two slots of 500 + 3 × 1000, two D.
    EXPECT_EQ(pauses_.total(), 500 + 1000 + 500 + 2000 + 2 * (500 + 3000) + 500);
}

TEST_F(Sync, SyncWithNothingRunningSendsNoD)
{
    addSlot(example());
    TfrmPcToHost frm;
    frm.FormShow();
    dialogs_.answer(Answer::Ok);
    frm.SpeedButton1Click();
    const QByteArray sent = line_.readAll();
    EXPECT_TRUE(sent.startsWith("F01\r"));
    EXPECT_FALSE(sent.contains('D'));
    EXPECT_EQ(pauses_.total(), 1000 + 2500 + 3500);
}

TEST_F(Sync, CancelSendsNothing)
{
    addSlot(example());
    TfrmPcToHost frm;
    frm.FormShow();
    dialogs_.answer(Answer::Cancel);
    frm.SpeedButton1Click();
    EXPECT_EQ(line_.readAll(), QByteArray());
    EXPECT_EQ(dialogs_.messages.size(), 1u);
}

TEST_F(Sync, SyncAllClearsSixteenProgramsEachFollowedByItsSlots)
{
    addSlot({.program = "02", .name = "甲", .weekdays = {"星期二"}});
    addSlot({.program = "08", .name = "乙", .weekdays = {"星期三"}});
    TfrmPcToHost frm;
    frm.rbAll->setChecked(true);
    frm.FormShow();
    dialogs_.answer(Answer::Ok);
    frm.SpeedButton1Click();
    EXPECT_TRUE(dialogs_.messages[0].text.endsWith("确实要同步所有程序到主机吗？"));
    QByteArray expected;
    for (int p = 1; p <= 16; ++p) {
        expected += QStringLiteral("F%1\r").arg(p, 2, 10, QChar('0')).toLatin1();
        if (p == 2)
            expected += "B022C08200840F" + idleOutputs(16) + "GH\r";
        if (p == 8)
            expected += "B083C08200840F" + idleOutputs(16) + "GH\r";
    }
    EXPECT_EQ(line_.readAll(), expected);
    EXPECT_EQ(pauses_.total(), 1000 + 16 * 2500 + 2 * 3500);
    // The choice is remembered for the next showing.
    EXPECT_TRUE(frm.rbAll->isChecked());
}

TEST_F(Sync, AMalformedSlotStopsTheSyncBeforeAnythingIsSent)
{
    // A good slot before the bad one: clearing the host's copy and sending
    // only that one would leave the host with part of the program.
    RunningExeID = "01";
    addSlot(example());
    SlotPlan bad = example();
    bad.name = "坏段";
    bad.start = "09:00";
    bad.sources = {{"03", "12"}};
    addSlot(bad);
    addSlot({.name = "之后", .start = "10:00"});
    TfrmPcToHost frm;
    frm.FormShow();
    dialogs_.answer(Answer::Ok);
    frm.SpeedButton1Click();
    EXPECT_EQ(line_.readAll(), QByteArray());
    ASSERT_EQ(dialogs_.messages.size(), 2u);
    EXPECT_EQ(dialogs_.messages[1].caption, "提示");
    EXPECT_TRUE(dialogs_.messages[1].text.contains("程序01"));
    EXPECT_TRUE(dialogs_.messages[1].text.contains("坏段"));
    EXPECT_TRUE(dialogs_.messages[1].text.contains("节目编号"));
    EXPECT_FALSE(dialogs_.texts().contains("同步完成！"));
}

TEST_F(Sync, ABadSlotInAnyProgramStopsSyncAllBeforeAnythingIsSent)
{
    addSlot({.program = "02", .name = "好", .weekdays = {"星期二"}});
    addSlot({.program = "05", .name = "坏", .zones = {"12"}});
    TfrmPcToHost frm;
    frm.rbAll->setChecked(true);
    frm.FormShow();
    dialogs_.answer(Answer::Ok);
    frm.SpeedButton1Click();
    EXPECT_EQ(line_.readAll(), QByteArray());
    EXPECT_TRUE(dialogs_.messages.back().text.contains("程序05"));
}

TEST_F(Sync, TheDownloadAfterAnEditAlsoSendsNothingForABadSlot)
{
    addSlot(example());
    addSlot({.name = "坏", .start = "09:00", .powers = {"01"}});
    EXPECT_FALSE(DownloadShownProgram());
    EXPECT_EQ(line_.readAll(), QByteArray());
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_TRUE(dialogs_.messages[0].text.contains("电源号"));

    dm1->ExecADO1("DELETE FROM 程序段设置 WHERE 段昵称 = '坏'");
    EXPECT_TRUE(DownloadShownProgram());
    EXPECT_TRUE(line_.readAll().startsWith("F01\rB01"));
}

TEST_F(Sync, TheHostIsPacedByRealWaits)
{
    // One program of one slot with the real pauses: "F" and its 500 + 2000
    // ms, the frame and its 500 + 3 x 1000 ms, then the next command.
    addSlot(example());
    setPauser(nullptr);
    std::vector<PtyLine::Chunk> chunks;
    std::thread host([&] { chunks = line_.readChunks(12000, 3); });
    TfrmPcToHost::DownLoadExe("01");
    RunHostProgram("01");
    host.join();

    std::vector<std::pair<QByteArray, std::chrono::steady_clock::time_point>> commands;
    QByteArray pending;
    std::chrono::steady_clock::time_point first;
    for (const auto &c : chunks) {
        for (char ch : c.bytes) {
            if (pending.isEmpty())
                first = c.at;
            pending += ch;
            if (ch == '\r') {
                commands.emplace_back(pending, first);
                pending.clear();
            }
        }
    }
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].first, "F01\r");
    EXPECT_TRUE(commands[1].first.startsWith("B01"));
    EXPECT_EQ(commands[2].first, "D01\r");
    using std::chrono::milliseconds;
    // A little under the nominal waits, for the granularity of the reads.
    EXPECT_GE(commands[1].second - commands[0].second, milliseconds(2450));
    EXPECT_GE(commands[2].second - commands[1].second, milliseconds(3450));
}

TEST_F(Sync, FieldWidthsAreChecked)
{
    struct Case {
        const char *what;
        Sql fix;
    };
    const std::vector<Case> cases = {
        {"address", "UPDATE 音源设置 SET 地址码 = '5' WHERE ID = '03'"},
        {"zone", "UPDATE 程序段分区 SET 分区ID = '1'"},
        {"power", "UPDATE 程序段电源 SET 电源ID = '0001'"},
        {"input", "UPDATE 程序段通道 SET 音源ID = '3' WHERE 功放ID = '01'"},
        {"item", "UPDATE 程序段音源 SET 节目编号 = ''"},
        {"start", "UPDATE 程序段设置 SET 开始时间 = '8点'"},
        {"full-width digits", "UPDATE 音源设置 SET 地址码 = '０５' WHERE ID = '03'"},
        {"a character that is not a digit", "UPDATE 程序段音源 SET 节目编号 = '1不1'"},
    };
    for (const Case &c : cases) {
        dm1->ExecADO1("DELETE FROM 程序段设置");
        const int slot = addSlot(example());
        dm1->ExecADO1(c.fix);
        EXPECT_THROW(buildSlotFrame(QString::number(slot)), SlotFrameError) << c.what;
        dm1->ExecADO1("UPDATE 音源设置 SET 地址码 = '05' WHERE ID = '03'");
    }
}

} // namespace

namespace {

TEST_F(Sync, TheSimulatedHostAcceptsEveryFrameOfAFullSync)
{
    RunningExeID = "02";
    addSlot(example());
    addSlot({.program = "02",
             .name = "午",
             .start = "12:00",
             .end = "12:30",
             .weekdays = {"星期六", "星期日"},
             .zones = {"128"},
             .sources = {{"04", "999"}, {"03", "001"}},
             .routing = {"04", "04", "03", "00", "04"}});
    addSlot({.program = "08", .name = "空", .weekdays = {}});
    TfrmPcToHost frm;
    frm.rbAll->setChecked(true);
    frm.FormShow();
    dialogs_.answer(Answer::Ok);
    frm.SpeedButton1Click();

    hostsim::CommandSplitter splitter;
    hostsim::HostModel host;
    const auto commands = splitter.feed(line_.readAll(), 0);
    ASSERT_EQ(commands.size(), 1 + 16 + 3 + 1);
    for (const auto &c : commands) {
        const hostsim::Verdict v = host.apply(c.bytes, 0);
        EXPECT_TRUE(v.ok) << c.bytes.toStdString() << ": " << v.error.toStdString();
    }
    EXPECT_TRUE(splitter.pending().isEmpty());
    EXPECT_EQ(host.state().running, 2);
    ASSERT_EQ(host.state().programs.at(1).size(), 1u);
    EXPECT_EQ(host.state().programs.at(1)[0].weekdays, "12345");
    ASSERT_EQ(host.state().programs.at(2).size(), 1u);
    const hostsim::SlotFrame &noon = host.state().programs.at(2)[0];
    EXPECT_EQ(noon.weekdays, "67");
    EXPECT_EQ(noon.start, "1200");
    EXPECT_EQ(noon.outputs[0].type, "2");
    EXPECT_EQ(noon.outputs[1].type, "0");
    EXPECT_EQ(noon.outputs[1].item, "999");
    EXPECT_EQ(noon.outputs[2].address, "05");
    EXPECT_EQ(noon.zones, QStringList{"128"});
    EXPECT_EQ(host.state().programs.at(8)[0].weekdays, "");
}

} // namespace
