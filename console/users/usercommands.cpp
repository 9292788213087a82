#include "usercommands.h"

#include "session.h"

#include "common/dialogs.h"
#include "common/state.h"

namespace velmora {

UserCommands::UserCommands(QWidget *mainWindow)
    : frmEnter(mainWindow), frmUserManage(mainWindow), frmChangePassword(mainWindow)
{
}

void UserCommands::N25Click() { frmEnter.exec(); }

void UserCommands::N27Click()
{
    LogOut();
    notice(QStringLiteral("已注销,如需操作请重新登录！"));
}

void UserCommands::N26Click()
{
    if (!CheckLogin())
        return;
    if (CurrentPower != QStringLiteral("管理员")) {
        notice(QStringLiteral("权限不足,请以管理员的身份登录！"));
        return;
    }
    frmUserManage.exec();
}

void UserCommands::N37Click()
{
    if (!CheckLogin())
        return;
    frmChangePassword.exec();
}

} // namespace velmora
