// The single-axis panel's controls: names, captions and defaults.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "profile_row.h"
#include "servo_panel.h"
#include "ui/controls.h"
#include "ui/form_timer.h"
#include "ui/lamp.h"

namespace panels::servo {

namespace {

// A value shown in a frame: a caption and the label that holds the value.
QLabel *valueRow(QGridLayout *g, int row, QWidget *parent, QLabel *caption, const QString &name,
                 const QString &text = "0")
{
    // The name has to match the string findShown looks up, because the poll reaches most of these
    // labels through that lookup and not through the returned pointer.
    QLabel *v = ui::valueLabel(parent, name, text);
    v->setFrameShape(QFrame::Panel);
    v->setFrameShadow(QFrame::Sunken);
    v->setMinimumWidth(80);
    // A fixed vertical policy keeps the sunken frame one line high when the grid gets spare
    // height.
    v->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    g->addWidget(caption, row, 0);
    g->addWidget(v, row, 1);
    return v;
}

} // namespace

// Row i takes caption label 15 + i and unit label 20 + i. layoutMode relies on this numbering when
// it renames or hides them. Max Vel, for example, is row 2, so its caption is lb1_[17] and its
// unit lb1_[22], the label that turns to "/10 rpm" in Velocity mode.
QWidget *ServoPanel::buildProfile(QWidget *root)
{
    auto *f = ui::frame(root, "fr_Profile", "Velocity Profile");
    auto *g = new QGridLayout(f);
    const ProfileField fields[] = {{"xxDist", "Distance", "Pulse"},
                                   {"txStrVel", "Start Vel", "PPS"},
                                   {"txMaxVel", "Max Vel", "PPS"},
                                   {"txTacc", "TAcc", "sec"},
                                   {"txTdec", "TDec", "sec"}};
    // Same order as fields: the box made for row i is stored through targets[i]. profileChanged
    // tells the boxes apart by these pointers, so a swap would file a typed value under the wrong
    // quantity.
    QLineEdit **targets[] = {&xxDist_, &txStrVel_, &txMaxVel_, &txTacc_, &txTdec_};
    for (int i = 0; i < 5; ++i) {
        const ProfileRow r = profileRow(f, g, i, fields[i], ui::arrayName("lb1", 15 + i), ui::arrayName("lb1", 20 + i));
        lb1_[15 + i] = r.caption;
        *targets[i] = r.box;
        lb1_[20 + i] = r.unit;
    }
    return f;
}

// The captions stand in the order of enum Mode, so option_[i] is the button of mode i. Reordering
// one without the other would label a button with a different mode.
QWidget *ServoPanel::buildModes(QWidget *root)
{
    auto *f = ui::frame(root, "fr_Mode", "Operate Mode");
    auto *l = new QGridLayout(f);
    const char *const modes[] = {"P to P", "Continue", "Homing", "Torque", "Velocity"};
    for (int i = 0; i < 5; ++i) {
        option_[i] = ui::option(f, ui::arrayName("Option1", i), modes[i]);
        // Two columns, filled row by row: options 0 to 4 land on (0,0), (0,1), (1,0), (1,1) and
        // (2,0). That leaves (2,1) free for the IP Mode box.
        l->addWidget(option_[i], i / 2, i % 2);
    }
    ipModeBox_ = ui::checkBox(f, "ckIPMode", "IP Mode");
    l->addWidget(ipModeBox_, 2, 1);
    return f;
}

// The three check boxes are kept in members because modeClick enables or disables them with the
// mode and the timer reads Repeat on each tick. The buttons are kept by object name alone.
QWidget *ServoPanel::buildMoving(QWidget *root)
{
    auto *f = ui::frame(root, "fr_Moving", "Operate Moving");
    auto *g = new QGridLayout(f);
    abs_ = ui::checkBox(f, "ckabs", "Abs");
    scurve_ = ui::checkBox(f, "ckScurve", "S Curve");
    repeat_ = ui::checkBox(f, "ckrepeat", "Repeat");
    g->addWidget(abs_, 0, 0);
    g->addWidget(scurve_, 0, 1);
    g->addWidget(repeat_, 0, 2);
    auto *plus = ui::button(f, "cmdplus", "+");
    auto *minus = ui::button(f, "cmdMinus", "-");
    auto *stop = ui::button(f, "cmdStop", "Stop");
    for (QPushButton *b : {plus, minus, stop})
        b->setMinimumHeight(34);
    g->addWidget(plus, 1, 0);
    g->addWidget(minus, 1, 1);
    g->addWidget(stop, 1, 2);
    return f;
}

// None of these boxes is kept in a member, so the object names are the way to find them again; a
// rename must be carried through to every lookup.
QWidget *ServoPanel::buildHome(QWidget *root)
{
    auto *f = ui::frame(root, "fr_Home", "Home Offset");
    auto *g = new QGridLayout(f);
    g->addWidget(ui::captionLabel(f, "Label_HomeMode", "Mode"), 0, 0);
    g->addWidget(ui::textBox(f, "lb_homeMode", "1"), 0, 1);
    g->addWidget(ui::captionLabel(f, "Label_HomeOffset", "Offset"), 1, 0);
    g->addWidget(ui::textBox(f, "lb_homeOffset", "0"), 1, 1);
    g->addWidget(ui::captionLabel(f, "Label_HomeRatio", "Ratio"), 2, 0);
    g->addWidget(ui::textBox(f, "txt_HomeRatio", "1"), 2, 1);
    return f;
}

// Captions 14 and 25 are kept because showPositions rewrites them while the panel runs: SpeedPPS
// or SpeedRPM, and Torque or ActCMD, depending on the display chosen. Their indices lie on either
// side of the profile labels 15 to 24.
QWidget *ServoPanel::buildPosition(QWidget *root)
{
    auto *f = ui::frame(root, "fr_Position", "Position");
    auto *g = new QGridLayout(f);
    lb1_[26] = ui::captionLabel(f, ui::arrayName("lb1", 26), "Command");
    lb1_[27] = ui::captionLabel(f, ui::arrayName("lb1", 27), "FeedBack");
    lb1_[14] = ui::captionLabel(f, ui::arrayName("lb1", 14), "SpeedPPS");
    lb1_[25] = ui::captionLabel(f, ui::arrayName("lb1", 25), "Torque");
    valueRow(g, 0, f, lb1_[26], "lbcmd");
    valueRow(g, 1, f, lb1_[27], "lbpos");
    valueRow(g, 2, f, lb1_[14], "lbspd");
    valueRow(g, 3, f, lb1_[25], "lbtorque");
    valueRow(g, 4, f, ui::captionLabel(f, "Label_Buffer", "Buffer"), "lbbuffer");
    g->addWidget(ui::button(f, "cmdreset", "Reset"), 5, 0);
    sync_ = ui::checkBox(f, "chk_sync", "Sync");
    g->addWidget(sync_, 5, 1);
    return f;
}

// Lamp i shows bit i of the axis status word: tick colours lamps_[0] to lamps_[15] straight from
// the bits. The order of the captions is therefore the bit order and can't be rearranged for
// looks.
QWidget *ServoPanel::buildIoStatus(QWidget *root)
{
    auto *f = ui::frame(root, "fr_IOStatus", "IO Status");
    auto *g = new QGridLayout(f);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(2);
    const char *const captions[] = {"Mode0", "Mode1",     "Mode2",  "Mode3", "DI3",  "WR",   "DR",  "TG",
                                    "Svon",  "DriverErr", "Target", "N/A",   "MDS0", "MDS1", "PEL", "MEL"};
    for (int i = 0; i < 16; ++i) {
        lamps_[i] = new ui::Lamp(f, ui::arrayName("Shape2", i));
        // Eight lamps to a column pair, with the lamp in the even column and its text to the
        // right. Bit 10, for example, gets row 2 and column 2, and its caption goes to column 3.
        int row = i % 8, col = (i / 8) * 2;
        g->addWidget(lamps_[i], row, col);
        // The loop stops labelling at 14 because lb1_[14] is the speed caption made by
        // buildPosition and lb1_[15] the first profile caption. Going on would overwrite those
        // pointers.
        if (i < 14) {
            lb1_[i] = ui::captionLabel(f, ui::arrayName("lb1", i), captions[i]);
            g->addWidget(lb1_[i], row, col + 1);
        }
    }
    // Bits 14 and 15 are the limit switches; a pulse axis sets their polarity beside them.
    auto *pel = ui::checkBox(f, "btnPELpo", "PEL");
    auto *mel = ui::checkBox(f, "btnMELpo", "MEL");
    // Row 6, column 3 is where the caption of bit 14 would have gone (14 % 8 = 6, 14 / 8 * 2 + 1 =
    // 3); row 7 does the same for bit 15.
    g->addWidget(pel, 6, 3);
    g->addWidget(mel, 7, 3);
    // These two lamps aren't part of the status word. tick colours them from bits 0 and 1 of the
    // servo DI value, and does so when the panel caption contains "NL-4PX Mode2". firstTickLayout
    // hides them, with their captions, on a servo panel.
    lamps_[16] = new ui::Lamp(f, ui::arrayName("Shape2", 16));
    lamps_[17] = new ui::Lamp(f, ui::arrayName("Shape2", 17));
    g->addWidget(lamps_[16], 8, 0);
    g->addWidget(ui::captionLabel(f, "lblDI1", "DI1"), 8, 1);
    g->addWidget(lamps_[17], 8, 2);
    g->addWidget(ui::captionLabel(f, "lblDI2", "DI2"), 8, 3);
    g->addWidget(ui::checkBox(f, "DriverErr", "DriverErr"), 9, 0, 1, 4);
    return f;
}

// Builds the controls of both kinds of axis. On the first tick firstTickLayout keeps one set: a
// caption containing "Servo" leaves the Servo On box and Reset ALM button, and other captions
// leave the PWR ON frame and the feedback frame.
QWidget *ServoPanel::buildMotionIo(QWidget *root)
{
    auto *f = ui::frame(root, "fr_MotionIO", "Motion IO");
    auto *v = new QVBoxLayout(f);
    auto *row = new QHBoxLayout;
    row->addWidget(ui::checkBox(f, "cmdServoOn", "Servo On"));
    row->addWidget(ui::button(f, "cmdRalm", "Reset ALM"));
    v->addLayout(row);

    auto *svon = ui::frame(f, "fr_svon", "");
    auto *sl = new QHBoxLayout(svon);
    sl->setContentsMargins(4, 2, 4, 2);
    sl->addWidget(ui::checkBox(svon, "ck_svon", "PWR ON"));
    // Index 1 is "L" and index 0 is "H", though L is placed first. firstTickLayout ticks opsvon_0
    // to show "H", so the indices must not be swapped to follow the screen order.
    sl->addWidget(ui::option(svon, ui::arrayName("opsvon", 1), "L"));
    sl->addWidget(ui::option(svon, ui::arrayName("opsvon", 0), "H"));
    v->addWidget(svon);

    auto *px = ui::frame(f, "frm_4px", "FeedBack Mode");
    auto *pg = new QGridLayout(px);
    pg->addWidget(ui::button(px, "cmd_ralm", "Ralm"), 0, 0);
    pg->addWidget(ui::checkBox(px, "ckDO2", "DO2"), 0, 1);
    pg->addWidget(ui::button(px, "btn_ipulse", "ip:AB"), 1, 0);
    pg->addWidget(ui::button(px, "btn_opulse", "op:AB"), 1, 1);
    auto *ip = ui::comboBox(px, "cbo_ipulse");
    auto *op = ui::comboBox(px, "cbo_opulse");
    pg->addWidget(ip, 2, 0);
    pg->addWidget(op, 2, 1);
    // An explicit hide outlasts the showing of the parent frame, so the two lists stay out of
    // sight until code shows them.
    ip->hide();
    op->hide();
    v->addWidget(px);

    // Starts empty and gets its text and background from showMotionState. A state without a text
    // leaves the previous one standing.
    auto *done = ui::valueLabel(f, "lbMcDone", "");
    done->setAlignment(Qt::AlignCenter);
    done->setMinimumHeight(24);
    done->setFrameShape(QFrame::Panel);
    v->addWidget(done);
    return f;
}

// tick refreshes these four values, but RC differs: it is written when the error code or the
// call's return value is non-zero, so the last error stays readable after the axis recovers. The
// alarm label shows hex and blinks red while an alarm is present.
QWidget *ServoPanel::buildError(QWidget *root)
{
    auto *err = ui::frame(root, "fr_Error", "Error");
    auto *eg = new QGridLayout(err);
    valueRow(eg, 0, err, ui::captionLabel(err, "Label_Alarm", "ALM"), "lb_Alm", "0");
    valueRow(eg, 1, err, ui::captionLabel(err, "Label_RC", "RC"), "lblRC", " 0");
    valueRow(eg, 2, err, ui::captionLabel(err, "Label_ErrCnt", "Err Cnt"), "lb_err_cnt");
    valueRow(eg, 3, err, ui::captionLabel(err, "Label_Tpos", "Target"), "lbl_Tpos");
    return err;
}

// Stacks two frames in a plain widget so that build can place them as one item. The zero margins
// keep their edges level with the frames of the other columns.
QWidget *ServoPanel::buildInfo(QWidget *root)
{
    auto *w = new QWidget(root);
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);

