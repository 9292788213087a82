#include "pause.h"

#include <atomic>
#include <chrono>

namespace velmora {

namespace {
class SleepingPauser : public Pauser {
public:
    void pause(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

SleepingPauser sleeping;
std::atomic<Pauser *> current{&sleeping};
} // namespace

void Pause(int ms) { current.load()->pause(ms); }

void setPauser(Pauser *pauser) { current.store(pauser ? pauser : &sleeping); }

} // namespace velmora
