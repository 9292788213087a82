#pragma once

namespace velmora {

// Moves the console's serial port (the one commands and alarms use) to
// COM`port`. When the new port cannot be opened, the port that was open
// before is opened again, so the console keeps hearing fire alarms, and the
// answer is false. Nothing is stored.
bool switchCommPort(int port);

// Whether commands reach the host now: the console's port is open.
bool commPortOpen();

} // namespace velmora
