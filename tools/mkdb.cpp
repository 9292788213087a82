// velmora-mkdb [--port N] [--demo] FOLDER: makes a new DB.MDB in FOLDER, keyed
// with the database password setting, holding every table and the delivered
// rows; --demo adds a small week to program 01 for demonstrations.
#include "common/programfolder.h"
#include "common/settings.h"
#include "data/dm.h"
#include "data/ids.h"
#include "data/schema.h"
#include "data/sqlite.h"
#include "schedule/slotstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cmath>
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

// A two-tone siren (960 Hz and 770 Hz, half a second each, four seconds),
// 16-bit mono PCM: the demo's alarm music, made here rather than shipped.
bool writeSiren(const QString &path)
{
    constexpr int rate = 22050;
    constexpr int seconds = 4;
    constexpr int samples = rate * seconds;
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    double phase = 0;
    for (int i = 0; i < samples; ++i) {
        const double frequency = (i / (rate / 2)) % 2 == 0 ? 960.0 : 770.0;
        phase += 2 * M_PI * frequency / rate;
        const auto sample = static_cast<qint16>(std::lround(12000 * std::sin(phase)));
        qToLittleEndian(sample, pcm.data() + 2 * i);
    }
    QByteArray wav;
    const auto u32 = [&wav](quint32 v) { char b[4]; qToLittleEndian(v, b); wav.append(b, 4); };
    const auto u16 = [&wav](quint16 v) { char b[2]; qToLittleEndian(v, b); wav.append(b, 2); };
    wav += "RIFF";
    u32(36 + pcm.size());
    wav += "WAVEfmt ";
    u32(16);
    u16(1);        // PCM
    u16(1);        // mono
    u32(rate);
    u32(rate * 2); // bytes per second
    u16(2);        // bytes per frame
    u16(16);       // bits per sample
    wav += "data";
    u32(pcm.size());
    wav += pcm;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(wav) == wav.size() && file.flush();
}

void addDemoWeek(const QString &folder)
{
    velmora::Tdm1 dm(folder);
    velmora::SqliteDb &db = dm.connection();
    dm.transaction([&] {
        db.exec("UPDATE 音源设置 SET 音源类型 = 'CD机', 地址码 = '01' WHERE ID = '01'", {});
        db.exec("UPDATE 音源设置 SET 音源类型 = 'MP3机', 地址码 = '02' WHERE ID = '02'", {});
        db.exec("UPDATE 音源设置 SET 音源类型 = 'PC声卡', 地址码 = '' WHERE ID = '03'", {});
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
        if (!writeSiren(siren))
            throw velmora::DbError(QStringLiteral("Cannot write %1").arg(siren));
        db.exec("UPDATE 报警设置 SET 音乐 = ? WHERE ID = '005'", {siren});
        // The demo week runs, so the console resumes it at start.
        db.exec("UPDATE 程序设置 SET 状态 = '1' WHERE ID = '01'", {});
    });
    db.exec("PRAGMA journal_mode=DELETE", {});
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    int port = 1;
    bool demo = false;
    while (!args.isEmpty() && args[0].startsWith(QLatin1String("--"))) {
        if (args[0] == QLatin1String("--demo")) {
            demo = true;
            args.removeFirst();
            continue;
        }
        bool ok = false;
        port = args.value(1).toInt(&ok);
        if (args[0] != QLatin1String("--port") || !ok || port < 1 || port > 4) {
            std::fprintf(stderr, "usage: velmora-mkdb [--port N] [--demo] FOLDER (N is 1 to 4)\n");
            return 2;
        }
        args = args.mid(2);
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: velmora-mkdb [--port N] [--demo] FOLDER\n");
        return 2;
    }
    const QString folder = args[0];
    if (!QDir(folder).exists()) {
        std::fprintf(stderr, "velmora-mkdb: no folder %s\n", qPrintable(folder));
        return 1;
    }
    const QString existing = velmora::findFileNoCase(folder, QStringLiteral("DB.MDB"));
    const QString path = QFileInfo::exists(existing) ? existing : QDir(folder).filePath(QStringLiteral("DB.MDB"));
    try {
        velmora::createDatabase(path, velmora::DatabasePassword(), port);
        if (demo) {
            try {
                addDemoWeek(QFileInfo(path).absolutePath());
            } catch (...) {
                QFile::remove(path);
                throw;
            }
        }
    } catch (const velmora::DbError &e) {
        std::fprintf(stderr, "velmora-mkdb: %s\n", e.what());
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return 0;
}
