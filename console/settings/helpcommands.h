#pragma once

#include "frmabout.h"

#include <QStringList>

#include <memory>

class QWidget;

namespace velmora {

class TfrmHelp;

// The main window's help and tools entries (help file, feedback window,
// about box, recorder) and the branding applied at the first showing. None
// of them needs a login. Make it a member of the main window.
class HelpCommands {
public:
    explicit HelpCommands(QWidget *mainWindow);
    ~HelpCommands();

    // The installation's icon, product texts and about picture, from the
    // files in the program folder.
    void CreateAbout();
    // The sentences about branding files CreateAbout found there but did
    // not read, for the main window to say once it has started.
    const QStringList &brandingRefusals() const { return brandingRefusals_; }

    void N18Click(); // help, F1
    void N19Click(); // feedback: the web program beside the console
    void N20Click(); // the about box, modal
    void MP3SoundRecorder1Click();

    // Opens `file` in the help window at its default topic; the viewer is
    // made on the first call and kept.
    void HtmlHelp(const QString &file);

    TfrmAbout frmAbout;
    // Null until the first help request.
    TfrmHelp *helpWindow() const { return help_.get(); }

private:
    QWidget *mainWindow_;
    std::unique_ptr<TfrmHelp> help_;
    QStringList brandingRefusals_;
};

} // namespace velmora
