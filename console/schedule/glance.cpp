#include "glance.h"

#include "hostlink/hostlink.h"
#include "users/operationlogstore.h"

#include <QtDebug>

#include <exception>

namespace velmora {

namespace {

// Longer commands (slot frames) are cut in texts: their start names them.
constexpr int shownCommandLength = 16;

} // namespace

QString linkText(int port, const QString &device, bool hostHeard)
{
    if (hostHeard)
        return QStringLiteral("主机已连接（COM%1）").arg(port);
    return QStringLiteral("串口已打开（COM%1，%2）").arg(port).arg(device);
}

QString linkToolTip(const QString &device, bool hostHeard)
{
    if (hostHeard)
        return device + QStringLiteral("：已收到主机的报警信号。");
    return device + QStringLiteral("：串口已打开，但还没有收到主机的信号。主机只在报警时发送信号，"
                                   "所以收到主机的第一个报警信号之前，无法确认主机已连接。");
}

QString userText(const QString &user, const QString &power)
{
    if (user.isEmpty())
        return QStringLiteral("未登录");
    return QStringLiteral("当前用户：%1（%2）").arg(user, power);
}

QString shownProgramText(const QString &shownEntry, const QString &shownId, const QString &runningId)
{
    if (shownId.isEmpty() || shownId == runningId)
        return {};
    return QStringLiteral("正在查看 %1（未运行）").arg(shownEntry);
}

QString slotNowLabel(const std::optional<MarkedSlot> &slot)
{
    if (!slot)
        return QStringLiteral("当前没有时间段在播放");
    return QStringLiteral("正在播放：") + slotNowText(*slot);
}

QString commandName(const QString &command)
{
    if (command.isEmpty())
        return {};
    switch (command.at(0).unicode()) {
    case u'H': return QStringLiteral("开分区");
    case u'I': return QStringLiteral("关分区");
    case u'Q': return QStringLiteral("打开全部分区");
    case u'Z': return QStringLiteral("关闭全部分区");
    case u'E': return QStringLiteral("打开全部电源");
    case u'N': return QStringLiteral("关闭全部电源");
    case u'L': return QStringLiteral("呼叫分区");
    case u'K': return QStringLiteral("全区呼叫");
    case u'M': return QStringLiteral("结束呼叫");
    case u'C': return QStringLiteral("开监听");
    case u'G': return QStringLiteral("关监听");
    case u'J': return QStringLiteral("通道切换");
    case u'A': return QStringLiteral("音量调节");
    case u'P': return QStringLiteral("即时广播");
    case u'S': return QStringLiteral("设置报警模式");
    case u'D': return command == QStringLiteral("D00") ? QStringLiteral("停止程序") : QStringLiteral("运行程序");
    case u'F': return QStringLiteral("清空主机程序");
    case u'B': return QStringLiteral("下载时间段");
    case u'X': return QStringLiteral("全部停止");
    case u'T': return QStringLiteral("时间同步");
    default: return {};
    }
}

QString commandShown(const QString &command)
{
    const QString text = command.size() > shownCommandLength ? command.left(shownCommandLength) + u'…' : command;
    const QString name = commandName(command);
    return name.isEmpty() ? text : name + u' ' + text;
}

DroppedCommands::DroppedCommands(QObject *parent) : QObject(parent)
{
    setDroppedCommandHandler([this](const QString &command, const QString &why) { commandDropped(command, why); });
}

DroppedCommands::~DroppedCommands() { setDroppedCommandHandler(nullptr); }

void DroppedCommands::commandDropped(const QString &command, const QString &why)
{
    ++count_;
    const QString shown = commandShown(command);
    // The log keeps the short cause; the port's own text can be long.
    try {
        OperationLogStore().LogOperation(QStringLiteral("命令未送到主机（串口未打开）：") + shown);
    } catch (const std::exception &e) {
        // The send goes on as it would have: the operator is still told.
        qWarning().noquote() << "A dropped command was not logged:" << e.what();
    }
    emit dropped(shown + QStringLiteral(" 没有送到主机：串口未打开。请检查串口连接，连接恢复后重新操作。"), why);
}

} // namespace velmora
