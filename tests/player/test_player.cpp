// The music player window over the console's playlist on a scripted media
// engine: it shows the playlist, hands the operator's actions to it, and its
// transport panel shows the engine (or why there is none). The playlist's
// own rules are tested in test_playlist.cpp.
#include "control/frmplaymusicnow.h"
#include "control/mediacontrol.h"
#include "control/playlist.h"
#include "scriptedmedia.h"
#include "support/scripteddialogs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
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
using Owner = Playlist::Owner;

namespace {

const QString songFilter = "MP3文件|*.mp3|CD音频|*.cd|MIDI声音文件|*.mid|WAV声音文件|*.wav|所有文件|*.*";

// The window on a playlist on a scripted engine, with a list and selection
// already in place (owned by nobody) and the creation-time calls forgotten.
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
    TfrmPlayMusicNow frm{playlist};
};

// An engine that could not be loaded.
class MissingEngine : public MediaProvider {
public:
    Media *engine() override { return nullptr; }
    bool settled() const override { return true; }
    QString failure() const override { return QStringLiteral("无法加载音乐播放引擎 libmpv.so.2"); }
};

} // namespace

TEST(PlayerWindow, ShowsWhatOthersDoToThePlaylist)
{
    Player p;
    p.playlist.AddSong("/m/a.mp3", Owner::Slot);
    p.playlist.AddSong("/m/b.mp3", Owner::Slot);
    p.playlist.SetLoop(true, Owner::Slot);
    p.playlist.Play(Owner::Slot);
    EXPECT_EQ(p.frm.songs(), QStringList({"/m/a.mp3", "/m/b.mp3"}));
    EXPECT_EQ(p.frm.selectedSong(), 0);
    EXPECT_TRUE(p.frm.cb1->isChecked());
    p.media.state = Media::Playing;
    p.media.length = 10;
    p.media.position = 9.5;
    p.playlist.timersongTimer();
    EXPECT_EQ(p.frm.selectedSong(), 1);
    p.playlist.playAlarm({"/alarm/fire005.wav"}, true);
    EXPECT_EQ(p.frm.songs(), QStringList{"/alarm/fire005.wav"});
    EXPECT_EQ(p.frm.selectedSong(), 0);
    p.playlist.CloseMedia(Owner::Operator);
    EXPECT_TRUE(p.frm.songs().isEmpty());
    EXPECT_EQ(p.frm.selectedSong(), -1);
}

TEST(PlayerWindow, ASongThatCannotBePlayedSaysWhyInsteadOfStandingAtZero)
{
    Player p({"/m/a.mp3", "/m/b.mp3"});
    p.media.playError = "文件不存在";
    p.playlist.Play(Owner::Slot);
    EXPECT_EQ(p.frm.mp1->lblMedia->text(), "无法播放“a.mp3”：文件不存在");
    EXPECT_TRUE(p.frm.mp1->lblMedia->styleSheet().contains("#ff6b6b"));
    // The next song that plays shows its name again.
    p.playlist.select(1);
    p.playlist.restartSelected();
    EXPECT_EQ(p.frm.mp1->lblMedia->text(), "b.mp3");
    EXPECT_FALSE(p.frm.mp1->lblMedia->styleSheet().contains("#ff6b6b"));
}

TEST(PlayerWindow, ClickingALineMovesThePlayCursorOnly)
{
    Player p({"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"}, 0);
    p.frm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.frm));
    QListWidget *list = p.frm.lstbsongname;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(p.playlist.selected(), 2);
    EXPECT_TRUE(p.media.calls.isEmpty());
    EXPECT_EQ(p.playlist.owner(), Owner::Nobody);
}

TEST(PlayerWindow, TheLoopBoxIsTheOperators)
{
    Player p({"/m/a.mp3"}, 0);
    p.frm.cb1->click();
    EXPECT_TRUE(p.playlist.loop());
    EXPECT_EQ(p.playlist.owner(), Owner::Operator);
    p.frm.cb1->click();
    EXPECT_FALSE(p.playlist.loop());
}

TEST(PlayerWindow, ClearingTheListLeavesPlaybackAlone)
{
    // The button and the pop-up item both only empty the list.
    const std::vector<std::function<void(TfrmPlayMusicNow &)>> clears{
        [](TfrmPlayMusicNow &f) { f.SpeedButton5->click(); },
        [](TfrmPlayMusicNow &f) { f.N1->trigger(); },
    };
    for (std::size_t i = 0; i < clears.size(); ++i) {
        Player p({"/m/a.mp3", "/m/b.mp3"}, 1);
        p.media.state = Media::Playing;
        clears[i](p.frm);
        EXPECT_TRUE(p.frm.songs().isEmpty()) << i;
        EXPECT_TRUE(p.playlist.songs().isEmpty()) << i;
        EXPECT_EQ(p.frm.selectedSong(), -1) << i;
        EXPECT_TRUE(p.media.calls.isEmpty()) << i;
        EXPECT_EQ(p.playlist.owner(), Owner::Operator) << i;
    }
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
        p.playlist.timersongTimer();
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
    Playlist playlist(media);
    TfrmPlayMusicNow frm(playlist);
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
        EXPECT_TRUE(p.playlist.timersong->isActive()) << i;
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
    p.playlist.timersongTimer();
    EXPECT_EQ(p.frm.mp1->lblTime->text(), "0:42 / 1:40");
}

TEST(TransportPanel, PlayPauseAndStopAreTheOperatorsTheOthersLeaveTheOwner)
{
    Player p({"/alarm/fire005.wav"});
    p.playlist.playAlarm({"/alarm/fire005.wav"}, true);
    p.media.state = Media::Playing;
    MediaControl &mp1 = *p.frm.mp1;
    mp1.tbVolume->setValue(30);
    mp1.btnMute->click();
    EXPECT_EQ(p.playlist.owner(), Owner::Alarm);
    mp1.btnStop->click();
    EXPECT_EQ(p.playlist.owner(), Owner::Operator);
}

// libmpv missing: the panel says so in Chinese and offers nothing to press;
// the list still works.
TEST(TransportPanel, ShowsWhyThereIsNoEngine)
{
    MissingEngine missing;
    Playlist playlist;
    playlist.setMediaProvider(&missing);
    TfrmPlayMusicNow frm(playlist);
    frm.showPlayer();
    EXPECT_EQ(frm.mp1->lblMedia->text(), "无法加载音乐播放引擎 libmpv.so.2");
    EXPECT_FALSE(frm.mp1->btnPlayPause->isEnabled());
    EXPECT_FALSE(frm.mp1->btnStop->isEnabled());
    EXPECT_FALSE(frm.mp1->tbPosition->isEnabled());
    playlist.playAlarm({"/alarm/fire005.wav"}, true);
    EXPECT_EQ(frm.songs(), QStringList{"/alarm/fire005.wav"});
    EXPECT_EQ(frm.mp1->lblMedia->text(), "无法加载音乐播放引擎 libmpv.so.2");
}
