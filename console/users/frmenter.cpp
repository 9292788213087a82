#include "frmenter.h"

#include "password.h"
#include "userstore.h"
#include "session.h"

#include "common/dialogs.h"

#include <QCloseEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

TfrmEnter::TfrmEnter(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmEnter"));
    // No caption. An empty title would be filled in with the program's name
    // by the window system's Qt plugin; a blank one stays blank.
    setWindowTitle(QStringLiteral(" "));
    setModal(true);

    auto *title = new QLabel(QStringLiteral("登录系统"), this);
    QFont big = title->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);

    lblNoPassword = new QLabel(QStringLiteral("各账户尚未设置密码：选择“管理员”，密码留空，点击“进入”，"
                                              "再在“系统设置 → 修改密码”中设置密码。"),
                               this);
    lblNoPassword->setObjectName(QStringLiteral("lblNoPassword"));
    lblNoPassword->setWordWrap(true);
    lblNoPassword->setMinimumWidth(320);
    lblNoPassword->setStyleSheet(QStringLiteral("QLabel { color: #b05000; }"));
    lblNoPassword->hide();

    cmbyhm = new QComboBox(this);
    cmbyhm->setObjectName(QStringLiteral("cmbyhm"));
    cmbyhm->setEditable(false);
    edtmm = new QLineEdit(this);
    edtmm->setObjectName(QStringLiteral("edtmm"));
    edtmm->setEchoMode(QLineEdit::Password);
    bbtnqr = new QPushButton(QStringLiteral("进入"), this);
    bbtnqr->setObjectName(QStringLiteral("bbtnqr"));
    bbtnqr->setDefault(true);
    bbtnqx = new QPushButton(QStringLiteral("取消"), this);
    bbtnqx->setObjectName(QStringLiteral("bbtnqx"));
    bbtnqx->setAutoDefault(false);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("用户"), this), 0, 0);
    fields->addWidget(cmbyhm, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("密码"), this), 1, 0);
    fields->addWidget(edtmm, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtnqr);
    buttons->addWidget(bbtnqx);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(lblNoPassword);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(bbtnqr, &QPushButton::clicked, this, &TfrmEnter::bbtnqrClick);
    connect(bbtnqx, &QPushButton::clicked, this, &TfrmEnter::bbtnqxClick);
}

void TfrmEnter::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmEnter::closeEvent(QCloseEvent *event)
{
    // Alt+F4 and the window manager's close button do nothing.
    if (closing_)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void TfrmEnter::finish(int result)
{
    closing_ = true;
    done(result);
    closing_ = false;
}

void TfrmEnter::FormShow()
{
    guarded([&] {
        edtmm->clear();
        cmbyhm->clear();
        for (const UserRow &user : UserStore().list())
            cmbyhm->addItem(user.name);
        cmbyhm->setCurrentIndex(cmbyhm->count() > 0 ? 0 : -1);
        lblNoPassword->setVisible(administratorWithoutPassword());
        // The window was laid out without the hint: grow it to the wrapped
        // text, or its second line is cut off.
        layout()->activate();
        adjustSize();
    });
}

void TfrmEnter::bbtnqrClick()
{
    guarded([&] {
        const QString name = cmbyhm->currentIndex() >= 0 ? cmbyhm->currentText() : QString();
        // A row removed since the list was filled (or a nameless legacy row)
        // must not read as "no password".
        UserStore users;
        const std::optional<UserRow> user = users.find(name);
        if (name.isEmpty() || !user) {
            notice(QStringLiteral("用户名错误！"));
            return;
        }
        const long long id = user->id;
        const QString stored = user->password;
        const QString power = user->power;

        const QString typed = edtmm->text();
        if (!VerifyPassword(typed, stored)) {
            notice(QStringLiteral("密码错误！"));
            return;
        }
        if (passwordForm(stored) == PasswordForm::ClearText)
            users.setPassword(id, HashPassword(typed));
        edtmm->clear();
        LogIn(name, power);
        finish(QDialog::Accepted);
    });
}

void TfrmEnter::bbtnqxClick() { finish(QDialog::Rejected); }

} // namespace velmora
