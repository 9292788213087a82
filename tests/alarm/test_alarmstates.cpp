// The fire alarm in every state of the console: the whole console (main
// window, runner, windows, real boxes where a box is the state) with the real
// database, the real waits, the host on a pseudo-terminal and the real media
// engine on the null audio output. Whatever the console is doing when
// "X005" arrives, the alarm is handled while that state lasts, logged once,
// shown with its caption, and its music plays until the operator stops it.
//
// A change that touches the line, the player, a wait, a worker or a window's
// modality adds its state to this table.
#include "common/keeprunning.h"
#include "common/qtdialogs.h"
#include "control/frmcallfqnow.h"
#include "control/frmplaymusicnow.h"
#include "control/mediacontrol.h"
#include "control/mpvmedia.h"
#include "control/playlist.h"
#include "control/zonecommands.h"
#include "data/runsettingsstore.h"
#include "data/zonestore.h"
#include "hostlink/alarmreceiver.h"
#include "hostlink/alarmstatus.h"
#include "hostlink/frmalarmshow.h"
#include "hostlink/noiseburst.h"
#include "schedule/frmmain.h"
#include "schedule/frmpctohost.h"
#include "schedule/frmspecialdays.h"
#include "schedule/runner.h"
#include "schedule/schedulecommands.h"
#include "settings/frmbasicset.h"
#include "settings/portswitch.h"
#include "settings/settingscommands.h"
#include "settings/settingswidgets.h"
#include "support/boxes.h"
#include "support/consoletest.h"
#include "support/linenoise.h"
#include "support/playing.h"
#include "support/sinewav.h"
#include "support/slots.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <poll.h>
#include <sys/stat.h>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <thread>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;
using Owner = Playlist::Owner;

namespace {

const QString kCaption = QStringLiteral("005区(分区005)发生火警");
const QDate kDay = kMonday.date();

class AlarmStates;

// One state of the console: `run` puts the console in it and has "X005"
// arrive while it lasts; the state ends when `run` returns, or earlier at
// endState().
struct State {
    const char *name;
    std::function<void(AlarmStates &)> run;
};

void PrintTo(const State &s, std::ostream *os) { *os << s.name; }

class AlarmStates : public ConsoleTest, public ::testing::WithParamInterface<State> {
public:
    // For the rows.
    using ConsoleTest::db_;
    using ConsoleTest::dialogs_;
    using ConsoleTest::line_;

    void SetUp() override
    {
        ConsoleTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(media_.isAvailable()) << "libmpv did not start";
        // Short, so that the table sees it play past its end.
        alarmSong = wav("fire005.wav", 1.0, 880);
        slotSong = wav("slot.wav", 3.0, 440);
        db_.dm().ExecADO1("UPDATE 报警设置 SET 音乐 = ? WHERE ID = '005'", {alarmSong});
        db_.dm().ExecADO1("UPDATE 程序设置 SET 状态 = '1' WHERE ID = '01'");
        SlotPlan slot;
        slot.zones = {"001", "002", "003"};
        slot.playlist = {slotSong};
        slot.loop = "是";
        addSlot(slot);
        clock_.set(QDateTime(kDay, QTime(8, 19, 0)));
        LogIn("管理员", "管理员");
        // The real waits: they serve the line.
        setPauser(nullptr);
        frm = std::make_unique<TfrmMain>();
        frm->playlist->setMedia(media_);
        // The test makes the runner's ticks.
        frm->timerEXE->stop();
        QObject::connect(frm->alarms.get(), &AlarmReceiver::alarmHandled, [this](const AlarmOutcome &o) {
            if (!o.alarm)
                return;
            captions << o.caption;
            handledInState += inState_ ? 1 : 0;
        });
    }
    void TearDown() override
    {
        joinHost();
        setDialogs(&dialogs_);
        frm.reset();
        ConsoleTest::TearDown();
    }

