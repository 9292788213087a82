#pragma once

#include <QString>

#include <chrono>

namespace velmora {

// Where the progress of an operation shows: the main window's progress bar.
class ProgressView {
public:
    virtual ~ProgressView() = default;
    virtual int value() const = 0;
    virtual void setValue(int position) = 0;
    // What the operation is at ("第 2/16 个程序"); empty shows none.
    virtual void setText(const QString &text) { (void)text; }
    // The position of a full bar: 100 unless an operation needs finer steps.
    virtual void setMaximum(int maximum) { (void)maximum; }
};

// The view in use, the main window's progress bar (progressbar.h), serves
// many operations as a busy indicator. Without one (tools, tests without a
// main window) the calls do nothing. Not owned; nullptr removes it.
//
// Threads: main thread only, like the bar.
void setProgressView(ProgressView *view);
void setProgress(int position);
void advanceProgress(int step);
void setProgressText(const QString &text);

// A wait does not run the event loop, so a bar set before it would stand
// still for its whole length. This has the next `ms` move the bar from where
// it stands to `to`: the main thread's waits move it as they repaint
// (refreshProgress). setProgress and advanceProgress end the move.
void moveProgress(int to, int ms);
// Puts a moving bar where it stands at `now`; false when none moves.
bool refreshProgress(std::chrono::steady_clock::time_point now);

// An operation that shows it is working: its text on the bar (and a busy
// pointer) while it lasts, and a full bar at `maximum`; at its end the text
// goes and the bar is back at 0 of 100.
class ShownProgress {
public:
    explicit ShownProgress(const QString &text, int maximum = 100);
    ~ShownProgress();
    ShownProgress(const ShownProgress &) = delete;
    ShownProgress &operator=(const ShownProgress &) = delete;
};

} // namespace velmora
