#include "channelcommands.h"

#include "users/session.h"

namespace velmora {

ChannelCommands::ChannelCommands(QWidget *mainWindow)
    : frmChangeChunnelNow(mainWindow), frmSetVol(mainWindow), frmHear(mainWindow),
      frmcallNow(frmChangeChunnelNow, mainWindow)
{
}

void ChannelCommands::N4Click()
{
    if (CheckLogin())
        frmChangeChunnelNow.exec();
}

void ChannelCommands::N6Click()
{
    if (CheckLogin())
        frmSetVol.exec();
}

void ChannelCommands::N8Click()
{
    if (CheckLogin())
        frmcallNow.exec();
}

void ChannelCommands::N41Click()
{
    if (CheckLogin())
        frmHear.exec();
}

} // namespace velmora
