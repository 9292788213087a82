// The command senders over a real pseudo-terminal: exact bytes, pacing,
// closed port, two senders at once, and a line that goes away.
#include "support/ptyline.h"

#include "common/clock.h"
#include "common/pause.h"
#include "hostlink/hostlink.h"
#include "hostlink/mscomm.h"
#include "support/scripteddialogs.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <thread>

using namespace velmora;
using velmora::test::EnvGuard;
using velmora::test::PtyLine;

namespace {

// Program 01, Monday to Friday, 08:20-08:40, outputs 01 and 02 on input 03,
// zones 001 and 002, power circuit 001.
const QByteArray exampleFrame = "B0112345C08200840F" "03105101" "03000101" + QByteArray("00000000").repeated(14)
                                + "G001002H001\r";

QDateTime at(int y, int mo, int d, int h, int mi, int s) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }

class SendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setPauser(&pauser);
        setCommPort(&port);
        port.setCommPort(1);
        port.setPortOpen(true);
    }
    void TearDown() override
    {
        setCommPort(nullptr);
        setPauser(nullptr);
        setClock(nullptr);
    }

    PtyLine line;
    EnvGuard com1{"VELMORA_COM1", line.slavePath().toLocal8Bit()};
    TMSComm port;
    RecordingPauser pauser;
};

TEST_F(SendTest, EverySenderWritesItsExactBytesThenPauses)
{
    FixedClock fixed(at(2024, 3, 5, 14, 30, 5));
    setClock(&fixed);
    struct Case {
        const char *what;
        std::function<void()> send;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"zone 7 on", [] { ZoneOn("007"); }, QByteArray("H007\r")},
        {"zone 128 off", [] { ZoneOff("128"); }, "I128\r"},
        {"all zones on", [] { AllZonesOn(); }, "Q\r"},
        {"all zones off", [] { AllZonesOff(); }, "Z\r"},
        {"all power on", [] { AllPowerOn(); }, "E\r"},
        {"all power off", [] { AllPowerOff(); }, "N\r"},
        {"call zone 42", [] { CallZone("042"); }, "L042\r"},
        {"call all", [] { AllCall(); }, "K\r"},
        {"end call", [] { EndCall(); }, "M\r"},
        {"monitor 01 on", [] { MonitorOn("01"); }, "C01\r"},
        {"monitor 16 off", [] { MonitorOff("16"); }, "G16\r"},
        {"source 03 to output 12", [] { SwitchChannel("03", "12"); }, "J0312\r"},
        {"close output 12", [] { SwitchChannel("00", "12"); }, "J0012\r"},
        {"volume -7 on output 05", [] { SetChannelVolume("05", "07"); }, "A0507\r"},
        {"volume -79 on output 05", [] { SetChannelVolume("05", "79"); }, "A0579\r"},
        {"MP3 at address 05 plays 012", [] { PlayNow("01", "02", "2", "05", "012"); }, "P0102205012\r"},
        {"PC sound card without address stops", [] { PlayNow("01", "04", "3", "", "000"); }, "P01043000\r"},
        {"alarm mode N+-2", [] { SetAlarmMode("2"); }, "S2\r"},
        {"run program 01", [] { RunHostProgram("01"); }, "D01\r"},
        {"stop the running program", [] { RunHostProgram("00"); }, "D00\r"},
        {"clear program 08", [] { ClearHostProgram("08"); }, "F08\r"},
        {"stop everything", [] { StopEverything(); }, "X\r"},
        {"Tuesday 5 March 2024 14:30:05", [] { SyncTime(); }, "T2403051430052\r"},
        {"Sunday ends in 7", [&] { fixed.set(at(2024, 3, 10, 23, 59, 59)); SyncTime(); }, "T2403102359597\r"},
        {"Monday ends in 1", [&] { fixed.set(at(2024, 3, 11, 0, 0, 0)); SyncTime(); }, "T2403110000001\r"},
        {"a slot frame goes out whole", [] { SendText(QString::fromLatin1(exampleFrame)); }, exampleFrame},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pauser.clear();
        c.send();
        EXPECT_EQ(line.read(2000, 1), c.bytes);
        EXPECT_EQ(pauser.waits(), std::vector<int>{500});
    }
    // Nothing more than the commands reached the line.
    EXPECT_EQ(line.read(100), QByteArray());
}

