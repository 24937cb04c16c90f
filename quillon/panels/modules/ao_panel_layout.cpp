// frm4AO's controls: the head (address and versions), one frame per channel
// in a 2 x 2 grid, the PID test frame and the engineering "Fr Error" frame.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <utility>

#include "ao_panel.h"
#include "ao_panel_ranges.h"
#include "ui/controls.h"

namespace panels::modules {

// Builds the controls first and connects the handlers last, so filling the lists and setting start
// values triggers none of them.
void AoPanel::build(QWidget *root)
{
    auto *v = new QVBoxLayout(root);
    // The root is held at its layout's size hint, so it shrinks or grows when the error frame is
    // hidden or shown.
    v->setSizeConstraint(QLayout::SetFixedSize);
    v->addWidget(moduleHead(root));
    auto *grid = new QGridLayout;
    // Channels fill the grid row by row: channel 2 goes to row 1, column 0.
    for (int i = 0; i < 4; ++i)
        grid->addWidget(buildChannel(root, i), i / 2, i % 2);
    v->addLayout(grid);
    v->addWidget(buildPid(root));
    errorFrame_ = ui::frame(root, "frmError", "Fr Error");
    auto *eh = new QHBoxLayout(errorFrame_);
    auto *counters = new QWidget(errorFrame_);
    counters_.build(counters);
    eh->addWidget(counters);
    eh->addStretch(1);
    v->addWidget(errorFrame_);
    connectHandlers();
}

// Fills the channel's control pointers, which the load, the timer and the handlers use without a
// check, so this has to run for all four channels before any of those. The frame belongs to root.
QWidget *AoPanel::buildChannel(QWidget *root, int i)
{
    Channel &c = at(i);
    auto *f = ui::frame(root, ui::arrayName("fmChannel", i), "CH " + QString::number(i));
    auto *g = new QGridLayout(f);

    // The items are added in code order, so the list index is the range code itself; loading and
    // selecting rely on that. Qt selects the first item as it is added, hence the reset to -1
    // below: with it the first load's choice counts as a change even for code 0.
    c.mode = ui::comboBox(f, ui::arrayName("cboMode", i));
    for (int k = 0; k < kAoRanges; ++k)
        c.mode->addItem(aoRange(k).text);
    // No range is selected until the module's range is read at load.
    c.mode->setCurrentIndex(-1);
    g->addWidget(c.mode, 0, 0, 1, 2);
    g->addWidget(ui::captionLabel(f, ui::arrayName("Label_Range", i), "Range"), 0, 2, Qt::AlignRight);
    c.range = ui::label(f, ui::arrayName("DA_OutRange0", i), "");
    c.range->setMinimumWidth(24);
    g->addWidget(c.range, 0, 3);
    g->addWidget(ui::captionLabel(f, ui::arrayName("Label_Alarm", i), "Alarm"), 0, 4, Qt::AlignRight);
    c.alm = ui::label(f, ui::arrayName("lb_AlmCode", i), "");
    c.alm->setAlignment(Qt::AlignCenter);
    // A fixed size keeps the layout from shifting as the alarm text changes with the ticks.
    ui::fixValueSize(c.alm, 56);
    g->addWidget(c.alm, 0, 5);

    c.slider = new QSlider(Qt::Horizontal, f);
    c.slider->setObjectName(ui::arrayName("SliderMode", i));
    // The slider's position is the 16-bit output code itself. On -10 ~ 10V a single step of 16 is
    // about 0.005 V and a page of 4096 about 1.25 V.
    c.slider->setRange(0, 65535);
    c.slider->setSingleStep(16);
    c.slider->setPageStep(4096);
    c.slider->setMinimumWidth(260);
    g->addWidget(c.slider, 1, 0, 1, 5);
    g->addWidget(ui::button(f, ui::arrayName("btnApply", i), "Apply"), 1, 5);
    // The equal stretches push the outer marks to the slider's ends and hold "50%" between them.
    auto *marks = new QHBoxLayout;
    marks->addWidget(ui::captionLabel(f, ui::arrayName("Label_Min", i), "0%"));
    marks->addStretch(1);
    marks->addWidget(ui::captionLabel(f, ui::arrayName("Label_Mid", i), "50%"));
    marks->addStretch(1);
    marks->addWidget(ui::captionLabel(f, ui::arrayName("Label_Max", i), "100%"));
    g->addLayout(marks, 2, 0, 1, 5);

    // Places a caption, a value and a unit in three columns from col on and returns the value
    // label. The unit labels are numbered over all channels: channel 2 has lbunit 2 and 6. They
    // are kept in c.unit so that showUnits can change both with the range.
    auto value = [&](int row, int col, const char *capName, const char *cap, const char *name, int unit) {
        g->addWidget(ui::captionLabel(f, ui::arrayName(capName, i), cap), row, col, Qt::AlignRight);
        auto *l = ui::label(f, ui::arrayName(name, i), "");
        ui::fixValueSize(l, 64);
        g->addWidget(l, row, col + 1);
        c.unit[static_cast<size_t>(unit)] = ui::label(f, ui::arrayName("lbunit", i + 4 * unit), "");
        ui::fixValueSize(c.unit[static_cast<size_t>(unit)], 24);
        g->addWidget(c.unit[static_cast<size_t>(unit)], row, col + 2);
        return l;
    };
    // The two groups share row 3, in columns 0-2 and 3-5.
    c.out = value(3, 0, "Label_Read", "Read :", "lb_OutValue", 0);
    c.app = value(3, 3, "Label_Appro", "Appro :", "lb_AppValue", 1);

    g->addWidget(ui::captionLabel(f, ui::arrayName("Label_Offset", i), "Offset"), 4, 0, Qt::AlignRight);
    c.offsetText = ui::textBox(f, ui::arrayName("txtOffset", i), "0");
    c.offsetText->setMaximumWidth(70);
    g->addWidget(c.offsetText, 4, 1);
    g->addWidget(ui::button(f, ui::arrayName("btnSetOffset", i), "Set"), 4, 2);
    g->addWidget(ui::button(f, ui::arrayName("btnCE", i), "Clear Error"), 4, 3, 1, 3);
    c.overRange = ui::checkBox(f, ui::arrayName("chkOverRange", i), "OverRange");
    g->addWidget(c.overRange, 5, 0, 1, 2);
    c.errorHandle = ui::checkBox(f, ui::arrayName("chkErrorHandle", i), "Error Handle");
    g->addWidget(c.errorHandle, 5, 3, 1, 3);
    return f;
}

QWidget *AoPanel::buildPid(QWidget *root)
{
    auto *f = ui::frame(root, "fmPID", "PID");
    auto *g = new QGridLayout(f);
    // Each name also gives the object name of its box, "Gain_P" making "Gain_P_Text". setPid finds
    // the boxes by these names, so a change here needs the same change there.
    const std::pair<const char *, const char *> boxes[] = {
        {"Gain_P", "0"},         {"Gain_I", "0"},       {"Gain_D", "0"},        {"Integral_Max", "100"},
        {"Integral_Min", "100"}, {"Command_Max", "10"}, {"Command_Min", "-10"}, {"Feedback_Max", "10"},
        {"Feedback_Min", "-10"}, {"CycleTime", "1"},
    };
    int k = 0;
    for (auto [name, text] : boxes) {
        // Five caption and box pairs to a row: Integral_Min (k = 4) starts at row 0, column 8, and
        // Command_Max (k = 5) at row 1, column 0.
        const int row = k / 5, col = (k % 5) * 2;
        g->addWidget(ui::captionLabel(f, QString("Label_") + name, name), row, col, Qt::AlignRight);
        auto *t = ui::textBox(f, QString(name) + "_Text", text);
        t->setMaximumWidth(70);
        g->addWidget(t, row, col + 1);
        ++k;
    }
    // The ten boxes fill rows 0 and 1, so the buttons go in row 2.
    g->addWidget(ui::button(f, "Set_PID", "Set_PID_Parameters"), 2, 0, 1, 4);
    g->addWidget(ui::captionLabel(f, "Label_PID_En", "PID_En"), 2, 4, Qt::AlignRight);
    auto *en = ui::textBox(f, "PID_En_Text", "0");
    en->setMaximumWidth(70);
    g->addWidget(en, 2, 5);
    g->addWidget(ui::button(f, "PID_Set_Source_Target_Info", "Set_PID_Source_Target_Info"), 2, 6, 1, 4);
    return f;
}

} // namespace panels::modules
