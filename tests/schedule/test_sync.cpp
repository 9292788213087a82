// The download to the host without any window: the frames, the "F" clears,
// the pauses and progress steps between them, the sync of one or all
// programs around a running one, and the offer to sync after an edit.
#include "common/pause.h"
#include "common/progress.h"
#include "common/state.h"
#include "data/dm.h"
#include "data/ids.h"
#include "hostlink/hostlink.h"
#include "hostlink/mscomm.h"
#include "hostsimmodel.h"
#include "schedule/download.h"
#include "schedule/slotframe.h"
#include "schedule/slotstore.h"
#include "support/ptyline.h"
#include "support/scripteddialogs.h"
#include "support/slots.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace velmora;
using namespace velmora::test;

namespace {

const QByteArray kIdle = "00000000";

QByteArray idleOutputs(int n) { return kIdle.repeated(n); }

// Progress values, texts and waits in the order they happen ("p10",
// "t第 1/1 个程序", "w1000"), with a hook that runs at each wait.
class StepLog : public ProgressView, public Pauser {
public:
    StepLog()
    {
        setProgressView(this);
        setPauser(this);
    }
    ~StepLog() override
    {
        setProgressView(nullptr);
        setPauser(nullptr);
    }
    int value() const override { return value_; }
    void setValue(int position) override
    {
        value_ = position;
        steps << QStringLiteral("p%1").arg(position);
    }
    void setText(const QString &text) override { steps << "t" + text; }
    void setMaximum(int maximum) override { maximums.push_back(maximum); }
    void pause(int ms) override
    {
        steps << QStringLiteral("w%1").arg(ms);
        if (onPause)
            onPause(ms);
    }

    QStringList steps;
    std::vector<int> maximums;
    std::function<void(int)> onPause;

private:
    int value_ = 0;
};

// The commands that arrived, each with the moment its first byte did.
std::vector<std::pair<QByteArray, std::chrono::steady_clock::time_point>>
commandsOf(const std::vector<PtyLine::Chunk> &chunks)
{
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
    return commands;
}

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
    DownLoadTimeSlice(QString::number(slot));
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
        EXPECT_EQ(slotFrame(QString::number(slot)).toLatin1(), c.frame) << c.what;
    }
    // "PC声卡" is type 3 in a frame.
    EXPECT_EQ(frameSourceType("PC声卡"), "3");
    EXPECT_EQ(frameSourceType("麦克风"), "5");
    EXPECT_EQ(frameSourceType(""), "0");
}

