#pragma once

#include "data/sqlite.h"

#include <QString>
#include <QStringList>

namespace velmora {

class Tdm1;

// Reads of the operation log (用户操作记录) and the alarm log (报警记录) for
// the history windows. Dates are "YYYY-MM-DD" and ranges include both ends;
// they compare as text, which orders like the dates. Every result lists the
// newest day first, and within a day the latest row first.

// Columns ID, 用户ID, 操作时间, 操作内容, 时间.
ResultSet operationLog(Tdm1 &dm);
ResultSet operationLog(Tdm1 &dm, const QString &from, const QString &to);
ResultSet operationLogOfUser(Tdm1 &dm, const QString &from, const QString &to, const QString &user);

// Columns ID, 报警ID, 报警模式, 报警时间, 时间.
ResultSet alarmLog(Tdm1 &dm);
ResultSet alarmLog(Tdm1 &dm, const QString &from, const QString &to);
bool alarmLogIsEmpty(Tdm1 &dm);

// 姓名 of every user, in the order they were added.
QStringList userNames(Tdm1 &dm);

} // namespace velmora
