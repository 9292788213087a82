#pragma once

#include <QDateTime>
#include <QLabel>
#include <QStringList>

namespace velmora {

struct AlarmOutcome;

// The main window's sign that a fire alarm is active: a red "火警：005区(…)
// 14:03:22" in the status bar from the alarm until an operator stops the
// alarm music, also after the alarm window was hidden. A further alarm
// replaces the text and counts the zones. Main thread only.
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

private:
    // The zones of the alarms shown, in the order they came.
    QStringList zones_;
};

} // namespace velmora
