#include "progress.h"

#include <algorithm>

namespace velmora {

namespace {
using Clock = std::chrono::steady_clock;

ProgressView *&view()
{
    static ProgressView *v = nullptr;
    return v;
}

// The move the waits carry out, if any.
struct Move {
    bool active = false;
    int from = 0;
    int to = 0;
    Clock::time_point start{};
    Clock::duration length{};
};

Move &move()
{
    static Move m;
    return m;
}
} // namespace

void setProgressView(ProgressView *v)
{
    view() = v;
    move().active = false;
}

void setProgress(int position)
{
    move().active = false;
    if (view())
        view()->setValue(position);
}

void advanceProgress(int step)
{
    move().active = false;
    if (view())
        view()->setValue(view()->value() + step);
}

void setProgressText(const QString &text)
{
    if (view())
        view()->setText(text);
}

void moveProgress(int to, int ms)
{
    if (!view())
        return;
    move() = {true, view()->value(), to, Clock::now(), std::chrono::milliseconds(std::max(ms, 1))};
}

bool refreshProgress(Clock::time_point now)
{
    Move &m = move();
    if (!m.active || !view())
        return false;
    const double done = std::clamp(std::chrono::duration<double>(now - m.start) / m.length, 0.0, 1.0);
    const int position = m.from + static_cast<int>((m.to - m.from) * done);
    if (view()->value() != position)
        view()->setValue(position);
    if (done >= 1.0)
        m.active = false;
    return true;
}

ShownProgress::ShownProgress(const QString &text, int maximum)
{
    if (view())
        view()->setMaximum(maximum);
    if (!text.isEmpty())
        setProgressText(text);
}

ShownProgress::~ShownProgress()
{
    setProgressText({});
    setProgress(0);
    if (view())
        view()->setMaximum(100);
}

} // namespace velmora
