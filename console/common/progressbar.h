#pragma once

class QProgressBar;

namespace velmora {

// The main window's QProgressBar as the progress view of progress.h; the
// main window installs it, tests install one of their own. Not owned; the
// view follows the bar's life, and nullptr removes it.
void setProgressBar(QProgressBar *bar);
QProgressBar *progressBar();

} // namespace velmora
