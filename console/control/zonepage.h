#pragma once

#include "zonepaging.h"

#include <QIcon>
#include <QWidget>

#include <array>

class QAbstractButton;
class QFrame;
class QToolButton;

namespace velmora {

// The pictures a zone window shows for the states "0", "1" and "2".
struct ZonePictures {
    QIcon off;
    QIcon on;
    QIcon called;
};

// One page of 32 zone buttons, P001 to P032, flat picture buttons of
// 120 × 40 in 8 rows of 4, numbered left to right, top to bottom. The
// buttons hold no state: caption and picture come from 分区设置 whenever the
// page is refreshed. Both zone windows own one.
class ZonePage : public QWidget {
    Q_OBJECT
public:
    explicit ZonePage(QWidget *parent = nullptr);

    void setPictures(const ZonePictures &pictures) { pictures_ = pictures; }

    int page() const { return page_; }
    void setPage(int page) { page_ = page; }
    // The window's "上一页" and "下一页", enabled by turn().
    void setPageButtons(QAbstractButton *up, QAbstractButton *next);
    // Moves by `delta` pages (never out of 0 … 3) and enables "上一页" from
    // page 1 on and "下一页" up to page 2. The caller refreshes.
    void turn(int delta);
    // Button 1 … 32.
    QToolButton *button(int number) const { return buttons_.at(number - 1); }
    QString zoneIdOf(int button) const { return zoneId(button, page_); }

    enum class Fields { CaptionAndPicture, PictureOnly };
    // One button from its zone's row; a zone without a row shows an empty
    // caption and the off picture.
    void SetFlag(int button, Fields fields = Fields::CaptionAndPicture);
    // Every button from one read of the page's rows. The progress bar moves
    // by 3 for each of the window's `otherControls` and after each button,
    // then goes to 100 and at once back to 0.
    void refresh(Fields fields, int otherControls = 0);

signals:
    // A zone button was clicked: its number, 1 … 32.
    void zoneClicked(int button);

private:
    void show(int button, const QString *name, const QString &state, Fields fields);

    std::array<QToolButton *, kZoneButtons> buttons_{};
    QAbstractButton *up_ = nullptr;
    QAbstractButton *next_ = nullptr;
    ZonePictures pictures_;
    int page_ = 0;
};

// The raised frame of a window's top bar and its flat picture buttons.
QFrame *makeTopBar(QWidget *window);
QToolButton *makeBarButton(QFrame *bar, const char *name, const QString &caption, const QIcon &icon);

// The progress walk of a window without zone buttons: 3 for each control,
// then 100 and at once 0.
void walkProgress(int controls);
// The number of controls placed directly on `window`, as the refresh counts
// them.
int directControls(const QWidget *window);

} // namespace velmora
