// The playlist on the real libmpv engine with the null audio output:
// generated sound files play through the list by the one-second poll alone;
// and the engine loaded with dlopen, in the background or at once, or missing.
// Times are never asserted exactly: end of file on the null output can come
// early, and the machine may be slow.
#include "control/mpvmedia.h"
#include "control/playlist.h"
#include "support/sinewav.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sys/stat.h>

using namespace velmora;
using velmora::test::writeSineWav;
using Owner = Playlist::Owner;

namespace {

// Runs the event loop until `done` holds or `ms` have passed.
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

class PlayerEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(media.isAvailable()) << "libmpv did not start";
    }

    QString wav(const QString &name, double seconds, double hz = 440)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeSineWav(path, seconds, 22050, hz)) << path.toStdString();
        return path;
    }

    // An MP3 encoded from a generated WAV, or empty when no encoder is here.
    QString mp3(const QString &name, double seconds)
    {
        const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
        if (ffmpeg.isEmpty())
            return {};
        const QString source = wav("mp3-source.wav", seconds, 660);
        const QString path = dir.filePath(name);
        QProcess encode;
        encode.start(ffmpeg, {"-hide_banner", "-loglevel", "error", "-y", "-i", source, "-codec:a", "libmp3lame",
                              "-b:a", "64k", path});
        if (!encode.waitForFinished(30000) || encode.exitCode() != 0 || !QFile::exists(path))
            return {};
        return path;
    }

    // Waits until `path` is the playing media.
    bool playing(const QString &path, int ms)
    {
        return waitFor([&] { return media.URL() == path && media.playState() == Media::Playing; }, ms);
    }

    QTemporaryDir dir;
    MpvMedia media;
    Playlist playlist{media};
};

} // namespace

TEST_F(PlayerEngine, ReportsDurationPositionAndStates)
{
    const QString song = wav("tone.wav", 2.5);
    EXPECT_EQ(media.volume(), 100);
    playlist.AddSong(song, Owner::Operator);
    playlist.Play(Owner::Operator);
    ASSERT_TRUE(playing(song, 10000));
    EXPECT_NEAR(media.duration(), 2.5, 0.2);
    ASSERT_TRUE(waitFor([&] { return media.currentPosition() > 0.3; }, 10000));
    EXPECT_LT(media.currentPosition(), 2.6);

    media.pause();
    EXPECT_TRUE(waitFor([&] { return media.playState() == Media::Paused; }, 5000));
    media.play();
    EXPECT_TRUE(waitFor([&] { return media.playState() == Media::Playing; }, 5000));

    playlist.Stop(Owner::Operator);
    EXPECT_NE(media.playState(), Media::Playing);
    EXPECT_TRUE(media.URL().isEmpty());
    // Unloaded: no length is known any more.
    EXPECT_TRUE(waitFor([&] { return media.duration() == 0; }, 5000));
    // Play again starts the kept selection from its beginning.
    playlist.Play(Owner::Operator);
    ASSERT_TRUE(playing(song, 10000));
    EXPECT_LT(media.currentPosition(), 1.5);
}

TEST_F(PlayerEngine, PlaysTheListThroughInOrderByThePollAlone)
{
    // Names with spaces, Chinese text and characters a URL would treat specially.
    const QString first = wav("第一首 #1.wav", 2.5, 440);
    const QString second = wav("第二首 歌%20?.wav", 2.5, 880);
    playlist.AddSong(first, Owner::Operator);
    playlist.AddSong(second, Owner::Operator);
    playlist.Play(Owner::Operator);
    ASSERT_TRUE(playing(first, 10000));
    EXPECT_EQ(playlist.selected(), 0);

    // Only the window's timer moves on from here.
    ASSERT_TRUE(playing(second, 15000)) << "the second song never started";
    EXPECT_EQ(playlist.selected(), 1);
    EXPECT_NEAR(media.duration(), 2.5, 0.2);

    // The last song without loop: it ends, the selection stays, nothing restarts.
    ASSERT_TRUE(waitFor([&] { return media.playState() != Media::Playing; }, 15000));
    QTest::qWait(2500);
    EXPECT_NE(media.playState(), Media::Playing);
    EXPECT_EQ(playlist.selected(), 1);
    EXPECT_EQ(media.URL(), second);
}

