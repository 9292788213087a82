#pragma once

#include <QFont>
#include <QImage>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

class QLabel;
class QWindow;

namespace velmora {

// How a caption is set on the alarm window's band: the font and its lines.
struct CaptionFit {
    QFont font;
    QStringList lines;
};

// Fits `text` into `area`: on one line in `font` when it fits, else in a
// smaller size down to a readable minimum, else on two lines, and only
// beyond that with the middle of the text left out, so that its beginning
// (the zone number) and its end ("发生火警") always show.
CaptionFit fitCaption(const QString &text, const QFont &font, const QSize &area);

// The red band's button: its caption always fits (see fitCaption).
class AlarmButton : public QToolButton {
    Q_OBJECT
public:
    using QToolButton::QToolButton;
    // The caption as it is drawn.
    CaptionFit fit() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    mutable QString fittedText_;
    mutable QSize fittedSize_;
    mutable CaptionFit fit_;
};

// The fire alarm window: borderless, above every other window, centred on
// the desktop, a picture of a fire over a red band with the alarm text in
// big red letters. Created once and shown without blocking; a click on the
// band hides it and leaves the alarm music playing.
//
// It is no part of the modal chain: it blocks no window, and no modal window
// of the console blocks it, so its band takes the click whatever box is
// open. A box or window that opens while it shows is modal to the window
// that opened it.
class Tfrmalarmshow : public QWidget {
    Q_OBJECT
public:
    explicit Tfrmalarmshow(QWidget *parent = nullptr);

    // Replaces the caption and shows the window (again) on top; `notes`
    // (empty ones left out) are said in red above the band: what went wrong
    // with this alarm's log row or its music.
    void showAlarm(const QString &caption, const QStringList &notes = {});
    // Adds a note to those shown (what became of the alarm's music later).
    void addNote(const QString &note);

    QLabel *Image1;
    // The notes, hidden when there are none.
    QLabel *lblNote;
    QWidget *Shape1;
    AlarmButton *SpeedButton1;

public slots:
    void SpeedButton1Click();

protected:
    bool event(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void showNotes(const QStringList &notes);
    // Frees the window from the modal windows that block it.
    void leaveModalChain();
    // Follows `window` in the window tree while it shows.
    void followModalWindow(QWindow *window);

    bool blocked_ = false;
    bool leaving_ = false;
    QMetaObject::Connection followedHides_;
};

// A picture of a fire, drawn at the given size.
QImage firePicture(int width, int height);

} // namespace velmora
