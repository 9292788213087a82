#include "shutdown.h"

#include "common/dialogs.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QMetaObject>
#include <QThread>

#include <atomic>

namespace velmora {

namespace {

LogindShutdown systemBus;
std::atomic<Shutdown *> current{&systemBus};

const QString logindService = QStringLiteral("org.freedesktop.login1");
// logind's answer to a second request while the first one is carried out.
const QString alreadyInProgress = QStringLiteral("org.freedesktop.login1.OperationInProgress");

// A slow logind must not hold the request for D-Bus's default 25 s.
constexpr int callTimeoutMs = 5000;

PowerOffResult callPowerOff(QDBusConnection bus)
{
    if (!bus.isConnected())
        return PowerOffResult::BusUnreachable;
    QDBusMessage call = QDBusMessage::createMethodCall(logindService, QStringLiteral("/org/freedesktop/login1"),
                                                       QStringLiteral("org.freedesktop.login1.Manager"),
                                                       QStringLiteral("PowerOff"));
    // Not interactive: no password question, nobody asked.
    call << false;
    QDBusPendingCall pending = bus.asyncCall(call, callTimeoutMs);
    pending.waitForFinished();
    if (!pending.isError())
        return PowerOffResult::Done;
    const QDBusError error = pending.error();
    if (error.name() == alreadyInProgress)
        return PowerOffResult::Done;
    switch (error.type()) {
    case QDBusError::Disconnected:
        return PowerOffResult::BusUnreachable;
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
        return PowerOffResult::NoLogind;
    default:
        return PowerOffResult::Refused;
    }
}

} // namespace

Shutdown &shutdown() { return *current.load(); }

void setShutdown(Shutdown *s) { current.store(s ? s : &systemBus); }

LogindShutdown::LogindShutdown(QString address) : address_(std::move(address)) {}

LogindShutdown::~LogindShutdown()
{
    for (const auto &call : calls_)
        call->wait();
}

void LogindShutdown::powerOff(Done done)
{
    std::erase_if(calls_, [](const std::unique_ptr<QThread> &call) { return call->isFinished(); });
    const QString address = address_;
    // The answer goes to the main thread's event loop; it is dropped when
    // the program has ended meanwhile.
    QObject *const answerTo = QCoreApplication::instance();
    std::unique_ptr<QThread> call(QThread::create([address, answerTo, done = std::move(done)] {
        // One connection per bus for the whole run, as the system bus has.
        const PowerOffResult result =
            callPowerOff(address.isEmpty() ? QDBusConnection::systemBus()
                                           : QDBusConnection::connectToBus(address, "velmora-shutdown " + address));
        if (answerTo && done)
            QMetaObject::invokeMethod(answerTo, [done, result] { done(result); }, Qt::QueuedConnection);
    }));
    call->setObjectName(QStringLiteral("PowerOff"));
    call->start();
    calls_.push_back(std::move(call));
}

void ShutdownPC()
{
    shutdown().powerOff([](PowerOffResult result) {
        QString title;
        switch (result) {
        case PowerOffResult::Done:
            return;
        case PowerOffResult::BusUnreachable:
            title = QStringLiteral("OpenProcessToken() Failed");
            break;
        case PowerOffResult::NoLogind:
            title = QStringLiteral("LookupPrivilegeValue() Failed");
            break;
        case PowerOffResult::Refused:
            title = QStringLiteral("AdjustTokenPrivileges() Failed");
            break;
        }
        dialogs().message({title, QStringLiteral("Exit Error"), Icon::None, Buttons::Ok, Answer::Ok});
    });
}

} // namespace velmora
