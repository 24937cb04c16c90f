// frm_N750_Config_PulseIO: the pulse output mode, pulse width and fast mode,
// gear, feedback source, move ratio and pulse input mode of one axis of a
// second card at a time. Every change is stored in the configuration tables
// and sent to the card at once; the dialog has no OK or Cancel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "n750_dialog_parts.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace ui {
class FormTimer;
class UserSlider;
} // namespace ui

namespace panels::secondcard {

class N750PulseIo : public N750Dialog {
  public:
    explicit N750PulseIo(int card);

    // Label3's text for a slider value: the highest output frequency.
    static QString rateText(int width, bool fast);

    ui::FormTimer *timer() const { return timer_; }

  protected:
    void build(QWidget *root) override;
    void onLoad() override;
    void onActivate() override;
    QSize designTwips() const override { return {10800, 8850}; }

  private:
    // Layout (n750_pulse_io_layout.cpp).
    QWidget *buildOutput(QWidget *root);
    QWidget *buildInput(QWidget *root);
    QWidget *buildButtons(QWidget *root);
    void connectHandlers();

    // Shows the current axis's entries (and programs what changes).
    void refresh() override;
    // Slider1 moved by the user, or its value taken from the table.
    void sliderMoved();
    void fastModeClicked();
    void applyToOtherAxes();

    // The move ratio and gear boxes (n750_pulse_io_boxes.cpp).
    void ratioEdited(const QString &text);
    void gearEdited(bool numerator);
    void showGear();

    ui::FormTimer *timer_ = nullptr;
    std::array<QRadioButton *, 8> outMode_{};
    std::array<QRadioButton *, 2> source_{}, inDir_{};
    std::array<QRadioButton *, 3> inMode_{};
    ui::UserSlider *slider_ = nullptr;
    QCheckBox *fast_ = nullptr;
    QLabel *rate_ = nullptr;
    QLineEdit *ratio_ = nullptr, *numerator_ = nullptr, *denominator_ = nullptr;
};

} // namespace panels::secondcard
