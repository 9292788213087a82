#include "historystore.h"

#include "data/dm.h"

namespace velmora {

// The lists take whole results at once, straight from the connection: a
// year of log rows is read once instead of being copied through a query
// object, and no walk on ADO1 is disturbed.

ResultSet operationLog(Tdm1 &dm)
{
    return dm.connection().query("SELECT ID, 用户ID, 操作时间, 操作内容, 时间 FROM 用户操作记录 "
                                 "ORDER BY 操作时间 DESC, ID DESC",
                                 {});
}

ResultSet operationLog(Tdm1 &dm, const QString &from, const QString &to)
{
    return dm.connection().query("SELECT ID, 用户ID, 操作时间, 操作内容, 时间 FROM 用户操作记录 "
                                 "WHERE 操作时间 BETWEEN ? AND ? ORDER BY 操作时间 DESC, ID DESC",
                                 {from, to});
}

ResultSet operationLogOfUser(Tdm1 &dm, const QString &from, const QString &to, const QString &user)
{
    return dm.connection().query("SELECT ID, 用户ID, 操作时间, 操作内容, 时间 FROM 用户操作记录 "
                                 "WHERE 操作时间 BETWEEN ? AND ? AND 用户ID = ? ORDER BY 操作时间 DESC, ID DESC",
                                 {from, to, user});
}

ResultSet alarmLog(Tdm1 &dm)
{
    return dm.connection().query("SELECT ID, 报警ID, 报警模式, 报警时间, 时间 FROM 报警记录 "
                                 "ORDER BY 报警时间 DESC, ID DESC",
                                 {});
}

ResultSet alarmLog(Tdm1 &dm, const QString &from, const QString &to)
{
    return dm.connection().query("SELECT ID, 报警ID, 报警模式, 报警时间, 时间 FROM 报警记录 "
                                 "WHERE 报警时间 BETWEEN ? AND ? ORDER BY 报警时间 DESC, ID DESC",
                                 {from, to});
}

bool alarmLogIsEmpty(Tdm1 &dm)
{
    return dm.connection().query("SELECT 1 FROM 报警记录 LIMIT 1", {}).rows.empty();
}

QStringList userNames(Tdm1 &dm)
{
    QStringList names;
    for (const QStringList &row : dm.connection().query("SELECT 姓名 FROM 用户设置 ORDER BY ID", {}).rows)
        names << row.value(0);
    return names;
}

} // namespace velmora
