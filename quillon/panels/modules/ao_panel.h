// frm4AO: the panel of an NL-4AO module. Per channel it selects the output
// range, sets an output code with a slider and applies it, sets the offset,
// switches over-range and error handling, clears errors, and shows the
// read-back value, the commanded value and the alarm code on a 15 ms timer.
// Two buttons pass test parameters to the card's PID function.
#pragma once

#include <array>
#include <cstdint>

#include "module_parts.h"
#include "panels/node_panel.h"
#include "ui/engineering_view.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace ui {
class FormTimer;
}

namespace panels::modules {

class AoPanel : public NodePanel, public ui::EngineeringView {
  public:
    AoPanel(int card, int nodeIndex);

    ui::FormTimer *timer1() const { return timer1_; }
    void setEngineering(bool on) override;
    bool loadedFlag() const { return loaded_; }
    bool outputsActivated() const { return activated_; }
    // The channel's offset as last read back from the module.
    int16_t offset(int ch) const { return ch_[static_cast<size_t>(ch)].offset; }
    bool alarm(int ch) const { return ch_[static_cast<size_t>(ch)].alarm; }

  protected:
    void build(QWidget *root) override;
    void onLoad() override;
    void onUnload() override;

  private:
    struct Channel {
        QComboBox *mode = nullptr;
        QSlider *slider = nullptr;
        QLabel *out = nullptr, *app = nullptr, *alm = nullptr, *range = nullptr;
        std::array<QLabel *, 2> unit{};
        QLineEdit *offsetText = nullptr;
        QCheckBox *overRange = nullptr, *errorHandle = nullptr;
        int32_t value = 0; // the slider's code, 0-65535
        int16_t offset = 0;
        bool alarm = false;
        bool disabled = false; // output left disabled by the load's range setting
    };

    // Layout (ao_panel_layout.cpp); connectHandlers is in ao_panel_controls.cpp.
    QWidget *buildChannel(QWidget *root, int i);
    QWidget *buildPid(QWidget *root);
    void connectHandlers();

    // Load and timer (ao_panel.cpp).
    void loadChannel(int i);
    void tick();
    void blink();

    // Controls (ao_panel_controls.cpp).
    void rangeSelected(int i, int code);
    void apply(int i);
    void setOffset(int i);
    void setPid();
    void setPidSource();
    void sliderMoved(int i, int v);

    Channel &at(int i) { return ch_[static_cast<size_t>(i)]; }
    int16_t chan(int i) const { return static_cast<int16_t>(i); }
    uint16_t status(int i) const;
    uint16_t readCode(int i) const;
    void writeCode(int i, uint16_t code) const;
    bool over(int i) const;
    void showUnits(int i, int code);

    int16_t card_ = 0, node_ = 0, slot_ = 0;
    bool support_ = false;
    bool loaded_ = false, activated_ = false;
    int ticks_ = 0;
    bool blinkRed_ = false;
    std::array<Channel, 4> ch_{};
    ErrorCounters counters_;
    ui::FormTimer *timer1_ = nullptr;
    QGroupBox *errorFrame_ = nullptr;
};

} // namespace panels::modules
