// frm_TALLIX_MPG: the handwheel of one J904 card: hardware or soft mode,
// the soft axis count, the pulse counter and the select, ratio and jog inputs.
#pragma once

#include <array>
#include <cstdint>

#include "tallix_form.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace ui {
class FormTimer;
class Lamp;
} // namespace ui

namespace panels::dio {

class TallixMpgPanel : public TallixForm {
  public:
    explicit TallixMpgPanel(int card);

  protected:
    void build(QWidget *root) override;
    void onLoad() override;
    void onUnload() override;

  private:
    QWidget *buildCommands(QWidget *root);
    QWidget *buildLamps(QWidget *root);
    void setAxes();
    void tick();

    QCheckBox *mpgSet_ = nullptr;
    QCheckBox *softEnable_ = nullptr;
    QLineEdit *selectAxis_ = nullptr;
    QLabel *counter_ = nullptr;
    QLabel *totalAxis_ = nullptr;
    std::array<ui::Lamp *, 6> shape2_{};
    std::array<ui::Lamp *, 6> shape3_{};
    std::array<ui::Lamp *, 3> shape4_{};
};

} // namespace panels::dio
