// The port when the line goes away and comes back: a hang-up closes it, a
// closed port that is wanted open is tried again until it opens, and a
// sender racing the port's teardown never touches a freed port.
#include "support/ptyline.h"

#include "common/pause.h"
#include "hostlink/hostlink.h"
#include "hostlink/mscomm.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include <cstdio>
#include <unistd.h>

using namespace velmora;
using velmora::test::EnvGuard;
using velmora::test::PtyLine;

namespace {

// A link name the console is pointed at, as the simulator's --link makes:
// each new host is a new pseudo-terminal behind the same name.
class LinkedLine : public ::testing::Test {
protected:
    void linkTo(const PtyLine &line)
    {
        const QByteArray fresh = QFile::encodeName(link + ".new");
        ::unlink(fresh.constData());
        ASSERT_EQ(::symlink(line.slavePath().toLocal8Bit().constData(), fresh.constData()), 0);
        ASSERT_EQ(::rename(fresh.constData(), QFile::encodeName(link).constData()), 0);
    }
    void unlinkLine() { ::unlink(QFile::encodeName(link).constData()); }

    // Waits for the next change of the port's state.
    bool nextChange(QSignalSpy &spy, bool open, int ms = 8000)
    {
        if (spy.isEmpty() && !spy.wait(ms))
            return false;
        return spy.takeFirst().at(0).toBool() == open;
    }

    QTemporaryDir dir;
    QString link = dir.path() + "/hostsim-com1";
    EnvGuard com1{"VELMORA_COM1", QFile::encodeName(link)};
};

TEST_F(LinkedLine, AHangUpClosesThePortAndANewHostUnderTheSameNameIsFoundAgain)
{
    auto host = std::make_unique<PtyLine>();
    linkTo(*host);
    TMSComm port;
    QSignalSpy changes(&port, &TMSComm::portOpenChanged);
    QSignalSpy reopened(&port, &TMSComm::reopened);
    port.setPortOpen(true);
    ASSERT_TRUE(nextChange(changes, true));
    // Opened on purpose: not a reopening.
    EXPECT_TRUE(reopened.isEmpty());

    // The host quits: the port closes by itself.
    host.reset();
    ASSERT_TRUE(nextChange(changes, false));
    EXPECT_FALSE(port.PortOpen());
    // Nobody there yet: it keeps trying, silently, and stays closed.
    unlinkLine();
    QTest::qWait(3500);
    EXPECT_TRUE(changes.isEmpty());

    // A new host appears under the same name.
    host = std::make_unique<PtyLine>();
    linkTo(*host);
    ASSERT_TRUE(nextChange(changes, true));
    EXPECT_TRUE(port.PortOpen());
    EXPECT_EQ(reopened.size(), 1);

    // Both directions work on the new line.
    port.Output("H001\r");
    EXPECT_EQ(host->read(2000, 1), QByteArray("H001\r"));
    QSignalSpy received(&port, &TMSComm::OnComm);
    host->write("X005\r");
    ASSERT_TRUE(received.wait(3000));
    while (port.InBufferCount() < 5 && received.wait(500)) {
    }
    EXPECT_EQ(port.Input(), QByteArray("X005\r"));
}

TEST_F(LinkedLine, APortThatCouldNotOpenIsTriedAgainUntilItIsClosedOnPurpose)
{
    TMSComm port;
    QSignalSpy changes(&port, &TMSComm::portOpenChanged);
    EXPECT_THROW(port.setPortOpen(true), SerialError);
    EXPECT_FALSE(port.PortOpen());

    PtyLine host;
    linkTo(host);
    ASSERT_TRUE(nextChange(changes, true));

    // Closed on purpose, it stays closed whatever the line does.
    port.setPortOpen(false);
    ASSERT_TRUE(nextChange(changes, false));
    QTest::qWait(3500);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_FALSE(port.PortOpen());
}

TEST_F(LinkedLine, AWriteThatFailsClosesThePortAndTheLineComesBackLikeAfterAHangUp)
{
    auto host = std::make_unique<PtyLine>();
    linkTo(*host);
    TMSComm port;
    RecordingPauser pauser;
    setPauser(&pauser);
    setCommPort(&port);
    port.setPortOpen(true);
    QSignalSpy changes(&port, &TMSComm::portOpenChanged);

    host.reset();
    host = std::make_unique<PtyLine>();
    linkTo(*host);
    // Sent before the hang-up was noticed: dropped, as on a closed port.
    EXPECT_NO_THROW(ZoneOn("001"));
    EXPECT_FALSE(port.PortOpen());
    ASSERT_TRUE(nextChange(changes, false));
    ASSERT_TRUE(nextChange(changes, true));
    ZoneOn("002");
    EXPECT_EQ(host->read(2000, 1), QByteArray("H002\r"));
    setCommPort(nullptr);
    setPauser(nullptr);
}

// Returns at once and keeps nothing, for a sender that loops flat out.
class NoPause : public Pauser {
public:
    void pause(int) override {}
};

TEST(PortTeardown, ASenderRacingTheTeardownOfThePortNeverTouchesAFreedPort)
{
    PtyLine line;
    EnvGuard com1("VELMORA_COM1", line.slavePath().toLocal8Bit());
    NoPause pauser;
    setPauser(&pauser);
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::thread sender([&] {
        while (!stop) {
            ZoneOn("001");
            ++sent;
        }
    });
    QByteArray received;
    for (int i = 0; i < 300; ++i) {
        auto port = std::make_unique<TMSComm>();
        port->setPortOpen(true);
        setCommPort(port.get());
        std::this_thread::yield();
        // The main window going away: the port is cleared, then freed.
        setCommPort(nullptr);
        port.reset();
        received += line.read(1);
    }
    stop = true;
    sender.join();
    setPauser(nullptr);
    received += line.read(200);
    EXPECT_GT(sent.load(), 0);
    // Whatever got through went out whole.
    EXPECT_EQ(received.size() % 5, 0);
    EXPECT_EQ(received, QByteArray("H001\r").repeated(received.size() / 5));
}

} // namespace
