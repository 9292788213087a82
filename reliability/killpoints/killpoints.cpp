// velmora-killpoints [N] [--seed S] [--only NAME]: runs each multi-row operation of the
// console in a child process on a copy of a full database, kills the child
// with SIGKILL after a random number of SQL statements or at a random moment,
// reopens the database and checks that it held: integrity_check is "ok",
// no slot is torn, and the operation is entirely done or entirely undone (an
// operation log row only once it is done). Prints how many of N held; exits 1
// when any did not. The child runs the windows' own code (offscreen) or the
// logic functions the windows call. --only runs the operations whose name
// contains NAME. An operation made of several transactions on purpose (the
// runner's stop) may also end in the state after any one of them, never
// inside one.
#include "common/dialogs.h"
#include "common/pause.h"
#include "common/settings.h"
#include "common/state.h"
#include "control/zoneswitching.h"
#include "data/dm.h"
#include "data/factoryreset.h"
#include "data/ids.h"
#include "data/schema.h"
#include "data/sqlite.h"
#include "hostlink/alarm.h"
#include "hostlink/alarmstore.h"
#include "schedule/runner.h"
#include "schedule/frmmain.h"
#include "schedule/schedulecommands.h"
#include "support/norunnerviews.h"
#include "support/silentplayer.h"
#include "users/historycommands.h"
#include "users/session.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmora;

namespace {

// ---- The child: one operation on one database folder ----------------------

// Answers the operation's questions in order; after that the default button.
class AnswerDialogs : public Dialogs {
public:
    std::deque<Answer> answers;
    Answer message(const Message &m) override
    {
        if (answers.empty())
            return m.defaultButton;
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    QStringList chooseFiles(const FileRequest &) override { return {}; }
};

// The console as far as the operations need it: the data module on the
// copy, the main window showing program 01, the editor and the deletion
// window, an administrator logged in; no waits, no port.
struct Console {
    explicit Console(const QString &folder) : dm(folder)
    {
        setDialogs(&dialogs);
        setPauser(&pauses);
        dm1 = &dm;
        dm.DataModuleCreate();
        if (!dm.connected())
            std::_Exit(3);
        LogIn(QStringLiteral("管理员"), QStringLiteral("管理员"));
        ShownExeID = QStringLiteral("01");
        main = std::make_unique<TfrmMain>();
        editor = &main->schedule->editor;
        del = &main->schedule->deletion;
        main->ShowExe(ShownExeID);
    }

    // Selects slot `name` on weekday tab `tab` (0 is Sunday).
    void select(int tab, const QString &name)
    {
        main->pc1->setCurrentIndex(tab);
        QTableWidget *list = main->weekList(tab);
        list->clearSelection();
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->item(r, 0)->text() == name)
                list->selectRow(r);
        main->fixTimeSlice();
    }

