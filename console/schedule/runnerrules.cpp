#include "runnerrules.h"

namespace velmora {

namespace {

constexpr int secondsPerDay = 24 * 3600;

// Two decimal digits at `at`, or -1.
int twoDigits(const QString &text, int at)
{
    const char16_t a = text.at(at).unicode(), b = text.at(at + 1).unicode();
    if (a < u'0' || a > u'9' || b < u'0' || b > u'9')
        return -1;
    return (a - u'0') * 10 + (b - u'0');
}

} // namespace

std::optional<int> slotSeconds(const QString &hhmm)
{
    if (hhmm.size() < 5 || hhmm.at(2) != u':')
        return std::nullopt;
    const int h = twoDigits(hhmm, 0), m = twoDigits(hhmm, 3);
    if (h < 0 || h > 23 || m < 0 || m > 59)
        return std::nullopt;
    return h * 3600 + m * 60;
}

std::optional<int> clockSeconds(const QString &hhmmss)
{
    if (hhmmss.size() < 8 || hhmmss.at(5) != u':')
        return std::nullopt;
    const std::optional<int> hm = slotSeconds(hhmmss);
    const int s = twoDigits(hhmmss, 6);
    if (!hm || s < 0 || s > 59)
        return std::nullopt;
    return *hm + s;
}

TickPlan planTick(int T, const std::vector<MarkedSlot> &rows, int sliceState)
{
    TickPlan plan;
    plan.sliceState = sliceState;
    for (const MarkedSlot &row : rows) {
        const int sinceStart = T - row.start;
        if (sinceStart > 45 && sinceStart < 50) {
            if (plan.sliceState != SliceStarted) {
                plan.orders.push_back({true, row});
                plan.sliceState = SliceStarted;
            }
            plan.goesOn = false;
            return plan;
        }
        const int sinceEnd = T - row.end;
        if (sinceEnd > 0 && sinceEnd < 5) {
            if (plan.sliceState == SliceStopped) {
                plan.goesOn = false;
                return plan;
            }
            plan.orders.push_back({false, row});
            plan.sliceState = SliceStopped;
        }
    }
    return plan;
}

std::optional<MarkedSlot> slotNow(int T, const std::vector<MarkedSlot> &rows)
{
    std::optional<MarkedSlot> now;
    for (const MarkedSlot &row : rows) {
        if (row.start <= T && T < row.end && (!now || row.start > now->start))
            now = row;
    }
    return now;
}

QString slotNowText(const MarkedSlot &slot)
{
    const auto hhmm = [](int seconds) { return QTime::fromMSecsSinceStartOfDay(seconds * 1000).toString(u"HH:mm"); };
    return slot.name + u' ' + hhmm(slot.start) + u'-' + hhmm(slot.end);
}

bool marksOutdated(const QDate &markedOn, const QDateTime &now)
{
    return markedOn.isValid() && markedOn != now.date() && now.time() >= QTime(0, 0, 1);
}

bool shutdownDue(int shutdownAt, const QTime &now)
{
    const double N = now.msecsSinceStartOfDay() / 1000.0;
    double ahead = shutdownAt - N;
    // 00:00:00 and 00:00:01 are reached from the day before.
    if (ahead < 0)
        ahead += secondsPerDay;
    return ahead > 0 && ahead < 2;
}

} // namespace velmora
