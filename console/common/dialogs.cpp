#include "dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <atomic>

namespace velmora {

namespace {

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
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(m.caption);
        box.setText(m.text);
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
        QFileDialog dialog(QApplication::activeWindow(), r.title, r.directory, qtFilter(r.filter));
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

QtDialogs qtDialogs;
std::atomic<Dialogs *> current{&qtDialogs};

} // namespace

Dialogs &dialogs() { return *current.load(); }

void setDialogs(Dialogs *d) { current.store(d ? d : &qtDialogs); }

QString qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') + u')';
    return entries.join(QStringLiteral(";;"));
}

QString withDefaultExt(const QString &path, const QString &ext)
{
    if (ext.isEmpty() || path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + u'.' + ext;
}

void notice(const QString &text)
{
    dialogs().message({QStringLiteral("提示"), text, Icon::Information, Buttons::Ok, Answer::Ok});
}

bool confirm(const QString &text)
{
    return dialogs().message({QStringLiteral("确认"), text, Icon::Question, Buttons::OkCancel, Answer::Cancel})
           == Answer::Ok;
}

void errorBox(const QString &text)
{
    dialogs().message({QCoreApplication::applicationName(), text, Icon::Critical, Buttons::Ok, Answer::Ok});
}

} // namespace velmora
