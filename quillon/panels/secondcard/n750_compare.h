// frm_N750_Cmp_function: sets up one position-compare channel of one second
// card at a time (source axis, output, pulse width, start, end and interval
// in one of four modes), starts it forwards or backwards, and shows the
// channel's trigger count on its 100 ms timer. Closing it disables the
// channel shown and every channel it started.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace ui {
class FormTimer;
}

namespace panels::secondcard {

class CompareDirection;

class N750Compare : public ui::Form {
  public:
    N750Compare();

    // The captions Label5 steps through, in order.
    static const char *const kModes[4];

    ui::FormTimer *timer1() const { return timer1_; }
    // "Set >>>" (forward) and "<<<Set " (backward), as a click runs them.
    void start(bool forward);

  protected:
    void build(QWidget *root) override;
    void onLoad() override;
    void onUnload() override;
    QSize designTwips() const override { return {6600, 8700}; }

  private:
    // Layout (n750_compare_layout.cpp).
    QWidget *buildOptions(QWidget *root);
    QWidget *buildOperate(QWidget *root);
    void connectHandlers();

    // Shows the card's stored settings: options, width, boxes, direction.
    void fill();
    void cardChosen(int index);
    void pulseWidthEdited(const QString &text);
    void endEdited();
    void stepMode();
    void tick();

    size_t entry() const { return static_cast<size_t>(card_); }
    int16_t channel() const;
    // False, after telling the user, while no card was chosen in the list.
    bool cardChosenOrSay() const;

    struct Started {
        int16_t card = 0, channel = 0;
        bool operator==(const Started &) const = default;
    };

    int16_t card_ = 0;
    bool chosen_ = false;          // a card was chosen in the list since the load
    std::vector<Started> started_; // channels a start enabled since the load

    ui::FormTimer *timer1_ = nullptr;
    QComboBox *cardList_ = nullptr;
    std::array<QRadioButton *, 2> channel_{};
    std::array<QRadioButton *, 4> source_{}, output_{}, width_{};
    QLineEdit *pw_ = nullptr, *start_ = nullptr, *end_ = nullptr, *interval_ = nullptr;
    QLabel *mode_ = nullptr, *count_ = nullptr;
    QCheckBox *gpio_ = nullptr;
    CompareDirection *direction_ = nullptr;
};

} // namespace panels::secondcard
