// libFuzzer target: the receive path from the line's bytes down to the
// database. Bytes arrive in chunks with gaps between them (a fake clock), the
// gatherer makes blocks of them, the blocks are split into frames, and every
// frame goes through the receive path's rule (handleReceivedFrame) on a real
// database, as the console's receiver does it.
//
// Input: byte 0 picks the alarm mode ("0" … "6"); then each chunk is one
// control byte (low five bits: length - 1; high three bits: the gap before
// it) followed by its bytes.
//
// Checked for every input (abort on a violation):
// - the frames are exactly the stream cut after every carriage return,
//   before every "X" (each begins a frame), and before a byte that came
//   after the waiting bytes' deadline: 5 ms after the last byte, or for
//   bytes that begin with "X" (an alarm frame) the later of that and 100 ms
//   after the "X"; nothing lost, nothing doubled;
// - an alarm frame whose carriage return came within 100 ms of its "X" is
//   delivered whole, whatever the gaps inside it;
// - a frame naming an input ("X" and three digits 001 … 128) stands alone,
//   whatever burst is open: it adds exactly one row to 报警记录 with its ID
//   and the mode, asks for no error box, asks for the window with its ID in
//   the caption, and (five bytes or more) marks its inputs' saved call state
//   "2";
// - any other frame beginning with "X" is in doubt: it marks nothing and
//   adds a row only when it begins a burst (no burst open, or the last frame
//   in doubt a quiet time or more ago), asking for the window then only; the
//   burst's one row counts the burst's frames and lists their bytes in hex;
// - a frame not beginning with "X" writes no log row, and no frame adds
//   more than one;
// - no 报警设置 mark is left at "1" after any frame.
#include "common/dialogs.h"
#include "common/settings.h"
#include "data/dm.h"
#include "data/schema.h"
#include "hostlink/alarm.h"
#include "hostlink/alarmstore.h"
#include "hostlink/noiseburst.h"
#include "hostlink/receivepath.h"
#include "support/silentplayer.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

using Clock = ByteGatherer::Clock;

// Gaps around the quiet rule's few byte times, a USB adapter's 16 ms, longer
// ones that add up to about an alarm frame's 100 ms, and a long one.
const std::chrono::microseconds gaps[8] = {0us, 1ms, 4999us, 5ms, 16ms, 40ms, 99ms, 1s};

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

