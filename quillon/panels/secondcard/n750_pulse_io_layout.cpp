// The pulse dialog's controls: names, captions and their places.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "n750_pulse_io.h"
#include "ui/controls.h"
#include "ui/form_timer.h"
#include "ui/option_group.h"
#include "ui/user_slider.h"

namespace panels::secondcard {

namespace {

// The order of these four lists matters: the position of a caption is the option number that the
// tables hold and the card receives, so reordering the texts would change what a stored setting
// means. The seventh caption, for example, is output mode 6.
const char *const kOutModes[] = {"OUT/DIR -- OUT is falling edge, DIR+ is high level",
                                 "OUT/DIR -- OUT is rising edge, DIR+ is high level",
                                 "OUT/DIR -- OUT is falling edge, DIR+ is low level",
                                 "OUT/DIR -- OUT is rising edge, DIR+ is low level",
                                 "CW/CCW Falling edge",
                                 "CW/CCW Rising edge",
                                 "AB Phase A",
                                 "AB Phase B"};
const char *const kSources[] = {"Encoder (External )", "Pulse Output (Interal)"};
const char *const kInModes[] = {"1X A/B Phase", "2X A/B Phase", "4X A/B Phase"};
const char *const kInDirs[] = {"Do Not Inverse Direction", "Inverse the Direction"};

} // namespace

QWidget *N750PulseIo::buildOutput(QWidget *root)
{
    auto *f = ui::frame(root, "fr_pulse_out", "Pulse Output Mode");
    auto *g = new QGridLayout(f);
    // The mode list takes both rows of the left column; pulse width and gear stack beside it on
    // the right.
    g->addWidget(ui::optionFrame(f, "fr_pls_mode", "Pulse  Mode", "Option1", kOutModes, outMode_), 0, 0, 2, 1);

    auto *width = ui::frame(f, "fr_pls_width", "Pulse Width");
    auto *w = new QGridLayout(width);
    slider_ = new ui::UserSlider(width, "Slider1");
    // These bounds are the only check on the width before it is stored and sent.
    slider_->setRange(0, 31);
    slider_->setPageStep(5);
    slider_->setSingleStep(1);
    slider_->setTickPosition(QSlider::TicksBelow);
    slider_->setTickInterval(5);
    slider_->setMinimumWidth(180);
    fast_ = ui::checkBox(width, "ckFastMode", "FastMode");
    // Starts as "102.40KHz", the text for width 0 without fast mode, until the first refresh.
    rate_ = ui::valueLabel(width, "Label3", rateText(0, false));
    rate_->setFrameShape(QFrame::Panel);
    rate_->setFrameShadow(QFrame::Sunken);
    rate_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Sized for more digits than the largest value, "1638.38KHz", needs, so moving the slider does
    // not shift the layout.
    ui::fixValueSize(rate_, rate_->fontMetrics().horizontalAdvance("00000.00KHz") + 12);
    w->addWidget(slider_, 0, 0, 1, 2);
    w->addWidget(fast_, 1, 0);
    w->addWidget(rate_, 1, 1, Qt::AlignRight);
    g->addWidget(width, 0, 1);

    auto *gear = ui::frame(f, "fr_gear", "Gear");
    auto *r = new QGridLayout(gear);
    // Both gear boxes start at 1, a pair that gearEdited would accept; showGear later puts in the
    // axis's stored pair.
    numerator_ = ui::textBox(gear, "Text4", "1");
    denominator_ = ui::textBox(gear, "Text5", "1");
    r->addWidget(ui::captionLabel(gear, "lb_numerator", "numerator"), 0, 0);
    r->addWidget(numerator_, 0, 1);
    r->addWidget(ui::captionLabel(gear, "lb_denominator", "denominator"), 1, 0);
    r->addWidget(denominator_, 1, 1);
    g->addWidget(gear, 1, 1);
    return f;
}

QWidget *N750PulseIo::buildInput(QWidget *root)
{
    auto *f = ui::frame(root, "fr_pulse_in", "Pulse Input (Feedback Counter)");
    auto *g = new QGridLayout(f);
    QGroupBox *source = ui::optionFrame(f, "fr_source", "Source", "Option2", kSources, source_);
    auto *ratio = new QHBoxLayout;
    ratio->addWidget(ui::captionLabel(source, "lb_move_ratio", "Move Ratio (Feedback/Command) ="));
    ratio_ = ui::textBox(source, "Text3", "1");
    ratio_->setMaximumWidth(90);
    ratio->addWidget(ratio_);
    // The cast is unchecked and relies on ui::optionFrame giving its group a QVBoxLayout. The
    // ratio row then sits below the source options, inside the same frame.
    static_cast<QVBoxLayout *>(source->layout())->addLayout(ratio);
    g->addWidget(source, 0, 0, 2, 1);
    g->addWidget(ui::optionFrame(f, "fr_in_mode", "Mode", "Option3", kInModes, inMode_), 0, 1);
    g->addWidget(ui::optionFrame(f, "fr_in_logic", "Logic", "Option4", kInDirs, inDir_), 1, 1);
    return f;
}

QWidget *N750PulseIo::buildButtons(QWidget *root)
{
    auto *w = new QWidget(root);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    // The stretch factor gives spare width to the navigation part, which keeps the button at the
    // right.
    l->addWidget(buildNavigation(w), 1);
    l->addWidget(ui::button(w, "Command6", "Apply to other axes of this card"));
    return w;
}

void N750PulseIo::build(QWidget *root)
{
    auto *v = new QVBoxLayout(root);
    v->addWidget(buildOutput(root));
    v->addWidget(buildInput(root));
    v->addWidget(buildButtons(root));
    v->addStretch(1);
    // The timer only refreshes the axis text; onLoad enables it once the axis is set.
    timer_ = new ui::FormTimer(root, "Timer1", 10, [this] { showAxisText(); });
    // Connecting comes last because the handlers need every control to exist, and so the starting
    // texts set above reach no handler.
    connectHandlers();
}

} // namespace panels::secondcard
