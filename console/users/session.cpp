#include "session.h"

#include "common/dialogs.h"
#include "common/state.h"

namespace velmora {

bool Session::loggedIn() const { return !CurrentUser.isEmpty(); }

Session &session()
{
    static Session instance;
    return instance;
}

void LogIn(const QString &user, const QString &power)
{
    CurrentUser = user;
    CurrentPower = power;
    emit session().loginChanged(!CurrentUser.isEmpty());
}

void LogOut()
{
    CurrentUser.clear();
    CurrentPower.clear();
    emit session().loginChanged(false);
}

bool CheckLogin()
{
    if (!CurrentUser.isEmpty())
        return true;
    notice(QStringLiteral("未登录,请先登录！"));
    return false;
}

} // namespace velmora
