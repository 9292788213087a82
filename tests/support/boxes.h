#pragma once

// Answering the console's real boxes from a test as an operator would: the
// mouse through the window system (which holds back clicks on a window that a
// modal one blocks), a step run from inside a box's own event loop, and a
// watchdog that fails the test instead of hanging it on a box nobody answers.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace velmora::test {

// A click as the mouse makes it.
inline void click(QWidget *w)
{
    QWidget *window = w->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, w->mapTo(window, w->rect().center()));
}

// Runs `step` once a box with a text beginning with `text` is the newest
// modal window, from inside that box's own event loop.
inline void whenBox(const QString &text, std::function<void(QMessageBox &)> step)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, text, step] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->text().startsWith(text))
            return;
        poll->stop();
        poll->deleteLater();
        step(*box);
    });
    poll->start(10);
}

inline QAbstractButton *okOf(QMessageBox &box) { return box.button(QMessageBox::Ok); }

// Fails the test and closes every modal window still open after `ms`.
class BoxWatchdog {
public:
    explicit BoxWatchdog(int ms)
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            ADD_FAILURE() << "a modal window could not be answered";
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (!w->isVisible() || !w->isModal())
                    continue;
                if (auto *dialog = qobject_cast<QDialog *>(w))
                    dialog->reject();
                else
                    w->hide();
            }
        });
        timer_.start(ms);
    }

private:
    QTimer timer_;
};

} // namespace velmora::test
