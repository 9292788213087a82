// The console's playlist without a window, on a scripted media engine: the
// player's operations, the operator's list actions, the one-second
// end-of-song poll, who owns the music, and an engine that comes later.
#include "control/playlist.h"
#include "control/songrules.h"
#include "scriptedmedia.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

using namespace velmora;
using velmora::test::ScriptedMedia;
using Owner = Playlist::Owner;

namespace {

// A playlist on a scripted engine, with a list and selection already in
// place (owned by nobody) and the creation-time calls forgotten.
struct Player {
    explicit Player(const QStringList &songs = {}, int selected = -1, bool loop = false)
    {
        for (const QString &s : songs)
            playlist.AddSong(s, Owner::Slot);
        playlist.select(selected);
        playlist.SetLoop(loop, Owner::Slot);
        media.calls.clear();
        media.reads = 0;
    }
    ScriptedMedia media;
    Playlist playlist{media};
};

// An engine that is only there once the test says so, or never.
class LateEngine : public MediaProvider {
public:
    Media *engine() override
    {
        ++asked;
        ready = true;
        return failing ? nullptr : &media;
    }
    bool settled() const override { return ready; }
    QString failure() const override { return failing && ready ? QStringLiteral("无法加载") : QString(); }

    ScriptedMedia media;
    bool ready = false;
    bool failing = false;
    int asked = 0;
};

} // namespace

TEST(SongRules, FinishedWithinTheLastWholeSecondBeforeTheEnd)
{
    struct Case {
        double duration, position;
        bool finished;
    };
    for (const Case &c : {
             Case{200.5, 198.999, false}, Case{200.5, 199.0, true}, Case{200.5, 199.999, true},
             Case{200.5, 200.0, false}, Case{200.5, 200.5, false}, Case{200.5, 0.0, false},
             Case{2.0, 0.99, false}, Case{2.0, 1.0, true}, Case{2.0, 1.99, true}, Case{2.0, 2.0, false},
             Case{1.0, 0.0, true}, Case{1.0, 0.99, true}, Case{1.0, 1.0, false},
             Case{0.6, 0.0, true}, Case{0.6, 0.59, true},
             // trunc(-1) is never a position.
             Case{0.0, 0.0, false}, Case{0.0, 0.5, false}, Case{0.0, 1.0, false},
             Case{3600.25, 3599.1, true}, Case{3600.25, 3598.9, false},
         })
        EXPECT_EQ(songFinished(c.duration, c.position), c.finished) << c.duration << " s at " << c.position;
}

