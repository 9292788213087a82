#pragma once

#include <QHash>
#include <QString>

namespace velmora {

// The volume controllers (音量控制器) and monitor channels (监听设置).

// Remembers the last volume set for a channel ("01" … "16").
void SaveVolume(const QString &channel, const QString &volume);

struct MonitorRow {
    QString name;   // 监听名称
    QString state;  // 状态: "0" off, "1" on
};

// One monitor channel; an unknown ID reads as empty name and state.
MonitorRow LoadMonitor(const QString &id);
// Every monitor channel by ID.
QHash<QString, MonitorRow> LoadMonitors();

// Marks `id` the only monitor channel on and every other one off, in one
// transaction; an empty `id` marks them all off.
void MarkOnlyMonitorOn(const QString &id);

} // namespace velmora
