#include "calendartool.h"

#include "data/dm.h"
#include "data/specialdaystore.h"
#include "common/clock.h"
#include "common/names.h"
#include "common/safefile.h"
#include "schedule/icsimport.h"

#include <QDir>
#include <QTextStream>

#include <stdexcept>

namespace velmora {

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kWrongArguments = 2;

// The longest range one command takes: a school year and then some.
constexpr qint64 kLongestRange = 3 * 366;

QDate isoDate(const QString &text)
{
    // QDate also reads "2024-6-1"; only the written-out form is a date here.
    if (text.size() != 10)
        return {};
    return QDate::fromString(text, Qt::ISODate);
}

struct Wrong : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The value after option `name` in `args`, taken out of them; none when the
// option is absent.
std::optional<QString> takeOption(QStringList &args, const QString &name)
{
    const qsizetype at = args.indexOf(name);
    if (at < 0)
        return std::nullopt;
    if (at + 1 >= args.size())
        throw Wrong(QStringLiteral("%1 needs a value").arg(name).toStdString());
    const QString value = args[at + 1];
    args.remove(at, 2);
    return value;
}

std::pair<QDate, QDate> takeRange(QStringList &args)
{
    if (args.isEmpty())
        throw Wrong("a date or a range of dates is missing");
    const auto range = parseDateRange(args.takeFirst());
    if (!range)
        throw Wrong("dates are YYYY-MM-DD or YYYY-MM-DD..YYYY-MM-DD, the first day first");
    if (range->first.daysTo(range->second) >= kLongestRange)
        throw Wrong("a range spans at most three years");
    return *range;
}

// The value of --program: "01" … "08", or "" for none.
QString takeProgram(QStringList &args)
{
    const std::optional<QString> given = takeOption(args, QStringLiteral("--program"));
    if (!given)
        throw Wrong("--program NN|none is missing");
    const std::optional<QString> program = parseDayProgram(*given);
    if (!program)
        throw Wrong("the program is 01 to 08, or none");
    return *program;
}

void noneLeft(const QStringList &args)
{
    if (!args.isEmpty())
        throw Wrong(QStringLiteral("unexpected argument '%1'").arg(args.first()).toStdString());
}

void usage(QTextStream &to)
{
    to << "usage: velmora-calendar FOLDER list\n"
          "       velmora-calendar FOLDER add DATE[..DATE] --program NN|none [--note TEXT]\n"
          "       velmora-calendar FOLDER remove DATE[..DATE]\n"
          "       velmora-calendar FOLDER import FILE.ics --program NN|none [--yes]\n"
          "\n"
          "Lists and changes the special days of the Velmora console's database\n"
          "DB.MDB in FOLDER: on a special day the console runs the day's program\n"
          "(NN, 01 to 08) or none (停播). Dates are YYYY-MM-DD; DATE..DATE is a\n"
          "range, both days included. A day added again replaces the old one.\n"
          "import makes each day of the all-day events of an iCalendar file from\n"
          "today on, for two years, a special day with the event's summary as its\n"
          "note; it prints what it would add and overwrite, and stores it only\n"
          "with --yes.\n"
          "Close the console first: while it holds the database nothing is read\n"
          "or written.\n"
          "\n"
          "Exit status: 0 done, 1 the database could not be used, 2 wrong arguments.\n";
}

int run(const QString &folder, const QString &command, QStringList args, QTextStream &out)
{
    if (command == QLatin1String("list")) {
        noneLeft(args);
        Tdm1 dm(folder);
        for (const SpecialDay &d : SpecialDayStore(dm).days())
            out << d.date.toString(Qt::ISODate) << '\t' << dayProgramText(d.program) << '\t' << escapedControls(d.note)
                << '\n';
        return kDone;
    }
    if (command == QLatin1String("add")) {
        const QString note = takeOption(args, QStringLiteral("--note")).value_or(QString()).trimmed();
        if (const QString refusal = nameRefusal(note, kNoteRule); !refusal.isEmpty())
            throw Wrong(refusal.toStdString());
        const QString program = takeProgram(args);
        const auto [from, to] = takeRange(args);
        noneLeft(args);
        std::vector<SpecialDay> days;
        for (QDate d = from; d <= to; d = d.addDays(1))
            days.push_back({d, program, note});
        Tdm1 dm(folder);
        SpecialDayStore(dm).put(days);
        out << "added " << days.size() << " day(s): " << dayProgramText(program) << '\n';
        return kDone;
    }
    if (command == QLatin1String("remove")) {
        const auto [from, to] = takeRange(args);
        noneLeft(args);
        Tdm1 dm(folder);
        out << "removed " << SpecialDayStore(dm).remove(from, to) << " day(s)\n";
        return kDone;
    }
    if (command == QLatin1String("import")) {
        const bool yes = args.removeAll(QStringLiteral("--yes")) > 0;
        const QString program = takeProgram(args);
        if (args.isEmpty())
            throw Wrong("the FILE.ics to import is missing");
        const QString path = args.takeFirst();
        noneLeft(args);
        QByteArray text;
        try {
            text = readCheckedFile(path, kCalendarFile);
        } catch (const FileRefused &e) {
            throw Wrong(e.explanation().toStdString());
        }
        const QDate today = clock().now().date();
        Tdm1 dm(folder);
        SpecialDayStore store(dm);
        ImportPreview preview;
        try {
            preview = previewIcsImport(text, program, today, today.addYears(2), store);
        } catch (const NotICalendar &e) {
            throw Wrong(e.what());
        }
        for (const QString &line : previewLines(preview))
            out << line << '\n';
        if (!yes) {
            out << "nothing stored: run again with --yes to store these days\n";
            return kDone;
        }
        store.put(preview.added);
        out << "stored\n";
        return kDone;
    }
    throw Wrong(QStringLiteral("unknown command '%1'").arg(command).toStdString());
}

} // namespace

