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

// Writing one value: the rest of the file (comments, other sections and keys,
// the encoding, the line ends) stays as it was.
struct WriteCase {
    const char *name;
    QByteArray before;
    QByteArray after;
};

void PrintTo(const WriteCase &c, std::ostream *os) { *os << c.name; }

const QByteArray kSystemLineGbk = "[About]\r\nProductName=" + kSystemGbk + "\r\n";

const WriteCase kWriteCases[] = {
    {"NewFile", "", "[SerialPorts]\nCOM1=/dev/ttyUSB0\n"},
    {"ReplacesTheKeyWhateverItsCase",
     "; site\n[About]\nProductName=x\n[serialports]\ncom1 = /dev/ttyS0\nCOM2=/dev/ttyS1\n",
     "; site\n[About]\nProductName=x\n[serialports]\nCOM1=/dev/ttyUSB0\nCOM2=/dev/ttyS1\n"},
    {"CommentedKeyStaysAndTheKeyGoesAfterIt",
     "[SerialPorts]\n; COM1=/dev/serial/by-id/usb-...\n\n[web]\nFeedBack=http://a/\n",
     "[SerialPorts]\n; COM1=/dev/serial/by-id/usb-...\nCOM1=/dev/ttyUSB0\n\n[web]\nFeedBack=http://a/\n"},
    {"OnlyTheFirstSectionOfTheName", "[SerialPorts]\nCOM2=a\n[SerialPorts]\nCOM1=b\n",
     "[SerialPorts]\nCOM2=a\nCOM1=/dev/ttyUSB0\n[SerialPorts]\nCOM1=b\n"},
    {"MissingSectionAtTheEnd", "[web]\nFeedBack=http://a/", "[web]\nFeedBack=http://a/\n\n[SerialPorts]\nCOM1=/dev/ttyUSB0\n"},
    {"WindowsLineEndsAndGbkStay", kSystemLineGbk,
     kSystemLineGbk + "\r\n[SerialPorts]\r\nCOM1=/dev/ttyUSB0\r\n"},
    {"Utf8ByteOrderMarkStays", "\xEF\xBB\xBF[SerialPorts]\nCOM1=x\n", "\xEF\xBB\xBF[SerialPorts]\nCOM1=/dev/ttyUSB0\n"},
};

class IniWriteCases : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWriteCases, ChangesOnlyTheValue)
{
    const WriteCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    if (!c.before.isEmpty()) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.before);
    }
    IniFile::writeString(path, QStringLiteral("SerialPorts"), QStringLiteral("COM1"), QStringLiteral("/dev/ttyUSB0"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray after = f.readAll();
    EXPECT_EQ(after, c.after) << after.toStdString();
    EXPECT_EQ(IniFile(path).readString(QStringLiteral("SerialPorts"), QStringLiteral("COM1"), {}),
              QStringLiteral("/dev/ttyUSB0"));
}

INSTANTIATE_TEST_SUITE_P(Files, IniWriteCases, ::testing::ValuesIn(kWriteCases),
                         [](const ::testing::TestParamInfo<WriteCase> &info) { return std::string(info.param.name); });

TEST(IniFile, WritingKeepsTheModeAndRefusesLineBreaks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[About]\nProductName=x\n");
    }
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(path, mode));
    IniFile::writeString(path, QStringLiteral("SerialPorts"), QStringLiteral("COM2"), QStringLiteral("/dev/ttyACM0"));
    EXPECT_EQ(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), mode);
    EXPECT_THROW(IniFile::writeString(path, QStringLiteral("SerialPorts"), QStringLiteral("COM1"),
                                      QStringLiteral("/dev/ttyUSB0\n[About]")),
                 std::runtime_error);
    EXPECT_EQ(IniFile(path).readString(QStringLiteral("About"), QStringLiteral("ProductName"), {}), QStringLiteral("x"));
    EXPECT_EQ(IniFile(path).readString(QStringLiteral("SerialPorts"), QStringLiteral("COM1"), QStringLiteral("none")),
              QStringLiteral("none"));
}

} // namespace
} // namespace velmora