    AnswerDialogs dialogs;
    RecordingPauser pauses;
    Tdm1 dm;
    std::unique_ptr<TfrmMain> main;
    TfrmNewExe *editor = nullptr;
    TfrmDelTimeSlice *del = nullptr;
};

// What the kill-point harness knows of one operation: its name, how the
// windows run it, what must be in place before it (not counted, never
// killed), and whether its transactions are separate steps on purpose.
struct Operation {
    const char *name;
    std::function<void(Console &)> run;
    std::function<void(Console &)> prepare = {};
    bool stepwise = false;
};

// The fixed moment of the alarm, so that every run logs the same row.
const QDateTime alarmTime(QDate(2024, 3, 4), QTime(10, 0, 0));

// Every seventh zone being called, and a fire alarm's marks over some.
void callInProgress(Console &)
{
    dm1->ExecADO1("UPDATE 分区设置 SET 状态 = '2' WHERE CAST(ID AS INTEGER) % 7 = 0");
    dm1->ExecADO1("UPDATE 即时操作呼叫分区 SET 状态 = '2' WHERE CAST(ID AS INTEGER) % 14 = 0");
}

const std::vector<Operation> &operations()
{
    static const std::vector<Operation> ops = {
        {"slot save",
         [](Console &c) {
             // The editor opened on 段1-3, saved under a new name: a new slot
             // with all of that slot's rows.
             c.editor->OpenForModify(QStringLiteral("段1-3"));
             c.editor->cmbTimeslice->setEditText(QStringLiteral("新段"));
             // The copy overlaps 段1-3 on its outputs, then 时间段不存在,是否作为新的时间段保存？
             c.dialogs.answers = {Answer::Ok, Answer::Ok};
             c.editor->sbSaveClick();
         }},
        {"slot modify",
         [](Console &c) {
             c.editor->OpenForModify(QStringLiteral("段1-4"));
             c.editor->dtend->setTime(QTime(23, 59));
             // Now overlapping the later slots on their source, then 确实要修改吗？
             c.dialogs.answers = {Answer::Ok, Answer::Ok};
             c.editor->sbSaveClick();
         }},
        {"weekday delete",
         [](Console &c) {
             c.select(5, QStringLiteral("段1-5"));  // a Friday slot
             c.del->rb->setChecked(true);
             c.dialogs.answers = {Answer::Ok};
             c.del->SpeedButton1Click();
         }},
        {"full delete",
         [](Console &c) {
             c.select(1, QStringLiteral("段1-6"));  // a Monday slot
             c.del->rbAll->setChecked(true);
             c.dialogs.answers = {Answer::Ok};
             c.del->SpeedButton1Click();
         }},
        {"clearing",
         [](Console &c) {
             c.dialogs.answers = {Answer::Ok, Answer::Cancel};  // clear; not the host
             c.main->N36Click();
         }},
        {"all zones on",
         [](Console &c) {
             c.dialogs.answers = {Answer::Ok};
             runBulkSwitch(bulkSwitch(Bulk::AllZonesOn), [] {});
         }},
        {"all zones off",
         [](Console &c) {
             c.dialogs.answers = {Answer::Ok};
             runBulkSwitch(bulkSwitch(Bulk::AllZonesOff), [] {});
         }},
        {"all power on",
         [](Console &c) {
             c.dialogs.answers = {Answer::Ok};
             runBulkSwitch(bulkSwitch(Bulk::AllPowerOn), [] {});
         }},
        {"all power off",
         [](Console &c) {
             c.dialogs.answers = {Answer::Ok};
             runBulkSwitch(bulkSwitch(Bulk::AllPowerOff), [] {});
         }},
        {"call save (all-call)",
         [](Console &c) {
             c.dialogs.answers = {Answer::Ok};
             callAllZones([] {});
         }},
        // A call in progress, so that ending it writes many rows. End call
        // writes its log row after the commands (database, send, log).
        {"call restore (end call)", [](Console &) { endCall([] {}); }, callInProgress, true},
        {"stop-all",
         [](Console &c) {
             c.dialogs.answers = {Answer::Ok};
             stopAll({[] {}, [] {}});
         },
         callInProgress},
        {"factory reset",
         [](Console &c) {
             HistoryCommands history(c.main.get());
             c.dialogs.answers = {Answer::Ok};  // 确实要恢复默认设置吗？
             history.N28Click();
         }},
        {"alarm handling",
         [](Console &) {
             // Input 064 in mode 6 marks 058 to 070.
             test::SilentAlarmPlayer player;
             AlarmStore store(*dm1);
             const AlarmOutcome outcome =
                 handleAlarmFrame("X064\r", QStringLiteral("6"), player, store, alarmTime);
             if (!outcome.error.isEmpty() || !outcome.logNote.isEmpty())
                 std::_Exit(5);
         },
         {},
         // The log row first, on its own; then the range.
         true},
        {"runner stop",
         [](Console &) {
             // Two seconds after the running slot 段1-1 ends: the stop
             // worker closes the music, then every zone, then every power
             // circuit, each step a transaction of its own.
             test::NoRunnerViews views;
             ScheduleRunner runner(views);
             SliceState = SliceStarted;
             runner.walkSlots(QDateTime(QDate::currentDate(), QTime(7, 30, 2)));
             runner.finishWorkers();
             if (SliceState != SliceStopped)
                 std::_Exit(5);
         },
         [](Console &) {
             // Today's mark on the running slot only.
             dm1->ExecADO1("UPDATE 程序段设置 SET 状态 = CASE WHEN 段昵称 = '段1-1' THEN '1' ELSE '0' END");
         },
         true},
    };
    return ops;
}

// The counters: every statement the operation starts and every write to a
// file of the database (main file, journal, WAL) counts; the child dies just
// before the statement or write numbered `killAt` of the chosen kind.
// AfterCommit: the reference runs of a stepwise operation, ended just after
// its transaction number `killAt` has committed.
enum class KillBy { Nothing, Statement, Write, Moment, AfterCommit };
KillBy killBy = KillBy::Nothing;
long long killAt = 0;
long long statementsRun = 0;
long long writesDone = 0;
long long commitsDone = 0;
bool lastWasCommit = false;
bool armed = false;

int onStatement(unsigned, void *, void *, void *sql)
{
    if (!armed)
        return 0;
    // The previous statement was a COMMIT and it has returned.
    if (lastWasCommit)
        ++commitsDone;
    lastWasCommit = std::strncmp(static_cast<const char *>(sql), "COMMIT", 6) == 0;
    if (killBy == KillBy::AfterCommit && commitsDone == killAt)
        std::raise(SIGKILL);
    if (++statementsRun == killAt && killBy == KillBy::Statement)
        std::raise(SIGKILL);
    return 0;
}

int traceEveryConnection(sqlite3 *db, const char **, const sqlite3_api_routines *)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, onStatement, nullptr);
    return SQLITE_OK;
}

