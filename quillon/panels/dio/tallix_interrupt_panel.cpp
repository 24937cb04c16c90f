/*
 * Turns four check boxes and three options into an enable mask and a factor word for one card,
 * then keeps reading the card to show what it holds. Loading copies the card number, zeroes the
 * callback counts, links the interrupt routine and starts the timer, in that order. Settings go to
 * the card only when "Interrupt Set" is toggled, while the table is filled only from readings. The
 * callback counts live in the shared app state; the trigger counts come from the card.
 */
#include "tallix_interrupt_panel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "cardlib_calls.h"
#include "state/app_state.h"
#include "state/dio_interrupt.h"
#include "ui/controls.h"
#include "ui/form_timer.h"
#include "ui/lamp.h"
#include "ui/numtext.h"

namespace panels::dio {

namespace {

const QColor kWhite(255, 255, 255), kCyan(0, 255, 255);
// The factor word of each trigger mode: the same factor on all four inputs.
constexpr uint16_t kFactorWords[] = {0x0000, 0x1111, 0x2222};

// Takes one input's two-bit factor, which tick() cuts out of the card's word. The numbers must
// agree with kFactorWords: a word of 0x2222 yields 2, "Change", for each of the four inputs.
QString factorText(unsigned factor)
{
    switch (factor) {
    case 0:
        return "Rising";
    case 1:
        return "Falling";
    case 2:
        return "Change";
    }
    return QString(); // 3 is no factor the card takes
}

} // namespace

TallixInterruptPanel::TallixInterruptPanel(int card) : TallixForm("frm_TALLIX_Interrupt", "TALLIX_Interrupt", card) {}

// The input boxes and the mode options have no handlers of their own. Changing one while
// "Interrupt Set" is on reaches the card only after that box is switched off and on again.
QWidget *TallixInterruptPanel::buildSettings(QWidget *root)
{
    auto *box = new QWidget(root);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);

    auto *inputs = ui::frame(box, "Frame_Input", "Interrupt Input");
    auto *vi = new QVBoxLayout(inputs);
    for (int i = 0; i < 4; ++i) {
        intDi_[static_cast<size_t>(i)] =
            ui::checkBox(inputs, ui::arrayName("ck_int_DI", i), "Int_DI" + QString::number(i));
        vi->addWidget(intDi_[static_cast<size_t>(i)]);
    }
    row->addWidget(inputs);

    auto *mode = ui::frame(box, "Frame_Mode", "Trigger Mode");
    auto *vm = new QVBoxLayout(mode);
    // The order must match kFactorWords, because interruptSet() uses the option's index to pick
    // the word.
    const char *const modes[] = {"Rising_Edge", "Falling_Edge", "Change"};
    for (int i = 0; i < 3; ++i) {
        option1_[static_cast<size_t>(i)] = ui::option(mode, ui::arrayName("Option1", i), modes[i]);
        vm->addWidget(option1_[static_cast<size_t>(i)]);
    }
    vm->addStretch(1);
    row->addWidget(mode);

    auto *right = new QVBoxLayout;
    auto *cardRow = new QHBoxLayout;
    cardRow->addWidget(ui::captionLabel(box, "lbCardNoCaption", "Card No"));
    cardNoLabel_ = ui::label(box, "lb_CardNo");
    cardRow->addWidget(cardNoLabel_);
    right->addLayout(cardRow);
    interruptSet_ = ui::checkBox(box, "Interrupt_Set_Check", "Interrupt Set");
    right->addWidget(interruptSet_);
    right->addStretch(1);
    row->addLayout(right);
    ui::onToggled(this, interruptSet_, [this](bool on) { interruptSet(on); });
    return box;
}

// Row 0 holds the headings and rows 1 to 4 one input each: caption in column 0, enable lamp in
// column 1, the four values in columns 2 to 5. The reset buttons stand in row 5 under the column
// they clear.
QWidget *TallixInterruptPanel::buildTable(QWidget *root)
{
    auto *box = new QWidget(root);
    auto *g = new QGridLayout(box);
    g->setContentsMargins(0, 0, 0, 0);
    const char *const heads[] = {"Trigger Count", "Event ( Interrupt Busy / Clear )",
                                 "Int Factor( Rising / Falling / Change )", "Callback Count"};
    for (int c = 0; c < 4; ++c) {
        QLabel *h = ui::captionLabel(box, ui::arrayName("lbColumn", c), heads[c]);
        h->setWordWrap(true);
        h->setAlignment(Qt::AlignCenter);
        h->setMinimumWidth(c == 2 ? 130 : 90);
        g->addWidget(h, 0, c + 2);
    }
    const char *const names[] = {"Int_cnt_lb", "Event_lb", "Int_Factor_lb", "Callback_Cnt_lb"};
    // Lets one loop fill four member arrays, so its order must follow names and heads. With c = 2
    // and i = 1 the label lands in factor_[1] and in grid row 2, column 4.
    std::array<QLabel *, 4> *columns[] = {&intCnt_, &event_, &factor_, &callbackCnt_};
    for (int i = 0; i < 4; ++i) {
        const size_t k = static_cast<size_t>(i);
        g->addWidget(ui::captionLabel(box, ui::arrayName("lbRow", i), "Int DI" + QString::number(i)), i + 1, 0);
        shape2_[k] = new ui::Lamp(box, ui::arrayName("Shape2", i));
        shape2_[k]->setColor(kWhite);
        g->addWidget(shape2_[k], i + 1, 1);
        for (int c = 0; c < 4; ++c) {
            QLabel *v = ui::valueLabel(box, ui::arrayName(names[c], i), c == 1 ? "Clear" : c == 2 ? "" : "0");
            v->setFrameShape(QFrame::Panel);
            v->setFrameShadow(QFrame::Sunken);
            v->setAlignment(Qt::AlignCenter);
            ui::fixValueSize(v, c == 2 ? 130 : 90);
            (*columns[c])[k] = v;
            g->addWidget(v, i + 1, c + 2);
        }
    }
    auto *resetTrigger = ui::button(box, "Int_trigger_Reset", "Reset");
    auto *resetCallback = ui::button(box, "CallbackCounter_Reset", "Reset");
    g->addWidget(resetTrigger, 5, 2);
    g->addWidget(resetCallback, 5, 5);
    // The card keeps one count per channel, so each needs its own call. The labels are not touched
    // here; they follow at the next tick.
    ui::onClick(this, resetTrigger, [this] {
        for (uint16_t ch = 0; ch < 4; ++ch)
            cardlib::_TALLIX_reset_input_trigger_count(cardNo_, ch);
    });
    // Zeroes the program's own counts and leaves the card's trigger counts alone. Nothing of the
    // panel is captured, since the counts sit in the app state.
    ui::onClick(this, resetCallback, [] { state::zeroCallbackCounts(state::app().CallbackCounts); });
    return box;
}

