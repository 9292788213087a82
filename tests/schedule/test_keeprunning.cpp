// Keeping the console running and seen: the watcher (velmora --keep-running)
// as a real process over a small program that plays the console and ends as
// told; the real console under the watcher on a pseudo-terminal, killed and
// back; the main window's exit; the restart's row and notice; the alarm
// waking a blanked X screen (Xvfb).
#include "common/desktopwake.h"
#include "common/keeprunning.h"
#include "common/screenwake.h"
#include "common/settings.h"
#include "control/playlist.h"
#include "data/schema.h"
#include "data/sqlite.h"
#include "hostlink/alarmreceiver.h"
#include "hostlink/alarmstatus.h"
#include "hostlink/frmalarmshow.h"
#include "player/scriptedmedia.h"
#include "schedule/frmmain.h"
#include "schedule/mainwindowfixture.h"
#include "schedule/restartnotice.h"
#include "support/consoleprocess.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSessionManager>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

QByteArray fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One start of the console the play program saw.
struct ConsoleStart {
    qint64 atMs = 0;
    QString cause;
};

// The watcher in a data folder of its own, over the play program.
class Watcher : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (QProcess *p : {&watcher_, &second_}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        // A console left behind by a failed test.
        for (pid_t child : playing_)
            ::kill(child, SIGKILL);
    }

    void start(QProcess &process, const QStringList &steps)
    {
        QFile script(dir_.filePath(QStringLiteral("script")));
        if (!script.exists()) {
            script.open(QIODevice::WriteOnly);
            script.write(steps.join(u'\n').toUtf8() + '\n');
            script.close();
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kWatchedProgramVariable), QStringLiteral(PLAYCONSOLE_PATH));
        env.insert(QStringLiteral("PLAY_SCRIPT"), script.fileName());
        env.insert(QStringLiteral("PLAY_RECORD"), record_);
        process.setProcessEnvironment(env);
        process.start(console_, {QStringLiteral("--keep-running")});
        ASSERT_TRUE(process.waitForStarted(5000));
    }

    std::vector<ConsoleStart> runs() const
    {
        std::vector<ConsoleStart> result;
        for (const QByteArray &line : fileText(record_).split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() < 3)
                continue;
            result.push_back({fields[1].toLongLong(), QString::fromUtf8(line.mid(fields[0].size() + fields[1].size() + 2))});
        }
        return result;
    }

    bool waitForRuns(size_t n, int ms)
    {
        return QTest::qWaitFor([&] { return runs().size() >= n; }, ms);
    }

    // Ends within `ms` with exit code 0 (and only that counts).
    bool endsDeliberately(QProcess &process, int ms)
    {
        return process.waitForFinished(ms) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    QByteArray log() const { return fileText(dir_.filePath(QString::fromLatin1(kWatcherLogName))); }

    QTemporaryDir dir_;
    QString console_ = placeProgram(QStringLiteral(VELMORA_PATH), dir_.path());
    QString record_ = dir_.filePath(QStringLiteral("record"));
    QProcess watcher_, second_;
    std::vector<pid_t> playing_;
};

TEST(KeepRunningRules, ACrashIsToldBySignalOrExitCodeAndOnlyExitZeroIsDeliberate)
{
    EXPECT_EQ(describeEnd(SIGKILL), "被信号 9 (SIGKILL) 终止");
    EXPECT_EQ(describeEnd(SIGSEGV), "被信号 11 (SIGSEGV) 终止");
    EXPECT_EQ(describeEnd(1 << 8), "退出码 1");
    EXPECT_TRUE(endedDeliberately(0));
    for (int status : {SIGKILL, SIGABRT, SIGTERM, 1 << 8, 127 << 8})
        EXPECT_FALSE(endedDeliberately(status)) << status;
}

TEST(KeepRunningRules, HelpNamesTheFlagAndTheWatchersLog)
{
    QProcess help;
    help.start(QStringLiteral(VELMORA_PATH), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(30000));
    const QString text = QString::fromUtf8(help.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("--keep-running"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("/watcher.log"))) << text.toStdString();
}

TEST(KeepRunningRules, RestartsBackOffAndNeverGiveUp)
{
    EXPECT_EQ(restartDelay(1), 0ms);
    EXPECT_EQ(restartDelay(2), 2s);
    EXPECT_EQ(restartDelay(3), 5s);
    EXPECT_EQ(restartDelay(4), 30s);
    EXPECT_EQ(restartDelay(1000), 30s);
}