TEST_F(SendTest, ACommandWithACharacterThatIsNotAsciiIsRefusedWhole)
{
    // "不" is U+4E0D: cut to one byte it would be a carriage return in the
    // middle of the command.
    for (const QString &text : {QStringLiteral("H0不1\r"), QStringLiteral("J０３12\r")}) {
        EXPECT_THROW(SendText(text), SerialError) << text.toStdString();
    }
    EXPECT_EQ(line.read(200), QByteArray());
    ZoneOn("003");
    EXPECT_EQ(line.read(2000, 1), QByteArray("H003\r"));
}

TEST(TimeCommand, CountsWeekdaysFromMonday)
{
    // 3 to 9 March 2025 run Monday to Sunday.
    for (int day = 3; day <= 9; ++day) {
        SCOPED_TRACE(day);
        const QString expected = QStringLiteral("T25030") + QString::number(day) + QStringLiteral("080509")
                                 + QString::number(day - 2) + u'\r';
        EXPECT_EQ(timeCommand(at(2025, 3, day, 8, 5, 9)).toStdString(), expected.toStdString());
    }
}

TEST_F(SendTest, ClosedPortDropsTheCommandAndStillPauses)
{
    // A second descriptor keeps the line up, so anything written would show.
    const int keeper = ::open(line.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(keeper, 0);
    port.setPortOpen(false);
    ZoneOn("001");
    SendText(QString::fromLatin1(exampleFrame));
    setCommPort(nullptr);
    AllZonesOff();
    EXPECT_EQ(pauser.waits(), (std::vector<int>{500, 500, 500}));
    EXPECT_EQ(line.read(200), QByteArray());

    // Nothing was queued: after reopening only the new command goes out.
    setCommPort(&port);
    port.setPortOpen(true);
    ZoneOn("002");
    EXPECT_EQ(line.read(2000, 1), QByteArray("H002\r"));
    ::close(keeper);
}

TEST_F(SendTest, CommandsAreHalfASecondApartAndWrittenBeforeThePause)
{
    setPauser(nullptr);  // real pauses
    using clock = std::chrono::steady_clock;
    clock::time_point started, finished;
    std::thread sender([&] {
        started = clock::now();
        ZoneOn("001");
        ZoneOn("002");
        ZoneOn("003");
        finished = clock::now();
    });
    const auto chunks = line.readChunks(5000, 3);
    sender.join();

    std::vector<clock::time_point> arrivals;
    QByteArray all;
    for (const auto &c : chunks) {
        all += c.bytes;
        for (qsizetype i = 0; i < c.bytes.count('\r'); ++i)
            arrivals.push_back(c.at);
    }
    ASSERT_EQ(all, QByteArray("H001\rH002\rH003\r"));
    ASSERT_EQ(arrivals.size(), 3u);
    const auto ms = [](clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
    // The first command is on the line at once, not after its pause.
    EXPECT_LT(ms(arrivals[0] - started), 250);
    // 10 ms allow for the reader waking late on a loaded machine.
    EXPECT_GE(ms(arrivals[1] - arrivals[0]), 490);
    EXPECT_GE(ms(arrivals[2] - arrivals[1]), 490);
    EXPECT_GE(ms(finished - started), 1500);
}

TEST_F(SendTest, TwoThreadsNeverInterleaveCommands)
{
    // Commands far longer than the line's buffer force partial writes, the
    // moment another sender could slip in.
    const auto command = [](char tag, int i) {
        return tag + QString::number(i).rightJustified(2, u'0') + QString(30000, QLatin1Char(tag)) + u'\r';
    };
    const auto sendAll = [&](char tag) {
        for (int i = 0; i < 20; ++i)
            SendText(command(tag, i));
    };
    std::thread a(sendAll, 'A');
    std::thread b(sendAll, 'B');
    const QByteArray received = line.read(30000, 40);
    a.join();
    b.join();

    QList<QByteArray> commands = received.split('\r');
    ASSERT_EQ(commands.takeLast(), QByteArray());
    ASSERT_EQ(commands.size(), 40);
    int next[2] = {0, 0};
    for (const QByteArray &c : commands) {
        ASSERT_FALSE(c.isEmpty());
        const char tag = c.at(0);
        ASSERT_TRUE(tag == 'A' || tag == 'B');
        int &n = next[tag == 'A' ? 0 : 1];
        // Whole, and in each sender's own order.
        EXPECT_EQ(c + '\r', command(tag, n).toLatin1());
        ++n;
    }
    EXPECT_EQ(next[0], 20);
    EXPECT_EQ(next[1], 20);
    EXPECT_EQ(pauser.total(), 40 * 500);
}

TEST_F(SendTest, AWriteToALineThatWentAwayClosesThePortAndTheOperationGoesOn)
{
    test::ScriptedDialogs dialogs;
    QSignalSpy changes(&port, &TMSComm::portOpenChanged);
    // The line breaks before the hang-up is noticed: no event loop ran.
    line.closeMaster();
    bool finished = false;
    EXPECT_TRUE(guarded([&] {
        AllZonesOff();
        SyncTime();
        finished = true;
    }));
    EXPECT_TRUE(finished);
    EXPECT_FALSE(port.PortOpen());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(pauser.waits(), (std::vector<int>{500, 500}));

    // The main thread then drops the line once and says so.
    QTest::qWait(100);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0][0].toBool(), false);

    // The control's own write still reports that nothing went out.
    EXPECT_THROW(port.Output("H001\r"), SerialError);
    port.setPortOpen(false);
    pauser.clear();
    EXPECT_NO_THROW(ZoneOn("001"));
    EXPECT_EQ(pauser.waits(), std::vector<int>{500});
}

