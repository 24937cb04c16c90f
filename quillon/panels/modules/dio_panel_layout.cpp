// frmDio's controls: the head (identity, versions, port options), the port
// frames stacked below it, the MPG frame and the engineering "RD" frame.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dio_panel.h"
#include "ui/controls.h"
#include "ui/picture_switch.h"

namespace panels::modules {

// Builds frames for four input and four output ports whatever the module has; onLoad then hides
// them all and shows those in use. The frames are stacked in a fixed order, so hidden ones leave
// no gap and the same widgets serve each module type.
void DioPanel::build(QWidget *root)
{
    auto *v = new QVBoxLayout(root);
    // The window is held at the layout's size hint: it follows frames being shown or hidden and
    // cannot be resized by hand.
    v->setSizeConstraint(QLayout::SetFixedSize);
    v->addWidget(buildHead(root));
    for (int j = 0; j < 4; ++j) {
        // j * 16 is the port's first place in the shared array: port 2 takes lamps 32-47. tick1
        // uses the same offset when it shows a word.
        inFrames_[static_cast<size_t>(j)] =
            inputFrame(root, ui::arrayName("fmDInput", j), "Input Port: " + QString::number(j), j * 16, lamps_);
        v->addWidget(inFrames_[static_cast<size_t>(j)]);
    }
    for (int j = 0; j < 4; ++j) {
        outFrames_[static_cast<size_t>(j)] =
            outputFrame(root, ui::arrayName("fmDOutput", j), "Output Port: " + QString::number(j), j * 16, boxes_);
        v->addWidget(outFrames_[static_cast<size_t>(j)]);
    }
    v->addWidget(buildMpg(root));
    v->addWidget(buildTest(root));
    // Comes last because the handlers attach to widgets and look up buttons made by the calls
    // above.
    connectHandlers();
}

QWidget *DioPanel::buildHead(QWidget *root)
{
    auto *f = ui::frame(root, "fmVersion", "Module");
    auto *g = new QGridLayout(f);
    int c = 0;
    // Adds a caption and its value label in two neighbouring columns and moves c on by two. onLoad
    // finds the version labels by object name, so those names must stay as they are.
    auto pair = [&](const char *capName, const char *cap, const char *val) {
        g->addWidget(ui::captionLabel(f, capName, cap), 0, c++);
        auto *l = ui::label(f, val, "");
        l->setMinimumWidth(36);
        g->addWidget(l, 0, c++);
        return l;
    };
    pair("Label_CardNo", "Card", "lb_CardNo");
    pair("Label_NodeID", "Node", "lb_NodeID");
    pair("Label_SlotID", "Slot", "lb_SlotID");
    pair("Label_Version", "Version", "lb_sversion");
    pair("Label_SubVersion", "Sub Version", "lb_subversion");
    // After five pairs c is 10: the empty column 10 takes the spare width and keeps the pairs
    // together at the left. The option row below spans all 11 columns.
    g->setColumnStretch(c, 1);

    auto *row = new QHBoxLayout;
    mpg_ = ui::checkBox(f, "ck_mpg", "MPG");
    filterLabel_ = ui::captionLabel(f, "lblInputFilter", "Filter");
    // The starting text is also the value onLoad sends to each input port if nobody has edited it.
    filter_ = ui::textBox(f, "txtInputFilter", "1");
    filter_->setMaximumWidth(70);
    errHandle_ = ui::checkBox(f, "chkOutputErrorHandle", "Error handle");
    enable_ = ui::checkBox(f, "chkOutputEnable", "Active");
    all_ = ui::checkBox(f, "GPIO_Output_All", "GPIO_Output_All");
    // The element type is spelled out because the pointers are of different widget classes and no
    // common type could be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{mpg_, filterLabel_, filter_, errHandle_, enable_, all_})
        row->addWidget(w);
    row->addStretch(1);
    row->addWidget(ui::button(f, "CmdIQArea", "IQ Area"));
    g->addLayout(row, 1, 0, 1, c + 1);
    return f;
}

QWidget *DioPanel::buildMpg(QWidget *root)
{
    auto *f = ui::frame(root, "frm_mpg", "MPG");
    mpgFrame_ = f;
    auto *g = new QGridLayout(f);
    auto *axis = ui::captionLabel(f, "Label4", "Axis");
    axis->setCursor(Qt::PointingHandCursor);
    ui::onClick(this, axis, [this] { axisLabelClicked(); });
    g->addWidget(axis, 0, 0);
    // The headings take columns 1-5 in the order of the text boxes in each channel row below;
    // change both lists together.
    const char *heads[] = {"Speed", "Sec", "Ratio", "Slope", "Demo"};
    for (int i = 0; i < 5; ++i)
        g->addWidget(ui::captionLabel(f, ui::arrayName("lblMpgHead", i), heads[i]), 0, i + 1);
    for (int k = 0; k < 4; ++k) {
        const auto i = static_cast<size_t>(k);
        axes_[i] = ui::comboBox(f, ui::arrayName("cbSlave", k));
        // Row 0 holds the headings, so channels 0-3 take rows 1-4; the jog and handwheel frames
        // follow in row 5 and the position line in row 6.
        g->addWidget(axes_[i], k + 1, 0);
        speed_[i] = ui::textBox(f, ui::arrayName("tx_speed", k), "1280000");
        sec_[i] = ui::textBox(f, ui::arrayName("tx_sec", k), "0.1");
        ratio_[i] = ui::textBox(f, ui::arrayName("tx_Ratio", k), "1");
        slope_[i] = ui::textBox(f, ui::arrayName("tx_slop", k), "10");
        demo_[i] = ui::textBox(f, ui::arrayName("lb_demo", k), "1");
        int col = 1;
        for (QLineEdit *t : {speed_[i], sec_[i], ratio_[i], slope_[i], demo_[i]}) {
            // The speed box is wider so that its seven-digit default fits.
            t->setMaximumWidth(t == speed_[i] ? 90 : 60);
            g->addWidget(t, k + 1, col++);
        }
    }
    auto *jog = ui::frame(f, "frm_jog", "Jog");
    auto *jl = new QHBoxLayout(jog);
    jog_ = ui::checkBox(jog, "ck_Jog", "En");
    jogMode_ = ui::comboBox(jog, "cb_jog_mode");
    jl->addWidget(jog_);
    jl->addWidget(ui::captionLabel(jog, "lblJogMode", "Mode"));
    jl->addWidget(jogMode_);
    g->addWidget(jog, 5, 0, 1, 3);
    auto *wheel = ui::frame(f, "frm_wheel", "Handwheel");
    auto *wl = new QHBoxLayout(wheel);
    wheel_ = ui::checkBox(wheel, "ck_En", "En");
    pulser_ = ui::comboBox(wheel, ui::arrayName("cb_pulserRatio", 0));
    wl->addWidget(wheel_);
    wl->addWidget(ui::captionLabel(wheel, "lblPulser", "Pulser"));
    wl->addWidget(pulser_);
    // Jog spans columns 0-2 and handwheel columns 3-5, so they share the row.
    g->addWidget(wheel, 5, 3, 1, 3);
    auto *pos = new QHBoxLayout;
    pos->addWidget(ui::captionLabel(f, "lblPos", "Position"));
    pos_ = ui::label(f, "lb_pos", "0");
    pos->addWidget(pos_);
    pos->addWidget(ui::captionLabel(f, "lblPos2", "Command"));
    pos2_ = ui::label(f, "lb_pos2", "0");
    pos->addWidget(pos2_);
    auto_ = ui::checkBox(f, "chk_T2", "Auto");
    pos->addStretch(1);
    pos->addWidget(auto_);
    g->addLayout(pos, 6, 0, 1, 6);
    // Starts hidden; the handler of the "MPG" box shows it.
    f->hide();
    return f;
}

QWidget *DioPanel::buildTest(QWidget *root)
{
    auto *f = ui::frame(root, "frmTest", "RD");
    // tick1 checks this frame's visibility to decide whether the counters are read.
    testFrame_ = f;
    auto *h = new QHBoxLayout(f);
    auto *counters = new QWidget(f);
    counters_.build(counters);
    h->addWidget(counters);
    auto *buttons = new QVBoxLayout;
    // The first entry names the pair type so that the plain braced entries after it can convert to
    // it. The object names are the ones connectHandlers searches for.
    for (auto [name, caption] : {std::pair{"btn_Test1", "Test1"}, {"btn_Test2", "Test2"}, {"btn_Clearall", "Clear"}})
        buttons->addWidget(ui::button(f, name, caption));
    buttons->addStretch(1);
    h->addLayout(buttons);
    return f;
}

} // namespace panels::modules
