// Every command sender against the host simulator program over a real
// pseudo-terminal: the simulator must accept each command.
#include "common/clock.h"
#include "common/pause.h"
#include "hostlink/hostlink.h"
#include "hostlink/mscomm.h"
#include "support/scripteddialogs.h"
#include "support/testdb.h"
#include "support/ptyline.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace velmora;
using velmora::test::EnvGuard;

namespace {

// The simulator as a child process, read line by line.
class Simulator {
public:
    explicit Simulator(const QString &link)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(HOSTSIM_PATH), {QStringLiteral("--link"), link});
    }
    ~Simulator()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            process.waitForFinished(3000);
        }
    }

    // The next line (without its newline) that matches, skipping others;
    // empty after `ms` without one.
    QString nextLine(const std::function<bool(const QString &)> &wanted, int ms = 10000)
    {
        QDeadlineTimer deadline(ms);
        for (;;) {
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).chopped(1);
                seen << line;
                if (wanted(line))
                    return line;
            }
            if (deadline.hasExpired() || !process.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
                if (!process.canReadLine())
                    return {};
        }
    }
    QString nextCommandLine()
    {
        return nextLine([](const QString &l) { return !l.isEmpty() && l.front().isDigit(); });
    }
    void type(const QByteArray &line) { process.write(line + '\n'); }

    QProcess process;
    QStringList seen;
};

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.process.waitForStarted(5000));
        ASSERT_FALSE(sim.nextLine([](const QString &l) { return l.contains(QStringLiteral("serial line at")); })
                         .isEmpty());
        ASSERT_TRUE(QFileInfo(link).isSymLink());
        setCommPort(&port);
        OpenPort();
        ASSERT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(u'\n').toStdString();
        ASSERT_TRUE(port.PortOpen());
        setPauser(&pauser);
        setClock(&fixed);
    }
    void TearDown() override
    {
        setClock(nullptr);
        setPauser(nullptr);
        setCommPort(nullptr);
    }

    QTemporaryDir dir;
    QString link = dir.filePath(QStringLiteral("com1"));
    EnvGuard com1{"VELMORA_COM1", link.toLocal8Bit()};
    Simulator sim{link};
    test::TestDb db;
    test::ScriptedDialogs dialogs;
    TMSComm port;
    RecordingPauser pauser;
    FixedClock fixed{QDateTime(QDate(2024, 3, 5), QTime(14, 30, 5))};
};

TEST_F(EndToEnd, TheSimulatorAcceptsEveryCommandTheConsoleSends)
{
    const QString slotFrame = QStringLiteral("B0112345C08200840F0310510103000101")
                              + QStringLiteral("00000000").repeated(14) + QStringLiteral("G001002H001\r");
    struct Send {
        std::function<void()> send;
        QString text;
    };
    const std::vector<Send> sends = {
        {[] { SyncTime(); }, "T2403051430052"},
        {[] { ZoneOn("007"); }, "H007"},
        {[] { ZoneOff("007"); }, "I007"},
        {[] { AllZonesOn(); }, "Q"},
        {[] { AllZonesOff(); }, "Z"},
        {[] { AllPowerOn(); }, "E"},
        {[] { AllPowerOff(); }, "N"},
        {[] { CallZone("128"); }, "L128"},
        {[] { AllCall(); }, "K"},
        {[] { EndCall(); }, "M"},
        {[] { MonitorOn("01"); }, "C01"},
        {[] { MonitorOff("01"); }, "G01"},
        {[] { SwitchChannel("03", "12"); }, "J0312"},
        {[] { SwitchChannel("00", "12"); }, "J0012"},
        {[] { SetChannelVolume("05", "07"); }, "A0507"},
        {[] { SetChannelVolume("05", "79"); }, "A0579"},
        {[] { PlayNow("01", "02", "2", "05", "012"); }, "P0102205012"},
        {[] { PlayNow("01", "04", "3", "", "000"); }, "P01043000"},
        {[] { SetAlarmMode("6"); }, "S6"},
        {[] { ClearHostProgram("01"); }, "F01"},
        {[&] { SendText(slotFrame); }, slotFrame.chopped(1)},
        {[] { ClearHostProgram("16"); }, "F16"},
        {[] { RunHostProgram("01"); }, "D01"},
        {[] { StopEverything(); }, "X"},
        {[] { RunHostProgram("00"); }, "D00"},
    };
    for (const Send &s : sends)
        s.send();
    for (const Send &s : sends) {
        const QString line = sim.nextCommandLine();
        SCOPED_TRACE(line.toStdString());
        const QStringList fields = line.split(u' ');
        ASSERT_GE(fields.size(), 3) << sim.seen.join(u'\n').toStdString();
        EXPECT_EQ(fields[1], s.text);
        EXPECT_EQ(fields[2], QStringLiteral("OK"));
    }

    // The host's view, as the operator asks for it.
    sim.type("state");
    const QString programs = sim.nextLine([](const QString &l) { return l.contains(QStringLiteral("  programs ")); });
    EXPECT_EQ(programs, QStringLiteral("  programs       01 (1 slot)"));
    EXPECT_FALSE(sim.nextLine([](const QString &l) { return l == QStringLiteral("  slot 1  08:20-08:40  Mon Tue Wed Thu Fri (12345)"); })
                     .isEmpty());
}