    // Start-up as the console runs it, the time and the running program sent.
    void start()
    {
        frm->FormShow();
        line_.readAll();
    }
    void endState() { inState_ = false; }
    bool waitHandled() { return QTest::qWaitFor([&] { return !captions.isEmpty(); }, 5000); }
    // The host writes `pieces`, `gap` apart, from its own thread, `delay`
    // after it has read `trigger` on `line`.
    void alarmAfter(PtyLine &line, const QByteArray &trigger, std::chrono::milliseconds delay,
                    QList<QByteArray> pieces = {"X005\r"}, std::chrono::milliseconds gap = 0ms)
    {
        joinHost();
        host_ = std::thread([&line, trigger, delay, pieces, gap] {
            QByteArray seen;
            const auto until = std::chrono::steady_clock::now() + 20s;
            while (!seen.contains(trigger) && std::chrono::steady_clock::now() < until)
                seen += line.read(20);
            if (!seen.contains(trigger))
                return;
            std::this_thread::sleep_for(delay);
            for (qsizetype i = 0; i < pieces.size(); ++i) {
                if (i > 0)
                    std::this_thread::sleep_for(gap);
                line.write(pieces[i]);
            }
        });
    }
    void writeNow(QList<QByteArray> pieces, std::chrono::milliseconds gap) { alarmAfter(line_, {}, 0ms, pieces, gap); }
    void joinHost()
    {
        if (host_.joinable())
            host_.join();
    }
    // The runner's tick at `at`, and its workers to their end.
    void tickAt(const QTime &at)
    {
        clock_.set(QDateTime(kDay, at));
        frm->timerEXETimer();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !frm->runner->busy(); }, 20000));
    }
    bool plays(const QString &path) { return keepsPlaying(media_, path); }
    // The console's own boxes instead of the scripted ones.
    void useRealBoxes() { setDialogs(&qtDialogs()); }
    // In 基本设置 the operator changes the port to COM`port`; while the box
    // beginning with `box` is open the host reports a fire on `line`.
    void changePort(int port, const QString &box, PtyLine &line)
    {
        useRealBoxes();
        TfrmBasicSet &settings = frm->settingWindows->frmBasicSet;
        bool answered = false;
        QTimer::singleShot(0, &settings, [&] {
            whenBox(box, [&](QMessageBox &open) {
                line.write("X005\r");
                EXPECT_TRUE(waitHandled());
                endState();
                click(open.buttons().front());
                answered = true;
            });
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&settings));
            // The tab 串口选择.
            settings.pc->setCurrentIndex(0);
            settings.rgCom->setItemIndex(port - 1);
            click(settings.SpeedButton5);
            settings.reject();
        });
        frm->settingWindows->N12Click();
        EXPECT_TRUE(answered);
    }

    std::unique_ptr<TfrmMain> frm;
    QString alarmSong, slotSong;
    QStringList captions;
    int handledInState = 0;
    // The rows of noise bursts the state logs besides the alarm.
    int noiseRows = 0;
    // A second host line (another COM port, or the host back after a
    // hang-up) and its name for the console.
    std::unique_ptr<PtyLine> otherLine;
    std::unique_ptr<EnvGuard> otherCom;

    // A calendar of some megabytes (`events` all-day events) in the test's
    // folder.
    QString bigCalendar(int events)
    {
        const QString path = dir_.filePath("big.ics");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n");
        for (int i = 0; i < events; ++i)
            f.write(QStringLiteral("BEGIN:VEVENT\r\nUID:%1\r\nDTSTART;VALUE=DATE:%2\r\nSUMMARY:活动%1\r\n"
                                   "END:VEVENT\r\n")
                        .arg(i)
                        .arg(kDay.addDays(1 + i % 600).toString("yyyyMMdd"))
                        .toUtf8());
        f.write("END:VCALENDAR\r\n");
        return path;
    }

protected:
    QString wav(const QString &name, double seconds, double hz)
    {
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(writeSineWav(path, seconds, 22050, hz));
        return path;
    }

    QTemporaryDir dir_;
    MpvMedia media_;
    std::thread host_;
    bool inState_ = true;
    // A box nobody can answer fails the row instead of hanging it.
    BoxWatchdog watchdog_{90000};
};