// A file system shim over the default one that counts writes; every other
// call goes straight through.
sqlite3_vfs *realVfs = nullptr;
sqlite3_vfs countingVfs;
sqlite3_io_methods countingMethods;

struct CountingFile {
    sqlite3_file base;
    sqlite3_file *real;
};
sqlite3_file *realOf(sqlite3_file *f) { return reinterpret_cast<CountingFile *>(f)->real; }

int countingWrite(sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset)
{
    if (armed && ++writesDone == killAt && killBy == KillBy::Write)
        std::raise(SIGKILL);
    return realOf(f)->pMethods->xWrite(realOf(f), data, amount, offset);
}

int countingOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *wrapper = reinterpret_cast<CountingFile *>(file);
    wrapper->real = reinterpret_cast<sqlite3_file *>(wrapper + 1);
    const int rc = realVfs->xOpen(realVfs, name, wrapper->real, flags, outFlags);
    if (wrapper->real->pMethods == nullptr) {
        file->pMethods = nullptr;
        return rc;
    }
    static const bool methodsMade = [&] {
        const sqlite3_io_methods *m = wrapper->real->pMethods;
        countingMethods.iVersion = m->iVersion;
        countingMethods.xClose = [](sqlite3_file *f) { return realOf(f)->pMethods->xClose(realOf(f)); };
        countingMethods.xRead = [](sqlite3_file *f, void *d, int n, sqlite3_int64 o) {
            return realOf(f)->pMethods->xRead(realOf(f), d, n, o);
        };
        countingMethods.xWrite = countingWrite;
        countingMethods.xTruncate = [](sqlite3_file *f, sqlite3_int64 n) {
            return realOf(f)->pMethods->xTruncate(realOf(f), n);
        };
        countingMethods.xSync = [](sqlite3_file *f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); };
        countingMethods.xFileSize = [](sqlite3_file *f, sqlite3_int64 *n) {
            return realOf(f)->pMethods->xFileSize(realOf(f), n);
        };
        countingMethods.xLock = [](sqlite3_file *f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); };
        countingMethods.xUnlock = [](sqlite3_file *f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); };
        countingMethods.xCheckReservedLock = [](sqlite3_file *f, int *r) {
            return realOf(f)->pMethods->xCheckReservedLock(realOf(f), r);
        };
        countingMethods.xFileControl = [](sqlite3_file *f, int op, void *a) {
            return realOf(f)->pMethods->xFileControl(realOf(f), op, a);
        };
        countingMethods.xSectorSize = [](sqlite3_file *f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); };
        countingMethods.xDeviceCharacteristics = [](sqlite3_file *f) {
            return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
        };
        countingMethods.xShmMap = [](sqlite3_file *f, int r, int sz, int e, void volatile **p) {
            return realOf(f)->pMethods->xShmMap(realOf(f), r, sz, e, p);
        };
        countingMethods.xShmLock = [](sqlite3_file *f, int o, int n, int fl) {
            return realOf(f)->pMethods->xShmLock(realOf(f), o, n, fl);
        };
        countingMethods.xShmBarrier = [](sqlite3_file *f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); };
        countingMethods.xShmUnmap = [](sqlite3_file *f, int d) { return realOf(f)->pMethods->xShmUnmap(realOf(f), d); };
        countingMethods.xFetch = [](sqlite3_file *f, sqlite3_int64 o, int n, void **p) {
            return realOf(f)->pMethods->xFetch(realOf(f), o, n, p);
        };
        countingMethods.xUnfetch = [](sqlite3_file *f, sqlite3_int64 o, void *p) {
            return realOf(f)->pMethods->xUnfetch(realOf(f), o, p);
        };
        return true;
    }();
    (void)methodsMade;
    file->pMethods = &countingMethods;
    return rc;
}