// Songs of a moment end between polls more often than not; the list still
// plays through, each song once.
TEST_F(PlayerEngine, ShortSongsPlayTheListThroughEachOnce)
{
    const QStringList songs = {wav("a.wav", 0.4, 440), wav("b.wav", 0.7, 550), wav("c.wav", 1.2, 660),
                               wav("d.wav", 0.5, 770)};
    for (const QString &s : songs)
        playlist.AddSong(s, Owner::Operator);
    QList<int> started;
    QObject::connect(&playlist, &Playlist::changed, [&] {
        if (started.isEmpty() || started.last() != playlist.selected())
            started << playlist.selected();
    });
    playlist.Play(Owner::Operator);
    ASSERT_TRUE(waitFor([&] { return playlist.selected() == 3 && media.playState() == Media::Stopped; }, 20000))
        << "the list stopped at line " << playlist.selected();
    QTest::qWait(2500);
    EXPECT_EQ(started, (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(media.URL(), songs[3]);
    EXPECT_NE(media.playState(), Media::Playing);
}

TEST_F(PlayerEngine, PlaysAnMp3AfterAWav)
{
    const QString song = mp3("tone.mp3", 2.5);
    if (song.isEmpty())
        GTEST_SKIP() << "no MP3 encoder (ffmpeg with libmp3lame) on this machine";
    playlist.AddSong(wav("tone.wav", 2.5), Owner::Operator);
    playlist.AddSong(song, Owner::Operator);
    playlist.Play(Owner::Operator);
    ASSERT_TRUE(playing(song, 20000)) << "the MP3 never started";
    EXPECT_EQ(playlist.selected(), 1);
    // An MP3 encoder adds some padding.
    EXPECT_NEAR(media.duration(), 2.5, 0.3);
}

TEST_F(PlayerEngine, OneLineWithLoopStartsAgainFromTheBeginning)
{
    const QString song = wav("loop.wav", 2.5);
    playlist.AddSong(song, Owner::Operator);
    playlist.SetLoop(true, Owner::Operator);
    playlist.Play(Owner::Operator);
    ASSERT_TRUE(playing(song, 10000));
    ASSERT_TRUE(waitFor([&] { return media.currentPosition() >= 1.0; }, 10000));
    // Back near the start while playing: the loop restarted it.
    EXPECT_TRUE(waitFor([&] { return media.playState() == Media::Playing && media.currentPosition() < 0.9; },
                        15000));
    EXPECT_EQ(playlist.selected(), 0);
    EXPECT_EQ(media.URL(), song);
}

TEST_F(PlayerEngine, UnplayablePathsNeverPlayAndDoNotBlock)
{
    const QString empty = dir.filePath("empty.mp3");
    QFile(empty).open(QIODevice::WriteOnly);
    const QString junk = dir.filePath("junk.mp3");
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, '\x07'));
    }
    // Opening a pipe without a writer waits for ever: it is never opened.
    const QString fifo = dir.filePath("pipe.mp3");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString good = wav("good.wav", 2.5);
    struct Case {
        QString path;
        QString said;
    };
    const Case cases[] = {
        {dir.filePath("missing.mp3"), "无法播放“missing.mp3”：文件不存在"},
        {empty, "无法播放“empty.mp3”：文件是空的"},
        {junk, "无法播放“junk.mp3”：不是可以播放的音频文件，或文件已损坏"},
        {QStringLiteral("-"), "无法播放“-”：文件不存在"},
        {fifo, "无法播放“pipe.mp3”：这不是普通文件"},
    };
    for (const auto &[path, said] : cases) {
        playlist.ClearSongs(Owner::Operator);
        playlist.AddSong(path, Owner::Operator);
        playlist.AddSong(good, Owner::Operator);
        QElapsedTimer t;
        t.start();
        playlist.Play(Owner::Operator);
        // Play only hands the file over; it never waits for it to open.
        EXPECT_LT(t.elapsed(), 2000) << path.toStdString();

        // A few polls later it still has not played, and the list has not moved.
        bool everPlayed = false;
        waitFor([&] {
            everPlayed = everPlayed || media.playState() == Media::Playing;
            return false;
        }, 2500);
        EXPECT_FALSE(everPlayed) << path.toStdString();
        EXPECT_EQ(playlist.selected(), 0) << path.toStdString();
        EXPECT_EQ(media.URL(), path);
        // The player says why instead of standing at 0:00.
        EXPECT_TRUE(playlist.songFailure().startsWith(said)) << playlist.songFailure().toStdString();

        // The engine is still fine: the operator starts the next line by hand.
        playlist.select(1);
        playlist.restartSelected();
        EXPECT_TRUE(playing(good, 10000)) << path.toStdString();
        EXPECT_EQ(playlist.songFailure(), "");
        playlist.Stop(Owner::Operator);
    }
}