    auto *ver = ui::frame(w, "fr_Version", "Version");
    auto *vg = new QGridLayout(ver);
    valueRow(vg, 0, ver, ui::captionLabel(ver, "Label_SVersion", "Slave"), "lb_sversion", "");
    valueRow(vg, 1, ver, ui::captionLabel(ver, "Label_Version2", "Drive"), "lb_version2", "");
    v->addWidget(ver);

    auto *mon = ui::frame(w, "fr_Monitor", "Monitor");
    auto *mg = new QGridLayout(mon);
    valueRow(mg, 0, mon, ui::captionLabel(mon, "Label_MCmd", "Cmd"), "M_cmd");
    valueRow(mg, 1, mon, ui::captionLabel(mon, "Label_MUser", "User"), "M_User");
    valueRow(mg, 2, mon, ui::captionLabel(mon, "Label_MDI", "DI"), "M_DI");
    valueRow(mg, 3, mon, ui::captionLabel(mon, "Label_MDO", "DO"), "M_DO");
    // Unlike the four values above it, this one is refreshed when the node isn't restricted and
    // the SDO OP box isn't ticked.
    valueRow(mg, 4, mon, ui::captionLabel(mon, "Label_Ctrw", "CtrW"), "lb_ctrw");
    mg->addWidget(ui::textBox(mon, "txt_Monitor_info"), 5, 0);
    mg->addWidget(ui::button(mon, "cmd_Monitor", "Set"), 5, 1);
    v->addWidget(mon);
    return w;
}

