// frm_TALLIX_Interrupt: the four interrupt inputs of one J904 card: which
// are enabled, on which edge, their trigger counts and states, and how often
// the program's interrupt routine ran for each.
#pragma once

#include <array>
#include <cstdint>

#include "tallix_form.h"

class QCheckBox;
class QLabel;
class QRadioButton;

namespace ui {
class FormTimer;
class Lamp;
} // namespace ui

namespace panels::dio {

class TallixInterruptPanel : public TallixForm {
  public:
    explicit TallixInterruptPanel(int card);

  protected:
    void build(QWidget *root) override;
    void onLoad() override;
    void onUnload() override;

  private:
    QWidget *buildSettings(QWidget *root);
    QWidget *buildTable(QWidget *root);
    void interruptSet(bool on);
    void tick();

    std::array<QCheckBox *, 4> intDi_{};
    std::array<QRadioButton *, 3> option1_{};
    QCheckBox *interruptSet_ = nullptr;
    std::array<QLabel *, 4> intCnt_{}, event_{}, factor_{}, callbackCnt_{};
    std::array<ui::Lamp *, 4> shape2_{};
};

} // namespace panels::dio