// The builder takes values only: no database, no progress bar.
TEST(SlotFrame, IsBuiltFromValuesAlone)
{
    SlotFrameRows slot;
    slot.program = "07";
    slot.name = "午";
    slot.start = "9:05";
    slot.end = "12:30:59";
    slot.weekdays = {"星期日", "星期六"};
    slot.routing = {{"01", "02"}, {"02", "05"}, {"03", "02"}, {"04", "00"}};
    for (int out = 5; out <= 16; ++out)
        slot.routing.emplace_back(Id2(out), "00");
    // Only the first row of a source counts.
    slot.items = {{"02", "115"}, {"02", "999"}, {"05", "003"}};
    // A row under "00" is what a repeated input is described by.
    slot.sources = {{"02", {"收音机", "12"}}, {"05", {"麦克风", ""}}, {"00", {"CD机", "09"}}};
    slot.zones = {"003", "128"};
    slot.powers = {"016"};
    EXPECT_EQ(buildSlotFrame(slot), "B0776C09051230F"
                                     "02412115"
                                     "05500003"
                                     "02109115"
                                     + QString("00109000").repeated(13) + "G003128H016\r");

    struct Bad {
        const char *what;
        std::function<void(SlotFrameRows &)> spoil;
        const char *named;
    };
    const std::vector<Bad> bad = {
        {"program", [](SlotFrameRows &s) { s.program = "7"; }, "程序号"},
        {"end", [](SlotFrameRows &s) { s.end = "25:00"; }, "结束时间"},
        {"routing", [](SlotFrameRows &s) { s.routing[1].second = "5"; }, "输出02的音源号"},
        {"address", [](SlotFrameRows &s) { s.sources["02"].second = "123"; }, "音源02的地址码"},
        {"item", [](SlotFrameRows &s) { s.items[0].second = "15"; }, "音源02的节目编号"},
        {"power", [](SlotFrameRows &s) { s.powers = {"16"}; }, "电源号"},
        // Of the right width, out of the host's range.
        {"program 09", [](SlotFrameRows &s) { s.program = "09"; }, "程序号(09，应为01至08)"},
        {"program 00", [](SlotFrameRows &s) { s.program = "00"; }, "程序号(00，应为01至08)"},
        {"input 17", [](SlotFrameRows &s) { s.routing[4].second = "17"; }, "输出05的音源号(17，应为00至16)"},
        {"address 17", [](SlotFrameRows &s) { s.sources["05"].second = "17"; }, "音源05的地址码(17，应为00至16)"},
        {"zone 999", [](SlotFrameRows &s) { s.zones << "999"; }, "分区号(999，应为001至128)"},
        {"zone 000", [](SlotFrameRows &s) { s.zones = {"000"}; }, "分区号(000，应为001至128)"},
        {"power 129", [](SlotFrameRows &s) { s.powers = {"129"}; }, "电源号(129，应为001至128)"},
        {"fifteen outputs", [](SlotFrameRows &s) { s.routing.pop_back(); }, "输出通道数(15，应为16)"},
        {"seventeen outputs", [](SlotFrameRows &s) { s.routing.emplace_back("17", "00"); }, "输出通道数(17，应为16)"},
        {"an output twice",
         [](SlotFrameRows &s) { s.routing[2].first = "02"; },
         "输出号(02，应为03)"},
        {"a weekday twice", [](SlotFrameRows &s) { s.weekdays << "星期日"; }, "星期(星期日重复)"},
    };
    for (const Bad &b : bad) {
        SlotFrameRows spoilt = slot;
        b.spoil(spoilt);
        try {
            buildSlotFrame(spoilt);
            ADD_FAILURE() << b.what;
        } catch (const SlotFrameError &e) {
            const QString text = QString::fromStdString(e.what());
            EXPECT_TRUE(text.startsWith("程序") && text.contains("“午”") && text.contains(b.named))
                << b.what << ": " << e.what();
        }
    }
}

TEST_F(Sync, TheStoreReadsWhatAFrameIsMadeOf)
{
    SlotPlan plan = example();
    plan.weekdays = {"星期五", "星期一"};
    plan.zones = {"002", "001"};
    const QString id = QString::number(addSlot(plan));
    const SlotFrameRows rows = SlotStore().frameRows(id);
    EXPECT_EQ(rows.program, "01");
    EXPECT_EQ(rows.name, "早操");
    EXPECT_EQ(rows.start, "08:20");
    EXPECT_EQ(rows.end, "08:40");
    EXPECT_EQ(rows.weekdays, QStringList({"星期五", "星期一"}));
    ASSERT_EQ(rows.routing.size(), 16u);
    EXPECT_EQ(rows.routing[0], std::pair(QString("01"), QString("03")));
    EXPECT_EQ(rows.routing[15], std::pair(QString("16"), QString("00")));
    EXPECT_EQ(rows.items, (std::vector<std::pair<QString, QString>>{{"03", "101"}}));
    EXPECT_EQ(rows.sources.size(), 16u);
    EXPECT_EQ(rows.sources.at("03"), std::pair(QString("CD机"), QString("05")));
    EXPECT_EQ(rows.zones, QStringList({"002", "001"}));
    EXPECT_EQ(rows.powers, QStringList{"001"});

    // Routing rows come by output, whatever order they were written in.
    dm1->ExecADO1("DELETE FROM 程序段通道 WHERE 程序段ID = ? AND 功放ID = '02'", {id});
    dm1->ExecADO1("INSERT INTO 程序段通道 (程序段ID, 功放ID, 音源ID) VALUES (?, '02', '04')", {id});
    EXPECT_EQ(SlotStore().frameRows(id).routing[1], std::pair(QString("02"), QString("04")));

    // A slot that is gone has nothing, and makes no frame.
    const SlotFrameRows none = SlotStore().frameRows("999");
    EXPECT_TRUE(none.program.isEmpty() && none.weekdays.isEmpty() && none.routing.empty() && none.zones.isEmpty());
    EXPECT_THROW(slotFrame("999"), SlotFrameError);
}

