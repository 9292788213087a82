#pragma once

#include "common/resourcelist.h"
#include "data/sqlite.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <vector>

namespace velmora {

class Tdm1;

// The tables of the fire alarm: 报警设置 (alarm inputs, their alias, their
// music and the scratch mark) and 报警记录 (the alarm log). The alarm path
// records and plays through it, the basic settings and the alias window set
// the inputs, and the alarm log window reads the log. It runs inside other
// operations' waits and touches none of the shared query objects.

struct AlarmInputRow {
    QString id;
    QString name;
    QString music;     // full path, empty for none
};

class AlarmStore {
public:
    explicit AlarmStore(Tdm1 &dm) : dm_(dm) {}
    // On the console's data module, dm1.
    AlarmStore();

    // One alarm, as one transaction: marks the inputs of `range`, writes the
    // log row, sets the saved call state of every marked input to "2"
    // (ZoneStore) and clears every mark. A failure leaves nothing behind.
    void recordAlarm(const QString &id, const QString &mode, const QList<int> &range, const QDateTime &at);

    // The one row of a burst of frames in doubt (NoiseBurst): written when
    // the burst begins, its text brought up to date as frames join.
    // Returns the row's ID.
    qint64 logNoiseBurst(const QString &text, const QString &mode, const QDateTime &at);
    void updateNoiseBurst(qint64 row, const QString &text);

    // The alarm music of input `id`; empty when it has none or no row.
    QString alarmMusic(const QString &id);
    // The alias of zone `id` for the alarm window's caption (ZoneStore);
    // empty when there is no row.
    QString zoneAlias(const QString &id);

    // Every alarm input, in table order.
    std::vector<AlarmInputRow> inputs();
    void setMusic(const QString &id, const QString &music);
    // ID and alias of every input, ordered by ID.
    std::vector<AliasRow> aliases();
    // Stores the alias of input `id` as given, empty or not.
    void setAlias(const QString &id, const QString &alias);

    // The alarm log, columns ID, 报警ID, 报警模式, 报警时间, 时间: the newest
    // day first, and within a day the latest row first. Dates are
    // "YYYY-MM-DD" and the range includes both ends.
    ResultSet log();
    ResultSet log(const QString &from, const QString &to);
    bool logIsEmpty();

private:
    // The one place a row of the alarm log is written.
    void addAlarmLogRow(const QString &id, const QString &mode, const QDateTime &at);

    Tdm1 &dm_;
};

} // namespace velmora
