// The config.ini reader shared by the console and web: encodings, Windows'
// matching rules and the cases that return the default.
#include "common/inifile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <ostream>

namespace velmora {
namespace {

QByteArray utf8(const char8_t *text)
{
    return QByteArray(reinterpret_cast<const char *>(text));
}

// As Notepad saves "Unicode": little-endian with a byte order mark.
QByteArray utf16WithBom(const char16_t *text)
{
    QByteArray out("\xFF\xFE", 2);
    for (const char16_t *p = text; *p != 0; ++p) {
        out += char(*p & 0xFF);
        out += char(*p >> 8);
    }
    return out;
}

// GBK bytes written out by hand, so the test does not lean on the decoder's
// own library to make its input.
const QByteArray kSystemGbk = QByteArray::fromHex("B9ABB9B2CFFBB7C0B9E3B2A5CFB5CDB3"); // 公共消防广播系统
const QString kSystem = QStringLiteral("公共消防广播系统");
const QByteArray kFeedbackGbk = QByteArray::fromHex("B7B4C0A1"); // 反馈

QByteArray repeated(const QByteArray &bytes, int times)
{
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += bytes;
    return out;
}

QString repeated(const QString &text, int times)
{
    return text.repeated(times);
}

struct Case {
    const char *name;
    QByteArray file;
    QString section;
    QString key;
    QString expected; // "<default>" when the default must come back
};

// Shown by gtest (and in ctest's test names) instead of the raw bytes.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

const QString kDefault = QStringLiteral("<default>");

class IniFileCases : public ::testing::TestWithParam<Case> {};

TEST_P(IniFileCases, ReadsTheValueWindowsWouldRead)
{
    const Case &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("config.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.file);
    file.close();

    const IniFile ini(file.fileName());
    EXPECT_TRUE(ini.exists());
    EXPECT_EQ(ini.readString(c.section, c.key, kDefault), c.expected);
}

const Case kCases[] = {
    {"Utf8", utf8(u8"[web]\nFeedBack=http://example.test/反馈\n"), "web", "FeedBack",
     QStringLiteral("http://example.test/反馈")},
    {"Utf8WithBom", utf8(u8"\uFEFF[web]\r\nFeedBack=http://example.test/反馈\r\n"), "web", "FeedBack",
     QStringLiteral("http://example.test/反馈")},
    {"Utf16WithBom", utf16WithBom(u"[About]\r\nProductName=公共消防广播系统\r\n"), "About", "ProductName",
     kSystem},
    {"Gbk", "[About]\r\nProductName=" + kSystemGbk + "\r\n[web]\r\nFeedBack=http://h/" + kFeedbackGbk + "\r\n",
     "web", "FeedBack", QStringLiteral("http://h/反馈")},
    {"GbkSectionAndKeyInChinese", "[" + kFeedbackGbk + "]\n" + kSystemGbk + "=1\n", QStringLiteral("反馈"), kSystem,
     "1"},
    {"LongUtf8Line", "[About]\nCopyright=" + repeated(kSystem.toUtf8(), 20) + "\n", "About", "Copyright",
     repeated(kSystem, 20)},
    {"LongGbkLine", "[About]\nCopyright=" + repeated(kSystemGbk, 20) + "\n", "About", "Copyright",
     repeated(kSystem, 20)},
    {"SectionAndKeyIgnoreCase", "[WEB]\nfeedback=http://a/\n", "web", "FeedBack", "http://a/"},
    {"RequestedCaseIgnored", "[web]\nFeedBack=http://a/\n", "Web", "FEEDBACK", "http://a/"},
    {"MissingSection", "[About]\nFeedBack=http://a/\n", "web", "FeedBack", kDefault},
    {"MissingKey", "[web]\nFeed=http://a/\nBack=http://b/\n", "web", "FeedBack", kDefault},
    {"KeyOfAnotherSectionNotSeen", "[web]\nOther=1\n[About]\nFeedBack=http://a/\n", "web", "FeedBack", kDefault},
    {"EmptyFile", "", "web", "FeedBack", kDefault},
    {"KeyBeforeAnySection", "FeedBack=http://a/\n[web]\n", "web", "FeedBack", kDefault},
    {"EmptyValueIsNotMissing", "[web]\nFeedBack=\n", "web", "FeedBack", ""},
    {"WhitespaceTrimmed", "  [ web ]  \n\t FeedBack \t=   http://a/ \t\r\n", "web", "FeedBack", "http://a/"},
    {"InnerSpacesKept", "[About]\nProductName= Velmora  Console \n", "About", "ProductName",
     "Velmora  Console"},
    {"DoubleQuotesRemoved", "[web]\nFeedBack=\"http://a/ b\"\n", "web", "FeedBack", "http://a/ b"},
    {"SingleQuotesRemoved", "[web]\nFeedBack='http://a/'\n", "web", "FeedBack", "http://a/"},
    {"UnpairedQuoteKept", "[web]\nFeedBack=\"http://a/\n", "web", "FeedBack", "\"http://a/"},
    {"InnerQuotesKept", "[About]\nProductName=say \"hi\" now\n", "About", "ProductName", "say \"hi\" now"},
    {"EqualsInsideValueKept", "[web]\nFeedBack=http://a/form?x=1&y=2\n", "web", "FeedBack",
     "http://a/form?x=1&y=2"},
    {"CommentLineIgnored", "[web]\n;FeedBack=http://old/\nFeedBack=http://new/\n", "web", "FeedBack",
     "http://new/"},
    {"IndentedCommentIgnored", "[web]\n   ; FeedBack=http://old/\n", "web", "FeedBack", kDefault},
    {"SemicolonInsideValueKept", "[web]\nFeedBack=http://a/;b\n", "web", "FeedBack", "http://a/;b"},
    {"FirstKeyWins", "[web]\nFeedBack=http://first/\nFeedBack=http://second/\n", "web", "FeedBack",
     "http://first/"},
    {"FirstSectionWins", "[web]\nOther=1\n[Web]\nFeedBack=http://second/\n", "web", "FeedBack", kDefault},
    {"LineWithoutEqualsIgnored", "[web]\nFeedBack\nFeedBack=http://a/\n", "web", "FeedBack", "http://a/"},
    {"LastLineWithoutNewline", "[web]\nFeedBack=http://a/", "web", "FeedBack", "http://a/"},
};

INSTANTIATE_TEST_SUITE_P(Files, IniFileCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(IniFile, MissingFileGivesTheDefault)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const IniFile ini(dir.filePath(QStringLiteral("config.ini")));
    EXPECT_FALSE(ini.exists());
    EXPECT_EQ(ini.readString(QStringLiteral("web"), QStringLiteral("FeedBack"), QStringLiteral("http://d/")),
              QStringLiteral("http://d/"));
}

// A folder where the file should be reads like a missing file, not as an error.
TEST(IniFile, FolderInPlaceOfTheFileGivesTheDefault)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const IniFile ini(dir.path());
    EXPECT_EQ(ini.readString(QStringLiteral("web"), QStringLiteral("FeedBack"), QStringLiteral("d")),
              QStringLiteral("d"));
}

} // namespace
} // namespace velmora
