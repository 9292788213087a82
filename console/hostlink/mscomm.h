#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <mutex>
#include <stdexcept>

class QSocketNotifier;

namespace velmora {

// A failure of the serial line: opening, writing or reading.
class SerialError : public std::runtime_error {
public:
    explicit SerialError(const std::string &what, int systemError = 0)
        : std::runtime_error(what), systemError_(systemError)
    {
    }
    // The errno behind the failure, 0 when there is none.
    int systemError() const { return systemError_; }

private:
    int systemError_;
};

// The console's serial control on POSIX termios: 9600 baud, 8 data bits, no
// parity, 1 stop bit, no flow control, raw bytes. COM1 … COM4 are
// /dev/ttyS0 … /dev/ttyS3 unless VELMORA_COM1 … VELMORA_COM4 name a device.
class TMSComm : public QObject {
    Q_OBJECT
public:
    explicit TMSComm(QObject *parent = nullptr);
    ~TMSComm() override;

    void setCommPort(int port);   // 1 … 4; only while closed
    int CommPort() const;
    // The device behind the port number.
    QString DevicePath() const;
    // true opens (throws SerialError and stays closed on failure), false closes.
    void setPortOpen(bool open);
    bool PortOpen() const;
    void setInputLen(int len);    // 0: Input returns everything waiting
    // Writes the bytes as one piece; throws SerialError on a write error.
    void Output(const QByteArray &bytes);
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

private:
    friend void SendText(const QString &text);

    // Writes the whole command when the port is open; false when it is closed.
    bool outputIfOpen(const QByteArray &bytes);
    void open();
    void close();
    void readWaiting();

    int port_ = 1;
    int inputLen_ = 0;
    int commEvent_ = 0;
    // Bytes taken from the line, waiting for Input (main thread only).
    QByteArray received_;
    QSocketNotifier *notifier_ = nullptr;
    // Guards fd_: the stop worker writes while the main thread owns the port.
    mutable std::mutex lineMutex_;
    int fd_ = -1;
};

} // namespace velmora
