#include "waitpainter.h"

#include "progress.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace velmora {

namespace {
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A new window is drawn within this of the window manager mapping it.
constexpr auto newWindowEvery = 40ms;
// What an unmapped window uncovered is drawn again within this.
constexpr auto everyWindowEvery = 1s;
// A moving bar and the clock are brought up to date this often.
constexpr auto refreshEvery = 100ms;

std::function<void()> &waitRefresh()
{
    static std::function<void()> r;
    return r;
}

Clock::time_point lastNew{};
Clock::time_point lastAll{};

void paint(QWidget *window)
{
    // Painting waits for the window to be known as mapped, which only its
    // expose event tells; a window the screen does not show yet takes the
    // picture with no harm.
    window->setAttribute(Qt::WA_Mapped);
    // The window's own repaint leaves out scroll areas' viewports.
    for (QWidget *child : window->findChildren<QWidget *>())
        if (child->isVisible())
            child->update();
    window->repaint();
}
} // namespace

void setWaitRefresh(std::function<void()> refresh) { waitRefresh() = std::move(refresh); }

Clock::time_point paintDuringWait()
{
    Clock::time_point now = Clock::now();
    bool refreshing = refreshProgress(now);
    if (waitRefresh()) {
        waitRefresh()();
        refreshing = true;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    now = Clock::now();
    const bool allDue = now - lastAll >= everyWindowEvery;
    const bool newDue = now - lastNew >= newWindowEvery;
    bool anyNew = false;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->isMinimized())
            continue;
        const QWindow *handle = window->windowHandle();
        const bool exposed = handle && handle->isExposed();
        anyNew = anyNew || !exposed;
        if (allDue || (!exposed && newDue))
            paint(window);
    }
    if (allDue)
        lastAll = now;
    if (allDue || newDue)
        lastNew = now;
    Clock::time_point next = lastAll + everyWindowEvery;
    if (anyNew)
        next = std::min(next, lastNew + newWindowEvery);
    if (refreshing)
        next = std::min(next, now + refreshEvery);
    return next;
}

} // namespace velmora
