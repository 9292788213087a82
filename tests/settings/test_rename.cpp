// The alias settings: eight tabs, one per table, and the program menu that
// follows a program's new name at once.
#include "support/consoletest.h"

#include "schedule/frmmain.h"
#include "settings/frmrename.h"
#include "settings/settingscommands.h"
#include "settings/settingswidgets.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <functional>

using namespace velmora;

namespace {

class Rename : public test::ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        LogIn("操作员", "操作员");
        frm_.FormShow();
    }

    static QStringList headings(QTableWidget *list)
    {
        QStringList h;
        for (int c = 0; c < list->columnCount(); ++c)
            h << list->horizontalHeaderItem(c)->text();
        return h;
    }
    static QStringList column(QTableWidget *list, int c)
    {
        QStringList cells;
        for (int r = 0; r < list->rowCount(); ++r)
            cells << cellText(list, r, c);
        return cells;
    }
    static void rename(TAliasGrid *tab, int line, const QString &alias)
    {
        tab->lv->selectRow(line);
        tab->edt->setText(alias);
        tab->SpeedButton->click();
    }
    QString zoneAlias(const QString &id) { return db_.scalar("SELECT 分区名称 FROM 分区设置 WHERE ID = ?", {id}); }

    TfrmRename frm_;
};

TEST_F(Rename, EachTabRenamesTheSelectedRowOfItsOwnTable)
{
    using Read = std::function<QString(test::TestDb &, const QString &)>;
    struct Case {
        const char *caption;
        QTableWidget *list;
        QLineEdit *edit;
        QPushButton *button;
        QStringList headings;
        int rows;
        Read stored;
    };
    const std::vector<Case> cases = {
        {"音源别名", frm_.lvVs, frm_.edtVS, frm_.SpeedButton2, {"ID", "音源类型", "地址码", "音源别名"}, 16,
         [](test::TestDb &db, const QString &id) { return db.scalar("SELECT 音源名称 FROM 音源设置 WHERE ID = ?", {id}); }},
        {"输出通道别名", frm_.lvGF, frm_.edtGF, frm_.SpeedButton3, {"ID", "功放名称"}, 16,
         [](test::TestDb &db, const QString &id) { return db.scalar("SELECT 功放名称 FROM 功放设置 WHERE ID = ?", {id}); }},
        {"分区别名", frm_.lvFQ, frm_.edtFQ, frm_.SpeedButton4, {"ID", "分区名称"}, 128,
         [](test::TestDb &db, const QString &id) { return db.scalar("SELECT 分区名称 FROM 分区设置 WHERE ID = ?", {id}); }},
        {"电源别名", frm_.lvPower, frm_.edtPower, frm_.SpeedButton5, {"ID", "电源名称"}, 128,
         [](test::TestDb &db, const QString &id) { return db.scalar("SELECT 电源名称 FROM 电源设置 WHERE ID = ?", {id}); }},
        {"音量控制器别名", frm_.lvVolume, frm_.edtVolume, frm_.SpeedButton6, {"ID", "音量控制器名称"}, 16,
         [](test::TestDb &db, const QString &id) { return db.scalar("SELECT 名称 FROM 音量控制器 WHERE ID = ?", {id}); }},
        {"监听器别名", frm_.lvJT, frm_.edtJT, frm_.SpeedButton7, {"ID", "监听名称"}, 16,
         [](test::TestDb &db, const QString &id) { return db.scalar("SELECT 监听名称 FROM 监听设置 WHERE ID = ?", {id}); }},
        {"报警路别名", frm_.lvAlarm, frm_.edtAlarm, frm_.SpeedButton8, {"ID", "报警名称"}, 128,
         [](test::TestDb &db, const QString &id) { return db.scalar("SELECT 报警名称 FROM 报警设置 WHERE ID = ?", {id}); }},
        {"程序别名", frm_.lvExe, frm_.edtExe, frm_.SpeedButton9, {"ID", "程序名称"}, 8,
         [](test::TestDb &db, const QString &id) { return db.scalar("SELECT 程序名称 FROM 程序设置 WHERE ID = ?", {id}); }},
    };
    ASSERT_EQ(frm_.pc->count(), 8);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(frm_.pc->tabText(static_cast<int>(i)), c.caption);
        EXPECT_EQ(headings(c.list), c.headings);
        ASSERT_EQ(c.list->rowCount(), c.rows);
        const int aliasColumn = c.list->columnCount() - 1;
        const QString id = cellText(c.list, 2, 0);
        const QString before = c.stored(db_, id);
        EXPECT_EQ(cellText(c.list, 2, aliasColumn), before);

        c.list->selectRow(2);
        EXPECT_EQ(c.edit->text(), before);
        c.edit->setText(QStringLiteral("新名%1").arg(i));
        c.button->click();

        EXPECT_EQ(c.stored(db_, id), QStringLiteral("新名%1").arg(i));
        EXPECT_EQ(cellText(c.list, 2, aliasColumn), QStringLiteral("新名%1").arg(i));
        // Its neighbours keep theirs.
        EXPECT_EQ(c.stored(db_, cellText(c.list, 1, 0)), cellText(c.list, 1, aliasColumn));
        EXPECT_NE(cellText(c.list, 1, aliasColumn), QStringLiteral("新名%1").arg(i));
    }
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(Rename, ListsAreInOrderOfIdExceptTheSourcesInTableOrder)
{
    dm1->ExecADO1("DELETE FROM 分区设置 WHERE ID = '001'");
    dm1->ExecADO1("INSERT INTO 分区设置 (ID, 分区名称, 状态) VALUES ('001', '后加', '0')");
    dm1->ExecADO1("DELETE FROM 音源设置 WHERE ID = '01'");
    dm1->ExecADO1("INSERT INTO 音源设置 (ID, 音源名称, 音源类型, 地址码, 状态) VALUES ('01', '后加', '', '', '0')");
    frm_.FormShow();
    EXPECT_EQ(column(frm_.lvFQ, 0).first(), "001");
    EXPECT_EQ(column(frm_.lvVs, 0).first(), "02");
    EXPECT_EQ(column(frm_.lvVs, 0).last(), "01");
}

