#include "frmrecordofop.h"

#include "operationlogstore.h"
#include "userstore.h"

#include "common/dialogs.h"

#include <QLabel>
#include <QSignalBlocker>

namespace velmora {

TfrmRecordOfOP::TfrmRecordOfOP(QWidget *parent)
    : RecordsWindow(parent, QStringLiteral("frmRecordOfOP"), QStringLiteral("操作记录"),
                    {QStringLiteral("ID"), QStringLiteral("操作者"), QStringLiteral("操作时间"), QStringLiteral("操作内容"),
                     QStringLiteral("时间")},
                    {60, 100, 90, 330, 80}),
      lvOP(list())
{
    lvOP->setObjectName(QStringLiteral("lvOP"));
    cmbUser = new QComboBox(this);
    cmbUser->setObjectName(QStringLiteral("cmbUser"));
    cmbUser->setEditable(false);
    cmbUser->setMinimumContentsLength(10);
    filterBar()->addWidget(new QLabel(QStringLiteral("操作者"), this));
    filterBar()->addWidget(cmbUser);
    filterBar()->addStretch();
    // A choice of the operator, not a refill of the list.
    connect(cmbUser, &QComboBox::activated, this, &TfrmRecordOfOP::cmbUserChange);
}

void TfrmRecordOfOP::FormShow()
{
    resetDates();
    {
        const QSignalBlocker quiet(cmbUser);
        cmbUser->clear();
    }
    guarded([this] {
        const QStringList names = UserStore().names();
        {
            const QSignalBlocker quiet(cmbUser);
            cmbUser->addItems(names);
            cmbUser->setCurrentIndex(-1);
        }
        ShowRecords([] { return OperationLogStore().log(); });
    });
}

void TfrmRecordOfOP::dtpEndChange()
{
    // All users, whatever cmbUser shows; a start after the end lists nothing.
    guarded([this] { ShowRecords([this] { return OperationLogStore().log(startDate(), endDate()); }); });
}

void TfrmRecordOfOP::cmbUserChange()
{
    if (startAfterEnd()) {
        notice(QStringLiteral("请正确选择时间！"));
        return;
    }
    const QString user = cmbUser->currentText();
    guarded([&] { ShowRecords([&] { return OperationLogStore().logOfUser(startDate(), endDate(), user); }); });
}

} // namespace velmora
