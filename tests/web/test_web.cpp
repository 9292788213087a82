// The help and feedback window against a real browser engine and a local
// HTTP server: which address it opens, and what its status line says.
#include "httpserver.h"
#include "support/scripteddialogs.h"

#include "common/programfolder.h"
#include "common/safefile.h"
#include "support/badfiles.h"
#include "tform1.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <ostream>

// Chromium inside Qt WebEngine deletes some of its own objects with a size
// that differs from the allocated one (reported from ~WebContentsAdapter
// whenever a page goes away). ASan cannot suppress that check per library, so
// this program turns off just that check; all others stay on.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

namespace velmora {
namespace {

using test::HttpServer;

const QString kOpening = QStringLiteral("正在打开,请稍候...");
const QString kLoaded = QStringLiteral("打开完毕,请填写表单");
const QString kNotOpened = QStringLiteral("未能打开反馈页面,原因见下方");
constexpr int kLoadTimeoutMs = 30000;

const QByteArray kFormPage = "<html><body><form><input name=q></form></body></html>";

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The user's own flags stay; ours are added once.
TEST(PrepareWebEngine, AddsQuietFlagsToTheUsersOwn)
{
    const QByteArray saved = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--lang=zh-CN --disable-sync");
    prepareWebEngine();
    prepareWebEngine();
    const QList<QByteArray> flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").split(' ');
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", saved);

    EXPECT_EQ(flags.value(0), "--lang=zh-CN");
    for (const char *flag : {"--disable-sync", "--disable-background-networking", "--disable-component-update",
                             "--no-first-run"})
        EXPECT_EQ(flags.count(flag), 1) << flag;
}

class WebWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { prepareWebEngine(); }

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(server.isListening());
        setProgramFolder(folder.path());
    }
    void TearDown() override { setProgramFolder(QString()); }

    void writeConfig(const QString &name, const QByteArray &bytes) { writeFile(folder.filePath(name), bytes); }

    static bool waitFor(const std::function<bool()> &done) { return QTest::qWaitFor(done, kLoadTimeoutMs); }

    QTemporaryDir folder;
    HttpServer server;
};

TEST_F(WebWindow, LooksAsDesigned)
{
    TForm1 form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("在线帮助与反馈"));
    EXPECT_EQ(form.size(), QSize(750, 480));
    EXPECT_FALSE(form.windowIcon().pixmap(32).isNull());
    EXPECT_EQ(form.Label1->text(), kOpening);
    EXPECT_EQ(form.Label1->parentWidget(), form.Panel1);
    EXPECT_EQ(form.Panel1->height(), 41);

    // Resizable, and the browser takes whatever the panel leaves.
    form.resize(900, 600);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.size(), QSize(900, 600));
    EXPECT_EQ(form.Panel1->height(), 41);
    EXPECT_EQ(form.Panel1->geometry().top(), 0);
    EXPECT_EQ(form.wb->geometry().top(), 41);
    EXPECT_EQ(form.wb->size(), QSize(900, 600 - 41));
}

// The text the window shows, once the engine gives it.
QString shownText(TForm1 &form)
{
    QString shown;
    bool answered = false;
    form.wb->page()->toPlainText([&](const QString &text) {
        shown = text;
        answered = true;
    });
    if (!QTest::qWaitFor([&] { return answered; }, kLoadTimeoutMs))
        ADD_FAILURE() << "the engine gave no text";
    return shown;
}

