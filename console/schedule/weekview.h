#pragma once

#include <QString>

namespace velmora {

// What the schedule commands and their windows (editor, deletion) need from
// the week view that shows the program they change: the main window
// implements it and hands it to ScheduleCommands.
class WeekView {
public:
    // Lists program `id` and makes it the shown program.
    virtual void ShowExe(const QString &id) = 0;
    // Marks today's slots of the running program after a change.
    virtual void updateFlag() = 0;
    // The stored weekday name of the tab on screen ("星期日" … "星期六").
    virtual QString visibleWeekday() const = 0;
    // Sets SliceSelected and SelSliceName from the visible tab's selection.
    virtual void fixTimeSlice() = 0;
    // Whether no weekday lists any slot.
    virtual bool listsEmpty() const = 0;

protected:
    ~WeekView() = default;
};

} // namespace velmora
