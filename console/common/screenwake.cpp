#include "screenwake.h"

#include <atomic>

namespace velmora {

namespace {
class NoWake : public ScreenWake {
public:
    void alarmShown() override {}
    void alarmHidden() override {}
} none;

std::atomic<ScreenWake *> current{&none};
} // namespace

ScreenWake &screenWake() { return *current.load(); }

void setScreenWake(ScreenWake *wake) { current.store(wake ? wake : &none); }

} // namespace velmora
