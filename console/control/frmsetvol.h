#pragma once

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;
class QSlider;

namespace velmora {

// Sets the volume of each of the sixteen channels with a slider (-79 quiet
// … 0 loud). Each slider shows the volume last set for its channel (kept in
// the database, so also after a restart), -20 for one never set.
class TfrmSetVol : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetVol(QWidget *parent = nullptr);

    // tb01 … tb16, by index 0 … 15.
    std::array<QSlider *, 16> tb{};
    std::array<QLabel *, 16> lowLabels{};
    std::array<QLabel *, 16> highLabels{};
    QPushButton *SpeedButton1;

public slots:
    // A slider moved: store the volume, send "A", log it. While a send is
    // under way, further moves of the same slider wait; afterwards only its
    // latest position is sent, so a drag never queues stale volumes.
    void tb01Change(QSlider *slider);
    void SpeedButton1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Puts the sliders where the stored volumes are, sending nothing.
    void showStoredVolumes();
    void sendVolume(int index);
    // Runs once the moves that queued up during a send have been seen.
    void afterSend(int index);

    // A send of this slider has not been followed up yet.
    std::array<bool, 16> busy_{};
    // The position last sent per slider, or none.
    std::array<int, 16> sent_{};
};

} // namespace velmora
