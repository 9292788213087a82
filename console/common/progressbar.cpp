#include "progressbar.h"

#include "progress.h"

#include <QGuiApplication>
#include <QPointer>
#include <QProgressBar>

namespace velmora {

namespace {
// Follows the bar's life: a deleted bar shows nothing.
class BarView : public ProgressView {
public:
    int value() const override { return bar ? bar->value() : 0; }
    void setValue(int position) override
    {
        if (bar)
            bar->setValue(position);
    }
    void setText(const QString &text) override
    {
        if (!bar)
            return;
        // The bar's format reads "%" as the start of a placeholder.
        QString format = text;
        bar->setFormat(format.replace(u'%', QStringLiteral("%%")));
        bar->setTextVisible(!text.isEmpty());
        // A screen reader reads what the bar says, not only its percentage.
        bar->setAccessibleName(text.isEmpty() ? QStringLiteral("进度") : text);
        bar->setAccessibleDescription(text);
        // The pointer says so too, wherever the operator looks.
        if (busy != !text.isEmpty()) {
            busy = !text.isEmpty();
            if (busy)
                QGuiApplication::setOverrideCursor(Qt::BusyCursor);
            else
                QGuiApplication::restoreOverrideCursor();
        }
    }
    void setMaximum(int maximum) override
    {
        if (bar)
            bar->setMaximum(maximum);
    }
    QPointer<QProgressBar> bar;
    bool busy = false;
};

BarView &barView()
{
    static BarView v;
    return v;
}
} // namespace

void setProgressBar(QProgressBar *b)
{
    barView().bar = b;
    setProgressView(b ? &barView() : nullptr);
}

QProgressBar *progressBar() { return barView().bar; }

} // namespace velmora
