#include "inputgate.h"

#include "mainthread.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace velmora {

namespace {

bool isMouse(QEvent::Type t)
{
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return true;
    default:
        return false;
    }
}

// What the operator does, and what runs on its own: held back.
bool isHeldBack(QEvent::Type t)
{
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
    case QEvent::Close:
    case QEvent::Quit:
    case QEvent::Timer:
    case QEvent::SockAct:
    case QEvent::SockClose:
        return true;
    default:
        return false;
    }
}

class Gate : public QObject {
public:
    explicit Gate(QWidget *target) : target_(target) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        if (isMouse(t)) {
            // The window system hands a click to the window, which hands
            // it on to the widget under the pointer.
            const bool ours = target_ && (watched == target_ || watched == target_->window()->windowHandle());
            return !ours || !target_->isEnabled() || !target_->isVisible();
        }
        return isHeldBack(t);
    }

private:
    QPointer<QWidget> target_;
};

} // namespace

void letThroughClicksOn(QWidget *target)
{
    const MainThreadHold hold;
    Gate gate(target);
    qApp->installEventFilter(&gate);
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
    qApp->removeEventFilter(&gate);
}

} // namespace velmora
