// frm_TALLIX: the main panel of one J904 digital-I/O card: 32 output
// switches, 32 input lamps, the output error handle, the card's identity,
// and the buttons that open the card's handwheel and interrupt panels.
#pragma once

#include <array>
#include <cstdint>

#include "tallix_form.h"

class QCheckBox;
class QLabel;

namespace ui {
class FormTimer;
class Lamp;
class PictureSwitch;
} // namespace ui

namespace panels::dio {

class TallixPanel : public TallixForm {
  public:
    explicit TallixPanel(int card);

  protected:
    void build(QWidget *root) override;
    void onLoad() override;
    void onUnload() override;
    QSize designTwips() const override { return {11000, 6135}; }

  private:
    QWidget *buildPorts(QWidget *root, bool outputs);
    QWidget *buildCommands(QWidget *root);
    void outputClicked();
    void outputAll(bool on);
    // Shows one of the card's other panels on this panel's card.
    void showSubPanel(const char *kind);
    void tick();

    bool initialising_ = false;
    std::array<ui::PictureSwitch *, 32> check1_{};
    std::array<ui::Lamp *, 32> shape2_{};
    QCheckBox *check2_ = nullptr;
    QCheckBox *outputAll_ = nullptr;
    QLabel *hardwareId_ = nullptr;
    QLabel *fpgaVer_ = nullptr;
    ui::FormTimer *timer2_ = nullptr;
};

} // namespace panels::dio