void installCountingVfs()
{
    realVfs = sqlite3_vfs_find(nullptr);
    countingVfs = *realVfs;
    countingVfs.zName = "velmora-counting";
    countingVfs.szOsFile = static_cast<int>(sizeof(CountingFile)) + realVfs->szOsFile;
    countingVfs.pNext = nullptr;
    countingVfs.xOpen = countingOpen;
    sqlite3_vfs_register(&countingVfs, 1);
}

// --child OP FOLDER MODE KILLAT FD: runs operation OP on FOLDER, killed just
// before its statement or write KILLAT (MODE 1 or 2), or just after its
// transaction KILLAT (MODE 4; 0 and 3: not by itself); writes one byte to FD
// as the operation starts and its statement, write and transaction counts as
// it ends.
int child(int op, const QString &folder, int mode, long long kill, int fd)
{
    installCountingVfs();
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(traceEveryConnection));
    Console console(folder);
    const Operation &operation = operations().at(static_cast<std::size_t>(op));
    if (operation.prepare)
        operation.prepare(console);
    killBy = static_cast<KillBy>(mode);
    killAt = kill;
    armed = true;
    if (::write(fd, "A", 1) != 1)
        return 4;
    operation.run(console);
    armed = false;
    if (lastWasCommit)
        ++commitsDone;
    const QByteArray counts = QByteArray::number(statementsRun) + ' ' + QByteArray::number(writesDone) + ' ' +
                              QByteArray::number(commitsDone);
    if (::write(fd, counts.constData(), static_cast<std::size_t>(counts.size())) != counts.size())
        return 4;
    // Skip the teardown: the operation is over, and only the file counts.
    std::fflush(nullptr);
    std::_Exit(0);
}

// ---- The parent: the full database, the runs and the checks ----------------

