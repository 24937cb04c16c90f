// The compare window's controls: names, captions and their places.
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

#include "n750_compare.h"
#include "n750_compare_direction.h"
#include "ui/controls.h"
#include "ui/form_timer.h"
#include "ui/option_group.h"

namespace panels::secondcard {

namespace {

// Each list needs as many captions as the button array it is passed with, for example four for
// source_.
const char *const kChannels[] = {"Channel 0", "Channel 1"};
const char *const kSources[] = {"Axis 0", "Axis 1", "Axis 2", "Axis 3"};
const char *const kOutputs[] = {"3.3V CMOS", "Source Axis DO 24V", "Axis 4 DIR or PLS(RS422)",
                                "Axis 4 DIR/ PLS(RS422)"};
const char *const kWidths[] = {"1.26us", "2.54us", "3.82us", "5.1us"};

} // namespace

// Creates the card list and the option buttons. The list stays empty and the stored settings
// unshown until onLoad() fills them in.
QWidget *N750Compare::buildOptions(QWidget *root)
{
    auto *w = new QWidget(root);
    auto *g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);

    auto *card = new QHBoxLayout;
    cardList_ = ui::comboBox(w, "cbo_DDCardNo");
    cardList_->setMinimumWidth(120);
    card->addWidget(cardList_);
    card->addStretch(1);
    g->addLayout(card, 0, 0, 1, 2);

    g->addWidget(ui::optionFrame(w, "fr_channel", "Compare Channel", "op_channel", kChannels, channel_), 1, 0);
    g->addWidget(ui::optionFrame(w, "fr_src_axis", "Compare Source", "Op_src_axis", kSources, source_), 1, 1);
    g->addWidget(ui::optionFrame(w, "fr_out_sel", "Output Select", "op_out_sel", kOutputs, output_), 2, 0);

    QGroupBox *width = ui::optionFrame(w, "fr_pulse_width", "Pulse Width", "op_pulse_eidth", kWidths, width_);
    pw_ = ui::textBox(width, "tx_pw", "0");
    pw_->setMaximumWidth(80);
    // Index 4, the number of width buttons, puts the code box behind the first four items of the
    // frame's layout. The cast is unchecked, so it holds only while optionFrame() gives the frame
    // a QVBoxLayout.
    static_cast<QVBoxLayout *>(width->layout())->insertWidget(static_cast<int>(width_.size()), pw_);
    g->addWidget(width, 2, 1);
    return w;
}

QWidget *N750Compare::buildOperate(QWidget *root)
{
    auto *f = ui::frame(root, "fr_operate", "Operate");
    auto *g = new QGridLayout(f);

    QLabel *left = ui::captionLabel(f, "Label1", "Start Position");
    QLabel *right = ui::captionLabel(f, "Label2", "End Position");
    start_ = ui::textBox(f, "txt_start_pos", "0");
    end_ = ui::textBox(f, "txt_end_pos", "0");
    interval_ = ui::textBox(f, "txt_Interval", "0");
    g->addWidget(left, 0, 0);
    g->addWidget(ui::captionLabel(f, "lb_interval", "Interval"), 0, 1);
    g->addWidget(right, 0, 2);
    g->addWidget(start_, 1, 0);
    g->addWidget(interval_, 1, 1);
    g->addWidget(end_, 1, 2);
    // Both labels must exist by now: the constructor calls setForward(true), which writes their
    // captions at once.
    direction_ = new CompareDirection(f, left, right);
    g->addWidget(direction_, 2, 0, 1, 3);

    // connectHandlers() finds these buttons by their object names, so a name changed here must
    // change there too.
    g->addWidget(ui::button(f, "Command1", "<<<Set "), 3, 0);
    g->addWidget(ui::button(f, "cmd_valsetfwd", "Set >>>"), 3, 2);
    g->addWidget(ui::button(f, "cmd_oneshut", "shot"), 4, 0);
    g->addWidget(ui::button(f, "Command4", "Disable"), 4, 1);
    gpio_ = ui::checkBox(f, "ck_gpio", "GPIO");
    g->addWidget(gpio_, 4, 2);

    // The mode label reads like a button: a click steps to the next mode.
    mode_ = ui::valueLabel(f, "Label5", kModes[0]);
    // The text of this label is also the selected mode: stepMode() and start() compare it with
    // kModes, so it must hold one of those captions unaltered.
    mode_->setFrameShape(QFrame::Panel);
    mode_->setFrameShadow(QFrame::Raised);
    mode_->setAlignment(Qt::AlignCenter);
    mode_->setCursor(Qt::PointingHandCursor);
    // Reserves room for the longest of the four captions, so stepping through the modes doesn't
    // shift the grid.
    mode_->setMinimumWidth(mode_->fontMetrics().horizontalAdvance("High Speed Compare Count") + 16);
    mode_->setToolTip("Click for the next compare mode");
    count_ = ui::valueLabel(f, "lb_cmp_cnt", "0");
    count_->setFrameShape(QFrame::Panel);
    count_->setFrameShadow(QFrame::Sunken);
    count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui::fixValueSize(count_, 110);
    g->addWidget(mode_, 5, 0, 1, 2);
    g->addWidget(count_, 5, 2);
    return f;
}

void N750Compare::build(QWidget *root)
{
    auto *v = new QVBoxLayout(root);
    v->addWidget(buildOptions(root));
    v->addWidget(buildOperate(root));
    v->addStretch(1);
    timer1_ = new ui::FormTimer(root, "Timer1", 100, [this] { tick(); });
    // Comes last because it connects the control pointers that the two builders have set, and
    // looks up buttons they created.
    connectHandlers();
}

} // namespace panels::secondcard
