// The 特殊日期 window: the month view and the coming days, changes by a
// 管理员 only, each in the operation log, and the iCalendar import's preview.
#include "common/safefile.h"
#include "common/state.h"
#include "data/specialdaystore.h"
#include "schedule/frmspecialdays.h"
#include "support/badfiles.h"
#include "support/consoletest.h"
#include "users/session.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QToolButton>

using namespace velmora;
using namespace velmora::test;

namespace {

class SpecialDaysWindow : public ConsoleTest {
protected:
    TfrmSpecialDays &open(const QString &power)
    {
        LogIn(power, power);
        frm_.FormShow();
        return frm_;
    }
    void choose(const QDate &from, const QDate &to, const QString &program, const QString &note)
    {
        frm_.dtFrom->setDate(from);
        frm_.dtTo->setDate(to);
        frm_.cbProgram->setCurrentIndex(frm_.cbProgram->findData(program));
        frm_.edNote->setText(note);
    }
    QStringList comingRows()
    {
        QStringList rows;
        for (int r = 0; r < frm_.coming->rowCount(); ++r)
            rows << frm_.coming->item(r, 0)->text() + ' ' + frm_.coming->item(r, 1)->text() + ' '
                        + frm_.coming->item(r, 2)->text();
        return rows;
    }
    QStringList logged()
    {
        QStringList texts;
        for (const QStringList &row : db_.dm().connection().query("SELECT 操作内容 FROM 用户操作记录 ORDER BY ID", {}).rows)
            texts << row.value(0);
        return texts;
    }

    SpecialDayStore store_{db_.dm()};
    TfrmSpecialDays frm_;
};

const QDate today = kMonday.date();
const QString kExams = "期末考试（高一、高二年级）第一阶段，请各班主任提前通知学生家长做好准备";

} // namespace

TEST_F(SpecialDaysWindow, AnAdministratorSetsChangesAndRemovesARangeAndTheLogSaysSo)
{
    store_.put({{today.addDays(-3), "02", "已过"}});
    TfrmSpecialDays &frm = open("管理员");
    EXPECT_TRUE(frm.btnSave->isEnabled());
    EXPECT_EQ(frm.cbProgram->count(), 9);

    choose(today.addDays(2), today.addDays(4), "03", "期末考试");
    frm.btnSaveClick();
    choose(today.addDays(4), today.addDays(4), "", "运动会");
    frm.btnSaveClick();
    // Only days from today on are coming.
    EXPECT_EQ(comingRows(), (QStringList{"2024-03-06 程序03 期末考试", "2024-03-07 程序03 期末考试",
                                         "2024-03-08 停播 运动会"}));
    EXPECT_EQ(frm.calendar->cellText(QDate(2024, 3, 8)), "停播\n运动会");
    EXPECT_EQ(frm.calendar->cellText(QDate(2024, 3, 1)), "程序02\n已过");
    EXPECT_EQ(frm.calendar->cellText(QDate(2024, 3, 9)), QString());

    // A day picked in the month view fills the fields.
    frm.calendarClicked(QDate(2024, 3, 6));
    EXPECT_EQ(frm.cbProgram->currentData().toString(), "03");
    EXPECT_EQ(frm.edNote->text(), "期末考试");

    choose(QDate(2024, 3, 7), QDate(2024, 3, 8), "", "");
    dialogs_.answer(Answer::Ok);
    frm.btnRemoveClick();
    EXPECT_EQ(dialogs_.texts().last(), "确实要删除2024-03-07至2024-03-08的特殊日期吗？");
    EXPECT_EQ(comingRows(), QStringList{"2024-03-06 程序03 期末考试"});
    EXPECT_EQ(logged(), (QStringList{"设置特殊日期2024-03-06至2024-03-08：程序03 期末考试",
                                     "设置特殊日期2024-03-08：停播 运动会", "删除特殊日期2024-03-07至2024-03-08"}));
}

TEST_F(SpecialDaysWindow, AnOperatorSeesTheDaysButChangesNothing)
{
    store_.put({{today, "03", "期末考试"}});
    TfrmSpecialDays &frm = open("操作员");
    EXPECT_EQ(comingRows(), QStringList{"2024-03-04 程序03 期末考试"});
    for (QWidget *w : std::initializer_list<QWidget *>{frm.btnSave, frm.btnRemove, frm.btnImport, frm.dtFrom,
                                                       frm.dtTo, frm.cbProgram, frm.edNote})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(frm.btnClose->isEnabled());
}

// Month and weekday names are Chinese on an English desktop too.
TEST(SpecialDaysCalendar, SpeaksChineseWhateverTheDesktopLanguage)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TestDb db;
    TfrmSpecialDays frm;
    frm.calendar->setCurrentPage(2024, 3);
    const auto *month = frm.calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    QLocale::setDefault(before);
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), "三月");
}

