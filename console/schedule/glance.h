#pragma once

#include "runnerrules.h"

#include <QObject>
#include <QString>

#include <optional>

namespace velmora {

// What the main window tells at a glance, as texts: the link to the host,
// who is logged in, the program shown when it is not the running one, the
// slot now playing, and the commands that never reached the host.

// The open line: "主机已连接（COM1）" once the host has been heard on it,
// "串口已打开（COM1，/dev/ttyS0）" before. The host sends nothing but alarm
// frames, so a frame naming an input is the only proof that it is there.
QString linkText(int port, const QString &device, bool hostHeard);
QString linkToolTip(const QString &device, bool hostHeard);
// "当前用户：张三（管理员）", or "未登录".
QString userText(const QString &user, const QString &power);
// For the program entry shown ("02:午间"): "正在查看 02:午间（未运行）" while
// it is not the running program, empty while it is.
QString shownProgramText(const QString &shownEntry, const QString &shownId, const QString &runningId);
// "正在播放：早操 08:20-08:40", or "当前没有时间段在播放".
QString slotNowLabel(const std::optional<MarkedSlot> &slot);

// What a command does, for the operator: "开分区" for "H005", "停止程序"
// for "D00"; empty for a letter the console does not send.
QString commandName(const QString &command);
// The command as the operator reads it: "开分区 H005"; a long one (a slot
// frame) cut after its first characters.
QString commandShown(const QString &command);

// Every command SendText drops, for as long as this lives (one at a time):
// one row in the operation log each ("命令未送到主机（串口未打开）：开分区
// H005"), and the operator's text by dropped(). Main thread only.
class DroppedCommands : public QObject {
    Q_OBJECT
public:
    explicit DroppedCommands(QObject *parent = nullptr);
    ~DroppedCommands() override;

    // Dropped since the count was last cleared.
    int count() const { return count_; }
    void clearCount() { count_ = 0; }

    // A drop as SendText reports it (setDroppedCommandHandler).
    void commandDropped(const QString &command, const QString &why);

signals:
    // `notice`: "开分区 H005 没有送到主机：串口未打开。…"; `why`: the
    // port's own text, possibly empty.
    void dropped(const QString &notice, const QString &why);

private:
    int count_ = 0;
};

} // namespace velmora
