#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <variant>

class QTextStream;

namespace velmora {

// "YYYY-MM-DD" or "DATE..DATE" (first day first), with "/" for "-" and
// one-digit months and days taken too, years 2000 to 2099; else what is
// wrong, in Chinese.
std::variant<std::pair<QDate, QDate>, QString> readDateRange(const QString &text);
// The same, none when it is no date or range.
std::optional<std::pair<QDate, QDate>> parseDateRange(const QString &text);

// "NN" (01 … 08) or "none" as a special day's program ("" for none); none
// when it is neither.
std::optional<QString> parseDayProgram(const QString &text);

// velmora-calendar with `args` (without the program's name): lists, adds,
// removes and imports the special days of the database in the folder the
// arguments name, else in the console's own data folder.
// Writes to `out` and `err`, control and format characters escaped ("\x1b")
// but for the tabs and line ends of the output's own lines; returns the exit
// status: 0 done, 1 the database could not be used (also while a console
// holds it), 2 wrong arguments.
int runCalendarTool(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace velmora