const QList<QByteArray> kFivePieces = {"X", "0", "0", "5", "\r"};

const State kStates[] = {
    {"StartUpWaits",
     [](AlarmStates &t) {
         // 150 ms after the first command, "T", while start-up waits.
         t.alarmAfter(t.line_, "\r", 150ms);
         t.frm->FormShow();
     }},
    {"Idle",
     [](AlarmStates &t) {
         t.start();
         t.line_.write("X005\r");
         EXPECT_TRUE(t.waitHandled());
     }},
    {"ModalBoxOpen",
     [](AlarmStates &t) {
         t.start();
         t.useRealBoxes();
         bool answered = false;
         whenBox("对时完成！", [&](QMessageBox &box) {
             t.line_.write("X005\r");
             EXPECT_TRUE(t.waitHandled());
             t.endState();
             click(okOf(box));
             answered = true;
         });
         t.frm->N9Click();
         EXPECT_TRUE(answered);
     }},
    {"ExitQuestionOpen",
     [](AlarmStates &t) {
         t.start();
         t.useRealBoxes();
         bool answered = false;
         whenBox("退出控制台后", [&](QMessageBox &box) {
             t.line_.write("X005\r");
             EXPECT_TRUE(t.waitHandled());
             t.endState();
             // The operator stays.
             click(box.button(QMessageBox::Cancel));
             answered = true;
         });
         EXPECT_FALSE(t.frm->close());
         EXPECT_TRUE(answered);
     }},
    {"StartUpOfARestartedConsole",
     [](AlarmStates &t) {
         // The watcher started this console again; the alarm comes right
         // after it opened the line and logged why.
         const EnvGuard cause(kRestartCauseVariable, "被信号 9 (SIGKILL) 终止，2024-03-04 08:18:58");
         t.alarmAfter(t.line_, "\r", 0ms);
         t.frm->FormShow();
         EXPECT_EQ(t.db_.count("SELECT COUNT(*) FROM 用户操作记录 WHERE 操作内容 LIKE '控制台异常退出%'"), 1);
     }},
    {"DownloadWait",
     [](AlarmStates &t) {
         t.start();
         // In the 2 s after "F01".
         t.alarmAfter(t.line_, "F01\r", 800ms);
         TfrmPcToHost &download = t.frm->schedule->download;
         QTimer::singleShot(0, &download, [&] {
             t.dialogs_.answer(Answer::Ok);
             download.SpeedButton1->click();
             t.endState();
             download.reject();
         });
         t.frm->sbDownloadClick();
     }},
    {"DownloadOfAllCancelledBetweenPrograms",
     [](AlarmStates &t) {
         t.start();
         t.alarmAfter(t.line_, "F01\r", 800ms);
         TfrmPcToHost &download = t.frm->schedule->download;
         QTimer::singleShot(0, &download, [&] {
             // The operator's click on "取消同步", queued as the window
             // system queues it: taken between programs 01 and 02.
             const QPointF at(4, 4);
             for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                 QCoreApplication::postEvent(download.sbCancel,
                                             new QMouseEvent(type, at, download.sbCancel->mapToGlobal(at), Qt::LeftButton,
                                                             type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                             Qt::NoModifier));
             download.rbAll->setChecked(true);
             t.dialogs_.answer(Answer::Ok);
             download.SpeedButton1->click();
             t.endState();
             download.rb->setChecked(true);
             download.reject();
         });
         t.frm->sbDownloadClick();
         EXPECT_TRUE(t.dialogs_.texts().contains("同步已取消，前1个程序已同步到主机。")) << t.dialogs_.texts().join(' ').toStdString();
     }},
    {"CalendarImportRead",
     [](AlarmStates &t) {
         t.start();
         // Read and parsed aside while the main thread waits on it; the
         // frame is already on the line when the import starts.
         const QString ics = t.bigCalendar(3000);
         t.line_.write("X005\r");
         t.dialogs_.chooseNext({ics});
         t.dialogs_.answer(Answer::Cancel);
         t.frm->schedule->specialDays.btnImportClick();
         EXPECT_TRUE(t.dialogs_.texts().last().startsWith("将导入以下特殊日期")) << t.dialogs_.texts().join(' ').toStdString();
     }},
    {"AllCallFiveSeconds",
     [](AlarmStates &t) {
         t.start();
         t.alarmAfter(t.line_, "K\r", 1000ms);
         TfrmCallFQNow &call = t.frm->zones->frmCallFQNow;
         QTimer::singleShot(0, &call, [&] {
             t.dialogs_.answer(Answer::Ok);
             call.bbAllCall->click();
             t.endState();
             call.reject();
         });
         t.frm->zones->N3Click();
     }},
    // Ending a call switches off a called zone an earlier alarm marked:
    // the fire arrives in that command's wait.
    {"EndOfCallSwitchingOffAMarkedZone",
     [](AlarmStates &t) {
         t.start();
         t.alarmAfter(t.line_, "I004\r", 100ms);
         TfrmCallFQNow &call = t.frm->zones->frmCallFQNow;
         QTimer::singleShot(0, &call, [&] {
             call.P(4)->click();
             ZoneStore().markSavedCalled({"004"});
             call.BitBtn1->click();
             t.endState();
             call.reject();
         });
         t.frm->zones->N3Click();
     }},
    {"RunnerStep",
     [](AlarmStates &t) {
         t.start();
         t.tickAt(QTime(8, 20, 46));
         ASSERT_TRUE(t.plays(t.slotSong));
         t.line_.readAll();
         // The slot ends: its stop worker has stopped the slot's music and
         // waits 3 s before it sends the host its time.
         t.alarmAfter(t.line_, {}, 1000ms);
         t.tickAt(QTime(8, 40, 1));
         t.joinHost();
         EXPECT_TRUE(t.line_.readAll().startsWith("T24030408400"));
     }},
    {"RightAfterAPortReopen",
     [](AlarmStates &t) {
         t.start();
         // The host restarts: the old line hangs up, a new one appears.
         t.line_.closeMaster();
         ASSERT_TRUE(QTest::qWaitFor([&] { return !t.frm->MSComm1.PortOpen(); }, 5000));
         t.otherLine = std::make_unique<PtyLine>();
         t.otherCom = std::make_unique<EnvGuard>("VELMORA_COM1", t.otherLine->slavePath().toLocal8Bit());
         // At once after the reopened line's first command.
         t.alarmAfter(*t.otherLine, "\r", 0ms);
         EXPECT_TRUE(QTest::qWaitFor([&] { return !t.captions.isEmpty(); }, 15000));
         EXPECT_TRUE(t.frm->MSComm1.PortOpen());
     }},
    {"BasicSettingsPortChange",
     [](AlarmStates &t) {
         t.start();
         t.otherLine = std::make_unique<PtyLine>();
         t.otherCom = std::make_unique<EnvGuard>("VELMORA_COM2", t.otherLine->slavePath().toLocal8Bit());
         // The new port is open and the change says so: the host, now on
         // COM2, reports a fire.
         t.changePort(2, "修改成功！", *t.otherLine);
         EXPECT_EQ(t.frm->MSComm1.CommPort(), 2);
     }},
    {"WaitingOnTheLineAsThePortChanges",
     [](AlarmStates &t) {
         t.start();
         t.otherLine = std::make_unique<PtyLine>();
         t.otherCom = std::make_unique<EnvGuard>("VELMORA_COM2", t.otherLine->slavePath().toLocal8Bit());
         // The frame is in the old line's driver when the port change
         // closes it: it is handed on, not dropped with the descriptor.
         t.line_.write("X005\r");
         pollfd waiting{t.frm->MSComm1.fd(), POLLIN, 0};
         ASSERT_EQ(poll(&waiting, 1, 3000), 1);
         ASSERT_TRUE(switchCommPort(2));
         EXPECT_TRUE(t.waitHandled());
     }},
    {"BasicSettingsFailedPortChange",
     [](AlarmStates &t) {
         t.start();
         t.otherCom = std::make_unique<EnvGuard>("VELMORA_COM3", "/nonexistent/ttyS2");
         // The change fails and the old port is open again: the host reports
         // a fire while the operator reads why.
         t.changePort(3, "打开串口失败", t.line_);
         EXPECT_EQ(t.frm->MSComm1.CommPort(), 1);
     }},
    {"PiecesOneMsApart",
     [](AlarmStates &t) {
         t.start();
         t.writeNow(kFivePieces, 1ms);
         EXPECT_TRUE(t.waitHandled());
     }},
    {"PiecesEightMsApart",
     [](AlarmStates &t) {
         t.start();
         t.writeNow(kFivePieces, 8ms);
         EXPECT_TRUE(t.waitHandled());
     }},
    {"PiecesSixteenMsApart",
     [](AlarmStates &t) {
         t.start();
         t.writeNow(kFivePieces, 16ms);
         EXPECT_TRUE(t.waitHandled());
     }},
    {"PiecesFortyMsApart",
     [](AlarmStates &t) {
         t.start();
         // 80 ms in all: within the 100 ms a frame may take.
         t.writeNow({"X", "00", "5\r"}, 40ms);
         EXPECT_TRUE(t.waitHandled());
     }},
    {"AfterLineNoise",
     [](AlarmStates &t) {
         t.start();
         t.writeNow({QByteArray("\xff\x00~#\x81", 5), "X005\r"}, 20ms);
         EXPECT_TRUE(t.waitHandled());
     }},
    {"RightBehindLineNoise",
     [](AlarmStates &t) {
         t.start();
         // Read in one go with the noise.
         t.line_.write(QByteArray("\xff\x00~#\x81X005\r", 10));
         EXPECT_TRUE(t.waitHandled());
     }},
    // The input's music cannot be played: the default alarm sound plays,
    // and the window says why in red.
    {"AlarmMusicIsAFifo",
     [](AlarmStates &t) {
         const QString fifo = t.alarmSong + ".fifo";
         ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
         t.db_.dm().ExecADO1("UPDATE 报警设置 SET 音乐 = ? WHERE ID = '005'", {fifo});
         RunSettingsStore(t.db_.dm()).setDefaultAlarmMusic(t.alarmSong);
         t.start();
         t.line_.write("X005\r");
         EXPECT_TRUE(t.waitHandled());
         EXPECT_TRUE(t.frm->alarms->window().lblNote->text().contains("命名管道"));
     }},
    {"InputWithoutAlarmMusic",
     [](AlarmStates &t) {
         t.db_.dm().ExecADO1("UPDATE 报警设置 SET 音乐 = '' WHERE ID = '005'");
         RunSettingsStore(t.db_.dm()).setDefaultAlarmMusic(t.alarmSong);
         t.start();
         t.line_.write("X005\r");
         EXPECT_TRUE(t.waitHandled());
         EXPECT_TRUE(t.frm->alarms->window().lblNote->text().contains("没有设置报警音乐"));
     }},
    // The database cannot take the log row: it waits in the pending file
    // and comes in at the next retry once there is room.
    {"DatabaseFull",
     [](AlarmStates &t) {
         t.start();
         t.db_.fillUp();
         t.line_.write("X005\r");
         EXPECT_TRUE(t.waitHandled());
         EXPECT_TRUE(t.frm->alarms->window().lblNote->text().contains("未能写入报警记录"));
         EXPECT_TRUE(t.frm->alarms->pendingRetry->isActive());
         t.db_.makeRoom();
         // The rows that filled the database are not this alarm's.
         t.db_.dm().ExecADO1("DELETE FROM 报警记录 WHERE 报警时间 = '2020-01-01'");
         EXPECT_EQ(t.frm->alarms->movePendingAlarms(), 1);
         EXPECT_FALSE(t.frm->alarms->pendingRetry->isActive());
     }},
    {"InTheMiddleOfANoiseBurst",
     [](AlarmStates &t) {
         t.start();
         // Frames in doubt before and after it: one burst, one row; the
         // alarm stands alone and the noise after it leaves its caption.
         t.noiseRows = 1;
         t.writeNow({lineNoise(320, 11), "X005\r", lineNoise(320, 12)}, 30ms);
         EXPECT_TRUE(t.waitHandled());
         t.joinHost();
     }},
    {"SlotMusicDueToStart",
     [](AlarmStates &t) {
         t.start();
         t.line_.write("X005\r");
         ASSERT_TRUE(t.waitHandled());
         t.tickAt(QTime(8, 20, 46));
         // The slot started: its zones are open, its music waits.
         EXPECT_EQ(t.db_.scalar("SELECT 状态 FROM 分区设置 WHERE ID = '001'"), "1");
     }},
    {"SlotMusicDueToStop",
     [](AlarmStates &t) {
         t.start();
         t.tickAt(QTime(8, 20, 46));
         ASSERT_TRUE(t.plays(t.slotSong));
         t.line_.write("X005\r");
         ASSERT_TRUE(t.waitHandled());
         t.tickAt(QTime(8, 40, 1));
         EXPECT_EQ(t.db_.scalar("SELECT 状态 FROM 分区设置 WHERE ID = '001'"), "0");
     }},
};

