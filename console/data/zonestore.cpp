#include "zonestore.h"

#include "dm.h"
#include "ids.h"

namespace velmora {

namespace {

ZoneRow rowOf(const QStringList &r) { return {r.value(0), r.value(1), r.value(2)}; }

} // namespace

ZoneStore::ZoneStore(Tdm1 &dm) : dm_(dm) {}

ZoneStore::ZoneStore() : dm_(dataModule()) {}

std::optional<ZoneRow> ZoneStore::zone(const QString &zoneId)
{
    const ResultSet r = dm_.connection().query("SELECT ID, 分区名称, 状态 FROM 分区设置 WHERE ID = ?", {zoneId});
    if (r.rows.empty())
        return std::nullopt;
    return rowOf(r.rows.front());
}

std::vector<ZoneRow> ZoneStore::zones(const QString &firstId, const QString &lastId)
{
    const ResultSet r = dm_.connection().query(
        "SELECT ID, 分区名称, 状态 FROM 分区设置 WHERE ID >= ? AND ID <= ? ORDER BY ID", {firstId, lastId});
    std::vector<ZoneRow> rows;
    rows.reserve(r.rows.size());
    for (const QStringList &row : r.rows)
        rows.push_back(rowOf(row));
    return rows;
}

QString ZoneStore::state(const QString &zoneId)
{
    const std::optional<ZoneRow> row = zone(zoneId);
    return row ? row->state : QString();
}

void ZoneStore::setState(const QString &zoneId, const QString &state)
{
    dm_.connection().exec("UPDATE 分区设置 SET 状态 = ? WHERE ID = ?", {state, zoneId});
}

bool ZoneStore::anyCalled()
{
    return !dm_.connection().query("SELECT ID FROM 分区设置 WHERE 状态 = '2' LIMIT 1", {}).rows.empty();
}

void ZoneStore::setAll(StateTable table, const QString &state)
{
    dm_.transaction([&] {
        if (table == StateTable::Zones)
            dm_.connection().exec("UPDATE 分区设置 SET 状态 = ?", {state});
        else
            dm_.connection().exec("UPDATE 电源设置 SET 状态 = ?", {state});
    });
}

void ZoneStore::switchOn(StateTable table, const QStringList &ids)
{
    const QString set = IdSet(ids);
    dm_.transaction([&] {
        if (table == StateTable::Zones)
            dm_.connection().exec("UPDATE 分区设置 SET 状态 = '1' WHERE 状态 = '0' AND instr(?, ',' || ID || ',') > 0",
                                  {set});
        else
            dm_.connection().exec("UPDATE 电源设置 SET 状态 = '1' WHERE 状态 = '0' AND instr(?, ',' || ID || ',') > 0",
                                  {set});
    });
}

void ZoneStore::SaveZoneStates()
{
    dm_.transaction([&] {
        dm_.connection().exec("UPDATE 即时操作呼叫分区 SET 状态 = "
                              "(SELECT z.状态 FROM 分区设置 z WHERE z.ID = 即时操作呼叫分区.ID) "
                              "WHERE ID IN (SELECT ID FROM 分区设置)",
                              {});
    });
}

QStringList ZoneStore::RestoreZoneStates()
{
    QStringList unknown;
    dm_.transaction([&] {
        unknown.clear();
        for (const QStringList &row :
             dm_.connection()
                 .query("SELECT ID FROM 分区设置 WHERE 状态 = '2' AND NOT EXISTS (SELECT 1 FROM 即时操作呼叫分区 s "
                        "WHERE s.ID = 分区设置.ID AND s.状态 IN ('0', '1')) ORDER BY ID",
                        {})
                 .rows)
            unknown << row.value(0);
        dm_.connection().exec("UPDATE 分区设置 SET 状态 = COALESCE((SELECT s.状态 FROM 即时操作呼叫分区 s "
                              "WHERE s.ID = 分区设置.ID AND s.状态 IN ('0', '1')), '0') WHERE 状态 = '2'",
                              {});
    });
    return unknown;
}

void ZoneStore::clearSavedCalled()
{
    dm_.connection().exec("UPDATE 即时操作呼叫分区 SET 状态 = '0' WHERE 状态 = '2'", {});
}

void ZoneStore::markSavedCalled(const QStringList &zoneIds)
{
    dm_.transaction([&] {
        dm_.connection().exec("UPDATE 即时操作呼叫分区 SET 状态 = '2' WHERE instr(?, ',' || ID || ',') > 0",
                              {IdSet(zoneIds)});
    });
}

QString ZoneStore::alias(const QString &zoneId)
{
    const std::optional<ZoneRow> row = zone(zoneId);
    return row ? row->name : QString();
}

std::vector<AliasRow> ZoneStore::aliases(StateTable table)
{
    if (table == StateTable::Zones)
        return aliasRows(dm_.connection().query("SELECT ID, 分区名称 FROM 分区设置 ORDER BY ID", {}).rows);
    return aliasRows(dm_.connection().query("SELECT ID, 电源名称 FROM 电源设置 ORDER BY ID", {}).rows);
}

void ZoneStore::setAlias(StateTable table, const QString &id, const QString &alias)
{
    if (table == StateTable::Zones)
        dm_.connection().exec("UPDATE 分区设置 SET 分区名称 = ? WHERE ID = ?", {alias, id});
    else
        dm_.connection().exec("UPDATE 电源设置 SET 电源名称 = ? WHERE ID = ?", {alias, id});
}

} // namespace velmora
