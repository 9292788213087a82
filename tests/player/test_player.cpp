// The music player window on a scripted media engine: the operations other
// windows call, the window's own handlers and the one-second end-of-song poll.
#include "control/frmplaymusicnow.h"
#include "control/mediacontrol.h"
#include "control/songrules.h"
#include "scriptedmedia.h"
#include "support/scripteddialogs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <limits>

using namespace velmora;
using velmora::test::ScriptedDialogs;
using velmora::test::ScriptedMedia;

namespace {

const QString songFilter = "MP3文件|*.mp3|CD音频|*.cd|MIDI声音文件|*.mid|WAV声音文件|*.wav|所有文件|*.*";

// A window on a scripted engine, with a list and selection already in place
// and the creation-time calls forgotten.
struct Player {
    explicit Player(const QStringList &songs = {}, int selected = -1, bool loop = false)
    {
        for (const QString &s : songs)
            frm.AddSong(s);
        frm.lstbsongname->setCurrentRow(selected);
        frm.SetLoop(loop);
        media.calls.clear();
        media.reads = 0;
    }
    ScriptedMedia media;
    TfrmPlayMusicNow frm{media};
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
        p.frm.timersongTimer();
        EXPECT_EQ(p.media.calls, c.calls) << c.what;
        EXPECT_EQ(p.frm.selectedSong(), c.selectedAfter) << c.what;
        EXPECT_EQ(p.frm.songs(), c.songs) << c.what;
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
        p.frm.timersongTimer();
        EXPECT_EQ(p.media.calls, c.calls) << c.what;
        EXPECT_EQ(p.frm.selectedSong(), c.selectedAfter) << c.what;
        // The same end never counts twice.
        p.media.calls.clear();
        p.media.state = Media::Stopped;
        p.frm.timersongTimer();
        EXPECT_EQ(p.media.calls, none) << c.what;
    }
    // Stopped by the operator: no end, no move.
    Player stopped(abc, 0);
    stopped.media.state = Media::Stopped;
    stopped.frm.timersongTimer();
    EXPECT_TRUE(stopped.media.calls.isEmpty());
}

TEST(PlayerPoll, ReadsOnlyTheStateUnlessPlaying)
{
    Player p({"/m/a.mp3"}, 0);
    p.media.state = Media::Paused;
    p.frm.timersongTimer();
    EXPECT_EQ(p.media.reads, 1);
    p.media.reads = 0;
    p.media.state = Media::Playing;
    p.media.length = 100;
    p.media.position = 5;
    p.frm.timersongTimer();
    EXPECT_EQ(p.media.reads, 3);
}

TEST(PlayerPoll, TimerRunsEverySecondFromCreationAlsoWhileHidden)
{
    Player p({"/m/a.mp3", "/m/b.mp3"}, 0);
    EXPECT_TRUE(p.frm.timersong->isActive());
    EXPECT_EQ(p.frm.timersong->interval(), 1000);
    EXPECT_FALSE(p.frm.isVisible());
    p.media.state = Media::Playing;
    p.media.length = 60;
    p.media.position = 59.2;
    QElapsedTimer waited;
    waited.start();
    while (p.media.calls.isEmpty() && waited.elapsed() < 5000)
        QTest::qWait(50);
    EXPECT_EQ(p.media.calls, QStringList({"url:/m/b.mp3", "play"}));
    EXPECT_EQ(p.frm.selectedSong(), 1);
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
        Player p(c.songs, c.selected);
        p.media.state = Media::Playing;
        p.frm.spbplaysongClick();
        EXPECT_EQ(p.media.calls, c.calls) << c.songs.join(',').toStdString();
        EXPECT_EQ(p.frm.selectedSong(), c.selectedAfter);
    }
}

TEST(PlayerOperations, StopUnloadsButKeepsListAndSelection)
{
    Player p({"/m/a.mp3", "/m/b.mp3"}, 1);
    p.frm.spbstopsongClick();
    EXPECT_EQ(p.media.calls, QStringList({"stop", "url:"}));
    EXPECT_EQ(p.frm.songs(), QStringList({"/m/a.mp3", "/m/b.mp3"}));
    EXPECT_EQ(p.frm.selectedSong(), 1);
}

TEST(PlayerOperations, CloseMediaReleasesTheMediaThenEmptiesTheList)
{
    Player p({"/m/a.mp3", "/m/b.mp3"}, 1);
    p.frm.CloseMedia();
    EXPECT_EQ(p.media.calls, QStringList({"close"}));
    EXPECT_TRUE(p.frm.songs().isEmpty());
    EXPECT_EQ(p.frm.selectedSong(), -1);
}