TEST_F(Rename, ASourceLineGivesItsAliasAndOnlyTheAliasChanges)
{
    dm1->ExecADO1("UPDATE 音源设置 SET 音源类型 = 'CD机', 地址码 = '03', 音源名称 = '一楼CD' WHERE ID = '05'");
    frm_.FormShow();
    frm_.lvVs->selectRow(4);
    EXPECT_EQ(frm_.edtVS->text(), "一楼CD");
    frm_.edtVS->setText("大厅CD");
    frm_.SpeedButton2Click();
    EXPECT_EQ(db_.scalar("SELECT 音源类型 || '|' || 地址码 || '|' || 音源名称 FROM 音源设置 WHERE ID = '05'"),
              "CD机|03|大厅CD");
    EXPECT_EQ(cellText(frm_.lvVs, 4, 1), "CD机");
    EXPECT_EQ(cellText(frm_.lvVs, 4, 2), "03");
}

TEST_F(Rename, AnEmptyAliasAndASharedAliasAreStoredAsTyped)
{
    rename(frm_.tabs[2], 0, QString());
    EXPECT_EQ(zoneAlias("001"), "");
    EXPECT_EQ(db_.count("SELECT count(*) FROM 分区设置 WHERE ID = '001' AND 分区名称 IS NOT NULL"), 1);
    EXPECT_EQ(cellText(frm_.lvFQ, 0, 1), "");

    rename(frm_.tabs[2], 4, "三楼东");
    rename(frm_.tabs[2], 5, "三楼东");
    EXPECT_EQ(zoneAlias("005"), "三楼东");
    EXPECT_EQ(zoneAlias("006"), "三楼东");
    // The list keeps its lines in place.
    EXPECT_EQ(cellText(frm_.lvFQ, 4, 0), "005");
    EXPECT_EQ(cellText(frm_.lvFQ, 5, 0), "006");
}