TEST_P(AlarmStates, LoggedShownAndPlayedUntilTheOperatorStopsIt)
{
    GetParam().run(*this);
    inState_ = false;
    joinHost();
    // Nothing of the frame comes as a second alarm later.
    QTest::qWait(300);

    EXPECT_EQ(captions, QStringList{kCaption});
    EXPECT_EQ(handledInState, 1) << "handled only after the state ended";
    QStringList logged;
    int noise = 0;
    for (const QStringList &row : db_.dm().connection().query("SELECT 报警ID FROM 报警记录", {}).rows) {
        if (row.value(0).startsWith(kAlarmSignalInDoubt))
            ++noise;
        else
            logged << row.value(0);
    }
    EXPECT_EQ(logged, QStringList{"005"});
    EXPECT_EQ(noise, noiseRows);
    Tfrmalarmshow &window = frm->alarms->window();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.SpeedButton1->text(), kCaption);
    EXPECT_TRUE(frm->alarmStatus->isVisibleTo(frm.get()));

    // Nothing but the operator ends the alarm music: not the state's end,
    // not the end of its song, not the alarm window hidden.
    EXPECT_TRUE(plays(alarmSong));
    EXPECT_EQ(frm->playlist->owner(), Owner::Alarm);
    QTest::qWait(1500);
    EXPECT_TRUE(plays(alarmSong));
    if (window.isVisible())
        click(window.SpeedButton1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(plays(alarmSong));

    TfrmPlayMusicNow &player = *frm->musicPlayer;
    player.showPlayer();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&player));
    click(player.mp1->btnStop);
    EXPECT_TRUE(QTest::qWaitFor([&] { return media_.playState() != Media::Playing; }, 5000));
    EXPECT_EQ(frm->playlist->owner(), Owner::Operator);
    // The fire's sign goes; a noise burst still open keeps its own.
    EXPECT_FALSE(frm->alarmStatus->active());
    EXPECT_EQ(frm->alarmStatus->isVisibleTo(frm.get()), frm->alarms->noiseBurst().open());
    if (frm->alarms->noiseBurst().open()) {
        EXPECT_TRUE(frm->alarmStatus->text().startsWith(kAlarmSignalInDoubt)) << frm->alarmStatus->text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryState, AlarmStates, ::testing::ValuesIn(kStates),
                         [](const ::testing::TestParamInfo<State> &info) { return std::string(info.param.name); });

} // namespace