TEST(PlayerOperations, ClearingTheListLeavesPlaybackAlone)
{
    // The operation, the button and the pop-up item all only empty the list.
    const std::vector<std::function<void(TfrmPlayMusicNow &)>> clears{
        [](TfrmPlayMusicNow &f) { f.ClearSongs(); },
        [](TfrmPlayMusicNow &f) { f.SpeedButton5->click(); },
        [](TfrmPlayMusicNow &f) { f.N1->trigger(); },
    };
    for (std::size_t i = 0; i < clears.size(); ++i) {
        Player p({"/m/a.mp3", "/m/b.mp3"}, 1);
        p.media.state = Media::Playing;
        clears[i](p.frm);
        EXPECT_TRUE(p.frm.songs().isEmpty()) << i;
        EXPECT_EQ(p.frm.selectedSong(), -1) << i;
        EXPECT_TRUE(p.media.calls.isEmpty()) << i;
    }
}

TEST(PlayerOperations, AddSongAppendsAndSetLoopSetsTheBox)
{
    Player p({"/m/a.mp3"}, 0);
    p.frm.AddSong("/m/a.mp3");
    p.frm.AddSong("/音乐/第二首 歌.wav");
    EXPECT_EQ(p.frm.songs(), QStringList({"/m/a.mp3", "/m/a.mp3", "/音乐/第二首 歌.wav"}));
    EXPECT_EQ(p.frm.selectedSong(), 0);
    EXPECT_TRUE(p.media.calls.isEmpty());
    p.frm.SetLoop(true);
    EXPECT_TRUE(p.frm.cb1->isChecked());
    p.frm.SetLoop(false);
    EXPECT_FALSE(p.frm.cb1->isChecked());
}

TEST(PlayerWindow, RemovingThePlayingLineThenItsEndStartsTheFirst)
{
    // Through the button and through the pop-up item.
    const std::vector<std::function<void(TfrmPlayMusicNow &)>> removes{
        [](TfrmPlayMusicNow &f) { f.SpeedButton4->click(); },
        [](TfrmPlayMusicNow &f) { f.N33->trigger(); },
    };
    for (std::size_t i = 0; i < removes.size(); ++i) {
        Player p({"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"}, 1);
        p.media.state = Media::Playing;
        p.media.length = 30;
        p.media.position = 12;
        removes[i](p.frm);
        EXPECT_EQ(p.frm.songs(), QStringList({"/m/a.mp3", "/m/c.mp3"})) << i;
        EXPECT_EQ(p.frm.selectedSong(), -1) << i;
        EXPECT_TRUE(p.media.calls.isEmpty()) << i;

        p.media.position = 29.4;
        p.frm.timersongTimer();
        EXPECT_EQ(p.media.calls, QStringList({"url:/m/a.mp3", "play"})) << i;
        EXPECT_EQ(p.frm.selectedSong(), 0) << i;
    }
}

TEST(PlayerWindow, RemovingWithNothingSelectedDoesNothing)
{
    Player p({"/m/a.mp3", "/m/b.mp3"}, -1);
    p.frm.N33Click();
    EXPECT_EQ(p.frm.songs(), QStringList({"/m/a.mp3", "/m/b.mp3"}));
    EXPECT_TRUE(p.media.calls.isEmpty());
}

TEST(PlayerWindow, AddingSongsPlaysOnlyWhenTheFirstChosenIsTheFirstLine)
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
        ScriptedDialogs dialogs;
        dialogs.chooseNext(c.chosen);
        Player p(c.songs, c.selected);
        p.frm.N3Click();
        ASSERT_EQ(dialogs.fileRequests.size(), 1u) << c.what;
        EXPECT_EQ(dialogs.fileRequests[0].kind, FileRequest::Kind::OpenMany) << c.what;
        EXPECT_EQ(dialogs.fileRequests[0].filter, songFilter) << c.what;
        EXPECT_EQ(p.frm.songs(), c.songsAfter) << c.what;
        EXPECT_EQ(p.frm.selectedSong(), c.selectedAfter) << c.what;
        EXPECT_EQ(p.media.calls, c.calls) << c.what;
    }
}

TEST(PlayerWindow, AddButtonAndMenuItemOpenTheDialog)
{
    ScriptedDialogs dialogs;
    Player p;
    p.frm.SpeedButton1->click();
    p.frm.N3->trigger();
    EXPECT_EQ(dialogs.fileRequests.size(), 2u);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(PlayerWindow, DoubleClickRestartsTheClickedLine)
{
    Player p({"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"}, 0);
    p.frm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.frm));
    QListWidget *list = p.frm.lstbsongname;
    const QPoint at = list->visualItemRect(list->item(2)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(p.frm.selectedSong(), 2);
    EXPECT_EQ(p.media.calls, QStringList({"stop", "url:", "url:/m/c.mp3", "play"}));
}

TEST(PlayerWindow, CreationPlacesTheWindowAndSetsFullVolume)
{
    ScriptedMedia media;
    TfrmPlayMusicNow frm(media);
    EXPECT_EQ(frm.windowTitle(), "音乐播放(关闭该窗口不影响播放)");
    EXPECT_TRUE(frm.windowFlags() & Qt::WindowStaysOnTopHint);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(frm.pos(), QPoint(screen.width() - 470, screen.height() - 290));
    EXPECT_EQ(media.calls, QStringList({"volume:100"}));
    EXPECT_FALSE(frm.cb1->isChecked());
    EXPECT_EQ(frm.cb1->text(), "循环播放");
    EXPECT_TRUE(frm.songs().isEmpty());
    EXPECT_FALSE(frm.isModal());
}

