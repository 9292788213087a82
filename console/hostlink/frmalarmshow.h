#pragma once

#include <QImage>
#include <QWidget>

class QLabel;
class QToolButton;

namespace velmora {

// The fire alarm window: borderless, above every other window, centred on
// the desktop, a picture of a fire over a red band with the alarm text in
// big red letters. Created once and shown without blocking; a click on the
// text hides it and leaves the alarm music playing. While shown it takes
// clicks also when another window of the console is modal.
class Tfrmalarmshow : public QWidget {
    Q_OBJECT
public:
    explicit Tfrmalarmshow(QWidget *parent = nullptr);

    // Replaces the caption and shows the window (again) on top.
    void showAlarm(const QString &caption);

    QLabel *Image1;
    QWidget *Shape1;
    QToolButton *SpeedButton1;

public slots:
    void SpeedButton1Click();
};

// A picture of a fire, drawn at the given size.
QImage firePicture(int width, int height);

} // namespace velmora