QWidget *ServoPanel::buildSettings(QWidget *root)
{
    auto *w = new QWidget(root);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);

    auto *lim = ui::frame(w, "fr_Limit", "Limit Setting");
    auto *lg = new QGridLayout(lim);
    lg->addWidget(ui::checkBox(lim, "ckPlimit", "Plus Limit"), 0, 0);
    lg->addWidget(ui::checkBox(lim, "ckMlimit", "minus Limit"), 0, 1);
    lg->addWidget(ui::checkBox(lim, "ckOLimit", "ORG Limit"), 1, 0);
    lg->addWidget(ui::checkBox(lim, "ckEmgLimit", "EMG Limit"), 1, 1);
    for (const char *n : {"txt_plimit", "txt_mlimit"}) {
        // Wrapping n in a QString compares the text. Comparing the two literals directly would
        // compare their addresses.
        QLineEdit *t = ui::textBox(lim, n, QString(n) == "txt_plimit" ? "Soft +" : "Soft -");
        // Read-only because the box serves as an indicator: tick paints it red while its soft
        // limit is reported and green otherwise.
        t->setReadOnly(true);
        t->setMaximumWidth(80);
        lg->addWidget(t, 2, QString(n) == "txt_plimit" ? 0 : 1);
    }
    h->addWidget(lim);

    auto *tack = ui::frame(w, "fr_ServoTack", "Servo Tack Time");
    (new QVBoxLayout(tack))->addWidget(ui::textBox(tack, "txtServotack", "4"));
    h->addWidget(tack);
    auto *go = ui::frame(w, "fr_VelChange", "Velocity Change");
    (new QVBoxLayout(go))->addWidget(ui::button(go, "cmd_Go", "Go"));
    h->addWidget(go);
    auto *iq = ui::frame(w, "fr_IQArea", "IQ Area");
    (new QVBoxLayout(iq))->addWidget(ui::button(iq, "CmdIQArea", "IQ Area"));
    h->addWidget(iq);

    auto *id = new QWidget(w);
    auto *ig = new QGridLayout(id);
    ig->setContentsMargins(0, 0, 0, 0);
    valueRow(ig, 0, id, ui::captionLabel(id, "Label_CardNo", "Card"), "lb_CardNo", "");
    valueRow(ig, 1, id, ui::captionLabel(id, "Label_NodeID", "Node"), "lb_NodeID", "");
    valueRow(ig, 2, id, ui::captionLabel(id, "Label_SlotID", "Slot"), "lb_SlotID", "0");
    valueRow(ig, 3, id, ui::captionLabel(id, "Label_Sdo", "SDO"), "lb_sdo", "");
    // Stretch 1 gives this block the spare width of the strip; the SDO row needs it, since
    // showSdoReply writes command, COBID, data and decimal value on one line.
    h->addWidget(id, 1);
    return w;
}

