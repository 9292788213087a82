#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

class AlarmStore;

// What the fire alarm needs of the music player.
class AlarmPlayer {
public:
    virtual ~AlarmPlayer() = default;
    virtual void ClearSongs() = 0;
    // The alarm input's own music.
    virtual void AddSong(const QString &path) = 0;
    // A default alarm sound, in the order they are tried: played when there
    // is no song of the input's own or it cannot be played.
    virtual void AddFallback(const QString &path) = 0;
    virtual void SetLoop(bool on) = 0;
    // Starts the music. Returns, for the operator, why what plays is not the
    // input's own music (a default sound plays, or nothing can be played);
    // empty when the input's own music plays, or when an alarm without music
    // of its own leaves earlier alarm music playing.
    virtual QString Play() = 0;
};

// What the alarm window must do after one frame.
struct AlarmOutcome {
    bool alarm = false;        // the frame was an alarm frame ("X...")
    bool showWindow = false;
    QString caption;           // "005区(分区005)发生火警"
    // For the console's log, when the frame was an alarm in doubt (its ID or
    // the mode no number): what was not done, and the frame's bytes in hex.
    // Empty when there was no doubt.
    QString doubt;
    // Said in red with the alarm, empty when all is well: why the alarm's
    // row is not in the alarm log yet (pending until the database takes it,
    // or lost), and why its own music does not play.
    QString logNote;
    QString musicNote;
    // For the default error box (shown once the main thread is free again):
    // what failed and what to do, and the provider's text as its detail;
    // empty when all went well.
    QString error;
    QString errorDetail;
};

// The inputs from n - k to n + k that lie within 1 to 128, rising.
QList<int> alarmRange(int n, int k);

// Whether `mode` is an alarm mode: "0" … "5" (N±k) or "6" (全部).
bool isAlarmMode(const QString &mode);
// The modes as an operator reads them: "N±0" … "N±5", "全部".
QStringList alarmModeNames();
// One stored mode as an operator reads it ("2" → "N±2"); any other text as
// it is.
QString alarmModeName(const QString &mode);

// Handles one received frame. Anything not beginning with "X" changes
// nothing. An alarm frame of five bytes or more marks the range of its input
// (characters 2 to 4) under `alarmMode` ("0" … "5": N±k, "6": N±6); every
// alarm frame is logged, plays the input's alarm music in a loop and, with an
// ID, asks for the alarm window. Sends nothing and never waits.
//
// An alarm in doubt is an alarm: an ID or mode that is no number skips the
// marking only (outcome.doubt says so); the log row, the music and the
// window follow all the same. The ID is logged and shown as received, a byte
// that does not print as "?". The log row is written first and on its own
// (AlarmStore::logAlarm), kept in the pending file when the database cannot
// take it; a later database failure rolls back the alarm's marks only. The
// music and the window follow whatever the database does. An input without
// playable music of its own plays the default alarm sound (the setting,
// else the sound shipped beside the programs).
AlarmOutcome handleAlarmFrame(const QByteArray &frame, const QString &alarmMode, AlarmPlayer &player,
                              AlarmStore &store, const QDateTime &now);

} // namespace velmora
