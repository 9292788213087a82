#include "zonestore.h"

#include "data/dm.h"

namespace velmora {

namespace {

ZoneRow rowOf(const Query &q) { return {q.str("ID"), q.str("分区名称"), q.str("状态")}; }

} // namespace

std::optional<ZoneRow> zoneRow(const QString &zoneId)
{
    // Its own query object, so a refresh never ends a walk of the caller's.
    Query q(*dm1);
    q.open("SELECT ID, 分区名称, 状态 FROM 分区设置 WHERE ID = ?", {zoneId});
    if (q.isEmpty())
        return std::nullopt;
    return rowOf(q);
}

std::vector<ZoneRow> zoneRows(const QString &firstId, const QString &lastId)
{
    Query q(*dm1);
    q.open("SELECT ID, 分区名称, 状态 FROM 分区设置 WHERE ID >= ? AND ID <= ? ORDER BY ID", {firstId, lastId});
    std::vector<ZoneRow> rows;
    rows.reserve(q.recordCount());
    for (; !q.eof(); q.next())
        rows.push_back(rowOf(q));
    return rows;
}

QString zoneState(const QString &zoneId)
{
    const std::optional<ZoneRow> row = zoneRow(zoneId);
    return row ? row->state : QString();
}

void setZoneState(const QString &zoneId, const QString &state)
{
    Query q(*dm1);
    q.exec("UPDATE 分区设置 SET 状态 = ? WHERE ID = ?", {state, zoneId});
}

bool anyZoneCalled()
{
    Query q(*dm1);
    q.open("SELECT ID FROM 分区设置 WHERE 状态 = '2' LIMIT 1", {});
    return !q.isEmpty();
}

void setAllStates(StateTable table, const QString &state)
{
    Query q(*dm1);
    dm1->transaction([&] {
        if (table == StateTable::Zones)
            q.exec("UPDATE 分区设置 SET 状态 = ?", {state});
        else
            q.exec("UPDATE 电源设置 SET 状态 = ?", {state});
    });
}

void SaveZoneStates()
{
    Query q(*dm1);
    dm1->transaction([&] {
        q.exec("UPDATE 即时操作呼叫分区 SET 状态 = "
               "(SELECT z.状态 FROM 分区设置 z WHERE z.ID = 即时操作呼叫分区.ID) "
               "WHERE ID IN (SELECT ID FROM 分区设置)",
               {});
    });
}

void RestoreZoneStates()
{
    Query q(*dm1);
    dm1->transaction([&] {
        q.exec("UPDATE 分区设置 SET 状态 = "
               "(SELECT s.状态 FROM 即时操作呼叫分区 s WHERE s.ID = 分区设置.ID) "
               "WHERE ID IN (SELECT ID FROM 即时操作呼叫分区)",
               {});
    });
}

void resetAllStates()
{
    Query q(*dm1);
    dm1->transaction([&] {
        q.exec("UPDATE 电源设置 SET 状态 = '0'", {});
        q.exec("UPDATE 分区设置 SET 状态 = '0'", {});
        q.exec("UPDATE 音源设置 SET 状态 = '0'", {});
    });
}

} // namespace velmora
