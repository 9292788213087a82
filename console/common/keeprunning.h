#pragma once

// The watcher behind `velmora --keep-running`: a small process without Qt
// that runs the console as its child and starts a new one when the child
// ends by accident (a signal, an abort, a non-zero exit). Exit code 0 is the
// console's deliberate end (the operator's confirmed exit, the session
// ending); the watcher then ends too.

#include <chrono>
#include <string>
#include <sys/types.h>

namespace velmora {

// Set in the watched console's environment: why the previous console ended,
// in Chinese, with the time. The new console logs it and shows it.
inline constexpr const char *kRestartCauseVariable = "VELMORA_RESTART_CAUSE";
// Tests play the console with another program named here.
inline constexpr const char *kWatchedProgramVariable = "VELMORA_WATCHED_PROGRAM";

// The watcher's log and lock in the data folder.
inline constexpr const char *kWatcherLogName = "watcher.log";
inline constexpr const char *kWatcherLockName = "watcher.lock";
// The log is moved to watcher.log.1 beyond this size.
inline constexpr off_t kWatcherLogLimit = 256 * 1024;
// How many of the console's last error-output lines a restart keeps.
inline constexpr int kKeptErrorLines = 50;

// How the child ended, from waitpid's status, in Chinese: "被信号 9
// (SIGKILL) 终止", "退出码 1".
std::string describeEnd(int waitStatus);

// Whether a child that ended with `waitStatus` ended on purpose (exit 0).
bool endedDeliberately(int waitStatus);

// The wait before the next console after `crashesInARow` accidental ends
// (1 for the first): at once, then 2 s, 5 s, and 30 s from then on, never
// giving up.
std::chrono::milliseconds restartDelay(int crashesInARow);

// Runs the watcher for the data folder `dataFolder` (with a trailing "/")
// and the console program `program`. Returns the watcher's exit code: 0
// after a deliberate end or SIGTERM/SIGHUP/SIGINT, 1 when another watcher
// holds the folder or it cannot start.
int keepConsoleRunning(const std::string &program, const std::string &dataFolder);

} // namespace velmora
