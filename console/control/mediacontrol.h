#pragma once

#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

namespace velmora {

class Playlist;

// The player's own transport panel on the playlist's engine: what is loaded,
// play/pause, stop, a seek bar with the time, volume and mute; while the
// engine cannot be had, why. It shows the engine's state when refresh() is
// called; the window does that after each change of the playlist and once a
// second while it is shown. Its actions go through the playlist, which
// knows who owns the music.
class MediaControl : public QWidget {
    Q_OBJECT
public:
    explicit MediaControl(Playlist &playlist, QWidget *parent = nullptr);

public slots:
    void refresh();

public:
    QLabel *lblMedia;
    QToolButton *btnPlayPause;
    QToolButton *btnStop;
    QSlider *tbPosition;
    QLabel *lblTime;
    QToolButton *btnMute;
    QSlider *tbVolume;

private:
    Playlist &playlist_;
};

// "m:ss", or "h:mm:ss" from an hour on.
QString mediaTime(double seconds);

} // namespace velmora
