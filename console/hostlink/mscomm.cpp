#include "mscomm.h"

#include "common/settings.h"
#include "porterror.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <QtDebug>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace velmora {

namespace {

// The line holds 1024 received bytes; more that nobody reads are dropped.
constexpr int receiveBufferSize = 1024;
// A write that makes no progress for this long means the line is stuck.
constexpr int writeStallMs = 2000;
constexpr int comEvReceive = 2;
// How often a wanted but closed port is tried again.
constexpr int reopenIntervalMs = 3000;

QString devicePath(int port) { return comMapping(port).device; }

QString systemError(const QString &what, int error)
{
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(error)));
}

[[noreturn]] void fail(const QString &text, int error = 0) { throw SerialError(text.toStdString(), error); }

// 9600 baud, 8 data bits, no parity, 1 stop bit, no flow control, raw bytes.
bool configureLine(int fd)
{
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return false;
    cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (cfsetispeed(&tio, B9600) != 0 || cfsetospeed(&tio, B9600) != 0)
        return false;
    if (tcsetattr(fd, TCSANOW, &tio) != 0)
        return false;
    // Whatever arrived while nobody listened is stale (an old alarm frame
    // must not fire now).
    tcflush(fd, TCIOFLUSH);
    return true;
}

// Asks the driver to hand on received bytes at once (FTDI adapters
// otherwise hold them up to 16 ms). Pseudo-terminals and many drivers
// refuse; the receive path never relies on it.
void requestLowLatency(int fd)
{
    serial_struct serial{};
    if (ioctl(fd, TIOCGSERIAL, &serial) != 0)
        return;
    if ((serial.flags & ASYNC_LOW_LATENCY) != 0)
        return;
    serial.flags |= ASYNC_LOW_LATENCY;
    (void)ioctl(fd, TIOCSSERIAL, &serial);
}

} // namespace

TMSComm::TMSComm(QObject *parent) : QObject(parent)
{
    reopenTimer_ = new QTimer(this);
    reopenTimer_->setInterval(reopenIntervalMs);
    connect(reopenTimer_, &QTimer::timeout, this, &TMSComm::reopen);
}

TMSComm::~TMSComm()
{
    // Nobody listens any more.
    blockSignals(true);
    wanted_ = false;
    close();
}

void TMSComm::setCommPort(int port)
{
    if (PortOpen())
        fail(QStringLiteral("Port already open"));
    if (port < 1 || port > 4)
        fail(QStringLiteral("Invalid port number %1").arg(port));
    port_ = port;
}

int TMSComm::CommPort() const { return port_; }

QString TMSComm::DevicePath() const { return devicePath(port_); }

void TMSComm::setPortOpen(bool open)
{
    wanted_ = open;
    if (!open) {
        reopenTimer_->stop();
        // An alarm already waiting on the line (a port change, shutdown) is
        // handed on before the descriptor goes; closing would drop it.
        if (PortOpen())
            readWaiting();
        close();
        return;
    }
    if (PortOpen())
        return;
    try {
        this->open();
    } catch (const SerialError &) {
        reopenTimer_->start();
        throw;
    }
}

void TMSComm::refuse(const QString &text)
{
    setPortOpen(false);
    setFailure(text);
    emit portFailed(text);
}

bool TMSComm::PortOpen() const
{
    std::lock_guard lock(lineMutex_);
    return fd_ >= 0;
}

void TMSComm::setInputLen(int len) { inputLen_ = len < 0 ? 0 : len; }

QString TMSComm::FailureText() const
{
    std::lock_guard lock(lineMutex_);
    return failure_;
}

void TMSComm::setFailure(const QString &text)
{
    std::lock_guard lock(lineMutex_);
    failure_ = text;
}

