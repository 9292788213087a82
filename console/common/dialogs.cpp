#include "dialogs.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <atomic>

namespace velmora {

namespace {

// Without the Qt dialogs (tools, tests of the core): the text goes to the
// log and the default button answers; a file dialog is cancelled.
class LoggedDialogs : public Dialogs {
public:
    Answer message(const Message &m) override
    {
        if (m.detail.isEmpty())
            qWarning("%s: %s", qUtf8Printable(m.caption), qUtf8Printable(m.text));
        else
            qWarning("%s: %s (%s)", qUtf8Printable(m.caption), qUtf8Printable(m.text), qUtf8Printable(m.detail));
        return m.defaultButton;
    }
    QStringList chooseFiles(const FileRequest &) override { return {}; }
};

LoggedDialogs loggedDialogs;
std::atomic<Dialogs *> fallback{&loggedDialogs};
std::atomic<Dialogs *> current{&loggedDialogs};

// The same words twice say nothing more: a detail the text already holds goes.
ErrorText saidOnce(ErrorText text)
{
    if (text.text.contains(text.detail.trimmed()))
        text.detail.clear();
    return text;
}

} // namespace

Dialogs &dialogs() { return *current.load(); }

void setDialogs(Dialogs *d) { current.store(d ? d : fallback.load()); }

void setDefaultDialogs(Dialogs *d)
{
    Dialogs *old = fallback.exchange(d ? d : &loggedDialogs);
    // Dialogs in use that were the default follow the new default.
    current.compare_exchange_strong(old, fallback.load());
}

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

void errorBox(const QString &text) { errorBox(ErrorText{text, {}}); }

void errorBox(const ErrorText &text)
{
    // The program's file name ("velmora") tells an operator nothing.
    const ErrorText once = saidOnce(text);
    dialogs().message({QStringLiteral("提示"), once.text, Icon::Critical, Buttons::Ok, Answer::Ok, once.detail});
}

void errorBox(const std::exception &e) { errorBox(errorText(e)); }

ErrorText errorText(const std::exception &e)
{
    const QString own = QString::fromUtf8(e.what());
    if (const auto *explained = dynamic_cast<const ExplainedError *>(&e)) {
        const QString sentence = explained->explanation();
        if (!sentence.isEmpty())
            return saidOnce({sentence, own});
    }
    return {own, {}};
}

} // namespace velmora
