#include "common/programfolder.h"
#include "common/safefile.h"
#include "common/shell.h"
#include "schedule/frmmain.h"
#include "settings/chmfile.h"
#include "settings/frmhelp.h"
#include "settings/helpcommands.h"
#include "support/badfiles.h"
#include "support/consoletest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringEncoder>
#include <QTreeWidget>

using namespace velmora;
using namespace velmora::test;

namespace {

class RecordingShell : public Shell {
public:
    RecordingShell() { setShell(this); }
    ~RecordingShell() override { setShell(nullptr); }
    void startProgram(const QString &path) override { started << path; }
    void openAddress(const QString &address) override { opened << address; }
    QStringList started, opened;
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The console's main window on a program folder of the test's own, with
// the built operator's guide available to copy in.
class HelpTest : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        setProgramFolder(db_.folder());
        ChmLibrary::setLibraryName(QStringLiteral("libchm.so.1"));
        QApplication::setApplicationDisplayName(QString());
    }
    void TearDown() override
    {
        frm_.reset();
        setProgramFolder({});
        ChmLibrary::setLibraryName(QStringLiteral("libchm.so.1"));
        ConsoleTest::TearDown();
    }
    TfrmMain &start()
    {
        frm_ = std::make_unique<TfrmMain>();
        frm_->FormShow();
        return *frm_;
    }
    void copyGuide(const QString &name = QStringLiteral("hlp.chm"))
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(HELP_FILE), db_.folder() + name));
    }
    QStringList aboutTexts()
    {
        TfrmAbout &a = frm_->help->frmAbout;
        return {a.ProductName->text(), a.Version->text(), a.Copyright->text(), a.WebSite->text(), a.Email->text()};
    }

    RecordingShell shell_;
    std::unique_ptr<TfrmMain> frm_;
};

TEST_F(HelpTest, WithoutBrandingFilesTheBuiltInTextsStay)
{
    TfrmMain &m = start();
    EXPECT_EQ(m.windowTitle(), "公共消防广播系统");
    EXPECT_EQ(aboutTexts(), QStringList({"Product Name", "Version", "Copyright", "WebSite", "Email"}));
    EXPECT_FALSE(m.windowIcon().isNull());
    EXPECT_FALSE(frm_->help->frmAbout.ProgramIcon->pixmap().isNull());
    EXPECT_EQ(frm_->help->frmAbout.windowTitle(), "关于");
}

TEST_F(HelpTest, ConfigWithOnlyAProductNameEmptiesTheOtherLabels)
{
    writeFile(db_.folder() + "Config.INI", "[about]\nProductName=城东中学广播\n");
    TfrmMain &m = start();
    EXPECT_EQ(m.windowTitle(), "城东中学广播");
    EXPECT_EQ(aboutTexts(), QStringList({"城东中学广播", "", "", "", ""}));
    // Only the main window carries it: as the display name, the platform
    // would append it to every window title.
    EXPECT_NE(QApplication::applicationDisplayName(), "城东中学广播");
}

TEST_F(HelpTest, AnIconFileThatIsNoPictureLeavesTheBuiltInIcon)
{
    start();
    const QImage builtIn = frm_->windowIcon().pixmap(32, 32).toImage();
    frm_.reset();
    ASSERT_FALSE(builtIn.isNull());
    for (const QByteArray &bytes : {QByteArray(), QByteArray("not an icon at all"), QByteArray(6, '\0')}) {
        SCOPED_TRACE(bytes.size());
        writeFile(db_.folder() + "icon.ico", bytes);
        TfrmMain &m = start();
        EXPECT_EQ(m.windowIcon().pixmap(32, 32).toImage(), builtIn);
        EXPECT_EQ(QApplication::windowIcon().pixmap(32, 32).toImage(), builtIn);
        frm_.reset();
    }
}

TEST_F(HelpTest, GbkConfigAndTheSitesPicturesAreApplied)
{
    QStringEncoder gbk("GB18030");
    const QByteArray ini = gbk(QStringLiteral("[About]\r\nProductName=消防广播\r\nVersion=2.1\r\nCopyright=版权所有\r\n"
                                              "WebSite=www.example.com\r\nEmail=ops@example.com\r\n"));
    writeFile(db_.folder() + "config.ini", ini);
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    ASSERT_TRUE(icon.save(db_.folder() + "ICON.ico", "ICO"));
    QImage logo(40, 30, QImage::Format_RGB32);
    logo.fill(Qt::green);
    ASSERT_TRUE(logo.save(db_.folder() + "logo.jpg", "JPG"));

    TfrmMain &m = start();
    EXPECT_EQ(m.windowTitle(), "消防广播");
    EXPECT_EQ(aboutTexts(), QStringList({"消防广播", "2.1", "版权所有", "www.example.com", "ops@example.com"}));
    const QImage shownIcon = m.windowIcon().pixmap(32, 32).toImage();
    EXPECT_EQ(QColor(shownIcon.pixel(16, 16)), QColor(Qt::blue));
    EXPECT_EQ(frm_->help->frmAbout.ProgramIcon->pixmap().size(), QSize(40, 30));
}

