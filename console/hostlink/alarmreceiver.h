#pragma once

#include "alarm.h"
#include "noiseburst.h"

#include <QObject>

class QTimer;

#include <memory>

class QTimer;

namespace velmora {

class AlarmStore;
class ReceivePath;
class TMSComm;
class Tfrmalarmshow;

// Owns the receive path of the main window's port and the alarm window:
// every frame from the line goes through the alarm logic, and what it asks
// for is shown. While it lives, waits on the main thread serve the line.
//
// A frame naming an input is an alarm on its own, shown at once; frames in
// doubt gather into the noise burst (noiseburst.h), which shows the alarm
// window once when it begins, unless the window holds an alarm: noise never
// re-captions a fire. It also knows whether the host has been heard on the
// open line: the host sends nothing but alarm frames, so only a frame that
// names an input proves it is there.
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
    const NoiseBurst &noiseBurst() const { return burst_; }
    // How long the line must be free of frames in doubt for a burst to end
    // (NoiseBurst::defaultQuietTime); only while no burst is open.
    void setNoiseQuietTime(std::chrono::milliseconds quiet);
    // A frame naming an input came since the port last opened.
    bool hostHeard() const { return hostHeard_; }

    // Moves alarm log rows that waited in the pending file into the log
    // when the database takes them (at start, after an alarm's row was
    // written, and every retry interval while rows wait). Returns how many
    // came in; tells why not in the console's log.
    int movePendingAlarms();
    // While rows wait, they are tried again this often.
    QTimer *pendingRetry;

signals:
    // After each frame that named an input has been handled.
    void alarmHandled(const velmora::AlarmOutcome &outcome);
    // Alarm rows that waited in the pending file are in the log now.
    void pendingAlarmsMovedIn(int rows);
    // The noise burst began, grew or ended (noiseBurst()).
    void noiseChanged();
    void hostHeardChanged(bool heard);

private:
    void handleFrame(const QByteArray &frame);
    void handleDoubt(const QByteArray &frame, const NoiseBurst::Step &step);
    void endNoiseIfQuiet();
    void setHostHeard(bool heard);
    void reportError(const QString &error, const QString &detail);

    void ClearSongs() override;
    void AddSong(const QString &path) override;
    void AddFallback(const QString &path) override;
    void SetLoop(bool on) override;
    QString Play() override;

    std::unique_ptr<Tfrmalarmshow> window_;
    std::unique_ptr<ReceivePath> path_;
    AlarmPlayer *player_ = nullptr;
    NoiseBurst burst_;
    QTimer *burstEnd_;
    // The alarm window shows an alarm that named an input (not noise).
    bool windowHoldsAlarm_ = false;
    bool hostHeard_ = false;
};

} // namespace velmora
