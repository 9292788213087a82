// velmora-mkdb [--port N] [--demo] FOLDER: makes a new DB.MDB in FOLDER, keyed
// with the database password setting, holding every table and the delivered
// rows; --demo adds a small week to program 01 for demonstrations and a
// config.ini. velmora-mkdb --config-only FOLDER writes only the config.ini.
#include "common/commandline.h"
#include "common/programfolder.h"
#include "common/settings.h"
#include "data/dm.h"
#include "data/ids.h"
#include "data/programstore.h"
#include "data/schema.h"
#include "data/sourcestore.h"
#include "hostlink/alarmstore.h"
#include "schedule/slotstore.h"
#include "siren.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

using velmora::SlotDraft;

void addSlot(velmora::SlotStore &store, const QString &name, const QString &start, const QString &end,
             const QStringList &days, const QStringList &zones, const QStringList &powers, const QString &source,
             const QString &item, const QStringList &outputs)
{
    SlotDraft slot;
    slot.program = QStringLiteral("01");
    slot.name = name;
    slot.start = start;
    slot.end = end;
    slot.weekdays = days;
    slot.zones = zones;
    slot.powers = powers;
    if (!item.isEmpty())
        slot.sources.emplace_back(source, item);
    for (int out = 1; out <= 16; ++out) {
        const QString o = velmora::Id2(out);
        slot.routing.emplace_back(o, outputs.contains(o) ? source : QStringLiteral("00"));
    }
    store.insert(slot);
}

void addDemoWeek(const QString &folder)
{
    velmora::Tdm1 dm(folder);
    dm.transaction([&] {
        velmora::SourceStore sources(dm);
        sources.setDevice("01", "CD机", "01");
        sources.setDevice("02", "MP3机", "02");
        sources.setDevice("03", "PC声卡", "");
        const QStringList workdays = {"星期一", "星期二", "星期三", "星期四", "星期五"};
        const QStringList everyDay = workdays + QStringList{"星期六", "星期日"};
        velmora::SlotStore store(dm);
        addSlot(store, "早操", "08:20", "08:40", workdays, {"001", "002", "003", "004"}, {"001"}, "01", "001",
                {"01", "02"});
        addSlot(store, "午间新闻", "12:00", "12:30", everyDay, {"001", "002"}, {"001", "002"}, "02", "012", {"01"});
        addSlot(store, "眼保健操", "15:00", "15:05", workdays, {"005", "006"}, {}, "01", "003", {"02"});
        addSlot(store, "晚间音乐", "18:30", "19:00", everyDay, {"001", "002", "003"}, {"001"}, "03", "", {"03"});
        // Alarm input 005 has an alarm sound of its own.
        const QString siren = QDir(folder).filePath(QStringLiteral("alarm005.wav"));
        if (!velmora::writeSiren(siren))
            throw velmora::DbError(QStringLiteral("cannot write %1").arg(siren), 0,
                                   QStringLiteral("无法写入 %1，请检查文件夹的权限和磁盘空间。").arg(siren));
        velmora::AlarmStore(dm).setMusic("005", siren);
        // The demo week runs, so the console resumes it at start.
        velmora::ProgramStore(dm).setRunning("01");
    });
    dm.closeAsSingleFile();
}

// The config.ini a new site starts with: the about box in Chinese (the
// product's name is also the main window's caption), the feedback page and
// the COM ports, left commented so that the built-in defaults hold until a
// site sets them.
QByteArray configTemplate()
{
    return QStringLiteral(
               "; 公共消防广播系统的设置（UTF-8）。修改后重新启动控制台生效。\n"
               "\n"
               "; “关于”窗口的内容，安装单位可以改为本单位的名称、网址和邮箱。\n"
               "[About]\n"
               "ProductName=公共消防广播系统\n"
               "Version=版本 " VELMORA_VERSION "\n"
               "Copyright=版权所有 © %1\n"
               "; 网址和邮箱在“关于”窗口中点击即可打开，例如：\n"
               "; WebSite=http://www.example.com\n"
               "; Email=service@example.com\n"
               "WebSite=\n"
               "Email=\n"
               "\n"
               "[web]\n"
               "; 问题反馈页面的地址：\n"
               "; FeedBack=http://example.com/feedback\n"
               "\n"
               "; COM1 … COM4 对应的串口设备。没有设置时为 /dev/ttyS0 … /dev/ttyS3；\n"
               "; 环境变量 VELMORA_COM1 … VELMORA_COM4 设置时以环境变量为准。\n"
               "; USB 串口适配器请写 /dev/serial/by-id/ 下的名称，重新插拔或重启后不变\n"
               "; （ls -l /dev/serial/by-id/ 可以列出）。也可以在“基本设置”的“串口选择”中选择。\n"
               "[SerialPorts]\n"
               "; COM1=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\n"
               "; COM2=/dev/ttyUSB0\n"
               "; COM3=/dev/ttyS2\n"
               "; COM4=/dev/ttyS3\n")
        .arg(QDate::currentDate().year())
        .toUtf8();
}

