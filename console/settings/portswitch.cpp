#include "portswitch.h"

#include "common/settings.h"
#include "hostlink/hostlink.h"
#include "hostlink/mscomm.h"
#include "hostlink/serialdevices.h"

#include <exception>
#include <map>

namespace velmora {

namespace {
// Why each COM number last failed to open in 修改, until it opens: the tab
// must not call a device that was just refused "已连接".
std::map<int, QString> &lastFailures()
{
    static std::map<int, QString> failures;
    return failures;
}
} // namespace

bool switchCommPort(int port, QString *failure)
{
    TMSComm *p = commPort();
    if (!p)
        return false;
    const bool wasOpen = p->PortOpen();
    const bool wasWanted = p->PortWanted();
    const int oldPort = p->CommPort();
    QString why;
    try {
        p->setPortOpen(false);
        p->setCommPort(port);
        p->setInputLen(0);
        p->setPortOpen(true);
        lastFailures().erase(port);
        // As after a re-plug: the host gets the time and the running
        // program again (once the settings window lets go).
        emit p->reopened();
        return true;
    } catch (const SerialError &e) {
        why = e.operatorText();
    } catch (const std::exception &) {
    }
    lastFailures()[port] = why.isEmpty() ? QStringLiteral("打开失败") : why;
    if (failure)
        *failure = why;
    try {
        p->setPortOpen(false);
        p->setCommPort(oldPort);
        // Failing here leaves the old port wanted: it is tried again every
        // few seconds, as before the change.
        if (wasOpen || wasWanted)
            p->setPortOpen(true);
    } catch (const std::exception &) {
    }
    return false;
}

bool commPortOpen()
{
    const TMSComm *p = commPort();
    return p && p->PortOpen();
}

QString comMappingText(int port)
{
    const ComMapping mapping = comMapping(port);
    const SerialDevice device = describeSerialDevice(mapping.device);
    // A stable name or another link says which line it is now.
    QString state = deviceStateText(device, true);
    if (lastFailures().count(port) && device.state == SerialDevice::State::Present)
        state.replace(QStringLiteral("已连接"), QStringLiteral("设备存在，但刚才打开失败"));
    QString text = QStringLiteral("COM%1：%2%3").arg(port).arg(mapping.device, state);
    if (mapping.source == ComMapping::Source::Environment)
        text += QStringLiteral(" 由环境变量 VELMORA_COM%1 指定").arg(port);
    return text;
}

bool useComDevice(int port, const QString &device, QString *failure)
{
    storeComDevice(port, device);
    const TMSComm *p = commPort();
    if (!p || p->CommPort() != port || !(p->PortOpen() || p->PortWanted()))
        return true;
    return switchCommPort(port, failure);
}

LineCheck checkLine()
{
    TMSComm *p = commPort();
    if (!p || !p->PortOpen()) {
        QString text = QStringLiteral("线路检测失败：串口没有打开，对时命令没有发出。");
        if (p && !p->FailureText().isEmpty())
            text += u'\n' + p->FailureText();
        return {false, text};
    }
    const int port = p->CommPort();
    const QString device = p->DevicePath();
    if (SyncTime())
        return {true, QStringLiteral("线路检测：对时命令“T”已写入 COM%1（%2），设备接受了写入。"
                                     "主机不回答这个命令，请在主机上核对时间。")
                          .arg(port)
                          .arg(device)};
    return {false, QStringLiteral("线路检测失败：对时命令没有写入 COM%1（%2）。\n").arg(port).arg(device) + p->FailureText()};
}

} // namespace velmora
