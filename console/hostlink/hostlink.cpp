#include "hostlink.h"

#include "common/clock.h"
#include "common/dialogs.h"
#include "common/mainthread.h"
#include "common/pause.h"
#include "data/dm.h"
#include "data/runsettingsstore.h"
#include "mscomm.h"
#include "porterror.h"

#include <QCoreApplication>
#include <QDateTime>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace velmora {

namespace {

std::atomic<TMSComm *> port{nullptr};
// Commands dropped so far (see droppedCommands).
std::atomic<int> droppedCount{0};

// One command at a time: the stop worker and the main thread may send
// together, and the host must see each command whole.
std::mutex sendMutex;
QByteArray TxBuffer;

// The line is held by one sender from its write to the end of its pause, so
// the host gets its 500 ms after every command, whichever thread sends next.
// Senders of other threads queue for it in turn; the holder's own thread
// goes on as before.
class LineTurn {
public:
    LineTurn()
    {
        std::unique_lock lock(mutex_);
        const std::thread::id me = std::this_thread::get_id();
        if (depth_ > 0 && holder_ == me) {
            ++depth_;
            return;
        }
        const unsigned long long ticket = next_++;
        const auto myTurn = [&] { return serving_ == ticket; };
        MainThreadWait *wait = onMainThread() ? mainThreadWait() : nullptr;
        if (wait) {
            // The main thread may queue here behind a worker's command and
            // pause; it keeps serving fire alarms and repainting meanwhile.
            while (!freed_.wait_for(lock, std::chrono::milliseconds(2), myTurn)) {
                lock.unlock();
                wait->serveOnce();
                lock.lock();
            }
        } else {
            freed_.wait(lock, myTurn);
        }
        holder_ = me;
        depth_ = 1;
    }
    ~LineTurn()
    {
        std::lock_guard lock(mutex_);
        if (--depth_ > 0)
            return;
        holder_ = {};
        ++serving_;
        freed_.notify_all();
    }
    LineTurn(const LineTurn &) = delete;
    LineTurn &operator=(const LineTurn &) = delete;

private:
    static inline std::mutex mutex_;
    static inline std::condition_variable freed_;
    static inline std::thread::id holder_;
    static inline int depth_ = 0;
    static inline unsigned long long next_ = 0;
    static inline unsigned long long serving_ = 0;
};

// Main thread only.
DroppedCommandHandler droppedHandler;

void tellDropped(const QString &command, const QString &why)
{
    if (droppedHandler)
        droppedHandler(command, why);
}

// A command that did not reach the line is never dropped unseen: whoever
// watches is told on the main thread.
void reportDropped(const QString &text, const QString &why)
{
    QString command = text;
    command.chop(1);
    if (onMainThread()) {
        tellDropped(command, why);
        return;
    }
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [command, why] { tellDropped(command, why); }, Qt::QueuedConnection);
}

QString command(const QString &letterAndFields) { return letterAndFields + u'\r'; }

} // namespace

void setCommPort(TMSComm *p)
{
    // A sender still writing to the old port finishes first, so the port
    // can be destroyed as soon as this returns.
    std::lock_guard lock(sendMutex);
    port.store(p);
}

TMSComm *commPort() { return port.load(); }

// The port's writes of commands happen here only.
bool sendCommandBytes(TMSComm &p, const QByteArray &bytes) { return p.outputIfOpen(bytes); }

namespace {

// Commands are printable ASCII ending in one carriage return; anything else
// would reach the host as some other byte or as a second command (a carriage
// return in the middle of a frame, say).
void checkCommand(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c > 0x7F)
            throw SerialError("A command for the host holds a character that is not ASCII: " + text.toStdString());
        if ((c < 0x20 || c == 0x7F) && !(c == u'\r' && i == text.size() - 1))
            throw SerialError("A command for the host holds a control character: "
                              + text.toLatin1().toPercentEncoding("", "").toStdString());
    }
}

// The write returns once the driver holds the command; at 9600 baud it is
// on the line for about a millisecond a byte after that (a slot frame for
// some 170 ms). The main thread serves alarms while the driver's buffer
// empties; only the UART's last few bytes are waited for in tcdrain.
void waitUntilSent(std::chrono::steady_clock::time_point writtenAt, qsizetype queued)
{
    if (queued > 0)
        waitUntil(writtenAt + TMSComm::lineTime(queued));
    std::lock_guard lock(sendMutex);
    if (TMSComm *p = port.load())
        p->drain();
}

