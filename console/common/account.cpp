#include "account.h"

#include <pwd.h>
#include <unistd.h>

namespace velmora {

QString userName(uid_t uid)
{
    if (const passwd *pw = ::getpwuid(uid))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(uid);
}

QString joinVelmoraGroupAdvice()
{
    return QStringLiteral("请让管理员执行 sudo adduser %1 velmora，把当前用户 %1 加入 velmora 组，然后注销后重新登录。")
        .arg(userName(::getuid()));
}

} // namespace velmora
