// logind's PowerOff over a private D-Bus: no bus, no logind, a logind that
// refuses, one that accepts (and is asked not to be interactive), one that is
// already shutting down, and a slow one the main thread does not wait for.
#include "schedule/shutdown.h"

#include "support/scripteddialogs.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>

using namespace velmora;

namespace {

// A bus of the test's own, gone with it.
class PrivateBus {
public:
    PrivateBus()
    {
        const QString config = dir_.filePath("bus.conf");
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly))
            return;
        f.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                               "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                               "<busconfig><type>session</type><listen>unix:path=%1</listen><auth>EXTERNAL</auth>"
                               "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                               "<allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                               "</policy></busconfig>\n")
                    .arg(dir_.filePath("bus"))
                    .toUtf8());
        f.close();
        daemon_.start(QStringLiteral("dbus-daemon"), {"--config-file=" + config, "--nofork", "--print-address"});
        if (daemon_.waitForStarted(5000) && daemon_.waitForReadyRead(5000))
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    QString address() const { return address_; }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
};

// Stands in for logind on the private bus, in a thread of its own so that
// the blocking call of the test can be answered.
class FakeLogind : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    std::atomic<bool> refuse{false};
    std::atomic<bool> shuttingDown{false};
    std::atomic<int> answerAfterMs{0};
    std::atomic<int> calls{0};
    std::atomic<bool> askedInteractive{true};

public slots:
    void PowerOff(bool interactive)
    {
        ++calls;
        askedInteractive = interactive;
        QThread::msleep(answerAfterMs);
        if (refuse)
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Interactive authentication required."));
        else if (shuttingDown)
            sendErrorReply(QStringLiteral("org.freedesktop.login1.OperationInProgress"),
                           QStringLiteral("Action poweroff already in progress, refusing requested poweroff operation."));
    }
};

// Passes requests on and counts the answers that came back.
class NotingShutdown : public Shutdown {
public:
    explicit NotingShutdown(Shutdown &inner) : inner_(inner) {}
    void powerOff(Done done) override
    {
        inner_.powerOff([this, done](PowerOffResult r) {
            ++answers;
            done(r);
        });
    }
    int answers = 0;

private:
    Shutdown &inner_;
};

class LogindBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
            GTEST_SKIP() << "dbus-daemon is missing (scripts/install-deps.sh installs it)";
        ASSERT_FALSE(bus_.address().isEmpty());
    }
    void TearDown() override { setShutdown(previousShutdown_); }

    void startLogind()
    {
        logindThread_.start();
        logind_.moveToThread(&logindThread_);
        QDBusConnection c = QDBusConnection::connectToBus(bus_.address(), "fake-logind");
        ASSERT_TRUE(c.isConnected());
        ASSERT_TRUE(c.registerService("org.freedesktop.login1"));
        ASSERT_TRUE(c.registerObject("/org/freedesktop/login1", &logind_, QDBusConnection::ExportAllSlots));
    }
    void stopLogind()
    {
        QDBusConnection::disconnectFromBus("fake-logind");
        logindThread_.quit();
        logindThread_.wait();
    }

    // Runs the main thread's event loop until `done` or 10 s.
    static bool serveUntil(const std::function<bool()> &done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    }
    // Asks and waits for the answer.
    static std::optional<PowerOffResult> powerOff(Shutdown &s)
    {
        std::optional<PowerOffResult> answer;
        s.powerOff([&](PowerOffResult r) { answer = r; });
        serveUntil([&] { return answer.has_value(); });
        return answer;
    }

    Shutdown *const previousShutdown_ = &velmora::shutdown();
    PrivateBus bus_;
    FakeLogind logind_;
    QThread logindThread_;
    test::ScriptedDialogs dialogs_;
};

TEST_F(LogindBus, WithoutLogindOnTheBusTheSecondStageFails)
{
    LogindShutdown logind(bus_.address());
    EXPECT_EQ(powerOff(logind), PowerOffResult::NoLogind);
    setShutdown(&logind);
    ShutdownPC();
    ASSERT_TRUE(serveUntil([&] { return !dialogs_.messages.empty(); }));
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].caption, "LookupPrivilegeValue() Failed");
    EXPECT_EQ(dialogs_.messages[0].text, "Exit Error");
}

TEST_F(LogindBus, ABusThatCannotBeReachedIsTheFirstStage)
{
    LogindShutdown nowhere("unix:path=" + QTemporaryDir().path() + "/no-bus");
    EXPECT_EQ(powerOff(nowhere), PowerOffResult::BusUnreachable);
}

TEST_F(LogindBus, LogindIsAskedNotInteractivelyAndMayRefuse)
{
    startLogind();
    LogindShutdown logind(bus_.address());
    EXPECT_EQ(powerOff(logind), PowerOffResult::Done);
    EXPECT_EQ(logind_.calls, 1);
    EXPECT_FALSE(logind_.askedInteractive);

    logind_.refuse = true;
    EXPECT_EQ(powerOff(logind), PowerOffResult::Refused);
    EXPECT_EQ(logind_.calls, 2);
    stopLogind();
}

// A second request while the first is carried out: the PC is going down,
// which is what was asked for.
TEST_F(LogindBus, AShutdownAlreadyInProgressIsSuccess)
{
    startLogind();
    logind_.shuttingDown = true;
    LogindShutdown logind(bus_.address());
    EXPECT_EQ(powerOff(logind), PowerOffResult::Done);
    NotingShutdown noting(logind);
    setShutdown(&noting);
    ShutdownPC();
    ASSERT_TRUE(serveUntil([&] { return noting.answers == 1; }));
    EXPECT_EQ(logind_.calls, 2);
    EXPECT_TRUE(dialogs_.messages.empty());
    setShutdown(previousShutdown_);
    stopLogind();
}

// logind takes its time: the request returns at once, the main thread goes
// on serving its events, and the refusal's box comes when the answer does.
TEST_F(LogindBus, TheMainThreadDoesNotWaitForLogind)
{
    startLogind();
    logind_.answerAfterMs = 1500;
    logind_.refuse = true;
    LogindShutdown logind(bus_.address());
    setShutdown(&logind);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);

    QElapsedTimer t;
    t.start();
    ShutdownPC();
    EXPECT_LT(t.elapsed(), 500);
    ASSERT_TRUE(serveUntil([&] { return !dialogs_.messages.empty(); }));
    EXPECT_GE(t.elapsed(), 1400);
    EXPECT_GT(ticks, 20);
    EXPECT_EQ(logind_.calls, 1);
    EXPECT_EQ(dialogs_.messages[0].caption, "AdjustTokenPrivileges() Failed");
    setShutdown(previousShutdown_);
    stopLogind();
}

} // namespace

#include "test_shutdown.moc"