// Out of the box: the Chinese feedback page shipped beside the programs.
TEST_F(WebWindow, WithoutConfigOpensTheBuiltInAddress)
{
    const QString local = folder.filePath(QStringLiteral("feedback.html"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(FEEDBACK_PAGE), local));
    const QString configured = QStringLiteral(VELMORA_FEEDBACK_URL);
    const QUrl expected = configured.isEmpty() ? QUrl::fromLocalFile(local) : QUrl(configured);
    TForm1 form;
    form.show();
    ASSERT_TRUE(waitFor([&] { return !form.wb->url().isEmpty(); }));
    EXPECT_EQ(form.wb->url(), expected);
    if (!configured.isEmpty())
        return;
    ASSERT_TRUE(waitFor([&] { return form.Label1->text() == kLoaded; }));
    EXPECT_EQ(form.wb->title(), QStringLiteral("问题反馈"));
    const QString text = shownText(form);
    for (const QString &part : {QStringLiteral("怎样联系安装单位"), QStringLiteral("报告里请写明"),
                                QStringLiteral("数据导入与导出")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
}

// The same address in files of different encodings and with the names
// written in other letter cases; the path carries Chinese so that a wrongly
// decoded file would ask for another page. "@" stands for the server.
struct ConfigCase {
    const char *name;
    const char *fileName;
    QByteArray content;
};

void PrintTo(const ConfigCase &c, std::ostream *os)
{
    *os << c.name;
}

class ConfiguredAddress : public WebWindow, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(ConfiguredAddress, OpensTheAddressFromConfigIni)
{
    const ConfigCase &c = GetParam();
    const QString path = QStringLiteral("/反馈");
    server.page(path, kFormPage);
    QByteArray content = c.content;
    writeConfig(QString::fromLatin1(c.fileName), content.replace('@', server.url(QString()).toLatin1()));

    TForm1 form;
    form.show();
    ASSERT_TRUE(waitFor([&] { return server.requested(path); })) << server.requests.join(u' ').toStdString();
    EXPECT_EQ(form.wb->url(), QUrl(server.url(path)));
    EXPECT_TRUE(waitFor([&] { return form.Label1->text() == kLoaded; }));
}

const ConfigCase kConfigCases[] = {
    // [About] ProductName=公共消防广播系统, [web] FeedBack=@/反馈, in GBK.
    {"Gbk", "config.ini",
     "[About]\r\nProductName=" + QByteArray::fromHex("B9ABB9B2CFFBB7C0B9E3B2A5CFB5CDB3")
         + "\r\n\r\n[web]\r\nFeedBack=@/" + QByteArray::fromHex("B7B4C0A1") + "\r\n"},
    {"Utf8WithBom", "config.Ini",
     "\xEF\xBB\xBF[About]\r\nProductName=" + QStringLiteral("公共消防广播系统").toUtf8() + "\r\n[WEB]\r\nfeedback = @/"
         + QStringLiteral("反馈").toUtf8() + "\r\n"},
    {"Utf8UpperCaseName", "CONFIG.INI", "[Web]\nFeedBack=\"@/" + QStringLiteral("反馈").toUtf8() + "\"\n"},
};

INSTANTIATE_TEST_SUITE_P(Files, ConfiguredAddress, ::testing::ValuesIn(kConfigCases),
                         [](const ::testing::TestParamInfo<ConfigCase> &info) { return std::string(info.param.name); });

// The status line must wait for the page, and a frame that the page adds
// later must not bring back the first text, neither while it loads nor after.
TEST_F(WebWindow, LabelChangesWhenThePageHasLoadedAndStays)
{
    server.page(QStringLiteral("/form"), R"(<html><body><form><input name=q></form>
<script>setTimeout(function () {
  var f = document.createElement('iframe');
  f.src = '/inner';
  f.onload = function () { document.title = 'inner loaded'; };
  document.body.appendChild(f);
}, 200);</script></body></html>)");
    server.page(QStringLiteral("/inner"), "<html><body>inner</body></html>");
    server.hold(QStringLiteral("/form"));
    server.hold(QStringLiteral("/inner"));
    writeConfig(QStringLiteral("config.ini"), "[web]\nFeedBack=" + server.url(QStringLiteral("/form")).toLatin1() + "\n");

    TForm1 form;
    EXPECT_EQ(form.Label1->text(), kOpening);
    form.show();
    ASSERT_TRUE(waitFor([&] { return server.requested(QStringLiteral("/form")); }));
    QTest::qWait(300);
    EXPECT_EQ(form.Label1->text(), kOpening) << "changed before the page arrived";

    server.release(QStringLiteral("/form"));
    ASSERT_TRUE(waitFor([&] { return form.Label1->text() == kLoaded; }));

    ASSERT_TRUE(waitFor([&] { return server.requested(QStringLiteral("/inner")); }));
    QTest::qWait(300);
    EXPECT_EQ(form.Label1->text(), kLoaded) << "while the frame loads";

    server.release(QStringLiteral("/inner"));
    ASSERT_TRUE(waitFor([&] { return form.wb->title() == QStringLiteral("inner loaded"); }));
    QTest::qWait(200);
    EXPECT_EQ(form.Label1->text(), kLoaded) << "after the frame loaded";
}

// Nothing answers at the address: a Chinese page says so, names the address
// and what to do, with the engine's words as detail; the program asks nothing.
TEST_F(WebWindow, UnreachableAddressShowsAChinesePage)
{
    QString closed;
    {
        HttpServer gone;
        closed = gone.url(QStringLiteral("/feedback"));
    }
    const QString missingFile = QUrl::fromLocalFile(folder.filePath(QStringLiteral("没有/feedback.html"))).toString();
    for (const QString &address : {closed, missingFile}) {
        SCOPED_TRACE(address.toStdString());
        writeConfig(QStringLiteral("config.ini"), "[web]\nFeedBack=" + address.toUtf8() + "\n");
        test::ScriptedDialogs dialogs;

        TForm1 form;
        form.show();
        ASSERT_TRUE(waitFor([&] { return form.wb->title() == QStringLiteral("无法打开此网页"); }))
            << form.wb->title().toStdString();
        ASSERT_TRUE(waitFor([&] { return form.Label1->text() == kNotOpened; })) << form.Label1->text().toStdString();
        EXPECT_TRUE(dialogs.messages.empty());
        const QString text = shownText(form);
        EXPECT_TRUE(text.contains(QUrl(address).toDisplayString())) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("请联系安装单位"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("详细信息"))) << text.toStdString();
    }
}

// A server that answers keeps its own page, also an error page.
TEST_F(WebWindow, AServersOwnErrorPageStays)
{
    writeConfig(QStringLiteral("config.ini"), "[web]\nFeedBack=" + server.url(QStringLiteral("/gone")).toLatin1() + "\n");
    TForm1 form;
    form.show();
    ASSERT_TRUE(waitFor([&] { return server.requested(QStringLiteral("/gone")); }));
    ASSERT_TRUE(waitFor([&] { return form.Label1->text() == kLoaded; }));
    QTest::qWait(300);
    EXPECT_EQ(form.wb->url(), QUrl(server.url(QStringLiteral("/gone"))));
    EXPECT_TRUE(shownText(form).contains(QStringLiteral("not found")));
}

TEST(FeedbackUrl, OnlyHttpHttpsAndFileAddressesAreOpened)
{
    EXPECT_EQ(feedbackUrl("http://example.invalid/fb"), QUrl("http://example.invalid/fb"));
    EXPECT_EQ(feedbackUrl("HTTPS://example.invalid/fb"), QUrl("https://example.invalid/fb"));
    EXPECT_EQ(feedbackUrl("example.invalid/fb"), QUrl("http://example.invalid/fb"));
    EXPECT_EQ(feedbackUrl("/usr/share/doc/index.html"), QUrl("file:///usr/share/doc/index.html"));
    for (const QString &refused :
         {QStringLiteral("javascript:document.title='x'"), QStringLiteral("JavaScript:alert(1)"),
          QStringLiteral("data:text/html,<b>x</b>"), QStringLiteral("ftp://example.invalid/"),
          QStringLiteral("view-source:http://example.invalid/"), QStringLiteral("http://a/\0b"),
          QStringLiteral("http://a/") + QString(3 * 1024 * 1024, u'x')}) {
        EXPECT_TRUE(feedbackUrl(refused).isEmpty()) << refused.left(60).toStdString();
    }
}

// A refused address shows an error page and ends the load; a script in it
// never runs in the window.
// A feedback page, or a config.ini, that is a pipe, a link to /dev/zero, a
// folder or far too large is never handed on: the sentence names it.
TEST(FeedbackPage, WhatIsNoFileIsRefusedNamingIt)
{
    QTemporaryDir dir;
    const QString page = dir.filePath("feedback.html");
    const QString config = dir.filePath("config.ini");
    for (const test::BadFile bad : test::allBadFiles()) {
        SCOPED_TRACE(test::badFileName(bad));
        test::makeBadFile(page, bad, kPageFile.mostBytes);
        test::makeBadFile(config, bad, kConfigFile.mostBytes);
        test::PipeWatch pageWatch(page), configWatch(config);
        EXPECT_TRUE(localPageRefusal(QUrl::fromLocalFile(page)).startsWith("网页文件“" + page + "”"));
        QString refusal;
        EXPECT_EQ(feedbackAddress(dir.path(), "http://example.invalid/", &refusal), "http://example.invalid/");
        EXPECT_TRUE(refusal.startsWith("配置文件“" + config + "”")) << refusal.toStdString();
        EXPECT_FALSE(pageWatch.stuck());
        EXPECT_FALSE(configWatch.stuck());
    }
    // A page that is there, or missing (the engine says so), or an address
    // on the network goes on.
    QFile::remove(page);
    EXPECT_EQ(localPageRefusal(QUrl::fromLocalFile(page)), "");
    EXPECT_EQ(localPageRefusal(QUrl::fromLocalFile(QStringLiteral(FEEDBACK_PAGE))), "");
    EXPECT_EQ(localPageRefusal(QUrl("http://example.invalid/fb")), "");
}

TEST_F(WebWindow, ARefusedAddressShowsAnErrorPageAndTheLoadStillEnds)
{
    const QByteArray addresses[] = {
        "javascript:document.title='pwned';document.body.innerHTML='pwned'",
        "http://a.invalid/" + QByteArray(3 * 1024 * 1024, 'x'),
        QByteArray("http://a.invalid/\0b", 19),
    };
    for (const QByteArray &address : addresses) {
        SCOPED_TRACE(address.left(40).toStdString());
        writeConfig(QStringLiteral("config.ini"), "[web]\nFeedBack=" + address + "\n");
        TForm1 form;
        form.show();
        ASSERT_TRUE(waitFor([&] { return form.Label1->text() == kNotOpened; })) << form.Label1->text().toStdString();
        QString shown;
        bool answered = false;
        form.wb->page()->toPlainText([&](const QString &text) {
            shown = text;
            answered = true;
        });
        ASSERT_TRUE(waitFor([&] { return answered; }));
        EXPECT_TRUE(shown.contains(QStringLiteral("无法打开此网页"))) << shown.toStdString();
        EXPECT_FALSE(shown.contains("pwned"));
        EXPECT_NE(form.wb->title(), "pwned");
    }
}

// The program as an operator starts it: from its own folder, no arguments.
TEST_F(WebWindow, ProgramStartedByItselfOpensTheConfiguredPage)
{
    server.page(QStringLiteral("/help"), kFormPage);
    const QString program = folder.filePath(QStringLiteral("web"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(WEB_PROGRAM), program));
    writeConfig(QStringLiteral("Config.INI"), "[web]\nFeedBack=" + server.url(QStringLiteral("/help")).toLatin1() + "\n");

    QProcess web;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The program must quiet Chromium by itself.
    env.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":new_delete_type_mismatch=0"));
    web.setProcessEnvironment(env);
    web.setProcessChannelMode(QProcess::ForwardedChannels);
    web.start(program, {});
    ASSERT_TRUE(web.waitForStarted());
    const bool opened = waitFor([&] { return server.requested(QStringLiteral("/help")); });
    web.kill();
    web.waitForFinished();
    EXPECT_TRUE(opened) << server.requests.join(u' ').toStdString();
}

