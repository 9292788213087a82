#include "ptyline.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace velmora::test {

PtyLine::PtyLine(int port) : port_(port)
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        throw std::runtime_error("no pseudo-terminal");
    slave_ = QString::fromLocal8Bit(ptsname(master_));
    // Without an open slave the master reads EIO whenever the console has
    // its side closed; keeping one open makes the line behave like a cable.
    keep_ = ::open(slave_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    qputenv(QStringLiteral("VELMORA_COM%1").arg(port_).toLatin1().constData(), slave_.toLocal8Bit());
}

PtyLine::~PtyLine()
{
    qunsetenv(QStringLiteral("VELMORA_COM%1").arg(port_).toLatin1().constData());
    if (keep_ >= 0)
        ::close(keep_);
    if (master_ >= 0)
        ::close(master_);
}

QByteArray PtyLine::readAll()
{
    QByteArray bytes;
    char buf[4096];
    for (;;) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
            break;
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0)
            break;
        bytes.append(buf, n);
    }
    return bytes;
}

void PtyLine::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.constData() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR)
            throw std::runtime_error("write to the line failed");
        if (n > 0)
            done += n;
    }
}

} // namespace velmora::test
