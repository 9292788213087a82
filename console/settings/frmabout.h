#pragma once

#include <QDialog>
#include <QLabel>

class QPushButton;

namespace velmora {

// A label that reports a click (the about box's web and mail links).
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// The about box: the installation's picture, product texts and two links.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);

    QLabel *ProgramIcon;
    QLabel *ProductName, *Version, *Copyright;
    LinkLabel *WebSite, *Email;
    QPushButton *OKButton;

public slots:
    void WebSiteClick();
    void EmailClick();
};

} // namespace velmora
