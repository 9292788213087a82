#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class QTextStream;

namespace velmora {

// "YYYY-MM-DD" or "YYYY-MM-DD..YYYY-MM-DD" (first day first); none when it
// is neither.
std::optional<std::pair<QDate, QDate>> parseDateRange(const QString &text);

// "NN" (01 … 08) or "none" as a special day's program ("" for none); none
// when it is neither.
std::optional<QString> parseDayProgram(const QString &text);

// velmora-calendar with `args` (without the program's name): lists, adds,
// removes and imports the special days of the database in the folder the
// arguments name.
// Writes to `out` and `err`, control and format characters escaped ("\x1b")
// but for the tabs and line ends of the output's own lines; returns the exit
// status: 0 done, 1 the database could not be used (also while a console
// holds it), 2 wrong arguments.
int runCalendarTool(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace velmora