// --help before any window: no Qt warning, and the page it names is the one
// the window would open, beside the program.
TEST_F(WebWindow, HelpNamesThePageBesideTheProgramQuietly)
{
    const QString program = folder.filePath(QStringLiteral("web"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(WEB_PROGRAM), program));
    QProcess web;
    web.start(program, {QStringLiteral("--help")});
    ASSERT_TRUE(web.waitForFinished(30000));
    EXPECT_EQ(web.exitCode(), 0);
    const QString out = QString::fromUtf8(web.readAllStandardOutput());
    EXPECT_EQ(web.readAllStandardError(), QByteArray());
    const QString configured = QStringLiteral(VELMORA_FEEDBACK_URL);
    const QString expected = configured.isEmpty()
                                 ? QUrl::fromLocalFile(QDir(folder.path()).canonicalPath() + QStringLiteral("/feedback.html")).toString()
                                 : configured;
    EXPECT_TRUE(out.contains(expected)) << out.toStdString();
}

// Last of its suite: it runs the application's event loop to its end.
TEST_F(WebWindow, ClosingTheWindowEndsTheProgram)
{
    TForm1 form;
    form.show();
    QTimer::singleShot(500, &form, &QWidget::close);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    watchdog.start(kLoadTimeoutMs);
    EXPECT_EQ(QApplication::exec(), 0) << "still running after the window was closed";
}

} // namespace
} // namespace velmora
