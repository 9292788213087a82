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

// "结束呼叫": writes the saved states back, "M", `show`, the log. Zones the
// fire alarm marked come back as called; the next "结束呼叫" ends them.
void endCall(const std::function<void()> &show);

// What stop-all needs from outside: the music player's Stop and the main
// window's stop of the running program.
struct StopAllSteps {
    std::function<void()> stopPlayer;
    std::function<void()> stopProgram;
};

// "全部停止": asks; on OK sends "X", stops the player, stops the running
// program and sets every power circuit, zone and source back to "0"; a call
// in progress then ends on the host with "M". Nothing is logged. Returns
// false when the operator cancelled.
bool stopAll(const StopAllSteps &steps);
// Stop-all's write: 状态 "0" in every row of 电源设置, 分区设置 and 音源设置,
// and the fire alarm's marks dropped from the saved call states, in one
// transaction.
void resetAllStates();

} // namespace velmora
