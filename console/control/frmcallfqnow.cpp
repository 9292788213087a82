#include "frmcallfqnow.h"

#include "zonepage.h"
#include "zonepictures.h"
#include "zoneswitching.h"

#include "common/dialogs.h"

#include <QFrame>
#include <QLabel>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

TfrmCallFQNow::TfrmCallFQNow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCallFQNow"));
    setWindowTitle(QStringLiteral("即时呼叫"));
    setModal(true);
    setFixedSize(649, 441);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    Panel1 = makeTopBar(this);
    btnUp = makeBarButton(Panel1, "btnUp", QStringLiteral("上一页"), style()->standardIcon(QStyle::SP_ArrowLeft));
    btnNext = makeBarButton(Panel1, "btnNext", QStringLiteral("下一页"), style()->standardIcon(QStyle::SP_ArrowRight));
    btnNext->setLayoutDirection(Qt::RightToLeft);
    bbAllCall = makeBarButton(Panel1, "bbAllCall", QStringLiteral("全区呼叫"), microphonePicture());
    BitBtn1 = makeBarButton(Panel1, "BitBtn1", QStringLiteral("结束呼叫"), silentSpeakerPicture());
    BitBtn2 = makeBarButton(Panel1, "BitBtn2", QStringLiteral("返回"), style()->standardIcon(QStyle::SP_DialogCloseButton));

    zones = new ZonePage(this);
    zones->setPageButtons(btnUp, btnNext);
    ImgFQClose = new QLabel(this);
    ImgFQClose->setObjectName(QStringLiteral("ImgFQClose"));
    ImgFQClose->setPixmap(silentSpeakerPicture());
    ImgFQClose->hide();
    ImgFQOpen = new QLabel(this);
    ImgFQOpen->setObjectName(QStringLiteral("ImgFQOpen"));
    ImgFQOpen->setPixmap(soundingSpeakerPicture());
    ImgFQOpen->hide();
    zones->setPictures({QIcon(ImgFQClose->pixmap()), QIcon(ImgFQOpen->pixmap()), bbAllCall->icon()});

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->addWidget(Panel1);
    column->addWidget(zones, 1, Qt::AlignHCenter);

    connect(btnUp, &QToolButton::clicked, this, &TfrmCallFQNow::btnUpClick);
    connect(btnNext, &QToolButton::clicked, this, &TfrmCallFQNow::btnNextClick);
    connect(zones, &ZonePage::zoneClicked, this, &TfrmCallFQNow::P001Click);
    connect(bbAllCall, &QToolButton::clicked, this, &TfrmCallFQNow::bbAllCallClick);
    connect(BitBtn1, &QToolButton::clicked, this, &TfrmCallFQNow::BitBtn1Click);
    connect(BitBtn2, &QToolButton::clicked, this, &TfrmCallFQNow::BitBtn2Click);
}

QToolButton *TfrmCallFQNow::P(int number) const { return zones->button(number); }

int TfrmCallFQNow::page() const { return zones->page(); }

void TfrmCallFQNow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A restore by the window manager keeps the page the operator was on.
    if (!event->spontaneous())
        FormShow();
}

void TfrmCallFQNow::FormShow()
{
    zones->setPage(1);
    btnUpClick();
}

void TfrmCallFQNow::btnUpClick()
{
    zones->turn(-1);
    RefreshPage();
}

void TfrmCallFQNow::btnNextClick()
{
    zones->turn(+1);
    RefreshPage();
}

void TfrmCallFQNow::SetFlag(int button)
{
    guarded([&] { zones->SetFlag(button); });
}

void TfrmCallFQNow::RefreshPage()
{
    guarded([this] { zones->refresh(ZonePage::Fields::CaptionAndPicture); });
}

void TfrmCallFQNow::P001Click(int button)
{
    guarded([&] {
        callZone(zones->zoneIdOf(button));
        zones->SetFlag(button);
    });
}

void TfrmCallFQNow::bbAllCallClick()
{
    guarded([this] { callAllZones([this] { zones->refresh(ZonePage::Fields::CaptionAndPicture); }); });
}

void TfrmCallFQNow::BitBtn1Click()
{
    guarded([this] { endCall([this] { zones->refresh(ZonePage::Fields::CaptionAndPicture); }); });
}

void TfrmCallFQNow::BitBtn2Click() { close(); }

} // namespace velmora