// One test database for the whole process, in memory (/dev/shm) where there
// is one: on a disk the write-ahead log's checkpoints wait for the disk.
struct Database {
    Database()
    {
        setDialogs(&dialogs);
        const QString parent = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm")
                                                                                   : QDir::tempPath();
        dir = std::make_unique<QTemporaryDir>(parent + "/velmora-fuzz-XXXXXX");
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

bool threeDigits(const QByteArray &id) { return id.size() == 3 && isDigit(id[0]) && isDigit(id[1]) && isDigit(id[2]); }

// "X" and an input's three digits, 001 … 128.
bool namesInput(const QByteArray &frame)
{
    if (!frame.startsWith('X') || !threeDigits(frame.mid(1, 3)))
        return false;
    const int n = frame.mid(1, 3).toInt();
    return n >= 1 && n <= 128;
}

// Short enough that the gaps below end bursts now and then.
constexpr std::chrono::milliseconds burstQuiet{1000};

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

    // Each byte with its arrival.
    struct Byte {
        char c;
        Clock::time_point at;
    };
    std::vector<Byte> stream;
    Clock::time_point t{};
    for (const Chunk &chunk : chunks) {
        t += chunk.gap;
        for (char c : chunk.bytes)
            stream.push_back({c, t});
    }

    // The frames the line must deliver: cut after every carriage return,
    // before every "X", and before a byte that came after the waiting bytes'
    // deadline.
    QList<QByteArray> expected;
    {
        QByteArray open;
        Clock::time_point first{}, last{};
        for (const Byte &b : stream) {
            if (!open.isEmpty()) {
                Clock::time_point due = last + ByteGatherer::quiet;
                if (open.startsWith('X'))
                    due = std::max(due, first + ByteGatherer::alarmFrameTime);
                if (b.at > due || b.c == 'X') {
                    expected << open;
                    open.clear();
                }
            }
            if (open.isEmpty())
                first = b.at;
            open += b.c;
            last = b.at;
            if (b.c == '\r') {
                expected << open;
                open.clear();
            }
        }
        if (!open.isEmpty())
            expected << open;
    }

    // A clean log and no saved call state before each input; an input
    // without an alarm frame left nothing to clean, and then nothing is
    // written.
    db.dm->connection().exec("DELETE FROM 报警记录 WHERE EXISTS (SELECT 1 FROM 报警记录)", {});
    db.dm->connection().exec("UPDATE 即时操作呼叫分区 SET 状态 = '0' WHERE 状态 IS NOT '0'", {});

    test::SilentAlarmPlayer player;
    AlarmStore store(*db.dm);
    NoiseBurst burst(burstQuiet);
    const QDateTime now(QDate(2024, 3, 4), QTime(10, 0, 0));
    QList<QByteArray> delivered;
    // The model of the bursts: frames in doubt so far in the open one, and
    // when the last came.
    int inBurst = 0;
    Clock::time_point lastDoubt{};
    int alarms = 0;
    int bursts = 0;
    const auto handle = [&](const QByteArray &block, Clock::time_point at) {
        for (const QByteArray &frame : splitFrames(block)) {
            delivered << frame;
            const int logBefore = db.count("SELECT count(*) FROM 报警记录");
            const int calledBefore = db.count("SELECT count(*) FROM 即时操作呼叫分区 WHERE 状态 = '2'");
            const ReceivedFrame r = handleReceivedFrame(frame, mode, player, store, burst, now, at);
            const int added = db.count("SELECT count(*) FROM 报警记录") - logBefore;
            const int calledNow = db.count("SELECT count(*) FROM 即时操作呼叫分区 WHERE 状态 = '2'");
            if (db.count("SELECT count(*) FROM 报警设置 WHERE 状态 = '1'") != 0)
                fail("a mark left at 1", frame);
            if (added > 1)
                fail("logged more than once", frame);
            if (!frame.startsWith('X')) {
                if (added != 0 || r.kind != ReceivedFrame::Kind::Ignored || r.alarm.showWindow || r.doubt.opened)
                    fail("no alarm frame, but handled as one", frame);
                continue;
            }
            if (!namesInput(frame)) {
                const bool begins = inBurst == 0 || at - lastDoubt >= burstQuiet;
                inBurst = begins ? 1 : inBurst + 1;
                lastDoubt = at;
                bursts += begins ? 1 : 0;
                if (r.kind != ReceivedFrame::Kind::InDoubt || r.alarm.alarm || !r.doubt.error.isEmpty())
                    fail("a frame in doubt not handled as one", frame);
                if (r.doubt.opened != begins || added != (begins ? 1 : 0))
                    fail("a frame in doubt logged or shown other than once a burst", frame);
                if (calledNow != calledBefore)
                    fail("a frame in doubt marked inputs", frame);
                const QString row = db.dm->connection()
                                        .query("SELECT 报警ID FROM 报警记录 WHERE 报警ID LIKE ? ORDER BY ID DESC LIMIT 1",
                                               {kAlarmSignalInDoubt + QStringLiteral("%")})
                                        .rows.at(0)
                                        .value(0);
                if (!row.startsWith(kAlarmSignalInDoubt + QStringLiteral("：%1帧：").arg(inBurst)))
                    fail("the burst's row does not count its frames", frame);
                if (inBurst <= NoiseBurst::listedFrames &&
                    !row.contains(QString::fromLatin1(frame.left(NoiseBurst::listedBytes).toHex(' '))))
                    fail("the burst's row without the frame's bytes in hex", frame);
                continue;
            }
            ++alarms;
            const AlarmOutcome &outcome = r.alarm;
            if (r.kind != ReceivedFrame::Kind::Alarm || added != 1 || !outcome.alarm || !outcome.error.isEmpty() ||
                !outcome.doubt.isEmpty())
                fail("alarm frame not logged once without error", frame);
            const QString id = QString::fromLatin1(frame.mid(1, 3));
            const ResultSet last =
                db.dm->connection().query("SELECT 报警ID, 报警模式 FROM 报警记录 ORDER BY ID DESC LIMIT 1", {});
            if (last.rows.at(0).value(0) != id || last.rows.at(0).value(1) != mode)
                fail("alarm logged with the wrong ID or mode", frame);
            if (!outcome.showWindow || !outcome.caption.startsWith(id + QStringLiteral("区(")))
                fail("the window not asked for with the ID", frame);
            if (frame.size() < 5) {
                if (calledNow != calledBefore)
                    fail("a frame of four bytes marked inputs", frame);
                continue;
            }
            const int n = id.toInt();
            const int k = mode.toInt();
            const int low = std::max(1, n - k), high = std::min(128, n + k);
            if (db.count("SELECT count(*) FROM 即时操作呼叫分区 WHERE 状态 = '2' AND CAST(ID AS INTEGER) BETWEEN ? AND ?",
                         {QString::number(low), QString::number(high)}) != high - low + 1)
                fail("the alarm's inputs not all called", frame);
        }
    };

    ByteGatherer gatherer;
    Clock::time_point at{};
    for (const Chunk &chunk : chunks) {
        at += chunk.gap;
        // The deadline's timer fires before the next bytes when their time
        // has come; bytes arriving at the deadline itself are read first.
        if (gatherer.pending() && gatherer.deadline() < at) {
            const Clock::time_point due = gatherer.deadline();
            handle(gatherer.takeDue(due), due);
        }
        handle(gatherer.add(chunk.bytes, at), at);
    }
    handle(gatherer.takeDue(at + 1h), at + 1h);
    if (gatherer.pending())
        fail("bytes left after their deadline", {});

    if (delivered != expected)
        fail("frames differ from the stream's", delivered.join("|"));
    if (db.count("SELECT count(*) FROM 报警记录") != alarms + bursts)
        fail("the log is not one row per alarm and one per burst", delivered.join("|"));
    // An alarm frame whose carriage return came within 100 ms of its "X" is
    // delivered whole, however its bytes were spread; a later "X" before
    // that carriage return begins a frame of its own.
    std::size_t offset = 0;
    for (const QByteArray &frame : delivered) {
        if (frame.startsWith('X')) {
            std::size_t cr = offset;
            while (cr < stream.size() && stream[cr].c != '\r' && !(cr > offset && stream[cr].c == 'X'))
                ++cr;
            if (cr < stream.size() && stream[cr].c == 'X')
                cr = stream.size();
            if (cr < stream.size() && stream[cr].at - stream[offset].at <= ByteGatherer::alarmFrameTime &&
                static_cast<std::size_t>(frame.size()) != cr - offset + 1)
                fail("an alarm frame within 100 ms was cut", frame);
        }
        offset += static_cast<std::size_t>(frame.size());
    }
    return 0;
}
