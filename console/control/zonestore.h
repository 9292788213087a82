#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace velmora {

// The state tables of zones (分区设置), power circuits (电源设置) and the
// saved call states (即时操作呼叫分区). Every write of several rows is one
// transaction; nothing here sends a command.

// The switchable resources a bulk operation covers.
enum class StateTable { Zones, Power };

struct ZoneRow {
    QString id;
    QString name;   // 分区名称
    QString state;  // 状态: "0" off, "1" on, "2" being called
};

// The row of one zone; nothing when the table has no such row.
std::optional<ZoneRow> zoneRow(const QString &zoneId);
// The rows whose ID lies from `firstId` to `lastId` (three digits each),
// ordered by ID.
std::vector<ZoneRow> zoneRows(const QString &firstId, const QString &lastId);
// 状态 of one zone, empty when it has no row.
QString zoneState(const QString &zoneId);
void setZoneState(const QString &zoneId, const QString &state);
// A call is in progress exactly when some zone is "2".
bool anyZoneCalled();

// Every row of the table gets `state`, in one statement.
void setAllStates(StateTable table, const QString &state);

// Copies every zone's 状态 into the saved call states (rows with the same
// ID); a zone without a saved row is not saved.
void SaveZoneStates();
// Writes the saved call states back into the zones (rows with the same ID);
// a zone without a saved row keeps its state.
void RestoreZoneStates();

// Stop-all: 状态 "0" in every row of 电源设置, 分区设置 and 音源设置, in one
// transaction.
void resetAllStates();

} // namespace velmora
