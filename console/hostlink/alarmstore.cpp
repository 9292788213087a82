#include "alarmstore.h"

#include "data/dm.h"
#include "data/ids.h"

namespace velmora {

void AlarmStore::recordAlarm(const QString &id, const QString &mode, const QList<int> &range, const QDateTime &at)
{
    dm_.transaction([&] {
        Query q(dm_);
        for (int input : range)
            q.exec("UPDATE 报警设置 SET 状态 = '1' WHERE ID = ?", {Id3(input)});
        addAlarmLogRow(id, mode, at);
        q.exec("UPDATE 即时操作呼叫分区 SET 状态 = '2' WHERE ID IN (SELECT ID FROM 报警设置 WHERE 状态 = '1')", {});
        q.exec("UPDATE 报警设置 SET 状态 = '0'", {});
    });
}

void AlarmStore::addAlarmLogRow(const QString &id, const QString &mode, const QDateTime &at)
{
    Query q(dm_);
    q.exec("INSERT INTO 报警记录 (报警ID, 报警模式, 报警时间, 时间) VALUES (?, ?, ?, ?)",
           {id, mode, at.date().toString(QStringLiteral("yyyy-MM-dd")), at.time().toString(QStringLiteral("HH:mm:ss"))});
}

QString AlarmStore::alarmMusic(const QString &id)
{
    Query q(dm_);
    q.open("SELECT 音乐 FROM 报警设置 WHERE ID = ?", {id});
    return q.str(QStringLiteral("音乐"));
}

QString AlarmStore::zoneAlias(const QString &id)
{
    Query q(dm_);
    q.open("SELECT 分区名称 FROM 分区设置 WHERE ID = ?", {id});
    return q.str(QStringLiteral("分区名称"));
}

} // namespace velmora
