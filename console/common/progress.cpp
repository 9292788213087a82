#include "progress.h"

#include <QPointer>
#include <QProgressBar>

namespace velmora {

namespace {
QPointer<QProgressBar> &bar()
{
    static QPointer<QProgressBar> b;
    return b;
}
} // namespace

void setProgressBar(QProgressBar *b) { bar() = b; }

QProgressBar *progressBar() { return bar(); }

void setProgress(int position)
{
    if (bar())
        bar()->setValue(position);
}

void advanceProgress(int step)
{
    if (bar())
        bar()->setValue(bar()->value() + step);
}

} // namespace velmora
