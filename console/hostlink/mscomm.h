#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <mutex>
#include <stdexcept>

class QSocketNotifier;
class QTimer;

namespace velmora {

// A failure of the serial line: opening, writing or reading.
class SerialError : public std::runtime_error {
public:
    explicit SerialError(const std::string &what, int systemError = 0, const QString &operatorText = {})
        : std::runtime_error(what), systemError_(systemError), operatorText_(operatorText)
    {
    }
    // The errno behind the failure, 0 when there is none.
    int systemError() const { return systemError_; }
    // What the operator is told (the device, the cause, what to do); empty
    // for failures that are not about the device.
    QString operatorText() const { return operatorText_; }

private:
    int systemError_;
    QString operatorText_;
};

// The console's serial control on POSIX termios: 9600 baud, 8 data bits, no
// parity, 1 stop bit, no flow control, raw bytes. COM1 … COM4 lead to the
// devices comMapping names (common/settings.h), looked up at every opening.
// Where the driver allows, the line is put in low-latency mode, so that USB
// adapters hand on bytes at once; nothing relies on it.
//
// A line that hangs up (the other end closes, an adapter is unplugged) or
// fails a write is closed. While the port is wanted open (from
// setPortOpen(true) until setPortOpen(false)) but closed, it is tried again
// every few seconds, silently.
//
// Threads: the port belongs to the main thread: opening and closing, the
// setters, the reads (InBufferCount, CommEvent, Input, receiveWaiting) and
// every signal are main-thread only. Safe from any thread: PortOpen(), fd(),
// FailureText(), queuedOutput(), drain() and Output() (a write holds the line's mutex until
// the whole command is handed to the driver; a failed write leaves the
// closing to the main thread).
// Commands go through SendText (hostlink.h), which keeps them whole and paced.
class TMSComm : public QObject {
    Q_OBJECT
public:
    explicit TMSComm(QObject *parent = nullptr);
    ~TMSComm() override;

    void setCommPort(int port);   // 1 … 4; only while closed
    int CommPort() const;
    // The device behind the port number.
    QString DevicePath() const;
    // true opens (throws SerialError and stays closed on failure, trying
    // again every few seconds), false closes and stops trying.
    void setPortOpen(bool open);
    bool PortOpen() const;
    // The port cannot be opened for a reason outside the line (a stored
    // port number that is no port): closes it, stops trying, and keeps
    // `text` as FailureText (portFailed says so).
    void refuse(const QString &text);
    // Wanted open: from setPortOpen(true) until setPortOpen(false), also
    // while the line is down and tried again.
    bool PortWanted() const { return wanted_; }
    // Why the port is not open: the operator's text of the last failed
    // opening, lost line or failed write; empty once an opening succeeds.
    // Safe from any thread.
    QString FailureText() const;
    void setInputLen(int len);    // 0: Input returns everything waiting
    // Writes the bytes as one piece; throws SerialError on a write error,
    // which also closes the port. It returns once the driver has them, while
    // they are still going out on the line.
    void Output(const QByteArray &bytes);
    // How long `bytes` bytes take on the line (9600 baud, 10 bits a byte).
    static std::chrono::microseconds lineTime(qsizetype bytes);
    // The bytes written that the driver still holds (0 when closed; always
    // 0 on a pseudo-terminal, which hands them on at once).
    qsizetype queuedOutput() const;
    // Waits until the driver has sent everything written, the last bytes
    // in the UART included; at once when the port is closed.
    void drain();
    int InBufferCount() const;
    int CommEvent() const;        // 2: data received
    QByteArray Input();

    // For a main-thread wait that watches the line itself: the descriptor
    // (-1 while closed), and a read of whatever waits, as the receive
    // notification does (OnComm follows when bytes arrived).
    int fd() const;
    void receiveWaiting() { readWaiting(); }

signals:
    // On the main thread, when at least one byte is waiting.
    void OnComm();
    // On the main thread, whenever the port opens or closes (also by a
    // hang-up, a failed write or a silent reopening).
    void portOpenChanged(bool open);
    // On the main thread, after the silent retry opened the port again
    // (never after setPortOpen): the host may have restarted meanwhile.
    void reopened();
    // On the main thread, when an opening failed (also a silent retry) or
    // the line was lost: FailureText() says why.
    void portFailed(const QString &text);

private:
    friend bool sendCommandBytes(TMSComm &port, const QByteArray &bytes);

    // Writes the whole command when the port is open; false when it is
    // closed or the write failed (which closes it).
    bool outputIfOpen(const QByteArray &bytes);
    // The write itself; on failure the line is given up and the error text
    // is returned.
    QString write(const QByteArray &bytes);
    // With lineMutex_ held; throws SerialError.
    void writeLocked(const QByteArray &bytes);
    // With lineMutex_ held: no more writes; the descriptor waits for the
    // main thread.
    void breakLine();
    void open();
    void close();
    void setFailure(const QString &text);
    // On the main thread: drop a broken or hung-up line, try again later.
    void lineLost();
    void dropBroken();
    void dropNotifier();
    void reopen();
    void readWaiting();

    int port_ = 1;
    int inputLen_ = 0;
    int commEvent_ = 0;
    // Bytes taken from the line, waiting for Input (main thread only).
    QByteArray received_;
    QSocketNotifier *notifier_ = nullptr;
    QTimer *reopenTimer_ = nullptr;
    // Opened by setPortOpen(true) and not closed by setPortOpen(false).
    bool wanted_ = false;
    // Guards fd_, brokenFd_ and failure_: the stop worker writes while the
    // main thread owns the port.
    mutable std::mutex lineMutex_;
    int fd_ = -1;
    QString failure_;
    // The device the open line leads to.
    QString device_;
    // A line a write gave up on, still open until the main thread drops its
    // notifier (so the number is not reused under it).
    int brokenFd_ = -1;
};

} // namespace velmora
