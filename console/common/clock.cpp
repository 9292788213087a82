#include "clock.h"

#include <atomic>

namespace velmora {

namespace {
class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

SystemClock systemClock;
std::atomic<Clock *> current{&systemClock};
} // namespace

Clock &clock() { return *current.load(); }

LogStamp logStamp()
{
    const QDateTime now = clock().now();
    return {now.date().toString(QStringLiteral("yyyy-MM-dd")), now.time().toString(QStringLiteral("HH:mm:ss"))};
}

void setClock(Clock *c) { current.store(c ? c : &systemClock); }

} // namespace velmora
