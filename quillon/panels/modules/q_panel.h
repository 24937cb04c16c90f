// frm32Q and frm64Q: the panels of the combined input/output modules. The
// NL-32Q reads its 16 inputs on port 0 and writes its 16 outputs on port 1;
// the NL-64Q reads and writes ports 0 and 1 and sets its input filters. A
// 25 ms timer lights the input lamps and, in engineering mode, reads the
// "Fr Error" counters.
#pragma once

#include <array>
#include <cstdint>

#include "module_parts.h"
#include "panels/node_panel.h"
#include "ui/engineering_view.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QWidget;

namespace ui {
class FormTimer;
class Lamp;
class PictureSwitch;
} // namespace ui

namespace panels::modules {

class QPanel : public NodePanel, public ui::EngineeringView {
  public:
    // wide: the NL-64Q (frm64Q), else the NL-32Q (frm32Q).
    QPanel(bool wide, int card, int nodeIndex);

    ui::FormTimer *timer1() const { return timer1_; }
    void setEngineering(bool on) override;
    // "Test1" with a given draw r in [0, 1).
    void test1(double r);

  protected:
    void build(QWidget *root) override;
    void onLoad() override;
    void onUnload() override;

  private:
    void connectHandlers();
    void tick();
    void outputClicked(int k);
    void filterSet(bool on);
    // The output port of switch k.
    int16_t outPort(int k) const { return wide_ ? static_cast<int16_t>(k / 16) : int16_t{1}; }

    bool wide_;
    int16_t card_ = 0, node_ = 0, slot_ = 0;
    bool support_ = false;
    bool loading_ = false;
    ErrorCounters counters_;
    ui::FormTimer *timer1_ = nullptr;
    std::array<ui::Lamp *, 64> lamps_{};
    std::array<ui::PictureSwitch *, 64> boxes_{};
    std::array<QGroupBox *, 2> outFrames_{};
    QCheckBox *errHandle_ = nullptr, *enable_ = nullptr, *filterBox_ = nullptr;
    QLineEdit *filter_ = nullptr;
    QWidget *errorFrame_ = nullptr;
};

} // namespace panels::modules
