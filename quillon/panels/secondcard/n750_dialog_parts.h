// What the second card's configuration dialogs share: their title, the card
// and axis they program, and the axis navigation row ("<= Previous", the
// read-only "Axis n" text, "Next =>") that wraps from axis 0 to 3 and back.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

#include "ui/form.h"

class QLineEdit;
class QWidget;

namespace panels::secondcard {

// "PCI- N750 Card No: 0" followed by what (" Interface I/O Configuration").
QString n750DialogTitle(int card, const char *what);

// The neighbouring axes of a card, wrapping 0 <-> 3.
int16_t previousAxis(int16_t axis);
int16_t nextAxis(int16_t axis);
// "Axis 2".
QString axisText(int axis);

// A configuration dialog of one second card. Every change goes at once to the
// tables (entry axis + 4 × card) and to the card; there is no OK or Cancel.
class N750Dialog : public ui::Form {
  public:
    // what: the end of the title (" Pulse I/O Configuration").
    N750Dialog(const char *kind, const char *what, int card);

    int16_t cardNo() const { return card_; }
    int16_t axis() const { return axis_; }

  protected:
    // Load step 1: the card number from CurrentN750CardNo, as the display
    // that opens the dialog set it (this instance's own card when that is no
    // second card's number, so that the tables are never indexed outside
    // their 16 cards). The tables now hold the user's work, which the
    // automatic saves keep; tables this run never took in are read from the
    // automatic file first.
    void takeCard();
    size_t entry(int axis) const { return static_cast<size_t>(axis) + 4 * static_cast<size_t>(card_); }
    size_t entry() const { return entry(axis_); }

    // Command4 "<= Previous", Text2 (read only) and Command5 "Next =>"; each
    // button moves the current axis and runs refresh().
    QWidget *buildNavigation(QWidget *parent);
    // Text2 := "Axis " + the current axis.
    void showAxisText();
    QLineEdit *text2() const { return text2_; }
    virtual void refresh() = 0;

    int16_t card_ = 0;
    int16_t axis_ = 0;

  private:
    QLineEdit *text2_ = nullptr;
};

} // namespace panels::secondcard
