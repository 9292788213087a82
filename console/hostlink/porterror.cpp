#include "porterror.h"

#include "common/account.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// "crw-rw----", as ls shows it.
QString modeText(mode_t mode)
{
    QString s = S_ISCHR(mode) ? QStringLiteral("c") : S_ISDIR(mode) ? QStringLiteral("d") : QStringLiteral("-");
    const char *rwx = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i)
        s += (mode & (0400 >> i)) ? QChar::fromLatin1(rwx[i]) : u'-';
    return s;
}

QString groupName(gid_t gid)
{
    if (const struct group *g = ::getgrgid(gid))
        return QString::fromLocal8Bit(g->gr_name);
    return QString::number(gid);
}

bool processHasGroup(gid_t gid)
{
    if (::getegid() == gid)
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = ::getgroups(count, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[static_cast<size_t>(i)] == gid)
            return true;
    return false;
}

// Whether the group database lists the user in the group (as the next login
// will see it).
bool listedInGroup(uid_t uid, gid_t gid)
{
    const passwd *pw = ::getpwuid(uid);
    if (!pw)
        return false;
    const QByteArray name(pw->pw_name);
    const gid_t primary = pw->pw_gid;
    if (primary == gid)
        return true;
    int count = 64;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    if (::getgrouplist(name.constData(), primary, groups.data(), &count) < 0) {
        groups.resize(static_cast<size_t>(count));
        if (::getgrouplist(name.constData(), primary, groups.data(), &count) < 0)
            return false;
    }
    for (int i = 0; i < count; ++i)
        if (groups[static_cast<size_t>(i)] == gid)
            return true;
    return false;
}

// The programs that have the device open, as far as this user may see.
QString holderOf(const QString &device)
{
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty())
        return {};
    QStringList holders;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        bool numeric = false;
        pid.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QString fdFolder = QStringLiteral("/proc/%1/fd").arg(pid);
        const QStringList fds = QDir(fdFolder).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &fd : fds) {
            if (QFile::symLinkTarget(fdFolder + u'/' + fd) != target)
                continue;
            QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
            QString name = comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
            if (pid.toLongLong() == ::getpid())
                name = QStringLiteral("本程序");
            holders << QStringLiteral("%1，进程 %2").arg(name, pid);
            break;
        }
    }
    return holders.join(QStringLiteral("；"));
}

QString comAndDevice(const PortFailure &f) { return QStringLiteral("COM%1 的设备 %2").arg(f.port).arg(f.device); }

QString deviceAndCom(const PortFailure &f) { return QStringLiteral("串口 %1（COM%2）").arg(f.device).arg(f.port); }

const QString kChooseAgain = QStringLiteral("请在“基本设置”的“串口选择”中重新选择设备。");

QString rightsText(const PortFailure &f)
{
    const QString device = deviceAndCom(f);
    if (!f.deviceKnown)
        return QStringLiteral("打开串口失败：当前用户没有访问%1的权限（%2）。").arg(device, systemText(f.error));
    const QString shown = QStringLiteral("%1 %2:%3").arg(f.mode, f.owner, f.group);
    if (f.groupMayUse && !f.groupIsRoot) {
        if (f.inGroupNow)
            return QStringLiteral("打开串口失败：系统拒绝当前用户 %1 使用%2（%3），虽然 %1 在 %4 组中：%5。")
                .arg(f.user, device, shown, f.group, systemText(f.error));
        if (f.inGroupListed)
            return QStringLiteral("打开串口失败：当前用户 %1 已加入 %2 组，但这次登录是在加入之前开始的，"
                                  "所以还不能使用%3。请注销后重新登录。")
                .arg(f.user, f.group, device);
        return QStringLiteral("打开串口失败：当前用户 %1 没有使用%2的权限：该设备属于 %3 组（%4），%1 不在该组中。"
                              "请让管理员执行 sudo adduser %1 %3，然后注销后重新登录。")
            .arg(f.user, device, f.group, shown);
    }
    if (f.ownerIsRoot)
        return QStringLiteral("打开串口失败：%1只有 root 才能打开（%2）。"
                              "请让管理员修改该设备的权限，例如用 udev 规则把它交给 dialout 组。")
            .arg(device, shown);
    return QStringLiteral("打开串口失败：%1只有用户 %2 才能打开（%3）。请让管理员修改该设备的权限。")
        .arg(device, f.owner, shown);
}

} // namespace