TEST_F(EndToEnd, AnAlarmTypedAtTheSimulatorReachesTheConsole)
{
    QByteArray received;
    QObject::connect(&port, &TMSComm::OnComm, [&] { received += port.Input(); });
    sim.type("alarm 005");
    QDeadlineTimer deadline(5000);
    QSignalSpy spy(&port, &TMSComm::OnComm);
    while (received.size() < 5 && !deadline.hasExpired())
        spy.wait(200);
    EXPECT_EQ(received, QByteArray("X005\r"));
}

TEST_F(EndToEnd, TheLineSurvivesTheConsoleClosingAndReopeningIt)
{
    ZoneOn("001");
    EXPECT_TRUE(sim.nextCommandLine().endsWith(QStringLiteral(" H001 OK")));
    port.setPortOpen(false);
    QSignalSpy spy(&port, &TMSComm::OnComm);
    spy.wait(300);  // the simulator sees its side hang up meanwhile
    port.setPortOpen(true);
    ZoneOn("002");
    const QString line = sim.nextCommandLine();
    EXPECT_TRUE(line.contains(QStringLiteral(" H002 OK"))) << line.toStdString();

    sim.type("quit");
    ASSERT_TRUE(sim.process.waitForFinished(5000));
    EXPECT_EQ(sim.process.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
}

// Its terminal gone, nobody could stop it: it ends and takes its link.
TEST_F(EndToEnd, TheSimulatorEndsWhenItsInputCloses)
{
    ZoneOn("001");
    EXPECT_TRUE(sim.nextCommandLine().endsWith(QStringLiteral(" H001 OK")));
    sim.process.closeWriteChannel();
    ASSERT_TRUE(sim.process.waitForFinished(5000));
    EXPECT_EQ(sim.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.process.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
}

TEST_F(EndToEnd, TheSimulatorFlagsCommandsSentFasterThanTheHostsPace)
{
    // Recorded pauses send at once: the simulator must notice.
    ZoneOn("001");
    ZoneOn("002");
    EXPECT_FALSE(sim.nextCommandLine().contains(QStringLiteral("TOO SOON")));
    EXPECT_TRUE(sim.nextCommandLine().contains(QStringLiteral("TOO SOON")));
    // With the real pause the next one is in time.
    setPauser(nullptr);
    ZoneOn("003");
    ZoneOn("004");
    EXPECT_TRUE(sim.nextCommandLine().contains(QStringLiteral(" H003 OK")));
    const QString paced = sim.nextCommandLine();
    EXPECT_TRUE(paced.endsWith(QStringLiteral(" H004 OK"))) << paced.toStdString();
}

} // namespace
