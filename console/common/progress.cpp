#include "progress.h"

namespace velmora {

namespace {
ProgressView *&view()
{
    static ProgressView *v = nullptr;
    return v;
}
} // namespace

void setProgressView(ProgressView *v) { view() = v; }

void setProgress(int position)
{
    if (view())
        view()->setValue(position);
}

void advanceProgress(int step)
{
    if (view())
        view()->setValue(view()->value() + step);
}

} // namespace velmora
