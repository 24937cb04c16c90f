// frm4AO's handlers and their wiring: range selection, "Apply", the offset,
// the channel switches, the slider's tooltip and the two PID test buttons.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <optional>

#include "ao_panel.h"
#include "ao_panel_ranges.h"
#include "cardlib_calls.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/form_timer.h"
#include "ui/numtext.h"

namespace panels::modules {

namespace {

const char kInputError[] = "Input Error!";

} // namespace

// Runs at the end of build, since it looks the buttons up by name and uses the channel pointers
// filled there. The handlers capture the channel index by value, as the loop variable is gone when
// they run.
void AoPanel::connectHandlers()
{
    timer1_ = new ui::FormTimer(root(), "Timer1", 15, [this] { run([this] { tick(); }); });
    QWidget *r = root();
    for (int i = 0; i < 4; ++i) {
        Channel &c = at(i);
        ui::onChanged(this, c.mode, [this, i](int code) { rangeSelected(i, code); });
        ui::onClick(this, r->findChild<QPushButton *>(ui::arrayName("btnApply", i)), [this, i] { apply(i); });
        ui::onClick(this, r->findChild<QPushButton *>(ui::arrayName("btnSetOffset", i)), [this, i] { setOffset(i); });
        ui::onClick(this, r->findChild<QPushButton *>(ui::arrayName("btnCE", i)),
                    [this, i] { cardlib::_RVK_01_nl_4ao_set_output_error_clear(card_, node_, slot_, chan(i), 1); });
        ui::onToggled(this, c.overRange, [this, i](bool on) {
            cardlib::_RVK_01_nl_4ao_set_output_overrange(card_, node_, slot_, chan(i), on ? 1 : 0);
        });
        ui::onToggled(this, c.errorHandle, [this, i](bool on) {
            cardlib::_RVK_01_nl_4ao_set_output_error_handle(card_, node_, slot_, chan(i), on ? 1 : 0);
        });
        QObject::connect(c.slider, &QSlider::valueChanged, c.slider, [this, i](int v) { sliderMoved(i, v); });
    }
    ui::onClick(this, r->findChild<QPushButton *>("Set_PID"), [this] { setPid(); });
    ui::onClick(this, r->findChild<QPushButton *>("PID_Set_Source_Target_Info"), [this] { setPidSource(); });
}

void AoPanel::rangeSelected(int i, int code)
{
    // -1 is the index of a list with nothing selected.
    if (code < 0)
        return;
    Channel &c = at(i);
    showUnits(i, code);
    c.overRange->setEnabled(aoOverRangeAllowed(code));
    // "NULL" is only shown; a range the module already has is not set again.
    if (code == aoRangeBits(status(i)) || code == 4)
        return;
    const int16_t ch = chan(i);
    // The old offset is dropped before the range changes, and read back so that c.offset holds
    // what the module has, not what was asked for.
    cardlib::_RVK_01_nl_4ao_set_output_offset_value(card_, node_, slot_, ch, 0);
    c.offsetText->setText("0");
    ui::sleepMs(2);
    int16_t offset = 0;
    cardlib::_RVK_01_nl_4ao_get_output_offset_value(card_, node_, slot_, ch, &offset);
    c.offset = offset;
    ui::sleepMs(2);
    // The output is off while the range changes and comes on again only after the start code is
    // written. Otherwise the old code would be driven on the new scale: 32767 is about 0 V on -10
    // ~ 10V but about 5 V on 0 ~ 10V.
    cardlib::_RVK_01_nl_4ao_set_output_enable(card_, node_, slot_, ch, 0);
    ui::sleepMs(2);
    cardlib::_RVK_01_nl_4ao_set_output_range(card_, node_, slot_, ch, static_cast<int16_t>(code));
    ui::sleepMs(2);
    int16_t range = 0;
    cardlib::_RVK_01_get_4ao_Output_range(card_, node_, slot_, ch, &range);
    ui::setText(c.range, ui::plain(int64_t(range)));
    ui::sleepMs(2);
    // While loading, the channel stays disabled: its output is set when the
    // load reads its code back, and the first "Apply" enables it.
    if (!loaded_) {
        c.disabled = true;
        return;
    }
    // A bipolar range starts at mid-scale (0 V), the others at their minimum.
    const uint16_t start = aoBipolar(code) ? 0x7FFF : 0;
    c.value = start;
    // Moving the slider only updates its tooltip, so the code has to be written separately. On -10
    // ~ 10V, 0x7FFF is about -0.00015 V, the nearest code below zero.
    c.slider->setValue(start);
    writeCode(i, start);
    ui::sleepMs(2);
    cardlib::_RVK_01_nl_4ao_set_output_enable(card_, node_, slot_, ch, 1);
    c.disabled = false;
    // Unticking a box sends the "off" command through its toggled handler; a box that was already
    // clear sends nothing.
    c.errorHandle->setChecked(false);
    c.overRange->setChecked(false);
}

void AoPanel::apply(int i)
{
    // The first "Apply" on any channel activates the outputs of the whole module, and only once
    // per load.
    if (!activated_) {
        activated_ = true;
        cardlib::_RVK_01_set_nl_output_active(card_, node_, slot_, 1);
        // The other channels' outputs now reach the wire: their codes are
        // rewritten without their offsets, kept within the code span.
        for (int j = 0; j < 4; ++j) {
            // This channel is skipped because its slider code is written below.
            if (j == i)
                continue;
            // A read-back code of 40100 with an offset of 100 is written as 40000.
            writeCode(j, aoClamp(int64_t(readCode(j)) - at(j).offset));
        }
    }
    Channel &c = at(i);
    const uint16_t code = aoClamp(c.slider->value());
    writeCode(i, code);
    // A channel the load left disabled is enabled only once its new code has been written, so it
    // does not come on with the old one.
    if (c.disabled) {
        cardlib::_RVK_01_nl_4ao_set_output_enable(card_, node_, slot_, chan(i), 1);
        c.disabled = false;
    }
    // The PID function takes the code as the slider shows it, 0-65535.
    cardlib::_RVK_01_PID_Set_DA_Vaule(card_, 0, static_cast<double>(code));
}

void AoPanel::sliderMoved(int i, int v)
{
    at(i).slider->setToolTip("0x" + ui::hex(v, 32));
}

void AoPanel::setOffset(int i)
{
    Channel &c = at(i);
    // Text that does not convert to a 16-bit whole number is reported, and the module keeps its
    // offset.
    const std::optional<int64_t> v = ui::toWhole(c.offsetText->text(), 16);
    if (!v) {
        ui::msg(kInputError);
        return;
    }
    cardlib::_RVK_01_nl_4ao_set_output_offset_value(card_, node_, slot_, chan(i), static_cast<int16_t>(*v));
    ui::sleepMs(3);
    // tick and apply calculate with c.offset, so it follows the module's answer instead of the
    // text.
    int16_t offset = 0;
    cardlib::_RVK_01_nl_4ao_get_output_offset_value(card_, node_, slot_, chan(i), &offset);
    c.offset = offset;
}

void AoPanel::setPid()
{
    // The order is that of the library call's arguments, as p[0] to p[8] are passed by position.
    // Each name must match a text box made in buildPid.
    const char *names[] = {"Gain_P_Text",       "Gain_I_Text",       "Gain_D_Text",
                           "Integral_Max_Text", "Integral_Min_Text", "Command_Max_Text",
                           "Command_Min_Text",  "Feedback_Max_Text", "Feedback_Min_Text"};
    double p[9] = {};
    // All the texts are converted before anything is sent: the first bad one ends the call, and
    // the card keeps its whole set of parameters.
    for (int k = 0; k < 9; ++k) {
        const std::optional<double> d = ui::toReal(ctl<QLineEdit>(names[k])->text());
        if (!d) {
            ui::msg(kInputError);
            return;
        }
        p[k] = *d;
    }
    const std::optional<int64_t> cycle = ui::toInt(ctl<QLineEdit>("CycleTime_Text")->text(), 32);
    if (!cycle) {
        ui::msg(kInputError);
        return;
    }
    cardlib::_RVK_01_Set_PID_Parameters(card_, 0, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8],
                                        static_cast<int32_t>(*cycle));
}

void AoPanel::setPidSource()
{
    const std::optional<int64_t> en = ui::toWhole(ctl<QLineEdit>("PID_En_Text")->text(), 16);
    if (!en) {
        ui::msg(kInputError);
        return;
    }
    // Only the last argument comes from the form; the others are fixed for this test button.
    cardlib::_RVK_01_PID_Set_Source_Target_Info(card_, 0, 1, 0, 0, 2, 0, 0, static_cast<int16_t>(*en));
}

} // namespace panels::modules
