// The music player on the real libmpv engine with the null audio output:
// generated sound files play through the list by the one-second poll alone.
// Times are never asserted exactly: end of file on the null output can come
// early, and the machine may be slow.
#include "control/frmplaymusicnow.h"
#include "control/mpvmedia.h"
#include "support/sinewav.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace velmora;
using velmora::test::writeSineWav;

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
    TfrmPlayMusicNow frm{media};
};

} // namespace

TEST_F(PlayerEngine, ReportsDurationPositionAndStates)
{
    const QString song = wav("tone.wav", 2.5);
    EXPECT_EQ(media.volume(), 100);
    frm.AddSong(song);
    frm.spbplaysongClick();
    ASSERT_TRUE(playing(song, 10000));
    EXPECT_NEAR(media.duration(), 2.5, 0.2);
    ASSERT_TRUE(waitFor([&] { return media.currentPosition() > 0.3; }, 10000));
    EXPECT_LT(media.currentPosition(), 2.6);

    media.pause();
    EXPECT_TRUE(waitFor([&] { return media.playState() == Media::Paused; }, 5000));
    media.play();
    EXPECT_TRUE(waitFor([&] { return media.playState() == Media::Playing; }, 5000));

    frm.spbstopsongClick();
    EXPECT_NE(media.playState(), Media::Playing);
    EXPECT_TRUE(media.URL().isEmpty());
    // Unloaded: no length is known any more.
    EXPECT_TRUE(waitFor([&] { return media.duration() == 0; }, 5000));
    // Play again starts the kept selection from its beginning.
    frm.spbplaysongClick();
    ASSERT_TRUE(playing(song, 10000));
    EXPECT_LT(media.currentPosition(), 1.5);
}

TEST_F(PlayerEngine, PlaysTheListThroughInOrderByThePollAlone)
{
    // Names with spaces, Chinese text and characters a URL would treat specially.
    const QString first = wav("第一首 #1.wav", 2.5, 440);
    const QString second = wav("第二首 歌%20?.wav", 2.5, 880);
    frm.AddSong(first);
    frm.AddSong(second);
    frm.spbplaysongClick();
    ASSERT_TRUE(playing(first, 10000));
    EXPECT_EQ(frm.selectedSong(), 0);

    // Only the window's timer moves on from here.
    ASSERT_TRUE(playing(second, 15000)) << "the second song never started";
    EXPECT_EQ(frm.selectedSong(), 1);
    EXPECT_NEAR(media.duration(), 2.5, 0.2);

    // The last song without loop: it ends, the selection stays, nothing restarts.
    ASSERT_TRUE(waitFor([&] { return media.playState() != Media::Playing; }, 15000));
    QTest::qWait(2500);
    EXPECT_NE(media.playState(), Media::Playing);
    EXPECT_EQ(frm.selectedSong(), 1);
    EXPECT_EQ(media.URL(), second);
}

// Songs of a moment end between polls more often than not; the list still
// plays through, each song once.
TEST_F(PlayerEngine, ShortSongsPlayTheListThroughEachOnce)
{
    const QStringList songs = {wav("a.wav", 0.4, 440), wav("b.wav", 0.7, 550), wav("c.wav", 1.2, 660),
                               wav("d.wav", 0.5, 770)};
    for (const QString &s : songs)
        frm.AddSong(s);
    QList<int> started;
    QObject::connect(frm.lstbsongname, &QListWidget::currentRowChanged, [&](int row) { started << row; });
    frm.spbplaysongClick();
    ASSERT_TRUE(waitFor([&] { return frm.selectedSong() == 3 && media.playState() == Media::Stopped; }, 20000))
        << "the list stopped at line " << frm.selectedSong();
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
    frm.AddSong(wav("tone.wav", 2.5));
    frm.AddSong(song);
    frm.spbplaysongClick();
    ASSERT_TRUE(playing(song, 20000)) << "the MP3 never started";
    EXPECT_EQ(frm.selectedSong(), 1);
    // An MP3 encoder adds some padding.
    EXPECT_NEAR(media.duration(), 2.5, 0.3);
}

TEST_F(PlayerEngine, OneLineWithLoopStartsAgainFromTheBeginning)
{
    const QString song = wav("loop.wav", 2.5);
    frm.AddSong(song);
    frm.SetLoop(true);
    frm.spbplaysongClick();
    ASSERT_TRUE(playing(song, 10000));
    ASSERT_TRUE(waitFor([&] { return media.currentPosition() >= 1.0; }, 10000));
    // Back near the start while playing: the loop restarted it.
    EXPECT_TRUE(waitFor([&] { return media.playState() == Media::Playing && media.currentPosition() < 0.9; },
                        15000));
    EXPECT_EQ(frm.selectedSong(), 0);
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
    const QString good = wav("good.wav", 2.5);
    for (const QString &path : {dir.filePath("missing.mp3"), empty, junk, QStringLiteral("-")}) {
        frm.ClearSongs();
        frm.AddSong(path);
        frm.AddSong(good);
        QElapsedTimer t;
        t.start();
        frm.spbplaysongClick();
        // Play only hands the file over; it never waits for it to open.
        EXPECT_LT(t.elapsed(), 2000) << path.toStdString();

        // A few polls later it still has not played, and the list has not moved.
        bool everPlayed = false;
        waitFor([&] {
            everPlayed = everPlayed || media.playState() == Media::Playing;
            return false;
        }, 2500);
        EXPECT_FALSE(everPlayed) << path.toStdString();
        EXPECT_EQ(frm.selectedSong(), 0) << path.toStdString();
        EXPECT_EQ(media.URL(), path);

        // The engine is still fine: the operator starts the next line by hand.
        frm.lstbsongname->setCurrentRow(1);
        frm.lstbsongnameDblClick();
        EXPECT_TRUE(playing(good, 10000)) << path.toStdString();
        frm.spbstopsongClick();
    }
}

TEST_F(PlayerEngine, CloseMediaEndsPlaybackAndEmptiesTheList)
{
    const QString song = wav("close.wav", 2.5);
    frm.AddSong(song);
    frm.spbplaysongClick();
    ASSERT_TRUE(playing(song, 10000));
    frm.CloseMedia();
    EXPECT_TRUE(waitFor([&] { return media.playState() != Media::Playing; }, 5000));
    EXPECT_TRUE(media.URL().isEmpty());
    EXPECT_TRUE(frm.songs().isEmpty());
    // Nothing stays loaded to play again.
    media.play();
    QTest::qWait(500);
    EXPECT_NE(media.playState(), Media::Playing);
}
