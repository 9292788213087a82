#include "frmhelp.h"

#include "common/shell.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QSplitter>
#include <QStringDecoder>
#include <QTreeWidget>

namespace velmora {

namespace {
const QString kScheme = QStringLiteral("help");
constexpr int kLocalRole = Qt::UserRole;
} // namespace

QUrl TfrmHelp::topicUrl(const QString &path)
{
    QUrl url;
    url.setScheme(kScheme);
    const int hash = path.indexOf(u'#');
    url.setPath(hash >= 0 ? path.left(hash) : path);
    if (hash >= 0)
        url.setFragment(path.mid(hash + 1));
    return url;
}

QVariant HelpBrowser::loadResource(int type, const QUrl &name)
{
    if (!file_ || name.scheme() != kScheme)
        return {};
    const QByteArray bytes = file_->read(name.path());
    if (bytes.isEmpty())
        return {};
    if (type == QTextDocument::ImageResource) {
        QImage image;
        image.loadFromData(bytes);
        return image;
    }
    if (type == QTextDocument::HtmlResource) {
        auto utf8 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8(bytes);
        if (utf8.hasError())
            text = QStringDecoder("GB18030")(bytes);
        return text;
    }
    return bytes;
}

TfrmHelp::TfrmHelp(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("帮助主题"));
    resize(900, 640);

    auto *splitter = new QSplitter(this);
    tvContents = new QTreeWidget(splitter);
    tvContents->setObjectName(QStringLiteral("tvContents"));
    tvContents->setHeaderLabel(QStringLiteral("目录"));
    tvContents->header()->hide();
    Browser = new HelpBrowser(splitter);
    Browser->setObjectName(QStringLiteral("Browser"));
    Browser->setOpenLinks(false);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 660});
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(splitter);

    connect(tvContents, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item && !item->data(0, kLocalRole).toString().isEmpty())
            showTopic(item->data(0, kLocalRole).toString());
    });
    connect(Browser, &QTextBrowser::anchorClicked, this, &TfrmHelp::linkClicked);
}

TfrmHelp::~TfrmHelp() { Browser->setFile(nullptr); }

void TfrmHelp::display(std::unique_ptr<ChmFile> file)
{
    Browser->setFile(file.get());
    file_ = std::move(file);
    tvContents->clear();
    fillContents(nullptr, file_->contents());
    tvContents->expandAll();
    Browser->clearHistory();
    showTopic(file_->defaultTopic());
}

void TfrmHelp::fillContents(QTreeWidgetItem *parent, const std::vector<ChmTopic> &topics)
{
    for (const ChmTopic &topic : topics) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvContents);
        item->setText(0, topic.name);
        item->setData(0, kLocalRole, topic.local);
        fillContents(item, topic.children);
    }
}

QString TfrmHelp::currentTopic() const { return Browser->source().path(); }

void TfrmHelp::showTopic(const QString &path)
{
    if (!path.isEmpty())
        Browser->setSource(topicUrl(path), QTextDocument::HtmlResource);
}

void TfrmHelp::linkClicked(const QUrl &url)
{
    const QUrl target = Browser->source().resolved(url);
    if (target.scheme() == kScheme)
        Browser->setSource(target, QTextDocument::HtmlResource);
    else
        shell().openAddress(url.toString());
}

} // namespace velmora
