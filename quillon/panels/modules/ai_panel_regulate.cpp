// frm4AI's calibration: zero or full scale of each ticked channel in turn.
// Cards of the calibration variant calibrate through the W01 routines at
// once; the others start each step and poll its status until it is no longer
// busy.
#include <algorithm>

#include <QCheckBox>
#include <QPushButton>

#include "ai_panel.h"
#include "cardlib_calls.h"
#include "ui/dialogs.h"
#include "ui/form_timer.h"

namespace panels::modules {

namespace {

constexpr int kPolls = 100;
constexpr int16_t kBusy = 1;

} // namespace

void AiPanel::regulateToggled(bool on)
{
    zero_->setVisible(on);
    full_->setVisible(on);
    if (on)
        ui::msg("校正時請勿斷電,並請參考手冊說明.");
}

void AiPanel::regulate(bool full)
{
    // Nothing ticked calibrates nothing, and so has nothing to report.
    if (std::none_of(channel_.begin(), channel_.end(), [](const QCheckBox *c) { return c->isChecked(); }))
        return;
    timer1_->setEnabled(false);
    // A step the module refused or that stays busy ends the run there; the
    // later channels are left as they are.
    const auto fail = [&] {
        ui::msg(full ? "Full regulate failed." : "Zero regulate failed.");
        ui::sleepMs(2);
        drawBackground();
        timer1_->setEnabled(true);
    };
    for (int16_t i = 0; i < 4; ++i) {
        if (!channel_[static_cast<size_t>(i)]->isChecked())
            continue;
        if (variant_) {
            const int16_t started = full ? cardlib::_RVK_W01_set_4ai_full_scale(card_, node_, 0, i)
                                         : cardlib::_RVK_W01_set_4ai_zero_scale(card_, node_, 0, i);
            if (started != 0)
                return fail();
            continue;
        }
        const int16_t started = full ? cardlib::_RVK_01_set_4ai_full_scale(card_, node_, 0, i)
                                     : cardlib::_RVK_01_set_4ai_zero_scale(card_, node_, 0, i);
        if (started != 0)
            return fail();
        int16_t status = kBusy;
        for (int poll = 0; poll < kPolls; ++poll) {
            if (full)
                cardlib::_RVK_01_get_4ai_full_scale_status(card_, node_, 0, i, &status);
            else
                cardlib::_RVK_01_get_4ai_zero_scale_status(card_, node_, 0, i, &status);
            ui::sleepMs(1);
            if (status != kBusy)
                break;
        }
        if (status == kBusy)
            return fail();
    }
    ui::msg("請於校正完畢後重新連線!!");
    state::app().RescanDelayPending = state::kTrue;
    ui::sleepMs(2);
    drawBackground();
    timer1_->setEnabled(true);
}

} // namespace panels::modules