// Each accidental end: a new console within 2 s that is told why, the
// cause and the console's last error output in watcher.log; the
// console's deliberate exit (code 0) then ends the watcher too.
TEST_F(Watcher, EachAccidentalEndStartsANewConsoleThatIsToldWhy)
{
    struct Case {
        const char *step;
        const char *cause;
    };
    for (const Case c : {Case{"kill", "(SIGKILL)"}, Case{"segv", "(SIGSEGV)"}, Case{"abort", "(SIGABRT)"},
                         Case{"exit1", "退出码 1"}}) {
        SCOPED_TRACE(c.step);
        QFile::remove(record_);
        QFile::remove(dir_.filePath(QStringLiteral("script")));
        QFile::remove(dir_.filePath(QString::fromLatin1(kWatcherLogName)));
        QProcess watcher;
        start(watcher, {QString::fromLatin1(c.step), QStringLiteral("exit0")});
        EXPECT_TRUE(endsDeliberately(watcher, 15000)) << watcher.readAllStandardError().toStdString();
        const std::vector<ConsoleStart> r = runs();
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[0].cause, "-");
        EXPECT_TRUE(r[1].cause.contains(QString::fromUtf8(c.cause))) << r[1].cause.toStdString();
        EXPECT_LT(r[1].atMs - r[0].atMs, 2000);
        const QString logged = QString::fromUtf8(log());
        EXPECT_TRUE(logged.contains(QStringLiteral("控制台异常退出（") + r[1].cause)) << logged.toStdString();
        EXPECT_TRUE(logged.contains(QStringLiteral("play console run 1: ") + c.step)) << logged.toStdString();
        EXPECT_TRUE(logged.contains(QStringLiteral("控制台已正常退出"))) << logged.toStdString();
    }
}

TEST_F(Watcher, RepeatedCrashesBackOff)
{
    start(watcher_, {"exit1", "exit1", "exit1", "exit0"});
    ASSERT_TRUE(endsDeliberately(watcher_, 30000));
    const std::vector<ConsoleStart> r = runs();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_LT(r[1].atMs - r[0].atMs, 2000);
    EXPECT_GE(r[2].atMs - r[1].atMs, 2000);
    EXPECT_LT(r[2].atMs - r[1].atMs, 4500);
    EXPECT_GE(r[3].atMs - r[2].atMs, 5000);
    EXPECT_LT(r[3].atMs - r[2].atMs, 7500);
    EXPECT_EQ(log().count("控制台异常退出"), 3);
}

TEST_F(Watcher, ADeliberateExitIsNotRestarted)
{
    start(watcher_, {"exit0", "stay"});
    EXPECT_TRUE(endsDeliberately(watcher_, 10000));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(runs().size(), 1u);
}

// One watcher per data folder; the first one, told to end by a signal (the
// session ending), ends its console and is not restarted.
TEST_F(Watcher, ASecondWatcherIsRefusedAndASignalEndsBothWatcherAndConsole)
{
    start(watcher_, {"stay"});
    ASSERT_TRUE(waitForRuns(1, 10000));
    const pid_t console = waitForChild(static_cast<pid_t>(watcher_.processId()), 0, 5000);
    ASSERT_GT(console, 0);
    playing_.push_back(console);

    start(second_, {"stay"});
    ASSERT_TRUE(second_.waitForFinished(10000));
    EXPECT_NE(second_.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(second_.readAllStandardError()).contains(QStringLiteral("已有一个 velmora --keep-running")));
    EXPECT_EQ(runs().size(), 1u);

    ::kill(static_cast<pid_t>(watcher_.processId()), SIGHUP);
    EXPECT_TRUE(endsDeliberately(watcher_, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::kill(console, 0) != 0; }, 5000)) << "the console still runs";
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(runs().size(), 1u);
}

TEST_F(Watcher, ADatabaseAnotherConsoleHoldsIsLeftAlone)
{
    createDatabase(dir_.filePath(QStringLiteral("DB.MDB")), DatabasePassword(), 1);
    Tdm1 held(dir_.path() + "/");
    held.DataModuleCreate();
    ASSERT_TRUE(held.connected());
    start(watcher_, {"stay"});
    ASSERT_TRUE(watcher_.waitForFinished(10000));
    EXPECT_NE(watcher_.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(watcher_.readAllStandardError()).contains(QStringLiteral("正被另一个控制台")));
    EXPECT_TRUE(runs().empty());
}

