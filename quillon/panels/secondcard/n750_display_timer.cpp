// The second-card panel's Timer1: every 100 ms the four axes' lamps,
// readouts and interrupt records, then the next leg of a running repeat.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "cardlib_calls.h"
#include "n750_display.h"
#include "state/app_state.h"
#include "ui/controls.h"
#include "ui/lamp.h"
#include "ui/numtext.h"

namespace panels::secondcard {

namespace {
// This panel's lamps: pure red on, RGB 111,0,0 off.
const QColor kOn(255, 0, 0), kOff(111, 0, 0);
} // namespace

// Polls the four axes of the card in turn and paints what it reads, then looks once at the axis
// that drives the repeat. The outputs start at zero on each pass of the axis loop, so no reading
// carries over from the previous axis.
void N750Display::tick()
{
    using namespace cardlib;
    const state::AppState &s = state::app();
    for (int16_t axis = 0; axis < 4; ++axis) {
        const size_t a = static_cast<size_t>(axis);
        uint16_t io = 0;
        _n750_get_io_status(card_, axis, &io);
        // The lamps lie in one row of 16 per axis, bit 0 first: bit 3 of axis 2 lights lamps_[35].
        for (size_t bit = 0; bit < 16; ++bit)
            lamps_[a * 16 + bit]->setColor((io >> bit) & 1 ? kOn : kOff);
        int32_t command = 0;
        double position = 0, target = 0, speed = 0;
        int16_t error = 0, done = 0;
        _n750_get_command(card_, axis, &command);
        _n750_get_position(card_, axis, &position);
        _n750_get_error_counter(card_, axis, &error);
        _n750_get_target_pos(card_, axis, &target);
        _n750_get_current_speed(card_, axis, &speed);
        _n750_motion_done(card_, axis, &done);
        ui::setText(readout_[a * 6 + 0], ui::str(int64_t{command}));
        ui::setText(readout_[a * 6 + 1], ui::str(position));
        ui::setText(readout_[a * 6 + 2], ui::str(int64_t{error}));
        ui::setText(readout_[a * 6 + 3], ui::str(target));
        ui::setText(readout_[a * 6 + 4], ui::plain(speed));
        ui::setText(readout_[a * 6 + 5], ui::str(int64_t{done}));
        // The interrupt records cover several cards, four entries per card: axis 2 with
        // cardEntry() 1 reads entry 6.
        const size_t i = a + 4 * cardEntry();
        const int32_t record[] = {s.AxisIntStatus[i].load(), s.AxisIntCount[i].load(), s.AxisIntEvents[i].load()};
        for (size_t k = 0; k < 3; ++k) {
            const QString t = QString::number(record[k]);
            if (intBox_[a * 3 + k]->text() != t)
                intBox_[a * 3 + k]->setText(t);
        }
    }
    if (repeatRunning_ && axes_[0] >= 0 && repeat_->isChecked()) {
        // Starting at -1 keeps an output that was not written from passing for 0. The next leg
        // needs both a zero return code and a done value of 0.
        int16_t done = -1;
        if (_n750_motion_done(card_, axes_[0], &done) == 0 && done == 0)
            start(nextMinus_);
    }
}

} // namespace panels::secondcard