// Lays out four columns side by side, with the settings strip and the engineering frame below them
// at full width. The trailing stretch in each column holds its frames at the top.
void ServoPanel::build(QWidget *root)
{
    auto *outer = new QVBoxLayout(root);
    auto *top = new QHBoxLayout;
    auto *c1 = new QVBoxLayout;
    c1->addWidget(buildProfile(root));
    c1->addWidget(buildModes(root));
    c1->addWidget(buildHome(root));
    c1->addStretch(1);
    auto *c2 = new QVBoxLayout;
    c2->addWidget(buildMoving(root));
    c2->addWidget(buildPosition(root));
    c2->addWidget(buildMotionIo(root));
    c2->addStretch(1);
    auto *c3 = new QVBoxLayout;
    c3->addWidget(buildIoStatus(root));
    c3->addWidget(buildError(root));
    c3->addStretch(1);
    auto *c4 = new QVBoxLayout;
    c4->addWidget(buildInfo(root));
    c4->addStretch(1);
    top->addLayout(c1);
    top->addLayout(c2);
    top->addLayout(c3);
    top->addLayout(c4);
    outer->addLayout(top);
    outer->addWidget(buildSettings(root));

    // The engineering page's place: shown only in engineering mode.
    auto *test = ui::frame(root, "frmTest", "");
    auto *tabs = new QTabWidget(test);
    tabs->setObjectName("RDTab");
    tabs->addTab(new QWidget(tabs), "RD");
    (new QVBoxLayout(test))->addWidget(tabs);
    test->setMinimumHeight(160);
    outer->addWidget(test);
    outer->addStretch(1);

    timer1_ = new ui::FormTimer(root, "Timer1", 100, [this] { run([this] { tick(); }); });
    // Connected after the controls exist, and so after their default texts are set: the handlers
    // wired here aren't triggered by building the panel.
    connectHandlers();
    // Comes last because findChild sees just the controls that already exist; one created
    // afterwards would be left null in shown_.
    findShown();
}