TEST_F(Watcher, TheLogIsRotatedAndNeverFollowsALink)
{
    const QString logPath = dir_.filePath(QString::fromLatin1(kWatcherLogName));
    {
        QFile full(logPath);
        ASSERT_TRUE(full.open(QIODevice::WriteOnly));
        full.write(QByteArray(kWatcherLogLimit, 'o'));
    }
    start(watcher_, {"exit1", "exit0"});
    ASSERT_TRUE(endsDeliberately(watcher_, 15000));
    EXPECT_EQ(QFileInfo(logPath + ".1").size(), kWatcherLogLimit);
    EXPECT_LT(QFileInfo(logPath).size(), 10000);
    EXPECT_TRUE(log().contains("控制台异常退出"));

    // A link in its place is not written through.
    QFile::remove(logPath);
    QFile::remove(record_);
    const QString target = dir_.filePath(QStringLiteral("elsewhere"));
    QFile(target).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(target, logPath));
    QProcess again;
    start(again, {"exit1", "exit0"});
    ASSERT_TRUE(endsDeliberately(again, 15000));
    EXPECT_EQ(QFileInfo(target).size(), 0);
    EXPECT_EQ(runs().size(), 2u);
}

// The main window's exit.
class ConsoleExit : public MainWindowTest {
protected:
    void TearDown() override
    {
        if (frm_)
            frm_->alarms->window().hide();
        MainWindowTest::TearDown();
    }
};

TEST_F(ConsoleExit, ClosingAsksFirstThatAlarmsWillNoLongerBeShownOrLogged)
{
    TfrmMain &frm = start();
    const size_t before = dialogs_.messages.size();
    dialogs_.answer(Answer::Cancel);
    EXPECT_FALSE(frm.close());
    // Still running: the schedule's timer ticks on.
    EXPECT_TRUE(frm.timerEXE->isActive());
    ASSERT_EQ(dialogs_.messages.size(), before + 1);
    const Message &asked = dialogs_.messages.back();
    EXPECT_EQ(asked.buttons, Buttons::OkCancel);
    EXPECT_EQ(asked.defaultButton, Answer::Cancel);
    EXPECT_TRUE(asked.text.contains(QStringLiteral("火警报警将不再显示，也不再记录"))) << asked.text.toStdString();

    dialogs_.answer(Answer::Ok);
    EXPECT_TRUE(frm.close());
    EXPECT_FALSE(frm.timerEXE->isActive());
}

TEST_F(ConsoleExit, WhileAnAlarmIsActiveClosingIsRefused)
{
    TfrmMain &frm = start();
    ScriptedMedia media;
    frm.playlist->setMedia(media);
    line_.write("X005\r");
    ASSERT_TRUE(QTest::qWaitFor([&] { return frm.alarmStatus->active(); }, 5000));
    // Hidden, the alarm is still active until its music is stopped.
    frm.alarms->window().hide();
    const size_t before = dialogs_.messages.size();
    dialogs_.answer(Answer::Ok);
    EXPECT_FALSE(frm.close());
    EXPECT_TRUE(frm.timerEXE->isActive());
    ASSERT_EQ(dialogs_.messages.size(), before + 1);
    EXPECT_EQ(dialogs_.messages.back().buttons, Buttons::Ok);
    EXPECT_TRUE(dialogs_.messages.back().text.contains(QStringLiteral("正在报警，不能退出"))) << dialogs_.messages.back().text.toStdString();
}

TEST_F(ConsoleExit, TheSessionEndingClosesWithoutAsking)
{
    TfrmMain &frm = start();
    const size_t before = dialogs_.messages.size();
    // What Qt emits when the desktop session ends; the console does not
    // look at the session manager, which the test cannot make.
    alignas(QSessionManager) static char manager[sizeof(QSessionManager)];
    emit qApp->commitDataRequest(*reinterpret_cast<QSessionManager *>(manager));
    EXPECT_TRUE(frm.close());
    EXPECT_EQ(dialogs_.messages.size(), before);
}

// A console the watcher started again logs why once and says so until an
// operator acknowledges it.
TEST_F(ConsoleExit, ARestartedConsoleLogsTheCauseOnceAndShowsItUntilClicked)
{
    const QString cause = QStringLiteral("被信号 9 (SIGKILL) 终止，2024-03-04 09:59:58");
    EnvGuard given(kRestartCauseVariable, cause.toUtf8());
    TfrmMain &frm = start();
    const QString row = QStringLiteral("控制台异常退出（被信号 9 (SIGKILL) 终止，2024-03-04 09:59:58），已自动重启");
    EXPECT_EQ(db_.count("SELECT COUNT(*) FROM 用户操作记录 WHERE 操作内容 = ?", {row}), 1);
    EXPECT_EQ(db_.count("SELECT COUNT(*) FROM 用户操作记录 WHERE 操作内容 LIKE '控制台异常退出%'"), 1);
    frm.show();
    EXPECT_TRUE(frm.restartNotice->isVisible());
    EXPECT_EQ(frm.restartNotice->text(), row);
    QTest::mouseClick(frm.restartNotice, Qt::LeftButton);
    EXPECT_FALSE(frm.restartNotice->isVisible());
    // Taken once: the next console of this process logs nothing.
    EXPECT_FALSE(qEnvironmentVariableIsSet(kRestartCauseVariable));
}

