#include "common/state.h"
#include "support/scripteddialogs.h"
#include "support/testdb.h"
#include "users/password.h"
#include "users/session.h"
#include "users/usercommands.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

using namespace velmora;
using velmora::test::ScriptedDialogs;
using velmora::test::TestDb;

namespace {

class Users : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogOut();
        resetConsoleState();
        QObject::connect(&session(), &Session::loginChanged, &receiver,
                         [this](bool in) { changes.push_back(in); });
    }
    void TearDown() override
    {
        LogOut();
        resetConsoleState();
    }

    QString stored(const QString &name)
    {
        return db.scalar("SELECT 密码 FROM 用户设置 WHERE 姓名 = ?", {name});
    }
    void setStored(const QString &name, const QString &value)
    {
        dm1->ExecADO1("UPDATE 用户设置 SET 密码 = ? WHERE 姓名 = ?", {value, name});
    }
    int users() { return db.count("SELECT count(*) FROM 用户设置"); }

    // Each message so far was a notice ("提示", information, OK); their texts.
    QStringList notices()
    {
        for (const Message &m : dialogs.messages) {
            EXPECT_EQ(m.caption, "提示") << m.text.toStdString();
            EXPECT_EQ(m.icon, Icon::Information) << m.text.toStdString();
        }
        return dialogs.texts();
    }

    // A login through the window as the operator would do it.
    bool login(TfrmEnter &frm, const QString &name, const QString &typed)
    {
        frm.FormShow();
        frm.cmbyhm->setCurrentIndex(frm.cmbyhm->findText(name));
        frm.edtmm->setText(typed);
        frm.bbtnqrClick();
        return CurrentUser == name;
    }

    QTreeWidgetItem *lineOf(TfrmUserManage &frm, const QString &name)
    {
        for (int i = 0; i < frm.lvUser->topLevelItemCount(); ++i)
            if (frm.lvUser->topLevelItem(i)->text(1) == name)
                return frm.lvUser->topLevelItem(i);
        return nullptr;
    }
    void select(TfrmUserManage &frm, const QString &name)
    {
        QTreeWidgetItem *line = lineOf(frm, name);
        ASSERT_NE(line, nullptr) << name.toStdString();
        frm.lvUser->setCurrentItem(line);
        frm.lvUserClick();
    }

    // Runs `step` once the modal window's own loop is running.
    static void whenShown(std::function<void()> step) { QTimer::singleShot(0, std::move(step)); }

    TestDb db;
    ScriptedDialogs dialogs;
    QWidget mainWindow;
    // What the main window hears about logins, in order.
    std::vector<bool> changes;
    QObject receiver;
};

} // namespace

TEST_F(Users, AdministratorWithEmptyPasswordLogsInFromNewDatabase)
{
    UserCommands commands(&mainWindow);
    QStringList listed;
    int closedWith = -1;
    QObject::connect(&commands.frmEnter, &QDialog::finished, [&](int r) { closedWith = r; });
    whenShown([&] {
        for (int i = 0; i < commands.frmEnter.cmbyhm->count(); ++i)
            listed << commands.frmEnter.cmbyhm->itemText(i);
        EXPECT_EQ(commands.frmEnter.cmbyhm->currentText(), "管理员");
        EXPECT_EQ(commands.frmEnter.edtmm->text(), "");
        commands.frmEnter.bbtnqr->click();
        if (commands.frmEnter.isVisible())
            commands.frmEnter.bbtnqxClick();
    });
    commands.N25Click();

    EXPECT_EQ(listed, QStringList({"管理员", "操作员"}));
    EXPECT_EQ(CurrentUser, "管理员");
    EXPECT_EQ(CurrentPower, "管理员");
    EXPECT_EQ(closedWith, QDialog::Accepted);
    EXPECT_FALSE(commands.frmEnter.isVisible());
    EXPECT_EQ(changes, std::vector<bool>{true});
    EXPECT_TRUE(dialogs.messages.empty());
    // The empty password stays empty: there is nothing to hash.
    EXPECT_EQ(stored("管理员"), "");
    EXPECT_EQ(db.count("SELECT count(*) FROM 用户操作记录"), 0);
}

