// The alarm logic on a real database: what one frame marks, logs, plays and
// asks the window to show.
#include "data/runsettingsstore.h"
#include "data/schema.h"
#include "hostlink/alarm.h"
#include "hostlink/alarmstore.h"
#include "support/qtprint.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace velmora;
using velmora::test::TestDb;

namespace {

const QDateTime kNow(QDate(2024, 3, 4), QTime(10, 0, 0));

class RecordingPlayer : public AlarmPlayer {
public:
    void ClearSongs() override { calls << QStringLiteral("clear"); }
    void AddSong(const QString &path) override { calls << QStringLiteral("add:") + path; }
    // The default sounds apart from the calls: every alarm offers them.
    void AddFallback(const QString &path) override { fallbacks << path; }
    void SetLoop(bool on) override { calls << (on ? QStringLiteral("loop:on") : QStringLiteral("loop:off")); }
    QString Play() override
    {
        calls << QStringLiteral("play");
        return note;
    }
    QStringList calls;
    QStringList fallbacks;
    // What Play says.
    QString note;
};

class AlarmLogic : public ::testing::Test {
protected:
    AlarmOutcome handle(const QByteArray &frame, const QString &mode = QStringLiteral("2"))
    {
        return handleAlarmFrame(frame, mode, player, store, kNow);
    }
    // IDs of 即时操作呼叫分区 rows in state "2".
    QStringList called()
    {
        QStringList ids;
        for (const QStringList &row : db.dm().connection().query("SELECT ID FROM 即时操作呼叫分区 WHERE 状态 = '2' ORDER BY ID", {}).rows)
            ids << row[0];
        return ids;
    }
    QStringList logRows()
    {
        QStringList rows;
        for (const QStringList &row :
             db.dm().connection().query("SELECT 报警ID, 报警模式, 报警时间 FROM 报警记录 ORDER BY ID", {}).rows)
            rows << row.join(u'|');
        return rows;
    }
    int marked() { return db.count("SELECT COUNT(*) FROM 报警设置 WHERE 状态 <> '0'"); }

    TestDb db;
    AlarmStore store{db.dm()};
    RecordingPlayer player;
};

} // namespace

TEST_F(AlarmLogic, RangeCases)
{
    const struct {
        QByteArray frame;
        QString mode;
        QStringList called;
        QStringList log;
        bool window;
        QString caption;
    } cases[] = {
        {"X001\r", "2", {"001", "002", "003"}, {"001|2|2024-03-04"}, true, "001区(分区001)发生火警"},
        {"X128\r", "6", {"122", "123", "124", "125", "126", "127", "128"}, {"128|6|2024-03-04"}, true,
         "128区(分区128)发生火警"},
        {"X050\r", "0", {"050"}, {"050|0|2024-03-04"}, true, "050区(分区050)发生火警"},
        {"X064\r", "6", {"058", "059", "060", "061", "062", "063", "064", "065", "066", "067", "068", "069", "070"},
         {"064|6|2024-03-04"}, true, "064区(分区064)发生火警"},
        // Four bytes without a terminator: logged and shown, nothing marked.
        {"X001", "2", {}, {"001|2|2024-03-04"}, true, "001区(分区001)发生火警"},
        // A short frame: the terminator is not part of the ID.
        {"X01\r", "2", {}, {"01|2|2024-03-04"}, true, "01区()发生火警"},
        // The letter alone: an empty ID is logged, no window.
        {"X", "2", {}, {"|2|2024-03-04"}, false, ""},
        // No such input: logged, shown with empty brackets.
        {"X200\r", "1", {}, {"200|1|2024-03-04"}, true, "200区()发生火警"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.frame.toStdString());
        db.dm().connection().exec("UPDATE 即时操作呼叫分区 SET 状态 = '0'", {});
        db.dm().connection().exec("DELETE FROM 报警记录", {});
        player.calls.clear();
        const AlarmOutcome o = handle(c.frame, c.mode);
        EXPECT_TRUE(o.alarm);
        EXPECT_EQ(o.error, QString());
        EXPECT_EQ(called(), c.called);
        EXPECT_EQ(logRows(), c.log);
        EXPECT_EQ(marked(), 0);
        EXPECT_EQ(o.showWindow, c.window);
        EXPECT_EQ(o.caption, c.caption);
        EXPECT_EQ(player.calls, (QStringList{"clear", "loop:on", "play"}));
    }
}

TEST_F(AlarmLogic, OtherFirstBytesChangeNothing)
{
    for (const QByteArray &frame : {QByteArray("Y001\r"), QByteArray("1001\r"), QByteArray("x001\r"), QByteArray("\r"),
                                   QByteArray(""), QByteArray(" X001\r")}) {
        const AlarmOutcome o = handle(frame);
        EXPECT_FALSE(o.alarm) << frame.toStdString();
        EXPECT_FALSE(o.showWindow);
    }
    EXPECT_TRUE(called().isEmpty());
    EXPECT_TRUE(logRows().isEmpty());
    EXPECT_TRUE(player.calls.isEmpty());
}

