// frm_TALLIX: the main panel of one J904 digital-I/O card: 32 output
// switches, 32 input lamps, the output error handle, the card's identity,
// and the buttons that open the card's handwheel and interrupt panels.
#pragma once

#include <array>
#include <cstdint>

#include "ui/form.h"

class QCheckBox;
class QLabel;

namespace ui {
class FormTimer;
class Lamp;
class PictureSwitch;
} // namespace ui

namespace panels::dio {

class TallixPanel : public ui::Form {
  public:
    explicit TallixPanel(int card);

    // The card number the panel copied at load.
    uint8_t cardNo() const { return cardNo_; }
    ui::FormTimer *timer1() const { return timer1_; }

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

    uint8_t cardNo_ = 0;
    bool initialising_ = false;
    std::array<ui::PictureSwitch *, 32> check1_{};
    std::array<ui::Lamp *, 32> shape2_{};
    QCheckBox *check2_ = nullptr;
    QCheckBox *outputAll_ = nullptr;
    QLabel *hardwareId_ = nullptr;
    QLabel *fpgaVer_ = nullptr;
    QLabel *cardNoLabel_ = nullptr;
    ui::FormTimer *timer1_ = nullptr;
    ui::FormTimer *timer2_ = nullptr;
};

} // namespace panels::dio
