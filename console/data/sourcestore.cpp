#include "sourcestore.h"

#include "dm.h"

namespace velmora {

namespace {

std::vector<SourceRow> sourceRows(const ResultSet &r)
{
    std::vector<SourceRow> rows;
    rows.reserve(r.rows.size());
    for (const QStringList &row : r.rows)
        rows.push_back({row.value(0), row.value(1), row.value(2), row.value(3)});
    return rows;
}

} // namespace

SourceStore::SourceStore(Tdm1 &dm) : dm_(dm) {}

SourceStore::SourceStore() : dm_(dataModule()) {}

std::vector<SourceRow> SourceStore::rows()
{
    return sourceRows(dm_.connection().query("SELECT ID, 音源类型, 地址码, 音源名称 FROM 音源设置 ORDER BY rowid", {}));
}

std::vector<SourceRow> SourceStore::installed()
{
    return sourceRows(dm_.connection().query(
        "SELECT ID, 音源类型, 地址码, 音源名称 FROM 音源设置 WHERE 音源类型 IS NOT NULL AND 音源类型 <> '' ORDER BY ID", {}));
}

std::vector<AliasRow> SourceStore::installedAliases()
{
    std::vector<AliasRow> rows;
    for (const SourceRow &s : installed())
        rows.push_back({s.id, s.name});
    return rows;
}

SourceDevice SourceStore::device(const QString &id)
{
    const ResultSet r = dm_.connection().query("SELECT 音源类型, 地址码 FROM 音源设置 WHERE ID = ?", {id});
    if (r.rows.empty())
        return {};
    return {r.rows.front().value(0), r.rows.front().value(1)};
}

void SourceStore::setDevice(const QString &id, const QString &type, const QString &address)
{
    dm_.connection().exec("UPDATE 音源设置 SET 音源类型 = ?, 地址码 = ? WHERE ID = ?", {type, address, id});
}

void SourceStore::setAlias(const QString &id, const QString &alias)
{
    dm_.connection().exec("UPDATE 音源设置 SET 音源名称 = ? WHERE ID = ?", {alias, id});
}

void SourceStore::clearStates()
{
    dm_.transaction([&] { dm_.connection().exec("UPDATE 音源设置 SET 状态 = '0'", {}); });
}

} // namespace velmora
