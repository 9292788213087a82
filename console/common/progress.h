#pragma once

class QProgressBar;

namespace velmora {

// The main window's progress bar, used by many operations as a busy
// indicator. Without one (tools, tests without a main window) the calls do
// nothing.
void setProgressBar(QProgressBar *bar);
QProgressBar *progressBar();
void setProgress(int position);
void advanceProgress(int step);

} // namespace velmora
