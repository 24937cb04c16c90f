// fr_HXNodeCalculate ("HX Node Calculate"): from the number of extension
// modules of each kind behind a coupler and the coupler's start node id,
// the last node id the modules occupy.
#pragma once

#include <array>

#include "ui/form.h"

class QLabel;
class QLineEdit;

namespace panels::modules {

class HxNodeCalcForm : public ui::Form {
  public:
    HxNodeCalcForm();

  protected:
    void build(QWidget *root) override;
    QSize designTwips() const override { return {3600, 3480}; }

  private:
    void calculate();

    std::array<QLineEdit *, 6> number_{};
    QLineEdit *start_ = nullptr;
    QLabel *end_ = nullptr;
};

} // namespace panels::modules
