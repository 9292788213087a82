#include "operationlogstore.h"

#include "data/dm.h"

namespace velmora {

OperationLogStore::OperationLogStore(Tdm1 &dm) : dm_(dm) {}

void OperationLogStore::add(const QString &user, const QString &date, const QString &text, const QString &time)
{
    dm_.connection().exec("INSERT INTO 用户操作记录 (用户ID, 操作时间, 操作内容, 时间) VALUES (?, ?, ?, ?)",
                          {user, date, text, time});
}

} // namespace velmora
