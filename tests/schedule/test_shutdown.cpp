// logind's PowerOff over a private D-Bus: no bus, no logind, a logind that
// refuses and one that accepts (and is asked not to be interactive).
#include "schedule/shutdown.h"

#include "support/scripteddialogs.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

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
    std::atomic<int> calls{0};
    std::atomic<bool> askedInteractive{true};

public slots:
    void PowerOff(bool interactive)
    {
        ++calls;
        askedInteractive = interactive;
        if (refuse)
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Interactive authentication required."));
    }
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

    Shutdown *const previousShutdown_ = &velmora::shutdown();
    PrivateBus bus_;
    FakeLogind logind_;
    QThread logindThread_;
    test::ScriptedDialogs dialogs_;
};

TEST_F(LogindBus, WithoutLogindOnTheBusTheSecondStageFails)
{
    LogindShutdown logind(bus_.address());
    EXPECT_EQ(logind.powerOff(), PowerOffResult::NoLogind);
    setShutdown(&logind);
    ShutdownPC();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].caption, "LookupPrivilegeValue() Failed");
    EXPECT_EQ(dialogs_.messages[0].text, "Exit Error");
}

TEST_F(LogindBus, ABusThatCannotBeReachedIsTheFirstStage)
{
    LogindShutdown nowhere("unix:path=" + QTemporaryDir().path() + "/no-bus");
    EXPECT_EQ(nowhere.powerOff(), PowerOffResult::BusUnreachable);
}

TEST_F(LogindBus, LogindIsAskedNotInteractivelyAndMayRefuse)
{
    startLogind();
    LogindShutdown logind(bus_.address());
    EXPECT_EQ(logind.powerOff(), PowerOffResult::Done);
    EXPECT_EQ(logind_.calls, 1);
    EXPECT_FALSE(logind_.askedInteractive);

    logind_.refuse = true;
    EXPECT_EQ(logind.powerOff(), PowerOffResult::Refused);
    EXPECT_EQ(logind_.calls, 2);
    stopLogind();
}

} // namespace

#include "test_shutdown.moc"
