#include "progressbar.h"

#include "progress.h"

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
    QPointer<QProgressBar> bar;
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
