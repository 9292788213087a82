#pragma once

#include <QDateTime>
#include <QLabel>
#include <QStringList>

namespace velmora {

struct AlarmOutcome;
class NoiseBurst;

// The main window's sign that a fire alarm is active: a red "火警：005区(…)
// 14:03:22" in the status bar from the alarm until an operator stops the
// alarm music, also after the alarm window was hidden. A further alarm
// replaces the text and counts the zones. While a burst of frames in doubt
// lasts and no alarm is active it reads "报警信号不明（线路可能有干扰）：
// 12帧，14:03:22起" (the frames' bytes in its tooltip). Main thread only.
class AlarmStatus : public QLabel {
    Q_OBJECT
public:
    explicit AlarmStatus(QWidget *parent = nullptr);

    bool active() const { return !zones_.isEmpty(); }

public slots:
    // Each handled frame (AlarmReceiver::alarmHandled); an alarm that shows
    // its window shows here.
    void alarmHandled(const velmora::AlarmOutcome &outcome);
    // A note on the alarm that shows (its music gave way later).
    void addNote(const QString &note);
    // The operator stopped or changed the music (the console's playlist
    // says so): the sign goes.
    void alarmMusicStopped();
    // The noise burst began, grew or ended.
    void showNoise(const velmora::NoiseBurst &burst);

private:
    void refresh();

    // The zones of the alarms shown, in the order they came.
    QStringList zones_;
    QString alarmText_;
    // What went wrong with the last alarm's log row or music, and notes added since.
    QStringList notes_;
    // While a noise burst lasts: its sign and its bytes.
    QString noise_;
    QString noiseBytes_;
};

} // namespace velmora
