#include "aliasstore.h"

#include "data/dm.h"

namespace velmora {

std::vector<QStringList> aliasRows(AliasTable table)
{
    Query &q = dm1->ADO1;
    QStringList columns = {QStringLiteral("ID"), QStringLiteral("名称")};
    switch (table) {
    case AliasTable::Sources:
        q.open("SELECT ID, 音源类型, 地址码, 音源名称 AS 名称 FROM 音源设置 ORDER BY rowid", {});
        columns = {QStringLiteral("ID"), QStringLiteral("音源类型"), QStringLiteral("地址码"), QStringLiteral("名称")};
        break;
    case AliasTable::Outputs:
        q.open("SELECT ID, 功放名称 AS 名称 FROM 功放设置 ORDER BY ID", {});
        break;
    case AliasTable::Zones:
        q.open("SELECT ID, 分区名称 AS 名称 FROM 分区设置 ORDER BY ID", {});
        break;
    case AliasTable::PowerCircuits:
        q.open("SELECT ID, 电源名称 AS 名称 FROM 电源设置 ORDER BY ID", {});
        break;
    case AliasTable::VolumeControllers:
        q.open("SELECT ID, 名称 FROM 音量控制器 ORDER BY ID", {});
        break;
    case AliasTable::Monitors:
        q.open("SELECT ID, 监听名称 AS 名称 FROM 监听设置 ORDER BY ID", {});
        break;
    case AliasTable::AlarmInputs:
        q.open("SELECT ID, 报警名称 AS 名称 FROM 报警设置 ORDER BY ID", {});
        break;
    case AliasTable::Programs:
        q.open("SELECT ID, 程序名称 AS 名称 FROM 程序设置 ORDER BY ID", {});
        break;
    }
    std::vector<QStringList> rows;
    for (; !q.eof(); q.next()) {
        QStringList cells;
        for (const QString &c : columns)
            cells << q.str(c);
        rows.push_back(cells);
    }
    q.close();
    return rows;
}

void storeAlias(AliasTable table, const QString &id, const QString &alias)
{
    const Params values = {alias, id};
    switch (table) {
    case AliasTable::Sources:
        dm1->ExecADO1("UPDATE 音源设置 SET 音源名称 = ? WHERE ID = ?", values);
        break;
    case AliasTable::Outputs:
        dm1->ExecADO1("UPDATE 功放设置 SET 功放名称 = ? WHERE ID = ?", values);
        break;
    case AliasTable::Zones:
        dm1->ExecADO1("UPDATE 分区设置 SET 分区名称 = ? WHERE ID = ?", values);
        break;
    case AliasTable::PowerCircuits:
        dm1->ExecADO1("UPDATE 电源设置 SET 电源名称 = ? WHERE ID = ?", values);
        break;
    case AliasTable::VolumeControllers:
        dm1->ExecADO1("UPDATE 音量控制器 SET 名称 = ? WHERE ID = ?", values);
        break;
    case AliasTable::Monitors:
        dm1->ExecADO1("UPDATE 监听设置 SET 监听名称 = ? WHERE ID = ?", values);
        break;
    case AliasTable::AlarmInputs:
        dm1->ExecADO1("UPDATE 报警设置 SET 报警名称 = ? WHERE ID = ?", values);
        break;
    case AliasTable::Programs:
        dm1->ExecADO1("UPDATE 程序设置 SET 程序名称 = ? WHERE ID = ?", values);
        break;
    }
}

} // namespace velmora
