#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace velmora {

class Tdm1;

// The tables of the fire alarm: 报警设置 (alarm inputs, their music and the
// scratch mark), 报警记录 (the alarm log) and the saved call states in
// 即时操作呼叫分区. It runs inside other operations' waits, so it uses query
// objects of its own and never touches the shared ones.
class AlarmStore {
public:
    explicit AlarmStore(Tdm1 &dm) : dm_(dm) {}

    // One alarm, as one transaction: marks the inputs of `range`, writes the
    // log row, sets the saved call state of every marked input to "2" and
    // clears every mark. A failure leaves nothing behind.
    void recordAlarm(const QString &id, const QString &mode, const QList<int> &range, const QDateTime &at);

    // The alarm music of input `id`; empty when it has none or no row.
    QString alarmMusic(const QString &id);
    // The alias of zone `id`; empty when there is no row.
    QString zoneAlias(const QString &id);

private:
    // The one place a row of the alarm log is written.
    void addAlarmLogRow(const QString &id, const QString &mode, const QDateTime &at);

    Tdm1 &dm_;
};

} // namespace velmora
