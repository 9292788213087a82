#pragma once

#include "alarm.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <chrono>

namespace velmora {

class AlarmStore;

// The condition of frames in doubt, as logged, shown and told.
inline const QString kAlarmSignalInDoubt = QStringLiteral("报警信号不明（线路可能有干扰）");

// Whether `frame` names an alarm input: "X" and three digits 001 … 128
// (what follows them is not read). Such a frame is an alarm on its own.
bool namesAlarmInput(const QByteArray &frame);

// Frames that may be an alarm but name no input ("X" alone, "X}??", "X0",
// "X200"): line noise as often as not, a damaged alarm now and then. They
// are not dropped (a frame that may be an alarm is shown) but gathered into
// one condition per burst, 报警信号不明（线路可能有干扰）, with their count
// and bytes in hex: logged as one row of the alarm log when the burst begins
// (and that row kept up to date as frames join), shown once. A burst is the
// frames in doubt that follow each other less than quietTime apart; it ends
// quietTime after its last frame. A frame that names an input never joins
// a burst (handleReceivedFrame).
//
// Main thread only, like the receive path.
class NoiseBurst {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds defaultQuietTime{10000};
    // The frames whose bytes the text lists; the count goes on beyond.
    static constexpr int listedFrames = 32;
    // The bytes listed of each frame.
    static constexpr int listedBytes = 16;

    explicit NoiseBurst(std::chrono::milliseconds quietTime = defaultQuietTime) : quiet_(quietTime) {}

    struct Step {
        bool opened = false;   // this frame began a burst: show it
        // What failed in the log (as AlarmOutcome's error), empty when all
        // went well.
        QString error;
        QString errorDetail;
    };
    // One frame in doubt that arrived at `now` (`at` for the log): begins a
    // burst when none is open (the one before has ended) or joins the open
    // one; the burst's log row is written or brought up to date.
    Step add(const QByteArray &frame, const QString &alarmMode, AlarmStore &store, const QDateTime &at,
             Clock::time_point now);
    // Ends the burst once quietTime has passed since its last frame; true
    // when one ended now.
    bool endIfQuiet(Clock::time_point now);

    bool open() const { return count_ > 0; }
    // When the open burst ends if no frame in doubt follows.
    Clock::time_point end() const { return last_ + quiet_; }
    std::chrono::milliseconds quietTime() const { return quiet_; }
    // Of the open burst, or of the last one once it ended.
    int count() const { return count_ > 0 ? count_ : lastCount_; }
    const QDateTime &startedAt() const { return startedAt_; }
    // Each frame's bytes in hex, "58 7d 3f 3f 0d | 58 3f 67 68", the first
    // listedFrames of them, each with its first listedBytes.
    QString hex() const { return hex_; }
    // The log row's text: "报警信号不明（线路可能有干扰）：3帧：58 7d … | …".
    QString text() const;

private:
    std::chrono::milliseconds quiet_;
    int count_ = 0;
    int lastCount_ = 0;
    QString hex_;
    QString mode_;
    QDateTime startedAt_;
    Clock::time_point last_{};
    // The burst's row in 报警记录; none yet when its writing failed.
    qint64 row_ = -1;
};

// What one frame from the line did.
struct ReceivedFrame {
    enum class Kind {
        Ignored,  // not beginning with "X"
        Alarm,    // named an input: handled on its own (`alarm`)
        InDoubt,  // joined or began the noise burst (`doubt`)
    };
    Kind kind = Kind::Ignored;
    AlarmOutcome alarm;
    NoiseBurst::Step doubt;
};

// The rule of the receive path for one frame: a frame naming an input goes
// to handleAlarmFrame at once, whatever burst is open; any other frame
// beginning with "X" goes to `burst`; anything else changes nothing.
ReceivedFrame handleReceivedFrame(const QByteArray &frame, const QString &alarmMode, AlarmPlayer &player,
                                  AlarmStore &store, NoiseBurst &burst, const QDateTime &at,
                                  NoiseBurst::Clock::time_point now);

} // namespace velmora
