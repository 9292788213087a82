#pragma once

#include "common/pause.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <chrono>
#include <functional>

class QTimer;

namespace velmora {

class TMSComm;

// Gathers the bytes the line delivers into blocks. The line hands bytes over
// as they come, so one frame often arrives in pieces; a block ends at a
// carriage return. Bytes without one are handed over at their deadline: an
// alarm frame (the waiting bytes begin with "X") is gathered until its
// carriage return for up to 100 ms after its "X", whatever the gaps inside
// it, as USB adapters hand on what they hold every 16 ms or so; anything
// else once the line has been quiet for a few byte times. Past 100 ms an
// alarm frame follows the quiet rule too. A further "X" begins a new frame,
// which gets its own 100 ms: what came before it is handed over at once.
//
// Threads: main thread only (a plain value; the receive path owns it).
class ByteGatherer {
public:
    using Clock = std::chrono::steady_clock;
    // About five byte times at 9600 baud.
    static constexpr std::chrono::milliseconds quiet{5};
    // How long an alarm frame may take to come whole.
    static constexpr std::chrono::milliseconds alarmFrameTime{100};

    // Adds bytes that arrived at `now`. Returns everything up to and
    // including the last carriage return (empty when none came yet), and
    // whatever came before the last "X" after it; the rest waits for more
    // bytes or for its deadline.
    QByteArray add(const QByteArray &bytes, Clock::time_point now);
    // The waiting bytes once `now` has reached their deadline().
    QByteArray takeDue(Clock::time_point now);
    bool pending() const { return !pending_.isEmpty(); }
    // When the waiting bytes are handed over without a carriage return: the
    // later of 100 ms after an alarm frame's first byte and 5 ms after the
    // last byte; for other bytes, 5 ms after the last one.
    Clock::time_point deadline() const;

private:
    QByteArray pending_;
    // When the first and the last of the waiting bytes arrived.
    Clock::time_point first_{};
    Clock::time_point last_{};
};

// The frames of one block, in order: each piece up to and including a
// carriage return, and what follows the last one; every "X" begins a frame,
// so the bytes before it are a frame of their own (noise, an "X" of noise
// included, never hides an alarm frame). A block without a carriage return
// or an "X" after its start is one frame.
QList<QByteArray> splitFrames(const QByteArray &block);

// The receive path of the serial line: the port's waiting bytes are gathered
// into blocks, and every frame of a block goes to the handler in order.
// Before bytes are handed over at their deadline, whatever waits on the line
// is read, so a frame is never cut because the main thread came late.
//
// It is also the main thread's wait: while the main thread pauses it watches
// the line itself, hands arriving bytes to the same path, and repaints, but
// runs nothing else (no input, no timers, no queued calls).
//
// Threads: main thread only, like the port's receive event it serves.
class ReceivePath : public QObject, public MainThreadWait {
    Q_OBJECT
public:
    using FrameHandler = std::function<void(const QByteArray &frame)>;

    ReceivePath(TMSComm &port, FrameHandler handler, QObject *parent = nullptr);
    ~ReceivePath() override;

    // The port's receive event: reads what waits (when the event is "data
    // received") and gathers it.
    void received();
    // Bytes taken from the line at `now`.
    void gather(const QByteArray &bytes, ByteGatherer::Clock::time_point now);
    // At the waiting bytes' deadline (the path's own timer calls it): reads
    // what waits on the line first, then hands over what is still due.
    void flushDue();

    void waitUntil(std::chrono::steady_clock::time_point deadline) override;
    void serveOnce() override;

    // What a wait does to keep the screen current; it returns when it wants
    // to be called again. By default the posted update requests are painted.
    using Painter = std::function<std::chrono::steady_clock::time_point()>;
    void setPainter(Painter painter);

private:
    void armTimer(ByteGatherer::Clock::time_point now);
    // Reads the line's waiting bytes, waiting for some until `until`; false
    // once the line has hung up.
    bool readLine(int fd, std::chrono::steady_clock::time_point until);
    void handleBlock(const QByteArray &block);

    TMSComm &port_;
    FrameHandler handler_;
    ByteGatherer gatherer_;
    QTimer *deadlineTimer_;
    Painter paint_;
    bool waiting_ = false;
};

} // namespace velmora
