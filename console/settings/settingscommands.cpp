#include "settingscommands.h"

#include "users/session.h"

namespace velmora {

SettingsCommands::SettingsCommands(QWidget *mainWindow) : frmRename(mainWindow), frmBasicSet(mainWindow)
{
    connect(&frmRename, &TfrmRename::programNamesChanged, this, &SettingsCommands::programNamesChanged);
}

void SettingsCommands::N11Click()
{
    if (CheckLogin())
        frmRename.exec();
}

void SettingsCommands::N12Click()
{
    if (CheckLogin())
        frmBasicSet.exec();
}

} // namespace velmora
