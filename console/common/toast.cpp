#include "toast.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace velmora {

namespace {

constexpr int shownMs = 8000;
const QString toastName = QStringLiteral("toast");

} // namespace

void showToast(QWidget *window, const QString &text)
{
    if (!window)
        return;
    auto *toast = window->findChild<QLabel *>(toastName, Qt::FindDirectChildrenOnly);
    if (!toast) {
        toast = new QLabel(window);
        toast->setObjectName(toastName);
        toast->setAttribute(Qt::WA_TransparentForMouseEvents);
        toast->setWordWrap(true);
        toast->setStyleSheet(QStringLiteral(
            "QLabel { background: #fff3c4; color: #7a2b00; border: 1px solid #d08a00; padding: 6px; font-weight: bold; }"));
        auto *timer = new QTimer(toast);
        timer->setObjectName(QStringLiteral("toastTimer"));
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, toast, &QWidget::hide);
    }
    toast->setText(text);
    const int width = std::max(200, window->width() - 40);
    toast->setFixedWidth(width);
    toast->adjustSize();
    toast->move((window->width() - toast->width()) / 2, std::max(0, window->height() - toast->height() - 20));
    toast->raise();
    toast->show();
    toast->findChild<QTimer *>(QStringLiteral("toastTimer"))->start(shownMs);
}

} // namespace velmora
