#include "qtdialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>

namespace velmora {

namespace {

const char *const noBoxesProperty = "velmoraKeepsBoxesOff";

bool canOwnBoxes(const QWidget *w) { return w && w->isVisible() && !w->property(noBoxesProperty).toBool(); }

// Modal to its owner only, so that it blocks no window outside the owner's
// (the alarm window), and above the windows that stay on top.
void belongToOwner(QDialog &dialog)
{
    dialog.setWindowModality(dialog.parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
}

QMessageBox::StandardButton toQt(Answer answer)
{
    switch (answer) {
    case Answer::Ok: return QMessageBox::Ok;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

class QtDialogs : public Dialogs {
public:
    Answer message(const Message &m) override
    {
        QMessageBox box(boxOwner());
        belongToOwner(box);
        box.setWindowTitle(m.caption);
        box.setText(m.text);
        box.setDetailedText(m.detail);
        switch (m.icon) {
        case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
        case Icon::Information: box.setIcon(QMessageBox::Information); break;
        case Icon::Question: box.setIcon(QMessageBox::Question); break;
        case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
        case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
        }
        switch (m.buttons) {
        case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
        case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case Buttons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        }
        box.setDefaultButton(toQt(m.defaultButton));
        switch (box.exec()) {
        case QMessageBox::Ok: return Answer::Ok;
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        default: return Answer::Cancel;
        }
    }

    QStringList chooseFiles(const FileRequest &r) override
    {
        QFileDialog dialog(boxOwner(), r.title, r.directory, qtFilter(r.filter));
        belongToOwner(dialog);
        // Qt's own dialog matches the filter's patterns without regard to
        // case ("*.mp3" shows SONG.MP3 too); a desktop's native one may not.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(r.kind == FileRequest::Kind::Save ? QFileDialog::AcceptSave
                                                               : QFileDialog::AcceptOpen);
        if (r.kind == FileRequest::Kind::OpenMany)
            dialog.setFileMode(QFileDialog::ExistingFiles);
        else if (r.kind == FileRequest::Kind::Open && r.mustExist)
            dialog.setFileMode(QFileDialog::ExistingFile);
        else
            dialog.setFileMode(QFileDialog::AnyFile);
        if (!r.defaultExt.isEmpty())
            dialog.setDefaultSuffix(r.defaultExt);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        QStringList files = dialog.selectedFiles();
        for (QString &f : files)
            f = withDefaultExt(f, r.defaultExt);
        return files;
    }
};


} // namespace

Dialogs &qtDialogs()
{
    static QtDialogs instance;
    return instance;
}

void useQtDialogs() { setDefaultDialogs(&qtDialogs()); }

QWidget *boxOwner()
{
    if (QWidget *modal = QApplication::activeModalWidget(); canOwnBoxes(modal))
        return modal;
    if (QWidget *active = QApplication::activeWindow(); canOwnBoxes(active))
        return active;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w) && canOwnBoxes(w))
            return w;
    return nullptr;
}

void keepBoxesOff(QWidget *window) { window->setProperty(noBoxesProperty, true); }

} // namespace velmora