TEST_F(ConsoleExit, AConsoleStartedByHandLogsNoRestart)
{
    TfrmMain &frm = start();
    EXPECT_EQ(db_.count("SELECT COUNT(*) FROM 用户操作记录 WHERE 操作内容 LIKE '控制台异常退出%'"), 0);
    EXPECT_FALSE(frm.restartNotice->isVisibleTo(&frm));
}

// The alarm wakes the screen: asked once the window is on screen, released
// when it goes.
struct Installed {
    explicit Installed(ScreenWake &wake) { setScreenWake(&wake); }
    ~Installed() { setScreenWake(nullptr); }
};

class RecordingWake : public ScreenWake {
public:
    explicit RecordingWake(const QWidget &window) : window_(window) { setScreenWake(this); }
    ~RecordingWake() override { setScreenWake(nullptr); }
    void alarmShown() override { calls << (window_.isVisible() ? "shown" : "shown before the window"); }
    void alarmHidden() override { calls << "hidden"; }
    QStringList calls;

private:
    const QWidget &window_;
};

TEST_F(ConsoleExit, AnAlarmWakesTheScreenAfterItsWindowShowsAndReleasesItWhenHidden)
{
    TfrmMain &frm = start();
    ScriptedMedia media;
    frm.playlist->setMedia(media);
    RecordingWake wake(frm.alarms->window());
    line_.write("X005\r");
    ASSERT_TRUE(QTest::qWaitFor([&] { return frm.alarms->window().isVisible(); }, 5000));
    EXPECT_EQ(wake.calls, QStringList{"shown"});
    frm.alarms->window().SpeedButton1->click();
    EXPECT_EQ(wake.calls, (QStringList{"shown", "hidden"}));
}

// The desktop session's screen saver, on a bus of the test's own.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public slots:
    void SimulateUserActivity() { calls << QStringLiteral("activity"); }
    uint Inhibit(const QString &application, const QString &reason)
    {
        calls << QStringLiteral("inhibit ") + application + (reason.isEmpty() ? " without a reason" : "");
        return 42;
    }
    void UnInhibit(uint cookie) { calls << QStringLiteral("uninhibit %1").arg(cookie); }

public:
    QStringList calls;
};

TEST_F(ConsoleExit, AnAlarmAsksTheSessionsScreenSaverAndHoldsItOffWhileItsWindowShows)
{
    QTemporaryDir busDir;
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                 QStringLiteral("--print-address"),
                                                 QStringLiteral("--address=unix:path=") + busDir.filePath("bus")});
    if (!daemon.waitForStarted(5000))
        GTEST_SKIP() << "dbus-daemon is not installed (apt-get install dbus-daemon)";
    ASSERT_TRUE(daemon.waitForReadyRead(10000));
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    FakeScreenSaver saver;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("desktop"));
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                       QDBusConnection::ExportAllSlots));
    }
    TfrmMain &frm = start();
    ScriptedMedia media;
    frm.playlist->setMedia(media);
    {
        DesktopScreenWake wake({.useX = false, .display = {}, .useSessionBus = true, .busAddress = address});
        const Installed installed(wake);
        line_.write("X005\r");
        ASSERT_TRUE(QTest::qWaitFor([&] { return saver.calls.size() >= 2; }, 10000)) << saver.calls.join(", ").toStdString();
        EXPECT_EQ(saver.calls, (QStringList{"activity", "inhibit velmora"}));
        frm.alarms->window().SpeedButton1->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return saver.calls.size() >= 3; }, 10000));
        EXPECT_EQ(saver.calls.value(2), "uninhibit 42");
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
    daemon.terminate();
    daemon.waitForFinished(5000);
}

