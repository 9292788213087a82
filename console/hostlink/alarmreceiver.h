#pragma once

#include "alarm.h"

#include <QObject>

#include <memory>

namespace velmora {

class AlarmStore;
class ReceivePath;
class TMSComm;
class Tfrmalarmshow;

// Owns the receive path of the main window's port and the alarm window:
// every frame from the line goes through the alarm logic, and what it asks
// for is shown. While it lives, waits on the main thread serve the line.
class AlarmReceiver : public QObject, private AlarmPlayer {
    Q_OBJECT
public:
    explicit AlarmReceiver(TMSComm &port, QObject *parent = nullptr);
    ~AlarmReceiver() override;

    // The music player the alarm music plays through (the console's
    // playlist); none: nothing plays. It must outlive the receiver or be
    // taken away first.
    void setPlayer(AlarmPlayer *player);

    // The port's receive event.
    void received();

    Tfrmalarmshow &window() { return *window_; }
    ReceivePath &path() { return *path_; }

signals:
    // After each alarm frame has been handled.
    void alarmHandled(const velmora::AlarmOutcome &outcome);

private:
    void handleFrame(const QByteArray &frame);

    void ClearSongs() override;
    void AddSong(const QString &path) override;
    void SetLoop(bool on) override;
    void Play() override;

    std::unique_ptr<Tfrmalarmshow> window_;
    std::unique_ptr<ReceivePath> path_;
    AlarmPlayer *player_ = nullptr;
};

} // namespace velmora