void makeFullDatabase(const QString &folder)
{
    const QString path = folder + "DB.MDB";
    createDatabase(path, DatabasePassword(), 1);
    SqliteDb db;
    db.open(path, DatabasePassword());
    db.exec("BEGIN", {});
    const QStringList days = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    // Eight programs of ten slots, each on three weekdays with zones, power
    // circuits, a source, sixteen outputs and a playlist.
    for (int p = 1; p <= 8; ++p) {
        for (int s = 1; s <= 10; ++s) {
            const QString start = QStringLiteral("%1:00").arg(6 + s, 2, 10, QLatin1Char('0'));
            const QString end = QStringLiteral("%1:30").arg(6 + s, 2, 10, QLatin1Char('0'));
            db.exec("INSERT INTO 程序段设置 (段昵称, 程序ID, 开始时间, 结束时间, 是否循环, 状态) VALUES (?, ?, ?, ?, '否', '0')",
                    {QStringLiteral("段%1-%2").arg(p).arg(s), Id2(p), start, end});
            const QString id = QString::number(db.lastInsertId());
            for (int d = 0; d < 3; ++d)
                db.exec("INSERT INTO 程序段星期 (程序段ID, 星期) VALUES (?, ?)", {id, days[(s + d * 2) % 7]});
            for (int z = 0; z < 12; ++z)
                db.exec("INSERT INTO 程序段分区 (程序段ID, 分区ID) VALUES (?, ?)", {id, Id3(1 + (s * 7 + z * 3) % 128)});
            for (int w = 0; w < 4; ++w)
                db.exec("INSERT INTO 程序段电源 (程序段ID, 电源ID) VALUES (?, ?)", {id, Id3(1 + (s * 5 + w) % 128)});
            db.exec("INSERT INTO 程序段音源 (程序段ID, 音源ID, 节目编号) VALUES (?, '01', ?)", {id, Id3(s)});
            for (int o = 1; o <= 16; ++o)
                db.exec("INSERT INTO 程序段通道 (程序段ID, 功放ID, 音源ID) VALUES (?, ?, ?)",
                        {id, Id2(o), o % 3 == 0 ? QStringLiteral("01") : QStringLiteral("00")});
            for (int m = 0; m < 3; ++m)
                db.exec("INSERT INTO 程序段PC声卡节目 (程序段ID, 节目路径) VALUES (?, ?)",
                        {id, QStringLiteral("/music/%1-%2-%3.mp3").arg(p).arg(s).arg(m)});
        }
    }
    db.exec("UPDATE 音源设置 SET 音源类型 = 'CD机', 地址码 = '01', 状态 = '1' WHERE ID = '01'", {});
    // Mixed states, so that every switch changes rows both ways.
    db.exec("UPDATE 分区设置 SET 状态 = CASE WHEN CAST(ID AS INTEGER) % 3 = 0 THEN '1' ELSE '0' END", {});
    db.exec("UPDATE 电源设置 SET 状态 = CASE WHEN CAST(ID AS INTEGER) % 4 = 0 THEN '1' ELSE '0' END", {});
    db.exec("UPDATE 即时操作呼叫分区 SET 状态 = CASE WHEN CAST(ID AS INTEGER) % 5 = 0 THEN '1' ELSE '0' END", {});
    for (int i = 0; i < 200; ++i)
        db.exec("INSERT INTO 用户操作记录 (用户ID, 操作时间, 操作内容) VALUES ('管理员', '2024-03-04', ?)",
                {QStringLiteral("记录%1").arg(i)});
    // What a factory reset puts back: names, alarm music, alarm log, users,
    // the alarm mode, instant broadcast programs.
    for (int i = 0; i < 50; ++i)
        db.exec("INSERT INTO 报警记录 (报警ID, 报警模式, 报警时间, 时间) VALUES (?, '2', '2024-03-03', '08:00:00')",
                {Id3(1 + i % 128)});
    db.exec("UPDATE 分区设置 SET 分区名称 = '大厅' || ID WHERE CAST(ID AS INTEGER) % 2 = 0", {});
    db.exec("UPDATE 电源设置 SET 电源名称 = '机柜' || ID WHERE CAST(ID AS INTEGER) % 2 = 0", {});
    db.exec("UPDATE 功放设置 SET 功放名称 = '功放机' || ID, 状态 = '1'", {});
    db.exec("UPDATE 监听设置 SET 监听名称 = '监听点' || ID", {});
    db.exec("UPDATE 音量控制器 SET 名称 = '走廊' || ID, 音量 = '80'", {});
    db.exec("UPDATE 程序设置 SET 程序名称 = '夏季' || ID", {});
    db.exec("UPDATE 报警设置 SET 报警名称 = '烟感' || ID, 音乐 = '/music/alarm' || ID || '.mp3'", {});
    db.exec("INSERT INTO 用户设置 (姓名, 操作权限, 密码, 状态) VALUES ('值班员', '操作员', '', '0')", {});
    db.exec("UPDATE 运行设置报警模式 SET 报警模式 = '4'", {});
    db.exec("INSERT INTO 即时操作广播节目 (节目路径) VALUES ('/music/news.mp3')", {});
    db.exec("COMMIT", {});
    // One file to copy: no -wal beside it.
    db.exec("PRAGMA journal_mode=DELETE", {});
}

// The rows an operation may change, one line per row, and the log apart.
struct Snapshot {
    QStringList rows;
    int logRows = 0;
};

QStringList dumpRows(SqliteDb &db, Sql sql, const char *table)
{
    QStringList lines;
    for (const QStringList &row : db.query(sql, {}).rows)
        lines << QString::fromUtf8(table) + u'|' + row.join(u'|');
    return lines;
}

