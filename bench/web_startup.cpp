// Start-up of the help and feedback window: from program start to the status
// line reporting a loaded page, for a page on the local disk. A second
// window in the same process shows the cost once the engine is warm.
#include "common/programfolder.h"
#include "tform1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>
#include <QWebEnginePage>

#include <cstdio>

// Chromium deletes some of its own objects with a mismatched size when a page
// goes away; see tests/web. Only that check is off.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

namespace {

struct Times {
    double started = -1; // the engine began loading
    double loaded = -1;  // the label changed
};

Times loadOnce(QElapsedTimer &clock)
{
    const qint64 start = clock.nsecsElapsed();
    const auto since = [&] { return double(clock.nsecsElapsed() - start) / 1e6; };
    Times times;
    velmora::TForm1 form;
    QObject::connect(form.wb->page(), &QWebEnginePage::loadStarted, [&] { times.started = since(); });
    form.show();
    const QString loaded = QStringLiteral("打开完毕,请填写表单");
    if (QTest::qWaitFor([&] { return form.Label1->text() == loaded; }, 60000))
        times.loaded = since();
    return times;
}

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer clock;
    clock.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    velmora::prepareWebEngine();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const double appMs = double(clock.nsecsElapsed()) / 1e6;

    QTemporaryDir folder;
    QFile page(folder.filePath(QStringLiteral("feedback.html")));
    if (!page.open(QIODevice::WriteOnly))
        return 1;
    page.write("<html><body><h1>反馈</h1><form><textarea name=t></textarea><input type=submit></form></body></html>");
    page.close();
    QFile config(folder.filePath(QStringLiteral("config.ini")));
    if (!config.open(QIODevice::WriteOnly))
        return 1;
    config.write("[web]\r\nFeedBack=" + QUrl::fromLocalFile(page.fileName()).toEncoded() + "\r\n");
    config.close();
    velmora::setProgramFolder(folder.path());

    const Times first = loadOnce(clock);
    const Times warm = loadOnce(clock);
    std::printf("web start-up, local page (ms)\n");
    std::printf("  QApplication ready after program start: %8.1f\n", appMs);
    std::printf("  first window:  loading began %8.1f, label changed %8.1f (%.1f from program start)\n",
                first.started, first.loaded, appMs + first.loaded);
    std::printf("  second window: loading began %8.1f, label changed %8.1f\n", warm.started, warm.loaded);
    return first.loaded < 0 || warm.loaded < 0 ? 1 : 0;
}
