#include "frmpctohost.h"

#include "common/dialogs.h"
#include "common/inputgate.h"
#include "common/state.h"
#include "download.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmora {

TfrmPcToHost::TfrmPcToHost(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPcToHost"));
    setWindowTitle(QStringLiteral("同步到主机"));
    setFixedSize(317, 190);
    auto *column = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("1.在同步前,请先将主机\"恢复出厂\"后,再同步."), this);
    Label2 = new QLabel(
        QStringLiteral("2.在上次\"恢复出厂\"后,如果没有同步某一程序(如01)到主机,则这次同步01前不用\"恢复出厂\"."), this);
    for (QLabel *l : {Label1, Label2}) {
        l->setWordWrap(true);
        column->addWidget(l);
    }
    rb = new QRadioButton(QStringLiteral("仅同步该程序到主机"), this);
    rb->setObjectName(QStringLiteral("rb"));
    rb->setChecked(true);
    rbAll = new QRadioButton(QStringLiteral("同步所有程序到主机"), this);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    column->addWidget(rb);
    column->addWidget(rbAll);
    auto *buttons = new QHBoxLayout;
    SpeedButton1 = new QPushButton(QStringLiteral("同步"), this);
    SpeedButton2 = new QPushButton(QStringLiteral("退出"), this);
    sbCancel = new QPushButton(QStringLiteral("取消同步"), this);
    sbCancel->setObjectName(QStringLiteral("sbCancel"));
    sbCancel->hide();
    buttons->addWidget(sbCancel);
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    column->addLayout(buttons);
    connect(SpeedButton1, &QPushButton::clicked, this, &TfrmPcToHost::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TfrmPcToHost::SpeedButton2Click);
    connect(sbCancel, &QPushButton::clicked, this, &TfrmPcToHost::sbCancelClick);
}

void TfrmPcToHost::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmPcToHost::FormShow() { rb->setText("同步" + ShownExeID + "程序到主机"); }

void TfrmPcToHost::SpeedButton1Click()
{
    QRadioButton *chosen = rbAll->isChecked() ? rbAll : rb;
    if (!confirm("同步程序根据程序的多少,需要数秒到数分钟的时间,请耐心等待\n\n确实要" + chosen->text() + "吗？"))
        return;
    const QStringList programs = chosen == rb ? QStringList{ShownExeID} : allHostPrograms();
    cancelAsked_ = false;
    sbCancel->setEnabled(true);
    sbCancel->setVisible(programs.size() > 1);
    // No event loop runs before the download's waits repaint the window.
    layout()->activate();
    SpeedButton1->setEnabled(false);
    SpeedButton2->setEnabled(false);
    // The cancel button's clicks come in between programs only.
    const SyncOutcome outcome = syncPrograms(programs, RunningExeID, [this] {
        letThroughClicksOn(sbCancel);
        return cancelAsked_;
    });
    sbCancel->hide();
    SpeedButton1->setEnabled(true);
    SpeedButton2->setEnabled(true);
    // A program that cannot be sent whole keeps the window open.
    if (outcome != SyncOutcome::Refused)
        accept();
}

void TfrmPcToHost::sbCancelClick()
{
    cancelAsked_ = true;
    sbCancel->setEnabled(false);
}

void TfrmPcToHost::SpeedButton2Click() { reject(); }

} // namespace velmora
