#include "zoneswitching.h"

#include "common/dialogs.h"
#include "common/pause.h"
#include "common/progress.h"
#include "data/dm.h"
#include "data/sourcestore.h"
#include "hostlink/hostlink.h"
#include "users/operationlogstore.h"

#include <array>

namespace velmora {

namespace {

const std::array<BulkSwitch, 4> kBulkSwitches = {{
    {"确实要全开分区吗？", StateTable::Zones, "1", &AllZonesOn, "全开分区"},
    {"确实要全关分区吗？", StateTable::Zones, "0", &AllZonesOff, "全关分区"},
    {"确实要全开电源吗？", StateTable::Power, "1", &AllPowerOn, "全开电源"},
    {"确实要全关电源吗？", StateTable::Power, "0", &AllPowerOff, "全关电源"},
}};

void show(const std::function<void()> &f)
{
    if (f)
        f();
}

} // namespace

const BulkSwitch &bulkSwitch(Bulk which) { return kBulkSwitches.at(static_cast<std::size_t>(which)); }

bool runBulkSwitch(const BulkSwitch &op, const std::function<void()> &showStates)
{
    if (!confirm(QString::fromUtf8(op.question)))
        return false;
    ZoneStore().setAll(op.table, QString::fromUtf8(op.state));
    op.send();
    show(showStates);
    OperationLogStore().LogOperation(QString::fromUtf8(op.logText));
    return true;
}

QString toggleZone(const QString &zoneId)
{
    ZoneStore zones;
    if (zones.state(zoneId) == QLatin1String("0")) {
        zones.setState(zoneId, QStringLiteral("1"));
        ZoneOn(zoneId);
        OperationLogStore().LogOperation("开分区:" + zoneId);
        return QStringLiteral("1");
    }
    // Also a zone being called, or one without a row.
    zones.setState(zoneId, QStringLiteral("0"));
    ZoneOff(zoneId);
    OperationLogStore().LogOperation("关分区:" + zoneId);
    return QStringLiteral("0");
}

bool callZone(const QString &zoneId)
{
    ZoneStore zones;
    if (zones.state(zoneId) == QLatin1String("2"))
        return false;
    dm1->transaction([&] {
        // Only the first zone of a calling period saves the states.
        if (!zones.anyCalled())
            zones.SaveZoneStates();
        zones.setState(zoneId, QStringLiteral("2"));
    });
    CallZone(zoneId);
    OperationLogStore().LogOperation("呼叫分区：" + zoneId);
    return true;
}

bool callAllZones(const std::function<void()> &showStates)
{
    if (!confirm(QStringLiteral("确实要全区呼叫吗？")))
        return false;
    dm1->transaction([] {
        ZoneStore zones;
        if (!zones.anyCalled())
            zones.SaveZoneStates();
        zones.setAll(StateTable::Zones, QStringLiteral("2"));
    });
    AllCall();
    OperationLogStore().LogOperation(QStringLiteral("全区呼叫"));
    show(showStates);
    // The window stays blocked for five seconds after the call goes out,
    // and says so.
    const ShownProgress shown(QStringLiteral("全区呼叫中，请稍候…"));
    moveProgress(100, 5000);
    Pause(5000);
    return true;
}

namespace {

// After the zones' call ended in the database: the host's end of call, and
// off for the zones whose state before the call nobody knows.
void endCallOnHost(const QStringList &unknown)
{
    EndCall();
    for (const QString &zoneId : unknown)
        ZoneOff(zoneId);
}

} // namespace

void endCall(const std::function<void()> &showStates)
{
    endCallOnHost(ZoneStore().RestoreZoneStates());
    show(showStates);
    OperationLogStore().LogOperation(QStringLiteral("结束呼叫"));
}

bool stopAll(const StopAllSteps &steps)
{
    if (!confirm(QString::fromUtf8(kStopAllQuestion)))
        return false;
    StopEverything();
    if (steps.stopPlayer)
        steps.stopPlayer();
    if (steps.stopProgram)
        steps.stopProgram();
    // "X" stops the host's players, not its zones or power circuits: those
    // keep their states here as there.
    bool calling = false;
    QStringList unknown;
    dm1->transaction([&] {
        ZoneStore zones;
        calling = zones.anyCalled();
        unknown = calling ? zones.RestoreZoneStates() : QStringList();
        zones.clearSavedCalled();
        SourceStore().clearStates();
    });
    if (calling)
        endCallOnHost(unknown);
    return true;
}

} // namespace velmora