TEST_F(PlayerEngine, CloseMediaEndsPlaybackAndEmptiesTheList)
{
    const QString song = wav("close.wav", 2.5);
    playlist.AddSong(song, Owner::Operator);
    playlist.Play(Owner::Operator);
    ASSERT_TRUE(playing(song, 10000));
    playlist.CloseMedia(Owner::Slot);
    EXPECT_TRUE(waitFor([&] { return media.playState() != Media::Playing; }, 5000));
    EXPECT_TRUE(media.URL().isEmpty());
    EXPECT_TRUE(playlist.songs().isEmpty());
    // Nothing stays loaded to play again.
    media.play();
    QTest::qWait(500);
    EXPECT_NE(media.playState(), Media::Playing);
}

// The console's engine: nothing is loaded until the main window's first
// paint, then libmpv loads on a helper thread; a caller that needs the engine
// first loads it at once.
class ConsoleEngine : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override { setMpvLibraryName(libraryName); }

    QString wav(const QString &name, double seconds)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeSineWav(path, seconds)) << path.toStdString();
        return path;
    }
    bool playing(Media *media, const QString &path, int ms)
    {
        return media && waitFor([&] { return media->URL() == path && media->playState() == Media::Playing; }, ms);
    }

    const QByteArray libraryName = mpvLibraryName();
    QTemporaryDir dir;
};

TEST_F(ConsoleEngine, LoadsInTheBackgroundRightAfterTheFirstPaint)
{
    QObject window;
    MpvEngine engine;
    Playlist playlist;
    playlist.setMediaProvider(&engine);
    engine.loadAfterFirstPaint(&window);
    QTest::qWait(300);
    EXPECT_FALSE(engine.settled()) << "loaded before the window painted";

    QEvent paint(QEvent::Paint);
    QCoreApplication::sendEvent(&window, &paint);
    ASSERT_TRUE(waitFor([&] { return engine.settled(); }, 20000));
    // The playlist's poll takes it over by itself.
    ASSERT_TRUE(waitFor([&] { return playlist.loadedMedia() != nullptr; }, 3000));
    EXPECT_EQ(playlist.loadedMedia()->volume(), 100);
    EXPECT_TRUE(engine.failure().isEmpty());
    const QString song = wav("tone.wav", 2.5);
    playlist.AddSong(song, Owner::Slot);
    playlist.Play(Owner::Slot);
    EXPECT_TRUE(playing(playlist.loadedMedia(), song, 10000));
}

// An alarm before the engine is there: it is loaded there and then, and the
// alarm music plays.
TEST_F(ConsoleEngine, AnAlarmBeforeTheLoadLoadsItAndPlays)
{
    for (const bool loading : {false, true}) {
        MpvEngine engine;
        Playlist playlist;
        playlist.setMediaProvider(&engine);
        if (loading)
            engine.loadInBackground();
        const QString song = wav("alarm.wav", 3.0);
        playlist.alarmPlayer().ClearSongs();
        playlist.alarmPlayer().AddSong(song);
        playlist.alarmPlayer().SetLoop(true);
        playlist.alarmPlayer().Play();
        ASSERT_NE(playlist.loadedMedia(), nullptr) << loading;
        EXPECT_EQ(playlist.loadedMedia()->URL(), song) << loading;
        EXPECT_TRUE(playing(playlist.loadedMedia(), song, 10000)) << loading;
        EXPECT_EQ(playlist.owner(), Owner::Alarm);
    }
}

// libmpv missing: the playlist goes on without sound and says why in Chinese.
TEST_F(ConsoleEngine, AMissingLibraryIsSaidAndNothingElseBreaks)
{
    setMpvLibraryName("libmpv-missing.so.9");
    for (const bool loading : {false, true}) {
        MpvEngine engine;
        Playlist playlist;
        playlist.setMediaProvider(&engine);
        if (loading) {
            engine.loadInBackground();
            ASSERT_TRUE(waitFor([&] { return engine.settled(); }, 10000));
        }
        playlist.playAlarm({wav("alarm.wav", 1.0)}, true);
        EXPECT_EQ(playlist.owner(), Owner::Alarm);
        EXPECT_EQ(playlist.loadedMedia(), nullptr);
        EXPECT_EQ(engine.engine(), nullptr);
        EXPECT_EQ(playlist.engineFailure(),
                  "无法加载音乐播放引擎 libmpv-missing.so.9，不能播放音乐（请安装软件包 libmpv2）");
        playlist.timersongTimer();
        playlist.Stop(Owner::Operator);
        playlist.CloseMedia(Owner::Slot);
    }
    MpvMedia direct;
    EXPECT_FALSE(direct.isAvailable());
    EXPECT_FALSE(direct.failure().isEmpty());
    direct.setURL("/x.wav");
    direct.play();
    EXPECT_EQ(direct.playState(), Media::Undefined);
}
