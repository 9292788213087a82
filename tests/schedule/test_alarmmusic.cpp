// The alarm owns the player: the whole console (main window, runner, alarm
// frames on a pseudo-terminal, stop-all) on the real media engine with the
// null audio output. While alarm music plays, slots that start or end leave
// it alone (their zones are still switched); only the operator ends it.
#include "common/state.h"
#include "control/frmplaymusicnow.h"
#include "data/runsettingsstore.h"
#include "data/schema.h"
#include "hostlink/alarmstatus.h"
#include "control/mediacontrol.h"
#include "control/mpvmedia.h"
#include "control/playlist.h"
#include "hostlink/alarmreceiver.h"
#include "hostlink/frmalarmshow.h"
#include "schedule/frmmain.h"
#include "schedule/runner.h"
#include "support/consoletest.h"
#include "support/playing.h"
#include "support/sinewav.h"
#include "support/slots.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <sys/stat.h>

using namespace velmora;
using namespace velmora::test;
using Owner = Playlist::Owner;

namespace {

const QDate monday = kMonday.date();

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QTest::qWait(20);
    }
    return true;
}

class AlarmMusic : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(media_.isAvailable()) << "libmpv did not start";
        alarmSong_ = wav("fire005.wav", 3.0, 880);
        db_.dm().ExecADO1("UPDATE 报警设置 SET 音乐 = ? WHERE ID = '005'", {alarmSong_});
        db_.dm().ExecADO1("UPDATE 程序设置 SET 状态 = '1' WHERE ID = '01'");
        SlotPlan first;
        first.zones = {"001"};
        first.playlist = {wav("first.wav", 3.0, 440)};
        first.loop = "是";
        addSlot(first);
        SlotPlan second;
        second.name = "课间";
        second.start = "09:00";
        second.end = "09:10";
        second.zones = {"002"};
        second.playlist = {wav("second.wav", 3.0, 550)};
        addSlot(second);
    }
    void TearDown() override
    {
        frm_.reset();
        ConsoleTest::TearDown();
    }

    QString wav(const QString &name, double seconds, double hz)
    {
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(writeSineWav(path, seconds, 22050, hz));
        return path;
    }

    TfrmMain &start(const QTime &at)
    {
        clock_.set(QDateTime(monday, at));
        frm_ = std::make_unique<TfrmMain>();
        frm_->playlist->setMedia(media_);
        // The test makes the ticks.
        frm_->timerEXE->stop();
        frm_->FormShow();
        line_.readAll();
        return *frm_;
    }
    void tickAt(const QTime &at)
    {
        clock_.set(QDateTime(monday, at));
        frm_->timerEXETimer();
        QElapsedTimer t;
        t.start();
        while (frm_->runner->busy() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_FALSE(frm_->runner->busy());
    }
    void alarm005()
    {
        const int before = db_.count("SELECT COUNT(*) FROM 报警记录");
        line_.write("X005\r");
        ASSERT_TRUE(waitFor([&] { return db_.count("SELECT COUNT(*) FROM 报警记录") > before; }, 5000));
        ASSERT_TRUE(frm_->alarms->window().isVisible());
    }
    bool plays(const QString &path) { return keepsPlaying(media_, path); }
    QString zone(const char *id) { return db_.scalar("SELECT 状态 FROM 分区设置 WHERE ID = ?", {id}); }
    QString slotSong(const char *name) const { return dir_.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir_;
    MpvMedia media_;
    QString alarmSong_;
    std::unique_ptr<TfrmMain> frm_;
};

TEST_F(AlarmMusic, ASlotEndingDuringAnAlarmLeavesTheAlarmMusicPlaying)
{
    TfrmMain &frm = start(QTime(8, 20, 0));
    tickAt(QTime(8, 20, 46));
    ASSERT_TRUE(plays(slotSong("first.wav")));
    alarm005();
    ASSERT_TRUE(plays(alarmSong_));
    EXPECT_EQ(frm.playlist->owner(), Owner::Alarm);

    tickAt(QTime(8, 40, 2));
    // The slot's zones close and the host gets its time; the music is the
    // alarm's and goes on, list and all.
    EXPECT_EQ(zone("001"), "0");
    EXPECT_EQ(line_.readAll(), QByteArray("T2403040840021\r"));
    EXPECT_TRUE(plays(alarmSong_));
    EXPECT_EQ(frm.playlist->songs(), QStringList{alarmSong_});
    EXPECT_EQ(frm.musicPlayer->songs(), QStringList{alarmSong_});
    // It loops past the end of its song.
    QTest::qWait(3500);
    EXPECT_TRUE(plays(alarmSong_));
}

TEST_F(AlarmMusic, ASlotStartingDuringAnAlarmDoesNotReplaceIt)
{
    TfrmMain &frm = start(QTime(8, 19, 0));
    alarm005();
    ASSERT_TRUE(plays(alarmSong_));
    tickAt(QTime(8, 20, 46));
    // The slot starts: its zones open, its music does not play.
    EXPECT_EQ(SliceState, SliceStarted);
    EXPECT_EQ(zone("001"), "1");
    EXPECT_TRUE(plays(alarmSong_));
    EXPECT_EQ(frm.playlist->songs(), QStringList{alarmSong_});
    EXPECT_TRUE(frm.playlist->loop());
    EXPECT_EQ(frm.playlist->owner(), Owner::Alarm);
}

// The operator stops the alarm music in the music player window: from then
// on the schedule plays again.
TEST_F(AlarmMusic, AfterTheOperatorStopsItTheNextSlotPlaysAgain)
{
    TfrmMain &frm = start(QTime(8, 19, 0));
    alarm005();
    ASSERT_TRUE(plays(alarmSong_));
    tickAt(QTime(8, 20, 46));
    tickAt(QTime(8, 40, 1));
    ASSERT_TRUE(plays(alarmSong_));

    // The alarm window hidden is not the operator stopping the music.
    frm.alarms->window().SpeedButton1->click();
    EXPECT_FALSE(frm.alarms->window().isVisible());
    EXPECT_EQ(frm.playlist->owner(), Owner::Alarm);

    frm.musicPlayer->showPlayer();
    frm.musicPlayer->mp1->btnStop->click();
    EXPECT_TRUE(waitFor([&] { return media_.playState() != Media::Playing; }, 5000));
    EXPECT_EQ(frm.playlist->owner(), Owner::Operator);

    tickAt(QTime(9, 0, 46));
    EXPECT_TRUE(plays(slotSong("second.wav")));
    EXPECT_EQ(frm.playlist->songs(), QStringList{slotSong("second.wav")});
    EXPECT_EQ(frm.playlist->owner(), Owner::Slot);
    tickAt(QTime(9, 10, 1));
    EXPECT_TRUE(waitFor([&] { return media_.playState() != Media::Playing; }, 5000));
    EXPECT_TRUE(frm.playlist->songs().isEmpty());
}

TEST_F(AlarmMusic, StopAllEndsAlarmMusic)
{
    TfrmMain &frm = start(QTime(8, 19, 0));
    alarm005();
    ASSERT_TRUE(plays(alarmSong_));
    LogIn("管理员", "管理员");
    dialogs_.answer(Answer::Ok);
    frm.sbStopNow->click();
    EXPECT_EQ(dialogs_.texts(), QStringList({"即将停止所有正在播放的设备和正在运行的程序,确定吗？", "已停止程序01!"}));
    EXPECT_TRUE(waitFor([&] { return media_.playState() != Media::Playing; }, 5000));
    QTest::qWait(1500);
    EXPECT_NE(media_.playState(), Media::Playing);
    EXPECT_EQ(frm.playlist->owner(), Owner::Operator);
}

// A new alarm while alarm music plays replaces it and still owns the player.
TEST_F(AlarmMusic, ANewAlarmTakesOverTheAlarmMusic)
{
    const QString other = wav("fire007.wav", 3.0, 660);
    db_.dm().ExecADO1("UPDATE 报警设置 SET 音乐 = ? WHERE ID = '007'", {other});
    TfrmMain &frm = start(QTime(8, 19, 0));
    alarm005();
    ASSERT_TRUE(plays(alarmSong_));
    line_.write("X007\r");
    EXPECT_TRUE(plays(other));
    EXPECT_EQ(frm.playlist->owner(), Owner::Alarm);
    tickAt(QTime(8, 20, 46));
    EXPECT_TRUE(plays(other));
}

// No silent alarm: an input without music of its own, or whose music cannot
// be played, plays the default alarm sound of the basic settings; the alarm
// window and the status bar say why in red, and the operation log keeps it.
TEST_F(AlarmMusic, AnAlarmWithoutPlayableMusicPlaysTheDefaultSound)
{
    const QString siren = wav("siren.wav", 3.0, 960);
    RunSettingsStore(db_.dm()).setDefaultAlarmMusic(siren);
    const QString fifo = dir_.filePath("fire.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString empty = dir_.filePath("empty.mp3");
    ASSERT_TRUE(QFile(empty).open(QIODevice::WriteOnly));
    const QString notAudio = dir_.filePath("notes.mp3");
    {
        QFile f(notAudio);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(64 * 1024, 'x'));
    }
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder.mp3"));
    const struct {
        const char *name;
        QString music;
        QString why;
    } cases[] = {
        {"none", "", "该报警路没有设置报警音乐"},
        {"missing", dir_.filePath("gone.mp3"), "文件不存在"},
        {"empty", empty, "文件是空的"},
        {"fifo", fifo, "命名管道"},
        {"folder", dir_.filePath("folder.mp3"), "文件夹"},
        // Found out by the engine only once it tries.
        {"not audio", notAudio, "不是可以播放的音频文件"},
    };
    TfrmMain &frm = start(QTime(8, 19, 0));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db_.dm().ExecADO1("UPDATE 报警设置 SET 音乐 = ? WHERE ID = '007'", {c.music});
        const int logged = db_.count("SELECT COUNT(*) FROM 用户操作记录 WHERE 操作内容 LIKE '报警音乐：%'");
        line_.write("X007\r");
        EXPECT_TRUE(plays(siren));
        EXPECT_EQ(frm.playlist->owner(), Owner::Alarm);
        const QLabel *note = frm.alarms->window().lblNote;
        EXPECT_TRUE(note->isVisible());
        EXPECT_TRUE(note->text().contains(c.why)) << note->text().toStdString();
        EXPECT_TRUE(note->text().contains("改为播放默认报警音乐")) << note->text().toStdString();
        EXPECT_TRUE(frm.alarmStatus->text().contains(c.why)) << frm.alarmStatus->text().toStdString();
        EXPECT_EQ(db_.count("SELECT COUNT(*) FROM 用户操作记录 WHERE 操作内容 LIKE '报警音乐：%'"), logged + 1);
        EXPECT_TRUE(db_.scalar("SELECT 操作内容 FROM 用户操作记录 ORDER BY ID DESC LIMIT 1").contains(c.why));
        // The operator stops it before the next case.
        frm.playlist->Stop(Owner::Operator);
    }

    // The input's own music plays as before, without a word.
    db_.dm().ExecADO1("UPDATE 报警设置 SET 音乐 = ? WHERE ID = '007'", {alarmSong_});
    line_.write("X007\r");
    EXPECT_TRUE(plays(alarmSong_));
    EXPECT_FALSE(frm.alarms->window().lblNote->isVisible());
}

