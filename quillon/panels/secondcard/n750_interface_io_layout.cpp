// The interface dialog's controls: frames, option groups and their captions.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "n750_interface_io.h"
#include "ui/controls.h"
#include "ui/form_timer.h"
#include "ui/lamp.h"
#include "ui/picture_switch.h"

namespace panels::secondcard {

namespace {

// The position in this list is the option index that optionChosen() stores and sends, so low must
// stay 0 and high 1.
const char *const kLowHigh[] = {"Active Low", "Active High"};

// A signal's frame with its groups side by side.
QGroupBox *signalFrame(QWidget *parent, const char *name, const char *caption)
{
    auto *f = ui::frame(parent, name, caption);
    // The frame needs its layout from the start, because buildGroup() adds each new group to its
    // parent's layout.
    auto *l = new QHBoxLayout(f);
    l->setContentsMargins(6, 4, 6, 4);
    return f;
}

} // namespace

// Builds the two signal columns and the button row, then the timer. connectHandlers() comes last
// because it needs the finished groups and finds the two apply buttons by name.
void N750InterfaceIo::build(QWidget *root)
{
    auto *v = new QVBoxLayout(root);
    auto *frames = new QHBoxLayout;
    frames->addWidget(buildMech(root), 0, Qt::AlignTop);
    frames->addWidget(buildServo(root), 0, Qt::AlignTop);
    v->addLayout(frames);
    v->addWidget(buildButtons(root));
    timer_ = new ui::FormTimer(root, "Timer1", 100, [this] { run([this] { tick(); }); });
    connectHandlers();
}

// A caption's place in the list becomes its option index, and with it the value that is stored or
// converted, so reordering captions changes what the card is sent. Each group gets its own frame
// because radio buttons under one parent exclude one another.
QWidget *N750InterfaceIo::buildGroup(QWidget *parent, GroupId id, const char *caption, const char *name,
                                     std::initializer_list<const char *> captions, int columns)
{
    auto *g = ui::frame(parent, QString::fromLatin1(name) + "_frame", caption);
    auto *grid = new QGridLayout(g);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(1);
    Group &group = groups_[static_cast<size_t>(id)];
    // Rounds up, so a partly filled column still gets its rows: 8 captions in 2 columns give (8 +
    // 1) / 2 = 4 rows, and 4 captions give 2. The column count must not be 0.
    const int rows = (static_cast<int>(captions.size()) + columns - 1) / columns;
    int k = 0;
    for (const char *c : captions) {
        auto *o = ui::option(g, ui::arrayName(name, k), c);
        group.push_back(o);
        // Fills down a column before starting the next. With 4 rows, option 5 lands in row 1,
        // column 1.
        grid->addWidget(o, k % rows, k / rows);
        ++k;
    }
    // The parent must already have a layout, or this would go through a null pointer.
    parent->layout()->addWidget(g);
    return g;
}

QWidget *N750InterfaceIo::buildMech(QWidget *root)
{
    auto *mech = ui::frame(root, "fr_Mech", "Mech Signal");
    auto *v = new QVBoxLayout(mech);
    emgInverse_ = ui::checkBox(mech, "ck_emg_inverse", "EMG Inverse");
    v->addWidget(emgInverse_);

    auto *ez = signalFrame(mech, "fr_EZ", "EZ");
    buildGroup(ez, EzLogic, "Logic", "Option12", {kLowHigh[0], kLowHigh[1]});
    auto *org = signalFrame(mech, "fr_ORG", "ORG");
    buildGroup(org, OrgLogic, "Logic", "Option11", {kLowHigh[0], kLowHigh[1]});
    auto *twoUp = new QHBoxLayout;
    twoUp->addWidget(ez);
    twoUp->addWidget(org);
    v->addLayout(twoUp);

    auto *ltc = signalFrame(mech, "fr_LTC", "LTC");
    buildGroup(ltc, LtcLogic, "Logic", "Option13", {"Rising edge", "Falling edge"});
    // The index goes to the card unchanged as the latch source, so ORG is sent as 2. In two
    // columns, DI and EZ stand on the left, ORG and MEL on the right.
    buildGroup(ltc, LtcSrc, "Src", "op_ltc_src", {"DI", "EZ", "ORG", "MEL"}, 2);
    v->addWidget(ltc);

    auto *ell = signalFrame(mech, "fr_ELL", "ELL");
    buildGroup(ell, ElLogic, "Logic", "Option1", {kLowHigh[0], kLowHigh[1]});
    v->addWidget(ell);

    // SD needs two rows, so it takes a plain frame with a vertical layout in place of
    // signalFrame(). Each row is a widget with a horizontal layout of its own, which gives
    // buildGroup() something to add to.
    auto *sd = ui::frame(mech, "fr_SD", "SD");
    auto *sdRows = new QVBoxLayout(sd);
    sdRows->setContentsMargins(6, 4, 6, 4);
    auto *sdTop = new QWidget(sd);
    auto *sdTopRow = new QHBoxLayout(sdTop);
    sdTopRow->setContentsMargins(0, 0, 0, 0);
    buildGroup(sdTop, SdEnable, "Enable/Disable", "Option17", {"Disable SD", "Enable SD"});
    buildGroup(sdTop, SdLogic, "Logic", "Option16", {kLowHigh[0], kLowHigh[1]});
    sdRows->addWidget(sdTop);
    auto *sdBottom = new QWidget(sd);
    auto *sdBottomRow = new QHBoxLayout(sdBottom);
    sdBottomRow->setContentsMargins(0, 0, 0, 0);
    // These indexes are stored as 0 and 1; sendSd() and programAxis() add 2 on the way to the
    // card.
    buildGroup(sdBottom, SdMode, "Response Mode", "Option18", {"Slow Down Then Stop", "Slow Down Only"});
    auto *time = new QWidget(sdBottom);
    auto *timeRow = new QHBoxLayout(time);
    timeRow->setContentsMargins(0, 0, 0, 0);
    timeRow->addWidget(ui::captionLabel(time, "lbSdTime", "Time"));
    // No handler is connected to this box. Its text is read by sendSdTime() when a response mode
    // is chosen.
    sdTime_ = ui::textBox(time, "sd_time", "1");
    sdTime_->setFixedWidth(60);
    timeRow->addWidget(sdTime_);
    sdBottomRow->addWidget(time, 0, Qt::AlignBottom);
    sdRows->addWidget(sdBottom);
    v->addWidget(sd);
    v->addStretch(1);
    return mech;
}

// Puts a caption in column 0 and its switch in column 1 of the given row. The caller keeps the
// returned pointer, which connectHandlers() and refresh() use later.
ui::PictureSwitch *N750InterfaceIo::buildSwitch(QWidget *parent, QGridLayout *g, int row, const char *caption,
                                                const char *name)
{
    g->addWidget(ui::captionLabel(parent, QString("lb") + name, caption), row, 0);
    auto *s = ui::pictureSwitch(parent, name);
    s->setFixedSize(26, 26);
    g->addWidget(s, row, 1);
    return s;
}

QWidget *N750InterfaceIo::buildServo(QWidget *root)
{
    auto *servo = ui::frame(root, "fr_Servo", "Servo Motor Signal");
    auto *v = new QVBoxLayout(servo);

    auto *erc = signalFrame(servo, "fr_ERC", "ERC");
    // The eight captions must line up with options 0 to 7 of ercCode(): "188us" is option 3 and is
    // stored as 16. Adding or moving one means changing that function and the search in
    // ercOption() too.
    buildGroup(erc, Erc, "Active Timing", "Option15",
               {"NULL", "128us", "148us", "188us", "268us", "428us", "748us", "1.38ms"}, 2);
    ercOut_ = ui::checkBox(erc, "ck_erc_out", "ERC Out");
    // Uses the layout that signalFrame() installed, so the check box sits beside the timing group.
    erc->layout()->addWidget(ercOut_);
    v->addWidget(erc);

    auto *inp = signalFrame(servo, "fr_INP", "INP");
    buildGroup(inp, InpLogic, "Logic", "Option7", {kLowHigh[0], kLowHigh[1]});
    buildGroup(inp, InpEnable, "Enable/Disable", "Option8", {"Disable INP", "Enable INP"});
    v->addWidget(inp);

    auto *alm = signalFrame(servo, "fr_ALM", "ALM");
    buildGroup(alm, AlmLogic, "Logic", "Option5", {kLowHigh[0], kLowHigh[1]});
    // Index 0 is the immediate stop and 1 the decelerated one; the choice is sent together with
    // the ALM logic.
    buildGroup(alm, AlmMode, "Response Mode", "Option6", {"Stop immediately", "Dec. to Stop"});
    v->addWidget(alm);

    auto *ios = new QHBoxLayout;
    auto *dio = ui::frame(servo, "fr_DIO", "DIO");
    auto *dg = new QGridLayout(dio);
    check1_ = buildSwitch(dio, dg, 0, "DO", "Check1");
    // The input row is laid out by hand because it holds a lamp, not a switch. The lamp takes no
    // clicks here; tick() sets its colour from the current axis's input.
    dg->addWidget(ui::captionLabel(dio, "lbDI", "DI"), 1, 0);
    shape2_ = new ui::Lamp(dio, ui::arrayName("Shape2", 0));
    shape2_->setFixedSize(18, 18);
    dg->addWidget(shape2_, 1, 1, Qt::AlignCenter);
    ios->addWidget(dio);
    auto *servoIo = ui::frame(servo, "fr_ServoIO", "Servo IO");
    auto *sg = new QGridLayout(servoIo);
    servoOn_ = buildSwitch(servoIo, sg, 0, "SVON", "ServoOn");
    ralmOn_ = buildSwitch(servoIo, sg, 1, "RALM", "RALMON");
    ios->addWidget(servoIo);
    v->addLayout(ios);
    v->addStretch(1);
    return servo;
}

QWidget *N750InterfaceIo::buildButtons(QWidget *root)
{
    auto *w = new QWidget(root);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(buildNavigation(w));
    l->addStretch(1);
    // connectHandlers() looks these two buttons up by the names given here, so a name must be
    // changed in both places.
    l->addWidget(ui::button(w, "Command8", "Apply to current axis"));
    l->addWidget(ui::button(w, "Command6", "Apply to other axes of this card"));
    return w;
}

} // namespace panels::secondcard
