#pragma once

#include "chmfile.h"

#include <QTextBrowser>
#include <QWidget>

#include <memory>

class QTreeWidget;
class QTreeWidgetItem;

namespace velmora {

// Shows the pages of a help file and the pictures they refer to.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    using QTextBrowser::QTextBrowser;
    void setFile(const ChmFile *file) { file_ = file; }
    QVariant loadResource(int type, const QUrl &name) override;

private:
    const ChmFile *file_ = nullptr;
};

// The help window: the file's table of contents on the left, its pages on
// the right. Links inside the file stay in the window; others go to the
// desktop.
class TfrmHelp : public QWidget {
    Q_OBJECT
public:
    explicit TfrmHelp(QWidget *parent = nullptr);
    ~TfrmHelp() override;

    // Takes the opened file and shows its default topic.
    void display(std::unique_ptr<ChmFile> file);
    // The page shown, as a path inside the file.
    QString currentTopic() const;
    void showTopic(const QString &path);

    QTreeWidget *tvContents;
    HelpBrowser *Browser;

    // Links into the file use this scheme.
    static QUrl topicUrl(const QString &path);

private:
    void fillContents(QTreeWidgetItem *parent, const std::vector<ChmTopic> &topics);
    void linkClicked(const QUrl &url);

    std::unique_ptr<ChmFile> file_;
};

} // namespace velmora