void ServoPanel::findShown()
{
    QWidget *r = root();
    auto label = [r](const char *n) { return r->findChild<QLabel *>(n); };
    auto box = [r](const char *n) { return r->findChild<QCheckBox *>(n); };
    // Filled by position, so this list must follow the field order of Shown exactly. Neighbours
    // share a type, and the compiler wouldn't notice if lbcmd and lbpos changed places. A name
    // that isn't found gives null; tick tests for that on feedTest, sdoOp and ralm, but not on the
    // labels.
    shown_ = {label("lbcmd"),
              label("lbpos"),
              label("lbspd"),
              label("lbtorque"),
              label("lbbuffer"),
              label("lb_sdo"),
              label("lbMcDone"),
              label("lblRC"),
              label("lb_err_cnt"),
              label("lbl_Tpos"),
              label("M_cmd"),
              label("M_User"),
              label("M_DI"),
              label("M_DO"),
              label("lb_Alm"),
              label("lb_ctrw"),
              r->findChild<QLineEdit *>("txt_plimit"),
              r->findChild<QLineEdit *>("txt_mlimit"),
              box("btnPELpo"),
              box("btnMELpo"),
              box("ck_sdo_q"),
              box("ckralm"),
              box("chk_feedtest")};
}

} // namespace panels::servo
