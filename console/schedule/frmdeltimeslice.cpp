#include "frmdeltimeslice.h"

#include "common/dialogs.h"
#include "common/state.h"
#include "data/dm.h"
#include "frmmain.h"
#include "frmpctohost.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace velmora {

TfrmDelTimeSlice::TfrmDelTimeSlice(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDelTimeSlice"));
    setWindowTitle(QStringLiteral("删除时间段"));
    setFixedSize(289, 116);
    auto *column = new QVBoxLayout(this);
    rb = new QRadioButton(QStringLiteral("只在该天删除"), this);
    rb->setObjectName(QStringLiteral("rb"));
    rb->setChecked(true);
    rbAll = new QRadioButton(QStringLiteral("彻底删除该时间段"), this);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    column->addWidget(rb);
    column->addWidget(rbAll);
    auto *buttons = new QHBoxLayout;
    SpeedButton1 = new QPushButton(QStringLiteral("删除"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(QStringLiteral("退出"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    column->addLayout(buttons);
    // The buttons act on a click only, never on Enter in a field.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    connect(SpeedButton1, &QPushButton::clicked, this, &TfrmDelTimeSlice::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TfrmDelTimeSlice::SpeedButton2Click);
}

void TfrmDelTimeSlice::DelTimeSlice(const QString &slotId)
{
    bool numeric = false;
    const long long id = slotId.toLongLong(&numeric);
    dm1->transaction([&] {
        dm1->ExecADO1("DELETE FROM 程序段PC声卡节目 WHERE 程序段ID = ?", {slotId});
        dm1->ExecADO1("DELETE FROM 程序段电源 WHERE 程序段ID = ?", {slotId});
        dm1->ExecADO1("DELETE FROM 程序段分区 WHERE 程序段ID = ?", {slotId});
        dm1->ExecADO1("DELETE FROM 程序段功放 WHERE 程序段ID = ?", {slotId});
        // The main row's key is a number; a text that is none matches no row.
        if (numeric)
            dm1->ExecADO1("DELETE FROM 程序段设置 WHERE ID = ?", {id});
        dm1->ExecADO1("DELETE FROM 程序段通道 WHERE 程序段ID = ?", {slotId});
        dm1->ExecADO1("DELETE FROM 程序段星期 WHERE 程序段ID = ?", {slotId});
        dm1->ExecADO1("DELETE FROM 程序段音源 WHERE 程序段ID = ?", {slotId});
    });
}

void TfrmDelTimeSlice::SpeedButton1Click()
{
    if (!confirm(QStringLiteral("确实要删除吗？")))
        return;
    bool found = false;
    const bool deleted = guarded([&] {
        // The list shows a missing name (written by another tool) as empty.
        dm1->OpenADO1("SELECT ID FROM 程序段设置 WHERE 程序ID = ? AND IFNULL(段昵称, '') = ? ORDER BY ID",
                      {ShownExeID, SelSliceName});
        if (dm1->ADO1.isEmpty())
            return;
        found = true;
        const QString id = dm1->ADO1.str("ID");
        if (rb->isChecked())
            dm1->ExecADO1("DELETE FROM 程序段星期 WHERE 程序段ID = ? AND 星期 = ?",
                          {id, weekdayName(frmMain->pc1->currentIndex())});
        else
            DelTimeSlice(id);
    });
    if (!deleted)
        return;
    if (!found) {
        notice(QStringLiteral("所选时间段已不存在，未作任何修改！"));
        return;
    }
    accept();
    if (!guarded([] { frmMain->ShowExe(ShownExeID); }))
        return;
    offerSync(QStringLiteral("同步可能需要较长时间，请耐心等待！\n\n同步时电脑会暂时失去响应，请不要进行其它操作！"));
    guarded([] { frmMain->updateFlag(); });
}

void TfrmDelTimeSlice::SpeedButton2Click() { reject(); }

void offerSync(const QString &waitNotice)
{
    if (!confirm(QStringLiteral("程序被更新，是否立即同步到主机？")))
        return;
    notice(waitNotice);
    if (DownloadShownProgram())
        notice("同步" + ShownExeID + "程序到主机成功！");
}

} // namespace velmora
