// The default error box: what its caption and text say to an operator.
#include "common/dialogs.h"
#include "support/scripteddialogs.h"

#include <gtest/gtest.h>

#include <functional>

using namespace velmora;

namespace {

class Explained : public ExplainedError {
public:
    Explained(const char *own, QString sentence) : ExplainedError(own), sentence_(std::move(sentence)) {}
    QString explanation() const override { return sentence_; }

private:
    QString sentence_;
};

TEST(ErrorBox, SaysItOnceUnderACaptionAnOperatorReads)
{
    struct Case {
        const char *what;
        std::function<void()> raise;
        QString text, detail;
    };
    const Case cases[] = {
        {"a plain text", [] { errorBox(QStringLiteral("无法读取文件")); }, "无法读取文件", ""},
        {"an explained error keeps its provider's words as detail",
         [] { errorBox(Explained("disk I/O error", QStringLiteral("读写数据库文件出错。"))); }, "读写数据库文件出错。",
         "disk I/O error"},
        {"the same words are not repeated as detail",
         [] { errorBox(Explained("读写数据库文件出错。", QStringLiteral("读写数据库文件出错。"))); },
         "读写数据库文件出错。", ""},
        {"nor a text and detail alike", [] { errorBox(ErrorText{QStringLiteral("出错了"), QStringLiteral("出错了")}); },
         "出错了", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        test::ScriptedDialogs dialogs;
        c.raise();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].caption, "提示");
        EXPECT_EQ(dialogs.messages[0].icon, Icon::Critical);
        EXPECT_EQ(dialogs.messages[0].text, c.text);
        EXPECT_EQ(dialogs.messages[0].detail, c.detail);
    }
}

} // namespace
