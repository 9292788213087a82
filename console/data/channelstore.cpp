#include "channelstore.h"

#include "dm.h"

namespace velmora {

ChannelStore::ChannelStore(Tdm1 &dm) : dm_(dm) {}

ChannelStore::ChannelStore() : dm_(dataModule()) {}

void ChannelStore::SaveVolume(const QString &channel, const QString &volume)
{
    dm_.connection().exec("UPDATE 音量控制器 SET 音量 = ? WHERE ID = ?", {volume, channel});
}

QHash<QString, QString> ChannelStore::volumes()
{
    QHash<QString, QString> byId;
    for (const QStringList &row : dm_.connection().query("SELECT ID, 音量 FROM 音量控制器", {}).rows)
        if (!row.value(1).isEmpty())
            byId.insert(row.value(0), row.value(1));
    return byId;
}

MonitorRow ChannelStore::monitor(const QString &id)
{
    const ResultSet r = dm_.connection().query("SELECT 监听名称, 状态 FROM 监听设置 WHERE ID = ?", {id});
    if (r.rows.empty())
        return {};
    return {r.rows.front().value(0), r.rows.front().value(1)};
}

QHash<QString, MonitorRow> ChannelStore::monitors()
{
    QHash<QString, MonitorRow> rows;
    for (const QStringList &r : dm_.connection().query("SELECT ID, 监听名称, 状态 FROM 监听设置", {}).rows)
        rows.insert(r.value(0), {r.value(1), r.value(2)});
    return rows;
}

void ChannelStore::markOnlyMonitorOn(const QString &id)
{
    dm_.transaction([&] {
        SqliteDb &db = dm_.connection();
        db.exec("UPDATE 监听设置 SET 状态 = '0'", {});
        if (!id.isEmpty())
            db.exec("UPDATE 监听设置 SET 状态 = '1' WHERE ID = ?", {id});
    });
}

std::vector<AliasRow> ChannelStore::aliases(ChannelTable table)
{
    SqliteDb &db = dm_.connection();
    ResultSet r;
    switch (table) {
    case ChannelTable::Outputs:
        r = db.query("SELECT ID, 功放名称 FROM 功放设置 ORDER BY ID", {});
        break;
    case ChannelTable::VolumeControllers:
        r = db.query("SELECT ID, 名称 FROM 音量控制器 ORDER BY ID", {});
        break;
    case ChannelTable::Monitors:
        r = db.query("SELECT ID, 监听名称 FROM 监听设置 ORDER BY ID", {});
        break;
    }
    return aliasRows(r.rows);
}

void ChannelStore::setAlias(ChannelTable table, const QString &id, const QString &alias)
{
    SqliteDb &db = dm_.connection();
    switch (table) {
    case ChannelTable::Outputs:
        db.exec("UPDATE 功放设置 SET 功放名称 = ? WHERE ID = ?", {alias, id});
        break;
    case ChannelTable::VolumeControllers:
        db.exec("UPDATE 音量控制器 SET 名称 = ? WHERE ID = ?", {alias, id});
        break;
    case ChannelTable::Monitors:
        db.exec("UPDATE 监听设置 SET 监听名称 = ? WHERE ID = ?", {alias, id});
        break;
    }
}

} // namespace velmora
