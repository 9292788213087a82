#pragma once

#include <QDateTime>

namespace velmora {

// The one source of "now" for every date, time and weekday of the console.
//
// Threads: clock() and logStamp() are safe from any thread (the stop worker
// reads the time for its "T"). setClock is for the main thread while no
// worker runs (start-up, tests); a FixedClock is moved only while no other
// thread reads it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

Clock &clock();
// The date "YYYY-MM-DD" and time of day "HH:MM:SS" of a log row, taken from
// one reading of the clock so they never straddle midnight.
struct LogStamp {
    QString date;
    QString time;
};
LogStamp logStamp();
// Replaces the clock; nullptr restores the system clock. Not owned.
void setClock(Clock *clock);

// A clock that stands where it is set; tests move it by hand.
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime at) : at_(std::move(at)) {}
    QDateTime now() const override { return at_; }
    void set(QDateTime at) { at_ = std::move(at); }
    void advance(qint64 ms) { at_ = at_.addMSecs(ms); }

private:
    QDateTime at_;
};

} // namespace velmora
