#include "channelstore.h"

#include "data/dm.h"

namespace velmora {

void SaveVolume(const QString &channel, const QString &volume)
{
    dm1->ExecADO1("UPDATE 音量控制器 SET 音量 = ? WHERE ID = ?", {volume, channel});
}

MonitorRow LoadMonitor(const QString &id)
{
    dm1->OpenADO1("SELECT 监听名称, 状态 FROM 监听设置 WHERE ID = ?", {id});
    MonitorRow row{dm1->ADO1.str(QStringLiteral("监听名称")), dm1->ADO1.str(QStringLiteral("状态"))};
    dm1->ADO1.close();
    return row;
}

QHash<QString, MonitorRow> LoadMonitors()
{
    QHash<QString, MonitorRow> rows;
    Query &q = dm1->ADO1;
    dm1->OpenADO1("SELECT ID, 监听名称, 状态 FROM 监听设置");
    for (; !q.eof(); q.next())
        rows.insert(q.str(QStringLiteral("ID")), {q.str(QStringLiteral("监听名称")), q.str(QStringLiteral("状态"))});
    q.close();
    return rows;
}

void MarkOnlyMonitorOn(const QString &id)
{
    dm1->transaction([&] {
        dm1->ExecADO1("UPDATE 监听设置 SET 状态 = '0'");
        if (!id.isEmpty())
            dm1->ExecADO1("UPDATE 监听设置 SET 状态 = '1' WHERE ID = ?", {id});
    });
}

} // namespace velmora
