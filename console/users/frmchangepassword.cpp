#include "frmchangepassword.h"

#include "password.h"
#include "userstore.h"

#include "common/dialogs.h"
#include "common/state.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

namespace velmora {

TfrmChangePassword::TfrmChangePassword(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChangePassword"));
    setWindowTitle(QStringLiteral("修改密码"));
    setModal(true);

    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    for (QLineEdit *e : {Edit1, Edit2, Edit3})
        e->setEchoMode(QLineEdit::Password);
    SpeedButton1 = new QPushButton(QStringLiteral("修改"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(QStringLiteral("取消"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton1->setAutoDefault(false);
    SpeedButton2->setAutoDefault(false);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("请输入旧密码"), this), 0, 0);
    fields->addWidget(Edit1, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("请输入新密码"), this), 1, 0);
    fields->addWidget(Edit2, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("请确认新密码"), this), 2, 0);
    fields->addWidget(Edit3, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label4);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(SpeedButton1, &QPushButton::clicked, this, &TfrmChangePassword::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmChangePassword::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmChangePassword::FormShow()
{
    Label4->setText(QStringLiteral("当前登录用户为:") + CurrentUser);
    // Typed passwords are not left behind for whoever opens the window next.
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
}

void TfrmChangePassword::SpeedButton1Click()
{
    guarded([&] {
        UserStore users;
        const std::optional<UserRow> user = users.find(CurrentUser);
        const bool found = user.has_value();
        const QString stored = found ? user->password : QString();
        // Without its row (deleted meanwhile) there is nothing to change; a
        // missing value must not pass as "no password" and report success.
        if (!found) {
            notice(QStringLiteral("用户名错误！"));
            return;
        }
        if (!VerifyPassword(Edit1->text(), stored)) {
            notice(QStringLiteral("旧密码输入错误！"));
            return;
        }
        if (Edit2->text() != Edit3->text()) {
            notice(QStringLiteral("两次输入的新密码不一致,请重新输入！"));
            return;
        }
        if (!confirm(QStringLiteral("确实要修改密码吗？")))
            return;
        users.setPassword(CurrentUser, HashPassword(Edit2->text()));
        notice(QStringLiteral("密码修改成功！"));
        accept();
    });
}

} // namespace velmora
