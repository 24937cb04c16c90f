// What the panels of one J904 card share: the card they serve, copied when
// they load and shown in lb_CardNo, and the Timer1 that polls it.
#pragma once

#include <cstdint>

#include "ui/form.h"

class QLabel;

namespace ui {
class FormTimer;
}

namespace panels::dio {

class TallixForm : public ui::Form {
  public:
    // The card number the panel copied at load.
    uint8_t cardNo() const { return cardNo_; }
    ui::FormTimer *timer1() const { return timer1_; }

  protected:
    TallixForm(const char *kind, const char *caption, int card);
    // Copies the current J904 card number and shows it in lb_CardNo.
    void takeCardNo();

    uint8_t cardNo_ = 0;
    QLabel *cardNoLabel_ = nullptr; // lb_CardNo, built by the panel
    ui::FormTimer *timer1_ = nullptr;
};

} // namespace panels::dio
