#include "session.h"

#include "userstore.h"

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

bool administratorWithoutPassword()
{
    const std::optional<UserRow> admin = UserStore().find(QStringLiteral("管理员"));
    return admin && admin->password.isEmpty();
}

QString passwordReminder()
{
    if (CurrentUser != QStringLiteral("管理员") || !administratorWithoutPassword())
        return {};
    return QStringLiteral("管理员尚未设置密码，请在“系统设置 → 修改密码”中设置。");
}

bool CheckLogin()
{
    if (!CurrentUser.isEmpty())
        return true;
    notice(QStringLiteral("未登录,请先登录！"));
    return false;
}

} // namespace velmora
