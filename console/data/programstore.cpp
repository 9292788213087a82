#include "programstore.h"

#include "dm.h"

namespace velmora {

ProgramStore::ProgramStore(Tdm1 &dm) : dm_(dm) {}

ProgramStore::ProgramStore() : dm_(dataModule()) {}

ProgramStore::Program ProgramStore::program(const QString &id)
{
    const ResultSet r = dm_.connection().query("SELECT ID, 程序名称 FROM 程序设置 WHERE ID = ?", {id});
    if (r.rows.empty())
        return {};
    return {r.rows.front().value(0), r.rows.front().value(1)};
}

QString ProgramStore::running()
{
    const ResultSet r = dm_.connection().query("SELECT ID FROM 程序设置 WHERE 状态 = '1' ORDER BY ID", {});
    return r.rows.empty() ? QString() : r.rows.front().value(0);
}

void ProgramStore::setRunning(const QString &id)
{
    dm_.transaction([&] {
        dm_.connection().exec("UPDATE 程序设置 SET 状态 = '0'", {});
        if (!id.isEmpty())
            dm_.connection().exec("UPDATE 程序设置 SET 状态 = '1' WHERE ID = ?", {id});
    });
}

std::vector<AliasRow> ProgramStore::aliases()
{
    return aliasRows(dm_.connection().query("SELECT ID, 程序名称 FROM 程序设置 ORDER BY ID", {}).rows);
}

void ProgramStore::setAlias(const QString &id, const QString &alias)
{
    dm_.connection().exec("UPDATE 程序设置 SET 程序名称 = ? WHERE ID = ?", {alias, id});
}

} // namespace velmora
