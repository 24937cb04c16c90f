// frm_N750_Config_Interrupt: the interrupt factor bits 0-4 of the four axes of
// one second card as a grid of boxes (Check1_(row × 4 + axis)), with "Select
// All" and "Clear All" per row and per column, and "Apply to all", which
// copies the card's four factor words to every opened second card.
#pragma once

#include <array>
#include <cstdint>

#include "n750_dialog_parts.h"

class QCheckBox;
class QLineEdit;

namespace panels::secondcard {

class N750InterruptDialog : public N750Dialog {
  public:
    explicit N750InterruptDialog(int card);

    static constexpr int kRows = 5;

  protected:
    void build(QWidget *root) override;
    void onLoad() override;
    void onActivate() override;
    void refresh() override;

  private:
    QCheckBox *box(int row, int axis) const { return check1_[static_cast<size_t>(row * 4 + axis)]; }
    void boxClicked(int row, int axis, bool on);
    // Ticks or unticks boxes; each box that changes programs its axis.
    void setRow(int row, bool on);
    void setColumn(int axis, bool on);
    void applyToAll();

    std::array<QCheckBox *, kRows * 4> check1_{};
    std::array<QLineEdit *, 4> text2_{};
    int16_t guard_ = 0;
};

} // namespace panels::secondcard
