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

// What reading a file found besides the days: timed events in the window
// (left out), places libical could not read (their events left out), and
// whether the text had to be read as GB18030 because it was no UTF-8.
struct IcsRead {
    std::vector<SpecialDay> days;
    int timedEvents = 0;
    int malformed = 0;
    bool fromGb18030 = false;
};
IcsRead readIcs(const QByteArray &text, const QDate &from, const QDate &to);

// What an import would do: the new days, and the special days already
// stored on the dates of some of them (those it would overwrite).
struct ImportPreview {
    std::vector<SpecialDay> added;
    std::vector<SpecialDay> overwritten;
    int timedEvents = 0;
    int malformed = 0;
    bool fromGb18030 = false;
};

// The days of `text` from `from` to `to` made special days running
// `program` (empty: 停播), against what `store` holds. Throws NotICalendar.
ImportPreview previewIcsImport(const QByteArray &text, const QString &program, const QDate &from, const QDate &to,
                               SpecialDayStore &store);
// The same for what readIcs already found.
ImportPreview previewIcsImport(IcsRead read, const QString &program, SpecialDayStore &store);

// The preview in lines, one per day ("2024-10-01 国庆节 → 停播", with
// "（替换 程序03 期末考试）" where it overwrites a day), and a last line
// counting them.
QStringList previewLines(const ImportPreview &preview);
// A line for each thing the operator should know before storing: a GB18030
// file, timed events left out, places that could not be read.
QStringList previewNotes(const ImportPreview &preview);

} // namespace velmora