TEST_F(HelpTest, AboutLinksOpenThroughTheDesktop)
{
    writeFile(db_.folder() + "config.ini", "[About]\nWebSite=http://example.com/pa\nEmail=\n");
    start();
    TfrmAbout &a = frm_->help->frmAbout;
    EXPECT_EQ(a.WebSite->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(a.Email->cursor().shape(), Qt::PointingHandCursor);
    a.WebSiteClick();
    a.EmailClick();
    EXPECT_EQ(shell_.opened, QStringList({"http://example.com/pa", "mailto:"}));
}

TEST_F(HelpTest, FeedbackAndRecorderStartTheProgramsBesideTheConsoleWithoutMessages)
{
    TfrmMain &m = start();
    m.N19Click();
    m.MP3SoundRecorder1Click();
    EXPECT_EQ(shell_.started,
              QStringList({db_.folder() + "web", db_.folder() + "MP3SoundRecorder/MP3SoundRecorder"}));
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(HelpTest, F1WithoutAHelpFileSaysSo)
{
    TfrmMain &m = start();
    m.N18->trigger();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].caption, "抱歉");
    EXPECT_EQ(dialogs_.messages[0].text, "未找到帮助文件！");
    EXPECT_EQ(dialogs_.messages[0].icon, Icon::Information);
    EXPECT_EQ(frm_->help->helpWindow(), nullptr);
}

// A branding file that is a pipe, a link to /dev/zero, a folder or far too
// large: the console starts all the same and then says which file it left
// aside; the built-in texts and icon stay.
TEST_F(HelpTest, ABrandingFileThatIsNoFileIsLeftAsideAndSaidOnceStarted)
{
    const struct {
        const char *name;
        qint64 limit;
    } files[] = {{"config.ini", kConfigFile.mostBytes}, {"icon.ico", kImageFile.mostBytes},
                 {"logo.jpg", kImageFile.mostBytes}};
    for (const auto &f : files) {
        for (const BadFile bad : allBadFiles()) {
            SCOPED_TRACE(std::string(f.name) + ", " + badFileName(bad));
            const QString path = db_.folder() + f.name;
            makeBadFile(path, bad, f.limit);
            dialogs_.messages.clear();
            {
                PipeWatch watch(path);
                TfrmMain &m = start();
                EXPECT_FALSE(watch.stuck());
                EXPECT_EQ(m.windowTitle(), "公共消防广播系统");
            }
            ASSERT_EQ(dialogs_.messages.size(), 1u) << dialogs_.texts().join('|').toStdString();
            EXPECT_EQ(dialogs_.messages[0].caption, "提示");
            EXPECT_TRUE(dialogs_.messages[0].text.contains(path)) << dialogs_.messages[0].text.toStdString();
            EXPECT_TRUE(dialogs_.messages[0].text.endsWith("控制台照常工作，只是不用这些文件。"));
            // The port was opened and the host told the time before the box.
            EXPECT_TRUE(line_.readAll().startsWith("T"));
            frm_.reset();
            ::unlink(QFile::encodeName(path).constData());
            QDir(path).removeRecursively();
        }
    }
}

TEST_F(HelpTest, F1WithAHelpFileThatIsNoFileNamesIt)
{
    TfrmMain &m = start();
    const QString path = db_.folder() + "hlp.chm";
    for (const BadFile bad : allBadFiles()) {
        SCOPED_TRACE(badFileName(bad));
        makeBadFile(path, bad, kHelpFile.mostBytes);
        dialogs_.messages.clear();
        PipeWatch watch(path);
        m.N18Click();
        EXPECT_FALSE(watch.stuck());
        ASSERT_EQ(dialogs_.messages.size(), 1u);
        EXPECT_TRUE(dialogs_.messages[0].text.startsWith("帮助文件“" + path + "”"))
            << dialogs_.messages[0].text.toStdString();
        EXPECT_EQ(frm_->help->helpWindow(), nullptr);
    }
}

