#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace velmora {

// The alias window's tabs: the tables whose rows carry a free-text alias, one
// per numbered resource. Each table's rows are read and written by its own
// store; this maps a tab to that store.
enum class AliasTable {
    Sources,            // 音源设置.音源名称 (SourceStore)
    Outputs,            // 功放设置.功放名称 (ChannelStore)
    Zones,              // 分区设置.分区名称 (ZoneStore)
    PowerCircuits,      // 电源设置.电源名称 (ZoneStore)
    VolumeControllers,  // 音量控制器.名称 (ChannelStore)
    Monitors,           // 监听设置.监听名称 (ChannelStore)
    AlarmInputs,        // 报警设置.报警名称 (AlarmStore)
    Programs,           // 程序设置.程序名称 (ProgramStore)
};

// One line per row: the ID first and the alias last. Sources also carry
// their type and address between them and come in table order; the others
// come in order of ID.
std::vector<QStringList> aliasLines(AliasTable table);

// Stores the alias of row `id` as given, empty or not.
void storeAlias(AliasTable table, const QString &id, const QString &alias);

} // namespace velmora