// With the default sound gone too, the siren shipped beside the programs
// plays: it is made when the programs are built.
TEST_F(AlarmMusic, WithTheDefaultSoundGoneTheShippedSirenPlays)
{
    RunSettingsStore(db_.dm()).setDefaultAlarmMusic(dir_.filePath("gone.wav"));
    TfrmMain &frm = start(QTime(8, 19, 0));
    line_.write("X007\r");
    EXPECT_TRUE(plays(shippedAlarmSound()));
    EXPECT_EQ(frm.playlist->songs(), QStringList{shippedAlarmSound()});
    EXPECT_TRUE(frm.alarms->window().lblNote->text().contains("改为播放默认报警音乐"));
}

// The console's own engine, as main() wires it: loaded after the main
// window's first paint; without libmpv an alarm is still logged and shown,
// and the music player says why nothing plays.
class ConsoleEngine : public ConsoleTest {
protected:
    void TearDown() override
    {
        setMpvLibraryName(libraryName_);
        ConsoleTest::TearDown();
    }
    const QByteArray libraryName_ = mpvLibraryName();
};

TEST_F(ConsoleEngine, LoadsOnceTheMainWindowHasPainted)
{
    MpvEngine engine;
    TfrmMain frm;
    frm.timerEXE->stop();
    frm.playlist->setMediaProvider(&engine);
    engine.loadAfterFirstPaint(&frm);
    QTest::qWait(200);
    EXPECT_FALSE(engine.settled());
    frm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
    EXPECT_TRUE(waitFor([&] { return engine.settled(); }, 20000));
    EXPECT_TRUE(waitFor([&] { return frm.playlist->loadedMedia() != nullptr; }, 3000));
}

