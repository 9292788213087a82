#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <stdexcept>
#include <utility>

namespace velmora {

enum class Icon { None, Information, Question, Warning, Critical };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct Message {
    QString caption;
    QString text;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    Answer defaultButton = Answer::Ok;
    // The provider's own text behind the sentence, shown on request.
    QString detail = {};
};

struct FileRequest {
    enum class Kind { Open, OpenMany, Save };
    Kind kind = Kind::Open;
    QString title;
    // In the "name|pattern|name|pattern" form the windows are designed with.
    QString filter;
    // Added, with its dot, to a typed name that has no extension.
    QString defaultExt;
    // An open dialog that also takes a name that does not exist yet.
    bool mustExist = true;
    QString directory;
};

// Every message box and file dialog of the programs goes through here, so
// tests can answer them and read back what was asked.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual Answer message(const Message &message) = 0;
    // The chosen files; empty when the dialog was cancelled.
    virtual QStringList chooseFiles(const FileRequest &request) = 0;
};

Dialogs &dialogs();
// Replaces the dialogs; nullptr restores the default. Not owned.
void setDialogs(Dialogs *dialogs);
// The default: the real Qt dialogs once the program installs them
// (useQtDialogs, in the widgets library); before that every message only
// goes to the log and answers with its default button. nullptr restores that.
void setDefaultDialogs(Dialogs *dialogs);

// "name|pattern|..." to Qt's "name (pattern);;...".
QString qtFilter(const QString &filter);
// Adds ".ext" to a file name without extension.
QString withDefaultExt(const QString &path, const QString &ext);

// An error whose own text (what(), the provider's) an operator cannot act
// on: it also says in Chinese what failed and what to do.
class ExplainedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    virtual QString explanation() const = 0;
};

// What a box says about an error: the explanation with the provider's text
// as detail, or the text alone.
struct ErrorText {
    QString text;
    QString detail = {};
};
ErrorText errorText(const std::exception &e);

// A notice or refusal: caption "提示", information icon, OK.
void notice(const QString &text);
// A question: caption "确认", question icon, OK and Cancel, Cancel the
// default. True only for OK.
bool confirm(const QString &text);
// The program's default error box for errors no window handles.
void errorBox(const QString &text);
void errorBox(const ErrorText &text);
void errorBox(const std::exception &e);

// Runs an operation; an error ends it with the default error box, as an
// unhandled error would. Returns whether it ran to the end.
template <class F>
bool guarded(F &&operation)
{
    try {
        std::forward<F>(operation)();
        return true;
    } catch (const std::exception &e) {
        errorBox(e);
    }
    return false;
}

} // namespace velmora
