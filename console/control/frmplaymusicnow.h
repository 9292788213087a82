#pragma once

#include <QDialog>

#include <memory>

class QAction;
class QCheckBox;
class QListWidget;
class QMenu;
class QTimer;
class QToolButton;

namespace velmora {

class Media;
class MediaControl;

// The music player: a song list played in order through the media engine,
// the console's own audio source. Created once, shown without blocking;
// closing it only hides it, and playback and the one-second end-of-song poll
// go on meanwhile. Other windows drive it through its public operations.
class TfrmPlayMusicNow : public QDialog {
    Q_OBJECT
public:
    // Plays through the libmpv engine.
    explicit TfrmPlayMusicNow(QWidget *parent = nullptr);
    // Plays through `engine`, which must outlive the window.
    explicit TfrmPlayMusicNow(Media &engine, QWidget *parent = nullptr);
    ~TfrmPlayMusicNow() override;

    Media &media() { return *media_; }
    // The selected line, -1 when none.
    int selectedSong() const;
    QStringList songs() const;

public slots:
    // Shows the window without blocking and brings it forward.
    void showPlayer();

    // Empties the song list; playback goes on.
    void ClearSongs();
    void AddSong(const QString &path);
    void SetLoop(bool on);
    // Play: the selected line, or the first one when none is selected.
    void spbplaysongClick();
    // Stop: stops and unloads the media; list and selection stay.
    void spbstopsongClick();
    // Releases the media, then empties the song list.
    void CloseMedia();

    void N3Click();
    void N33Click();
    void N1Click();
    void lstbsongnameDblClick();
    void sbExitClick();
    void timersongTimer();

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
    QTimer *timersong;

private:
    void build();
    void FormCreate();
    void selectSong(int index);

    // Set when the window made its own engine.
    std::unique_ptr<Media> owned_;
    Media *media_;
};

// The console's one music player, created at start.
inline TfrmPlayMusicNow *frmPlayMusicNow = nullptr;

} // namespace velmora
