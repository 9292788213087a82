#pragma once

namespace velmora {

// Where the progress of an operation shows: the main window's progress bar.
class ProgressView {
public:
    virtual ~ProgressView() = default;
    virtual int value() const = 0;
    virtual void setValue(int position) = 0;
};

// The view in use, the main window's progress bar (progressbar.h), serves
// many operations as a busy indicator. Without one (tools, tests without a
// main window) the calls do nothing. Not owned; nullptr removes it.
void setProgressView(ProgressView *view);
void setProgress(int position);
void advanceProgress(int step);

} // namespace velmora
