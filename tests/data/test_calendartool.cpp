// velmora-calendar's work, called as the command line calls it, on a real
// database in a folder of its own.
#include "calendartool.h"

#include "common/clock.h"
#include "common/programfolder.h"
#include "data/dm.h"
#include "data/specialdaystore.h"
#include "common/safefile.h"
#include "support/badfiles.h"
#include "support/qtprint.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using namespace velmora;
using velmora::test::TestDb;
using namespace velmora::test;

namespace {

struct ToolRun {
    int status;
    QString out, err;
};

ToolRun calendarTool(const QStringList &args)
{
    ToolRun r;
    QTextStream out(&r.out), err(&r.err);
    r.status = runCalendarTool(args, out, err);
    out.flush();
    err.flush();
    return r;
}

// The tool opens the folder's database itself: the fixture's module lets go.
class CalendarTool : public ::testing::Test {
protected:
    void SetUp() override { db_.dm().closeAsSingleFile(); }
    std::vector<SpecialDay> days()
    {
        Tdm1 dm(db_.folder());
        return SpecialDayStore(dm).days();
    }
    QString folder() { return db_.folder(); }

    TestDb db_;
};

} // namespace

TEST(CalendarToolArguments, DatesAndPrograms)
{
    using Range = std::optional<std::pair<QDate, QDate>>;
    EXPECT_EQ(parseDateRange("2024-10-01"), (Range{{QDate(2024, 10, 1), QDate(2024, 10, 1)}}));
    EXPECT_EQ(parseDateRange("2024-10-01..2024-10-07"), (Range{{QDate(2024, 10, 1), QDate(2024, 10, 7)}}));
    // Written alike, read alike: "/" for "-", one digit for two.
    for (const char *same : {"2027-03-02", "2027/03/02", "2027-3-2", "2027/3/2"})
        EXPECT_EQ(parseDateRange(same), (Range{{QDate(2027, 3, 2), QDate(2027, 3, 2)}})) << same;
    for (const char *bad : {"", "2024-10-07..2024-10-01", "2024-13-01", "2024-2-30", "2024-06/01", "2024-10-01..",
                            "..2024-10-01", "2024-10-01..2024-10-02..2024-10-03", "today", "1900-01-01",
                            "9999-12-31", "20241001"})
        EXPECT_EQ(parseDateRange(bad), Range{}) << bad;
    // Each mistake is named for what it is.
    const struct {
        const char *text, *said;
    } named[] = {
        {"2027-02-30", "2027-02-30 不是有效的日期"},
        {"1900-01-01", "年份应在 2000 到 2099 之间"},
        {"2027-03-05..2027-03-01", "第一天晚于最后一天"},
        {"tomorrow", "“tomorrow”不是日期"},
    };
    for (const auto &n : named) {
        const auto range = readDateRange(n.text);
        ASSERT_TRUE(std::holds_alternative<QString>(range)) << n.text;
        EXPECT_TRUE(std::get<QString>(range).contains(QString::fromUtf8(n.said))) << std::get<QString>(range).toStdString();
    }
    EXPECT_EQ(parseDayProgram("03"), std::optional<QString>("03"));
    EXPECT_EQ(parseDayProgram("none"), std::optional<QString>(""));
    for (const char *bad : {"", "3", "00", "09", "10", "NONE", "停播"})
        EXPECT_EQ(parseDayProgram(bad), std::nullopt) << bad;
}

