#pragma once

#include <QMainWindow>
#include <QUrl>

class QFrame;
class QLabel;
class QShowEvent;
class QWebEngineView;

namespace velmora {

// The address web opens: key FeedBack of section "web" in config.ini of
// `folder`, used unchanged; `defaultAddress` when the file, the section or
// the key is missing. A config.ini that is there but not read (a pipe, a
// device, far too large) gives `defaultAddress` too, and `refusal` (when
// given) the sentence naming it.
QString feedbackAddress(const QString &folder, const QString &defaultAddress, QString *refusal = nullptr);

// Empty when `url` may be shown; for a local page that is no regular file of
// a sane size, the sentence naming it (the engine would wait on a pipe or
// read a device for ever).
QString localPageRefusal(const QUrl &url);

// The address to open for a configured text: as a browser's address line
// takes it, but only http, https and file addresses; an empty QUrl for
// anything else, a NUL byte, or a text too long for the engine.
QUrl feedbackUrl(const QString &address);

// The built-in default feedback address, a setting of the build.
QString builtInFeedbackAddress();

// Before the engine starts: keeps Chromium from calling home (updates,
// sync, safe browsing lists, ...). The flags are added to whatever
// QTWEBENGINE_CHROMIUM_FLAGS already holds.
void prepareWebEngine();

// The help and feedback window: a status line above the browser.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Reads config.ini of DataFolder() when first shown.
    explicit TForm1(QWidget *parent = nullptr);

    QFrame *Panel1;
    QLabel *Label1;
    QWebEngineView *wb;

public slots:
    void FormShow();
    void wbDocumentComplete();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showError(const QString &page);

    bool shown_ = false;
    bool showingError_ = false;
};

} // namespace velmora