TEST_F(Users, WhileTheAdministratorHasNoPasswordTheLoginWindowSaysHowToSetOne)
{
    TfrmEnter frm(&mainWindow);
    struct Case {
        const char *what;
        QString administrator;  // 管理员's stored password
        bool told;
    };
    const Case cases[] = {
        {"new database", "", true},
        {"a password set", HashPassword("Secret1", 1000), false},
        {"a clear-text password", "abc", false},
        {"back to none", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setStored("管理员", c.administrator);
        frm.FormShow();
        EXPECT_EQ(!frm.lblNoPassword->isHidden(), c.told);
        EXPECT_EQ(administratorWithoutPassword(), c.told);
    }
    EXPECT_TRUE(frm.lblNoPassword->text().contains("修改密码"));
    EXPECT_TRUE(frm.lblNoPassword->text().contains("“进入”"));
    // Shown, the whole wrapped hint fits its label.
    setStored("管理员", "");
    frm.show();
    frm.FormShow();
    QApplication::processEvents();
    EXPECT_GE(frm.lblNoPassword->height(), frm.lblNoPassword->heightForWidth(frm.lblNoPassword->width()));
    frm.hide();
    // The line is about 管理员: without that account there is nothing to say.
    dm1->ExecADO1("DELETE FROM 用户设置 WHERE 姓名 = '管理员'");
    frm.FormShow();
    EXPECT_TRUE(frm.lblNoPassword->isHidden());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Users, TheStatusBarReminderIsForTheAdministratorWithoutPassword)
{
    EXPECT_EQ(passwordReminder(), "");
    LogIn("操作员", "操作员");
    EXPECT_EQ(passwordReminder(), "");
    LogOut();
    LogIn("管理员", "管理员");
    EXPECT_EQ(passwordReminder(), "管理员尚未设置密码，请在“系统设置 → 修改密码”中设置。");
    setStored("管理员", HashPassword("Secret1", 1000));
    EXPECT_EQ(passwordReminder(), "");
}

TEST_F(Users, LoginByStoredForm)
{
    const QString hashed = HashPassword("Abc123", 1000);
    struct Case {
        QString stored, typed;
        bool in;
    };
    const Case cases[] = {
        {"", "", true},           {"", "Abc123", false},         {"Abc123", "Abc123", true},
        {"Abc123", "abc123", false}, {"Abc123", "", false},      {hashed, "Abc123", true},
        {hashed, "aBC123", false},   {hashed, "", false},        {hashed, hashed, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(("stored \"" + c.stored + "\" typed \"" + c.typed + "\"").toStdString());
        LogOut();
        changes.clear();
        dialogs.messages.clear();
        setStored("操作员", c.stored);
        TfrmEnter frm(&mainWindow);
        frm.show();
        EXPECT_EQ(login(frm, "操作员", c.typed), c.in);
        if (c.in) {
            EXPECT_EQ(CurrentPower, "操作员");
            EXPECT_TRUE(notices().isEmpty());
            EXPECT_FALSE(frm.isVisible());
        } else {
            EXPECT_EQ(CurrentUser, "");
            EXPECT_EQ(CurrentPower, "");
            EXPECT_TRUE(changes.empty());
            EXPECT_EQ(notices(), QStringList{"密码错误！"});
            EXPECT_TRUE(frm.isVisible());
            EXPECT_EQ(stored("操作员"), c.stored);
        }
    }
}

TEST_F(Users, ClearTextIsReplacedByItsHashAtLogin)
{
    setStored("操作员", "Abc123");
    TfrmEnter frm(&mainWindow);
    ASSERT_TRUE(login(frm, "操作员", "Abc123"));
    const QString upgraded = stored("操作员");
    EXPECT_EQ(passwordForm(upgraded), PasswordForm::Hashed);
    EXPECT_FALSE(upgraded.contains("Abc123"));
    EXPECT_TRUE(VerifyPassword("Abc123", upgraded));

    LogOut();
    EXPECT_FALSE(login(frm, "操作员", "abc123"));
    EXPECT_TRUE(login(frm, "操作员", "Abc123"));
    // A hashed value is kept as it is at later logins.
    EXPECT_EQ(stored("操作员"), upgraded);
    EXPECT_EQ(notices(), QStringList{"密码错误！"});
}

TEST_F(Users, EmptyUserTableGivesWrongUserName)
{
    dm1->ExecADO1("DELETE FROM 用户设置", {});
    TfrmEnter frm(&mainWindow);
    frm.FormShow();
    EXPECT_EQ(frm.cmbyhm->count(), 0);
    frm.bbtnqrClick();
    EXPECT_EQ(notices(), QStringList{"用户名错误！"});
    EXPECT_EQ(CurrentUser, "");
}

TEST_F(Users, UserRemovedAfterTheListWasFilledCannotLogIn)
{
    TfrmEnter frm(&mainWindow);
    frm.FormShow();
    frm.cmbyhm->setCurrentIndex(frm.cmbyhm->findText("操作员"));
    dm1->ExecADO1("DELETE FROM 用户设置 WHERE 姓名 = ?", {"操作员"});
    frm.bbtnqrClick();
    EXPECT_EQ(notices(), QStringList{"用户名错误！"});
    EXPECT_EQ(CurrentUser, "");
}

TEST_F(Users, LoginWindowOnlyClosesByLoginOrCancel)
{
    TfrmEnter frm(&mainWindow);
    // Blank, but not empty: Qt shows the program's name for an empty title.
    EXPECT_FALSE(frm.windowTitle().isEmpty());
    EXPECT_TRUE(frm.windowTitle().trimmed().isEmpty());
    EXPECT_FALSE(frm.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(frm.windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_FALSE(frm.windowFlags() & Qt::WindowContextHelpButtonHint);

    frm.show();
    ASSERT_TRUE(frm.isVisible());
    // Alt+F4 and the window manager's close button.
    EXPECT_FALSE(frm.close());
    frm.windowHandle()->close();
    QApplication::processEvents();
    EXPECT_TRUE(frm.isVisible());
    // Escape.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&frm, &escape);
    frm.reject();
    EXPECT_TRUE(frm.isVisible());

    frm.edtmm->setText("");
    frm.bbtnqx->click();
    EXPECT_FALSE(frm.isVisible());
    EXPECT_EQ(frm.result(), QDialog::Rejected);
    EXPECT_EQ(CurrentUser, "");
    EXPECT_TRUE(dialogs.messages.empty());

    // Shown again, it still refuses to close.
    frm.show();
    EXPECT_FALSE(frm.close());
    EXPECT_TRUE(frm.isVisible());
    frm.bbtnqxClick();
}

TEST_F(Users, LogoutThenEveryGateAsksForLogin)
{
    UserCommands commands(&mainWindow);
    ASSERT_TRUE(login(commands.frmEnter, "管理员", ""));
    EXPECT_TRUE(CheckLogin());
    changes.clear();

    commands.N27Click();
    EXPECT_EQ(CurrentUser, "");
    EXPECT_EQ(CurrentPower, "");
    EXPECT_FALSE(session().loggedIn());
    EXPECT_EQ(changes, std::vector<bool>{false});
    EXPECT_EQ(notices(), QStringList{"已注销,如需操作请重新登录！"});

    dialogs.messages.clear();
    EXPECT_FALSE(CheckLogin());
    commands.N26Click();
    commands.N37Click();
    EXPECT_EQ(notices(), QStringList({"未登录,请先登录！", "未登录,请先登录！", "未登录,请先登录！"}));
    EXPECT_FALSE(commands.frmUserManage.isVisible());
    EXPECT_FALSE(commands.frmChangePassword.isVisible());
}

TEST_F(Users, OperatorIsRefusedUserManagementButChangesOwnPassword)
{
    UserCommands commands(&mainWindow);
    ASSERT_TRUE(login(commands.frmEnter, "操作员", ""));
    commands.N26Click();
    EXPECT_EQ(notices(), QStringList{"权限不足,请以管理员的身份登录！"});
    EXPECT_FALSE(commands.frmUserManage.isVisible());

    dialogs.messages.clear();
    dialogs.answer(Answer::Ok);
    TfrmChangePassword &frm = commands.frmChangePassword;
    QString label;
    whenShown([&] {
        label = frm.Label4->text();
        frm.Edit1->setText("");
        frm.Edit2->setText("新的Pw");
        frm.Edit3->setText("新的Pw");
        frm.SpeedButton1->click();
        if (frm.isVisible())
            frm.SpeedButton2->click();
    });
    commands.N37Click();
    EXPECT_EQ(label, "当前登录用户为:操作员");
    EXPECT_FALSE(frm.isVisible());
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text, "确实要修改密码吗？");
    EXPECT_EQ(dialogs.messages[1].text, "密码修改成功！");
    EXPECT_EQ(passwordForm(stored("操作员")), PasswordForm::Hashed);

    LogOut();
    EXPECT_FALSE(login(commands.frmEnter, "操作员", ""));
    EXPECT_TRUE(login(commands.frmEnter, "操作员", "新的Pw"));
}

TEST_F(Users, AdministratorOpensUserManagement)
{
    UserCommands commands(&mainWindow);
    ASSERT_TRUE(login(commands.frmEnter, "管理员", ""));
    int lines = -1;
    whenShown([&] {
        lines = commands.frmUserManage.lvUser->topLevelItemCount();
        commands.frmUserManage.SpeedButton1->click();
        if (commands.frmUserManage.isVisible())
            commands.frmUserManage.reject();
    });
    commands.N26Click();
    EXPECT_EQ(lines, 2);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(commands.frmUserManage.isVisible());
}

TEST_F(Users, SelectingALineFillsTheEditsAndGuardsAdministrators)
{
    TfrmUserManage frm(&mainWindow);
    EXPECT_EQ(frm.cmbPower->currentText(), "操作员");
    frm.FormShow();
    ASSERT_EQ(frm.lvUser->topLevelItemCount(), 2);
    EXPECT_EQ(frm.lvUser->columnCount(), 3);

    frm.edtPassword->setText("typed");
    select(frm, "管理员");
    EXPECT_FALSE(frm.sbMod->isEnabled());
    EXPECT_EQ(frm.edtName->text(), "管理员");
    EXPECT_EQ(frm.edtPassword->text(), "");
    EXPECT_EQ(frm.cmbPower->currentText(), "管理员");

    select(frm, "操作员");
    EXPECT_TRUE(frm.sbMod->isEnabled());
    EXPECT_EQ(frm.edtName->text(), "操作员");
    EXPECT_EQ(frm.cmbPower->currentText(), "操作员");

    // A keyboard move onto an administrator line guards "修改" as well.
    frm.lvUser->setCurrentItem(lineOf(frm, "管理员"));
    EXPECT_FALSE(frm.sbMod->isEnabled());

    // A right that is neither selects no item.
    dm1->ExecADO1("UPDATE 用户设置 SET 操作权限 = ? WHERE 姓名 = ?", {"访客", "操作员"});
    frm.FormShow();
    select(frm, "操作员");
    EXPECT_EQ(frm.cmbPower->currentIndex(), -1);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Users, EveryColumnOfTheUserListIsShownWhole)
{
    dm1->ExecADO1("INSERT INTO 用户设置 (ID, 姓名, 密码, 操作权限, 状态) VALUES (12345, '值班员', '', '操作员', '0')");
    TfrmUserManage frm(&mainWindow);
    frm.show();
    QApplication::processEvents();
    QTreeWidget *list = frm.lvUser;
    QHeaderView *header = list->header();
    ASSERT_EQ(header->count(), 3);
    ASSERT_EQ(list->topLevelItemCount(), 3);
    const auto widest = [&](int c) {
        int w = 0;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            w = std::max(w, list->fontMetrics().horizontalAdvance(list->topLevelItem(i)->text(c)));
        return w;
    };
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_GE(list->columnWidth(c), header->sectionSizeHint(c));
        EXPECT_GT(list->columnWidth(c), widest(c));
    }
    // The last column ends inside the list.
    EXPECT_LE(header->sectionViewportPosition(2) + list->columnWidth(2), list->viewport()->width());
    // The ID column takes no more than its texts need.
    EXPECT_LE(list->columnWidth(0), std::max(header->sectionSizeHint(0), widest(0) + 24));
}

TEST_F(Users, ModifyKeepsOrReplacesThePassword)
{
    setStored("操作员", HashPassword("Old1", 1000));
    const QString before = stored("操作员");
    TfrmUserManage frm(&mainWindow);
    frm.FormShow();
    select(frm, "操作员");
    frm.edtName->setText("值班员");
    frm.sbModClick();
    EXPECT_EQ(stored("值班员"), before);
    EXPECT_EQ(db.count("SELECT count(*) FROM 用户设置 WHERE 姓名 = ?", {"操作员"}), 0);
    EXPECT_EQ(frm.lvUser->selectedItems().size(), 0);
    ASSERT_NE(lineOf(frm, "值班员"), nullptr);

    select(frm, "值班员");
    frm.edtPassword->setText("New2");
    frm.cmbPower->setCurrentIndex(frm.cmbPower->findText("管理员"));
    frm.sbModClick();
    EXPECT_EQ(db.scalar("SELECT 操作权限 FROM 用户设置 WHERE 姓名 = ?", {"值班员"}), "管理员");
    EXPECT_TRUE(dialogs.messages.empty());

    TfrmEnter enter(&mainWindow);
    EXPECT_FALSE(login(enter, "值班员", "Old1"));
    EXPECT_TRUE(login(enter, "值班员", "New2"));
    EXPECT_EQ(CurrentPower, "管理员");
}

TEST_F(Users, NamesAreNeverEmptyNorShared)
{
    TfrmUserManage frm(&mainWindow);
    frm.FormShow();
    struct Case {
        const char *what;
        bool modify;
        QString name;
        QString message;
    };
    const Case cases[] = {
        {"add empty", false, "", "用户名不能为空！"},
        {"add existing", false, "管理员", "用户名已存在,请使用其它用户名！"},
        {"modify to empty", true, "", "用户名不能为空！"},
        {"modify to another's name", true, "管理员", "用户名已存在,请使用其它用户名！"},
        {"add 17 characters", false, QString(17, QChar(u'值')), "用户名最多16个字符，请缩短后再保存！"},
        {"modify to 17 characters", true, QString(17, QChar(u'值')), "用户名最多16个字符，请缩短后再保存！"},
        {"add with a line break", false, "值班\n员", "用户名不能含有换行、制表符等控制字符，请重新输入！"},
        {"modify to a tab", true, "值班\t", "用户名不能含有换行、制表符等控制字符，请重新输入！"},
        {"add with a right-to-left override", false, "值班\u202E员",
         "用户名不能含有文字方向控制符等不可见的格式字符，请重新输入！"},
        {"modify to a right-to-left isolate", true, "\u2067值班",
         "用户名不能含有文字方向控制符等不可见的格式字符，请重新输入！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.messages.clear();
        if (c.modify)
            select(frm, "操作员");
        frm.edtName->setText(c.name);
        frm.edtPassword->setText("pw");
        c.modify ? frm.sbModClick() : frm.sbAddClick();
        EXPECT_EQ(notices(), QStringList{c.message});
        EXPECT_EQ(db.count("SELECT count(*) FROM 用户设置 WHERE 姓名 = ?", {"操作员"}), 1);
        EXPECT_EQ(db.count("SELECT count(*) FROM 用户设置 WHERE 姓名 = ?", {"管理员"}), 1);
        EXPECT_EQ(stored("操作员"), "");
        EXPECT_EQ(users(), 2);
    }

    // Keeping one's own name is no clash; a name of blanks is a name.
    dialogs.messages.clear();
    select(frm, "操作员");
    frm.edtPassword->clear();
    frm.sbModClick();
    frm.edtName->setText("  ");
    frm.edtPassword->clear();
    frm.sbAddClick();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(users(), 3);
    EXPECT_EQ(db.scalar("SELECT 操作权限 FROM 用户设置 WHERE 姓名 = ?", {"  "}), "操作员");
    // The edits keep their text after adding.
    EXPECT_EQ(frm.edtName->text(), "  ");
}

TEST_F(Users, SqlLookingNameIsJustAName)
{
    // Within the 16 characters of a user name.
    const QString name = "x' OR '1'='1";
    TfrmUserManage frm(&mainWindow);
    frm.FormShow();
    frm.edtName->setText(name);
    frm.edtPassword->setText("秘密pw1");
    frm.cmbPower->setCurrentIndex(frm.cmbPower->findText("管理员"));
    frm.sbAddClick();
    EXPECT_EQ(users(), 3);
    ASSERT_NE(lineOf(frm, name), nullptr);
    EXPECT_EQ(lineOf(frm, name)->text(2), "管理员");

    // Neither the password nor its stored form is listed anywhere.
    const QString value = stored(name);
    EXPECT_EQ(passwordForm(value), PasswordForm::Hashed);
    for (int i = 0; i < frm.lvUser->topLevelItemCount(); ++i)
        for (int col = 0; col < frm.lvUser->columnCount(); ++col) {
            const QString cell = frm.lvUser->topLevelItem(i)->text(col);
            EXPECT_FALSE(cell.contains("秘密pw1") || cell == value) << cell.toStdString();
        }

    TfrmEnter enter(&mainWindow);
    EXPECT_TRUE(login(enter, name, "秘密pw1"));
    EXPECT_EQ(CurrentPower, "管理员");

    // Adding it twice is refused like any other name.
    frm.sbAddClick();
    EXPECT_EQ(notices(), QStringList{"用户名已存在,请使用其它用户名！"});
    EXPECT_EQ(users(), 3);
}

TEST_F(Users, DeletingAsksFirstAndSparesTheLoggedInUserAndTheLastAdministrator)
{
    UserCommands commands(&mainWindow);
    dm1->ExecADO1("INSERT INTO 用户设置 (姓名, 密码, 操作权限) VALUES ('值班员', '', '操作员')");
    ASSERT_TRUE(login(commands.frmEnter, "值班员", ""));
    TfrmUserManage &frm = commands.frmUserManage;
    frm.FormShow();
    frm.sbDelClick();  // nothing selected
    EXPECT_EQ(users(), 3);
    EXPECT_TRUE(dialogs.messages.empty());

    struct Case {
        const char *name;
        Answer answer;  // to the question, when one is asked
        QStringList messages;
        int usersAfter;
    };
    const Case cases[] = {
        {"值班员", Answer::Ok, {"不能删除当前登录的用户！"}, 3},
        {"管理员", Answer::Ok, {"不能删除最后一个管理员！"}, 3},
        {"操作员", Answer::Cancel, {"确实要删除用户“操作员”吗？"}, 3},
        {"操作员", Answer::Ok, {"确实要删除用户“操作员”吗？"}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        dialogs.answer(c.answer);
        select(frm, c.name);
        frm.sbDelClick();
        EXPECT_EQ(dialogs.texts(), c.messages);
        ASSERT_FALSE(dialogs.messages.empty());
        const Message &m = dialogs.messages.front();
        const bool question = m.text.endsWith("吗？");
        EXPECT_EQ(m.caption, question ? "确认" : "提示");
        EXPECT_EQ(m.icon, question ? Icon::Question : Icon::Information);
        if (question) {
            EXPECT_EQ(m.defaultButton, Answer::Cancel);
        }
        EXPECT_EQ(users(), c.usersAfter);
        // The list shows the table at once.
        EXPECT_EQ(frm.lvUser->topLevelItemCount(), c.usersAfter);
    }
    EXPECT_EQ(lineOf(frm, "操作员"), nullptr);
    EXPECT_EQ(CurrentUser, "值班员");

    // With a second administrator, the first may go.
    dm1->ExecADO1("INSERT INTO 用户设置 (姓名, 密码, 操作权限) VALUES ('校长', '', '管理员')");
    frm.FormShow();
    dialogs.messages.clear();
    dialogs.answer(Answer::Ok);
    select(frm, "管理员");
    frm.sbDelClick();
    EXPECT_EQ(dialogs.texts(), QStringList{"确实要删除用户“管理员”吗？"});
    EXPECT_EQ(lineOf(frm, "管理员"), nullptr);
    // Now 校长 is the last one.
    dialogs.messages.clear();
    select(frm, "校长");
    frm.sbDelClick();
    EXPECT_EQ(notices(), QStringList{"不能删除最后一个管理员！"});
    EXPECT_EQ(users(), 2);
}

TEST_F(Users, AddClearsThePasswordSoTheNextUserDoesNotInheritIt)
{
    TfrmUserManage frm(&mainWindow);
    frm.FormShow();
    frm.edtName->setText("甲");
    frm.edtPassword->setText("abc");
    frm.sbAddClick();
    EXPECT_EQ(frm.edtPassword->text(), "");
    // The new line is there at once, every column filled from its row.
    const QTreeWidgetItem *line = lineOf(frm, "甲");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(0), db.scalar("SELECT ID FROM 用户设置 WHERE 姓名 = '甲'"));
    EXPECT_EQ(line->text(2), "操作员");

    frm.edtName->setText("乙");
    frm.edtPassword->insert("x1");
    frm.sbAddClick();
    ASSERT_NE(lineOf(frm, "乙"), nullptr);
    TfrmEnter enter(&mainWindow);
    EXPECT_FALSE(login(enter, "乙", "abcx1"));
    EXPECT_TRUE(login(enter, "乙", "x1"));
    LogOut();
    EXPECT_TRUE(login(enter, "甲", "abc"));

    // A refused add keeps the password for the mended name.
    dialogs.messages.clear();
    frm.edtName->setText("甲");
    frm.edtPassword->setText("def");
    frm.sbAddClick();
    EXPECT_EQ(notices(), QStringList{"用户名已存在,请使用其它用户名！"});
    EXPECT_EQ(frm.edtPassword->text(), "def");
}

TEST_F(Users, PasswordChangeSteps)
{
    TfrmEnter enter(&mainWindow);
    ASSERT_TRUE(login(enter, "操作员", ""));
    TfrmChangePassword frm(&mainWindow);

    struct Case {
        const char *what;
        QString old, new1, new2;
        Answer answer;
        QStringList messages;
        bool closes;
    };
    const Case cases[] = {
        {"wrong old", "x", "a", "a", Answer::Ok, {"旧密码输入错误！"}, false},
        {"different new", "", "a", "A", Answer::Ok, {"两次输入的新密码不一致,请重新输入！"}, false},
        {"cancelled", "", "a", "a", Answer::Cancel, {"确实要修改密码吗？"}, false},
        {"all empty", "", "", "", Answer::Ok, {"确实要修改密码吗？", "密码修改成功！"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.messages.clear();
        frm.show();
        frm.Edit1->setText(c.old);
        frm.Edit2->setText(c.new1);
        frm.Edit3->setText(c.new2);
        dialogs.answer(c.answer);
        frm.SpeedButton1Click();
        EXPECT_EQ(dialogs.texts(), c.messages);
        EXPECT_EQ(stored("操作员"), "");
        EXPECT_EQ(frm.isVisible(), !c.closes);
        frm.hide();
    }
    const Message &question = dialogs.messages.front();
    EXPECT_EQ(question.caption, "确认");
    EXPECT_EQ(question.icon, Icon::Question);
    EXPECT_EQ(question.buttons, Buttons::OkCancel);
    EXPECT_EQ(question.defaultButton, Answer::Cancel);
    EXPECT_EQ(dialogs.messages.back().caption, "提示");
}

TEST_F(Users, PasswordChangeNeedsTheOldPasswordAndItsRow)
{
    setStored("操作员", HashPassword("Old1", 1000));
    TfrmEnter enter(&mainWindow);
    ASSERT_TRUE(login(enter, "操作员", "Old1"));
    TfrmChangePassword frm(&mainWindow);
    frm.show();
    EXPECT_EQ(frm.Edit1->text(), "");

    frm.Edit1->setText("old1");
    frm.Edit2->setText("New2");
    frm.Edit3->setText("New2");
    frm.SpeedButton1Click();
    EXPECT_EQ(notices(), QStringList{"旧密码输入错误！"});
    EXPECT_TRUE(VerifyPassword("Old1", stored("操作员")));

    // With the user's own row gone there is nothing to change, and no
    // success may be reported.
    dialogs.messages.clear();
    dm1->ExecADO1("DELETE FROM 用户设置 WHERE 姓名 = ?", {"操作员"});
    frm.Edit1->setText("Old1");
    dialogs.answer(Answer::Ok);
    frm.SpeedButton1Click();
    EXPECT_FALSE(dialogs.texts().contains("密码修改成功！"));
    EXPECT_EQ(notices(), QStringList{"用户名错误！"});
    frm.hide();
}

