#include "frmdeltimeslice.h"

#include "common/dialogs.h"
#include "common/state.h"
#include "download.h"
#include "slotstore.h"
#include "weekview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace velmora {

TfrmDelTimeSlice::TfrmDelTimeSlice(WeekView &view, QWidget *parent) : QDialog(parent), view_(view)
{
    setObjectName(QStringLiteral("frmDelTimeSlice"));
    setWindowTitle(QStringLiteral("删除时间段"));
    setFixedSize(289, 140);
    auto *column = new QVBoxLayout(this);
    lblSlot = new QLabel(this);
    lblSlot->setObjectName(QStringLiteral("lblSlot"));
    lblSlot->setTextFormat(Qt::PlainText);
    column->addWidget(lblSlot);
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
    SlotStore().remove(slotId);
}

void TfrmDelTimeSlice::SpeedButton1Click()
{
    if (!confirm(QStringLiteral("确实要删除吗？")))
        return;
    bool found = false;
    const bool deleted = guarded([&] {
        SlotStore store;
        const QString id = store.findId(ShownExeID, SelSliceName);
        if (id.isEmpty())
            return;
        found = true;
        if (rb->isChecked())
            store.removeWeekday(id, view_.visibleWeekday());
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
    if (!guarded([this] { view_.ShowExe(ShownExeID); }))
        return;
    offerSync(ShownExeID, QStringLiteral("同步可能需要较长时间，请耐心等待！\n\n同步时电脑会暂时失去响应，请不要进行其它操作！"));
    guarded([this] { view_.updateFlag(); });
}

void TfrmDelTimeSlice::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const QString day = view_.visibleWeekday();
    lblSlot->setText(QStringLiteral("时间段：“%1”").arg(SelSliceName));
    lblSlot->setToolTip(SelSliceName);
    rb->setText(QStringLiteral("只在%1删除").arg(day.isEmpty() ? QStringLiteral("该天") : day));
}

void TfrmDelTimeSlice::SpeedButton2Click() { reject(); }

} // namespace velmora
