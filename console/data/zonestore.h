#pragma once

#include "common/resourcelist.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace velmora {

class Tdm1;

// The switchable resources: zones (分区设置), power circuits (电源设置) and
// the saved call states of zone calling (即时操作呼叫分区). The zone windows,
// the runner's steps, the fire alarm and the alias window all come here.
// Every write of several rows is a transaction of its own (nested in the
// caller's when there is one), so each is one step of a stepwise operation;
// nothing here sends a command.

// The switchable resources a bulk operation covers.
enum class StateTable { Zones, Power };

struct ZoneRow {
    QString id;
    QString name;   // 分区名称
    QString state;  // 状态: "0" off, "1" on, "2" being called
};

class ZoneStore {
public:
    explicit ZoneStore(Tdm1 &dm);
    // On the console's data module, dm1.
    ZoneStore();

    // The row of one zone; nothing when the table has no such row.
    std::optional<ZoneRow> zone(const QString &zoneId);
    // The rows whose ID lies from `firstId` to `lastId` (three digits each),
    // ordered by ID.
    std::vector<ZoneRow> zones(const QString &firstId, const QString &lastId);
    // 状态 of one zone, empty when it has no row.
    QString state(const QString &zoneId);
    void setState(const QString &zoneId, const QString &state);
    // A call is in progress exactly when some zone is "2".
    bool anyCalled();

    // Every row of the table gets `state`.
    void setAll(StateTable table, const QString &state);
    // Marks the listed rows on ("1") where they are off ("0"); rows being
    // called keep their state.
    void switchOn(StateTable table, const QStringList &ids);

    // Copies every zone's 状态 into the saved call states (rows with the same
    // ID); a zone without a saved row is not saved.
    void SaveZoneStates();
    // Ends the call in the zones, as the host's end of call ends it there:
    // every zone being called ("2") takes its saved state when that is "0"
    // or "1", what the host kept it at while it was called. Zones not being
    // called keep their state. A called zone whose saved state is anything
    // else (no saved row, a fire alarm's mark over it) becomes "0" and is
    // returned, since nobody knows what the host kept it at: it must be
    // switched off there too. No zone is "2" afterwards.
    QStringList RestoreZoneStates();
    // Stop-all: the alarm's marks in the saved call states are dropped ("0").
    void clearSavedCalled();
    // The fire alarm: the saved call state of each listed zone becomes "2".
    void markSavedCalled(const QStringList &zoneIds);

    // 分区名称 of one zone, empty when it has no row.
    QString alias(const QString &zoneId);
    // ID and alias of every row, ordered by ID.
    std::vector<AliasRow> aliases(StateTable table);
    // Stores the alias of row `id` as given, empty or not.
    void setAlias(StateTable table, const QString &id, const QString &alias);

private:
    Tdm1 &dm_;
};

} // namespace velmora
