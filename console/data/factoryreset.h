#pragma once

#include <functional>

namespace velmora {

class Tdm1;

// Puts the database back into its delivered state as one transaction: both
// logs and every time slot are emptied, every resource and program gets its
// default alias, the audio source setup, the alarm music and every state are
// cleared, the users become the default administrator and operator (no
// password), and the stored alarm mode becomes "2". The serial port, the
// shutdown time and the running program's mark are kept; resource rows are
// neither added nor removed. Any failure rolls all of it back and throws.
// `progress` is told the position of the progress bar after each step
// (1, 5, 13, 20, 25, 30, 40, 50, 60, 85, 90, 95, 100).
void FactoryReset(Tdm1 &dm, const std::function<void(int)> &progress = {});

} // namespace velmora
