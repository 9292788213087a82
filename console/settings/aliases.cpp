#include "aliases.h"

#include "data/channelstore.h"
#include "data/programstore.h"
#include "data/sourcestore.h"
#include "data/zonestore.h"
#include "hostlink/alarmstore.h"

namespace velmora {

namespace {

std::vector<QStringList> lines(const std::vector<AliasRow> &rows)
{
    std::vector<QStringList> out;
    out.reserve(rows.size());
    for (const AliasRow &row : rows)
        out.push_back({row.id, row.alias});
    return out;
}

} // namespace

std::vector<QStringList> aliasLines(AliasTable table)
{
    switch (table) {
    case AliasTable::Sources: {
        std::vector<QStringList> out;
        for (const SourceRow &s : SourceStore().rows())
            out.push_back({s.id, s.type, s.address, s.name});
        return out;
    }
    case AliasTable::Outputs:
        return lines(ChannelStore().aliases(ChannelTable::Outputs));
    case AliasTable::Zones:
        return lines(ZoneStore().aliases(StateTable::Zones));
    case AliasTable::PowerCircuits:
        return lines(ZoneStore().aliases(StateTable::Power));
    case AliasTable::VolumeControllers:
        return lines(ChannelStore().aliases(ChannelTable::VolumeControllers));
    case AliasTable::Monitors:
        return lines(ChannelStore().aliases(ChannelTable::Monitors));
    case AliasTable::AlarmInputs:
        return lines(AlarmStore().aliases());
    case AliasTable::Programs:
        return lines(ProgramStore().aliases());
    }
    return {};
}

void storeAlias(AliasTable table, const QString &id, const QString &alias)
{
    switch (table) {
    case AliasTable::Sources:
        SourceStore().setAlias(id, alias);
        break;
    case AliasTable::Outputs:
        ChannelStore().setAlias(ChannelTable::Outputs, id, alias);
        break;
    case AliasTable::Zones:
        ZoneStore().setAlias(StateTable::Zones, id, alias);
        break;
    case AliasTable::PowerCircuits:
        ZoneStore().setAlias(StateTable::Power, id, alias);
        break;
    case AliasTable::VolumeControllers:
        ChannelStore().setAlias(ChannelTable::VolumeControllers, id, alias);
        break;
    case AliasTable::Monitors:
        ChannelStore().setAlias(ChannelTable::Monitors, id, alias);
        break;
    case AliasTable::AlarmInputs:
        AlarmStore().setAlias(id, alias);
        break;
    case AliasTable::Programs:
        ProgramStore().setAlias(id, alias);
        break;
    }
}

} // namespace velmora
