#pragma once

#include "alarm.h"

#include <QObject>

class QTimer;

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

    // Moves alarm log rows that waited in the pending file into the log
    // when the database takes them (at start, after an alarm's row was
    // written, and every retry interval while rows wait). Returns how many
    // came in; tells why not in the console's log.
    int movePendingAlarms();
    // While rows wait, they are tried again this often.
    QTimer *pendingRetry;

signals:
    // After each alarm frame has been handled.
    void alarmHandled(const velmora::AlarmOutcome &outcome);
    // Alarm rows that waited in the pending file are in the log now.
    void pendingAlarmsMovedIn(int rows);

private:
    void handleFrame(const QByteArray &frame);

    void ClearSongs() override;
    void AddSong(const QString &path) override;
    void AddFallback(const QString &path) override;
    void SetLoop(bool on) override;
    QString Play() override;

    std::unique_ptr<Tfrmalarmshow> window_;
    std::unique_ptr<ReceivePath> path_;
    AlarmPlayer *player_ = nullptr;
};

} // namespace velmora
