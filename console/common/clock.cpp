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

void setClock(Clock *c) { current.store(c ? c : &systemClock); }

} // namespace velmora
