#include "serialdevices.h"

#include "common/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

const QRegularExpression kLineName(QStringLiteral("^tty(S|USB|ACM|AMA|XRUSB|CH341USB)[0-9]+$"));

QString readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(4096)).trimmed();
}

// The kernel's line name behind a chain of links (ttyUSB0 for
// serial/by-id/usb-…, for a link named ttyUSB0, or for /dev/ttyUSB0).
QString lineName(const QString &path)
{
    QString current = path;
    for (int depth = 0; depth < 16; ++depth) {
        const QFileInfo info(current);
        if (kLineName.match(info.fileName()).hasMatch())
            return info.fileName();
        if (!info.isSymLink())
            break;
        current = info.symLinkTarget();
    }
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QString() : QFileInfo(canonical).fileName();
}

QString sysTty(const QString &name) { return SysFolder() + QStringLiteral("class/tty/") + name; }

// Maker and model from the USB device above the line in sysfs.
QString sysDescription(const QString &name)
{
    if (name.isEmpty())
        return {};
    QString dir = QFileInfo(sysTty(name) + QStringLiteral("/device")).canonicalFilePath();
    for (int up = 0; up < 5 && !dir.isEmpty() && dir != QLatin1String("/"); ++up) {
        const QString product = readSmallFile(dir + QStringLiteral("/product"));
        const QString maker = readSmallFile(dir + QStringLiteral("/manufacturer"));
        if (!product.isEmpty() || !maker.isEmpty()) {
            if (product.isEmpty())
                return maker;
            if (maker.isEmpty() || product.startsWith(maker, Qt::CaseInsensitive))
                return product;
            return maker + u' ' + product;
        }
        dir = QFileInfo(dir).path();
    }
    return {};
}

// "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0" to "FTDI FT232R USB UART A50285BI".
QString byIdDescription(const QString &stableName)
{
    QString n = QFileInfo(stableName).fileName();
    n.remove(QRegularExpression(QStringLiteral("^(usb|pci|platform)-")));
    n.remove(QRegularExpression(QStringLiteral("-if[0-9]+(-port[0-9]+)?$")));
    return n.replace(u'_', u' ').trimmed();
}

// A built-in port with a chip behind it: the system's UART type is not 0
// (unknown). Without that information the line is asked itself.
bool builtInAnswers(const QString &path, const QString &name)
{
    const QString type = readSmallFile(sysTty(name) + QStringLiteral("/type"));
    if (!type.isEmpty())
        return type != QLatin1String("0");
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == EBUSY || errno == EACCES;
    bool answers = ::isatty(fd) == 1;
    serial_struct serial{};
    if (answers && ::ioctl(fd, TIOCGSERIAL, &serial) == 0)
        answers = serial.type != PORT_UNKNOWN;
    ::close(fd);
    return answers;
}

struct StableLink {
    QString link;
    QString target; // canonical
};

std::vector<StableLink> stableLinks()
{
    std::vector<StableLink> links;
    const QString folder = DeviceFolder() + QStringLiteral("serial/by-id/");
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &n : names) {
        const QString target = QFileInfo(folder + n).canonicalFilePath();
        if (!target.isEmpty())
            links.push_back({folder + n, target});
    }
    return links;
}

SerialDevice describe(const QString &path, const std::vector<StableLink> &links)
{
    SerialDevice d;
    d.path = path;
    d.name = lineName(path);
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (QFileInfo(path).absolutePath() + u'/' == DeviceFolder() + QStringLiteral("serial/by-id/"))
        d.stableName = path;
    for (const StableLink &l : links)
        if (d.stableName.isEmpty() && !canonical.isEmpty() && l.target == canonical)
            d.stableName = l.link;

    struct stat st {};
    if (canonical.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        d.state = SerialDevice::State::Missing;
    else if (!S_ISCHR(st.st_mode))
        d.state = SerialDevice::State::NotSerial;
    else if (d.name.startsWith(QLatin1String("ttyS")) && !builtInAnswers(path, d.name))
        d.state = SerialDevice::State::NoAnswer;
    else
        d.state = SerialDevice::State::Present;

    d.description = sysDescription(d.name);
    if (d.description.isEmpty() && !d.stableName.isEmpty())
        d.description = byIdDescription(d.stableName);
    if (d.description.isEmpty()) {
        if (d.name.startsWith(QLatin1String("ttyS")))
            d.description = QStringLiteral("主板串口");
        else if (d.name.startsWith(QLatin1String("ttyUSB")) || d.name.startsWith(QLatin1String("ttyACM")))
            d.description = QStringLiteral("USB 串口");
        else if (canonical.startsWith(QLatin1String("/dev/pts/")))
            d.description = QStringLiteral("伪终端");
    }
    return d;
}

// ttyS2 before ttyS10.
bool byName(const SerialDevice &a, const SerialDevice &b)
{
    static const QRegularExpression split(QStringLiteral("^(.*?)([0-9]*)$"));
    const auto ma = split.match(a.name), mb = split.match(b.name);
    if (ma.captured(1) != mb.captured(1))
        return ma.captured(1) < mb.captured(1);
    return ma.captured(2).toInt() < mb.captured(2).toInt();
}

} // namespace

SerialDevice describeSerialDevice(const QString &path) { return describe(path, stableLinks()); }

std::vector<SerialDevice> listSerialDevices(const QStringList &alsoPaths)
{
    const std::vector<StableLink> links = stableLinks();
    std::vector<SerialDevice> builtIn, adapters, others;
    QStringList seen;
    const auto add = [&](const SerialDevice &d) {
        const QString canonical = QFileInfo(d.path).canonicalFilePath();
        if (d.state != SerialDevice::State::Present || seen.contains(canonical))
            return;
        seen << canonical;
        if (d.name.startsWith(QLatin1String("ttyS")))
            builtIn.push_back(d);
        else if (kLineName.match(d.name).hasMatch())
            adapters.push_back(d);
        else
            others.push_back(d);
    };
    const QStringList patterns = {QStringLiteral("ttyS*"), QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")};
    const QStringList names = QDir(DeviceFolder()).entryList(patterns, QDir::Files | QDir::System, QDir::Name);
    for (const QString &n : names)
        add(describe(DeviceFolder() + n, links));
    // Adapters of other drivers show up by their stable name only.
    for (const StableLink &l : links)
        add(describe(l.link, links));
    for (const QString &p : alsoPaths)
        add(describe(p, links));
    std::stable_sort(builtIn.begin(), builtIn.end(), byName);
    std::stable_sort(adapters.begin(), adapters.end(), byName);
    builtIn.insert(builtIn.end(), adapters.begin(), adapters.end());
    builtIn.insert(builtIn.end(), others.begin(), others.end());
    return builtIn;
}

QString deviceStateText(const SerialDevice &device, bool showLine)
{
    QString state;
    switch (device.state) {
    case SerialDevice::State::Present:
        state = QStringLiteral("已连接");
        break;
    case SerialDevice::State::Missing:
        state = QStringLiteral("未连接");
        break;
    case SerialDevice::State::NotSerial:
        state = QStringLiteral("不是串口");
        break;
    case SerialDevice::State::NoAnswer:
        state = QStringLiteral("没有应答");
        break;
    }
    QStringList parts;
    if (!device.description.isEmpty())
        parts << device.description;
    if (showLine && device.state == SerialDevice::State::Present && !device.name.isEmpty()
        && QFileInfo(device.path).fileName() != device.name)
        parts << device.name;
    parts << state;
    return QStringLiteral("（%1）").arg(parts.join(QStringLiteral("，")));
}

} // namespace velmora
