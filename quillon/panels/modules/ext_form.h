// frmExt ("Extension Module IQ Area"): the input/output word area of the
// current node, 16 entries a page, with a write box per entry and the four
// link lamps. No routine of the card library reads or writes the area, so
// the rows show no card value and the write buttons send nothing.
#pragma once

#include <array>

#include "ui/form.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class FormTimer;
class Lamp;
} // namespace ui

namespace panels::modules {

class ExtForm : public ui::Form {
  public:
    ExtForm();
    ui::FormTimer *timer1() const { return timer1_; }
    int page() const { return page_; }

  protected:
    void build(QWidget *root) override;
    void onLoad() override;
    void onUnload() override;
    void onShowAgain() override { readNode(); }
    QSize designTwips() const override { return {8925, 9660}; }

  private:
    // The current node's title and area size, from its first page.
    void readNode();
    void showPage();
    void tick();

    int page_ = 0;
    int size_ = 0;
    ui::FormTimer *timer1_ = nullptr;
    std::array<QWidget *, 16> rows_{};
    std::array<QLabel *, 16> value_{}, cap_{}, capW_{};
    std::array<QLineEdit *, 16> write_{};
    std::array<ui::Lamp *, 4> link_{};
    QPushButton *up_ = nullptr, *down_ = nullptr;
};

} // namespace panels::modules
