#include "frmabout.h"

#include "builtinart.h"
#include "common/shell.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

TfrmAbout::TfrmAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(330, 240);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);

    ProgramIcon = new QLabel(panel);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setFixedSize(72, 72);
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(builtInLogo(72));

    auto label = [panel](const char *name, const char *text) {
        auto *l = new QLabel(QString::fromUtf8(text), panel);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto link = [panel](const char *name, const char *text) {
        auto *l = new LinkLabel(QString::fromUtf8(text), panel);
        l->setObjectName(QString::fromLatin1(name));
        l->setCursor(Qt::PointingHandCursor);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, QColor(0, 0, 192));
        l->setPalette(pal);
        return l;
    };
    ProductName = label("ProductName", "Product Name");
    QFont bold = ProductName->font();
    bold.setBold(true);
    ProductName->setFont(bold);
    Version = label("Version", "Version");
    Copyright = label("Copyright", "Copyright");
    WebSite = link("WebSite", "WebSite");
    Email = link("Email", "Email");
    connect(WebSite, &LinkLabel::clicked, this, &TfrmAbout::WebSiteClick);
    connect(Email, &LinkLabel::clicked, this, &TfrmAbout::EmailClick);

    auto *texts = new QVBoxLayout;
    for (QLabel *l : {static_cast<QLabel *>(ProductName), Version, Copyright, static_cast<QLabel *>(WebSite),
                      static_cast<QLabel *>(Email)})
        texts->addWidget(l);
    texts->addStretch();
    auto *inside = new QHBoxLayout(panel);
    inside->addWidget(ProgramIcon, 0, Qt::AlignTop);
    inside->addSpacing(8);
    inside->addLayout(texts, 1);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *column = new QVBoxLayout(this);
    column->addWidget(panel, 1);
    column->addWidget(OKButton, 0, Qt::AlignHCenter);
}

void TfrmAbout::WebSiteClick() { shell().openAddress(WebSite->text()); }

void TfrmAbout::EmailClick() { shell().openAddress(QStringLiteral("mailto:") + Email->text()); }

} // namespace velmora
