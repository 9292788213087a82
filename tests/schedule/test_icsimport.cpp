// The iCalendar import of special days: a school's calendar file with a time
// zone, a recurring holiday, a multi-day event and a timed one; files that
// are no iCalendar.
#include "schedule/icsimport.h"

#include "support/qtprint.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringEncoder>

using namespace velmora;
using velmora::test::TestDb;

namespace {

QByteArray schoolCalendar()
{
    QFile f(QStringLiteral(ICS_DIR "/holidays.ics"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

const QString kExams = "期末考试（高一、高二年级）第一阶段，请各班主任提前通知学生家长做好准备";

} // namespace

TEST(IcsImport, AllDayEventsBecomeDaysAndTimedOnesDoNot)
{
    const std::vector<SpecialDay> days = icsDays(schoolCalendar(), QDate(2024, 1, 1), QDate(2026, 12, 31));
    const std::vector<SpecialDay> expected = {
        {QDate(2024, 1, 1), "", "元旦"},
        {QDate(2024, 6, 24), "", kExams},
        {QDate(2024, 6, 25), "", kExams},
        // Two events on one day: both summaries.
        {QDate(2024, 10, 1), "", "国庆节、运动会"},
        {QDate(2024, 10, 2), "", "国庆节"},
        {QDate(2024, 10, 3), "", "国庆节"},
        {QDate(2025, 1, 1), "", "元旦"},
        // 2026-01-01 is an EXDATE.
    };
    EXPECT_EQ(days, expected);
}

TEST(IcsImport, TheWindowCutsRecurrences)
{
    const std::vector<SpecialDay> days = icsDays(schoolCalendar(), QDate(2024, 10, 2), QDate(2027, 6, 30));
    ASSERT_EQ(days.size(), 4u);
    EXPECT_EQ(days[0].date, QDate(2024, 10, 2));
    EXPECT_EQ(days[1].date, QDate(2024, 10, 3));
    EXPECT_EQ(days[2].date, QDate(2025, 1, 1));
    EXPECT_EQ(days[3].date, QDate(2027, 1, 1));
}

TEST(IcsImport, WhatIsNoICalendarIsRefused)
{
    const QByteArray cases[] = {
        "",
        "日期,节日\n2024-10-01,国庆节\n",
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:张三\r\nEND:VCARD\r\n",
        QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
        "<html><body>BEGIN:VCALENDAR</body></html>",
    };
    for (const QByteArray &text : cases) {
        EXPECT_THROW(icsDays(text, QDate(2024, 1, 1), QDate(2024, 12, 31)), NotICalendar) << text.toStdString();
    }
    try {
        icsDays("hello", QDate(2024, 1, 1), QDate(2024, 12, 31));
    } catch (const NotICalendar &e) {
        EXPECT_STREQ(e.what(), "所选文件不是iCalendar日历文件(.ics),不能导入!");
    }
    // An empty calendar is one: it has no days.
    EXPECT_TRUE(icsDays("\xEF\xBB\xBF" "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n", QDate(2024, 1, 1),
                        QDate(2024, 12, 31))
                    .empty());
}

// A summary may hold anything: what would disorder a list, a box or a
// terminal is dropped, line breaks become blanks.
TEST(IcsImport, SummariesLoseControlAndFormatCharacters)
{
    const QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
                            "BEGIN:VEVENT\r\nUID:1\r\nDTSTART;VALUE=DATE:20241001\r\n"
                            "SUMMARY:\x1b[2J\x07\xE5\x9B\xBD\xE5\xBA\x86\\n\xE8\x8A\x82\r\nEND:VEVENT\r\n"
                            "BEGIN:VEVENT\r\nUID:2\r\nDTSTART;VALUE=DATE:20241002\r\n"
                            "SUMMARY:\xE4\xB8\x89\xE6\xA5\xBC\xE2\x80\xAE\xE8\xAD\xA6\xE7\x81\xAB\xE2\x81\xA7\r\n"
                            "END:VEVENT\r\nEND:VCALENDAR\r\n";
    const std::vector<SpecialDay> days = icsDays(text, QDate(2024, 1, 1), QDate(2024, 12, 31));
    const std::vector<SpecialDay> expected = {{QDate(2024, 10, 1), "", "[2J国庆 节"}, {QDate(2024, 10, 2), "", "三楼警火"}};
    EXPECT_EQ(days, expected);
}

TEST(IcsImport, ThePreviewNamesWhatItWouldOverwriteAndStoresNothing)
{
    TestDb db;
    SpecialDayStore store(db.dm());
    store.put({{QDate(2024, 10, 2), "03", "期末考试"}, {QDate(2024, 12, 1), "05", "艺术节"}});
    const ImportPreview preview =
        previewIcsImport(schoolCalendar(), QString(), QDate(2024, 10, 1), QDate(2024, 12, 31), store);
    EXPECT_EQ(preview.added.size(), 3u);
    EXPECT_EQ(preview.overwritten, (std::vector<SpecialDay>{{QDate(2024, 10, 2), "03", "期末考试"}}));
    EXPECT_EQ(previewLines(preview), (QStringList{"2024-10-01 国庆节、运动会 → 停播",
                                                  "2024-10-02 国庆节 → 停播（替换 程序03 期末考试）",
                                                  "2024-10-03 国庆节 → 停播", "共3天，其中替换1天"}));
    EXPECT_EQ(store.days().size(), 2u);

    const ImportPreview exams =
        previewIcsImport(schoolCalendar(), QStringLiteral("04"), QDate(2024, 6, 1), QDate(2024, 6, 30), store);
    EXPECT_EQ(exams.added, (std::vector<SpecialDay>{{QDate(2024, 6, 24), "04", kExams}, {QDate(2024, 6, 25), "04", kExams}}));
    EXPECT_TRUE(exams.overwritten.empty());
}

namespace {
QByteArray oneDayCalendar(const QByteArray &eventLines)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20241001\r\nUID:a@b\r\n" + eventLines
           + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}
} // namespace

// A GBK file is read as GB18030 and the preview says so; a UTF-8 one is not
// touched.
TEST(IcsImport, AGbkFileIsReadAsGb18030AndSaysSo)
{
    const QByteArray utf8 = oneDayCalendar("SUMMARY:国庆节\r\n");
    QStringEncoder toGb("GB18030");
    const QByteArray gbk = toGb(QString::fromUtf8(utf8));
    ASSERT_NE(gbk, utf8);

    const IcsRead read = readIcs(gbk, QDate(2024, 1, 1), QDate(2024, 12, 31));
    EXPECT_TRUE(read.fromGb18030);
    EXPECT_EQ(read.days, (std::vector<SpecialDay>{{QDate(2024, 10, 1), "", "国庆节"}}));
    EXPECT_FALSE(readIcs(utf8, QDate(2024, 1, 1), QDate(2024, 12, 31)).fromGb18030);

    TestDb db;
    SpecialDayStore store(db.dm());
    const QStringList lines =
        previewNotes(previewIcsImport(gbk, QString(), QDate(2024, 1, 1), QDate(2024, 12, 31), store));
    EXPECT_TRUE(lines.filter(QStringLiteral("GB18030")).size() == 1) << lines.join(u'\n').toStdString();
}

// What the import leaves out is told: an event libical cannot read is not
// guessed at, and timed events in the window are counted.
TEST(IcsImport, ThePreviewTellsWhatWasLeftOut)
{
    struct Case {
        const char *what;
        QByteArray text;
        size_t days;
        int malformed;
        int timed;
    };
    const Case cases[] = {
        {"a good all-day event", oneDayCalendar("SUMMARY:国庆节\r\n"), 1, 0, 0},
        {"an unknown frequency", oneDayCalendar("RRULE:FREQ=SOMETIMES\r\nSUMMARY:国庆节\r\n"), 0, 1, 0},
        {"the school's file", schoolCalendar(), 7, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const IcsRead read = readIcs(c.text, QDate(2024, 1, 1), QDate(2026, 12, 31));
        EXPECT_EQ(read.days.size(), c.days);
        EXPECT_EQ(read.malformed > 0, c.malformed > 0);
        EXPECT_EQ(read.timedEvents, c.timed);
    }
    TestDb db;
    SpecialDayStore store(db.dm());
    const QStringList lines = previewNotes(
        previewIcsImport(oneDayCalendar("RRULE:FREQ=SOMETIMES\r\nSUMMARY:国庆节\r\n"), QString(), QDate(2024, 1, 1),
                         QDate(2024, 12, 31), store));
    EXPECT_EQ(lines.filter(QStringLiteral("无法识别")).size(), 1) << lines.join(u'\n').toStdString();
    const QStringList school =
        previewNotes(previewIcsImport(schoolCalendar(), QString(), QDate(2024, 6, 1), QDate(2024, 6, 30), store));
    EXPECT_EQ(school.filter(QStringLiteral("略过1个有具体时间的事件")).size(), 1) << school.join(u'\n').toStdString();
}