PortFailure examinePortFailure(int port, const QString &device, PortFailure::Step step, int error)
{
    PortFailure f;
    f.port = port;
    f.device = device;
    f.step = step;
    f.error = error;
    const QString name = QFileInfo(QFileInfo(device).canonicalFilePath()).fileName();
    f.builtInPort = name.startsWith(QLatin1String("ttyS"));
    if (step == PortFailure::Step::Lock || (step == PortFailure::Step::Open && error == EBUSY))
        f.holder = holderOf(device);
    if (step == PortFailure::Step::Open && (error == EACCES || error == EPERM)) {
        f.user = userName(::getuid());
        struct stat st {};
        if (::stat(QFile::encodeName(device).constData(), &st) == 0) {
            f.deviceKnown = true;
            f.mode = modeText(st.st_mode);
            f.owner = userName(st.st_uid);
            f.ownerIsRoot = st.st_uid == 0;
            f.group = groupName(st.st_gid);
            f.groupIsRoot = st.st_gid == 0;
            f.groupMayUse = (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
            f.inGroupNow = processHasGroup(st.st_gid);
            f.inGroupListed = listedInGroup(::getuid(), st.st_gid);
        }
    }
    return f;
}

QString portFailureText(const PortFailure &f)
{
    switch (f.step) {
    case PortFailure::Step::NotSerial:
        return QStringLiteral("打开串口失败：%1不是串口。").arg(comAndDevice(f)) + kChooseAgain;
    case PortFailure::Step::Lock:
        break;
    case PortFailure::Step::Setup:
        if (f.builtInPort && (f.error == EIO || f.error == ENXIO || f.error == ENODEV))
            return QStringLiteral("打开串口失败：%1没有应答，这台电脑上可能没有这个串口。").arg(deviceAndCom(f))
                + kChooseAgain;
        return QStringLiteral("打开串口失败：%1不接受 9600 波特、8 位数据、无校验、1 位停止位的设置：%2。")
            .arg(deviceAndCom(f), systemText(f.error));
    case PortFailure::Step::Open:
        switch (f.error) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return QStringLiteral("打开串口失败：%1不存在。请检查串口线或 USB 串口适配器是否插好，"
                                  "或在“基本设置”的“串口选择”中重新选择设备。")
                .arg(comAndDevice(f));
        case ENOTDIR:
        case EISDIR:
            return QStringLiteral("打开串口失败：%1不是串口。").arg(comAndDevice(f)) + kChooseAgain;
        case EACCES:
        case EPERM:
            return rightsText(f);
        case EBUSY:
            break;
        default:
            return QStringLiteral("打开串口失败：%1无法打开：%2。").arg(deviceAndCom(f), systemText(f.error));
        }
        break;
    }
    if (f.holder.isEmpty())
        return QStringLiteral("打开串口失败：%1正被其他程序使用。请关闭该程序后再试。").arg(deviceAndCom(f));
    return QStringLiteral("打开串口失败：%1正被其他程序使用（%2）。请关闭该程序后再试。").arg(deviceAndCom(f), f.holder);
}

std::optional<int> storedPortNumber(const QString &stored)
{
    bool ok = false;
    const long long number = stored.trimmed().toLongLong(&ok);
    if (!ok || number < 1 || number > 4)
        return std::nullopt;
    return static_cast<int>(number);
}

QString storedPortText(const QString &stored)
{
    // A damaged value is named, not spilled over the whole message.
    constexpr int shownLength = 20;
    QString shown = stored.left(shownLength);
    for (QChar &c : shown)
        if (!c.isPrint())
            c = u'?';
    if (stored.size() > shownLength)
        shown += u'…';
    bool numeric = false;
    stored.trimmed().toLongLong(&numeric);
    const QString why = numeric ? QStringLiteral("不是可用的串口号") : QStringLiteral("不是数字");
    return QStringLiteral("打开串口失败：基本设置中保存的串口“%1”%2（只能是 1 到 4，即 COM1 到 COM4），"
                          "所以没有打开任何串口设备。请在“基本设置”的“串口选择”中重新选择串口。")
        .arg(shown, why);
}

QString lineLostText(int port, const QString &device)
{
    return QStringLiteral("串口 %1（COM%2）的连接已断开，正在重试。").arg(device).arg(port);
}

QString writeFailedText(int port, const QString &device, int error)
{
    return QStringLiteral("写入串口 %1（COM%2）失败：%3。").arg(device).arg(port).arg(systemText(error));
}

} // namespace velmora
