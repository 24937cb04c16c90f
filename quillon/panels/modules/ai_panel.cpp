/*
 * Loads the panel from the module's own settings and sends each later selection back to the
 * module. onLoad reads a code over the bus and passes it to choose(), whose index signal runs the
 * same handler as a user's click, so loading also writes the code back. The handlers ignore a
 * negative index, which is how a list without a choice looks. card_, node_ and slot_ are set at
 * load and address the calls from then on, and codes_ keeps the range code of each channel.
 */
#include "ai_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalBlocker>

#include "ai_panel_scale.h"
#include "cardlib_calls.h"
#include "ui/controls.h"
#include "ui/form_timer.h"
#include "ui/numtext.h"

namespace panels::modules {

using namespace state;

namespace {

// Fills a list without choosing an entry, as a freshly filled list is.
void fill(QComboBox *c, const QStringList &items)
{
    // Adding items to an empty combo box makes Qt select entry 0 and signal it. Unblocked, that
    // signal would reach a handler and write code 0 to the module before its real setting was
    // read.
    const QSignalBlocker quiet(c);
    c->clear();
    c->addItems(items);
    c->setCurrentIndex(-1);
}

// Chooses an entry as a user's choice would, even the one already chosen:
// choosing applies it to the module again.
void choose(QComboBox *c, int index)
{
    // setCurrentIndex signals only a change, so choosing the same entry again needs the signal
    // sent by hand. An index of -1 is left to setCurrentIndex, and the handlers drop it.
    if (c->currentIndex() == index && index >= 0)
        emit c->currentIndexChanged(index);
    else
        c->setCurrentIndex(index);
}

} // namespace

AiPanel::AiPanel(int card, int nodeIndex) : NodePanel("frm4AI", card, nodeIndex, Kind4AI)
{
    setCaption("4AI");
}

std::unique_ptr<ui::Form> AiPanel::make(const QString &, int card, int nodeIndex)
{
    return std::make_unique<AiPanel>(card, nodeIndex);
}

void AiPanel::onLoad()
{
    AppState &s = app();
    timer1_->setEnabled(false);
    firstTick_ = true;
    frozen_ = false;
    tickCount_ = 0;
    snap_ = Snapshot();
    recorded_.clear();
    shown_.fill(0);
    card_ = static_cast<int16_t>(card());
    node_ = static_cast<int16_t>(nodeId());
    slot_ = s.CurrentSlotId;
    QWidget *r = root();
    showAddress(r, card_, node_, slot_);
    // True outside 96 to 126: versions 95 and 127 set it, while 96 and 126 do not.
    variant_ = s.CurrentCardVersion < 96 || s.CurrentCardVersion > 126;

    fill(frameType_, {"Select", "Mode", "Data", "Avg"});
    choose(frameType_, 0);

    int16_t version = 0;
    cardlib::_RVK_01_get_slave_version(card_, node_, 0, &version);
    ui::setText(r->findChild<QLabel *>("lbVersion"), ui::plain(int64_t(version)));
    ui::sleepMs(2);
    ui::setText(r->findChild<QLabel *>("lbSubVersion"), readSubVersion(card_, node_));

    pic_->setBackColor(Qt::black);
    pic_->setScale(0, 0, 1000, 1000);
    pic_->clear();

    // Choosing a code read here applies it again; a code that could not be
    // read is neither chosen nor applied, so no guess reaches the module.
    fill(rate_, ai::rateTexts());
    int16_t code = 0;
    // A return of 0 counts as a successful read. Only then is the code chosen; otherwise the list
    // stays at -1 and is marked.
    const bool rateRead = cardlib::_RVK_01_get_4ai_conversion_time(card_, node_, 0, &code) == 0;
    markUnread(rate_, !rateRead, "Conversion time");
    if (rateRead)
        choose(rate_, code);
    for (int i = 0; i < 4; ++i) {
        const auto k = static_cast<size_t>(i);
        const auto ch = static_cast<int16_t>(i);
        const QString channel = " of CH " + QString::number(i);
        fill(mode_[k], ai::rangeTexts());
        fill(avg_[k], ai::averageTexts());
        ui::sleepMs(1);
        code = 0;
        const bool rangeRead = cardlib::_RVK_01_get_4ai_input_range(card_, node_, 0, ch, &code) == 0;
        markUnread(mode_[k], !rangeRead, "Range" + channel);
        codes_[k] = 0;
        if (rangeRead) {
            choose(mode_[k], code);
            // A code beyond the list's entries leaves the box without a choice, so rangeChosen
            // would not store it. This line keeps the code that was read in either case.
            codes_[k] = code;
        }
        code = 0;
        const bool averageRead = cardlib::_RVK_01_get_4ai_average_mode(card_, node_, 0, ch, &code) == 0;
        markUnread(avg_[k], !averageRead, "Averaging" + channel);
        if (averageRead)
            choose(avg_[k], code);
    }
    // The two Total lists are filled but left without a choice, because choosing there would
    // overwrite the settings just read for the four channels.
    fill(totalMode_, ai::rangeTexts());
    fill(totalAvg_, ai::averageTexts());

    column_ = 1; // 100 ms per column
    row_ = 3;    // 2 V or mA per row
    showScale();
    // The sample count follows from the column scale, so column_ must be set first. Each buffer
    // gets n_ + 1 values because both edges of the trend count: pointerMoved indexes from 0 up to
    // and including n.
    n_ = ai::samplesFor(msPerColumn());
    for (std::vector<double> &v : samples_)
        v.assign(static_cast<size_t>(n_ + 1), 0.0);

    for (QWidget *w : std::initializer_list<QWidget *>{mea_, gapFrame_, poGauge_, poGap_, zero_, full_})
        w->hide();
    frames_[0]->show();
    frames_[1]->hide();
    frames_[2]->hide();
    timer1_->setEnabled(true);
    errorFrame_->setVisible(s.EngineeringMode != 0);
    // The layout has to take in the error frame's new visibility before the window is fitted to
    // it.
    root()->layout()->activate();
    fitWindow(this);
}

void AiPanel::onUnload()
{
    NodePanel::onUnload();
    timer1_->setEnabled(false);
}

void AiPanel::setEngineering(bool on)
{
    // A call before loading can be dropped, since onLoad reads EngineeringMode itself.
    if (!isLoaded())
        return;
    errorFrame_->setVisible(on);
    root()->layout()->activate();
    fitWindow(this);
}

// Shows the frame whose number equals the list index; an index of -1 hides all four.
void AiPanel::frameTypeChosen(int index)
{
    for (int k = 0; k < 4; ++k)
        frames_[static_cast<size_t>(k)]->setVisible(k == index);
}

void AiPanel::channelToggled(int channel, bool on)
{
    const auto k = static_cast<size_t>(channel);
    ui::setBackground(lamp_[k], on ? ai::channelColor(channel) : QColor(255, 255, 255));
    cardlib::_RVK_01_set_4ai_input_enable(card_, node_, slot_, static_cast<int16_t>(channel), on ? 1 : 0);
}

void AiPanel::rangeChosen(int channel, int code)
{
    if (code < 0)
        return;
    const auto k = static_cast<size_t>(channel);
    // The timer stays off from the write until codes_ is updated, so no tick can meet the new
    // range with the old code.
    timer1_->setEnabled(false);
    markUnread(mode_[k], false, {});
    ui::setText(unit_[k], code == 5 ? "mA" : "V");
    cardlib::_RVK_01_set_4ai_input_range(card_, node_, 0, static_cast<int16_t>(channel), static_cast<int16_t>(code));
    ui::sleepMs(10);
    drawBackground();
    codes_[k] = static_cast<int16_t>(code);
    timer1_->setEnabled(true);
}

void AiPanel::averageChosen(int channel, int code)
{
    if (code < 0)
        return;
    timer1_->setEnabled(false);
    markUnread(avg_[static_cast<size_t>(channel)], false, {});
    cardlib::_RVK_01_set_4ai_average_mode(card_, node_, 0, static_cast<int16_t>(channel), static_cast<int16_t>(code));
    drawBackground();
    timer1_->setEnabled(true);
}

void AiPanel::rateChosen(int code)
{
    if (code < 0)
        return;
    timer1_->setEnabled(false);
    markUnread(rate_, false, {});
    cardlib::_RVK_01_set_4ai_conversion_time(card_, node_, 0, static_cast<int16_t>(code));
    ui::sleepMs(20);
    drawBackground();
    timer1_->setEnabled(true);
}

void AiPanel::totalRangeChosen(int code)
{
    if (code < 0)
        return;
    // Each choose() runs rangeChosen, with its own write and 10 ms wait, so one Total choice takes
    // at least 40 ms. Channels already on this range are written again too.
    for (size_t k = 0; k < 4; ++k) {
        choose(mode_[k], code);
        codes_[k] = static_cast<int16_t>(code);
    }
}

void AiPanel::totalAverageChosen(int code)
{
    if (code < 0)
        return;
    for (QComboBox *c : avg_)
        choose(c, code);
}

} // namespace panels::modules
