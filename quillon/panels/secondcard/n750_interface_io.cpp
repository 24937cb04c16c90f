// The interface dialog's lifecycle and handlers: each click stores its table
// entry for the current axis and programs the card at once.
#include "n750_interface_io.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "cardlib_calls.h"
#include "state/n750_tables.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/form_timer.h"
#include "ui/lamp.h"
#include "ui/numtext.h"
#include "ui/picture_switch.h"
#include "ui/units.h"

namespace panels::secondcard {

namespace {

int16_t flag(bool on)
{
    return on ? 1 : 0;
}

} // namespace

N750InterfaceIo::N750InterfaceIo(int card)
    : N750Dialog("frm_N750_Config_InterfaceIO", " Interface I/O Configuration", card)
{
}

// Options 1 to 6 map to single bits, so option 3 gives 1 << 4 = 16. Anything at or below 0 gives 0
// and anything from 7 up gives 255, so the shift stays between 2 and 7.
int16_t N750InterfaceIo::ercCode(int option)
{
    if (option <= 0)
        return 0;
    if (option >= 7)
        return 255;
    return static_cast<int16_t>(1 << (option + 1));
}

// Inverts ercCode() by trying its eight options, so the two cannot drift apart. Code 16 gives
// option 3; code 5 matches none and gives -1, which select() takes as "clear the group".
int N750InterfaceIo::ercOption(int code)
{
    for (int k = 0; k < 8; ++k)
        if (ercCode(k) == code)
            return k;
    return -1;
}

// Must run after the groups, boxes and buttons exist, since it walks groups_ and uses the control
// pointers; build() calls it last. The handlers call entry() when they fire, so a click lands on
// the axis that is current then.
void N750InterfaceIo::connectHandlers()
{
    for (size_t id = 0; id < kGroups; ++id)
        for (size_t k = 0; k < groups_[id].size(); ++k)
            ui::onToggled(this, groups_[id][k], [this, id, k](bool on) {
                // Changing the choice in an exclusive group toggles two buttons, the old one off
                // and the new one on. Acting on the "on" alone stores the choice once, and lets
                // select() clear a group without touching the table.
                if (on)
                    optionChosen(static_cast<GroupId>(id), static_cast<int>(k));
            });
    ui::onToggled(this, ercOut_, [this](bool on) {
        state::n750Config().N750ErcOut[entry()] = flag(on);
        cardlib::_n750_set_erc_on(card_, axis_, flag(on));
    });
    ui::onToggled(this, emgInverse_, [this](bool on) {
        // EMG inverse is indexed by card, unlike the entries of the other handlers here, which
        // belong to one axis. The routine still takes an axis and gets the current one.
        state::N750EmgInverse()[static_cast<size_t>(card_)] = flag(on);
        cardlib::_n750_set_emg(card_, axis_, flag(on));
    });
    ui::onToggled(this, servoOn_, [this](bool on) {
        state::n750Config().N750ServoOn[entry()] = flag(on);
        cardlib::_n750_set_servo(card_, axis_, flag(on));
    });
    ui::onToggled(this, ralmOn_, [this](bool on) {
        state::n750Config().N750RalmOn[entry()] = flag(on);
        cardlib::_n750_set_ralm(card_, axis_, flag(on));
    });
    ui::onToggled(this, check1_, [this](bool on) {
        state::n750Config().N750InterfaceCheck[entry()] = flag(on);
        cardlib::_n750_set_dio_output(card_, axis_, flag(on));
    });
    ui::onClick(this, ctl<QPushButton>("Command8"), [this] { applyToCurrentAxis(); });
    ui::onClick(this, ctl<QPushButton>("Command6"), [this] { applyToOtherAxes(); });
}

// The order matters: takeCard() comes before anything that uses card_, and the latch sources are
// read back before refresh(), which sends the stored source to the card.
void N750InterfaceIo::onLoad()
{
    takeCard();
    axis_ = 0;
    latchSourceReadBack();
    // Checking the box runs its handler, which also programs the card with axis_, so the axis is
    // set to 0 before this.
    if (state::N750EmgInverse()[static_cast<size_t>(card_)] == 1)
        emgInverse_->setChecked(true);
    timer_->setEnabled(true);
    refresh();
}

void N750InterfaceIo::onActivate()
{
    // Read back first, because refresh() sends the table's latch source. Without this a homing
    // axis would get the old entry written over the source it is using.
    latchSourceReadBack();
    refresh();
}

// While an axis homes, the card may have changed its latch source: the
// table takes what the card reports.
void N750InterfaceIo::latchSourceReadBack()
{
    auto &c = state::n750Config();
    // Covers the four axes and not just the current one, so the entries are right when the user
    // moves to another axis.
    for (int16_t a = 0; a < 4; ++a) {
        int16_t homing = 0;
        cardlib::_n750_get_home_start_flag(card_, a, &homing);
        if (homing != 1)
            continue;
        int16_t source = 0;
        cardlib::_n750_get_ltc_src(card_, a, &source);
        c.N750LtcSource[entry(a)] = source;
    }
}

// Checking an option that was not checked runs optionChosen(), which stores the index and programs
// the card. If the option is already checked nothing toggles and nothing is sent.
void N750InterfaceIo::select(GroupId id, int index)
{
    Group &g = groups_[static_cast<size_t>(id)];
    // The range test catches the -1 from ercOption() as well as a table value past the last
    // option, such as a latch source of 4 in a group of four.
    if (index >= 0 && index < static_cast<int>(g.size())) {
        g[static_cast<size_t>(index)]->setChecked(true);
        return;
    }
    // No option for this value: an exclusive group cannot be emptied by a
    // click, so the checked option leaves the group for a moment.
    for (QRadioButton *o : g)
        if (o->isChecked()) {
            o->setAutoExclusive(false);
            o->setChecked(false);
            o->setAutoExclusive(true);
        }
}

// Loads the current axis's entries into the controls. Because select() acts like a click, an entry
// that differs from the option shown is stored and sent again through optionChosen().
void N750InterfaceIo::refresh()
{
    using namespace cardlib;
    const auto &c = state::n750Config();
    const size_t i = entry();
    // Two-option groups show any nonzero entry as option 1. If that changes the checked option,
    // the handler also stores it as 1, so an entry of 5 can become 1 here.
    const auto twoWay = [](int16_t v) { return v != 0 ? 1 : 0; };
    showAxisText();
    select(AlmLogic, twoWay(c.N750AlmLogic[i]));
    select(AlmMode, twoWay(c.N750AlmMode[i]));
    select(InpLogic, twoWay(c.N750InpLogic[i]));
    select(InpEnable, twoWay(c.N750InpEnable[i]));
    select(ElLogic, twoWay(c.N750ElLogic[i]));
    select(OrgLogic, twoWay(c.N750OrgLogic[i]));
    select(EzLogic, twoWay(c.N750EzLogic[i]));
    select(LtcLogic, twoWay(c.N750LtcLogic[i]));
    select(SdLogic, twoWay(c.N750SdLogic[i]));
    select(SdEnable, twoWay(c.N750SdEnable[i]));
    select(SdMode, twoWay(c.N750SdMode[i]));
    // The table holds the code, not the option index. A code without an option empties the group,
    // and the entry keeps its value.
    select(Erc, ercOption(c.N750ErcWidth[i]));

    // The outputs show the axis's stored states and are sent again, so the
    // card holds what the dialog shows. A box whose state changes runs its
    // handler first, like any value set here.
    struct Output {
        QAbstractButton *box;
        int16_t value;
        int16_t (*send)(int16_t, int16_t, int16_t);
    };
    const Output outputs[] = {{servoOn_, c.N750ServoOn[i], &_n750_set_servo},
                              {ralmOn_, c.N750RalmOn[i], &_n750_set_ralm},
                              {check1_, c.N750InterfaceCheck[i], &_n750_set_dio_output},
                              {ercOut_, c.N750ErcOut[i], &_n750_set_erc_on}};
    for (const Output &o : outputs) {
        const bool on = o.value != 0;
        o.box->setChecked(on);
        // The list mixes picture switches with the plain ERC Out check box, so the picture is set
        // just where the cast succeeds.
        if (auto *s = dynamic_cast<ui::PictureSwitch *>(o.box))
            s->setPicture(on);
        // Sent directly because setChecked() runs no handler when the state is unchanged, for
        // example when two axes both have servo on.
        o.send(card_, axis_, flag(on));
    }

    select(LtcLogic, twoWay(c.N750LtcLogic[i]));
    _n750_set_ltc_logic(card_, axis_, c.N750LtcLogic[i]);
    _n750_set_ltc_src(card_, axis_, c.N750LtcSource[i]);
    // The source goes to the card before it is shown, so a value with no option is still sent and
    // then leaves the group empty.
    select(LtcSrc, c.N750LtcSource[i]);
}

// Stores the choice first, then sends from the table. Settings that share a card routine share a
// case: choosing ALM mode 1 while the stored logic is 0 sends 0 and 1 together.
void N750InterfaceIo::optionChosen(GroupId id, int index)
{
    using namespace cardlib;
    auto &c = state::n750Config();
    const size_t i = entry();
    const auto v = static_cast<int16_t>(index);
    switch (id) {
    case AlmLogic:
    case AlmMode:
        (id == AlmLogic ? c.N750AlmLogic : c.N750AlmMode)[i] = v;
        _n750_set_alm(card_, axis_, c.N750AlmLogic[i], c.N750AlmMode[i]);
        break;
    case InpLogic:
    case InpEnable:
        (id == InpLogic ? c.N750InpLogic : c.N750InpEnable)[i] = v;
        // The enable comes before the logic here, while the ALM call above takes the logic first.
        _n750_set_inp(card_, axis_, c.N750InpEnable[i], c.N750InpLogic[i]);
        break;
    case ElLogic:
        c.N750ElLogic[i] = v;
        _n750_set_ell(card_, axis_, v);
        break;
    case OrgLogic:
        c.N750OrgLogic[i] = v;
        _n750_set_org(card_, axis_, v);
        break;
    case EzLogic:
        c.N750EzLogic[i] = v;
        _n750_set_ez(card_, axis_, v);
        break;
    case LtcLogic:
        c.N750LtcLogic[i] = v;
        _n750_set_ltc_logic(card_, axis_, v);
        break;
    case LtcSrc:
        c.N750LtcSource[i] = v;
        _n750_set_ltc_src(card_, axis_, v);
        break;
    case Erc:
        // Stores the time code and not the index, so option 3 is kept as 16; refresh() turns it
        // back with ercOption().
        c.N750ErcWidth[i] = ercCode(index);
        _n750_set_erc(card_, axis_, c.N750ErcWidth[i]);
        break;
    case SdEnable:
    case SdLogic:
        (id == SdEnable ? c.N750SdEnable : c.N750SdLogic)[i] = v;
        sendSd();
        break;
    case SdMode:
        c.N750SdMode[i] = v;
        sendSd();
        // A new response mode also sends the typed SD time. The enable and logic cases leave the
        // time alone.
        sendSdTime();
        break;
    // kGroups is the number of groups, used to size groups_, and stands for no option.
    case kGroups:
        break;
    }
}

// Sends the three SD settings from the table in one call, so a caller must store its change first.
void N750InterfaceIo::sendSd()
{
    const auto &c = state::n750Config();
    const size_t i = entry();
    // The mode is stored as the option index and sent 2 higher: 0 goes out as 2, 1 as 3.
    // programAxis() applies the same offset, so the two must change together.
    cardlib::_n750_set_sd(card_, axis_, c.N750SdEnable[i], c.N750SdLogic[i], static_cast<int16_t>(c.N750SdMode[i] + 2));
}

// The SD time in seconds, as typed. A box that holds no number sends
// nothing: the card keeps its time, and the user is told.
void N750InterfaceIo::sendSdTime()
{
    const std::optional<double> t = ui::toReal(sdTime_->text());
    if (!t) {
        ui::msg("Float Number required ");
        return;
    }
    cardlib::_n750_set_sd_time(card_, axis_, *t);
}

// Programs one axis from its entries; the two buttons send in their own orders.
void N750InterfaceIo::programAxis(int16_t axis, bool currentOrder)
{
    using namespace cardlib;
    const auto &c = state::n750Config();
    const size_t i = entry(axis);
    _n750_set_alm(card_, axis, c.N750AlmLogic[i], c.N750AlmMode[i]);
    _n750_set_inp(card_, axis, c.N750InpEnable[i], c.N750InpLogic[i]);
    // The ERC width goes out once in either order: here after INP for the current axis, or after
    // the latch source for the whole card.
    if (currentOrder)
        _n750_set_erc(card_, axis, c.N750ErcWidth[i]);
    _n750_set_ell(card_, axis, c.N750ElLogic[i]);
    _n750_set_org(card_, axis, c.N750OrgLogic[i]);
    _n750_set_ez(card_, axis, c.N750EzLogic[i]);
    _n750_set_ltc_logic(card_, axis, c.N750LtcLogic[i]);
    _n750_set_ltc_src(card_, axis, c.N750LtcSource[i]);
    if (!currentOrder)
        _n750_set_erc(card_, axis, c.N750ErcWidth[i]);
    _n750_set_sd(card_, axis, c.N750SdEnable[i], c.N750SdLogic[i], static_cast<int16_t>(c.N750SdMode[i] + 2));
}

// Changes no table entry; it sends again what the clicks have stored. The outputs, EMG inverse and
// SD time are not part of it.
void N750InterfaceIo::applyToCurrentAxis()
{
    programAxis(axis_, true);
}

// The current axis's interface settings on all four axes of the card; the
// outputs, EMG inverse and SD time stay as they are.
void N750InterfaceIo::applyToOtherAxes()
{
    auto &c = state::n750Config();
    const size_t from = entry();
    // The loop includes the current axis. Copying its entries onto themselves changes nothing, but
    // it is programmed again like the others.
    for (int16_t j = 0; j < 4; ++j) {
        const size_t to = entry(j);
        // The list holds pointers, so the copy lands in the tables themselves. It must finish
        // before programAxis(), which reads the target axis's own entries.
        for (auto *table : {&c.N750AlmLogic, &c.N750AlmMode, &c.N750InpLogic, &c.N750InpEnable, &c.N750ElLogic,
                            &c.N750OrgLogic, &c.N750EzLogic, &c.N750LtcLogic, &c.N750LtcSource, &c.N750ErcWidth,
                            &c.N750SdMode, &c.N750SdEnable, &c.N750SdLogic})
            (*table)[to] = (*table)[from];
        programAxis(j, false);
    }
}

// The value starts at 0, so the lamp shows off if the call writes nothing.
void N750InterfaceIo::tick()
{
    showAxisText();
    int16_t value = 0;
    cardlib::_n750_get_dio_input(card_, axis_, &value);
    shape2_->setColor(value != 0 ? ui::lampOn() : ui::lampOff());
}

} // namespace panels::secondcard
