#pragma once

#include "data/zonestore.h"

#include <QString>

#include <functional>

namespace velmora {

// The operations behind the zone, power and calling windows and stop-all.
// Each writes the database first (several rows in one transaction), then
// sends the command, then writes the operation log; `show` lets the window
// bring its pictures up to date at the point the operation calls for.

// One bulk switch: its confirmation, the table and the state every row gets,
// the command and the log text.
struct BulkSwitch {
    const char *question;
    StateTable table;
    const char *state;
    void (*send)();
    const char *logText;
};

enum class Bulk { AllZonesOn, AllZonesOff, AllPowerOn, AllPowerOff };
const BulkSwitch &bulkSwitch(Bulk which);

// Asks the question; on OK sets every row, sends the command, runs `show`
// and logs. Returns false when the operator cancelled.
bool runBulkSwitch(const BulkSwitch &op, const std::function<void()> &show);

// One zone on ("H", "开分区:") when it is "0", otherwise off ("I",
// "关分区:"). Returns the state it was given.
QString toggleZone(const QString &zoneId);

// Calls one zone ("L", "呼叫分区："), saving the zone states first when no
// call is in progress. A zone already being called is left alone: returns
// false and sends nothing.
bool callZone(const QString &zoneId);

// "全区呼叫": asks, then every zone "2" (states saved first when no call is
// in progress), "K", the log, `show`, and the 5-second wait.
bool callAllZones(const std::function<void()> &show);

// "结束呼叫": every zone being called gets back the state the host kept it
// at (its saved state), then "M" ends every call on the host; a called zone
// whose state before the call is not known (a fire alarm marked it, or it
// has no saved row) is switched off with "I" and shown off. Zones not being
// called are neither changed nor sent. Then `show` and the log.
void endCall(const std::function<void()> &show);

// What stop-all needs from outside: the music player's Stop and the main
// window's stop of the running program.
struct StopAllSteps {
    std::function<void()> stopPlayer;
    std::function<void()> stopProgram;
};

// The confirmation of "全部停止".
inline constexpr const char *kStopAllQuestion = "即将停止所有正在播放的设备和正在运行的程序,确定吗？";

// "全部停止": asks; on OK sends "X" (the host's players stop), stops the
// player, stops the running program ("D00") and marks every source stopped.
// The host keeps its zones and power circuits as they are, and so does the
// console; a call in progress ends as "结束呼叫" ends it. Nothing is logged.
// Returns false when the operator cancelled.
bool stopAll(const StopAllSteps &steps);

} // namespace velmora