TEST_F(ConsoleEngine, WithoutLibmpvAnAlarmIsStillLoggedAndShown)
{
    setMpvLibraryName("libmpv-missing.so.9");
    db_.dm().ExecADO1("UPDATE 报警设置 SET 音乐 = '/alarm/fire005.wav' WHERE ID = '005'");
    MpvEngine engine;
    TfrmMain frm;
    frm.timerEXE->stop();
    frm.playlist->setMediaProvider(&engine);
    frm.FormShow();
    line_.readAll();
    line_.write("X005\r");
    ASSERT_TRUE(waitFor([&] { return db_.count("SELECT COUNT(*) FROM 报警记录 WHERE 报警ID = '005'") == 1; }, 5000));
    EXPECT_TRUE(frm.alarms->window().isVisible());
    EXPECT_EQ(frm.alarms->window().SpeedButton1->text(), "005区(分区005)发生火警");
    EXPECT_EQ(frm.playlist->songs(), QStringList{"/alarm/fire005.wav"});
    EXPECT_EQ(frm.playlist->owner(), Owner::Alarm);
    frm.musicPlayer->showPlayer();
    EXPECT_EQ(frm.musicPlayer->mp1->lblMedia->text(),
              "无法加载音乐播放引擎 libmpv-missing.so.9，不能播放音乐（请安装软件包 libmpv2）");
    EXPECT_TRUE(dialogs_.messages.empty());
}

} // namespace
