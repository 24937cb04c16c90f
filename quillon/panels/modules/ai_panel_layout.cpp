// frm4AI's controls: the module's identity on top; at the left the frame
// chooser with its four channel frames, the conversion rate, the range read
// back and the calibration; at the right the trend with its scales, pause and
// measurement; the engineering "Fr Error" frame at the bottom.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ai_panel.h"
#include "ai_panel_scale.h"
#include "ui/controls.h"
#include "ui/form_timer.h"

namespace panels::modules {

namespace {

constexpr int kPictureWidth = 600, kPictureHeight = 400;

// Starts white, the colour channelToggled also gives an unticked channel. The fixed size keeps the
// empty label from collapsing.
QLabel *lamp(QWidget *parent, const QString &name)
{
    auto *l = ui::valueLabel(parent, name);
    l->setFixedSize(16, 16);
    l->setFrameShape(QFrame::Box);
    ui::setBackground(l, Qt::white);
    return l;
}

} // namespace

// Creates the controls with empty lists; onLoad fills them and decides what is visible.
// connectHandlers comes last because it uses the pointers that the build methods store, and a
// control created after it would still be null there.
void AiPanel::build(QWidget *root)
{
    auto *v = new QVBoxLayout(root);
    // Holds the root at its size hint, so it shrinks or grows when the error frame is hidden or
    // shown, and fitWindow can then follow.
    v->setSizeConstraint(QLayout::SetFixedSize);
    v->addWidget(moduleHead(root));
    auto *mid = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(buildChannels(root));
    left->addWidget(buildRegulate(root));
    left->addStretch(1);
    mid->addLayout(left);
    mid->addWidget(buildTrend(root), 1);
    v->addLayout(mid);
    errorFrame_ = ui::frame(root, "frmError", "Fr Error");
    auto *counters = new QWidget(errorFrame_);
    (new QHBoxLayout(errorFrame_))->addWidget(counters);
    counters_.build(counters);
    v->addWidget(errorFrame_);
    connectHandlers();
}

QWidget *AiPanel::buildChannels(QWidget *root)
{
    auto *box = new QWidget(root);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    frameType_ = ui::comboBox(box, "cbo_FrameType");
    v->addWidget(frameType_);

    // The four frames share one place; the chooser shows one of them.
    auto *stack = new QGridLayout;
    // The order is shared with the entries onLoad puts in the chooser and with the index
    // frameTypeChosen compares: 0 Select, 1 Mode, 2 Data, 3 Avg. Moving a name here means moving
    // the entry there and the grids[] and frames_[] numbers below.
    const char *names[] = {"Frame_Select", "Frame_Mode", "Frame_Data", "Frame_Avg"};
    const char *captions[] = {"Select", "Mode", "Data", "AVG"};
    std::array<QGridLayout *, 4> grids{};
    for (size_t k = 0; k < 4; ++k) {
        frames_[k] = ui::frame(box, names[k], captions[k]);
        grids[k] = new QGridLayout(frames_[k]);
        stack->addWidget(frames_[k], 0, 0, Qt::AlignTop);
    }
    // Channel i takes row i in each of the four grids, which leaves row 4 free for the Total
    // controls.
    for (int i = 0; i < 4; ++i) {
        const auto k = static_cast<size_t>(i);
        const QString ch = "CH " + QString::number(i);
        channel_[k] = ui::checkBox(frames_[0], ui::arrayName("chkChannel", i), i == 0 ? ch + ' ' : ch);
        lamp_[k] = lamp(frames_[0], ui::arrayName("lbl_ReguNum", i));
        grids[0]->addWidget(channel_[k], i, 0);
        grids[0]->addWidget(lamp_[k], i, 1);

        grids[1]->addWidget(ui::captionLabel(frames_[1], ui::arrayName("lblModeCh", i), ch), i, 0);
        mode_[k] = ui::comboBox(frames_[1], ui::arrayName("Cbo_Mode", i));
        grids[1]->addWidget(mode_[k], i, 1);

        grids[2]->addWidget(ui::captionLabel(frames_[2], ui::arrayName("lblDataCh", i), ch), i, 0);
        data_[k] = ui::label(frames_[2], ui::arrayName("lbl_ChanData", i), "0");
        data_[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        data_[k]->setFrameShape(QFrame::Panel);
        data_[k]->setFrameShadow(QFrame::Sunken);
        // A fixed width keeps the frame still while the number changes its length.
        ui::fixValueSize(data_[k], 80);
        grids[2]->addWidget(data_[k], i, 1);
        unit_[k] = ui::label(frames_[2], ui::arrayName("lblUnit", i), "V");
        ui::fixValueSize(unit_[k], 24);
        grids[2]->addWidget(unit_[k], i, 2);

        grids[3]->addWidget(ui::captionLabel(frames_[3], ui::arrayName("lblAvgCh", i), ch), i, 0);
        avg_[k] = ui::comboBox(frames_[3], ui::arrayName("cbo_avg", i));
        grids[3]->addWidget(avg_[k], i, 1);
    }
    // Total gets a row in the Select, Mode and Avg frames only, as the Data frame has nothing to
    // set.
    total_ = ui::checkBox(frames_[0], "chkTotal", "Total");
    grids[0]->addWidget(total_, 4, 0);
    grids[1]->addWidget(ui::captionLabel(frames_[1], "lblTotalMode", "Total"), 4, 0);
    totalMode_ = ui::comboBox(frames_[1], "cbo_TotalMode");
    grids[1]->addWidget(totalMode_, 4, 1);
    grids[3]->addWidget(ui::captionLabel(frames_[3], "lblTotalAvg", "Total"), 4, 0);
    totalAvg_ = ui::comboBox(frames_[3], "cbo_totalavg");
    grids[3]->addWidget(totalAvg_, 4, 1);
    // Room for the widest list texts before they are filled at load.
    for (QComboBox *c :
         {mode_[0], mode_[1], mode_[2], mode_[3], totalMode_, avg_[0], avg_[1], avg_[2], avg_[3], totalAvg_})
        c->setMinimumContentsLength(10);
    // The shared place keeps the size of the largest frame.
    QSize most;
    for (QGroupBox *f : frames_)
        most = most.expandedTo(f->sizeHint());
    for (QGroupBox *f : frames_)
        f->setMinimumSize(most);
    v->addLayout(stack);

    auto *rate = ui::frame(box, "Frame_CTime", "Conversion Time( -3 dB)");
    auto *rh = new QHBoxLayout(rate);
    rate_ = ui::comboBox(rate, "cbo_CTime");
    rate_->setMinimumContentsLength(8);
    rh->addWidget(rate_, 1);
    rh->addWidget(ui::captionLabel(rate, "lblHz", "Hz"));
    v->addWidget(rate);

    auto *ranges = ui::frame(box, "Frame_OutRange", "Range");
    auto *rg = new QGridLayout(ranges);
    for (int i = 0; i < 4; ++i) {
        auto *l = ui::valueLabel(ranges, ui::arrayName("AD_OutRange0", i), "AD_Output_Range" + QString::number(i));
        adRange_[static_cast<size_t>(i)] = l;
        // The width is measured while the label still holds its long initial text and is then
        // frozen, so a shorter text shown later does not move the neighbouring columns.
        ui::fixValueSize(l, l->sizeHint().width());
        // Two channels share a row, each with a caption and a value column. For CH 3, i / 2 gives
        // row 1, the caption goes to column 2 * 1 = 2 and the value to column 3.
        rg->addWidget(ui::captionLabel(ranges, ui::arrayName("lblRangeCh", i), "CH " + QString::number(i)), i / 2,
                      2 * (i % 2));
        rg->addWidget(l, i / 2, 2 * (i % 2) + 1);
    }
    v->addWidget(ranges);
    return box;
}

// Builds the picture with the lines that lie on it, then the scale controls, and the measuring row
// underneath. The lines are created once here; later code only moves, colours, shows or hides
// them.
QWidget *AiPanel::buildTrend(QWidget *root)
{
    auto *box = new QWidget(root);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    pic_ = new ui::PictureArea(box, "PicData");
    pic_->setFixedSize(kPictureWidth, kPictureHeight);
    pic_->setCursor(Qt::CrossCursor);
    v->addWidget(pic_);
    // These two form the crosshair: pointerMoved draws measX_ as the vertical line at the pointer
    // and measY_ as the horizontal one.
    measX_ = pic_->addLine("Line_Measx");
    measY_ = pic_->addLine("Line_Measy");
    measX_->setColor(QColor(200, 200, 200));
    measY_->setColor(QColor(200, 200, 200));
    // Two lines per channel, the diagonals of its cross: channel k owns marks_[2k] and marks_[2k +
    // 1], so channel 2 has 4 and 5. resetMarkers and measureChannelChosen rely on this by dividing
    // the index by 2.
    for (int k = 0; k < 8; ++k)
        marks_[static_cast<size_t>(k)] = pic_->addLine(ui::arrayName("Line_45", k));

    auto *controls = new QHBoxLayout;
    // Builds one minus, value, plus group. The label and the button array are references to
    // members, so each call fills col_ and colButtons_ or row0_ and rowButtons_ directly.
    auto scaleGroup = [&](const char *frameName, const char *caption, const char *button, QLabel *&value,
                          const char *valueName, const char *unit, std::array<QPushButton *, 2> &buttons) {
        auto *f = ui::frame(box, frameName, caption);
        auto *h = new QHBoxLayout(f);
        // Index 0 is "+" and index 1 is "-", as connectHandlers expects when it ties them to steps
        // of 1 and -1. The order on screen is the reverse and comes from the addWidget calls
        // below.
        buttons[1] = ui::button(f, ui::arrayName(button, 1), "-");
        buttons[0] = ui::button(f, ui::arrayName(button, 0), "+");
        value = ui::label(f, valueName, "");
        value->setAlignment(Qt::AlignCenter);
        ui::fixValueSize(value, 44);
        for (QPushButton *b : buttons)
            b->setFixedWidth(28);
        h->addWidget(buttons[1]);
        h->addWidget(value);
        h->addWidget(buttons[0]);
        h->addWidget(ui::captionLabel(f, QString(frameName) + "Unit", unit));
        controls->addWidget(f);
    };
    scaleGroup("Frame_Column", "Column", "btnColumn", col_, "lbl_col", "ms", colButtons_);
    scaleGroup("Frame_Row", "Row", "btnRow", row0_, "lbl_row_0", "V / mA", rowButtons_);
    auto *right = new QVBoxLayout;
    clear_ = ui::button(box, "btnClear", "Clear All");
    pause_ = ui::checkBox(box, "chk_pause", "pause");
    right->addWidget(clear_);
    right->addWidget(pause_);
    controls->addLayout(right);
    controls->addStretch(1);
    v->addLayout(controls);
    v->addWidget(buildGauge(box));
    return box;
}

// Stacks the two measuring frames in one grid cell and puts the buttons that switch between them
// alongside. Nothing is hidden here: onLoad hides frames and buttons, and pauseToggled brings them
// in.
QWidget *AiPanel::buildGauge(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    // "Gauge" and "Gap" take turns in one place.
    auto *place = new QGridLayout;
    h->addLayout(place);
    // Both frames: a list beside a value in V / mA and one in ms, each
    // with its caption.
    auto measureFrame = [box, place](const char *frameName, const char *caption, const char *listName,
                                     const char *prefix, QComboBox *&list, QLabel *&v, QLabel *&ms) {
        // The list and both labels come in as references to the member pointers, so one call sets
        // up a whole frame's members.
        auto *f = ui::frame(box, frameName, caption);
        auto *g = new QGridLayout(f);
        list = ui::comboBox(f, listName);
        list->setMinimumContentsLength(10);
        g->addWidget(list, 0, 0, 2, 1, Qt::AlignVCenter);
        const QString p = QString::fromLatin1(prefix);
        // Pairs each name part with the address of the member it fills. With prefix "Mea", row 0
        // creates lbl_MeaV and stores it in meaV_, and row 1 creates lbl_MeaMs and stores it in
        // meaMs_.
        const std::pair<const char *, QLabel **> values[] = {{"V", &v}, {"Ms", &ms}};
        for (int row = 0; row < 2; ++row) {
            const QString unit = QString::fromLatin1(values[row].first);
            g->addWidget(ui::captionLabel(f, "lbl" + p + unit + "Cap", row == 0 ? "V / mA" : "ms"), row, 1);
            auto *l = ui::label(f, "lbl_" + p + unit, "0");
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // pointerMoved rewrites these values as the pointer moves; the fixed width stops the
            // frame from resizing with them.
            ui::fixValueSize(l, 90);
            g->addWidget(l, row, 2);
            *values[row].second = l;
        }
        // Both frames land in cell 0,0, so showGap and showGauge hide one before they show the
        // other.
        place->addWidget(f, 0, 0, Qt::AlignLeft | Qt::AlignTop);
        return f;
    };
    mea_ = measureFrame("Frame_Mea", "Gauge", "cbo_MeaChan", "Mea", meaChan_, meaV_, meaMs_);
    gapFrame_ = measureFrame("Frame_Gap", "Gap", "cbo_Gap", "Gap", gap_, gapV_, gapMs_);

    // While measuring, only the button of the frame not on show is visible: with "Gauge" open,
    // poGap_ is offered, and the other way round.
    auto *buttons = new QVBoxLayout;
    poGauge_ = ui::button(box, "btn_POGauge", "Gauge");
    poGap_ = ui::button(box, "btn_POGap", "Gap");
    buttons->addWidget(poGauge_);
    buttons->addWidget(poGap_);
    buttons->addStretch(1);
    h->addLayout(buttons);
    h->addStretch(1);
    // The measuring row keeps its height whether or not a frame shows.
    box->setMinimumHeight(std::max(mea_->sizeHint().height(), gapFrame_->sizeHint().height()));
    return box;
}

// Places the check box and both calibration buttons; onLoad then hides Zero and Full, so a freshly
// loaded panel offers only the check box.
QWidget *AiPanel::buildRegulate(QWidget *root)
{
    auto *f = ui::frame(root, "Frame2", "Regulate");
    auto *h = new QHBoxLayout(f);
    startReg_ = ui::checkBox(f, "chk_StartReg", "Regulate");
    zero_ = ui::button(f, "btn_ZeroR", "Zero");
    full_ = ui::button(f, "btn_FullR", "Full");
    h->addWidget(startReg_);
    h->addWidget(zero_);
    h->addWidget(full_);
    h->addStretch(1);
    return f;
}

// Ties each control to its handler once, when the form is built. The signals that choose() raises
// during onLoad depend on these connections to reach the module.
void AiPanel::connectHandlers()
{
    // The 5 is the interval in milliseconds. Ticks and pointer moves are passed through run()
    // here, whereas the other connections hand the form to a ui helper.
    timer1_ = new ui::FormTimer(root(), "Timer1", 5, [this] { run([this] { tick(); }); });
    ui::onChanged(this, frameType_, [this](int i) { frameTypeChosen(i); });
    for (int i = 0; i < 4; ++i) {
        const auto k = static_cast<size_t>(i);
        // The channel number is captured by value, since the loop variable is gone by the time a
        // handler runs.
        ui::onToggled(this, channel_[k], [this, i](bool on) { channelToggled(i, on); });
        ui::onChanged(this, mode_[k], [this, i](int code) { rangeChosen(i, code); });
        ui::onChanged(this, avg_[k], [this, i](int code) { averageChosen(i, code); });
    }
    // setChecked signals only a change, so just the channels that differ run channelToggled: with
    // CH 1 already ticked, ticking Total sends three enable calls. The link goes one way; toggling
    // a single channel leaves Total as it is.
    ui::onToggled(this, total_, [this](bool on) {
        for (QCheckBox *c : channel_)
            c->setChecked(on);
    });
    // These two work through the channels' own lists, so the module is written by the per-channel
    // handlers. A later choice for one channel does not alter the Total list.
    ui::onChanged(this, totalMode_, [this](int code) { totalRangeChosen(code); });
    ui::onChanged(this, totalAvg_, [this](int code) { totalAverageChosen(code); });
    ui::onChanged(this, rate_, [this](int code) { rateChosen(code); });
    ui::onClick(this, colButtons_[0], [this] { stepColumn(1); });
    ui::onClick(this, colButtons_[1], [this] { stepColumn(-1); });
    ui::onClick(this, rowButtons_[0], [this] { stepRow(1); });
    ui::onClick(this, rowButtons_[1], [this] { stepRow(-1); });
    ui::onClick(this, clear_, [this] { clearAll(); });
    ui::onToggled(this, pause_, [this](bool on) { pauseToggled(on); });
    // Connected for the panel's whole life; pointerMoved itself returns unless pause is ticked and
    // a snapshot has been taken.
    pic_->onPointerMove([this](QPointF p, Qt::MouseButtons) { run([this, p] { pointerMoved(p); }); });
    ui::onChanged(this, meaChan_, [this](int i) { measureChannelChosen(i); });
    ui::onChanged(this, gap_, [this](int i) { gapChosen(i); });
    ui::onClick(this, poGap_, [this] { showGap(); });
    ui::onClick(this, poGauge_, [this] { showGauge(); });
    ui::onToggled(this, startReg_, [this](bool on) { regulateToggled(on); });
    // One method serves both buttons: false asks for the zero calibration, true for full scale.
    ui::onClick(this, zero_, [this] { regulate(false); });
    ui::onClick(this, full_, [this] { regulate(true); });
}

} // namespace panels::modules