TEST_F(Sync, ADownloadShowsWhichProgramAndSlotItSendsAndABarOverTheWhole)
{
    addSlot(example());
    addSlot({.name = "二", .start = "09:00"});
    addSlot({.program = "03", .name = "三"});
    StepLog log;
    EXPECT_EQ(syncPrograms({"01", "02", "03"}, "05"), SyncOutcome::Done);

    QStringList texts;
    for (const QString &step : log.steps)
        if (step.startsWith('t') && (texts.isEmpty() || texts.back() != step))
            texts << step;
    EXPECT_EQ(texts, QStringList({"t第 1/3 个程序", "t第 1/3 个程序  第 1/2 个时间段", "t第 1/3 个程序  第 2/2 个时间段",
                                  "t第 2/3 个程序", "t第 3/3 个程序", "t第 3/3 个程序  第 1/1 个时间段", "t"}));
    EXPECT_EQ(log.maximums, (std::vector<int>{1000, 100}));

    // After every send and wait of the download the bar stands further on,
    // at its share of the planned time: full after the last wait, then 0
    // with the text gone. The "D05" that resumes the program comes after.
    const qsizetype end = log.steps.lastIndexOf("t");
    ASSERT_GT(end, 0);
    int last = 0;
    int waits = 0;
    for (qsizetype i = 0; i + 1 < end; ++i) {
        if (!log.steps[i].startsWith('w'))
            continue;
        ++waits;
        ASSERT_TRUE(log.steps[i + 1].startsWith('p')) << i;
        const int at = log.steps[i + 1].mid(1).toInt();
        EXPECT_GT(at, last) << log.steps.mid(i - 2, 4).join(' ').toStdString();
        last = at;
    }
    // D00 and 1000, three F and 2000, three frames and 3 × 1000.
    EXPECT_EQ(waits, 2 + 3 * 2 + 3 * 4);
    EXPECT_EQ(last, 1000);
    EXPECT_EQ(log.steps.mid(end - 1, 3), QStringList({"p1000", "t", "p0"}));
    EXPECT_EQ(log.steps.back(), "w500");
    // 500 and 1500 ms of 19500 planned have gone after "D00" and its wait.
    EXPECT_EQ(log.steps.mid(0, 5), QStringList({"t第 1/3 个程序", "w500", "p25", "w1000", "p76"}));
}

// The cancel between programs: the host gets exactly what a download of the
// programs sent so far gets, with the same waits, and the running program
// again.
TEST_F(Sync, ACancelBetweenProgramsLeavesTheHostWithWholeProgramsAndRunsTheProgramAgain)
{
    addSlot(example());
    addSlot({.program = "02", .name = "甲", .weekdays = {"星期二"}});
    addSlot({.program = "02", .name = "乙", .start = "11:00", .weekdays = {"星期三"}});
    addSlot({.program = "03", .name = "丙"});

    int asked = 0;
    QByteArray sentAtEachAsk;
    EXPECT_EQ(syncPrograms(allHostPrograms(), "04",
                           [&] {
                               sentAtEachAsk += line_.readAll() + '|';
                               return ++asked == 2;
                           }),
              SyncOutcome::Cancelled);
    const QByteArray cancelled = sentAtEachAsk + line_.readAll();
    const std::vector<int> cancelledWaits = pauses_.waits();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(dialogs_.texts(), QStringList{"同步已取消，前2个程序已同步到主机。"});
    EXPECT_EQ(dialogs_.messages[0].caption, "提示");

    pauses_.clear();
    EXPECT_EQ(syncPrograms({"01", "02"}, "04"), SyncOutcome::Done);
    QByteArray whole = line_.readAll();
    EXPECT_EQ(cancelledWaits, pauses_.waits());
    // Asked only once a program is whole: after F01 and its frame, and
    // after F02 and both of its frames.
    const qsizetype f02 = whole.indexOf("F02\r");
    ASSERT_GT(f02, 0);
    whole.insert(whole.indexOf("D04\r", 1), '|');
    whole.insert(f02, '|');
    EXPECT_EQ(cancelled, whole);
    EXPECT_TRUE(cancelled.endsWith("GH\r|D04\r"));

    // A download of one program is never asked.
    asked = 0;
    EXPECT_EQ(syncPrograms({"01"}, "", [&] { return ++asked > 0; }), SyncOutcome::Done);
    EXPECT_EQ(asked, 0);
}

