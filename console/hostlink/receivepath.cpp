#include "receivepath.h"

#include "mscomm.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <poll.h>

namespace velmora {

namespace {
constexpr int comEvReceive = 2;
constexpr char carriageReturn = '\r';

timespec toTimespec(std::chrono::steady_clock::duration d)
{
    using namespace std::chrono;
    if (d < steady_clock::duration::zero())
        d = steady_clock::duration::zero();
    const auto s = duration_cast<seconds>(d);
    return timespec{static_cast<time_t>(s.count()), static_cast<long>(duration_cast<nanoseconds>(d - s).count())};
}

// Paints what asked to be painted (the progress bar, the alarm window) and
// nothing else: only the posted update requests are delivered.
std::chrono::steady_clock::time_point repaintPending()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    return std::chrono::steady_clock::time_point::max();
}
} // namespace

QByteArray ByteGatherer::add(const QByteArray &bytes, Clock::time_point now)
{
    if (bytes.isEmpty())
        return {};
    if (pending_.isEmpty())
        first_ = now;
    pending_ += bytes;
    last_ = now;
    const qsizetype end = pending_.lastIndexOf(carriageReturn);
    QByteArray block;
    if (end >= 0) {
        block = pending_.left(end + 1);
        pending_.remove(0, end + 1);
        // What follows the carriage return came with it.
        first_ = now;
    }
    // Whatever came before the latest "X" (noise, or an "X" that noise
    // followed) goes on alone: that frame gets its own time to come whole.
    const qsizetype x = pending_.lastIndexOf('X');
    if (x > 0) {
        block += pending_.left(x);
        pending_.remove(0, x);
        first_ = now;
    }
    return block;
}

ByteGatherer::Clock::time_point ByteGatherer::deadline() const
{
    const Clock::time_point quietEnd = last_ + quiet;
    if (pending_.startsWith('X'))
        return std::max(first_ + alarmFrameTime, quietEnd);
    return quietEnd;
}

QByteArray ByteGatherer::takeDue(Clock::time_point now)
{
    if (pending_.isEmpty() || now < deadline())
        return {};
    QByteArray block;
    block.swap(pending_);
    return block;
}

QList<QByteArray> splitFrames(const QByteArray &block)
{
    QList<QByteArray> frames;
    qsizetype start = 0;
    while (start < block.size()) {
        const qsizetype end = block.indexOf(carriageReturn, start);
        // Every "X" begins a frame: line noise, an "X" of noise included,
        // does not swallow an alarm frame that follows it.
        const qsizetype x = block.indexOf('X', start + 1);
        if (x > start && (end < 0 || x <= end)) {
            frames << block.mid(start, x - start);
            start = x;
            continue;
        }
        if (end < 0) {
            frames << block.mid(start);
            break;
        }
        frames << block.mid(start, end + 1 - start);
        start = end + 1;
    }
    return frames;
}

ReceivePath::ReceivePath(TMSComm &port, FrameHandler handler, QObject *parent)
    : QObject(parent), port_(port), handler_(std::move(handler)), deadlineTimer_(new QTimer(this)),
      paint_(repaintPending)
{
    deadlineTimer_->setSingleShot(true);
    deadlineTimer_->setTimerType(Qt::PreciseTimer);
    connect(deadlineTimer_, &QTimer::timeout, this, &ReceivePath::flushDue);
}

ReceivePath::~ReceivePath()
{
    if (mainThreadWait() == this)
        setMainThreadWait(nullptr);
}

void ReceivePath::received()
{
    if (port_.InBufferCount() == 0)
        return;
    if (port_.CommEvent() != comEvReceive)
        return;
    gather(port_.Input(), ByteGatherer::Clock::now());
}

void ReceivePath::gather(const QByteArray &bytes, ByteGatherer::Clock::time_point now)
{
    const QByteArray block = gatherer_.add(bytes, now);
    armTimer(now);
    handleBlock(block);
}

void ReceivePath::armTimer(ByteGatherer::Clock::time_point now)
{
    if (!gatherer_.pending()) {
        deadlineTimer_->stop();
        return;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(gatherer_.deadline() - now);
    deadlineTimer_->start(static_cast<int>(std::max<long long>(left.count(), 0)));
}

void ReceivePath::flushDue()
{
    // The rest of a frame may be waiting already, its notification queued
    // behind this timer: it belongs to the waiting bytes.
    port_.receiveWaiting();
    received();
    const auto now = ByteGatherer::Clock::now();
    const QByteArray block = gatherer_.takeDue(now);
    armTimer(now);
    handleBlock(block);
}

void ReceivePath::handleBlock(const QByteArray &block)
{
    for (const QByteArray &frame : splitFrames(block))
        handler_(frame);
}

void ReceivePath::setPainter(Painter painter)
{
    paint_ = painter ? std::move(painter) : Painter(repaintPending);
}

void ReceivePath::waitUntil(std::chrono::steady_clock::time_point deadline)
{
    using Clock = std::chrono::steady_clock;
    if (waiting_) {
        // Never happens through the alarm handler (it does not wait); a
        // nested wait just sleeps.
        std::this_thread::sleep_until(deadline);
        return;
    }
    const QScopedValueRollback busy(waiting_, true);

    // Taken once, so a worker writing a long command never holds the line's
    // lock against us; the descriptor stays the same for the whole wait.
    int lineFd = port_.fd();
    for (;;) {
        Clock::time_point until = std::min(deadline, paint_());
        Clock::time_point now = Clock::now();
        if (gatherer_.pending() && now >= gatherer_.deadline())
            flushDue();
        now = Clock::now();
        if (now >= deadline)
            break;
        if (gatherer_.pending())
            until = std::min(until, gatherer_.deadline());
        // A line that hung up stays readable: read once (the port notes the
        // hang-up), then left alone for the rest of this wait.
        if (!readLine(lineFd, until))
            lineFd = -1;
    }
}

void ReceivePath::serveOnce()
{
    if (waiting_)
        return;
    const QScopedValueRollback busy(waiting_, true);
    paint_();
    readLine(port_.fd(), std::chrono::steady_clock::now());
    if (gatherer_.pending() && std::chrono::steady_clock::now() >= gatherer_.deadline())
        flushDue();
}

bool ReceivePath::readLine(int fd, std::chrono::steady_clock::time_point until)
{
    const bool watch = fd >= 0;
    pollfd p{fd, POLLIN, 0};
    const timespec timeout = toTimespec(until - std::chrono::steady_clock::now());
    const int ready = ::ppoll(watch ? &p : nullptr, watch ? 1 : 0, &timeout, nullptr);
    if (ready <= 0)
        return true; // timeout or a signal: the caller looks at the clock again
    if (p.revents & (POLLIN | POLLHUP | POLLERR))
        port_.receiveWaiting();
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

} // namespace velmora