TEST_F(CalendarTool, AddListAndRemoveARange)
{
    ToolRun r = calendarTool({folder(), "add", "2024-10-01..2024-10-03", "--program", "none", "--note", "国庆节"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "已添加3天：停播\n");
    r = calendarTool({folder(), "add", "2024-06-20", "--note", "期末考试", "--program", "03"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();

    r = calendarTool({folder(), "list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "2024-06-20\t程序03\t期末考试\n2024-10-01\t停播\t国庆节\n2024-10-02\t停播\t国庆节\n"
                     "2024-10-03\t停播\t国庆节\n");

    r = calendarTool({folder(), "remove", "2024-10-02..2024-10-09"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "已删除2天\n");
    EXPECT_EQ(days(), (std::vector<SpecialDay>{{QDate(2024, 6, 20), "03", "期末考试"}, {QDate(2024, 10, 1), "", "国庆节"}}));
}

// Bad input: status 2, one line naming the fault, nothing stored.
TEST_F(CalendarTool, WrongArgumentsChangeNothing)
{
    const QStringList cases[] = {
        {},
        {folder()},
        {folder(), "erase", "2024-10-01"},
        {folder(), "add", "2024-10-01"},
        {folder(), "add", "2024-10-01", "--program", "09"},
        {folder(), "add", "2024-10-01", "--program"},
        {folder(), "add", "2024-10-07..2024-10-01", "--program", "01"},
        {folder(), "add", "2024-10-01..2029-10-01", "--program", "01"},
        {folder(), "add", "2024-10-01", "--program", "01", "extra"},
        {folder(), "remove"},
        {folder(), "list", "all"},
        {folder() + "missing", "list"},
    };
    for (const QStringList &args : cases) {
        const ToolRun r = calendarTool(args);
        EXPECT_EQ(r.status, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.startsWith("velmora-calendar: ")) << r.err.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        // In Chinese, whatever the mistake.
        EXPECT_TRUE(std::any_of(r.err.begin(), r.err.end(), [](QChar c) { return c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff; }))
            << r.err.toStdString();
    }
    EXPECT_TRUE(days().empty());
}

// A note follows the rule of names; what an older database holds is listed
// with its control and format characters escaped, never raw.
TEST_F(CalendarTool, NotesNeverReachATerminalRaw)
{
    const struct {
        const char *what;
        QString note;
    } refused[] = {
        {"escape", "国庆\x1b[2J"}, {"bell", "国庆\a"}, {"line feed", "国庆\n节"},
        {"right-to-left override", "国庆\u202E节"}, {"isolate", "\u2066国庆"}, {"51 characters", QString(51, u'节')},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        const ToolRun r = calendarTool({folder(), "add", "2024-10-01", "--program", "none", "--note", c.note});
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.startsWith("velmora-calendar: 备注")) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QChar(0x1b)) || r.err.contains(QChar(0x202E)));
    }
    EXPECT_TRUE(days().empty());

    {
        Tdm1 dm(folder());
        SpecialDayStore(dm).put({{QDate(2024, 10, 1), "", "a\x1b]0;x\a\tb\nc\u202Ed"}});
    }
    const ToolRun r = calendarTool({folder(), "list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "2024-10-01\t停播\ta\\x1b]0;x\\x07\\x09b\\x0ac\\u202ed\n");

    // An argument echoed in a complaint is escaped too.
    const ToolRun wrong = calendarTool({folder(), "list", "\x1b[31mred"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.err, "velmora-calendar: 多余的参数“\\x1b[31mred”\n");
}

// import of a pipe, a link to /dev/zero, a folder or an oversized file:
// refused at once as bad input, naming it; nothing stored.
TEST_F(CalendarTool, ImportRefusesWhatIsNoCalendarFileWithoutWaiting)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("holidays.ics");
    for (const BadFile bad : allBadFiles()) {
        SCOPED_TRACE(badFileName(bad));
        makeBadFile(path, bad, kCalendarFile.mostBytes);
        PipeWatch watch(path);
        const ToolRun r = calendarTool({folder(), "import", path, "--program", "none", "--yes"});
        EXPECT_FALSE(watch.stuck());
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.startsWith("velmora-calendar: 日历文件“" + path + "”")) << r.err.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1);
    }
    EXPECT_TRUE(days().empty());
}

TEST_F(CalendarTool, RefusesWhileAConsoleHoldsTheDatabase)
{
    {
        Tdm1 console(folder());
        console.connection();
        const ToolRun r = calendarTool({folder(), "add", "2024-10-01", "--program", "none"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "velmora-calendar: 控制台正在使用 " + folder() + " 中的数据库，请先关闭控制台\n");
    }
    EXPECT_TRUE(days().empty());
    EXPECT_EQ(calendarTool({folder(), "add", "2024-10-01", "--program", "none"}).status, 0);
}

// Import: the preview first; the days are stored only with --yes. What is no
// iCalendar file is refused as bad input.
TEST_F(CalendarTool, ImportPreviewsAndStoresOnlyWithYes)
{
    FixedClock at(QDateTime(QDate(2024, 9, 1), QTime(10, 0, 0)));
    setClock(&at);
    const QString ics = QStringLiteral(ICS_DIR "/holidays.ics");
    ASSERT_EQ(calendarTool({folder(), "add", "2024-10-02", "--program", "03", "--note", "期末考试"}).status, 0);

    ToolRun r = calendarTool({folder(), "import", ics, "--program", "none"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "2024-10-01 国庆节、运动会 → 停播\n"
                     "2024-10-02 国庆节 → 停播（替换 程序03 期末考试）\n"
                     "2024-10-03 国庆节 → 停播\n"
                     "2025-01-01 元旦 → 停播\n"
                     "共4天，其中替换1天\n"
                     "未保存：加 --yes 再运行一次即保存以上日期\n");
    EXPECT_EQ(days().size(), 1u);

    r = calendarTool({folder(), "import", ics, "--yes", "--program", "none"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.endsWith("已保存4天\n")) << r.out.toStdString();
    EXPECT_EQ(days().size(), 4u);
    EXPECT_EQ(days()[1], (SpecialDay{QDate(2024, 10, 2), "", "国庆节"}));

    QTemporaryDir other;
    QFile csv(other.path() + "/holidays.csv");
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("2024-10-01,国庆节\n");
    csv.close();
    r = calendarTool({folder(), "import", csv.fileName(), "--program", "none", "--yes"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "velmora-calendar: 所选文件不是iCalendar日历文件(.ics),不能导入!\n");
    r = calendarTool({folder(), "import", other.path() + "/missing.ics", "--program", "none"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.count('\n'), 1);
    EXPECT_EQ(days().size(), 4u);

    // A calendar with no day to import is no success.
    QFile empty(other.path() + "/empty.ics");
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n");
    empty.close();
    r = calendarTool({folder(), "import", empty.fileName(), "--program", "none", "--yes"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("没有可导入的日期")) << r.err.toStdString();
    EXPECT_EQ(days().size(), 4u);
    setClock(nullptr);
}

// Without a folder the tool works on the console's own data folder.
TEST_F(CalendarTool, WithoutAFolderItUsesTheConsolesDataFolder)
{
    setProgramFolder(folder());
    ToolRun r = calendarTool({"add", "2024-10-01", "--program", "02"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    r = calendarTool({"list"});
    setProgramFolder(QString());
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "2024-10-01\t程序02\t\n");
    EXPECT_EQ(days().size(), 1u);
}