TEST_F(Sync, SyncWhileAProgramRunsPausesAndResumesIt)
{
    addSlot(example());
    addSlot({.name = "二", .start = "09:00", .end = "09:10", .weekdays = {"星期日"}});
    addSlot({.program = "02", .name = "别的程序"});
    EXPECT_EQ(syncPrograms({"01"}, "03"), SyncOutcome::Done);

    EXPECT_EQ(dialogs_.texts(), QStringList{"同步完成！"});
    EXPECT_EQ(dialogs_.messages[0].caption, "提示");
    const QByteArray sent = line_.readAll();
    EXPECT_TRUE(sent.startsWith("D00\rF01\rB0112345C08200840F"));
    EXPECT_TRUE(sent.contains("\rB017C09000910F"));
    EXPECT_FALSE(sent.contains("F02"));
    EXPECT_TRUE(sent.endsWith("GH\rD03\r"));
    EXPECT_EQ(sent.count('\r'), 5);
    // 1000 after pausing, F and 2000, two slots of 500 + 3 × 1000, two D.
    EXPECT_EQ(pauses_.total(), 500 + 1000 + 500 + 2000 + 2 * (500 + 3000) + 500);
}

// However a download ends, the host runs its program again before the box
// that says so is asked: a box can stay open for hours, and the host must
// not miss the slots due meanwhile.
TEST_F(Sync, TheRunningProgramReachesTheHostBeforeTheEndBoxIsAsked)
{
    addSlot(example());
    addSlot({.program = "02", .name = "乙", .weekdays = {"星期二"}});
    struct Case {
        const char *what;
        QStringList programs;
        CancelCheck cancel;
        // At each wait: what breaks the download there, if anything.
        std::function<void(int)> onPause;
        SyncOutcome outcome;
        QString box;
    };
    const std::vector<Case> cases = {
        {"done", {"01"}, {}, {}, SyncOutcome::Done, "同步完成！"},
        {"cancelled", allHostPrograms(), [] { return true; }, {}, SyncOutcome::Cancelled, "同步已取消"},
        // Last: the table stays renamed.
        {"the database fails midway",
         {"01", "02"},
         {},
         [](int ms) {
             if (ms == 2000)
                 dm1->connection().exec("ALTER TABLE 程序段通道 RENAME TO 程序段通道旧", {});
         },
         SyncOutcome::Failed,
         "数据库中缺少所需的表或列"},
    };
    for (const Case &c : cases) {
        StepLog log;
        log.onPause = c.onPause;
        hostsim::CommandSplitter splitter;
        hostsim::HostModel host;
        dialogs_.messages.clear();
        std::vector<int> runningAtBox;
        dialogs_.onMessage = [&](const Message &) {
            for (const auto &command : splitter.feed(line_.readAll(), 0))
                host.apply(command.bytes, 0);
            runningAtBox.push_back(host.state().running);
        };
        EXPECT_EQ(syncPrograms(c.programs, "04", c.cancel), c.outcome) << c.what;
        dialogs_.onMessage = {};
        ASSERT_EQ(dialogs_.messages.size(), 1u) << c.what;
        EXPECT_TRUE(dialogs_.messages[0].text.startsWith(c.box)) << c.what << ": " << dialogs_.texts().join(' ').toStdString();
        EXPECT_EQ(runningAtBox, std::vector<int>{4}) << c.what;
        // Nothing comes after the box.
        EXPECT_EQ(line_.readAll(), QByteArray()) << c.what;
    }
}

