#pragma once

#include "data/specialdaystore.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace velmora {

// A file that is no iCalendar file; what() says so in the operator's words.
class NotICalendar : public std::runtime_error {
public:
    NotICalendar();
};

// The days of the all-day events of an iCalendar text (.ics) from `from` to
// `to`, both included, in date order, each with its event's summary: an
// event over several days gives each of them, a recurring one (RRULE, less
// its EXDATEs) each occurrence. Timed events are no special days and are
// left out. Throws NotICalendar.
std::vector<SpecialDay> icsDays(const QByteArray &text, const QDate &from, const QDate &to);

// What an import would do: the new days, and the special days already
// stored on the dates of some of them (those it would overwrite).
struct ImportPreview {
    std::vector<SpecialDay> added;
    std::vector<SpecialDay> overwritten;
};

// The days of `text` from `from` to `to` made special days running
// `program` (empty: 停播), against what `store` holds. Throws NotICalendar.
ImportPreview previewIcsImport(const QByteArray &text, const QString &program, const QDate &from, const QDate &to,
                               SpecialDayStore &store);
// The same for days icsDays already found.
ImportPreview previewIcsImport(std::vector<SpecialDay> days, const QString &program, SpecialDayStore &store);

// The preview in lines, one per day ("2024-10-01 国庆节 → 停播", with
// "（替换 程序03 期末考试）" where it overwrites a day), and a last line
// counting them.
QStringList previewLines(const ImportPreview &preview);

} // namespace velmora
