#include "ptyline.h"

#include <stdexcept>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace velmora::test {

EnvGuard::EnvGuard(const char *name, const QByteArray &value) : name_(name)
{
    if (qEnvironmentVariableIsSet(name))
        old_ = qgetenv(name);
    qputenv(name, value);
}

EnvGuard::~EnvGuard()
{
    if (old_)
        qputenv(name_.constData(), *old_);
    else
        qunsetenv(name_.constData());
}

PtyLine::PtyLine()
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        throw std::runtime_error("no pseudo-terminal");
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0)
        throw std::runtime_error("no pseudo-terminal name");
    slave_ = QString::fromLocal8Bit(name);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyLine::~PtyLine() { closeMaster(); }

std::vector<PtyLine::Chunk> PtyLine::readChunks(int ms, int untilCarriageReturns)
{
    using namespace std::chrono;
    std::vector<Chunk> chunks;
    int carriageReturns = 0;
    const auto deadline = steady_clock::now() + milliseconds(ms);
    while (master_ >= 0) {
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0)
            break;
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;
        if (!(p.revents & POLLIN)) {
            // No slave open just now: nothing can arrive; don't spin.
            ::usleep(5000);
            continue;
        }
        char buffer[65536];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        chunks.push_back({QByteArray(buffer, n), steady_clock::now()});
        carriageReturns += static_cast<int>(QByteArray(buffer, n).count('\r'));
        if (untilCarriageReturns > 0 && carriageReturns >= untilCarriageReturns)
            break;
    }
    return chunks;
}

QByteArray PtyLine::read(int ms, int untilCarriageReturns)
{
    QByteArray all;
    for (const Chunk &c : readChunks(ms, untilCarriageReturns))
        all += c.bytes;
    return all;
}

void PtyLine::write(const QByteArray &bytes)
{
    if (::write(master_, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size())
        throw std::runtime_error("short write to the pseudo-terminal");
}

void PtyLine::closeMaster()
{
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
}

} // namespace velmora::test
