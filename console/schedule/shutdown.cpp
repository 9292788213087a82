#include "shutdown.h"

#include "common/dialogs.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>

#include <atomic>

namespace velmora {

namespace {

LogindShutdown systemBus;
std::atomic<Shutdown *> current{&systemBus};

const QString logindService = QStringLiteral("org.freedesktop.login1");

// A slow logind must not hold the console for D-Bus's default 25 s.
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
    const QDBusMessage reply = bus.call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ErrorMessage)
        return PowerOffResult::Done;
    switch (QDBusError(reply).type()) {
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

PowerOffResult LogindShutdown::powerOff()
{
    if (address_.isEmpty())
        return callPowerOff(QDBusConnection::systemBus());
    // One connection per bus for the whole run, as the system bus has.
    return callPowerOff(QDBusConnection::connectToBus(address_, QStringLiteral("velmora-shutdown ") + address_));
}

void ShutdownPC()
{
    QString title;
    switch (shutdown().powerOff()) {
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
}

} // namespace velmora
