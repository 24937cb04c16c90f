#include "hx_node_calc.h"

#include <optional>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/numtext.h"
#include "ui/units.h"

namespace panels::modules {

namespace {

// The count boxes in their order, with the row each takes in the "Calc"
// frame; rows 3 and later lie below the frame's visible part.
struct CountRow {
    const char *label;
    int row;
};
constexpr CountRow kCounts[] = {{"HX_1PW", 0}, {"HX_1PZ", 3}, {"HX_1AO", 4},
                                {"HX_1AI", 5}, {"HX_16R", 1}, {"HX_16S", 2}};

constexpr int kRowTwips = 420, kTopTwips = 300, kLeftTwips = 120, kFrameTwips = 1440;

} // namespace

HxNodeCalcForm::HxNodeCalcForm() : ui::Form("fr_HXNodeCalculate", "HX Node Calculate") {}

void HxNodeCalcForm::build(QWidget *root)
{
    auto *calc = ui::frame(root, "Frame1", "Calc");
    calc->setGeometry(ui::px(120), ui::px(60), ui::px(3240), ui::px(kFrameTwips));
    for (size_t i = 0; i < number_.size(); ++i) {
        const int y = kTopTwips + kCounts[i].row * kRowTwips;
        auto *label = ui::captionLabel(calc, ui::arrayName("Label1", static_cast<int>(i)), kCounts[i].label);
        label->setGeometry(ui::px(kLeftTwips), ui::px(y), ui::px(1200), ui::px(300));
        number_[i] = ui::textBox(calc, ui::arrayName("txt_Number", static_cast<int>(i)), "0");
        number_[i]->setGeometry(ui::px(1440), ui::px(y), ui::px(1560), ui::px(300));
    }
    auto *startLabel = ui::captionLabel(root, "Label2", "Start NodeID");
    startLabel->setGeometry(ui::px(240), ui::px(1800), ui::px(1320), ui::px(300));
    start_ = ui::textBox(root, "txt_Start", "1");
    start_->setGeometry(ui::px(1560), ui::px(1800), ui::px(1560), ui::px(300));
    auto *run = ui::button(root, "btn_End", "End NodeID");
    run->setGeometry(ui::px(240), ui::px(2280), ui::px(1320), ui::px(420));
    end_ = ui::valueLabel(root, "lbl_End", "0");
    end_->setGeometry(ui::px(1680), ui::px(2340), ui::px(1440), ui::px(300));
    ui::onClick(this, run, [this] { calculate(); });
    // Placed controls give no size hint: the window takes the design size.
    const QSize t = designTwips();
    root->setFixedSize(ui::px(t.width()), ui::px(t.height()));
}

void HxNodeCalcForm::calculate()
{
    // Counts are 16-bit values of 0 or more; anything else is refused before
    // a sum is made.
    std::array<int, 6> n{};
    for (size_t i = 0; i < n.size(); ++i) {
        const std::optional<int64_t> v = ui::toWhole(number_[i]->text(), 16);
        if (!v || *v < 0) {
            ui::msg("Input Error!");
            return;
        }
        n[i] = static_cast<int>(*v);
    }
    const std::optional<int64_t> start = ui::toWhole(start_->text(), 16);
    if (!start || *start < 0) {
        ui::msg("Input Error!");
        return;
    }
    const int a = n[0], b = n[1], d = n[2], e = n[3], r = n[4], s = n[5];
    if (b > 1)
        ui::msg("HX1PZ Module can't more than 1 nodes.");
    if (a + b + d + e + r + s >= 9) {
        ui::msg("Total Module can't more than 8 nodes.");
        return;
    }
    if (a > 4) {
        ui::msg("HX1PY can't more then 4 nodes.");
        return;
    }
    // The 16-point modules share one node id, plus one for a kind past four.
    const int64_t end = *start + a + b + d + e + (r + s > 0) + (r > 4) + (s > 4) - 1;
    ui::setText(end_, ui::plain(end));
}

} // namespace panels::modules
