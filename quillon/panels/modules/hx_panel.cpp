/*
 * Shows the digital modules behind one coupler as up to four input and four output frames. build
 * lays out all eight at fixed places and connects the handlers; onLoad then reads mode, output
 * words, sockets and module counts from the coupler, hides the unused frames and closes the gaps.
 * loaded_ is 0 until that is done, which keeps the switches from writing while they are being
 * filled. After that the timer runs tick for the lamps and counters, and a click sends all four
 * output words.
 */
#include "hx_panel.h"

#include <algorithm>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "cardlib_calls.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/form_timer.h"
#include "ui/lamp.h"
#include "ui/numtext.h"
#include "ui/picture_switch.h"
#include "ui/units.h"

namespace panels::modules {

using namespace state;

namespace {

// Design layout in twips: the head, four input frames, four output frames,
// then "Fr Error".
constexpr int kWidth = 9600, kHeadTwips = 1320, kErrorTwips = 2160;
// The design leaves room for all eight module frames: 1320 + 8 x 1080 puts the error frame at
// 9960, and its 2160 make the full height 12120. onLoad subtracts from both values, so they must
// stay the unshrunk ones.
constexpr int kModulesTop = kHeadTwips, kErrorTop = kModulesTop + 8 * HxPanel::kFrameTwips;
constexpr int kDesignHeight = kErrorTop + kErrorTwips;

// Requests sub-index 0 of an object, waits 2 ms, then fetches the answer. The four words start at
// 0, so a fetch that writes nothing yields zeros, which onLoad takes as no modules.
std::array<int16_t, 4> readObject(int16_t card, int16_t node, int16_t index)
{
    std::array<int16_t, 4> d{};
    int16_t type = 0, length = 0;
    int32_t value = 0;
    cardlib::_RVK_01_send_message(card, node, 0, index, 0, 0x40, 0, 0, 0, 0);
    ui::sleepMs(2);
    cardlib::_RVK_01_get_message(card, node, 0, index, 0, &type, &value, &length, &d[0], &d[1], &d[2], &d[3]);
    return d;
}

// Module 2w in the low nibble of word w, module 2w+1 in the next.
int socketOf(const std::array<int16_t, 4> &words, int first, int k)
{
    // first picks the pair of words for the kind: 0 for outputs, 2 for inputs. With 0x0021 in the
    // word, k = 0 gives 1 and k = 1 gives (33 - 1) / 16 = 2; the high byte is ignored. The cast to
    // unsigned keeps % from giving negative results.
    const int w = static_cast<uint16_t>(words[static_cast<size_t>(first + k / 2)]);
    return k % 2 == 0 ? w % 16 : (w % 256 - w % 16) / 16;
}

} // namespace

HxPanel::HxPanel(int card, int nodeIndex) : NodePanel("frmHXIO", card, nodeIndex, KindHX1SR) {}

void HxPanel::build(QWidget *root)
{
    auto *id = ui::frame(root, "Frame1", "ID");
    id->setGeometry(ui::px(120), ui::px(60), ui::px(4200), ui::px(600));
    const char *idNames[] = {"lb_CardNo", "lb_NodeID", "lb_SlotID"};
    for (int i = 0; i < 3; ++i)
        ui::valueLabel(id, idNames[i])->setGeometry(ui::px(240 + i * 1320), ui::px(240), ui::px(1200), ui::px(300));
    ui::captionLabel(root, "Label1", "Version")->setGeometry(ui::px(4500), ui::px(120), ui::px(900), ui::px(300));
    ui::valueLabel(root, "lb_sversion")->setGeometry(ui::px(5400), ui::px(120), ui::px(900), ui::px(300));
    ui::valueLabel(root, "lbSubVersion")->setGeometry(ui::px(6300), ui::px(120), ui::px(900), ui::px(300));
    active_ = ui::checkBox(root, "chkOutputEnable", "Active");
    active_->setGeometry(ui::px(120), ui::px(780), ui::px(1200), ui::px(360));
    errHandle_ = ui::checkBox(root, "chkOutputErrorHandle", "Error handle");
    errHandle_->setGeometry(ui::px(1440), ui::px(780), ui::px(1800), ui::px(360));
    filterLabel_ = ui::captionLabel(root, "Label2", "Filter");
    filterLabel_->setGeometry(ui::px(4500), ui::px(780), ui::px(700), ui::px(300));
    filter_ = ui::textBox(root, "txt_filter", "");
    filter_->setGeometry(ui::px(5250), ui::px(780), ui::px(1200), ui::px(300));
    set_ = ui::button(root, "cmd_set", "Set");
    set_->setGeometry(ui::px(6600), ui::px(740), ui::px(900), ui::px(380));
    // Frame k owns slots k x 16 to k x 16 + 15 of lamps_ and boxes_, so frame 2 fills 32 to 47,
    // while PerFrame labels its points from 0 again.
    for (int k = 0; k < 4; ++k) {
        const auto i = static_cast<size_t>(k);
        inFrames_[i] =
            inputFrame(root, ui::arrayName("fmDInput", k), "Input", k * 16, lamps_, "X", PointNames::PerFrame);
        inFrames_[i]->setGeometry(ui::px(120), ui::px(kModulesTop + k * kFrameTwips), ui::px(kWidth - 240),
                                  ui::px(kFrameTwips));
        outFrames_[i] =
            outputFrame(root, ui::arrayName("fmDOutput", k), "Output", k * 16, boxes_, "Y", PointNames::PerFrame);
        outFrames_[i]->setGeometry(ui::px(120), ui::px(kModulesTop + (4 + k) * kFrameTwips), ui::px(kWidth - 240),
                                   ui::px(kFrameTwips));
    }
    frError_ = ui::frame(root, "Fr_Error", "Fr Error");
    frError_->setGeometry(ui::px(120), ui::px(kErrorTop), ui::px(kWidth - 240), ui::px(kErrorTwips));
    counters_.build(frError_);
    root->setFixedSize(ui::px(kWidth), ui::px(kDesignHeight));

    timer1_ = new ui::FormTimer(root, "Timer1", 20, [this] { run([this] { tick(); }); });
    for (ui::PictureSwitch *b : boxes_)
        ui::onToggled(this, b, [this](bool) { outputClicked(); });
    ui::onToggled(this, active_,
                  [this](bool on) { cardlib::_RVK_01_set_nl_output_active(card_, node_, 0, on ? 1 : 0); });
    ui::onToggled(this, errHandle_, [this](bool on) {
        // Loading shows port 0's mode; only a click gives it to every port.
        if (loaded_ != 1)
            return;
        markUnread(errHandle_, false, {});
        for (int16_t p = 0; p < 4; ++p) {
            cardlib::_RVK_01_set_nl_output_value_error_handle(card_, node_, 0, p, on ? 1 : 0);
            ui::sleepMs(1);
        }
    });
    ui::onClick(this, set_, [this] { setFilter(); });
}

void HxPanel::onLoad()
{
    AppState &s = app();
    // Must be cleared before any box or switch is set below: their handlers write to the coupler
    // once it is 1.
    loaded_ = 0;
    card_ = static_cast<int16_t>(card());
    node_ = static_cast<int16_t>(nodeId());
    slot_ = s.CurrentSlotId;
    support_ = counterSupport(s.CurrentCardVersion);
    QWidget *r = root();
    showAddress(r, card_, node_, slot_);

    int16_t version = 0;
    cardlib::_RVK_01_get_slave_version(card_, node_, 0, &version);
    ui::setText(r->findChild<QLabel *>("lb_sversion"), ui::plain(int64_t(version)));
    ui::sleepMs(2);
    ui::setText(r->findChild<QLabel *>("lbSubVersion"), readSubVersion(card_, node_));

    // The -1 becomes 65535 in the unsigned compare, so a call that reports success without storing
    // a mode still counts as unread, as does any mode other than 0 or 1.
    int16_t mode = -1;
    const bool modeRead = cardlib::_RVK_01_get_nl_output_value_error_handle(card_, node_, 0, 0, &mode) == 0 &&
                          static_cast<uint16_t>(mode) <= 1;
    ui::sleepMs(1);
    markUnread(errHandle_, !modeRead, "Error handle");
    if (modeRead)
        errHandle_->setChecked(mode == 1);

    for (int16_t k = 0; k < 4; ++k) {
        int16_t word = 0;
        // A word that could not be read is unknown, not 0: it is not written back.
        const bool read = cardlib::_RVK_01_get_nl_output_value(card_, node_, 0, k, &word) == 0;
        markUnread(outFrames_[static_cast<size_t>(k)], !read, "Output word");
        if (!read)
            continue;
        cardlib::_RVK_01_set_nl_output_value(card_, node_, 0, k, word);
        ui::sleepMs(1);
        // Each changed switch calls outputClicked, which returns while loaded_ is 0; otherwise
        // words from half-filled switches would go out.
        for (int j = 0; j < 16; ++j)
            boxes_[static_cast<size_t>(k * 16 + j)]->setChecked((static_cast<uint16_t>(word) >> j) & 1);
    }

    const std::array<int16_t, 4> sockets = readObject(card_, node_, 0x623F);
    ui::sleepMs(1);
    const std::array<int16_t, 4> counts = readObject(card_, node_, 0x623D);
    ui::sleepMs(2);
    // The counts index four frames of each kind: a coupler reporting more,
    // or a negative count, would address frames that do not exist.
    nOut_ = std::clamp<int>(counts[0], 0, 4);
    nIn_ = std::clamp<int>(counts[2], 0, 4);

    for (int k = 0; k < 4; ++k) {
        QGroupBox *f = outFrames_[static_cast<size_t>(k)];
        f->setVisible(k < nOut_);
        // 4320 is four input frames, so the expression comes down to kModulesTop + (nIn_ + k) x
        // 1080: with two input modules, output frame 0 moves to 3480, right below them. It starts
        // from the design position, not the current one, so a second load does not shift the frame
        // again.
        f->move(f->x(), ui::px(kModulesTop + (4 + k) * kFrameTwips - (4320 - nIn_ * kFrameTwips)));
        if (k < nOut_)
            f->setTitle("Output HXCSocketID:" + QString::number(socketOf(sockets, 0, k)));
    }
    active_->setVisible(nOut_ > 0);
    errHandle_->setVisible(nOut_ > 0);
    for (int k = 0; k < 4; ++k) {
        QGroupBox *f = inFrames_[static_cast<size_t>(k)];
        f->setVisible(k < nIn_);
        if (k >= nIn_)
            continue;
        cardlib::_RVK_01_set_nl_input_filter_enable(card_, node_, 0, static_cast<int16_t>(k), 1);
        f->setTitle("Input HXCSocketID:" + QString::number(socketOf(sockets, 2, k)));
    }
    for (QWidget *w :
         {static_cast<QWidget *>(filterLabel_), static_cast<QWidget *>(filter_), static_cast<QWidget *>(set_)})
        w->setVisible(nIn_ > 0);

    // With two input modules and one output module, (8 - 3) x 1080 = 5400 twips are given up, and
    // the error frame moves from 9960 to 4560.
    shrunk_ = (8 - nIn_ - nOut_) * kFrameTwips;
    frError_->move(frError_->x(), ui::px(kErrorTop - shrunk_));
    const bool engineering = s.EngineeringMode != 0;
    frError_->setVisible(engineering);
    if (!engineering)
        shrunk_ += kErrorTwips;
    r->setFixedSize(ui::px(kWidth), ui::px(kDesignHeight - shrunk_));
    fitWindow(this);

    loaded_ = 1;
    timer1_->setEnabled(true);
}

void HxPanel::onUnload()
{
    NodePanel::onUnload();
    timer1_->setEnabled(false);
}

void HxPanel::outputClicked()
{
    if (loaded_ != 1)
        return;
    // Whichever switch changed, all four words are rebuilt from the switches and sent, so each
    // frame loses its unread mark.
    for (int16_t p = 0; p < 4; ++p) {
        markUnread(outFrames_[static_cast<size_t>(p)], false, {});
        cardlib::_RVK_01_set_nl_output_value(card_, node_, 0, p, wordOf(boxes_, p * 16));
        ui::sleepMs(1);
    }
}

void HxPanel::setFilter()
{
    if (filter_->text().isEmpty())
        return;
    // The value has to fit 16 bits, which makes the narrowing cast below lossless. Text that does
    // not qualify sends nothing.
    const std::optional<int64_t> v = ui::toWhole(filter_->text(), 16);
    if (!v) {
        ui::msg("Input Error!");
        return;
    }
    for (int16_t p = 0; p < 4; ++p)
        cardlib::_RVK_01_set_nl_input_filter(card_, node_, 0, p, static_cast<int16_t>(*v));
}

void HxPanel::tick()
{
    for (int16_t p = 0; p < 4; ++p) {
        int16_t word = 0;
        // A module that does not answer keeps its lamps.
        if (cardlib::_RVK_01_get_nl_input_value(card_, node_, 0, p, &word) == 0)
            showWord(lamps_, p * 16, word);
    }
    // isHidden looks at the frame's own flag, which onLoad sets from the engineering mode, so no
    // counters are read for a hidden frame. Without support the Channel and Tx boxes show 0.
    if (!frError_->isHidden())
        // The Rx counter is read on every card.
        counters_.read(card_, node_, slot_, support_, ErrorCounters::Channel | ErrorCounters::Tx);
}

} // namespace panels::modules
