#include "icsimport.h"

#include "common/names.h"

#include <libical/ical.h>

#include <QStringDecoder>

#include <algorithm>

#include <map>
#include <memory>
#include <utility>

namespace velmora {

namespace {

// A recurring event with no end is cut here, whatever the window.
constexpr int kMostOccurrences = 5000;

struct ComponentFree {
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
struct IteratorFree {
    void operator()(icalrecur_iterator *i) const { icalrecur_iterator_free(i); }
};

QDate dateOf(const icaltimetype &t) { return QDate(t.year, t.month, t.day); }

// The dates EXDATE takes out of a recurring event.
std::vector<QDate> exceptions(icalcomponent *event)
{
    std::vector<QDate> dates;
    for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY))
        dates.push_back(dateOf(icalproperty_get_exdate(p)));
    return dates;
}

// The first days of each occurrence of `event`, up to `to`.
std::vector<QDate> occurrences(icalcomponent *event, const icaltimetype &start, const QDate &to)
{
    icalproperty *rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
    if (!rule)
        return {dateOf(start)};
    std::unique_ptr<icalrecur_iterator, IteratorFree> it(icalrecur_iterator_new(icalproperty_get_rrule(rule), start));
    if (!it)
        return {dateOf(start)};
    const std::vector<QDate> skipped = exceptions(event);
    std::vector<QDate> days;
    for (int n = 0; n < kMostOccurrences; ++n) {
        const icaltimetype t = icalrecur_iterator_next(it.get());
        if (icaltime_is_null_time(t) || dateOf(t) > to)
            break;
        if (std::find(skipped.begin(), skipped.end(), dateOf(t)) == skipped.end())
            days.push_back(dateOf(t));
    }
    return days;
}

// libical keeps going past what it cannot read and leaves an X-LIC-ERROR
// property where it was.
int parseErrors(icalcomponent *c)
{
    int n = icalcomponent_count_properties(c, ICAL_XLICERROR_PROPERTY);
    for (icalcomponent *child = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); child;
         child = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
        n += parseErrors(child);
    return n;
}

// iCalendar is UTF-8; Chinese calendars exported by older programs are often
// GBK. Those are read as GB18030 (a superset) and the preview says so.
QByteArray asUtf8(const QByteArray &text, bool &converted)
{
    converted = false;
    QStringDecoder utf8(QStringConverter::Utf8);
    (void)QString(utf8(text));
    if (!utf8.hasError())
        return text;
    QStringDecoder gb18030("GB18030");
    if (!gb18030.isValid())
        return text;
    const QString decoded = gb18030(text);
    if (gb18030.hasError())
        return text;
    converted = true;
    return decoded.toUtf8();
}

} // namespace

NotICalendar::NotICalendar() : std::runtime_error("所选文件不是iCalendar日历文件(.ics),不能导入!") {}

std::vector<SpecialDay> icsDays(const QByteArray &text, const QDate &from, const QDate &to)
{
    return readIcs(text, from, to).days;
}

