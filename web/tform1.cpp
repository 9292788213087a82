#include "tform1.h"

#include "common/inifile.h"
#include "common/programfolder.h"
#include "common/safefile.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace velmora {

namespace {
const QString kOpening = QStringLiteral("正在打开,请稍候...");
const QString kLoaded = QStringLiteral("打开完毕,请填写表单");
const QString kRefused = QStringLiteral("无法打开此网页");
// Above our own error page "please fill in the form" would be wrong.
const QString kNotOpened = QStringLiteral("未能打开反馈页面,原因见下方");
const QString kRefusedDetail = QStringLiteral("反馈地址无效:只能打开 http、https 或 file 地址。");
const QString kUnreachableDetail = QStringLiteral(
    "无法打开 %1 。请检查网络连接,以及 config.ini 中 [web] 一节的 FeedBack 地址;仍然打不开时,请联系安装单位。");

// An error page like the engine's own, in Chinese; `detail` is the engine's
// words, when it has any.
QString errorPage(const QString &text, const QString &detail = {})
{
    QString page = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1</title></head><body><h2>%1</h2><p>%2</p>")
                       .arg(kRefused, text.toHtmlEscaped());
    if (!detail.isEmpty())
        page += QStringLiteral("<p style=\"color:#666\">详细信息:%1</p>").arg(detail.toHtmlEscaped());
    return page + QStringLiteral("</body></html>");
}
} // namespace

QString feedbackAddress(const QString &folder, const QString &defaultAddress, QString *refusal)
{
    const IniFile ini(findFileNoCase(folder, QStringLiteral("config.Ini")));
    if (refusal)
        *refusal = ini.refusal();
    return ini.readString(QStringLiteral("web"), QStringLiteral("FeedBack"), defaultAddress);
}

QString localPageRefusal(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    QString refusal;
    const FileProblem problem = fileProblem(url.toLocalFile(), kPageFile, &refusal);
    // A missing page is the engine's to report, like an unreachable server.
    return problem == FileProblem::None || problem == FileProblem::Missing ? QString() : refusal;
}

QUrl feedbackUrl(const QString &address)
{
    // Chromium's own limit; a longer address is dropped without a word.
    constexpr qsizetype longestAddress = 2 * 1024 * 1024;
    if (address.size() > longestAddress || address.contains(QChar(0)))
        return {};
    const QUrl url = QUrl::fromUserInput(address);
    // Anything else (javascript:, data:, ...) would run or show content of
    // whoever wrote the setting inside this window.
    static const QStringList allowed = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file")};
    if (!url.isValid() || !allowed.contains(url.scheme(), Qt::CaseInsensitive))
        return {};
    return url;
}

QString builtInFeedbackAddress()
{
    const QString address = QStringLiteral(VELMORA_FEEDBACK_URL);
    if (!address.isEmpty())
        return address;
    // The page shipped with the programs.
    return QUrl::fromLocalFile(ProgramFolder() + QStringLiteral("feedback.html")).toString();
}

void prepareWebEngine()
{
    static const char *const quiet[] = {
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--disable-default-apps",
        "--disable-domain-reliability",
        "--disable-client-side-phishing-detection",
        "--disable-breakpad",
        "--no-pings",
        "--no-first-run",
        "--no-default-browser-check",
    };
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const char *flag : quiet) {
        if (flags.split(' ').contains(QByteArray(flag)))
            continue;
        if (!flags.isEmpty())
            flags += ' ';
        flags += flag;
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("在线帮助与反馈"));
    setWindowIcon(QIcon(QStringLiteral(":/web/web.xpm")));
    resize(750, 480);
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen()->availableGeometry()));

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new QFrame(central);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(41);
    auto *panelLayout = new QHBoxLayout(Panel1);
    panelLayout->setContentsMargins(8, 0, 8, 0);
    Label1 = new QLabel(kOpening, Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    panelLayout->addWidget(Label1);
    panelLayout->addStretch();

    wb = new QWebEngineView(central);
    wb->setObjectName(QStringLiteral("wb"));

    layout->addWidget(Panel1);
    layout->addWidget(wb, 1);
    setCentralWidget(central);

    // The engine reports a finished document when the page (with the frames
    // it held) is done, and also when it shows its own error page instead.
    // A load given up for another navigation shows no document.
    connect(wb->page(), &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus
            && info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain
            && info.url().scheme() != QLatin1String("data")) {
            // Nothing answered (the engine's page would be in English); a
            // server's own error page stays.
            showError(errorPage(kUnreachableDetail.arg(info.url().toDisplayString()), info.errorString()));
            return;
        }
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus && info.url().scheme() != QLatin1String("data"))
            showingError_ = false;
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus
            || info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
            wbDocumentComplete();
    });
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TForm1::FormShow()
{
    // The value goes to the browser as written; like any browser's address
    // line it completes "host/path" to http:// and takes plain file paths.
    QString refusal;
    const QUrl url = feedbackUrl(feedbackAddress(DataFolder(), builtInFeedbackAddress(), &refusal));
    if (!refusal.isEmpty()) {
        showError(errorPage(refusal));
        return;
    }
    if (url.isEmpty()) {
        // An error page like the engine's own, so the load still ends.
        showError(errorPage(kRefusedDetail));
        return;
    }
    if (const QString page = localPageRefusal(url); !page.isEmpty()) {
        showError(errorPage(page));
        return;
    }
    wb->setUrl(url);
}

void TForm1::showError(const QString &page)
{
    showingError_ = true;
    wb->setHtml(page);
}

void TForm1::wbDocumentComplete()
{
    Label1->setText(showingError_ ? kNotOpened : kLoaded);
}

} // namespace velmora