// Writes config.ini into `folder` unless one is there (in any letter case).
// Returns its path, empty when there was one already.
QString writeConfig(const QString &folder)
{
    const QString existing = velmora::findFileNoCase(folder, QStringLiteral("config.ini"));
    if (QFileInfo::exists(existing))
        return {};
    const QString path = QDir(folder).filePath(QStringLiteral("config.ini"));
    QFile file(path);
    const QByteArray text = configTemplate();
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(text) != text.size() || !file.flush())
        throw velmora::DbError(file.errorString(), 0,
                               QStringLiteral("无法写入 %1，请检查文件夹的权限和磁盘空间。").arg(path));
    return path;
}

void usage(std::FILE *to)
{
    std::fprintf(to,
                 "usage: velmora-mkdb [--port N] [--demo] FOLDER\n"
                 "       velmora-mkdb --config-only FOLDER\n"
                 "\n"
                 "在 FOLDER 中新建控制台数据库 DB.MDB（已有的不会被覆盖）。\n"
                 "Makes a new database DB.MDB for the Velmora console in FOLDER (the\n"
                 "installed console keeps its data in " VELMORA_DATA_FOLDER "). The database is\n"
                 "keyed with VELMORA_DB_PASSWORD (default: the delivered key) and holds every\n"
                 "table with its delivered rows; its default alarm sound is alarm-default.wav\n"
                 "beside this program. An existing DB.MDB is never overwritten.\n"
                 "Prints the path of the new file.\n"
                 "\n"
                 "  --port N       the serial port the console opens: COM N, N from 1 to 4\n"
                 "                 (default 1)\n"
                 "  --demo         add a demonstration week to program 01, mark it running,\n"
                 "                 give alarm input 005 a siren (alarm005.wav), and write a\n"
                 "                 config.ini when FOLDER has none\n"
                 "  --config-only  write only config.ini (product name, feedback page and the\n"
                 "                 commented [SerialPorts] section), when FOLDER has none\n"
                 "  --help         show this text\n"
                 "\n"
                 "Exit status: 0 done, 1 the file could not be made, 2 wrong arguments.\n");
}

// One mistake, one line.
void oneLine(const QString &text)
{
    std::fprintf(stderr, "velmora-mkdb: %s\n", text.toUtf8().constData());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    int port = 1;
    bool demo = false;
    bool configOnly = false;
    while (!args.isEmpty() && args[0].startsWith(QLatin1String("--"))) {
        if (args[0] == QLatin1String("--help")) {
            usage(stdout);
            return 0;
        }
        if (args[0] == QLatin1String("--demo") || args[0] == QLatin1String("--config-only")) {
            (args[0] == QLatin1String("--demo") ? demo : configOnly) = true;
            args.removeFirst();
            continue;
        }
        bool ok = false;
        port = args.value(1).toInt(&ok);
        if (args[0] != QLatin1String("--port")) {
            oneLine(QStringLiteral("未知选项“%1”（--help 显示用法）").arg(args[0]));
            return 2;
        }
        if (!ok || port < 1 || port > 4) {
            oneLine(QStringLiteral("--port 后应为串口号 1 到 4，而不是“%1”").arg(args.value(1)));
            return 2;
        }
        args = args.mid(2);
    }
    if (args.size() != 1) {
        oneLine(args.isEmpty() ? QStringLiteral("缺少文件夹 FOLDER（--help 显示用法）")
                               : QStringLiteral("只能给一个文件夹，多余的参数“%1”").arg(args[1]));
        return 2;
    }
    const QString folder = args[0];
    if (!QDir(folder).exists()) {
        oneLine(QStringLiteral("没有文件夹“%1”").arg(folder));
        return 1;
    }
    try {
        if (configOnly) {
            const QString config = writeConfig(folder);
            if (!config.isEmpty())
                std::printf("%s\n", qPrintable(config));
            return 0;
        }
    } catch (const velmora::DbError &e) {
        oneLine(velmora::toolErrorLine(e));
        return 1;
    }
    const QString existing = velmora::findFileNoCase(folder, QStringLiteral("DB.MDB"));
    const QString path = QFileInfo::exists(existing) ? existing : QDir(folder).filePath(QStringLiteral("DB.MDB"));
    try {
        velmora::createDatabase(path, velmora::DatabasePassword(), port);
        if (demo) {
            try {
                addDemoWeek(QFileInfo(path).absolutePath());
                writeConfig(folder);
            } catch (...) {
                QFile::remove(path);
                throw;
            }
        }
    } catch (const velmora::DbError &e) {
        oneLine(velmora::toolErrorLine(e));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return 0;
}
