#include "desktopwake.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QGuiApplication>
#include <QMetaObject>
#include <QThread>
#include <QtDebug>

// After Qt: Xlib's macros (None, Bool, Status) would clash with its names.
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

namespace velmora {

namespace {
const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");
// A session bus that does not answer soon is left alone for this alarm.
constexpr int kBusTimeoutMs = 2000;
} // namespace

// Lives on the wake's thread; every member is used there only.
struct DesktopScreenWake::Worker : QObject {
    explicit Worker(Options o) : options(std::move(o)) {}

    void wakeX()
    {
        // A connection of its own for each alarm: nothing held across a
        // restart of the X server.
        Display *display = XOpenDisplay(options.display.isEmpty() ? nullptr : options.display.constData());
        if (!display) {
            qWarning("Screen wake: the X display cannot be opened");
            return;
        }
        XResetScreenSaver(display);
        // Only where DPMS is on: forcing a level while it is off is an error
        // (and with it off, DPMS blanks nothing).
        int event = 0, error = 0;
        CARD16 level = 0;
        BOOL enabled = False;
        if (DPMSQueryExtension(display, &event, &error) && DPMSCapable(display)
            && DPMSInfo(display, &level, &enabled) && enabled)
            DPMSForceLevel(display, DPMSModeOn);
        XSync(display, False);
        XCloseDisplay(display);
    }

    QDBusConnection bus() const
    {
        if (options.busAddress.isEmpty())
            return QDBusConnection::sessionBus();
        return QDBusConnection::connectToBus(options.busAddress, QStringLiteral("velmora screen wake"));
    }

    QDBusMessage call(const QString &method, const QVariantList &arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
        message.setArguments(arguments);
        return bus().call(message, QDBus::Block, kBusTimeoutMs);
    }

    void shown()
    {
        if (options.useX)
            wakeX();
        if (!options.useSessionBus || !bus().isConnected())
            return;
        call(QStringLiteral("SimulateUserActivity"));
        if (!inhibited) {
            const QDBusReply<uint> cookie =
                call(QStringLiteral("Inhibit"), {QStringLiteral("velmora"), QStringLiteral("火警报警窗口正在显示")});
            if (cookie.isValid()) {
                inhibited = true;
                this->cookie = cookie.value();
            }
        }
    }

    void hidden()
    {
        if (!inhibited)
            return;
        inhibited = false;
        call(QStringLiteral("UnInhibit"), {cookie});
    }

    Options options;
    bool inhibited = false;
    uint cookie = 0;
};

DesktopScreenWake::DesktopScreenWake(Options options)
    : thread_(std::make_unique<QThread>()), worker_(new Worker(std::move(options)))
{
    thread_->setObjectName(QStringLiteral("screen wake"));
    worker_->moveToThread(thread_.get());
    thread_->start();
}

DesktopScreenWake::~DesktopScreenWake()
{
    // The saver is released before the program ends.
    QMetaObject::invokeMethod(worker_, [w = worker_] { w->hidden(); }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    delete worker_;
}

void DesktopScreenWake::alarmShown()
{
    QMetaObject::invokeMethod(worker_, [w = worker_] { w->shown(); });
}

void DesktopScreenWake::alarmHidden()
{
    QMetaObject::invokeMethod(worker_, [w = worker_] { w->hidden(); });
}

void DesktopScreenWake::settle()
{
    QMetaObject::invokeMethod(worker_, [] {}, Qt::BlockingQueuedConnection);
}

std::unique_ptr<DesktopScreenWake> makeConsoleScreenWake()
{
    DesktopScreenWake::Options options;
    options.useX = QGuiApplication::platformName() == QLatin1String("xcb");
    return std::make_unique<DesktopScreenWake>(options);
}

} // namespace velmora
