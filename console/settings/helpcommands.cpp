#include "helpcommands.h"

#include "branding.h"
#include "builtinart.h"
#include "chmfile.h"
#include "frmhelp.h"

#include "common/dialogs.h"
#include "common/programfolder.h"
#include "common/safefile.h"
#include "common/shell.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace velmora {

HelpCommands::HelpCommands(QWidget *mainWindow) : frmAbout(mainWindow), mainWindow_(mainWindow) {}

HelpCommands::~HelpCommands() = default;

void HelpCommands::CreateAbout()
{
    const Branding b = readBranding(DataFolder());
    brandingRefusals_ = b.refusals;
    // An icon.ico that reads as no picture (empty, damaged, not an icon)
    // would give a blank icon: the built-in one stays instead.
    QImage siteIcon = QImage::fromData(b.icon);
    if (siteIcon.isNull())
        siteIcon = QImage::fromData(b.icon, "ICO");
    const QIcon icon = !siteIcon.isNull() ? QIcon(QPixmap::fromImage(siteIcon)) : QIcon(builtInLogo(64));
    QApplication::setWindowIcon(icon);
    mainWindow_->setWindowIcon(icon);

    QPixmap logo;
    if (!b.logo.isEmpty() && logo.loadFromData(b.logo))
        frmAbout.ProgramIcon->setPixmap(logo);
    if (b.hasConfig) {
        // The main window's caption only: as the application's display name
        // Qt would append it to every window title ("提示 — 城东中学广播").
        mainWindow_->setWindowTitle(b.productName);
        frmAbout.ProductName->setText(b.productName);
        frmAbout.Version->setText(b.version);
        frmAbout.Copyright->setText(b.copyright);
        frmAbout.WebSite->setText(b.webSite);
        frmAbout.Email->setText(b.email);
    }
}

void HelpCommands::N18Click()
{
    const QString file = findFileNoCase(ProgramFolder(), QStringLiteral("hlp.chm"));
    QString refusal;
    const FileProblem problem = fileProblem(file, kHelpFile, &refusal);
    if (problem == FileProblem::Missing) {
        dialogs().message({QStringLiteral("抱歉"), QStringLiteral("未找到帮助文件！"), Icon::Information});
        return;
    }
    if (problem != FileProblem::None) {
        notice(refusal);
        return;
    }
    guarded([&] { HtmlHelp(file); });
}

void HelpCommands::HtmlHelp(const QString &file)
{
    // The reader library first: without it there is no viewer at all.
    ChmLibrary::instance();
    auto opened = std::make_unique<ChmFile>(file);
    if (!help_)
        help_ = std::make_unique<TfrmHelp>(mainWindow_);
    help_->display(std::move(opened));
    help_->show();
    help_->raise();
    help_->activateWindow();
}

void HelpCommands::N19Click() { shell().startProgram(ProgramFolder() + QStringLiteral("web")); }

void HelpCommands::N20Click() { frmAbout.exec(); }

void HelpCommands::MP3SoundRecorder1Click()
{
    shell().startProgram(ProgramFolder() + QStringLiteral("MP3SoundRecorder/MP3SoundRecorder"));
}

} // namespace velmora
