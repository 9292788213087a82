#pragma once

#include "common/dialogs.h"
#include "qtprint.h"

#include <deque>
#include <functional>
#include <vector>

namespace velmora::test {

// Answers every message box and file dialog from a script and records what
// was asked. Unscripted questions get their default button; unscripted file
// dialogs are cancelled. Installs itself for its lifetime.
class ScriptedDialogs : public Dialogs {
public:
    ScriptedDialogs() { setDialogs(this); }
    ~ScriptedDialogs() override { setDialogs(nullptr); }

    void answer(Answer a) { answers_.push_back(a); }
    void chooseNext(QStringList files) { files_.push_back(std::move(files)); }

    Answer message(const Message &m) override
    {
        messages.push_back(m);
        if (onMessage)
            onMessage(m);
        if (answers_.empty())
            return m.defaultButton;
        const Answer a = answers_.front();
        answers_.pop_front();
        return a;
    }

    QStringList chooseFiles(const FileRequest &r) override
    {
        fileRequests.push_back(r);
        if (files_.empty())
            return {};
        QStringList f = files_.front();
        files_.pop_front();
        return f;
    }

    QStringList texts() const
    {
        QStringList t;
        for (const Message &m : messages)
            t << m.text;
        return t;
    }

    std::vector<Message> messages;
    std::vector<FileRequest> fileRequests;
    // Runs when a box is asked, before it is answered: what the console
    // did before the operator could answer.
    std::function<void(const Message &)> onMessage;

private:
    std::deque<Answer> answers_;
    std::deque<QStringList> files_;
};

} // namespace velmora::test
