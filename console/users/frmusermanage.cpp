#include "frmusermanage.h"

#include "password.h"
#include "userstore.h"

#include "common/dialogs.h"
#include "common/names.h"
#include "common/state.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kAdministrator = QStringLiteral("管理员");

// Names are never empty and never shared; `exceptId` is the row being
// modified (0 when adding). Returns false after telling the operator why.
bool nameAcceptable(const QString &name, long long exceptId)
{
    if (name.isEmpty()) {
        notice(QStringLiteral("用户名不能为空！"));
        return false;
    }
    if (const QString refusal = nameRefusal(name, kUserNameRule); !refusal.isEmpty()) {
        notice(refusal);
        return false;
    }
    if (UserStore().nameTaken(name, exceptId)) {
        notice(QStringLiteral("用户名已存在,请使用其它用户名！"));
        return false;
    }
    return true;
}

} // namespace

TfrmUserManage::TfrmUserManage(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUserManage"));
    setWindowTitle(QStringLiteral("用户管理"));
    setModal(true);

    lvUser = new QTreeWidget(this);
    lvUser->setObjectName(QStringLiteral("lvUser"));
    lvUser->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("姓名"), QStringLiteral("操作权限")});
    lvUser->setRootIsDecorated(false);
    lvUser->setItemsExpandable(false);
    lvUser->setSelectionMode(QAbstractItemView::SingleSelection);
    lvUser->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvUser->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvUser->setSortingEnabled(false);
    // The short columns take what their texts need, the name the rest: the
    // rights column is never cut off.
    lvUser->header()->setStretchLastSection(false);
    lvUser->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    lvUser->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    lvUser->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    lvUser->setMinimumWidth(280);
    // Grid lines between cells.
    lvUser->setStyleSheet(QStringLiteral(
        "QTreeWidget::item { border-right: 1px solid #d4d4d4; border-bottom: 1px solid #d4d4d4; }"));

    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    cmbPower = new QComboBox(this);
    cmbPower->setObjectName(QStringLiteral("cmbPower"));
    cmbPower->setEditable(false);
    cmbPower->addItems({kAdministrator, QStringLiteral("操作员")});
    cmbPower->setCurrentIndex(1);

    sbAdd = new QPushButton(QStringLiteral("新增"), this);
    sbAdd->setObjectName(QStringLiteral("sbAdd"));
    sbMod = new QPushButton(QStringLiteral("修改"), this);
    sbMod->setObjectName(QStringLiteral("sbMod"));
    sbDel = new QPushButton(QStringLiteral("删除"), this);
    sbDel->setObjectName(QStringLiteral("sbDel"));
    SpeedButton1 = new QPushButton(QStringLiteral("完成"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    for (QPushButton *b : {sbAdd, sbMod, sbDel, SpeedButton1})
        b->setAutoDefault(false);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("姓名"), this), 0, 0);
    fields->addWidget(edtName, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("密码"), this), 1, 0);
    fields->addWidget(edtPassword, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("操作权限"), this), 2, 0);
    fields->addWidget(cmbPower, 2, 1);
    auto *buttons = new QGridLayout;
    buttons->addWidget(sbAdd, 0, 0);
    buttons->addWidget(sbMod, 0, 1);
    buttons->addWidget(sbDel, 1, 0);
    buttons->addWidget(SpeedButton1, 1, 1);
    auto *right = new QVBoxLayout;
    right->addLayout(fields);
    right->addStretch();
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(lvUser, 1);
    layout->addLayout(right);

    // Keyboard moves of the selection update the edits and "修改" too, so an
    // administrator line can never be reached with "修改" still enabled.
    connect(lvUser, &QTreeWidget::itemSelectionChanged, this, &TfrmUserManage::lvUserClick);
    connect(sbAdd, &QPushButton::clicked, this, &TfrmUserManage::sbAddClick);
    connect(sbMod, &QPushButton::clicked, this, &TfrmUserManage::sbModClick);
    connect(sbDel, &QPushButton::clicked, this, &TfrmUserManage::sbDelClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmUserManage::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmUserManage::showLineOf(const QString &name)
{
    const QList<QTreeWidgetItem *> lines = lvUser->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive, 1);
    if (!lines.isEmpty())
        lvUser->scrollToItem(lines.front());
}

QTreeWidgetItem *TfrmUserManage::selectedLine() const
{
    const QList<QTreeWidgetItem *> lines = lvUser->selectedItems();
    return lines.isEmpty() ? nullptr : lines.front();
}

void TfrmUserManage::FormShow()
{
    guarded([&] {
        lvUser->clear();
        for (const UserRow &user : UserStore().list())
            new QTreeWidgetItem(lvUser, {QString::number(user.id), user.name, user.power});
    });
}

void TfrmUserManage::lvUserClick()
{
    const QTreeWidgetItem *line = selectedLine();
    if (!line)
        return;
    const QString power = line->text(2);
    sbMod->setEnabled(power != kAdministrator);
    edtName->setText(line->text(1));
    edtPassword->clear();
    cmbPower->setCurrentIndex(cmbPower->findText(power, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TfrmUserManage::sbAddClick()
{
    guarded([&] {
        const QString name = edtName->text();
        if (!nameAcceptable(name, 0))
            return;
        UserStore().add(name, HashPassword(edtPassword->text()), cmbPower->currentText());
        // The next user typed in must not inherit this one's password.
        edtPassword->clear();
        FormShow();
        showLineOf(name);
    });
}

void TfrmUserManage::sbModClick()
{
    guarded([&] {
        const QTreeWidgetItem *line = selectedLine();
        if (!line)
            return;
        const long long id = line->text(0).toLongLong();
        const QString name = edtName->text();
        if (!nameAcceptable(name, id))
            return;
        const QString password = edtPassword->text();
        if (password.isEmpty())
            UserStore().update(id, name, cmbPower->currentText());
        else
            UserStore().update(id, name, cmbPower->currentText(), HashPassword(password));
        FormShow();
        showLineOf(name);
    });
}

void TfrmUserManage::sbDelClick()
{
    guarded([&] {
        const QTreeWidgetItem *line = selectedLine();
        if (!line)
            return;
        const long long id = line->text(0).toLongLong();
        const QString name = line->text(1);
        if (name == CurrentUser) {
            notice(QStringLiteral("不能删除当前登录的用户！"));
            return;
        }
        // Somebody must be left who can manage users.
        if (line->text(2) == kAdministrator && UserStore().countWithPower(kAdministrator) <= 1) {
            notice(QStringLiteral("不能删除最后一个管理员！"));
            return;
        }
        if (!confirm(QStringLiteral("确实要删除用户“%1”吗？").arg(name)))
            return;
        UserStore().remove(id);
        FormShow();
    });
}

} // namespace velmora