// The one send: the text is made once the line is this sender's, so a
// command that carries the time carries the time it goes out.
bool send(const std::function<QString()> &makeText)
{
    // Refused before the bytes go out rather than at the pause after them.
    refuseWaitInTransaction();
    const LineTurn turn;
    const QString text = makeText();
    checkCommand(text);
    bool written = false;
    qsizetype queued = 0;
    std::chrono::steady_clock::time_point writtenAt;
    QString why;
    {
        std::lock_guard lock(sendMutex);
        TxBuffer = text.toLatin1();
        if (TMSComm *p = port.load()) {
            written = sendCommandBytes(*p, TxBuffer);
            writtenAt = std::chrono::steady_clock::now();
            queued = written ? p->queuedOutput() : 0;
            if (!written)
                why = p->FailureText();
        }
    }
    if (written)
        waitUntilSent(writtenAt, queued);
    else {
        droppedCount.fetch_add(1);
        reportDropped(text, why);
    }
    // The host counts its pause from the last byte on the line.
    Pause(commandPauseMs);
    return written;
}

} // namespace

void setDroppedCommandHandler(DroppedCommandHandler handler) { droppedHandler = std::move(handler); }

int droppedCommands() { return droppedCount.load(); }

bool SendText(const QString &text)
{
    checkCommand(text);
    return send([&text] { return text; });
}

void ZoneOn(const QString &zoneId) { SendText(command(u'H' + zoneId)); }
void ZoneOff(const QString &zoneId) { SendText(command(u'I' + zoneId)); }
void AllZonesOn() { SendText(command(QStringLiteral("Q"))); }
void AllZonesOff() { SendText(command(QStringLiteral("Z"))); }
void AllPowerOn() { SendText(command(QStringLiteral("E"))); }
void AllPowerOff() { SendText(command(QStringLiteral("N"))); }
void CallZone(const QString &zoneId) { SendText(command(u'L' + zoneId)); }
void AllCall() { SendText(command(QStringLiteral("K"))); }
void EndCall() { SendText(command(QStringLiteral("M"))); }
void MonitorOn(const QString &monitorId) { SendText(command(u'C' + monitorId)); }
void MonitorOff(const QString &monitorId) { SendText(command(u'G' + monitorId)); }

void SwitchChannel(const QString &sourceId, const QString &outputId)
{
    SendText(command(u'J' + sourceId + outputId));
}

void SetChannelVolume(const QString &outputId, const QString &volume)
{
    SendText(command(u'A' + outputId + volume));
}

void PlayNow(const QString &outputId, const QString &sourceId, const QString &typeCode,
             const QString &address, const QString &item)
{
    // A source without an address (the PC sound card) has no address field.
    SendText(command(u'P' + outputId + sourceId + typeCode + address + item));
}

bool SetAlarmMode(const QString &mode) { return SendText(command(u'S' + mode)); }
void RunHostProgram(const QString &programId) { SendText(command(u'D' + programId)); }
void ClearHostProgram(const QString &programId) { SendText(command(u'F' + programId)); }
void StopEverything() { SendText(command(QStringLiteral("X"))); }

QString timeCommand(const QDateTime &at)
{
    // Weekday digit: Monday 1 ... Sunday 7, as Qt counts them.
    return command(u'T' + at.toString(QStringLiteral("yyMMddHHmmss"))
                   + QString::number(at.date().dayOfWeek()));
}

bool SyncTime()
{
    // Read once the line is ours: a worker's command and pause may come first.
    return send([] { return timeCommand(clock().now()); });
}

void OpenPort()
{
    TMSComm *p = commPort();
    bool tried = false;
    try {
        if (!p)
            throw SerialError("No serial control");
        if (!dm1)
            throw SerialError("No database");
        const QString stored = RunSettingsStore(*dm1).commPort();
        const std::optional<int> number = storedPortNumber(stored);
        if (!number) {
            // Nothing stored: choose one. A value that is no port: say which
            // and why, here and in the status bar.
            if (stored.trimmed().isEmpty())
                throw SerialError("No serial port stored");
            const QString why = storedPortText(stored);
            p->refuse(why);
            throw SerialError("No such serial port", 0, why);
        }
        p->setPortOpen(false);
        p->setCommPort(*number);
        tried = true;
        p->setPortOpen(true);
    } catch (const SerialError &e) {
        // A device that failed to open is tried again every few seconds;
        // the operator learns which device and why.
        if (p && !tried)
            p->setPortOpen(false);
        notice(e.operatorText().isEmpty() ? QStringLiteral("打开串口失败，请在基本设置中重新选择！") : e.operatorText());
    } catch (const std::exception &) {
        // A port that could not be opened stays closed and is tried again
        // every few seconds; one that is not set at all stays closed.
        if (p && !tried)
            p->setPortOpen(false);
        notice(QStringLiteral("打开串口失败，请在基本设置中重新选择！"));
    }
}

} // namespace velmora
