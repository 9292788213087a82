#pragma once

#include "common/resourcelist.h"

#include <QHash>
#include <QString>

#include <vector>

namespace velmora {

class Tdm1;

// The output side of the host: the amplifier output channels (功放设置), the
// volume controllers (音量控制器, one per output) and the monitor channels
// (监听设置). The channel, volume and monitor windows, instant broadcast's
// output list and the alias window come here.

enum class ChannelTable { Outputs, VolumeControllers, Monitors };

struct MonitorRow {
    QString name;   // 监听名称
    QString state;  // 状态: "0" off, "1" on
};

class ChannelStore {
public:
    explicit ChannelStore(Tdm1 &dm);
    // On the console's data module, dm1.
    ChannelStore();

    // Remembers the last volume set for a channel ("01" … "16").
    void SaveVolume(const QString &channel, const QString &volume);
    // The last volume set for each channel by ID ("27": the host's -27);
    // channels never set are left out.
    QHash<QString, QString> volumes();

    // One monitor channel; an unknown ID reads as empty name and state.
    MonitorRow monitor(const QString &id);
    // Every monitor channel by ID.
    QHash<QString, MonitorRow> monitors();
    // Marks `id` the only monitor channel on and every other one off, in one
    // transaction; an empty `id` marks them all off.
    void markOnlyMonitorOn(const QString &id);

    // ID and alias of every row, ordered by ID.
    std::vector<AliasRow> aliases(ChannelTable table);
    // Stores the alias of row `id` as given, empty or not.
    void setAlias(ChannelTable table, const QString &id, const QString &alias);

private:
    Tdm1 &dm_;
};

} // namespace velmora