Snapshot snapshot(SqliteDb &db)
{
    Snapshot s;
    // 状态 of 程序段设置 is today's mark, rewritten after every slot change
    // in a transaction of its own; it is not part of the slot.
    s.rows << dumpRows(db, "SELECT ID, 段昵称, 程序ID, 开始时间, 结束时间, 是否循环 FROM 程序段设置 ORDER BY ID", "设置")
           << dumpRows(db, "SELECT 程序段ID, 星期 FROM 程序段星期 ORDER BY rowid", "星期")
           << dumpRows(db, "SELECT 程序段ID, 分区ID FROM 程序段分区 ORDER BY rowid", "分区")
           << dumpRows(db, "SELECT 程序段ID, 电源ID FROM 程序段电源 ORDER BY rowid", "电源")
           << dumpRows(db, "SELECT 程序段ID, 音源ID, 节目编号 FROM 程序段音源 ORDER BY rowid", "音源")
           << dumpRows(db, "SELECT 程序段ID, 功放ID, 音源ID FROM 程序段通道 ORDER BY rowid", "通道")
           << dumpRows(db, "SELECT 程序段ID, 节目路径 FROM 程序段PC声卡节目 ORDER BY rowid", "声卡")
           << dumpRows(db, "SELECT * FROM 程序段功放 ORDER BY rowid", "功放")
           << dumpRows(db, "SELECT ID, 状态 FROM 分区设置 ORDER BY ID", "分区状态")
           << dumpRows(db, "SELECT ID, 状态 FROM 电源设置 ORDER BY ID", "电源状态")
           << dumpRows(db, "SELECT ID, 状态 FROM 音源设置 ORDER BY ID", "音源状态")
           << dumpRows(db, "SELECT ID, 状态 FROM 即时操作呼叫分区 ORDER BY ID", "呼叫")
           << dumpRows(db, "SELECT ID, 分区名称 FROM 分区设置 ORDER BY ID", "分区名称")
           << dumpRows(db, "SELECT ID, 电源名称 FROM 电源设置 ORDER BY ID", "电源名称")
           << dumpRows(db, "SELECT * FROM 音源设置 ORDER BY ID", "音源")
           << dumpRows(db, "SELECT * FROM 功放设置 ORDER BY ID", "功放设置")
           << dumpRows(db, "SELECT * FROM 监听设置 ORDER BY ID", "监听")
           << dumpRows(db, "SELECT * FROM 音量控制器 ORDER BY ID", "音量")
           << dumpRows(db, "SELECT * FROM 程序设置 ORDER BY ID", "程序")
           << dumpRows(db, "SELECT * FROM 报警设置 ORDER BY ID", "报警设置")
           << dumpRows(db, "SELECT * FROM 报警记录 ORDER BY ID", "报警记录")
           << dumpRows(db, "SELECT * FROM 用户设置 ORDER BY rowid", "用户")
           << dumpRows(db, "SELECT * FROM 运行设置报警模式", "报警模式")
           << dumpRows(db, "SELECT * FROM 即时操作广播节目 ORDER BY rowid", "广播节目");
    // The harness has no host line: each command the operation drops is
    // logged on its own as it happens, a true record whatever the
    // operation's own writes become, so only the operation's rows count.
    s.logRows = db.query("SELECT count(*) FROM 用户操作记录 WHERE 操作内容 NOT LIKE '命令未送到主机%'", {})
                    .rows.at(0)
                    .at(0)
                    .toInt();
    return s;
}

// Every slot whole: a main row has its sixteen outputs, and no detail row
// names a slot that is gone. Returns what is wrong, empty when nothing.
QString tornSlots(SqliteDb &db)
{
    const auto count = [&](Sql sql) { return db.query(sql, {}).rows.at(0).at(0).toInt(); };
    if (const int n = count("SELECT count(*) FROM 程序段设置 s WHERE (SELECT count(*) FROM 程序段通道 c"
                            " WHERE c.程序段ID = CAST(s.ID AS TEXT)) <> 16"))
        return QStringLiteral("%1 slot(s) without their sixteen outputs").arg(n);
    struct Orphans {
        Sql sql;
        const char *table;
    };
    const Orphans orphans[] = {
        {"SELECT count(*) FROM 程序段星期 WHERE 程序段ID NOT IN (SELECT CAST(ID AS TEXT) FROM 程序段设置)", "程序段星期"},
        {"SELECT count(*) FROM 程序段分区 WHERE 程序段ID NOT IN (SELECT CAST(ID AS TEXT) FROM 程序段设置)", "程序段分区"},
        {"SELECT count(*) FROM 程序段电源 WHERE 程序段ID NOT IN (SELECT CAST(ID AS TEXT) FROM 程序段设置)", "程序段电源"},
        {"SELECT count(*) FROM 程序段音源 WHERE 程序段ID NOT IN (SELECT CAST(ID AS TEXT) FROM 程序段设置)", "程序段音源"},
        {"SELECT count(*) FROM 程序段通道 WHERE 程序段ID NOT IN (SELECT CAST(ID AS TEXT) FROM 程序段设置)", "程序段通道"},
        {"SELECT count(*) FROM 程序段PC声卡节目 WHERE 程序段ID NOT IN (SELECT CAST(ID AS TEXT) FROM 程序段设置)",
         "程序段PC声卡节目"},
    };
    for (const auto &[sql, table] : orphans)
        if (const int n = count(sql))
            return QStringLiteral("%1 row(s) of %2 without their slot").arg(n).arg(QString::fromUtf8(table));
    return {};
}