TEST_F(Rename, AnAliasTooLongOrWithAControlCharacterIsRefusedOnEveryTab)
{
    const QString twenty = QString(20, QChar(u'区'));
    const QString sixteen = twenty.left(16);
    for (std::size_t i = 0; i < frm_.tabs.size(); ++i) {
        TAliasGrid *tab = frm_.tabs[i];
        SCOPED_TRACE(tab->tab().caption.toStdString());
        const int aliasColumn = tab->lv->columnCount() - 1;
        const QString before = cellText(tab->lv, 1, aliasColumn);
        const QString overridden = QStringLiteral("东楼三\u202E火警发生");
        for (const QString &bad : {twenty, QStringLiteral("一楼\n东"), QStringLiteral("\t"), overridden}) {
            dialogs_.messages.clear();
            rename(tab, 1, bad);
            ASSERT_EQ(dialogs_.messages.size(), 1u);
            EXPECT_EQ(dialogs_.messages[0].caption, "提示");
            EXPECT_EQ(dialogs_.messages[0].icon, Icon::Information);
            EXPECT_EQ(dialogs_.messages[0].text,
                      bad == twenty       ? "别名最多16个字符，请缩短后再保存！"
                      : bad == overridden ? "别名不能含有文字方向控制符等不可见的格式字符，请重新输入！"
                                          : "别名不能含有换行、制表符等控制字符，请重新输入！");
            // Neither the line nor the table took it, and the edit keeps
            // the text to be mended.
            EXPECT_EQ(cellText(tab->lv, 1, aliasColumn), before);
            tab->Update();
            EXPECT_EQ(cellText(tab->lv, 1, aliasColumn), before);
            EXPECT_EQ(tab->edt->text(), bad);
        }
        dialogs_.messages.clear();
        rename(tab, 1, sixteen);
        EXPECT_TRUE(dialogs_.messages.empty());
        tab->Update();
        EXPECT_EQ(cellText(tab->lv, 1, aliasColumn), sixteen);
    }
    EXPECT_EQ(zoneAlias("002"), sixteen);
}

TEST_F(Rename, ChangeWithoutASelectedLineChangesNothing)
{
    const QString before = db_.scalar("SELECT group_concat(分区名称, '|') FROM 分区设置");
    for (TAliasGrid *tab : frm_.tabs) {
        tab->lv->clearSelection();
        tab->edt->setText("无名");
        tab->SpeedButtonClick();
    }
    EXPECT_EQ(db_.scalar("SELECT group_concat(分区名称, '|') FROM 分区设置"), before);
    EXPECT_EQ(db_.count("SELECT count(*) FROM 程序设置 WHERE 程序名称 = '无名'"), 0);
    EXPECT_EQ(db_.count("SELECT count(*) FROM 音源设置 WHERE 音源名称 = '无名'"), 0);
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(Rename, TheWindowKeepsTheTabTheOperatorLeft)
{
    SettingsCommands commands(nullptr);
    int tab = -1;
    int zones = -1;
    QTimer::singleShot(0, [&] {
        tab = commands.frmRename.pc->currentIndex();
        zones = commands.frmRename.lvFQ->rowCount();
        commands.frmRename.pc->setCurrentIndex(5);
        commands.frmRename.SpeedButton1->click();
    });
    commands.N11Click();
    EXPECT_EQ(tab, 0);
    EXPECT_EQ(zones, 128);
    QTimer::singleShot(0, [&] {
        tab = commands.frmRename.pc->currentIndex();
        commands.frmRename.SpeedButton1->click();
    });
    commands.N11Click();
    EXPECT_EQ(tab, 5);

    LogOut();
    bool shown = false;
    QTimer::singleShot(0, [&] { shown = commands.frmRename.isVisible(); });
    commands.N11Click();
    QApplication::processEvents();
    EXPECT_FALSE(shown);
    EXPECT_EQ(dialogs_.texts(), QStringList({"未登录,请先登录！"}));
}

// The program menu of the main window shows a program's new name at once.
class RenameFromMainWindow : public test::ConsoleTest {
protected:
    void TearDown() override
    {
        main_.reset();
        ConsoleTest::TearDown();
    }
    std::unique_ptr<TfrmMain> main_;
};

TEST_F(RenameFromMainWindow, ARenamedProgramShowsInTheMenuAtOnce)
{
    main_ = std::make_unique<TfrmMain>();
    main_->FormShow();
    LogIn("管理员", "管理员");
    ASSERT_EQ(main_->programEntries[1]->text(), "02:程序02号");

    TfrmRename &frm = main_->settingWindows->frmRename;
    QTimer::singleShot(0, [&] {
        frm.lvExe->selectRow(1);
        frm.edtExe->setText("考试周");
        frm.SpeedButton9Click();
        frm.SpeedButton1->click();
    });
    main_->N11Click();

    EXPECT_EQ(main_->programEntries[1]->text(), "02:考试周");
    EXPECT_EQ(main_->programEntries[0]->text(), "01:程序01号");
    // Other tabs leave the menu alone.
    QTimer::singleShot(0, [&] {
        frm.lvFQ->selectRow(1);
        frm.edtFQ->setText("不是程序");
        frm.SpeedButton4Click();
        frm.SpeedButton1->click();
    });
    main_->N11Click();
    for (QAction *entry : main_->programEntries)
        EXPECT_FALSE(entry->text().contains("不是程序"));
}

} // namespace