void TMSComm::open()
{
    dropBroken();
    const QString path = devicePath(port_);
    const QByteArray native = QFile::encodeName(path);
    // Tells the operator why, names the device, and leaves the port closed.
    const auto failed = [&](PortFailure::Step step, const QString &what, int error) {
        const QString text = portFailureText(examinePortFailure(port_, path, step, error));
        setFailure(text);
        emit portFailed(text);
        const QString english = QStringLiteral("Cannot open COM%1 (%2)%3").arg(port_).arg(path, what);
        throw SerialError(systemError(english, error).toStdString(), error, text);
    };
    const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        failed(PortFailure::Step::Open, QString(), errno);
    const auto refuse = [&](PortFailure::Step step, const QString &why, int error) {
        ::close(fd);
        failed(step, QStringLiteral(": ") + why, error);
    };
    if (!isatty(fd))
        refuse(PortFailure::Step::NotSerial, QStringLiteral("not a serial line"), ENOTTY);
    // Two consoles must never share one line: the lock is held for as long
    // as the port is open (and dropped by the kernel if we die), the
    // exclusive mode keeps out programs that do not lock.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        refuse(PortFailure::Step::Lock, QStringLiteral("in use"), errno);
    if (ioctl(fd, TIOCEXCL) != 0)
        refuse(PortFailure::Step::Lock, QStringLiteral("cannot take the line"), errno);
    if (!configureLine(fd)) {
        const int error = errno;
        ioctl(fd, TIOCNXCL);
        refuse(PortFailure::Step::Setup, QStringLiteral("cannot set 9600 8N1"), error);
    }
    requestLowLatency(fd);
    {
        std::lock_guard lock(lineMutex_);
        fd_ = fd;
        device_ = path;
        failure_.clear();
    }
    received_.clear();
    commEvent_ = 0;
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TMSComm::readWaiting);
    reopenTimer_->stop();
    emit portOpenChanged(true);
}

void TMSComm::dropNotifier()
{
    if (!notifier_)
        return;
    // Maybe from inside its own signal: off now, gone later.
    notifier_->setEnabled(false);
    notifier_->deleteLater();
    notifier_ = nullptr;
}

void TMSComm::close()
{
    dropNotifier();
    bool wasOpen = false;
    {
        std::lock_guard lock(lineMutex_);
        for (int *fd : {&fd_, &brokenFd_}) {
            if (*fd < 0)
                continue;
            wasOpen = true;
            // The exclusive mode outlives our descriptor while another one
            // is open on the line (the simulator keeps one); give it back.
            ioctl(*fd, TIOCNXCL);
            ::close(*fd);
            *fd = -1;
        }
    }
    received_.clear();
    if (wasOpen)
        emit portOpenChanged(false);
}

void TMSComm::dropBroken()
{
    std::lock_guard lock(lineMutex_);
    if (brokenFd_ < 0)
        return;
    if (notifier_ && notifier_->socket() == brokenFd_)
        dropNotifier();
    ioctl(brokenFd_, TIOCNXCL);
    ::close(brokenFd_);
    brokenFd_ = -1;
}

void TMSComm::lineLost()
{
    if (PortOpen()) {
        // Opened again meanwhile: only the old line goes.
        dropBroken();
        return;
    }
    close();
    QString text;
    {
        std::lock_guard lock(lineMutex_);
        // A failed write has said why already.
        if (failure_.isEmpty())
            failure_ = lineLostText(port_, device_);
        text = failure_;
    }
    emit portFailed(text);
    if (wanted_)
        reopenTimer_->start();
}

void TMSComm::reopen()
{
    if (!wanted_ || PortOpen()) {
        reopenTimer_->stop();
        return;
    }
    try {
        open();
    } catch (const SerialError &) {
        // Silently: the status bar already says that no port is open.
        return;
    }
    emit reopened();
}

void TMSComm::breakLine()
{
    brokenFd_ = fd_;
    fd_ = -1;
}

void TMSComm::Output(const QByteArray &bytes)
{
    if (!PortOpen())
        fail(QStringLiteral("Port is not open"));
    const QString error = write(bytes);
    if (!error.isEmpty())
        fail(error);
}

bool TMSComm::outputIfOpen(const QByteArray &bytes)
{
    if (!PortOpen())
        return false;
    const QString error = write(bytes);
    if (error.isEmpty())
        return true;
    qWarning().noquote() << error << "- the port is closed and will be tried again";
    return false;
}