struct Run {
    bool killed = false;
    long long statements = 0;
    long long writes = 0;
    long long commits = 0;
    qint64 elapsedUs = 0;
};

// Starts the child on `folder`, to be killed by `mode` at `at` (statement or
// write number, or microseconds after the operation starts).
Run runChild(const QString &self, int op, const QString &folder, KillBy mode, long long at)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        std::abort();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 3);
        const QByteArray exe = self.toLocal8Bit(), f = folder.toLocal8Bit(), o = QByteArray::number(op),
                         m = QByteArray::number(static_cast<int>(mode)), k = QByteArray::number(at);
        ::execl(exe.constData(), exe.constData(), "--child", o.constData(), f.constData(), m.constData(), k.constData(),
                "3", static_cast<char *>(nullptr));
        std::_Exit(127);
    }
    ::close(fds[1]);
    Run run;
    char start = 0;
    QElapsedTimer timer;
    if (::read(fds[0], &start, 1) == 1) {
        timer.start();
        if (mode == KillBy::Moment) {
            ::usleep(static_cast<useconds_t>(at));
            ::kill(pid, SIGKILL);
        }
    }
    QByteArray tail;
    char buf[64];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        tail.append(buf, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.elapsedUs = timer.isValid() ? timer.nsecsElapsed() / 1000 : 0;
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!run.killed && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
        std::fprintf(stderr, "child failed (status %d) in %s\n", status, qPrintable(folder));
        std::exit(2);
    }
    run.statements = tail.split(' ').value(0).toLongLong();
    run.writes = tail.split(' ').value(1).toLongLong();
    run.commits = tail.split(' ').value(2).toLongLong();
    return run;
}

bool copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QFile::remove(to + "DB.MDB");
    return QFile::copy(from + "DB.MDB", to + "DB.MDB");
}

