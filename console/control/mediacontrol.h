#pragma once

#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

namespace velmora {

class Media;

// The player's own transport panel on a media engine: what is loaded,
// play/pause, stop, a seek bar with the time, volume and mute. It shows the
// engine's state when refresh() is called; the window does that once a
// second while it is shown, and the panel after each of its own actions.
class MediaControl : public QWidget {
    Q_OBJECT
public:
    explicit MediaControl(Media &engine, QWidget *parent = nullptr);

    Media &engine() { return engine_; }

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
    void playPause();
    void stopMedia();
    void seek();

    Media &engine_;
};

// "m:ss", or "h:mm:ss" from an hour on.
QString mediaTime(double seconds);

} // namespace velmora