TEST(PlayerWindow, ClosingOnlyHidesAndPlaybackGoesOn)
{
    // The close button of the window and the window's own "关闭".
    const std::vector<std::function<void(TfrmPlayMusicNow &)>> closes{
        [](TfrmPlayMusicNow &f) { f.close(); },
        [](TfrmPlayMusicNow &f) { f.sbExit->click(); },
    };
    for (std::size_t i = 0; i < closes.size(); ++i) {
        Player p({"/m/a.mp3", "/m/b.mp3"}, 0, true);
        p.media.state = Media::Playing;
        p.frm.showPlayer();
        ASSERT_TRUE(p.frm.isVisible());
        closes[i](p.frm);
        EXPECT_FALSE(p.frm.isVisible()) << i;
        EXPECT_TRUE(p.media.calls.isEmpty()) << i;
        EXPECT_TRUE(p.frm.timersong->isActive()) << i;
        EXPECT_EQ(p.frm.songs().size(), 2) << i;
        EXPECT_EQ(p.frm.selectedSong(), 0) << i;
        EXPECT_TRUE(p.frm.cb1->isChecked()) << i;
        // Shown again: the same list and selection.
        p.frm.showPlayer();
        EXPECT_TRUE(p.frm.isVisible()) << i;
        EXPECT_EQ(p.frm.selectedSong(), 0) << i;
    }
}

TEST(PlayerWindow, PopupMenuItemsInOrder)
{
    Player p;
    QStringList items;
    for (QAction *a : p.frm.PopupMenu1->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, QStringList({"删除", "清空", "-", "添加"}));
}

TEST(MediaTime, MinutesAndSeconds)
{
    struct Case {
        double seconds;
        QString text;
    };
    for (const Case &c : {Case{0, "0:00"}, Case{59.9, "0:59"}, Case{200.5, "3:20"}, Case{3599, "59:59"},
                          Case{3600, "1:00:00"}, Case{36125, "10:02:05"}, Case{-3, "0:00"},
                          Case{std::numeric_limits<double>::quiet_NaN(), "0:00"}})
        EXPECT_EQ(mediaTime(c.seconds), c.text) << c.seconds;
}

TEST(TransportPanel, ShowsTheEngineAndDrivesIt)
{
    Player p({"/m/a.mp3"}, 0);
    MediaControl &mp1 = *p.frm.mp1;
    p.media.url = "/音乐/第一首 歌.mp3";
    p.media.state = Media::Playing;
    p.media.length = 200.5;
    p.media.position = 72.3;
    p.media.vol = 100;
    mp1.refresh();
    EXPECT_EQ(mp1.lblMedia->text(), "第一首 歌.mp3");
    EXPECT_EQ(mp1.lblTime->text(), "1:12 / 3:20");
    EXPECT_EQ(mp1.tbPosition->maximum(), 200);
    EXPECT_EQ(mp1.tbPosition->value(), 72);
    EXPECT_EQ(mp1.tbVolume->value(), 100);
    EXPECT_FALSE(mp1.btnMute->isChecked());
    EXPECT_TRUE(p.media.calls.isEmpty()) << "showing the state changed it";

    // Play/pause follows the state; stop, seek, volume and mute go to the engine.
    mp1.btnPlayPause->click();
    p.media.state = Media::Paused;
    mp1.btnPlayPause->click();
    mp1.btnStop->click();
    mp1.tbPosition->setSliderDown(true);
    mp1.tbPosition->setValue(150);
    mp1.tbPosition->setSliderDown(false);
    mp1.tbVolume->setValue(40);
    mp1.btnMute->click();
    EXPECT_EQ(p.media.calls, QStringList({"pause", "play", "stop", "seek:150", "volume:40", "mute:1"}));
    EXPECT_TRUE(mp1.btnMute->isChecked());
}

TEST(TransportPanel, NothingLoadedShowsNoTime)
{
    Player p;
    p.media.state = Media::Stopped;
    p.media.length = 200.5;
    p.media.position = 72.3;
    p.frm.mp1->refresh();
    EXPECT_EQ(p.frm.mp1->lblTime->text(), "0:00 / 0:00");
    EXPECT_FALSE(p.frm.mp1->tbPosition->isEnabled());
    EXPECT_TRUE(p.frm.mp1->lblMedia->text().isEmpty());
}

TEST(TransportPanel, FollowsThePollWhileShown)
{
    Player p({"/m/a.mp3", "/m/b.mp3"}, 0);
    p.frm.showPlayer();
    p.media.state = Media::Playing;
    p.media.length = 100;
    p.media.position = 42;
    p.frm.timersongTimer();
    EXPECT_EQ(p.frm.mp1->lblTime->text(), "0:42 / 1:40");
}
