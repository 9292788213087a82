#pragma once

#include "common/resourcelist.h"

#include <QString>

#include <vector>

namespace velmora {

class Tdm1;

// The audio source inputs (音源设置): which device is attached to each, its
// address code and its alias. The basic settings set the devices; the slot
// editor, instant broadcast and the download read them; stop-all clears the
// state column.

struct SourceRow {
    QString id;
    QString type;      // empty: nothing installed on this input
    QString address;   // two digits or empty
    QString name;      // the alias
};

struct SourceDevice {
    QString type;     // 音源类型, empty when none is attached
    QString address;  // 地址码, empty when the device has none
};

class SourceStore {
public:
    explicit SourceStore(Tdm1 &dm);
    // On the console's data module, dm1.
    SourceStore();

    // Every input, in table order.
    std::vector<SourceRow> rows();
    // The inputs with a device, by ID; and their IDs and aliases, for the
    // lists that offer a source.
    std::vector<SourceRow> installed();
    std::vector<AliasRow> installedAliases();
    // The device on input `id`; both empty for an unknown ID.
    SourceDevice device(const QString &id);
    void setDevice(const QString &id, const QString &type, const QString &address);
    // Stores the alias of input `id` as given, empty or not.
    void setAlias(const QString &id, const QString &alias);
    // 状态 "0" on every input (stop-all).
    void clearStates();

private:
    Tdm1 &dm_;
};

} // namespace velmora
