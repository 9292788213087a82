#pragma once

#include "slotframe.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace velmora {

class Tdm1;

// The most time slots one program may hold; the host keeps no more.
inline constexpr int kMaxSlotsPerProgram = 80;

// One time slot of a program with all its rows, as the editor builds it and
// the store writes and reads it back.
struct SlotDraft {
    QString program = QStringLiteral("01");
    QString name;
    QString start; // "HH:mm"
    QString end;
    QString loop = QStringLiteral("否"); // "是" or "否"
    QStringList weekdays; // "星期一" …
    QStringList zones; // "001" …
    QStringList powers;
    // Source ID and item number, one row each.
    std::vector<std::pair<QString, QString>> sources;
    // Output "01" … "16" and the source routed to it, one row each.
    std::vector<std::pair<QString, QString>> routing;
    // The PC sound card's songs, in playing order.
    QStringList playlist;
};

// One line of the week view: a slot's main row and its details joined, each
// value followed by ",".
struct SlotListing {
    QString id, name, start, end, loop;
    QString sources; // distinct source IDs, ascending
    QString playlist, zones, powers;
    QStringList weekdays;
};

// A slot marked to play today, its times as stored ("HH:MM").
struct SlotTimes {
    QString id, start, end, loop, name;
};

// Every statement on the slot tables (程序段设置 and its detail tables). All
// writers of slots (the editor, the deletion window, the main window, the
// tools and test fixtures) and the runner's reads go through here.
// Several-row writes are one transaction each.
class SlotStore {
public:
    explicit SlotStore(Tdm1 &dm);
    // On the console's data module, dm1.
    SlotStore();

    // Writes a new slot, marked not running, and returns its ID.
    long long insert(const SlotDraft &slot);
    // The slot with its rows, rows in stored order; an unknown ID gives an
    // empty draft.
    SlotDraft load(long long id);

    // The ID of program `program`'s slot `name` (the lowest if several),
    // empty when there is none.
    QString findId(const QString &program, const QString &name);
    // The program's slot names in name order, and its slot IDs ascending.
    QStringList names(const QString &program);
    QStringList ids(const QString &program);
    int count(const QString &program);
    // The program's slots by start time with their details.
    std::vector<SlotListing> listing(const QString &program);
    // What slot `slotId`'s frame is built from, with every audio source's
    // type and address (SourceStore); an unknown ID gives empty values.
    SlotFrameRows frameRows(const QString &slotId);

    // Removes slot `slotId` with all its rows. A text that is no number
    // still clears the detail rows stored under it.
    void remove(const QString &slotId);
    // Takes weekday `weekday` from slot `slotId` only.
    void removeWeekday(const QString &slotId, const QString &weekday);
    // Removes every slot of the program.
    void clearProgram(const QString &program);
    // Marks today's slots of program `running` (none for empty) as the ones
    // the runner plays; every other slot is unmarked.
    void markToday(const QString &running, const QString &weekday);

    // The runner's reads. The slots marked to play today, by ID.
    std::vector<SlotTimes> marked();
    // The slot's PC sound-card playlist, in stored order.
    QStringList playlist(const QString &slotId);
    // The slot's routing: (output, source) for every output whose source is
    // not "00", in stored order.
    std::vector<std::pair<QString, QString>> routing(const QString &slotId);
    // The slot's zones and power circuits, in stored order.
    QStringList zones(const QString &slotId);
    QStringList powers(const QString &slotId);

private:
    Tdm1 &dm_;
};

} // namespace velmora
