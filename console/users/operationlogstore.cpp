#include "operationlogstore.h"

#include "common/clock.h"
#include "common/state.h"
#include "data/dm.h"

namespace velmora {

OperationLogStore::OperationLogStore(Tdm1 &dm) : dm_(dm) {}

OperationLogStore::OperationLogStore() : dm_(dataModule()) {}

void OperationLogStore::LogOperation(const QString &text)
{
    dm_.ADO1.close();
    const LogStamp at = logStamp();
    add(CurrentUser, at.date, text, at.time);
}

void OperationLogStore::add(const QString &user, const QString &date, const QString &text, const QString &time)
{
    dm_.connection().exec("INSERT INTO 用户操作记录 (用户ID, 操作时间, 操作内容, 时间) VALUES (?, ?, ?, ?)",
                          {user, date, text, time});
}

// The lists take whole results at once, straight from the connection: a
// year of log rows is read once instead of being copied through a query
// object, and no walk on ADO1 is disturbed.

ResultSet OperationLogStore::log()
{
    return dm_.connection().query("SELECT ID, 用户ID, 操作时间, 操作内容, 时间 FROM 用户操作记录 "
                                  "ORDER BY 操作时间 DESC, ID DESC",
                                  {});
}

ResultSet OperationLogStore::log(const QString &from, const QString &to)
{
    return dm_.connection().query("SELECT ID, 用户ID, 操作时间, 操作内容, 时间 FROM 用户操作记录 "
                                  "WHERE 操作时间 BETWEEN ? AND ? ORDER BY 操作时间 DESC, ID DESC",
                                  {from, to});
}

ResultSet OperationLogStore::logOfUser(const QString &from, const QString &to, const QString &user)
{
    return dm_.connection().query("SELECT ID, 用户ID, 操作时间, 操作内容, 时间 FROM 用户操作记录 "
                                  "WHERE 操作时间 BETWEEN ? AND ? AND 用户ID = ? ORDER BY 操作时间 DESC, ID DESC",
                                  {from, to, user});
}

} // namespace velmora