TEST_F(Sync, SyncWithNothingRunningSendsNoD)
{
    addSlot(example());
    EXPECT_EQ(syncPrograms({"01"}, ""), SyncOutcome::Done);
    const QByteArray sent = line_.readAll();
    EXPECT_TRUE(sent.startsWith("F01\r"));
    EXPECT_FALSE(sent.contains('D'));
    EXPECT_EQ(pauses_.total(), 1000 + 2500 + 3500);
}

TEST_F(Sync, ADownloadOnAClosedPortSaysItFailedInsteadOfDone)
{
    addSlot(example());
    port_.setPortOpen(false);
    EXPECT_EQ(syncPrograms({"01"}, ""), SyncOutcome::Failed);
    ASSERT_EQ(dialogs_.texts().size(), 1);
    EXPECT_TRUE(dialogs_.texts().front().startsWith("同步失败：部分命令未送到主机"));

    dialogs_.messages.clear();
    dialogs_.answer(Answer::Ok);
    offerSync("01", "请稍候");
    ASSERT_EQ(dialogs_.texts().size(), 3);
    EXPECT_TRUE(dialogs_.texts().back().startsWith("同步失败：部分命令未送到主机"));
}

TEST_F(Sync, SyncAllClearsSixteenProgramsEachFollowedByItsSlots)
{
    addSlot({.program = "02", .name = "甲", .weekdays = {"星期二"}});
    addSlot({.program = "08", .name = "乙", .weekdays = {"星期三"}});
    EXPECT_EQ(allHostPrograms().size(), 16);
    EXPECT_EQ(syncPrograms(allHostPrograms(), ""), SyncOutcome::Done);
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
}

TEST_F(Sync, AMalformedSlotStopsTheSyncBeforeAnythingIsSent)
{
    // A good slot before the bad one: clearing the host's copy and sending
    // only that one would leave the host with part of the program.
    addSlot(example());
    SlotPlan bad = example();
    bad.name = "坏段";
    bad.start = "09:00";
    bad.sources = {{"03", "12"}};
    addSlot(bad);
    addSlot({.name = "之后", .start = "10:00"});
    EXPECT_EQ(syncPrograms({"01"}, "01"), SyncOutcome::Refused);
    EXPECT_EQ(line_.readAll(), QByteArray());
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].caption, "提示");
    EXPECT_TRUE(dialogs_.messages[0].text.contains("程序01"));
    EXPECT_TRUE(dialogs_.messages[0].text.contains("坏段"));
    EXPECT_TRUE(dialogs_.messages[0].text.contains("节目编号"));
    EXPECT_EQ(pauses_.total(), 0);
}

TEST_F(Sync, ABadSlotInAnyProgramStopsSyncAllBeforeAnythingIsSent)
{
    addSlot({.program = "02", .name = "好", .weekdays = {"星期二"}});
    addSlot({.program = "05", .name = "坏", .zones = {"12"}});
    EXPECT_EQ(syncPrograms(allHostPrograms(), ""), SyncOutcome::Refused);
    EXPECT_EQ(line_.readAll(), QByteArray());
    EXPECT_TRUE(dialogs_.messages.back().text.contains("程序05"));
}

// The database fails after "D00" and "F01" went out: the error is shown, no
// "同步完成！", and the host runs its program again.
TEST_F(Sync, AFailureMidwayStillRunsThePausedProgramAgain)
{
    addSlot(example());
    StepLog log;
    log.onPause = [](int ms) {
        if (ms == 2000)
            dm1->connection().exec("ALTER TABLE 程序段通道 RENAME TO 程序段通道旧", {});
    };
    EXPECT_EQ(syncPrograms({"01"}, "04"), SyncOutcome::Failed);
    EXPECT_EQ(line_.readAll(), "D00\rF01\rD04\r");
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].icon, Icon::Critical);
    // A Chinese sentence, the database's own words as its detail.
    EXPECT_TRUE(dialogs_.messages[0].text.startsWith("数据库中缺少所需的表或列"));
    EXPECT_TRUE(dialogs_.messages[0].detail.contains("程序段通道"));
}

