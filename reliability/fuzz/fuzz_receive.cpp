// libFuzzer target: the receive path from the line's bytes down to the
// database. Bytes arrive in chunks with quiet gaps between them (a fake
// clock), the gatherer makes blocks of them, the blocks are split into
// frames, and every frame goes through the alarm handling on a real
// database, as the console's receiver does it.
//
// Input: byte 0 picks the alarm mode ("0" … "6"); then each chunk is one
// control byte (low five bits: length - 1; high three bits: the quiet gap
// before it) followed by its bytes.
//
// Checked for every input (abort on a violation):
// - the frames are exactly the stream cut after every carriage return and
//   wherever the line went quiet with bytes waiting; nothing lost, nothing
//   doubled;
// - every carriage-return-terminated "X" frame with three digits adds
//   exactly one row to 报警记录, with its ID and the mode, and marks its
//   inputs' saved call state "2";
// - a frame not beginning with "X" writes no log row, and no frame adds
//   more than one;
// - no 报警设置 mark is left at "1" after any frame.
#include "common/dialogs.h"
#include "common/settings.h"
#include "data/dm.h"
#include "data/schema.h"
#include "hostlink/alarm.h"
#include "hostlink/alarmstore.h"
#include "hostlink/receivepath.h"
#include "support/silentplayer.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

using Clock = ByteGatherer::Clock;

// Quiet gaps around the gatherer's few byte times, and a long one.
const std::chrono::microseconds gaps[8] = {0us, 500us, 2ms, 4ms, 4999us, 5ms, 6ms, 1s};

// No windows: the outcome is checked, nothing is shown.
class NoDialogs : public Dialogs {
public:
    Answer message(const Message &m) override { return m.defaultButton; }
    QStringList chooseFiles(const FileRequest &) override { return {}; }
};

void fail(const char *what, const QByteArray &frame)
{
    std::fprintf(stderr, "receive path: %s (frame \"%s\")\n", what, frame.toHex(' ').constData());
    std::abort();
}

// One test database for the whole process.
struct Database {
    Database()
    {
        setDialogs(&dialogs);
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/velmora-fuzz-XXXXXX");
        const QString folder = dir->path() + "/";
        createDatabase(folder + "DB.MDB", DatabasePassword(), 1);
        dm = std::make_unique<Tdm1>(folder);
        dm->DataModuleCreate();
        if (!dm->connected())
            std::abort();
        dm1 = dm.get();
    }
    int count(Sql sql, Params params = {}) { return dm->connection().query(sql, params).rows.at(0).at(0).toInt(); }

    NoDialogs dialogs;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Tdm1> dm;
};

Database &database()
{
    static Database db;
    return db;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "X", three digits, anything, a carriage return at the end.
bool threeDigitAlarm(const QByteArray &frame)
{
    return frame.size() >= 5 && frame[0] == 'X' && isDigit(frame[1]) && isDigit(frame[2]) && isDigit(frame[3]) &&
           frame.endsWith('\r');
}

struct Chunk {
    QByteArray bytes;
    std::chrono::microseconds gap;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    Database &db = database();
    const QString mode = QString::number(data[0] % 7);

    std::vector<Chunk> chunks;
    for (std::size_t at = 1; at < size;) {
        const std::uint8_t control = data[at++];
        const std::size_t length = std::min<std::size_t>(1 + (control & 0x1f), size - at);
        if (length == 0)
            break;
        chunks.push_back({QByteArray(reinterpret_cast<const char *>(data + at), static_cast<qsizetype>(length)),
                          gaps[control >> 5]});
        at += length;
    }

    // The frames the line must deliver: cut after every carriage return, and
    // at a quiet gap of the gatherer's length or more while bytes wait.
    QList<QByteArray> expected;
    QByteArray open;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        if (i > 0 && chunks[i].gap >= ByteGatherer::quiet && !open.isEmpty()) {
            expected << open;
            open.clear();
        }
        for (char c : chunks[i].bytes) {
            open += c;
            if (c == '\r') {
                expected << open;
                open.clear();
            }
        }
    }
    if (!open.isEmpty())
        expected << open;

    // A clean log and no saved call state before each input.
    db.dm->connection().exec("DELETE FROM 报警记录", {});
    db.dm->connection().exec("UPDATE 即时操作呼叫分区 SET 状态 = '0'", {});

    test::SilentAlarmPlayer player;
    AlarmStore store(*db.dm);
    const QDateTime now(QDate(2024, 3, 4), QTime(10, 0, 0));
    QList<QByteArray> delivered;
    const auto handle = [&](const QByteArray &block) {
        for (const QByteArray &frame : splitFrames(block)) {
            delivered << frame;
            const int logBefore = db.count("SELECT count(*) FROM 报警记录");
            const AlarmOutcome outcome = handleAlarmFrame(frame, mode, player, store, now);
            const int added = db.count("SELECT count(*) FROM 报警记录") - logBefore;
            if (db.count("SELECT count(*) FROM 报警设置 WHERE 状态 = '1'") != 0)
                fail("a mark left at 1", frame);
            if (added > 1)
                fail("logged more than once", frame);
            if (!frame.startsWith('X') && (added != 0 || outcome.alarm))
                fail("no alarm frame, but handled as one", frame);
            if (!threeDigitAlarm(frame))
                continue;
            if (added != 1 || !outcome.error.isEmpty())
                fail("alarm frame not logged", frame);
            const ResultSet last =
                db.dm->connection().query("SELECT 报警ID, 报警模式 FROM 报警记录 ORDER BY ID DESC LIMIT 1", {});
            if (last.rows.at(0).value(0) != QString::fromLatin1(frame.mid(1, 3)) || last.rows.at(0).value(1) != mode)
                fail("alarm logged with the wrong ID or mode", frame);
            const int n = frame.mid(1, 3).toInt();
            const int k = mode.toInt();
            const int low = std::max(1, n - k), high = std::min(128, n + k);
            const int inRange = low <= high ? high - low + 1 : 0;
            if (db.count("SELECT count(*) FROM 即时操作呼叫分区 WHERE 状态 = '2' AND CAST(ID AS INTEGER) BETWEEN ? AND ?",
                         {QString::number(low), QString::number(high)}) != inRange)
                fail("the alarm's inputs not all called", frame);
            if (!outcome.showWindow)
                fail("alarm frame without its window", frame);
        }
    };

    ByteGatherer gatherer;
    Clock::time_point t{};
    for (const Chunk &chunk : chunks) {
        t += chunk.gap;
        // The quiet timer fires before the next bytes when its time has come.
        if (gatherer.pending() && t >= gatherer.quietDeadline())
            handle(gatherer.takeQuiet(t));
        handle(gatherer.add(chunk.bytes, t));
    }
    handle(gatherer.takeQuiet(t + 1h));
    if (gatherer.pending())
        fail("bytes left after the line went quiet", {});

    if (delivered != expected)
        fail("frames differ from the stream's", delivered.join("|"));
    return 0;
}