int parent(const QString &self, int total, unsigned seed, const QString &only)
{
    QTemporaryDir work;
    const QString full = work.path() + "/full/";
    QDir().mkpath(full);
    makeFullDatabase(full);
    const auto &ops = operations();

    // The undisturbed run of each operation: the state it ends in, its
    // statement count and how long it takes.
    Snapshot before;
    {
        SqliteDb db;
        db.open(full + "DB.MDB", DatabasePassword());
        before = snapshot(db);
    }
    std::vector<Snapshot> after(ops.size());
    std::vector<Run> reference(ops.size());
    // A stepwise operation's states after each of its transactions but the last.
    std::vector<std::vector<Snapshot>> steps(ops.size());
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const QString folder = work.path() + QStringLiteral("/ref%1/").arg(i);
        copyFolder(full, folder);
        reference[i] = runChild(self, static_cast<int>(i), folder, KillBy::Nothing, 0);
        SqliteDb db;
        db.open(folder + "DB.MDB", DatabasePassword());
        after[i] = snapshot(db);
        if (after[i].rows == before.rows) {
            std::fprintf(stderr, "operation \"%s\" changed nothing: the harness drives it wrongly\n", ops[i].name);
            return 2;
        }
        // An operation with a set-up starts from the set-up's state: a kill
        // that undoes the operation leaves that, not the full database.
        if (ops[i].prepare) {
            const QString prepared = work.path() + QStringLiteral("/ref%1-prepared/").arg(i);
            copyFolder(full, prepared);
            runChild(self, static_cast<int>(i), prepared, KillBy::Statement, 1);
            SqliteDb preparedDb;
            preparedDb.open(prepared + "DB.MDB", DatabasePassword());
            steps[i].push_back(snapshot(preparedDb));
        }
        for (long long k = 1; ops[i].stepwise && k < reference[i].commits; ++k) {
            const QString stepFolder = work.path() + QStringLiteral("/ref%1-%2/").arg(i).arg(k);
            copyFolder(full, stepFolder);
            runChild(self, static_cast<int>(i), stepFolder, KillBy::AfterCommit, k);
            SqliteDb stepDb;
            stepDb.open(stepFolder + "DB.MDB", DatabasePassword());
            steps[i].push_back(snapshot(stepDb));
        }
    }

    std::mt19937 rng(seed);
    int held = 0, finished = 0;
    int killed[4] = {};
    const QString folder = work.path() + "/run/";
    for (int n = 0; n < total; ++n) {
        std::size_t op = static_cast<std::size_t>(n) % ops.size();
        while (!only.isEmpty() && !QString::fromUtf8(ops[op].name).contains(only))
            op = (op + 1) % ops.size();
        // A third each: before a statement, before a write, at a moment.
        const auto mode = static_cast<KillBy>(1 + rng() % 3);
        const Run &ref = reference[op];
        const long long range = mode == KillBy::Statement ? ref.statements + 1
                                : mode == KillBy::Write   ? ref.writes + 1
                                                          : ref.elapsedUs * 11 / 10;
        const long long at = (mode == KillBy::Moment ? 0 : 1) + static_cast<long long>(rng() % static_cast<unsigned>(range + 1));
        copyFolder(full, folder);
        QFile::remove(folder + "DB.MDB-wal");
        QFile::remove(folder + "DB.MDB-shm");
        const Run run = runChild(self, static_cast<int>(op), folder, mode, at);
        if (!run.killed)
            ++finished;
        else
            ++killed[static_cast<int>(mode)];

        QString fault;
        try {
            SqliteDb db;
            db.open(folder + "DB.MDB", DatabasePassword());
            const ResultSet integrity = db.query("PRAGMA integrity_check", {});
            if (integrity.rows.size() != 1 || integrity.rows[0].value(0) != "ok")
                fault = "integrity_check: " + (integrity.rows.empty() ? QString() : integrity.rows[0].value(0));
            if (fault.isEmpty())
                fault = tornSlots(db);
            if (fault.isEmpty()) {
                const Snapshot now = snapshot(db);
                const bool undone = now.rows == before.rows;
                const bool done = now.rows == after[op].rows;
                const bool betweenSteps = std::any_of(steps[op].begin(), steps[op].end(),
                                                      [&](const Snapshot &s) { return s.rows == now.rows; });
                if (!undone && !done && !betweenSteps)
                    fault = QStringLiteral("half done");
                else if (now.logRows != before.logRows && now.logRows != after[op].logRows)
                    fault = QStringLiteral("%1 log rows").arg(now.logRows - before.logRows);
                else if (now.logRows != before.logRows && !done)
                    fault = QStringLiteral("logged but not done");
                else if (!run.killed && !done)
                    fault = QStringLiteral("finished but not done");
            }
        } catch (const std::exception &e) {
            fault = QStringLiteral("reopen failed: ") + QString::fromLocal8Bit(e.what());
        }
        if (fault.isEmpty()) {
            ++held;
            continue;
        }
        const QString keep = work.path() + QStringLiteral("/../velmora-killpoint-%1").arg(n);
        QDir().rename(folder, keep);
        const QString how = mode == KillBy::Statement ? QStringLiteral("killed before statement %1").arg(at)
                            : mode == KillBy::Write   ? QStringLiteral("killed before write %1").arg(at)
                                                      : QStringLiteral("killed %1 us after the start").arg(at);
        std::printf("NOT HELD: %s, %s: %s (database kept in %s)\n", ops[op].name, qPrintable(how), qPrintable(fault),
                    qPrintable(QDir::cleanPath(keep)));
    }
    std::printf("operations: %zu (statements/writes: ", ops.size());
    for (std::size_t i = 0; i < ops.size(); ++i)
        std::printf("%s%s %lld/%lld%s", i ? ", " : "", ops[i].name, reference[i].statements, reference[i].writes,
                    ops[i].stepwise ? qPrintable(QStringLiteral(" in %1 steps").arg(reference[i].commits)) : "");
    std::printf(")\n");
    std::printf("kill points: %d; killed before a statement %d, before a write %d, at a moment %d; ran to the end %d\n",
                total, killed[1], killed[2], killed[3], finished);
    std::printf("held: %d of %d\n", held, total);
    return held == total ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt wants a private runtime folder; headless runs often have none.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray runtime = "/tmp/velmora-killpoints-" + QByteArray::number(getuid());
        ::mkdir(runtime.constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", runtime);
    }
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.value(1) == QLatin1String("--child"))
        return child(args.value(2).toInt(), args.value(3), args.value(4).toInt(), args.value(5).toLongLong(),
                     args.value(6).toInt());
    int total = 1000;
    unsigned seed = std::random_device{}();
    QString only;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--seed"))
            seed = args.value(++i).toUInt();
        else if (args[i] == QLatin1String("--only"))
            only = args.value(++i);
        else
            total = args[i].toInt();
    }
    std::printf("seed %u\n", seed);
    return parent(QCoreApplication::applicationFilePath(), total, seed, only);
}