IcsRead readIcs(const QByteArray &original, const QDate &from, const QDate &to)
{
    IcsRead read;
    const QByteArray text = asUtf8(original, read.fromGb18030);
    // libical reads almost anything as a component with error notes; an
    // iCalendar file begins with its calendar.
    QByteArray head = text.left(64);
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    if (!head.trimmed().toUpper().startsWith("BEGIN:VCALENDAR"))
        throw NotICalendar();
    std::unique_ptr<icalcomponent, ComponentFree> root(icalparser_parse_string(text.constData()));
    if (!root)
        throw NotICalendar();
    icalcomponent *calendar = root.get();
    if (icalcomponent_isa(calendar) != ICAL_VCALENDAR_COMPONENT)
        calendar = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT);
    if (!calendar)
        throw NotICalendar();
    read.malformed = parseErrors(root.get());

    // By date: a later event on the same day adds its summary.
    std::map<QDate, QString> days;
    for (icalcomponent *event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        // An event with a part libical could not read (say RRULE:FREQ=SOMETIMES)
        // is left out rather than guessed at; the preview counts it.
        if (icalcomponent_count_properties(event, ICAL_XLICERROR_PROPERTY) > 0)
            continue;
        const icaltimetype start = icalcomponent_get_dtstart(event);
        if (icaltime_is_null_time(start))
            continue;
        if (!start.is_date) {
            if (dateOf(start) >= from && dateOf(start) <= to)
                ++read.timedEvents;
            continue;
        }
        const icaltimetype end = icalcomponent_get_dtend(event);
        // DTEND of an all-day event is the day after its last.
        const qint64 length =
            icaltime_is_null_time(end) ? 1 : std::max<qint64>(1, dateOf(start).daysTo(dateOf(end)));
        const char *summary = icalcomponent_get_summary(event);
        // A calendar from anywhere: what would disorder a list or a terminal
        // is dropped.
        const QString note = withoutControls(QString::fromUtf8(summary ? summary : "")).simplified();
        for (const QDate &first : occurrences(event, start, to)) {
            for (qint64 d = 0; d < length; ++d) {
                const QDate day = first.addDays(d);
                if (day < from || day > to || !day.isValid())
                    continue;
                QString &kept = days[day];
                if (kept.isEmpty())
                    kept = note;
                else if (!note.isEmpty() && !kept.split(u'、').contains(note))
                    kept += u'、' + note;
            }
        }
    }
    for (const auto &[day, note] : days)
        read.days.push_back({day, QString(), note});
    return read;
}

ImportPreview previewIcsImport(const QByteArray &text, const QString &program, const QDate &from, const QDate &to,
                               SpecialDayStore &store)
{
    return previewIcsImport(readIcs(text, from, to), program, store);
}

ImportPreview previewIcsImport(IcsRead read, const QString &program, SpecialDayStore &store)
{
    ImportPreview preview;
    preview.added = std::move(read.days);
    preview.timedEvents = read.timedEvents;
    preview.malformed = read.malformed;
    preview.fromGb18030 = read.fromGb18030;
    if (preview.added.empty())
        return preview;
    std::map<QDate, SpecialDay> stored;
    for (const SpecialDay &d : store.days(preview.added.front().date, preview.added.back().date))
        stored.emplace(d.date, d);
    for (SpecialDay &d : preview.added) {
        d.program = program;
        const auto old = stored.find(d.date);
        if (old != stored.end())
            preview.overwritten.push_back(old->second);
    }
    return preview;
}

QStringList previewLines(const ImportPreview &preview)
{
    std::map<QDate, SpecialDay> replaced;
    for (const SpecialDay &d : preview.overwritten)
        replaced.emplace(d.date, d);
    QStringList lines;
    for (const SpecialDay &d : preview.added) {
        QString line = QStringLiteral("%1 %2 → %3").arg(d.date.toString(Qt::ISODate), d.note, dayProgramText(d.program));
        const auto old = replaced.find(d.date);
        if (old != replaced.end())
            line += QStringLiteral("（替换 %1 %2）").arg(dayProgramText(old->second.program), old->second.note).replace(
                QStringLiteral(" ）"), QStringLiteral("）"));
        lines << line;
    }
    lines << QStringLiteral("共%1天，其中替换%2天").arg(preview.added.size()).arg(preview.overwritten.size());
    return lines;
}

QStringList previewNotes(const ImportPreview &preview)
{
    QStringList lines;
    if (preview.fromGb18030)
        lines << QStringLiteral("注意：文件不是UTF-8编码，已按GB18030（GBK）读取，请核对以上名称。");
    if (preview.timedEvents > 0)
        lines << QStringLiteral("略过%1个有具体时间的事件（只有全天事件才是特殊日期）。").arg(preview.timedEvents);
    if (preview.malformed > 0)
        lines << QStringLiteral("文件中有%1处无法识别的内容，相关事件未导入，请检查文件。").arg(preview.malformed);
    return lines;
}

} // namespace velmora
