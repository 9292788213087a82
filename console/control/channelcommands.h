#pragma once

#include "frmcallnow.h"
#include "frmchangechunnelnow.h"
#include "frmhear.h"
#include "frmsetvol.h"

namespace velmora {

// The main window's channel, volume, monitor and instant broadcast commands
// with their windows, created once at start. Make it a member of the main
// window: the windows are its children and must not outlive it.
class ChannelCommands {
public:
    // `mainWindow` parents the windows, so they are centred on it.
    explicit ChannelCommands(QWidget *mainWindow);

    // N4 and sbCngChunnel: login gate, then the channel window, modal.
    void N4Click();
    // N6: login gate, then the volume window, modal.
    void N6Click();
    // N41 and sbOpenJt: login gate, then the monitor window, modal.
    void N41Click();

    // N8 and sbPlayNow: login gate, then instant broadcast, modal.
    void N8Click();
    // The music player instant broadcast plays the sound card's files with.
    void setPlayer(Playlist *player) { frmcallNow.setPlayer(player); }

    // The boxes the schedule runner and instant broadcast use.
    OutputBoxes &outputBoxes() { return frmChangeChunnelNow; }

    TfrmChangeChunnelNow frmChangeChunnelNow;
    TfrmSetVol frmSetVol;
    TfrmHear frmHear;
    TfrmcallNow frmcallNow;
};

} // namespace velmora