// The X server's own screen saver, on an X server of the test's own.
class BlankedScreen : public ConsoleExit {
protected:
    void SetUp() override
    {
        ConsoleExit::SetUp();
        if (xvfb_.display().isEmpty())
            GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb): the X screen saver is not checked";
        for (int i = 0; i < 100 && !x_; ++i) {
            x_ = XOpenDisplay(xvfb_.display().constData());
            if (!x_)
                std::this_thread::sleep_for(50ms);
        }
        ASSERT_NE(x_, nullptr);
    }
    void TearDown() override
    {
        if (x_)
            XCloseDisplay(x_);
        ConsoleExit::TearDown();
    }

    int saverState()
    {
        XScreenSaverInfo *info = XScreenSaverAllocInfo();
        XScreenSaverQueryInfo(x_, DefaultRootWindow(x_), info);
        const int state = info->state;
        XFree(info);
        return state;
    }

    int dpmsLevel()
    {
        CARD16 level = 0;
        BOOL enabled = False;
        DPMSInfo(x_, &level, &enabled);
        return level;
    }

    Xvfb xvfb_;
    Display *x_ = nullptr;
};

TEST_F(BlankedScreen, AnAlarmTurnsAnActiveXScreenSaverOff)
{
    TfrmMain &frm = start();
    ScriptedMedia media;
    frm.playlist->setMedia(media);
    DesktopScreenWake wake({.useX = true, .display = xvfb_.display(), .useSessionBus = false});
    const Installed installed(wake);
    XForceScreenSaver(x_, ScreenSaverActive);
    int event = 0, error = 0;
    const bool dpms = DPMSQueryExtension(x_, &event, &error) && DPMSCapable(x_);
    if (dpms) {
        DPMSEnable(x_);
        DPMSForceLevel(x_, DPMSModeOff);
    }
    XSync(x_, False);
    ASSERT_EQ(saverState(), ScreenSaverOn);
    ASSERT_TRUE(!dpms || dpmsLevel() == DPMSModeOff);

    line_.write("X005\r");
    ASSERT_TRUE(QTest::qWaitFor([&] { return frm.alarms->window().isVisible(); }, 5000));
    wake.settle();
    EXPECT_EQ(saverState(), ScreenSaverOff);
    if (dpms) {
        EXPECT_EQ(dpmsLevel(), DPMSModeOn);
    }
}

// The real console under the watcher, offscreen on a pseudo-terminal: killed
// with SIGKILL, a new console is back on the line within 5 s, and the alarm
// that comes right after it opened the line is logged once and shown; the
// restart is in the operation log.
TEST(KeepRunningConsole, AKilledConsoleIsBackOnTheLineAndHandlesTheNextAlarm)
{
    QTemporaryDir dir;
    const QString console = placeProgram(QStringLiteral(VELMORA_PATH), dir.path());
    const QString db = dir.filePath(QStringLiteral("DB.MDB"));
    createDatabase(db, DatabasePassword(), 1);
    PtyLine line;
    QProcess watcher;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMORA_COM1"), line.slavePath());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VELMORA_AUDIO_OUTPUT"), QStringLiteral("null"));
    // The console's own end by a signal leaves no leak report.
    watcher.setProcessEnvironment(env);
    watcher.start(console, {QStringLiteral("--keep-running")});
    ASSERT_TRUE(watcher.waitForStarted(5000));
    const pid_t watcherPid = static_cast<pid_t>(watcher.processId());

    // The first console opens the line and sends the time.
    ASSERT_TRUE(line.read(60000, 1).startsWith('T'));
    const pid_t first = waitForChild(watcherPid, 0, 5000);
    ASSERT_GT(first, 0);
    line.read(1000); // the rest of start-up

    ::kill(first, SIGKILL);
    const auto killedAt = std::chrono::steady_clock::now();
    const QByteArray back = line.read(30000, 1);
    const auto backAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(back.startsWith('T')) << back.toStdString();
    line.write("X005\r");
    EXPECT_LT(backAt - killedAt, 5s);

    QByteArray errors;
    EXPECT_TRUE(waitForError(watcher, errors, "Alarm window shown: 005区", 15000)) << errors.toStdString();
    SqliteDb read;
    read.open(db, DatabasePassword());
    const auto count = [&](Sql sql) { return read.query(sql, {}).rows.front().value(0).toInt(); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return count("SELECT COUNT(*) FROM 报警记录") >= 1; }, 5000));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 报警记录"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 用户操作记录 WHERE 操作内容 LIKE '控制台异常退出（被信号 9 (SIGKILL) 终止，%），已自动重启'"), 1);
    read.close();
    EXPECT_TRUE(fileText(dir.filePath(QString::fromLatin1(kWatcherLogName))).contains("(SIGKILL)"));

    const pid_t second = waitForChild(watcherPid, first, 1000);
    ::kill(watcherPid, SIGTERM);
    EXPECT_TRUE(watcher.waitForFinished(15000));
    EXPECT_EQ(watcher.exitCode(), 0);
    if (second > 0) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return ::kill(second, 0) != 0; }, 5000));
    }
}

} // namespace

#include "test_keeprunning.moc"
