#include "zonecommands.h"

#include "common/dialogs.h"
#include "data/zonestore.h"
#include "users/session.h"

namespace velmora {

ZoneCommands::ZoneCommands(QWidget *mainWindow, StopAllSteps stopAll)
    : frmOpenFqNow(mainWindow), frmCallFQNow(mainWindow), frmOpenPowerNow(mainWindow), stopAll_(std::move(stopAll))
{
}

void ZoneCommands::N2Click()
{
    if (!CheckLogin())
        return;
    bool calling = true;
    if (!guarded([&] { calling = ZoneStore().anyCalled(); }))
        return;
    if (calling) {
        notice(QStringLiteral("呼叫分区时无法开关分区，请先停止紧急呼叫!！"));
        return;
    }
    frmOpenFqNow.exec();
}

void ZoneCommands::N3Click()
{
    if (CheckLogin())
        frmCallFQNow.exec();
}

void ZoneCommands::N7Click()
{
    if (CheckLogin())
        frmOpenPowerNow.exec();
}

void ZoneCommands::N15Click()
{
    if (CheckLogin())
        guarded([this] { stopAll(stopAll_); });
}

void ZoneCommands::refreshVisible()
{
    if (frmOpenFqNow.isVisible())
        frmOpenFqNow.RefreshPage();
    if (frmCallFQNow.isVisible())
        frmCallFQNow.RefreshPage();
    if (frmOpenPowerNow.isVisible())
        frmOpenPowerNow.RefreshPage();
}

} // namespace velmora