QString TMSComm::write(const QByteArray &bytes)
{
    QString error;
    {
        std::lock_guard lock(lineMutex_);
        if (fd_ < 0)
            return QStringLiteral("Port is not open");
        try {
            writeLocked(bytes);
            return {};
        } catch (const SerialError &e) {
            error = QString::fromStdString(e.what());
            failure_ = writeFailedText(port_, device_, e.systemError());
            breakLine();
        }
    }
    // The notifier and the descriptor belong to the main thread, and the
    // sender may hold the send lock that a listener to portOpenChanged
    // needs: drop the line from the event loop.
    QMetaObject::invokeMethod(this, &TMSComm::lineLost, Qt::QueuedConnection);
    return error;
}

void TMSComm::writeLocked(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd_, data, static_cast<size_t>(left));
        if (written > 0) {
            data += written;
            left -= written;
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno == EAGAIN) {
            // The line's buffer is full: wait for room and finish the
            // command, so no other command can start in the middle of it.
            pollfd p{fd_, POLLOUT, 0};
            const int ready = ::poll(&p, 1, writeStallMs);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0)
                fail(QStringLiteral("Write to COM%1 timed out").arg(port_), ETIMEDOUT);
            if (ready < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
                // Let the next write report what went wrong.
                if (::write(fd_, data, static_cast<size_t>(left)) < 0 && errno != EAGAIN) {
                    const int error = errno;
                    fail(systemError(QStringLiteral("Write to COM%1 failed").arg(port_), error), error);
                }
                fail(QStringLiteral("Write to COM%1 failed: line hung up").arg(port_), EIO);
            }
            continue;
        }
        const int error = written < 0 ? errno : EIO;
        fail(systemError(QStringLiteral("Write to COM%1 failed").arg(port_), error), error);
    }
}

void TMSComm::readWaiting()
{
    int fd;
    {
        std::lock_guard lock(lineMutex_);
        fd = fd_;
    }
    if (fd < 0) {
        // A write gave the line up; it is dropped soon. Don't spin meanwhile.
        if (notifier_)
            notifier_->setEnabled(false);
        return;
    }
    bool arrived = false, hungUp = false;
    char chunk[256];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            const qsizetype room = receiveBufferSize - received_.size();
            received_.append(chunk, qMin<qsizetype>(room, n));
            arrived = true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            break;
        // End of file or an error: the other side hung up or the device is
        // gone. What came before it is still delivered.
        hungUp = true;
        break;
    }
    if (arrived && !received_.isEmpty()) {
        commEvent_ = comEvReceive;
        emit OnComm();
    }
    if (hungUp) {
        {
            std::lock_guard lock(lineMutex_);
            if (fd_ == fd)
                breakLine();
        }
        lineLost();
    }
}

std::chrono::microseconds TMSComm::lineTime(qsizetype bytes)
{
    // A start bit, 8 data bits and a stop bit per byte.
    constexpr long long bitsPerByte = 10;
    constexpr long long baud = 9600;
    return std::chrono::microseconds((bytes * bitsPerByte * 1000000 + baud - 1) / baud);
}

qsizetype TMSComm::queuedOutput() const
{
    std::lock_guard lock(lineMutex_);
    int queued = 0;
    if (fd_ < 0 || ioctl(fd_, TIOCOUTQ, &queued) != 0)
        return 0;
    return queued;
}

void TMSComm::drain()
{
    // Under the lock, so the descriptor is not closed and reused meanwhile.
    std::lock_guard lock(lineMutex_);
    if (fd_ >= 0)
        tcdrain(fd_);
}

int TMSComm::fd() const
{
    std::lock_guard lock(lineMutex_);
    return fd_;
}

int TMSComm::InBufferCount() const { return static_cast<int>(received_.size()); }

int TMSComm::CommEvent() const { return commEvent_; }

QByteArray TMSComm::Input()
{
    if (inputLen_ == 0 || inputLen_ >= received_.size()) {
        QByteArray all;
        all.swap(received_);
        return all;
    }
    QByteArray head = received_.left(inputLen_);
    received_.remove(0, inputLen_);
    return head;
}

} // namespace velmora
