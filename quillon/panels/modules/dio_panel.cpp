/*
 * Runs the panel of a digital I/O module: loading fits the frames to the module's point counts and
 * reads its output words into the switches, then two timers poll the card while the widgets'
 * handlers write to it. cache_ keeps a port's word as last loaded or switched, and known_ tells
 * whether that word may be written back. Setting a box in code also runs its handler, so loading_
 * and restoring_ mark the moments when such a change must send nothing. Jog and handwheel exclude
 * each other, so both enables pass through mayEnable before their own call goes out.
 */
#include "dio_panel.h"

#include <QCheckBox>
#include <QComboBox>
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

namespace panels::modules {

using namespace state;

namespace {

// The two device types for which tick1 polls input words; with any other reported type the lamps
// keep their state.
constexpr int32_t kNl32R = 0x04110191, kNl64R = 0x08110191;
const QString kFilterWhy = "Filter: an integer from -32768 to 32767";

} // namespace

DioPanel::DioPanel(int card, int nodeIndex) : NodePanel("frmDio", card, nodeIndex, KindDio) {}

// Needs every widget pointer set and every named button in place, so build calls it last. The
// handlers are therefore live before onLoad fills the widgets, which is why loading needs its
// guard.
void DioPanel::connectHandlers()
{
    timer1_ = new ui::FormTimer(root(), "Timer1", 100, [this] { run([this] { tick1(); }); });
    timer2_ = new ui::FormTimer(root(), "Timer2", 50, [this] { run([this] { tick2(); }); });
    // k is captured by value, so each switch reports its own index 0-63 to outputClicked.
    for (int k = 0; k < 64; ++k)
        ui::onToggled(this, boxes_[static_cast<size_t>(k)], [this, k](bool) { outputClicked(k); });
    ui::onToggled(this, enable_, [this](bool on) { active(on); });
    ui::onToggled(this, errHandle_, [this](bool on) { errorHandle(on); });
    ui::onToggled(this, all_, [this](bool on) { outputAll(on); });
    ui::onChanged(this, filter_, [this](const QString &t) { filterChanged(t); });
    // Showing or hiding the frame changes the space the layout needs, so the window is fitted
    // again each time.
    ui::onToggled(this, mpg_, [this](bool on) {
        mpgFrame_->setVisible(on);
        fitWindow(this);
    });
    ui::onToggled(this, jog_, [this](bool on) { jogClicked(on); });
    ui::onToggled(this, wheel_, [this](bool on) { mpgClicked(on); });
    QWidget *r = root();
    auto press = [r](const char *n) { return r->findChild<QPushButton *>(n); };
    // Turns on the even switches and leaves the odd ones as they are; from a cleared panel a
    // port's word ends as 0x5555. Each switch that changes runs outputClicked, so the word is sent
    // step by step, not once at the end.
    ui::onClick(this, press("btn_Test1"), [this] {
        for (int k = 0; k < 64; k += 2)
            boxes_[static_cast<size_t>(k)]->setChecked(true);
    });
    // The odd counterpart: 0xAAAA from a cleared panel, or 0xFFFF for a port when the even
    // switches are already on.
    ui::onClick(this, press("btn_Test2"), [this] {
        for (int k = 1; k < 64; k += 2)
            boxes_[static_cast<size_t>(k)]->setChecked(true);
    });
    ui::onClick(this, press("btn_Clearall"), [this] {
        for (ui::PictureSwitch *b : boxes_)
            b->setChecked(false);
    });
}

// Order matters here: address and port counts come first because the later card calls use them,
// and timer1 starts last, when the frames, lists and labels that tick1 works with are set up.
void DioPanel::onLoad()
{
    AppState &s = app();
    support_ = counterSupport(s.CurrentCardVersion);
    card_ = static_cast<int16_t>(card());
    node_ = static_cast<int16_t>(nodeId());
    slot_ = s.CurrentSlotId;
    QWidget *r = root();
    showAddress(r, card_, node_, slot_);

    for (QGroupBox *f : inFrames_)
        f->hide();
    for (QGroupBox *f : outFrames_)
        f->hide();
    // No port counts as known until its word is read below or one of its switches is clicked, so
    // active cannot send these zeros.
    cache_.fill(0);
    known_.fill(false);

    int16_t version = 0;
    cardlib::_RVK_01_get_slave_version(card_, node_, 0, &version);
    ui::setText(r->findChild<QLabel *>("lb_sversion"), ui::plain(int64_t(version)));
    ui::setText(r->findChild<QLabel *>("lb_subversion"), readSubVersion(card_, node_));

    QString caption = "DIO";
    const int inPoints = s.PanelIoSetup[0], outPoints = s.PanelIoSetup[1];
    // A port is 16 points, a remainder is dropped and four ports is the limit: 32 points give 2
    // ports, 40 also give 2, 100 would give 6 and are cut to 4. Zero or negative counts give none,
    // and the matching block below is skipped.
    inPorts_ = inPoints > 0 ? std::min(inPoints / 16, 4) : 0;
    outPorts_ = outPoints > 0 ? std::min(outPoints / 16, 4) : 0;
    // Jog and handwheel read a module's input points: only four-port input
    // modules offer them.
    mpg_->setVisible(inPorts_ == 4);
    if (inPorts_ > 0) {
        filterLabel_->show();
        filter_->show();
        for (QWidget *w :
             {static_cast<QWidget *>(errHandle_), static_cast<QWidget *>(enable_), static_cast<QWidget *>(all_)})
            w->hide();
        caption += " " + QString::number(inPoints) + "In";
        // A filter text that is no 16-bit integer leaves the ports' filter value unsent, while the
        // filter enable still goes to each input port.
        const std::optional<int64_t> filter = ui::toWhole(filter_->text(), 16);
        for (int j = 0; j < inPorts_; ++j) {
            inFrames_[static_cast<size_t>(j)]->show();
            inFrames_[static_cast<size_t>(j)]->setTitle("Input Port: " + QString::number(j));
            if (filter)
                cardlib::_RVK_01_set_nl_input_filter(card_, node_, 0, static_cast<int16_t>(j),
                                                     static_cast<int16_t>(*filter));
            cardlib::_RVK_01_set_nl_input_filter_enable(card_, node_, 0, static_cast<int16_t>(j), 255);
        }
    }
    if (outPorts_ > 0) {
        filterLabel_->hide();
        filter_->hide();
        for (QWidget *w :
             {static_cast<QWidget *>(errHandle_), static_cast<QWidget *>(enable_), static_cast<QWidget *>(all_)})
            w->show();
        caption += " " + QString::number(outPoints) + "Out";
        // What is read is shown under the guard: the error-handle box's
        // handler would give every port one mode, and a switch would send a
        // part of its port's word. The whole word is cached and sent once.
        loading_ = true;
        bool modesRead = true;
        for (int j = 0; j < outPorts_; ++j) {
            const auto port = static_cast<int16_t>(j);
            const auto jj = static_cast<size_t>(j);
            outFrames_[jj]->show();
            outFrames_[jj]->setTitle("Output Port: " + QString::number(j));
            int16_t mode = 0;
            // One box stands for all ports: a single port with a nonzero mode checks it, even when
            // the others report 0.
            if (cardlib::_RVK_01_get_nl_output_value_error_handle(card_, node_, 0, port, &mode) != 0)
                modesRead = false;
            else if (mode != 0)
                errHandle_->setChecked(true);
            int16_t word = 0;
            // A word that could not be read is unknown, not 0: neither shown
            // nor written back, and "Active" leaves that port alone.
            known_[jj] = cardlib::_RVK_01_get_nl_output_value(card_, node_, 0, port, &word) == 0;
            markUnread(outFrames_[jj], !known_[jj], "Output word");
            if (!known_[jj])
                continue;
            // Bit i belongs to switch j * 16 + i, so word 0x0005 on port 1 turns on switches 16
            // and 18. The unsigned cast keeps bit 15 an ordinary bit when the word reads as
            // negative.
            for (int i = 0; i < 16; ++i)
                boxes_[static_cast<size_t>(j * 16 + i)]->setChecked((static_cast<uint16_t>(word) >> i) & 1);
            cache_[jj] = wordOf(boxes_, j * 16);
            cardlib::_RVK_01_set_nl_output_value(card_, node_, 0, port, cache_[jj]);
        }
        // The box is marked unread only when a read failed and no other port turned it on; one
        // port known to be on already settles what the box shows.
        markUnread(errHandle_, !modesRead && !errHandle_->isChecked(), "Error handle");
        loading_ = false;
    }
    setCaption(caption);

    const bool engineering = s.EngineeringMode != 0;
    auto_->setVisible(engineering);
    testFrame_->setVisible(engineering);
    timer2_->setEnabled(engineering);

    const int count = s.AxisNodeCount[static_cast<size_t>(card_)];
    for (QComboBox *c : axes_) {
        c->clear();
        // AxisNodes is indexed by list position first and card second. The loop stops at kNodes
        // even if the count is larger.
        for (int i = 0; i < count && i < kNodes; ++i)
            c->addItem(ui::plain(int64_t(s.AxisNodes[static_cast<size_t>(i)][static_cast<size_t>(card_)])));
        // "NULL" is the last entry and the starting choice, so each channel begins without an
        // axis; axisNode turns it into 0 and axisLabelClicked counts on its place at the end.
        c->addItem("NULL");
        c->setCurrentIndex(c->count() - 1);
    }
    pulser_->clear();
    // The entry order is part of the protocol with sendMpg, which computes the mode from the index
    // and not from the text. sendJog likewise passes the index of the jog mode list below.
    pulser_->addItems({"1", "4"});
    pulser_->setCurrentIndex(0);
    jogMode_->clear();
    jogMode_->addItems({"0", "1"});
    jogMode_->setCurrentIndex(0);
    fitWindow(this);
    timer1_->setEnabled(true);
}

// The active flag is sent as 0 whatever the "Active" box shows, so the outputs do not stay active
// through this panel once it is closed.
void DioPanel::onUnload()
{
    NodePanel::onUnload();
    cardlib::_RVK_01_set_nl_output_active(card_, node_, 0, 0);
    timer1_->setEnabled(false);
    timer2_->setEnabled(false);
}

void DioPanel::setEngineering(bool on)
{
    // Before loading there is nothing to switch; onLoad takes the engineering mode from the
    // application state itself.
    if (!isLoaded())
        return;
    auto_->setVisible(on);
    testFrame_->setVisible(on);
    timer2_->setEnabled(on);
    fitWindow(this);
}

void DioPanel::tick1()
{
    // The error counters cost a card read on each tick, so they are fetched only while the "RD"
    // frame is shown.
    if (!testFrame_->isHidden())
        counters_.read(card_, node_, 0, support_);
    int32_t v = 0;
    // A failed read leaves the last position on the label instead of showing 0.
    if (cardlib::_RVK_01_get_position(card_, node_, 0, &v) == 0)
        ui::setText(pos_, ui::plain(int64_t(v)));
    v = 0;
    if (cardlib::_RVK_01_get_servo_command(card_, node_, 0, &v) == 0)
        ui::setText(pos2_, ui::plain(int64_t(v)));
    int32_t type = 0, identity = 0;
    cardlib::_RVK_01_get_devicetype(card_, node_, 0, &type, &identity);
    if (type != kNl32R && type != kNl64R)
        return;
    for (int j = 0; j < inPorts_; ++j) {
        int16_t word = 0;
        cardlib::_RVK_01_get_nl_input_value(card_, node_, 0, static_cast<int16_t>(j), &word);
        showWord(lamps_, j * 16, word);
    }
}

void DioPanel::tick2()
{
    // The timer runs throughout engineering mode, but it touches the axes only while "Auto" is
    // checked.
    if (!auto_->isChecked())
        return;
    for (int k = 0; k < 4; ++k) {
        // Node 0 means the channel is set to "NULL"; it has no axis to ask.
        const int16_t axis = axisNode(k);
        if (!axis)
            continue;
        int32_t status = 0;
        cardlib::_RVK_01_motion_status(card_, axis, 0, &status);
        // When bit 9 is set, the alarm reset is sent between a handwheel switch-off and a new
        // enable. Both setChecked calls go through mpgClicked, so the second one reads and checks
        // all the boxes again and can be refused like a click.
        if (status & 512) {
            wheel_->setChecked(false);
            cardlib::_RVK_01_set_ralm(card_, axis, 0);
            wheel_->setChecked(true);
        }
    }
}

void DioPanel::outputClicked(int k)
{
    if (loading_)
        return;
    // The card takes whole ports, so one click sends all 16 switches: k = 37 is bit 5 of port 2,
    // and the word is gathered from switches 32-47.
    const int port = k / 16;
    const int16_t word = wordOf(boxes_, port * 16);
    cache_[static_cast<size_t>(port)] = word;
    // The word sent now defines the port, so even one that could not be read at load is from here
    // on written back by active.
    known_[static_cast<size_t>(port)] = true;
    markUnread(outFrames_[static_cast<size_t>(port)], false, {});
    cardlib::_RVK_01_set_nl_output_value(card_, node_, 0, static_cast<int16_t>(port), word);
}

void DioPanel::active(bool on)
{
    // The cached words go out before the active flag, so a port with a known word has it in place
    // when its outputs become active.
    for (int j = 0; j < outPorts_; ++j)
        if (known_[static_cast<size_t>(j)])
            cardlib::_RVK_01_set_nl_output_value(card_, node_, 0, static_cast<int16_t>(j),
                                                 cache_[static_cast<size_t>(j)]);
    cardlib::_RVK_01_set_nl_output_active(card_, node_, 0, on ? 1 : 0);
}

void DioPanel::errorHandle(bool on)
{
    if (loading_)
        return;
    markUnread(errHandle_, false, {});
    for (int j = 0; j < outPorts_; ++j)
        cardlib::_RVK_01_set_nl_output_value_error_handle(card_, node_, 0, static_cast<int16_t>(j), on ? 1 : 0);
}

void DioPanel::outputAll(bool on)
{
    // As a signed 16-bit word, -1 has all 16 bits set (0xFFFF).
    const int16_t value = on ? -1 : 0;
    for (int16_t port = 0; port < 4; ++port)
        cardlib::_RVK_01_set_nl_output_value(card_, node_, 0, port, value);
    for (int k = 0; k < 32; ++k)
        boxes_[static_cast<size_t>(k)]->setPicture(on);
}

void DioPanel::filterChanged(const QString &text)
{
    const std::optional<int64_t> v = ui::toWhole(text, 16);
    // The mark is updated on every edit, so it clears as soon as the text is valid; a bad text
    // sends nothing and the ports keep their last filter.
    markBad(filter_, !v, kFilterWhy);
    if (!v)
        return;
    for (int j = 0; j < inPorts_; ++j)
        cardlib::_RVK_01_set_nl_input_filter(card_, node_, 0, static_cast<int16_t>(j), static_cast<int16_t>(*v));
}

int16_t DioPanel::axisNode(int k) const
{
    const QString t = axes_[static_cast<size_t>(k)]->currentText();
    // QString::toInt gives 0 for text that is no number, so an empty choice also counts as no
    // axis.
    return t == "NULL" ? 0 : static_cast<int16_t>(t.toInt());
}

// Gives the channels the listed axes in order and repeats the last one when the list is short:
// with three axes the indexes become 0, 1, 2, 2.
void DioPanel::axisLabelClicked()
{
    const int count = axes_[0]->count() - 1; // the axis list without "NULL"
    if (count <= 0)
        return;
    for (int k = 0; k < 4; ++k)
        axes_[static_cast<size_t>(k)]->setCurrentIndex(std::min(k, count - 1));
}

void DioPanel::restore(QCheckBox *b, bool on)
{
    restoring_ = true;
    b->setChecked(on);
    restoring_ = false;
}

namespace {

// Reads every box into out (0 where a box holds no value of its kind) and
// returns the first box without a value, or nullptr.
template <class T, class Read>
QLineEdit *readBoxes(const std::array<QLineEdit *, 4> &boxes, std::array<T, 4> &out, Read read)
{
    QLineEdit *bad = nullptr;
    for (size_t k = 0; k < 4; ++k) {
        const auto v = read(boxes[k]->text());
        out[k] = v ? static_cast<T>(*v) : T{};
        if (!v && !bad)
            bad = boxes[k];
    }
    return bad;
}

// The width passed must match the element type that readBoxes fills, as its cast would otherwise
// cut the value.
auto intOf(int bits)
{
    return [bits](const QString &t) { return ui::toWhole(t, bits); };
}

void refuseBox(QLineEdit *box)
{
    ui::msg("Input Error: " + box->objectName() + " \"" + box->text() + "\"");
}

// The low 16 bits of an enable's result are 0 when the card took it; any
// other code is shown.
bool accepted(int16_t rc)
{
    // The unsigned cast sets the number shown: a result of -2 appears as 65534.
    const int code = static_cast<uint16_t>(rc);
    if (code != 0)
        ui::msg("Servo On or Parameter Setting First Err:" + QString::number(code));
    return code == 0;
}

} // namespace

QLineEdit *DioPanel::readJog(JogArgs &a) const
{
    for (int k = 0; k < 4; ++k)
        a.nodes[static_cast<size_t>(k)] = axisNode(k);
    // Both rows are read before either result is looked at, so the arguments are complete even
    // when a box is bad; a switch-off sends them regardless.
    QLineEdit *bad = readBoxes(speed_, a.speeds, intOf(32));
    QLineEdit *badSec = readBoxes(sec_, a.secs, [](const QString &t) { return ui::toReal(t); });
    return bad ? bad : badSec;
}

QLineEdit *DioPanel::readMpg(MpgArgs &a) const
{
    for (int k = 0; k < 4; ++k)
        a.nodes[static_cast<size_t>(k)] = axisNode(k);
    QLineEdit *bad = readBoxes(ratio_, a.ratios, intOf(32));
    QLineEdit *badSlope = readBoxes(slope_, a.slopes, intOf(32));
    QLineEdit *badDemo = readBoxes(demo_, a.demo, intOf(16));
    return bad ? bad : badSlope ? badSlope : badDemo;
}

int16_t DioPanel::sendJog(bool on, JogArgs &a)
{
    std::array<int16_t, 4> zeros{};
    return cardlib::_RVK_01_set_nl_jog_axes_enable(card_, node_, 0, a.nodes.data(), zeros.data(), on ? 1 : 0,
                                                   static_cast<int16_t>(jogMode_->currentIndex()), a.speeds.data(),
                                                   a.secs.data());
}

int16_t DioPanel::sendMpg(bool on, MpgArgs &a)
{
    std::array<int16_t, 4> zeros{};
    // Maps list index 0 to mode 1 and index 1 to mode 4, the same numbers the list shows.
    const auto mode = static_cast<int16_t>(3 * pulser_->currentIndex() + 1);
    return cardlib::_RVK_01_set_nl_mpg_axes_enable2(card_, node_, 0, a.nodes.data(), zeros.data(), on ? 1 : 0, mode,
                                                    a.ratios.data(), a.slopes.data(), a.demo.data());
}

// An enable reads every box before anything is sent: a box that holds no
// number refuses it, with no call, and both functions stay as they were.
// Then the other function goes off first; when the card refuses that, this
// one is not enabled either. A switch-off needs none of the boxes' values
// and is always sent.
bool DioPanel::mayEnable(QCheckBox *box, QLineEdit *bad, QCheckBox *other)
{
    if (bad) {
        // The click has already checked the box, so a refusal must uncheck it, and without the
        // handler, which would send a switch-off.
        restore(box, false);
        refuseBox(bad);
        return false;
    }
    if (!other->isChecked())
        return true;
    // Unchecked silently because the switch-off is sent right below, where its result can be
    // tested; the handler would send a second one.
    restore(other, false);
    bool off = false;
    if (other == wheel_) {
        MpgArgs a;
        readMpg(a);
        off = accepted(sendMpg(false, a));
    } else {
        JogArgs a;
        readJog(a);
        off = accepted(sendJog(false, a));
    }
    if (!off) {
        // The card kept the other function running, so both boxes go back to what they showed
        // before the click.
        restore(other, true);
        restore(box, false);
    }
    return off;
}

void DioPanel::jogClicked(bool on)
{
    if (restoring_)
        return;
    JogArgs a;
    QLineEdit *bad = readJog(a);
    // Only an enable can be stopped here; with on false the bad box is ignored and the call always
    // follows.
    if (on && !mayEnable(jog_, bad, wheel_))
        return;
    accepted(sendJog(on, a));
}

void DioPanel::mpgClicked(bool on)
{
    if (restoring_)
        return;
    MpgArgs a;
    QLineEdit *bad = readMpg(a);
    if (on && !mayEnable(wheel_, bad, jog_))
        return;
    accepted(sendMpg(on, a));
}

} // namespace panels::modules