TEST_F(Sync, TheDownloadAfterAnEditAlsoSendsNothingForABadSlot)
{
    addSlot(example());
    addSlot({.name = "坏", .start = "09:00", .powers = {"01"}});
    EXPECT_FALSE(downloadAfterEdit("01"));
    EXPECT_EQ(line_.readAll(), QByteArray());
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_TRUE(dialogs_.messages[0].text.contains("电源号"));

    dm1->ExecADO1("DELETE FROM 程序段设置 WHERE 段昵称 = '坏'");
    EXPECT_TRUE(downloadAfterEdit("01"));
    EXPECT_TRUE(line_.readAll().startsWith("F01\rB01"));
}

TEST_F(Sync, TheOfferToSyncAsksThenSendsTheProgramAlone)
{
    addSlot(example());
    addSlot({.program = "02", .name = "别的"});
    struct Case {
        const char *what;
        Answer answer;
        QStringList texts;
        QByteArray sent;
    };
    const std::vector<Case> cases = {
        {"cancel", Answer::Cancel, {"程序被更新，是否立即同步到主机？"}, {}},
        {"ok",
         Answer::Ok,
         {"程序被更新，是否立即同步到主机？", "请稍候", "同步01程序到主机成功！"},
         "F01\rB0112345C08200840F" + QByteArray("03105101") + "03000101" + idleOutputs(14) + "G001002H001\r"},
    };
    for (const Case &c : cases) {
        dialogs_.messages.clear();
        pauses_.clear();
        dialogs_.answer(c.answer);
        offerSync("01", "请稍候");
        EXPECT_EQ(dialogs_.texts(), c.texts) << c.what;
        EXPECT_EQ(dialogs_.messages[0].caption, "确认") << c.what;
        EXPECT_EQ(dialogs_.messages[0].defaultButton, Answer::Cancel) << c.what;
        EXPECT_EQ(line_.readAll(), c.sent) << c.what;
        // No pause or resume of a running program around it.
        EXPECT_EQ(pauses_.total(), c.sent.isEmpty() ? 0 : 2500 + 3500) << c.what;
    }

    // A slot that cannot be sent: said so, and no success.
    addSlot({.name = "坏", .start = "09:00", .zones = {"1"}});
    dialogs_.messages.clear();
    dialogs_.answer(Answer::Ok);
    offerSync("01", "请稍候");
    ASSERT_EQ(dialogs_.messages.size(), 3u);
    EXPECT_TRUE(dialogs_.messages[2].text.contains("分区号"));
    EXPECT_EQ(line_.readAll(), QByteArray());
}

TEST_F(Sync, TheHostIsPacedByRealWaits)
{
    // One program of one slot with the real pauses: "F" and its 500 + 2000
    // ms, the frame and its 500 + 3 x 1000 ms, then the next command.
    addSlot(example());
    setPauser(nullptr);
    std::vector<PtyLine::Chunk> chunks;
    std::thread host([&] { chunks = line_.readChunks(12000, 3); });
    DownLoadExe("01");
    RunHostProgram("01");
    host.join();

    const auto commands = commandsOf(chunks);
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].first, "F01\r");
    EXPECT_TRUE(commands[1].first.startsWith("B01"));
    EXPECT_EQ(commands[2].first, "D01\r");
    using std::chrono::milliseconds;
    // A little under the nominal waits, for the granularity of the reads.
    EXPECT_GE(commands[1].second - commands[0].second, milliseconds(2450));
    EXPECT_GE(commands[2].second - commands[1].second, milliseconds(3450));
}

