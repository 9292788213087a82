#include "slotoverlap.h"

#include <algorithm>

namespace velmora {

namespace {

bool sharesAny(const QStringList &a, const QStringList &b)
{
    return std::any_of(a.begin(), a.end(), [&](const QString &x) { return b.contains(x); });
}

// The sources a slot uses: those it plays and those routed to an output.
QStringList sourcesOf(const SlotDraft &s)
{
    QStringList ids;
    for (const auto &[source, item] : s.sources)
        ids << source;
    for (const auto &[output, source] : s.routing)
        if (source != QLatin1String("00"))
            ids << source;
    return ids;
}

// "HH:mm" texts compare as the times they are; an end not after the start
// stands for midnight.
QString endOf(const SlotDraft &s) { return s.end > s.start ? s.end : QStringLiteral("24:00"); }

} // namespace

bool slotsOverlap(const SlotDraft &a, const SlotDraft &b)
{
    if (!sharesAny(a.weekdays, b.weekdays))
        return false;
    if (!(a.start < endOf(b) && b.start < endOf(a)))
        return false;
    return sharesAny(a.zones, b.zones) || sharesAny(a.powers, b.powers) || sharesAny(sourcesOf(a), sourcesOf(b));
}

QStringList overlappingSlots(const SlotDraft &slot, const std::vector<SlotDraft> &others)
{
    QStringList names;
    for (const SlotDraft &other : others)
        if (slotsOverlap(slot, other))
            names << other.name;
    return names;
}

QString sharedOutputs(const SlotDraft &a, const SlotDraft &b)
{
    QStringList parts;
    const auto shared = [&](const QString &kind, const QStringList &x, const QStringList &y) {
        QStringList both;
        for (const QString &id : x)
            if (y.contains(id) && !both.contains(id))
                both << id;
        if (!both.isEmpty())
            parts << kind + both.join(u'、');
    };
    shared(QStringLiteral("分区"), a.zones, b.zones);
    shared(QStringLiteral("电源"), a.powers, b.powers);
    shared(QStringLiteral("音源"), sourcesOf(a), sourcesOf(b));
    return parts.join(u'；');
}

QStringList overlapDetails(const SlotDraft &slot, const std::vector<SlotDraft> &others)
{
    QStringList lines;
    for (const SlotDraft &other : others)
        if (slotsOverlap(slot, other))
            lines << QStringLiteral("“%1” %2-%3（共用%4）").arg(other.name, other.start, other.end, sharedOutputs(slot, other));
    return lines;
}

std::vector<QStringList> overlapsOn(const QString &weekday, const std::vector<SlotDraft> &drafts)
{
    std::vector<SlotDraft> onDay;
    for (const SlotDraft &s : drafts) {
        onDay.push_back(s);
        onDay.back().weekdays = s.weekdays.contains(weekday) ? QStringList{weekday} : QStringList{};
    }
    std::vector<QStringList> names(drafts.size());
    for (std::size_t i = 0; i < onDay.size(); ++i)
        for (std::size_t j = 0; j < onDay.size(); ++j)
            if (i != j && slotsOverlap(onDay[i], onDay[j]))
                names[i] << onDay[j].name;
    return names;
}

} // namespace velmora
