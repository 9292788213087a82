#pragma once

#include <QDialog>

class QAction;
class QCheckBox;
class QListWidget;
class QMenu;
class QToolButton;

namespace velmora {

class MediaControl;
class Playlist;

// The music player window: shows the console's playlist (its song list,
// selection, loop and engine) and hands the operator's actions to it; it
// plays nothing itself. Created once, shown without blocking; closing it
// only hides it, and playback and the playlist's one-second poll go on.
class TfrmPlayMusicNow : public QDialog {
    Q_OBJECT
public:
    // `playlist` must outlive the window.
    explicit TfrmPlayMusicNow(Playlist &playlist, QWidget *parent = nullptr);

    Playlist &playlist() { return playlist_; }
    // What the list shows: the selected line (-1 when none) and the lines.
    int selectedSong() const;
    QStringList songs() const;

public slots:
    // Shows the window without blocking and brings it forward.
    void showPlayer();

    void N3Click();
    void N33Click();
    void N1Click();
    void lstbsongnameDblClick();
    void cb1Click(bool on);
    void sbExitClick();

public:
    MediaControl *mp1;
    QListWidget *lstbsongname;
    QToolButton *SpeedButton1;
    QToolButton *SpeedButton4;
    QToolButton *SpeedButton5;
    QCheckBox *cb1;
    QToolButton *sbExit;
    QMenu *PopupMenu1;
    QAction *N33;
    QAction *N1;
    QAction *N3;

private:
    void FormCreate();
    // Shows the playlist anew.
    void refresh();
    // The operator moved the selection.
    void listSelectionChanged();

    Playlist &playlist_;
    // The list is being filled from the playlist, not by the operator.
    bool refreshing_ = false;
};

} // namespace velmora
