#pragma once

#include <QString>

namespace velmora {

// What the slot windows (editor, deletion) need from the week view that shows
// the program they change: the main window implements it and parents them.
class WeekView {
public:
    // Lists program `id` and makes it the shown program.
    virtual void ShowExe(const QString &id) = 0;
    // Marks today's slots of the running program after a change.
    virtual void updateFlag() = 0;
    // The weekday tab on screen: 0 Sunday … 6 Saturday.
    virtual int visibleTab() const = 0;

protected:
    ~WeekView() = default;
};

} // namespace velmora
