#pragma once

#include "frmcallfqnow.h"
#include "frmopenfqnow.h"
#include "frmopenpowernow.h"
#include "zoneswitching.h"

namespace velmora {

// The main window's zone, calling, power and stop-all commands, with their
// three windows, created once at start. Make it a member of the main window:
// the windows are its children and must not outlive it.
class ZoneCommands {
public:
    // `mainWindow` parents the windows, so they are centred on it; stop-all
    // runs `stopAll`'s player and program steps.
    ZoneCommands(QWidget *mainWindow, StopAllSteps stopAll);

    // N2 and sbOpenFQ: login gate; refused while a zone is being called;
    // then the zone window, modal.
    void N2Click();
    // N3 and sbCallFq: login gate, then the calling window, modal.
    void N3Click();
    // N7 and sbPower: login gate, then the power window, modal.
    void N7Click();
    // N15 and sbStopNow: login gate, then stop-all.
    void N15Click();

    // Refreshes whichever of the three windows is shown, so its pictures
    // follow zones that something else switched (the schedule runner).
    void refreshVisible();

    TfrmOpenFqNow frmOpenFqNow;
    TfrmCallFQNow frmCallFQNow;
    TfrmOpenPowerNow frmOpenPowerNow;

private:
    StopAllSteps stopAll_;
};

} // namespace velmora