TEST_F(Sync, PausingTheRunningProgramIsPacedByRealWaits)
{
    // Program 01 holds no slot: "D00" and 500 + 1000 ms, "F01" and 500 +
    // 2000 ms, then "D03".
    setPauser(nullptr);
    std::vector<PtyLine::Chunk> chunks;
    std::thread host([&] { chunks = line_.readChunks(8000, 3); });
    EXPECT_EQ(syncPrograms({"01"}, "03"), SyncOutcome::Done);
    host.join();

    const auto commands = commandsOf(chunks);
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].first, "D00\r");
    EXPECT_EQ(commands[1].first, "F01\r");
    EXPECT_EQ(commands[2].first, "D03\r");
    using std::chrono::milliseconds;
    EXPECT_GE(commands[1].second - commands[0].second, milliseconds(1450));
    EXPECT_GE(commands[2].second - commands[1].second, milliseconds(2450));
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
        EXPECT_THROW(slotFrame(QString::number(slot)), SlotFrameError) << c.what;
        dm1->ExecADO1("UPDATE 音源设置 SET 地址码 = '05' WHERE ID = '03'");
    }
}

// A field of the right width but out of the host's range is refused like a
// field of the wrong width: nothing of the program is sent, and the box
// names the slot, the field and the range, not "同步完成！".
TEST_F(Sync, AStoredFieldOutOfTheHostsRangeStopsTheSyncBeforeAnythingIsSent)
{
    struct Case {
        const char *what;
        Sql spoil;
        QString named;
    };
    const std::vector<Case> cases = {
        {"zone", "UPDATE 程序段分区 SET 分区ID = '999' WHERE 分区ID = '002'", "分区号(999，应为001至128)"},
        {"power", "UPDATE 程序段电源 SET 电源ID = '129'", "电源号(129，应为001至128)"},
        {"input", "UPDATE 程序段通道 SET 音源ID = '17' WHERE 功放ID = '05'", "输出05的音源号(17，应为00至16)"},
        {"address", "UPDATE 音源设置 SET 地址码 = '20' WHERE ID = '03'", "音源03的地址码(20，应为00至16)"},
        {"program", "UPDATE 程序段设置 SET 程序ID = '09' WHERE 段昵称 = '坏段'", "程序号(09，应为01至08)"},
        {"a missing output", "DELETE FROM 程序段通道 WHERE 功放ID = '16'", "输出通道数(15，应为16)"},
        {"a weekday twice", "INSERT INTO 程序段星期 (程序段ID, 星期) SELECT ID, '星期三' FROM 程序段设置",
         "星期(星期三重复)"},
    };
    for (const Case &c : cases) {
        dm1->ExecADO1("DELETE FROM 程序段设置");
        dm1->ExecADO1("UPDATE 音源设置 SET 地址码 = '05' WHERE ID = '03'");
        SlotPlan bad = example();
        bad.name = "坏段";
        addSlot(bad);
        dm1->ExecADO1(c.spoil);
        dialogs_.messages.clear();
        pauses_.clear();
        // The program is read by the slot's own: a slot moved to "09" is
        // still sent with program 01's.
        const QString program = QString(c.what) == "program" ? "09" : "01";
        EXPECT_EQ(syncPrograms({program}, "03"), SyncOutcome::Refused) << c.what;
        EXPECT_EQ(line_.readAll(), QByteArray()) << c.what;
        EXPECT_EQ(pauses_.total(), 0) << c.what;
        ASSERT_EQ(dialogs_.messages.size(), 1u) << c.what;
        const QString text = dialogs_.messages[0].text;
        EXPECT_TRUE(text.contains("“坏段”") && text.contains(c.named)) << c.what << ": " << text.toStdString();
        EXPECT_EQ(dialogs_.messages[0].caption, "提示") << c.what;
    }
}

TEST_F(Sync, TheSimulatedHostAcceptsEveryFrameOfAFullSync)
{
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
    EXPECT_EQ(syncPrograms(allHostPrograms(), "02"), SyncOutcome::Done);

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
