#pragma once

class QProgressBar;

namespace velmora {

// Where the progress of an operation shows: the main window's progress bar.
class ProgressView {
public:
    virtual ~ProgressView() = default;
    virtual int value() const = 0;
    virtual void setValue(int position) = 0;
};

// The main window's progress bar, used by many operations as a busy
// indicator. Without one (tools, tests without a main window) the calls do
// nothing. Not owned; nullptr removes it.
void setProgressView(ProgressView *view);
void setProgress(int position);
void advanceProgress(int step);

// A QProgressBar as the view (in the widgets library, progressbar.cpp).
void setProgressBar(QProgressBar *bar);
QProgressBar *progressBar();

} // namespace velmora