void TallixInterruptPanel::build(QWidget *root)
{
    auto *v = new QVBoxLayout(root);
    v->addWidget(buildSettings(root));
    v->addWidget(buildTable(root));
    v->addStretch(1);
    // Created last, when the labels and lamps that tick() writes to exist; onLoad() enables it
    // once the card number is known.
    timer1_ = new ui::FormTimer(root, "Timer1", 10, [this] { run([this] { tick(); }); });
}

// The card number comes first because the calls below use it. The counts are zeroed before the
// routine is linked, so that a callback arriving right after linking is not wiped out. No input is
// enabled here; that waits for "Interrupt Set".
void TallixInterruptPanel::onLoad()
{
    state::AppState &s = state::app();
    takeCardNo();
    state::zeroCallbackCounts(s.CallbackCounts);
    cardlib::_TALLIX_link_interrupt(cardNo_, state::DioInterruptCallback);
    timer1_->setEnabled(true);
}

void TallixInterruptPanel::onUnload()
{
    // The routine stays linked; with every input disabled it is not called.
    timer1_->setEnabled(false);
    // Uses the number copied at load, so the inputs are disabled on the card this panel served
    // even if another card has been selected since.
    cardlib::_TALLIX_int_control(cardNo_, 0);
}

// Off writes only a zero mask and leaves the factor word on the card. On builds both words afresh
// from the widgets.
void TallixInterruptPanel::interruptSet(bool on)
{
    if (!on) {
        cardlib::_TALLIX_int_control(cardNo_, 0);
        return;
    }
    // Bit i of the mask stands for input i, while the factor word has four bits per input. Inputs
    // 0 and 2 with "Change" give mask 1 | 4 = 5 and factor 0x2222. With no option checked the
    // factor stays 0, which is "Rising"; with no input checked the mask is 0 and nothing is
    // enabled.
    uint16_t mask = 0, factor = 0;
    for (int i = 0; i < 4; ++i)
        if (intDi_[static_cast<size_t>(i)]->isChecked())
            mask |= static_cast<uint16_t>(1u << i);
    for (int m = 0; m < 3; ++m)
        if (option1_[static_cast<size_t>(m)]->isChecked())
            factor = kFactorWords[m];
    // The factor goes out before the mask, so that a newly enabled input does not start on the
    // edge left from an earlier setting.
    cardlib::_TALLIX_set_int_factor(cardNo_, factor);
    cardlib::_TALLIX_int_control(cardNo_, mask);
}

// Shows the card's own words and not the check boxes, so the lamps and factors tell what is in
// force even when the boxes have been changed since.
void TallixInterruptPanel::tick()
{
    uint16_t status = 0, enable = 0, factor = 0;
    cardlib::_TALLIX_get_int_status(cardNo_, &status);
    cardlib::_TALLIX_get_int_io_control(cardNo_, &enable);
    cardlib::_TALLIX_get_int_factor(cardNo_, &factor);
    state::DioCallbackCounts &counts = state::app().CallbackCounts;
    for (int i = 0; i < 4; ++i) {
        const size_t k = static_cast<size_t>(i);
        uint16_t count = 0;
        cardlib::_TALLIX_get_input_trigger_count(cardNo_, static_cast<uint16_t>(i), &count);
        ui::setText(intCnt_[k], ui::plain(int64_t(count)));
        // The shift binds tighter than the &, so this tests bit i: a status of 4 makes input 2
        // "Busy" and the others "Clear".
        ui::setText(event_[k], status >> i & 1 ? "Busy" : "Clear");
        shape2_[k]->setColor(enable >> i & 1 ? kCyan : kWhite);
        // Each input has its own hex digit, of which the low two bits are used. For 0x1111 and i =
        // 2 the shift by 8 leaves 0x11, and & 3 gives 1, "Falling".
        ui::setText(factor_[k], factorText(factor >> (4 * i) & 3));
    }
    // Relaxed loads are enough: each count is shown by itself and no other data is read on the
    // strength of it.
    for (size_t k = 0; k < 4; ++k)
        ui::setText(callbackCnt_[k], ui::plain(int64_t(counts[k].load(std::memory_order_relaxed))));
}

} // namespace panels::dio