TEST_F(HelpTest, F1OpensTheGuideAtItsDefaultTopicWithItsContents)
{
    copyGuide(QStringLiteral("HLP.CHM"));
    TfrmMain &m = start();
    EXPECT_EQ(m.N18->shortcut(), QKeySequence(Qt::Key_F1));
    m.N18Click();
    EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.texts().join(QChar(10)).toStdString();
    TfrmHelp *help = frm_->help->helpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->currentTopic(), "/index.html");
    EXPECT_TRUE(help->Browser->toPlainText().contains("操作指南"));

    ASSERT_EQ(help->tvContents->topLevelItemCount(), 1);
    QTreeWidgetItem *top = help->tvContents->topLevelItem(0);
    EXPECT_EQ(top->text(0), "操作指南");
    QStringList chapters;
    for (int i = 0; i < top->childCount(); ++i)
        chapters << top->child(i)->text(0);
    EXPECT_TRUE(chapters.contains("火警报警窗口"));
    EXPECT_TRUE(chapters.contains("数据库备份与恢复"));

    // A chapter chosen in the contents, then a link inside the file.
    help->tvContents->setCurrentItem(top->child(chapters.indexOf("火警报警窗口")));
    EXPECT_EQ(help->currentTopic(), "/alarm.html");
    emit help->Browser->anchorClicked(QUrl("index.html"));
    EXPECT_EQ(help->currentTopic(), "/index.html");
    emit help->Browser->anchorClicked(QUrl("http://example.com/"));
    EXPECT_EQ(shell_.opened, QStringList({"http://example.com/"}));

    // The screenshot the first page shows is served from the file.
    const QImage picture =
        help->Browser->loadResource(QTextDocument::ImageResource, TfrmHelp::topicUrl("/main-window.png")).value<QImage>();
    EXPECT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), 100);
}

TEST_F(HelpTest, ASecondRequestReusesTheLoadedViewer)
{
    copyGuide();
    TfrmMain &m = start();
    m.N18Click();
    TfrmHelp *first = frm_->help->helpWindow();
    const int loads = ChmLibrary::loads();
    first->showTopic("/zones.html");
    first->hide();
    m.N18Click();
    EXPECT_EQ(frm_->help->helpWindow(), first);
    EXPECT_EQ(ChmLibrary::loads(), loads);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->currentTopic(), "/index.html");
}

TEST_F(HelpTest, LoaderFailuresEndTheCommandWithTheirTexts)
{
    QFile built(QStringLiteral(HELP_FILE));
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    const QByteArray guide = built.readAll();
    ASSERT_GT(guide.size(), 4096);
    const QString damaged = helpDamagedText(db_.folder() + "hlp.chm");
    struct Case {
        const char *what;
        QByteArray file; // empty: the built guide
        const char *library;
        QString error;
    };
    const Case cases[] = {
        {"a file that is no help file", "ITSF but not really a compiled help file", "libchm.so.1", damaged},
        {"empty", QByteArray("", 0), "libchm.so.1", damaged},
        {"cut off after its directory", guide.left(guide.size() / 2), "libchm.so.1", damaged},
        {"cut off in its header", guide.left(200), "libchm.so.1", damaged},
        {"no reader library", {}, "libvelmora-no-such-chm.so", helpNotInstalledText()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(db_.folder() + "hlp.chm");
        if (c.library == QByteArray("libvelmora-no-such-chm.so"))
            copyGuide();
        else
            writeFile(db_.folder() + "hlp.chm", c.file);
        ChmLibrary::setLibraryName(QString::fromLatin1(c.library));
        dialogs_.messages.clear();
        frm_.reset();
        TfrmMain &m = start();
        m.N18Click();
        ASSERT_EQ(dialogs_.messages.size(), 1u);
        EXPECT_EQ(dialogs_.messages[0].text, c.error);
        EXPECT_EQ(dialogs_.messages[0].icon, Icon::Critical);
        EXPECT_TRUE(frm_->help->helpWindow() == nullptr || !frm_->help->helpWindow()->isVisible());
    }
}

TEST(Sitemap, NestedListsBecomeNestedTopics)
{
    const auto topics = ChmFile::parseSitemap(QStringLiteral(
        R"(<UL><LI><OBJECT type="text/sitemap"><param name="Name" value="A"><param name="Local" value="a.html"></OBJECT>
           <UL><LI><object type="text/sitemap"><param name="Name" value="A1"><param name="Local" value="sub/a1.html#x"></object>
               <LI><object type="text/sitemap"><param name="Name" value="A2"></object></UL>
           <LI><OBJECT type="text/sitemap"><param name="Name" value="B"><param name="Local" value="/b.html"></OBJECT></UL>)"));
    ASSERT_EQ(topics.size(), 2u);
    EXPECT_EQ(topics[0].name, "A");
    EXPECT_EQ(topics[0].local, "/a.html");
    ASSERT_EQ(topics[0].children.size(), 2u);
    EXPECT_EQ(topics[0].children[0].local, "/sub/a1.html#x");
    EXPECT_EQ(topics[0].children[1].local, "");
    EXPECT_EQ(topics[1].name, "B");
    EXPECT_EQ(topics[1].local, "/b.html");
}

} // namespace
