#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace velmora {

// The tables whose rows carry a free-text alias, one per numbered resource.
enum class AliasTable {
    Sources,            // 音源设置.音源名称
    Outputs,            // 功放设置.功放名称
    Zones,              // 分区设置.分区名称
    PowerCircuits,      // 电源设置.电源名称
    VolumeControllers,  // 音量控制器.名称
    Monitors,           // 监听设置.监听名称
    AlarmInputs,        // 报警设置.报警名称
    Programs,           // 程序设置.程序名称
};

// One line per row: the ID first and the alias last. Sources also carry
// their type and address between them and come in table order; the others
// come in order of ID.
std::vector<QStringList> aliasRows(AliasTable table);

// Stores the alias of row `id` as given, empty or not.
void storeAlias(AliasTable table, const QString &id, const QString &alias);

} // namespace velmora
