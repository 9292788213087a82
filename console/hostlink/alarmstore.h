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

    // One alarm: its log row (logAlarm), then its range (markRange). A
    // failure of the range leaves the row in place and throws.
    void recordAlarm(const QString &id, const QString &mode, const QList<int> &range, const QDateTime &at);

    // How an alarm's log row was kept.
    enum class Logged {
        InLog,    // in 报警记录
        Pending,  // in the pending file, moved into the log once it can be
        Lost,     // neither the database nor the pending file took it
    };
    struct LogResult {
        Logged logged = Logged::InLog;
        QString why;        // the database's (and the file's) words when not InLog
        int movedIn = 0;    // rows of earlier alarms moved in from the pending file
    };
    // Writes one alarm's row of the alarm log on its own, before anything
    // else of the alarm, so that nothing else that fails takes it back. When
    // the database cannot take it, the row is appended to the pending file
    // beside DB.MDB (one line per alarm, written through to the disk). Rows
    // that wait there are moved in first. Never throws.
    LogResult logAlarm(const QString &id, const QString &mode, const QDateTime &at);
    // Marks the inputs of `range`, sets the saved call state of every marked
    // input to "2" (ZoneStore) and clears every mark, as one transaction: a
    // failure leaves nothing behind.
    void markRange(const QList<int> &range);

    // The pending file: alarm log rows the database could not take.
    QString pendingFile() const;
    // Whether the pending file holds rows.
    bool hasPendingAlarms() const;
    // Moves the rows of the pending file into the log in one transaction,
    // each once (a row already moved in is skipped), then removes the file.
    // Returns how many rows came in. Throws DbError when the database cannot
    // take them; the file then stays as it was.
    int movePendingAlarms();
    // The one row of a burst of frames in doubt (NoiseBurst): written when
    // the burst begins, its text brought up to date as frames join.
    // Returns the row's ID.
    qint64 logNoiseBurst(const QString &text, const QString &mode, const QDateTime &at);
    void updateNoiseBurst(qint64 row, const QString &text);

    // The alarm music of input `id`; empty when it has none or no row.
    QString alarmMusic(const QString &id);
    // The default alarm sound (RunSettingsStore); empty when none is stored.
    QString defaultAlarmMusic();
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
    void addAlarmLogRow(const QString &id, const QString &mode, const QString &date, const QString &time);

    Tdm1 &dm_;
};

} // namespace velmora