TEST_F(SendTest, AFailedOutputClosesThePortAndThrows)
{
    line.closeMaster();
    EXPECT_THROW(port.Output("H001\r"), SerialError);
    EXPECT_FALSE(port.PortOpen());
}

TEST_F(SendTest, ControlCharactersAreRefusedExceptTheFinalCarriageReturn)
{
    const QStringList refused = {
        QStringLiteral("D01\rQ\r"),            // an ID carrying a second command
        QStringLiteral("H001\r\r"),
        QStringLiteral("H001\n"),
        QStringLiteral("H0\x01" "1\r"),
        QStringLiteral("X\x7f\r"),
        QStringLiteral("\tQ\r"),
        QString::fromLatin1("H00\0\r", 5),
    };
    for (const QString &text : refused)
        EXPECT_THROW(SendText(text), SerialError) << text.toLatin1().toPercentEncoding().toStdString();
    EXPECT_THROW(RunHostProgram(QStringLiteral("01\rQ")), SerialError);
    EXPECT_TRUE(pauser.waits().empty());
    EXPECT_EQ(line.read(200), QByteArray());
    // Printable ASCII with its carriage return still goes out.
    SendText(QStringLiteral("B ~09AZaz\r"));
    EXPECT_EQ(line.read(2000, 1), QByteArray("B ~09AZaz\r"));
}

// The send says whether its bytes went out; it is paced the same either way.
TEST_F(SendTest, TheSendSaysWhetherTheBytesWentOut)
{
    EXPECT_TRUE(SetAlarmMode("2"));
    EXPECT_EQ(line.read(2000, 1), QByteArray("S2\r"));

    port.setPortOpen(false);
    EXPECT_FALSE(SetAlarmMode("3"));
    EXPECT_FALSE(SendText(QStringLiteral("S3\r")));

    setCommPort(nullptr);
    EXPECT_FALSE(SendText(QStringLiteral("S4\r")));
    setCommPort(&port);

    // The line breaks: the port still counts as open until the main thread
    // hears of it, but the write fails.
    port.setPortOpen(true);
    line.closeMaster();
    EXPECT_FALSE(SetAlarmMode("5"));
    EXPECT_EQ(pauser.waits(), std::vector<int>(5, 500));
}

} // namespace