TEST_F(SpecialDaysWindow, AnEndBeforeTheStartIsRefused)
{
    TfrmSpecialDays &frm = open("管理员");
    choose(today.addDays(2), today, "01", "");
    frm.btnSaveClick();
    EXPECT_EQ(dialogs_.texts(), QStringList{"结束日期不能早于开始日期！"});
    EXPECT_TRUE(store_.days().empty());
}

TEST_F(SpecialDaysWindow, ANoteFollowsTheRuleOfNames)
{
    TfrmSpecialDays &frm = open("管理员");
    for (const QString &note : {QStringLiteral("国庆\u202E节"), QStringLiteral("国庆\x1b[2J")}) {
        dialogs_.messages.clear();
        choose(today, today, "01", note);
        frm.btnSaveClick();
        EXPECT_EQ(dialogs_.texts(), QStringList{note.contains(QChar(0x202E))
                                                    ? "备注不能含有文字方向控制符等不可见的格式字符，请重新输入！"
                                                    : "备注不能含有换行、制表符等控制字符，请重新输入！"});
    }
    EXPECT_TRUE(store_.days().empty());
    EXPECT_TRUE(logged().isEmpty());
}

// A pipe, a link to /dev/zero, a folder or a file far too large for a
// calendar: refused at once in a notice naming it, nothing stored.
TEST_F(SpecialDaysWindow, ImportRefusesWhatIsNoCalendarFileWithoutWaiting)
{
    TfrmSpecialDays &frm = open("管理员");
    QTemporaryDir dir;
    const QString path = dir.filePath("holidays.ics");
    for (const BadFile bad : allBadFiles()) {
        SCOPED_TRACE(badFileName(bad));
        makeBadFile(path, bad, kCalendarFile.mostBytes);
        dialogs_.messages.clear();
        dialogs_.chooseNext({path});
        PipeWatch watch(path);
        frm.btnImportClick();
        EXPECT_FALSE(watch.stuck());
        ASSERT_EQ(dialogs_.messages.size(), 1u);
        EXPECT_EQ(dialogs_.messages[0].caption, "提示");
        EXPECT_TRUE(dialogs_.messages[0].text.startsWith("日历文件“" + path + "”"))
            << dialogs_.messages[0].text.toStdString();
    }
    EXPECT_TRUE(store_.days().empty());
    EXPECT_TRUE(logged().isEmpty());
}

TEST_F(SpecialDaysWindow, ImportShowsThePreviewAndStoresOnlyWhenConfirmed)
{
    store_.put({{QDate(2024, 10, 2), "03", "期末考试"}});
    TfrmSpecialDays &frm = open("管理员");
    frm.cbProgram->setCurrentIndex(0);  // 停播
    const QString ics = QStringLiteral(ICS_DIR "/holidays.ics");

    dialogs_.chooseNext({ics});
    dialogs_.answer(Answer::Cancel);
    frm.btnImportClick();
    ASSERT_EQ(dialogs_.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs_.fileRequests[0].filter, "iCalendar日历|*.ics|所有文件|*.*");
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text,
              "将导入以下特殊日期（共6天，其中替换1天）：\n\n"
              "2024-06-24 " + kExams + " → 停播\n"
              "2024-06-25 " + kExams + " → 停播\n"
              "2024-10-01 国庆节、运动会 → 停播\n"
              "2024-10-02 国庆节 → 停播（替换 程序03 期末考试）\n"
              "2024-10-03 国庆节 → 停播\n"
              "2025-01-01 元旦 → 停播\n\n"
              "略过1个有具体时间的事件（只有全天事件才是特殊日期）。\n"
              "\n这些日期都将停播（即窗口中所选的程序；要用别的程序，请取消后另选）。确实要导入吗？");
    EXPECT_EQ(store_.days().size(), 1u);

    dialogs_.chooseNext({ics});
    dialogs_.answer(Answer::Ok);
    frm.btnImportClick();
    EXPECT_EQ(store_.days().size(), 6u);
    EXPECT_EQ(logged(), QStringList{"导入特殊日期6天（停播）：holidays.ics"});

    // What is no iCalendar file is refused in plain words.
    dialogs_.messages.clear();
    dialogs_.chooseNext({QStringLiteral(ICS_DIR "/CMakeLists.txt")});
    frm.btnImportClick();
    EXPECT_EQ(dialogs_.texts(), QStringList{"所选文件不是iCalendar日历文件(.ics),不能导入!"});
    EXPECT_EQ(store_.days().size(), 6u);
}
