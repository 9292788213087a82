#pragma once

#include "data/sqlite.h"

#include <QString>

namespace velmora {

class Tdm1;

// The operation log (用户操作记录): what the operators did. Every logged
// operation writes here, and the operation log window reads it.
class OperationLogStore {
public:
    explicit OperationLogStore(Tdm1 &dm);
    // On the console's data module, dm1.
    OperationLogStore();

    // The operation log writer: one row for CurrentUser (empty when nobody
    // is logged in) at the clock's date and time of day. Drops any result
    // open on the data module's ADO1, as it always has.
    void LogOperation(const QString &text);
    // One row: who, the day ("yyyy-MM-dd"), what, and the time of day
    // ("HH:MM:SS").
    void add(const QString &user, const QString &date, const QString &text, const QString &time);

    // The log, columns ID, 用户ID, 操作时间, 操作内容, 时间: the newest day
    // first, and within a day the latest row first. Dates are "YYYY-MM-DD"
    // and ranges include both ends; they compare as text, which orders like
    // the dates.
    ResultSet log();
    ResultSet log(const QString &from, const QString &to);
    ResultSet logOfUser(const QString &from, const QString &to, const QString &user);

private:
    Tdm1 &dm_;
};

} // namespace velmora
