#include "programstore.h"

#include "data/dm.h"

namespace velmora {

namespace {
QString first(const ResultSet &r) { return r.rows.empty() ? QString() : r.rows.front().value(0); }
} // namespace

ProgramStore::ProgramStore(Tdm1 &dm) : dm_(dm) {}

ProgramStore::ProgramStore() : dm_(*dm1) {}

ProgramStore::Program ProgramStore::program(const QString &id)
{
    const ResultSet r = dm_.connection().query("SELECT ID, 程序名称 FROM 程序设置 WHERE ID = ?", {id});
    if (r.rows.empty())
        return {};
    return {r.rows.front().value(0), r.rows.front().value(1)};
}

QString ProgramStore::running()
{
    return first(dm_.connection().query("SELECT ID FROM 程序设置 WHERE 状态 = '1' ORDER BY ID", {}));
}

void ProgramStore::setRunning(const QString &id)
{
    dm_.transaction([&] {
        dm_.connection().exec("UPDATE 程序设置 SET 状态 = '0'", {});
        if (!id.isEmpty())
            dm_.connection().exec("UPDATE 程序设置 SET 状态 = '1' WHERE ID = ?", {id});
    });
}

QString ProgramStore::alarmMode() { return first(dm_.connection().query("SELECT 报警模式 FROM 运行设置报警模式", {})); }

} // namespace velmora
