#pragma once

#include <QString>

class QWidget;

namespace velmora {

// A short notice inside `window`, along its bottom edge, for a few seconds:
// it takes no input and no focus, blocks nothing and, being part of that
// window, never covers another window (the alarm window included). A new
// notice replaces the one showing. Main thread only.
void showToast(QWidget *window, const QString &text);

} // namespace velmora
