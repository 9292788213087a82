#include "frmopenfqnow.h"

#include "zonepage.h"
#include "zonepictures.h"
#include "zoneswitching.h"

#include "common/dialogs.h"
#include "common/progress.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

TfrmOpenFqNow::TfrmOpenFqNow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOpenFqNow"));
    setWindowTitle(QStringLiteral("开关分区"));
    setModal(true);
    setFixedSize(637, 441);

    Panel1 = makeTopBar(this);
    btnUp = makeBarButton(Panel1, "btnUp", QStringLiteral("上一页"), style()->standardIcon(QStyle::SP_ArrowLeft));
    btnNext = makeBarButton(Panel1, "btnNext", QStringLiteral("下一页"), style()->standardIcon(QStyle::SP_ArrowRight));
    // Its picture is on its right.
    btnNext->setLayoutDirection(Qt::RightToLeft);
    btnAllOpen = makeBarButton(Panel1, "btnAllOpen", QStringLiteral("全开分区"), soundingSpeakerPicture());
    btnAllClose = makeBarButton(Panel1, "btnAllClose", QStringLiteral("全关分区"), silentSpeakerPicture());
    bbtnReturn = makeBarButton(Panel1, "bbtnReturn", QStringLiteral("返回"),
                               style()->standardIcon(QStyle::SP_DialogCloseButton));

    zones = new ZonePage(this);
    zones->setPageButtons(btnUp, btnNext);
    im2 = new QLabel(this);
    im2->setObjectName(QStringLiteral("im2"));
    im2->setPixmap(microphonePicture());
    im2->hide();
    zones->setPictures({btnAllClose->icon(), btnAllOpen->icon(), QIcon(im2->pixmap())});

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->addWidget(Panel1);
    column->addWidget(zones, 1, Qt::AlignHCenter);

    connect(btnUp, &QToolButton::clicked, this, &TfrmOpenFqNow::btnUpClick);
    connect(btnNext, &QToolButton::clicked, this, &TfrmOpenFqNow::btnNextClick);
    connect(zones, &ZonePage::zoneClicked, this, &TfrmOpenFqNow::P001Click);
    connect(btnAllOpen, &QToolButton::clicked, this, &TfrmOpenFqNow::btnAllOpenClick);
    connect(btnAllClose, &QToolButton::clicked, this, &TfrmOpenFqNow::btnAllCloseClick);
    connect(bbtnReturn, &QToolButton::clicked, this, &TfrmOpenFqNow::bbtnReturnClick);
}

QToolButton *TfrmOpenFqNow::P(int number) const { return zones->button(number); }

int TfrmOpenFqNow::page() const { return zones->page(); }

int TfrmOpenFqNow::otherControls() const { return directControls(this) - 1; }

void TfrmOpenFqNow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A restore by the window manager keeps the page the operator was on.
    if (!event->spontaneous())
        FormShow();
}

void TfrmOpenFqNow::FormShow()
{
    zones->setPage(1);
    btnUpClick();
}

void TfrmOpenFqNow::btnUpClick()
{
    zones->turn(-1);
    RefreshPage();
}

void TfrmOpenFqNow::btnNextClick()
{
    zones->turn(+1);
    RefreshPage();
}

void TfrmOpenFqNow::RefreshPage()
{
    guarded([this] { zones->refresh(ZonePage::Fields::CaptionAndPicture, otherControls()); });
}

void TfrmOpenFqNow::P001Click(int button)
{
    guarded([&] {
        toggleZone(zones->zoneIdOf(button));
        zones->SetFlag(button, ZonePage::Fields::PictureOnly);
    });
}

void TfrmOpenFqNow::showStates()
{
    setProgress(3);
    zones->refresh(ZonePage::Fields::PictureOnly, otherControls());
}

void TfrmOpenFqNow::btnAllOpenClick()
{
    guarded([this] { runBulkSwitch(bulkSwitch(Bulk::AllZonesOn), [this] { showStates(); }); });
}

void TfrmOpenFqNow::btnAllCloseClick()
{
    guarded([this] { runBulkSwitch(bulkSwitch(Bulk::AllZonesOff), [this] { showStates(); }); });
}

void TfrmOpenFqNow::bbtnReturnClick() { close(); }

} // namespace velmora
