// The second-card panel's controls: names, captions and units.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "n750_display.h"
#include "panels/servo/profile_row.h"
#include "ui/controls.h"
#include "ui/form_timer.h"
#include "ui/lamp.h"

namespace panels::secondcard {

namespace {

// Builds the panel's widgets, group by group, and arranges them in nested layouts. Widgets the
// other methods use often are kept in member arrays, whose index order those methods depend on;
// most buttons are found again by object name instead, so names and handlers must change together.
// build() puts the groups in place, creates the timer and only then connects the handlers, so the
// starting texts set here reach no handler.
const char *const kModeCaptions[] = {"Line1", "Linear2",  "Linear3", "Arc1",    "Arc2",  "Arc3",   "Heli",
                                     "Home",  "Continus", "Spiral",  "Spiral2", "Line4", "RLine2", "RLine3"};
// In the order of the Box enum, which indexes both this list and box_.
const char *const kBoxNames[] = {"txtdistx1", "txtdisty1", "txtdistz1", "txtdistx2",
                                 "txtdisty2", "txtdepth",  "txtpitch"};
// The position is the bit number in an axis's I/O status word; SVON, for instance, is bit 14, the
// bit selectAxis() tests.
const char *const kStatusBits[] = {"RDY", "ALM", "+EL", "-EL", "ORG", "DIR", "EMG",  "24V",
                                   "ERC", "EZ",  "5V",  "LTC", "SD",  "INP", "SVON", "RALM"};
// Row order of the readouts; the row number is also the last part of each label's index.
const char *const kReadouts[] = {"Command Position :", "FeedBack Position :", "Position Error :",
                                 "Target Position :",  "Velocity :",          "Motion Status :"};

} // namespace

QWidget *N750Display::buildModes(QWidget *root)
{
    auto *f = ui::frame(root, "fr_OpMode", "Operate Mode");
    auto *g = new QGridLayout(f);
    for (int i = 0; i < kModes; ++i) {
        // The position in opMode_ is the mode number that connectHandlers() passes to
        // selectMode(), so the captions must keep the order of the Mode enum.
        opMode_[static_cast<size_t>(i)] = ui::option(f, ui::arrayName("OpMode", i), kModeCaptions[i]);
        // Seven buttons to a column: mode 9 lands in row 2 of the second column.
        g->addWidget(opMode_[static_cast<size_t>(i)], i % 7, i / 7);
    }
    return f;
}

QWidget *N750Display::buildAxes(QWidget *root)
{
    auto *w = new QWidget(root);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    const char *const captions[] = {"First Axis", "Second Axis", "Third Axis"};
    for (int i = 0; i < 3; ++i) {
        const size_t k = static_cast<size_t>(i);
        axisFrame_[k] = ui::frame(w, ui::arrayName("fr_Axis", i), captions[i]);
        auto *v = new QVBoxLayout(axisFrame_[k]);
        cbSlave_[k] = ui::comboBox(axisFrame_[k], ui::arrayName("cbSlave", i));
        // These names count from 1 while the neighbouring arrays count from 0: the first
        // selector's box is ck_svon_1, beside cbSlave index 0.
        svon_[k] = ui::checkBox(axisFrame_[k], "ck_svon_" + QString::number(i + 1), "PWR ON");
        v->addWidget(cbSlave_[k]);
        v->addWidget(svon_[k]);
        l->addWidget(axisFrame_[k]);
    }
    return w;
}

QWidget *N750Display::buildFields(QWidget *root)
{
    auto *f = ui::frame(root, "fr_Fields", "Move Setting");
    auto *g = new QGridLayout(f);
    for (int i = 0; i < kBoxes; ++i) {
        const size_t k = static_cast<size_t>(i);
        // Captions and units start empty because they depend on the mode; selectMode() writes them
        // when a mode is chosen.
        boxCaption_[k] = ui::captionLabel(f, ui::arrayName("lbdist", i), "");
        box_[k] = ui::textBox(f, kBoxNames[i], "0");
        boxUnit_[k] = ui::captionLabel(f, ui::arrayName("lbunit", i), "");
        // Minimum widths keep the caption and unit columns open while a mode leaves their texts
        // empty.
        boxCaption_[k]->setMinimumWidth(70);
        boxUnit_[k]->setMinimumWidth(50);
        g->addWidget(boxCaption_[k], i, 0);
        g->addWidget(box_[k], i, 1);
        g->addWidget(boxUnit_[k], i, 2);
    }
    homeFrame_ = ui::frame(f, "fr_Home", "Home_setting");
    auto *h = new QGridLayout(homeFrame_);
    textMode_ = ui::textBox(homeFrame_, "Text_Mode", "1");
    textOffset_ = ui::textBox(homeFrame_, "Text_offset", "0");
    h->addWidget(ui::captionLabel(homeFrame_, "lbHomeMode", "Mode"), 0, 0);
    h->addWidget(textMode_, 0, 1);
    h->addWidget(ui::captionLabel(homeFrame_, "lbHomeOffset", "Offset value"), 1, 0);
    h->addWidget(textOffset_, 1, 1);
    // Row kBoxes is the first free row below the seven boxes; the frame spans the caption, box and
    // unit columns.
    g->addWidget(homeFrame_, kBoxes, 0, 1, 3);
    return f;
}

QWidget *N750Display::buildSpeeds(QWidget *root)
{
    auto *f = ui::frame(root, "fr_Speed", "Velocity Profile");
    auto *g = new QGridLayout(f);
    // The order fixes the speed_ index: speedEdited() and start() take 0 and 1 as whole speeds, 2
    // and 3 as times in seconds.
    const panels::servo::ProfileField fields[] = {{"txStrVel", "Start Vel", "PPS"},
                                                  {"txMaxVel", "Max Vel", "PPS"},
                                                  {"txTacc", "TAcc", "sec"},
                                                  {"txTdec", "TDec", "sec"},
                                                  {"txEndVel", "End Vel", "PPS"}};
    for (int i = 0; i < 5; ++i) {
        const size_t k = static_cast<size_t>(i);
        // profileRow() builds one grid row and hands back its three widgets, which are kept so
        // that selectMode() can disable the last caption and box.
        const panels::servo::ProfileRow r =
            panels::servo::profileRow(f, g, i, fields[k], ui::arrayName("lbspeed", i), ui::arrayName("lbspeedunit", i));
        speedCaption_[k] = r.caption;
        speed_[k] = r.box;
        speedUnit_[k] = r.unit;
    }
    return f;
}

QWidget *N750Display::buildButtons(QWidget *root)
{
    auto *f = ui::frame(root, "fr_Moving", "Operate Moving");
    auto *g = new QGridLayout(f);
    scurve_ = ui::checkBox(f, "ckScurve", "S Curve");
    abs_ = ui::checkBox(f, "ckabs", "Abs");
    repeat_ = ui::checkBox(f, "ckRepeat", "Repeat");
    g->addWidget(scurve_, 0, 0);
    g->addWidget(abs_, 0, 1);
    g->addWidget(repeat_, 0, 2);
    // These three buttons are not kept in members; connectHandlers() finds them by the names given
    // here.
    auto *minus = ui::button(f, "cmdMinus", "-");
    auto *stop = ui::button(f, "cmdStop", "Stop");
    auto *plus = ui::button(f, "cmdplus", "+");
    for (QPushButton *b : {minus, stop, plus})
        b->setMinimumHeight(32);
    g->addWidget(minus, 1, 0);
    g->addWidget(stop, 1, 1);
    g->addWidget(plus, 1, 2);
    // Qt makes radio buttons exclusive within one parent, so this frame of their own keeps the two
    // reference buttons independent of the mode buttons.
    auto *ref = ui::frame(f, "fr_MoveRef", "A Move reference ");
    auto *r = new QHBoxLayout(ref);
    moveRef_[0] = ui::option(ref, ui::arrayName("OpfMode", 0), "Command");
    moveRef_[1] = ui::option(ref, ui::arrayName("OpfMode", 1), "Encoder");
    r->addWidget(moveRef_[0]);
    r->addWidget(moveRef_[1]);
    g->addWidget(ref, 2, 0, 1, 3);
    return f;
}

QWidget *N750Display::buildStatus(QWidget *root)
{
    auto *f = ui::frame(root, "fr_IoStatus", "I/O Status");
    auto *g = new QGridLayout(f);
    g->setHorizontalSpacing(4);
    for (int bit = 0; bit < 16; ++bit) {
        auto *c = ui::captionLabel(f, ui::arrayName("lb_sts", bit), kStatusBits[bit]);
        c->setAlignment(Qt::AlignCenter);
        // Column 0 and row 0 hold the headings, hence the + 1 on bits here and on axes below.
        g->addWidget(c, 0, bit + 1);
    }
    for (int axis = 0; axis < 4; ++axis) {
        g->addWidget(ui::captionLabel(f, ui::arrayName("lbStsAxis", axis), "Axis " + QString::number(axis)), axis + 1,
                     0);
        for (int bit = 0; bit < 16; ++bit) {
            // Sixteen lamps to an axis: axis 2, bit 14 is lamp 46, shown in row 3, column 15. The
            // four axes fill lamps_ exactly, up to 3 × 16 + 15 = 63.
            const int i = axis * 16 + bit;
            lamps_[static_cast<size_t>(i)] = new ui::Lamp(f, ui::arrayName("M3_L", i));
            g->addWidget(lamps_[static_cast<size_t>(i)], axis + 1, bit + 1, Qt::AlignCenter);
        }
    }
    return f;
}

QWidget *N750Display::buildReadouts(QWidget *root)
{
    // Qt reads a single & in a group title as a shortcut mark; the doubled one shows as one &.
    auto *f = ui::frame(root, "fr_Position", "Potion && Velocity");
    auto *g = new QGridLayout(f);
    for (int axis = 0; axis < 4; ++axis)
        g->addWidget(ui::captionLabel(f, ui::arrayName("lbPosAxis", axis), "Axis " + QString::number(axis)), 0,
                     axis + 1, Qt::AlignCenter);
    for (int k = 0; k < 6; ++k) {
        g->addWidget(ui::captionLabel(f, ui::arrayName("lbPos", k), kReadouts[k]), k + 1, 0);
        for (int axis = 0; axis < 4; ++axis) {
            // The index runs down one axis before going on to the next: the velocity (row 4) of
            // axis 3 is 3 × 6 + 4 = 22. Grid rows and columns are the other way round, so the two
            // must not be mixed up.
            const int i = axis * 6 + k;
            QLabel *v = ui::valueLabel(f, ui::arrayName("lbl", i), "0");
            v->setFrameShape(QFrame::Panel);
            v->setFrameShadow(QFrame::Sunken);
            v->setMinimumWidth(90);
            v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            readout_[static_cast<size_t>(i)] = v;
            g->addWidget(v, k + 1, axis + 1);
        }
    }
    // Row 7 is the first one below the heading and the six readouts. Each button's index is the
    // axis its handler resets.
    for (int axis = 0; axis < 4; ++axis)
        g->addWidget(ui::button(f, ui::arrayName("Command3", axis), "Position Reset"), 7, axis + 1);
    return f;
}

QWidget *N750Display::buildInterrupts(QWidget *root)
{
    auto *f = ui::frame(root, "fr_Interrupt", "Interrupt");
    auto *g = new QGridLayout(f);
    g->addWidget(ui::captionLabel(f, "lbIntStatus", "Interrupt Status :"), 1, 0);
    // Kept in a member, unlike the other two row headings, because onLoad() disables it.
    errorIntLabel_ = ui::captionLabel(f, "lbErrorInt", "Error Interrupt (HEX) :");
    g->addWidget(errorIntLabel_, 2, 0);
    g->addWidget(ui::captionLabel(f, "lbIntCount", "Interrupt Count ="), 3, 0);
    for (int axis = 0; axis < 4; ++axis) {
        g->addWidget(ui::captionLabel(f, ui::arrayName("lbIntAxis", axis), "Axis " + QString::number(axis)), 0,
                     axis + 1, Qt::AlignCenter);
        for (int k = 0; k < 3; ++k) {
            // Three boxes to an axis, in the order status, error, count: the error box of axis 2
            // is 2 × 3 + 1 = 7. onLoad() picks the error boxes by the same rule.
            const int i = axis * 3 + k;
            intBox_[static_cast<size_t>(i)] = ui::textBox(f, ui::arrayName("Text3", i), "0");
            g->addWidget(intBox_[static_cast<size_t>(i)], k + 1, axis + 1);
        }
        // The index in the name is the axis whose interrupt records the button clears.
        g->addWidget(ui::button(f, ui::arrayName("Command2", axis), "Clear"), 4, axis + 1);
    }
    return f;
}

QWidget *N750Display::buildConfig(QWidget *root)
{
    auto *w = new QWidget(root);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    // The three names here are the ones the dialog table in connectHandlers() looks up; each opens
    // the dialog its caption names.
    l->addWidget(ui::button(w, "Command6", "Interface I/O Configuration"));
    l->addWidget(ui::button(w, "Command9", "Pulse I/O Configuration"));
    l->addWidget(ui::button(w, "Command10", "Interrupt Configuration"));
    l->addStretch(1);
    l->addWidget(ui::button(w, "cmdPrevious", "<= Previous"));
    l->addWidget(ui::textBox(w, "Text1", ""));
    l->addWidget(ui::button(w, "cmdNext", "Next =>"));
    return w;
}

void N750Display::build(QWidget *root)
{
    auto *outer = new QVBoxLayout(root);
    auto *top = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(buildModes(root));
    left->addWidget(buildButtons(root));
    left->addStretch(1);
    auto *middle = new QVBoxLayout;
    middle->addWidget(buildAxes(root));
    auto *fields = new QHBoxLayout;
    fields->addWidget(buildFields(root));
    fields->addWidget(buildSpeeds(root), 0, Qt::AlignTop);
    middle->addLayout(fields);
    middle->addStretch(1);
    top->addLayout(left);
    // The stretch of 1 gives the spare width to the axes and fields, while modes and buttons keep
    // their natural width.
    top->addLayout(middle, 1);
    outer->addLayout(top);
    outer->addWidget(buildStatus(root));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(buildReadouts(root), 1);
    bottom->addWidget(buildInterrupts(root));
    outer->addLayout(bottom);
    outer->addWidget(buildConfig(root));
    // The timer calls tick() every 100 ms while it is enabled; onLoad() enables it once the card
    // is settled.
    timer1_ = new ui::FormTimer(root, "Timer1", 100, [this] { tick(); });
    // Has to stay last: it uses the member pointers and looks up buttons by name, so every group
    // must exist by now.
    connectHandlers();
}

} // namespace panels::secondcard
