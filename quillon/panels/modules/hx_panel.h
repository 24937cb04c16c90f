// frmHXIO: the panel of an HX1SR coupler's digital extension modules. The
// coupler reports how many input and output modules it carries and in which
// sockets; one frame per module, input lamps polled every 20 ms, output
// switches writing all four ports.
#pragma once

#include <array>
#include <cstdint>

#include "module_parts.h"
#include "panels/node_panel.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class FormTimer;
class Lamp;
class PictureSwitch;
} // namespace ui

namespace panels::modules {

class HxPanel : public NodePanel {
  public:
    HxPanel(int card, int nodeIndex);
    ui::FormTimer *timer1() const { return timer1_; }
    int outputs() const { return nOut_; }
    int inputs() const { return nIn_; }
    // Twips the window gave up for the module frames it does not show.
    int shrunkTwips() const { return shrunk_; }

    static constexpr int kFrameTwips = 1080;

  protected:
    void build(QWidget *root) override;
    void onLoad() override;
    void onUnload() override;

  private:
    void tick();
    void outputClicked();
    void setFilter();

    int16_t card_ = 0, node_ = 0, slot_ = 0;
    bool support_ = false;
    int16_t loaded_ = 0;
    int nOut_ = 0, nIn_ = 0, shrunk_ = 0;
    ErrorCounters counters_;
    ui::FormTimer *timer1_ = nullptr;
    std::array<ui::Lamp *, 64> lamps_{};
    std::array<ui::PictureSwitch *, 64> boxes_{};
    std::array<QGroupBox *, 4> inFrames_{}, outFrames_{};
    QGroupBox *frError_ = nullptr;
    QCheckBox *active_ = nullptr, *errHandle_ = nullptr;
    QLabel *filterLabel_ = nullptr;
    QLineEdit *filter_ = nullptr;
    QPushButton *set_ = nullptr;
};

} // namespace panels::modules