TEST(SongRules, AFileThatCannotBeASongIsNamedWithoutOpeningIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto file = [&](const char *name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QString song = file("song.mp3", "ID3");
    const QString empty = file("empty.mp3", "");
    const QString fifo = dir.filePath("pipe.mp3");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.mp3"));
    struct Case {
        QString path;
        QString reason;
    };
    const Case cases[] = {
        {song, ""},
        {dir.filePath("missing.mp3"), "文件不存在"},
        {empty, "文件是空的"},
        // Opening a pipe without a writer would wait for ever.
        {fifo, "这不是普通文件（是命名管道、设备或套接字），不能播放"},
        {dir.filePath("folder.mp3"), "这是一个文件夹，不是音频文件"},
        {"/dev/null", "这不是普通文件（是命名管道、设备或套接字），不能播放"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(songFileProblem(c.path), c.reason) << c.path.toStdString();
    if (::geteuid() != 0) {
        const QString locked = file("locked.mp3", "ID3");
        QFile::setPermissions(locked, QFileDevice::WriteOwner);
        EXPECT_EQ(songFileProblem(locked), "没有读取该文件的权限");
    }
    EXPECT_EQ(songFailureText("/music/a.mp3", "文件不存在"), "无法播放“a.mp3”：文件不存在");
}

TEST(PlayerPoll, ASongTheEngineCannotPlayIsSaidUntilAnotherPlaysOrItStops)
{
    Player p({"/music/a.mp3", "/music/b.mp3"});
    QSignalSpy changed(&p.playlist, &Playlist::changed);
    // Refused at once (the engine looked at the file before loading it).
    p.media.playError = "文件不存在";
    p.playlist.Play(Owner::Operator);
    EXPECT_EQ(p.playlist.songFailure(), "无法播放“a.mp3”：文件不存在");

    // Found by the engine later: the next poll says so, and the list stays.
    p.playlist.select(1);
    p.playlist.restartSelected();
    EXPECT_EQ(p.playlist.songFailure(), "");
    changed.clear();
    p.media.playError = "不是可以播放的音频文件，或文件已损坏（unrecognized file format）";
    p.playlist.timersongTimer();
    EXPECT_EQ(p.playlist.songFailure(), "无法播放“b.mp3”：不是可以播放的音频文件，或文件已损坏（unrecognized file format）");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(p.playlist.selected(), 1);
    p.playlist.timersongTimer();
    EXPECT_EQ(changed.count(), 1);

    p.playlist.Stop(Owner::Operator);
    EXPECT_EQ(p.playlist.songFailure(), "");
    p.media.playError = "文件不存在";
    p.playlist.Play(Owner::Operator);
    EXPECT_FALSE(p.playlist.songFailure().isEmpty());
    p.playlist.CloseMedia(Owner::Slot);
    EXPECT_EQ(p.playlist.songFailure(), "");
}

TEST(PlayerPoll, EndOfSongRules)
{
    const QStringList ab{"/m/a.mp3", "/m/b.mp3"};
    struct Case {
        const char *what;
        QStringList songs;
        int selected;
        bool loop;
        int state;
        double duration, position;
        QStringList calls;
        int selectedAfter;
    };
    const QStringList none;
    const QStringList playB{"url:/m/b.mp3", "play"};
    const QStringList playA{"url:/m/a.mp3", "play"};
    for (const Case &c : {
             Case{"200.5 s song before its last second", ab, 0, false, 3, 200.5, 198.99, none, 0},
             Case{"200.5 s song at 199.0", ab, 0, false, 3, 200.5, 199.0, playB, 1},
             Case{"200.5 s song at 199.99", ab, 0, false, 3, 200.5, 199.99, playB, 1},
             Case{"200.5 s song at 200.0, window missed", ab, 0, false, 3, 200.5, 200.0, none, 0},
             Case{"paused in the window", ab, 0, false, 2, 200.5, 199.5, none, 0},
             Case{"stopped in the window", ab, 0, false, 1, 200.5, 199.5, none, 0},
             Case{"still opening", ab, 0, false, 9, 200.5, 199.5, none, 0},
             Case{"duration 0 at the start", ab, 0, false, 3, 0.0, 0.0, none, 0},
             Case{"duration 0 later on", ab, 0, false, 3, 0.0, 7.3, none, 0},
             Case{"sub-second song at its first poll", ab, 0, false, 3, 0.4, 0.1, playB, 1},
             Case{"middle line goes to the next", {"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"}, 1, false, 3, 10, 9.5,
                  {"url:/m/c.mp3", "play"}, 2},
             Case{"last line without loop stays", ab, 1, false, 3, 10, 9.5, none, 1},
             Case{"last line with loop starts the first", ab, 1, true, 3, 10, 9.5, playA, 0},
             Case{"one line with loop restarts it", {"/m/a.mp3"}, 0, true, 3, 10, 9.5, playA, 0},
             Case{"one line without loop stays", {"/m/a.mp3"}, 0, false, 3, 10, 9.5, none, 0},
             Case{"nothing selected starts the first", ab, -1, false, 3, 10, 9.5, playA, 0},
             Case{"duplicate lines advance by position", {"/m/a.mp3", "/m/a.mp3"}, 0, false, 3, 10, 9.5, playA, 1},
             Case{"empty list stops", {}, -1, false, 3, 10, 9.5, {"stop", "url:"}, -1},
         }) {
        Player p(c.songs, c.selected, c.loop);
        p.media.state = c.state;
        p.media.length = c.duration;
        p.media.position = c.position;
        p.playlist.timersongTimer();
        EXPECT_EQ(p.media.calls, c.calls) << c.what;
        EXPECT_EQ(p.playlist.selected(), c.selectedAfter) << c.what;
        EXPECT_EQ(p.playlist.songs(), c.songs) << c.what;
    }
}

// A song whose end no poll saw (it slipped between two polls) moves the
// list on once, as the poll would have.
TEST(PlayerPoll, ASongThatEndedBetweenTwoPollsAdvancesTheListExactlyOnce)
{
    const QStringList abc{"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"};
    struct Case {
        const char *what;
        int selected;
        bool loop;
        int state;
        QStringList calls;
        int selectedAfter;
    };
    const QStringList none;
    for (const Case &c : {
             Case{"ended, the next line starts", 0, false, Media::Stopped, {"url:/m/b.mp3", "play"}, 1},
             Case{"last line ended with loop", 2, true, Media::Stopped, {"url:/m/a.mp3", "play"}, 0},
             Case{"last line ended without loop", 2, false, Media::Stopped, none, 2},
             // Already replaced by the operator or playing again: nothing to do.
             Case{"ended but playing again", 0, false, Media::Playing, none, 0},
             Case{"ended but opening the next", 0, false, Media::Transitioning, none, 0},
         }) {
        Player p(abc, c.selected, c.loop);
        p.media.state = c.state;
        p.media.length = 100;
        p.media.position = 5;
        p.media.finished = true;
        p.playlist.timersongTimer();
        EXPECT_EQ(p.media.calls, c.calls) << c.what;
        EXPECT_EQ(p.playlist.selected(), c.selectedAfter) << c.what;
        // The same end never counts twice.
        p.media.calls.clear();
        p.media.state = Media::Stopped;
        p.playlist.timersongTimer();
        EXPECT_EQ(p.media.calls, none) << c.what;
    }
    // Stopped by the operator: no end, no move.
    Player stopped(abc, 0);
    stopped.media.state = Media::Stopped;
    stopped.playlist.timersongTimer();
    EXPECT_TRUE(stopped.media.calls.isEmpty());
}

TEST(PlayerPoll, ReadsOnlyTheStateUnlessPlaying)
{
    Player p({"/m/a.mp3"}, 0);
    p.media.state = Media::Paused;
    p.playlist.timersongTimer();
    EXPECT_EQ(p.media.reads, 1);
    p.media.reads = 0;
    p.media.state = Media::Playing;
    p.media.length = 100;
    p.media.position = 5;
    p.playlist.timersongTimer();
    EXPECT_EQ(p.media.reads, 3);
}

TEST(PlayerPoll, TimerRunsEverySecondFromCreation)
{
    Player p({"/m/a.mp3", "/m/b.mp3"}, 0);
    EXPECT_TRUE(p.playlist.timersong->isActive());
    EXPECT_EQ(p.playlist.timersong->interval(), 1000);
    p.media.state = Media::Playing;
    p.media.length = 60;
    p.media.position = 59.2;
    QElapsedTimer waited;
    waited.start();
    while (p.media.calls.isEmpty() && waited.elapsed() < 5000)
        QTest::qWait(50);
    EXPECT_EQ(p.media.calls, QStringList({"url:/m/b.mp3", "play"}));
    EXPECT_EQ(p.playlist.selected(), 1);
}

TEST(PlayerOperations, PlayStartsTheSelectedOrTheFirstLine)
{
    struct Case {
        QStringList songs;
        int selected;
        QStringList calls;
        int selectedAfter;
    };
    for (const Case &c : {
             Case{{"/m/a.mp3", "/m/b.mp3"}, -1, {"url:/m/a.mp3", "play"}, 0},
             Case{{"/m/a.mp3", "/m/b.mp3"}, 1, {"url:/m/b.mp3", "play"}, 1},
             // Whatever plays goes on.
             Case{{}, -1, {}, -1},
         }) {
        for (Owner by : {Owner::Operator, Owner::Slot}) {
            Player p(c.songs, c.selected);
            p.media.state = Media::Playing;
            p.playlist.Play(by);
            EXPECT_EQ(p.media.calls, c.calls) << c.songs.join(',').toStdString();
            EXPECT_EQ(p.playlist.selected(), c.selectedAfter);
        }
    }
}

TEST(PlayerOperations, StopUnloadsButKeepsListAndSelection)
{
    Player p({"/m/a.mp3", "/m/b.mp3"}, 1);
    p.playlist.Stop(Owner::Operator);
    EXPECT_EQ(p.media.calls, QStringList({"stop", "url:"}));
    EXPECT_EQ(p.playlist.songs(), QStringList({"/m/a.mp3", "/m/b.mp3"}));
    EXPECT_EQ(p.playlist.selected(), 1);
}

TEST(PlayerOperations, CloseMediaReleasesTheMediaThenEmptiesTheList)
{
    Player p({"/m/a.mp3", "/m/b.mp3"}, 1);
    p.playlist.CloseMedia(Owner::Slot);
    EXPECT_EQ(p.media.calls, QStringList({"close"}));
    EXPECT_TRUE(p.playlist.songs().isEmpty());
    EXPECT_EQ(p.playlist.selected(), -1);
}

TEST(PlayerOperations, ClearingTheListLeavesPlaybackAlone)
{
    for (Owner by : {Owner::Operator, Owner::Slot}) {
        Player p({"/m/a.mp3", "/m/b.mp3"}, 1);
        p.media.state = Media::Playing;
        p.playlist.ClearSongs(by);
        EXPECT_TRUE(p.playlist.songs().isEmpty());
        EXPECT_EQ(p.playlist.selected(), -1);
        EXPECT_TRUE(p.media.calls.isEmpty());
    }
}

TEST(PlayerOperations, AddSongAppendsAndSetLoopSetsTheFlag)
{
    Player p({"/m/a.mp3"}, 0);
    p.playlist.AddSong("/m/a.mp3", Owner::Slot);
    p.playlist.AddSong("/音乐/第二首 歌.wav", Owner::Operator);
    EXPECT_EQ(p.playlist.songs(), QStringList({"/m/a.mp3", "/m/a.mp3", "/音乐/第二首 歌.wav"}));
    EXPECT_EQ(p.playlist.selected(), 0);
    EXPECT_TRUE(p.media.calls.isEmpty());
    p.playlist.SetLoop(true, Owner::Slot);
    EXPECT_TRUE(p.playlist.loop());
    p.playlist.SetLoop(false, Owner::Operator);
    EXPECT_FALSE(p.playlist.loop());
}

TEST(PlayerOperations, EveryChangeIsSignalled)
{
    Player p({"/m/a.mp3", "/m/b.mp3"}, 0);
    QSignalSpy changed(&p.playlist, &Playlist::changed);
    const std::vector<std::pair<const char *, std::function<void()>>> changes{
        {"clear", [&] { p.playlist.ClearSongs(Owner::Slot); }},
        {"add", [&] { p.playlist.AddSong("/m/c.mp3", Owner::Slot); }},
        {"loop", [&] { p.playlist.SetLoop(true, Owner::Slot); }},
        {"play", [&] { p.playlist.Play(Owner::Slot); }},
        {"stop", [&] { p.playlist.Stop(Owner::Operator); }},
        {"select", [&] { p.playlist.select(-1); }},
        {"close", [&] { p.playlist.CloseMedia(Owner::Slot); }},
        {"alarm", [&] { p.playlist.playAlarm({"/alarm/x.wav"}, true); }},
    };
    for (const auto &[what, change] : changes) {
        changed.clear();
        change();
        EXPECT_GE(changed.size(), 1) << what;
    }
}

TEST(PlayerList, RemovingThePlayingLineThenItsEndStartsTheFirst)
{
    Player p({"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"}, 1);
    p.media.state = Media::Playing;
    p.media.length = 30;
    p.media.position = 12;
    p.playlist.removeSelected();
    EXPECT_EQ(p.playlist.songs(), QStringList({"/m/a.mp3", "/m/c.mp3"}));
    EXPECT_EQ(p.playlist.selected(), -1);
    EXPECT_TRUE(p.media.calls.isEmpty());

    p.media.position = 29.4;
    p.playlist.timersongTimer();
    EXPECT_EQ(p.media.calls, QStringList({"url:/m/a.mp3", "play"}));
    EXPECT_EQ(p.playlist.selected(), 0);
}

TEST(PlayerList, RemovingWithNothingSelectedDoesNothing)
{
    Player p({"/m/a.mp3", "/m/b.mp3"}, -1);
    p.playlist.removeSelected();
    EXPECT_EQ(p.playlist.songs(), QStringList({"/m/a.mp3", "/m/b.mp3"}));
    EXPECT_TRUE(p.media.calls.isEmpty());
}

TEST(PlayerList, AddingSongsPlaysOnlyWhenTheFirstChosenIsTheFirstLine)
{
    struct Case {
        const char *what;
        QStringList songs;
        int selected;
        QStringList chosen;
        QStringList songsAfter;
        int selectedAfter;
        QStringList calls;
    };
    for (const Case &c : {
             Case{"to an empty list", {}, -1, {"/m/x.mp3", "/m/y.mp3"}, {"/m/x.mp3", "/m/y.mp3"}, 0,
                  {"url:/m/x.mp3", "play"}},
             Case{"to a playing list", {"/m/a.mp3", "/m/b.mp3"}, 1, {"/m/x.mp3", "/m/y.mp3"},
                  {"/m/a.mp3", "/m/b.mp3", "/m/x.mp3", "/m/y.mp3"}, 2, {}},
             Case{"an earlier copy on the first line", {"/m/x.mp3", "/m/b.mp3"}, 1, {"/m/x.mp3"},
                  {"/m/x.mp3", "/m/b.mp3", "/m/x.mp3"}, 0, {"url:/m/x.mp3", "play"}},
             Case{"an earlier copy further down", {"/m/a.mp3", "/m/x.mp3"}, 0, {"/m/x.mp3", "/m/a.mp3"},
                  {"/m/a.mp3", "/m/x.mp3", "/m/x.mp3", "/m/a.mp3"}, 1, {}},
             Case{"cancelled", {"/m/a.mp3"}, 0, {}, {"/m/a.mp3"}, 0, {}},
         }) {
        Player p(c.songs, c.selected);
        p.playlist.addChosen(c.chosen);
        EXPECT_EQ(p.playlist.songs(), c.songsAfter) << c.what;
        EXPECT_EQ(p.playlist.selected(), c.selectedAfter) << c.what;
        EXPECT_EQ(p.media.calls, c.calls) << c.what;
    }
}

TEST(PlayerList, RestartingStopsThenPlaysTheSelectedLine)
{
    Player p({"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"}, 2);
    p.playlist.restartSelected();
    EXPECT_EQ(p.media.calls, QStringList({"stop", "url:", "url:/m/c.mp3", "play"}));
    EXPECT_EQ(p.playlist.selected(), 2);
}

TEST(PlayerEngineLater, CreationSetsFullVolumeOnTheEngine)
{
    ScriptedMedia media;
    Playlist playlist(media);
    EXPECT_EQ(media.calls, QStringList({"volume:100"}));
    EXPECT_FALSE(playlist.loop());
    EXPECT_TRUE(playlist.songs().isEmpty());
    EXPECT_EQ(playlist.owner(), Owner::Nobody);
}

// An engine still loading is not waited for by the poll or by stopping;
// Play takes it at once, and a poll takes it once it is ready.
TEST(PlayerEngineLater, OnlyPlayWaitsForTheEngine)
{
    LateEngine late;
    Playlist playlist;
    playlist.setMediaProvider(&late);
    playlist.AddSong("/m/a.mp3", Owner::Slot);
    playlist.timersongTimer();
    playlist.Stop(Owner::Operator);
    playlist.CloseMedia(Owner::Slot);
    EXPECT_EQ(playlist.loadedMedia(), nullptr);
    EXPECT_EQ(late.asked, 0);

    playlist.AddSong("/m/a.mp3", Owner::Slot);
    playlist.Play(Owner::Slot);
    EXPECT_EQ(late.asked, 1);
    EXPECT_EQ(late.media.calls, QStringList({"volume:100", "url:/m/a.mp3", "play"}));

    LateEngine ready;
    Playlist other;
    other.setMediaProvider(&ready);
    ready.ready = true;
    QSignalSpy changed(&other, &Playlist::changed);
    other.timersongTimer();
    EXPECT_EQ(other.loadedMedia(), &ready.media);
    EXPECT_EQ(ready.media.calls, QStringList({"volume:100"}));
    EXPECT_GE(changed.size(), 1);
}

TEST(PlayerEngineLater, WithoutAnEngineTheListStillWorksAndSaysWhy)
{
    LateEngine missing;
    missing.failing = true;
    Playlist playlist;
    playlist.setMediaProvider(&missing);
    EXPECT_TRUE(playlist.engineFailure().isEmpty());
    playlist.playAlarm({"/alarm/x.wav"}, true);
    EXPECT_EQ(playlist.songs(), QStringList{"/alarm/x.wav"});
    EXPECT_EQ(playlist.selected(), 0);
    EXPECT_EQ(playlist.owner(), Owner::Alarm);
    EXPECT_EQ(playlist.loadedMedia(), nullptr);
    EXPECT_EQ(playlist.engineFailure(), "无法加载");
    playlist.timersongTimer();
    playlist.Stop(Owner::Operator);
    EXPECT_EQ(playlist.owner(), Owner::Operator);
}

// Who owns the music decides whether a slot's steps act.
TEST(PlayerOwner, TheAlarmOwnsThePlayerUntilTheOperatorActs)
{
    const QStringList slot{"/slot/a.mp3", "/slot/b.mp3"};
    const QStringList alarm{"/alarm/fire005.wav"};
    // What the operator does after the alarm, and whether it ends the
    // alarm's hold.
    struct Case {
        const char *what;
        std::function<void(Playlist &)> act;
        Owner after;
    };
    const std::vector<Case> cases{
        {"nothing", [](Playlist &) {}, Owner::Alarm},
        {"the alarm song plays through by itself", [](Playlist &p) { p.timersongTimer(); }, Owner::Alarm},
        {"a line selected", [](Playlist &p) { p.select(-1); }, Owner::Alarm},
        {"volume, mute and seek", [](Playlist &p) { p.setVolume(20); p.setMute(true); p.seek(3); }, Owner::Alarm},
        {"stop (stop-all, the broadcast)", [](Playlist &p) { p.Stop(Owner::Operator); }, Owner::Operator},
        {"stop on the panel", [](Playlist &p) { p.stopMedia(); }, Owner::Operator},
        {"pause on the panel", [](Playlist &p) { p.playPause(); }, Owner::Operator},
        {"list cleared", [](Playlist &p) { p.ClearSongs(Owner::Operator); }, Owner::Operator},
        {"line removed", [](Playlist &p) { p.select(0); p.removeSelected(); }, Owner::Operator},
        {"songs added", [](Playlist &p) { p.addChosen({"/m/x.mp3"}); }, Owner::Operator},
        {"loop cleared", [](Playlist &p) { p.SetLoop(false, Owner::Operator); }, Owner::Operator},
        {"restarted", [](Playlist &p) { p.restartSelected(); }, Owner::Operator},
    };
    for (const Case &c : cases) {
        Player p(slot, -1, false);
        p.playlist.Play(Owner::Slot);
        EXPECT_EQ(p.playlist.owner(), Owner::Slot) << c.what;
        p.playlist.playAlarm(alarm, true);
        EXPECT_EQ(p.playlist.owner(), Owner::Alarm) << c.what;
        p.media.state = Media::Playing;
        p.media.length = 3;
        p.media.position = 2.5;
        QSignalSpy operatorActed(&p.playlist, &Playlist::operatorActed);
        c.act(p.playlist);
        EXPECT_EQ(p.playlist.owner(), c.after) << c.what;
        // What ends the alarm's hold is what ends the main window's sign.
        EXPECT_EQ(!operatorActed.isEmpty(), c.after == Owner::Operator) << c.what;

        // The slot ends, then the next one starts.
        const QStringList songsBefore = p.playlist.songs();
        const bool loopBefore = p.playlist.loop();
        p.media.calls.clear();
        p.playlist.CloseMedia(Owner::Slot);
        p.playlist.ClearSongs(Owner::Slot);
        p.playlist.AddSong("/slot/c.mp3", Owner::Slot);
        p.playlist.SetLoop(false, Owner::Slot);
        p.playlist.Play(Owner::Slot);
        if (c.after == Owner::Alarm) {
            EXPECT_TRUE(p.media.calls.isEmpty()) << c.what << ": " << p.media.calls.join(' ').toStdString();
            EXPECT_EQ(p.playlist.songs(), songsBefore) << c.what;
            EXPECT_EQ(p.playlist.loop(), loopBefore) << c.what;
            EXPECT_EQ(p.playlist.owner(), Owner::Alarm) << c.what;
        } else {
            EXPECT_EQ(p.media.calls, QStringList({"close", "url:/slot/c.mp3", "play"})) << c.what;
            EXPECT_EQ(p.playlist.songs(), QStringList{"/slot/c.mp3"}) << c.what;
            EXPECT_EQ(p.playlist.owner(), Owner::Slot) << c.what;
        }
    }
}

TEST(PlayerOwner, AnAlarmReplacesAnyMusicAndPlaysItsOwnInALoop)
{
    for (Owner before : {Owner::Nobody, Owner::Operator, Owner::Slot, Owner::Alarm}) {
        Player p({"/m/a.mp3", "/m/b.mp3"}, 1);
        if (before == Owner::Slot)
            p.playlist.Play(Owner::Slot);
        if (before == Owner::Operator)
            p.playlist.Play(Owner::Operator);
        if (before == Owner::Alarm)
            p.playlist.playAlarm({"/alarm/first.wav"}, true);
        ASSERT_EQ(p.playlist.owner(), before);
        p.media.calls.clear();
        p.playlist.alarmPlayer().ClearSongs();
        p.playlist.alarmPlayer().AddSong("/alarm/fire005.wav");
        p.playlist.alarmPlayer().SetLoop(true);
        EXPECT_TRUE(p.media.calls.isEmpty()) << "before Play";
        p.playlist.alarmPlayer().Play();
        EXPECT_EQ(p.media.calls, QStringList({"url:/alarm/fire005.wav", "play"}));
        EXPECT_EQ(p.playlist.songs(), QStringList{"/alarm/fire005.wav"});
        EXPECT_EQ(p.playlist.selected(), 0);
        EXPECT_TRUE(p.playlist.loop());
        EXPECT_EQ(p.playlist.owner(), Owner::Alarm);

        // It loops until someone stops it.
        p.media.calls.clear();
        p.media.state = Media::Playing;
        p.media.length = 4;
        p.media.position = 3.2;
        p.playlist.timersongTimer();
        EXPECT_EQ(p.media.calls, QStringList({"url:/alarm/fire005.wav", "play"}));
    }
}

// An alarm without music of its own: the list is emptied as the alarm asks
// and whatever plays goes on; but alarm music that plays is not cut short at
// the end of its song.
TEST(PlayerOwner, AnAlarmWithoutMusicLeavesAlarmMusicLooping)
{
    Player slot({"/slot/a.mp3"}, -1);
    slot.playlist.Play(Owner::Slot);
    slot.media.calls.clear();
    slot.playlist.alarmPlayer().ClearSongs();
    slot.playlist.alarmPlayer().SetLoop(true);
    slot.playlist.alarmPlayer().Play();
    EXPECT_TRUE(slot.playlist.songs().isEmpty());
    EXPECT_TRUE(slot.playlist.loop());
    EXPECT_TRUE(slot.media.calls.isEmpty());
    // The slot's music is still the slot's: its end closes it.
    EXPECT_EQ(slot.playlist.owner(), Owner::Slot);
    slot.playlist.CloseMedia(Owner::Slot);
    EXPECT_EQ(slot.media.calls, QStringList{"close"});

    Player alarm;
    alarm.playlist.playAlarm({"/alarm/fire005.wav"}, true);
    alarm.media.calls.clear();
    alarm.playlist.alarmPlayer().ClearSongs();
    alarm.playlist.alarmPlayer().SetLoop(true);
    alarm.playlist.alarmPlayer().Play();
    EXPECT_TRUE(alarm.media.calls.isEmpty());
    EXPECT_EQ(alarm.playlist.songs(), QStringList{"/alarm/fire005.wav"});
    EXPECT_EQ(alarm.playlist.owner(), Owner::Alarm);
    alarm.media.state = Media::Playing;
    alarm.media.length = 4;
    alarm.media.position = 3.5;
    alarm.playlist.timersongTimer();
    EXPECT_EQ(alarm.media.calls, QStringList({"url:/alarm/fire005.wav", "play"}));
}