std::optional<std::pair<QDate, QDate>> parseDateRange(const QString &text)
{
    const QStringList parts = text.split(QStringLiteral(".."));
    if (parts.size() > 2)
        return std::nullopt;
    const QDate from = isoDate(parts.first());
    const QDate to = isoDate(parts.last());
    if (!from.isValid() || !to.isValid() || to < from)
        return std::nullopt;
    return std::pair{from, to};
}

std::optional<QString> parseDayProgram(const QString &text)
{
    if (text == QLatin1String("none"))
        return QString();
    if (text.size() == 2 && isDayProgram(text))
        return text;
    return std::nullopt;
}

namespace {

int runTool(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.contains(QStringLiteral("--help"))) {
        usage(out);
        return kDone;
    }
    try {
        if (args.size() < 2)
            throw Wrong("a FOLDER and a command are needed (--help shows them)");
        if (!QDir(args[0]).exists())
            throw Wrong(QStringLiteral("no folder '%1'").arg(args[0]).toStdString());
        return run(args[0], args[1], args.mid(2), out);
    } catch (const Wrong &e) {
        err << "velmora-calendar: " << e.what() << '\n';
        return kWrongArguments;
    } catch (const DbInUse &) {
        err << "velmora-calendar: a console holds the database in " << args[0] << "; close it first\n";
        return kFailed;
    } catch (const std::exception &e) {
        err << "velmora-calendar: " << QString::fromUtf8(e.what()).simplified() << '\n';
        return kFailed;
    }
}

} // namespace

int runCalendarTool(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString said, complained;
    int status = 0;
    {
        QTextStream saidStream(&said), complainedStream(&complained);
        status = runTool(args, saidStream, complainedStream);
    }
    // Whatever a database or an argument holds, a terminal only shows it.
    const QString lines = QStringLiteral("\t\n");
    out << escapedControls(said, lines);
    err << escapedControls(complained, lines);
    return status;
}

} // namespace velmora