TEST_F(AlarmLogic, TheInputsAlarmMusicLoops)
{
    db.dm().connection().exec("UPDATE 报警设置 SET 音乐 = '/music/fire005.wav' WHERE ID = '005'", {});
    handle("X005\r");
    EXPECT_EQ(player.calls, (QStringList{"clear", "add:/music/fire005.wav", "loop:on", "play"}));
}

// An alarm in doubt is an alarm: an ID or a mode that is no number skips
// the marking only; the log row, the music and the window follow, and the
// frame's bytes are given for the console's log.
TEST_F(AlarmLogic, AnIdOrModeThatIsNoNumberSkipsTheMarkingOnly)
{
    db.dm().connection().exec("UPDATE 报警设置 SET 音乐 = '/music/fire005.wav' WHERE ID = '005'", {});
    const struct {
        QByteArray frame;
        QString mode;
        QString log;
        QString caption;
        QString hex;
        QStringList calls;
    } cases[] = {
        // Line noise after the "X": a NUL where a digit belongs.
        {QByteArray("X\x00" "05\r", 5), "2", "?05|2|2024-03-04", "?05区()发生火警", "58 00 30 35 0d",
         {"clear", "loop:on", "play"}},
        {"X0a5\r", "2", "0a5|2|2024-03-04", "0a5区()发生火警", "58 30 61 35 0d", {"clear", "loop:on", "play"}},
        {"X 05\r", "2", " 05|2|2024-03-04", " 05区()发生火警", "58 20 30 35 0d", {"clear", "loop:on", "play"}},
        {"X\xff\xfe\x7f\r", "1", "???|1|2024-03-04", "???区()发生火警", "58 ff fe 7f 0d", {"clear", "loop:on", "play"}},
        // The ID is good, the mode is not.
        {"X005\r", "", "005||2024-03-04", "005区(分区005)发生火警", "58 30 30 35 0d",
         {"clear", "add:/music/fire005.wav", "loop:on", "play"}},
        {"X005\r", "x", "005|x|2024-03-04", "005区(分区005)发生火警", "58 30 30 35 0d",
         {"clear", "add:/music/fire005.wav", "loop:on", "play"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.frame.toHex(' ').toStdString() + " mode " + c.mode.toStdString());
        db.dm().connection().exec("DELETE FROM 报警记录", {});
        player.calls.clear();
        const AlarmOutcome o = handle(c.frame, c.mode);
        EXPECT_TRUE(o.alarm);
        EXPECT_EQ(o.error, QString());
        EXPECT_TRUE(o.doubt.contains(c.hex)) << o.doubt.toStdString();
        EXPECT_EQ(logRows(), QStringList{c.log});
        EXPECT_TRUE(o.showWindow);
        EXPECT_EQ(o.caption, c.caption);
        EXPECT_EQ(player.calls, c.calls);
        EXPECT_TRUE(called().isEmpty());
        EXPECT_EQ(marked(), 0);
    }
}

TEST_F(AlarmLogic, AFrameWithoutDoubtSaysNothingForTheLog)
{
    for (const QByteArray &frame : {QByteArray("X005\r"), QByteArray("X001"), QByteArray("X01\r"), QByteArray("X")})
        EXPECT_EQ(handle(frame).doubt, QString()) << frame.toStdString();
    // A short frame with noise is handled as any short frame: no marking to
    // doubt, the ID shown as it came.
    const AlarmOutcome shortNoise = handle(QByteArray("X\x00" "5", 3));
    EXPECT_EQ(shortNoise.doubt, QString());
    EXPECT_EQ(shortNoise.caption, QStringLiteral("?5区()发生火警"));
}

TEST(AlarmModes, OnlyTheSevenModesAreModes)
{
    for (const char *mode : {"0", "1", "2", "3", "4", "5", "6"})
        EXPECT_TRUE(isAlarmMode(QString::fromLatin1(mode))) << mode;
    for (const char *mode : {"", "7", "-1", "02", " 2", "x", "N±2"})
        EXPECT_FALSE(isAlarmMode(QString::fromUtf8(mode))) << mode;
}

TEST_F(AlarmLogic, ADatabaseFailureLeavesNoMarkButTheAlarmIsStillLoggedAndAnnounced)
{
    db.dm().connection().exec("UPDATE 报警设置 SET 音乐 = '/music/fire005.wav' WHERE ID = '005'", {});
    // The saved call states fail after the range was marked.
    db.dm().connection().exec("CREATE TEMP TRIGGER failing_copy BEFORE UPDATE ON 即时操作呼叫分区 "
                              "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END",
                              {});
    const AlarmOutcome failed = handle("X005\r", "2");
    EXPECT_TRUE(failed.error.startsWith(QStringLiteral("数据库操作失败"))) << failed.error.toStdString();
    EXPECT_TRUE(failed.errorDetail.contains(QStringLiteral("disk I/O error"))) << failed.errorDetail.toStdString();
    EXPECT_EQ(marked(), 0);
    EXPECT_TRUE(called().isEmpty());
    // The log row was written on its own, before the marking.
    EXPECT_EQ(logRows(), QStringList{"005|2|2024-03-04"});
    EXPECT_EQ(failed.logNote, QString());
    EXPECT_FALSE(db.dm().inTransaction());
    EXPECT_TRUE(failed.showWindow);
    EXPECT_EQ(failed.caption, QStringLiteral("005区(分区005)发生火警"));
    EXPECT_EQ(player.calls, (QStringList{"clear", "add:/music/fire005.wav", "loop:on", "play"}));

    // The next alarm marks its own range only.
    db.dm().connection().exec("DROP TRIGGER failing_copy", {});
    const AlarmOutcome next = handle("X020\r", "1");
    EXPECT_EQ(next.error, QString());
    EXPECT_EQ(called(), (QStringList{"019", "020", "021"}));
    EXPECT_EQ(logRows(), (QStringList{"005|2|2024-03-04", "020|1|2024-03-04"}));
}

// A log row the database refuses, whatever the reason, waits in the pending
// file and is said in red; the marking goes on.
TEST_F(AlarmLogic, ALogRowTheDatabaseRefusesWaitsAndComesInWithTheNextAlarm)
{
    db.dm().connection().exec(
        "CREATE TEMP TRIGGER failing_log BEFORE INSERT ON 报警记录 BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END", {});
    const AlarmOutcome failed = handle("X005\r", "2");
    EXPECT_TRUE(failed.logNote.contains(QStringLiteral("已暂存"))) << failed.logNote.toStdString();
    EXPECT_EQ(failed.error, QString());
    EXPECT_EQ(called(), (QStringList{"003", "004", "005", "006", "007"}));
    EXPECT_TRUE(logRows().isEmpty());
    EXPECT_TRUE(failed.showWindow);
    EXPECT_EQ(player.calls, (QStringList{"clear", "loop:on", "play"}));

    db.dm().connection().exec("DROP TRIGGER failing_log", {});
    const AlarmOutcome next = handle("X020\r", "1");
    EXPECT_EQ(next.logNote, QString());
    EXPECT_EQ(logRows(), (QStringList{"005|2|2024-03-04", "020|1|2024-03-04"}));
    EXPECT_FALSE(store.hasPendingAlarms());
}

TEST_F(AlarmLogic, MarksFromTheSavedStatesStayAndOthersAreUntouched)
{
    // A calling period saved zone 030 as on; the alarm adds its range.
    db.dm().connection().exec("UPDATE 即时操作呼叫分区 SET 状态 = '1' WHERE ID = '030'", {});
    handle("X010\r", "1");
    EXPECT_EQ(called(), (QStringList{"009", "010", "011"}));
    EXPECT_EQ(db.scalar("SELECT 状态 FROM 即时操作呼叫分区 WHERE ID = '030'"), QStringLiteral("1"));
    // The zones themselves are not touched.
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM 分区设置 WHERE 状态 <> '0'"), 0);
}

// The log row stands on its own: whatever else of the alarm fails, it stays.
TEST_F(AlarmLogic, TheLogRowStaysWhenTheAlarmInputsTableIsMissing)
{
    db.dm().connection().exec("DROP TABLE 报警设置", {});
    const AlarmOutcome o = handle("X005\r", "2");
    EXPECT_EQ(logRows(), QStringList{"005|2|2024-03-04"});
    // The marking failed and says so; the log row needs no word.
    EXPECT_FALSE(o.error.isEmpty());
    EXPECT_EQ(o.logNote, QString());
    EXPECT_FALSE(db.dm().inTransaction());
    EXPECT_TRUE(o.showWindow);
    EXPECT_EQ(o.caption, QStringLiteral("005区(分区005)发生火警"));
    EXPECT_EQ(player.calls, (QStringList{"clear", "loop:on", "play"}));
    // The shipped sound needs no database.
    EXPECT_EQ(player.fallbacks, QStringList{shippedAlarmSound()});
}

namespace {

// Rows of the alarm log of the test's day.
int rowsToday(TestDb &db, const char *id)
{
    return db.count("SELECT COUNT(*) FROM 报警记录 WHERE 报警ID = ? AND 报警时间 = '2024-03-04'", {id});
}

} // namespace

// A full disk: the row waits in the pending file, the alarm says so in red,
// and once there is room again it comes into the log, once.
TEST_F(AlarmLogic, AnAlarmOnAFullDatabaseIsLoggedOnceThereIsRoomAgain)
{
    db.fillUp();
    const AlarmOutcome full = handle("X005\r", "2");
    EXPECT_TRUE(full.logNote.contains(QStringLiteral("未能写入报警记录"))) << full.logNote.toStdString();
    EXPECT_EQ(rowsToday(db, "005"), 0);
    EXPECT_FALSE(db.dm().inTransaction());
    EXPECT_TRUE(full.showWindow);
    EXPECT_EQ(player.calls, (QStringList{"clear", "loop:on", "play"}));
    const QString pending = store.pendingFile();
    EXPECT_EQ(QFileInfo(pending).absolutePath(), QFileInfo(db.path()).absolutePath());
    ASSERT_TRUE(store.hasPendingAlarms());
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(pending).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    // A second alarm on the full disk waits behind the first.
    handle("X006\r", "1");
    EXPECT_EQ(rowsToday(db, "006"), 0);

    db.makeRoom();
    const AlarmOutcome next = handle("X007\r", "2");
    EXPECT_EQ(next.logNote, QString());
    EXPECT_EQ(rowsToday(db, "005"), 1);
    EXPECT_EQ(rowsToday(db, "006"), 1);
    EXPECT_EQ(rowsToday(db, "007"), 1);
    EXPECT_EQ(db.scalar("SELECT 报警模式 || '|' || 时间 FROM 报警记录 WHERE 报警ID = '006' AND 报警时间 = '2024-03-04'"),
              "1|10:00:00");
    // In the order they came.
    EXPECT_EQ(db.scalar("SELECT group_concat(报警ID) FROM (SELECT 报警ID FROM 报警记录 WHERE 报警时间 = '2024-03-04' "
                        "ORDER BY ID)"),
              "005,006,007");
    EXPECT_FALSE(QFileInfo::exists(pending));
    EXPECT_FALSE(store.hasPendingAlarms());
    EXPECT_EQ(store.movePendingAlarms(), 0);
    EXPECT_EQ(rowsToday(db, "005"), 1);
}

// The file left behind after its rows came in (the power failed before it
// was removed) brings nothing in twice.
TEST_F(AlarmLogic, PendingRowsComeInOnceEvenWhenTheFileStaysBehind)
{
    db.fillUp();
    handle("X005\r", "2");
    QFile file(store.pendingFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray kept = file.readAll();
    file.close();
    ASSERT_EQ(kept.count('\n'), 1);

    db.makeRoom();
    EXPECT_EQ(store.movePendingAlarms(), 1);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The same row again, and one cut off in the middle of its line.
    file.write(kept + kept.left(kept.size() / 2));
    file.close();
    EXPECT_EQ(store.movePendingAlarms(), 0);
    EXPECT_EQ(rowsToday(db, "005"), 1);
    EXPECT_FALSE(QFileInfo::exists(store.pendingFile()));
}

// The pending file is never written through a link, nor into anything but
// a regular file: the alarm is then not kept, and says so.
TEST_F(AlarmLogic, APendingFileThatIsALinkIsNeverFollowed)
{
    const QString target = db.folder() + "elsewhere.txt";
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("keep\n");
    t.close();
    ASSERT_TRUE(QFile::link(target, store.pendingFile()));
    db.fillUp();
    const AlarmOutcome o = handle("X005\r", "2");
    EXPECT_TRUE(o.logNote.contains(QStringLiteral("未能记录"))) << o.logNote.toStdString();
    EXPECT_TRUE(o.showWindow);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), QByteArray("keep\n"));
    t.close();
    db.makeRoom();
    EXPECT_THROW(store.movePendingAlarms(), DbError);
    EXPECT_EQ(rowsToday(db, "005"), 0);
}

// An alarm offers the default sound of the basic settings, then the sound
// shipped beside the programs; what the player says of them comes back.
TEST_F(AlarmLogic, TheDefaultSoundsAreOfferedAndThePlayersWordComesBack)
{
    EXPECT_EQ(RunSettingsStore(db.dm()).defaultAlarmMusic(), shippedAlarmSound());
    handle("X005\r");
    EXPECT_EQ(player.fallbacks, QStringList{shippedAlarmSound()});

    RunSettingsStore(db.dm()).setDefaultAlarmMusic("/music/siren.wav");
    player.fallbacks.clear();
    player.note = QStringLiteral("该报警路没有设置报警音乐，改为播放默认报警音乐");
    const AlarmOutcome o = handle("X005\r");
    EXPECT_EQ(player.fallbacks, (QStringList{"/music/siren.wav", shippedAlarmSound()}));
    EXPECT_EQ(o.musicNote, player.note);
}
