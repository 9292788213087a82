#include "frmopenpowernow.h"

#include "zonepage.h"
#include "zonepictures.h"
#include "zoneswitching.h"

#include "common/dialogs.h"
#include "common/progress.h"

#include <QFrame>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

TfrmOpenPowerNow::TfrmOpenPowerNow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOpenPowerNow"));
    setWindowTitle(QStringLiteral("开关电源"));
    setModal(true);
    setFixedSize(158, 181);
    QFont f = font();
    f.setPixelSize(14);
    setFont(f);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    auto *buttons = new QVBoxLayout(Panel1);
    buttons->setContentsMargins(8, 8, 8, 8);
    auto button = [&](const char *name, const QString &caption, const QIcon &icon) {
        auto *b = new QToolButton(Panel1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setIcon(icon);
        b->setIconSize(QSize(32, 32));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        buttons->addWidget(b);
        return b;
    };
    btnAllOpen = button("btnAllOpen", QStringLiteral("全开电源"), powerOnPicture());
    btnAllClose = button("btnAllClose", QStringLiteral("全关电源"), powerOffPicture());
    bbtnReturn = button("bbtnReturn", QStringLiteral("返回"), style()->standardIcon(QStyle::SP_DialogCloseButton));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->addWidget(Panel1);

    connect(btnAllOpen, &QToolButton::clicked, this, &TfrmOpenPowerNow::btnAllOpenClick);
    connect(btnAllClose, &QToolButton::clicked, this, &TfrmOpenPowerNow::btnAllCloseClick);
    connect(bbtnReturn, &QToolButton::clicked, this, &TfrmOpenPowerNow::bbtnReturnClick);
}

void TfrmOpenPowerNow::RefreshPage() { walkProgress(directControls(this)); }

void TfrmOpenPowerNow::btnAllOpenClick()
{
    guarded([this] {
        runBulkSwitch(bulkSwitch(Bulk::AllPowerOn), [this] {
            setProgress(3);
            RefreshPage();
        });
    });
}

void TfrmOpenPowerNow::btnAllCloseClick()
{
    guarded([this] {
        runBulkSwitch(bulkSwitch(Bulk::AllPowerOff), [this] {
            setProgress(3);
            RefreshPage();
        });
    });
}

void TfrmOpenPowerNow::bbtnReturnClick() { close(); }

} // namespace velmora
