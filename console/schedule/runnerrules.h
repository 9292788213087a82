#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>
#include <vector>

namespace velmora {

// The timing rules of the schedule runner, without database or windows.

// SliceState: what the runner did last.
enum SliceStates : int {
    SliceStopped = 0,  // the last thing done was a stop
    SliceStarted = 1,  // a slot was started and not yet stopped
    SliceUnknown = 2,  // the marks were just renewed
};

// A marked slot of today as the tick sees it: times in seconds of the day.
struct MarkedSlot {
    QString id;
    int start = 0;
    int end = 0;
    QString loop;
    QString name;

    bool operator==(const MarkedSlot &) const = default;
};

// Seconds of the day of a stored "HH:MM" (hour at characters 1-2, minute at
// 4-5); nothing when the text is not such a time.
std::optional<int> slotSeconds(const QString &hhmm);
// Seconds of the day of a stored "HH:MM:SS"; nothing when it is not one.
std::optional<int> clockSeconds(const QString &hhmmss);

// What one tick does with the marked slots.
struct TickPlan {
    struct Order {
        bool start = false;  // a start worker; otherwise a stop worker
        MarkedSlot slot;
    };
    // Workers to create, in this order.
    std::vector<Order> orders;
    int sliceState = SliceStopped;
    // False when the walk ended the tick: the day's renewal waits.
    bool goesOn = true;
};

// Walks the rows in order at T seconds of the day. A start is due when
// 45 < T - start < 50, a stop when 0 < T - end < 5. A start while started (1)
// and a stop while stopped (0) end the tick; a start also ends it.
TickPlan planTick(int T, const std::vector<MarkedSlot> &rows, int sliceState);

// The slot the host plays at T seconds of the day: of the marked slots whose
// time holds T (start included, end not), the one begun last, the first in
// row order among equals; nothing between slots.
std::optional<MarkedSlot> slotNow(int T, const std::vector<MarkedSlot> &rows);

// "早操 08:20-08:40".
QString slotNowText(const MarkedSlot &slot);

// Whether the marks made for `markedOn` are due for renewal at `now`: on the
// first tick of another day from 00:00:01 on (the tick of 00:00:00 still
// stops what ended at midnight of the marked day), also when that tick is
// late. Marks never made (an invalid date) are left to start-up.
bool marksOutdated(const QDate &markedOn, const QDateTime &now);

// The shutdown is due in the last two seconds before the set time
// (0 < X - N < 2, N with the fraction of the second), also when those two
// seconds lie before midnight.
bool shutdownDue(int shutdownAt, const QTime &now);

} // namespace velmora
