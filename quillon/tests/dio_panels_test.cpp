// The J904 digital-I/O card's three panels against the real digital-I/O
// library and the in-process bench: outputs and inputs, the handwheel, the
// interrupt inputs with the program's interrupt routine, two cards.
#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "cardlib_calls.h"
#include "panels/dio/tallix_interrupt_panel.h"
#include "panels/dio/tallix_mpg_panel.h"
#include "panels/dio/tallix_panel.h"
#include "ui/controls.h"
#include "ui/form_timer.h"
#include "ui/lamp.h"
#include "ui/picture_switch.h"
#include "ui/units.h"
#include "window_fixture.h"

using panels::dio::TallixInterruptPanel;
using panels::dio::TallixMpgPanel;
using panels::dio::TallixPanel;
using shell::app;

namespace {

// Cards with outputs 0..7 wired to inputs 0..7, as the default bench has them.
std::string dioBench(int cards)
{
    // Card i gets instance i, card number i and hardware id 0xA5C3 + i. The id is written in
    // decimal, so card 0 has 42435, which the panel shows as A5C3.
    std::string dio;
    for (int i = 0; i < cards; ++i) {
        // The separator goes before every entry but the first, because JSON allows no trailing
        // comma.
        dio += std::string(i ? ", " : "") + "{\"instance\": " + std::to_string(i) +
               ", \"card_no\": " + std::to_string(i) + ", \"hardware_id\": " + std::to_string(0xA5C3 + i) +
               ", \"fpga_version\": 200, \"wiring\": [";
        for (int k = 0; k < 8; ++k)
            dio += std::string(k ? ", " : "") + "{\"from\": \"out" + std::to_string(k) + "\", \"to\": \"in" +
                   std::to_string(k) + "\"}";
        dio += "]}";
    }
    // One motion card is on the bench whatever the number of digital-I/O cards.
    return "{\"motion_cards\": [" + motionCard(0, 100) + "], \"second_cards\": [], \"dio_cards\": [" + dio + "]}";
}

// On the main panel red is an active input and dark red an idle one. On the two sub-panels white
// is the idle colour.
const QColor kRed(255, 0, 0), kDarkRed(128, 0, 0), kWhite(255, 255, 255), kGreen(0, 255, 0), kCyan(0, 255, 255);

QColor lamp(ui::Form *f, const QString &name)
{
    // A null control gives an invalid colour, which equals none of the constants above, so the
    // comparison fails instead of the test crashing.
    ui::Lamp *l = f->ctl<ui::Lamp>(name);
    return l ? l->color() : QColor();
}

QString text(ui::Form *f, const QString &name)
{
    // The placeholder makes a null label fail its comparison with a readable text.
    QLabel *l = f->ctl<QLabel>(name);
    return l ? l->text() : QString("<none>");
}

// A number after " field " in the card's dio show line.
uint64_t shown(WindowFixture &f, int instance, const std::string &field)
{
    // Finds the card's "instance N " first and then the first " field " after it, so the value
    // comes from that card and not from one listed earlier. The blank after the number keeps
    // instance 1 from matching instance 10.
    const std::string out = f.bench.control({"dio", "show"});
    const std::string head = "instance " + std::to_string(instance) + " ";
    const size_t line = out.find(head);
    const size_t at = out.find(" " + field + " ", line);
    // The offset skips the name and the blank on each side of it: 7 + 2 = 9 characters for
    // "outputs". Base 0 lets stoull take both decimal and 0x numbers.
    return std::stoull(out.substr(at + field.size() + 2), nullptr, 0);
}

// The fixture is owned here and the panel is only borrowed from it, so an Opened has to stay in
// scope for as long as its panel is used. The unique_ptr also lets the whole be returned by value.
struct Opened {
    std::unique_ptr<WindowFixture> f;
    TallixPanel *main = nullptr;
};

// Searches the cards and opens card N's main panel from the tree.
Opened open(int cards, int card = 0)
{
    // The search has to come before the click, since it puts the card's entry into the tree. The
    // panel is then looked up by kind and card number.
    Opened o;
    o.f = std::make_unique<WindowFixture>(dioBench(cards));
    o.f->w->searchCard();
    o.f->click(QString("J904 CardID %1").arg(card));
    o.main = dynamic_cast<TallixPanel *>(ui::Form::find("frm_TALLIX", card));
    // Drops the calls made by the search and by loading the panel, so that tests see only what
    // they cause themselves.
    o.f->bench.clear();
    return o;
}

template <class P> P *subPanel(TallixPanel *main, const char *button, const char *kind)
{
    // Presses the button that opens the sub-panel and looks it up under the main panel's card
    // number, not the card selected in the tree. Callers name P themselves, as it cannot be
    // deduced from the arguments.
    main->ctl<QPushButton>(button)->click();
    auto *p = dynamic_cast<P *>(ui::Form::find(kind, main->cardNo()));
    // A form that is found but not loaded counts as a failure and gives null, which callers check
    // with QVERIFY.
    return p && p->isLoaded() ? p : nullptr;
}

} // namespace

// Each test builds its own bench and window. Lamps and labels follow the card only when a timer
// runs, so the tests call fire() on it by hand and check right after, without waiting for the
// interval.
class DioPanelsTest : public QObject {
    Q_OBJECT
  private slots:
    void mainPanelLoadsTheOutputsWithoutWriting();
    void switchWritesAllFourPortsAndLightsItsLamp();
    void outputAllRepaintsAndKeepsTheSwitches();
    void errorHandleAndIdentity();
    void lampsFollowTheInputs();
    void accessibleNamesAndValues();
    void mpgSetChoosesTheMode_data();
    void mpgSetChoosesTheMode();
    void softAxesTakeOnlyWholeNumbers_data();
    void softAxesTakeOnlyWholeNumbers();
    void counterCountsAndClears();
    void mpgLampsInBothModes();
    void unloadEndsSoftMode();
    void mpgSetOffEndsEitherMode_data();
    void mpgSetOffEndsEitherMode();
    void interruptSetSendsFactorAndMask();
    void triggerCountsReset();
    void callbackCountsEdgesAndStaysLinked();
    void callbackCountsWrapAndShowUnsigned();
    void subPanelsStayOnTheirCard();
};

void DioPanelsTest::mainPanelLoadsTheOutputsWithoutWriting()
{
    // The helper open() does not fit here, because the outputs must be set after the search and
    // before the panel loads.
    WindowFixture f(dioBench(1));
    f.w->searchCard();
    // The library's open clears the outputs (error handle 0): set them after.
    ui::runAction([] {
        // Port and bit together give the switch number, 8 * port + bit. Value 0x08 on port 0 is
        // switch 3, and 0x02 on port 2 is 2 * 8 + 1 = 17.
        cardlib::_TALLIX_set_output(0, 0, 0x08);
        cardlib::_TALLIX_set_output(0, 2, 0x02);
    });
    // The card's own write count is kept as a second witness next to the recorded calls: neither
    // may change while the panel loads.
    const uint64_t writes = shown(f, 0, "writes");
    f.bench.clear();
    f.click("J904 CardID 0");
    auto *p = dynamic_cast<TallixPanel *>(ui::Form::find("frm_TALLIX", 0));
    QVERIFY(p && p->isLoaded());
    QCOMPARE(p->caption(), QString("J904 Card No: 0"));
    for (int k = 0; k < 32; ++k) {
        auto *s = p->ctl<ui::PictureSwitch>(ui::arrayName("Check1", k));
        QCOMPARE(s->isChecked(), k == 3 || k == 17);
        // The picture is a state of its own beside the checked state, so both are compared.
        QCOMPARE(s->pictureOn(), k == 3 || k == 17);
    }
    QVERIFY(f.bench.callsOf("_TALLIX_set_output").isEmpty());
    QCOMPARE(shown(f, 0, "writes"), writes);
    QCOMPARE(p->timer1()->interval(), 20);
    QVERIFY(p->timer1()->isEnabled());
    auto *timer2 = p->root()->findChild<ui::FormTimer *>("Timer2");
    QCOMPARE(timer2->interval(), 50);
    // The second timer has an interval but stays off after loading. Only the first one refreshes
    // the panel.
    QVERIFY(!timer2->isEnabled());
}

void DioPanelsTest::switchWritesAllFourPortsAndLightsItsLamp()
{
    Opened o = open(1);
    ui::runAction([] { cardlib::_TALLIX_set_output(0, 1, 0x80); }); // output 15, not from a switch
    o.f->bench.clear();
    // A real mouse click goes through the widget's event handling, which click() would bypass.
    QTest::mouseClick(o.main->ctl<ui::PictureSwitch>("Check1_5"), Qt::LeftButton);
    // All four ports from the switches: output 15 goes off again.
    QCOMPARE(o.f->bench.callsOf("_TALLIX_set_output"),
             (QStringList{"_TALLIX_set_output(CardNo=0, Port=0, Value=32) = 0",
                          "_TALLIX_set_output(CardNo=0, Port=1, Value=0) = 0",
                          "_TALLIX_set_output(CardNo=0, Port=2, Value=0) = 0",
                          "_TALLIX_set_output(CardNo=0, Port=3, Value=0) = 0"}));
    // Switch 5 is bit 5 of port 0, so 1 << 5 = 32 = 0x20 is all that remains.
    QCOMPARE(shown(*o.f, 0, "outputs"), uint64_t(0x20));
    // The lamps show inputs, not outputs. Lamp 5 lights because the bench wires output 5 to input
    // 5.
    o.main->timer1()->fire();
    for (int k = 0; k < 8; ++k)
        QCOMPARE(lamp(o.main, ui::arrayName("Shape2", k)), k == 5 ? kRed : kDarkRed);
}

void DioPanelsTest::outputAllRepaintsAndKeepsTheSwitches()
{
    Opened o = open(1);
    auto *all = o.main->ctl<QCheckBox>("GPIO_Output_All");
    auto sw = [&](int k) { return o.main->ctl<ui::PictureSwitch>(ui::arrayName("Check1", k)); };
    // One switch is on beforehand, so that the state of the switches can be told from the pictures
    // that "all" repaints.
    sw(3)->click();
    o.f->bench.clear();
    all->click();
    QCOMPARE(o.f->bench.callsOf("_TALLIX_set_output").size(), 4);
    for (const QString &c : o.f->bench.callsOf("_TALLIX_set_output"))
        QVERIFY2(c.contains("Value=255"), qPrintable(c));
    // 255 on four ports sets all 32 bits, though only switch 3 is checked.
    QCOMPARE(shown(*o.f, 0, "outputs"), uint64_t(0xFFFFFFFF));
    for (int k = 0; k < 32; ++k) {
        QCOMPARE(sw(k)->isChecked(), k == 3);
        QVERIFY(sw(k)->pictureOn());
    }
    o.f->bench.clear();
    all->click();
    for (const QString &c : o.f->bench.callsOf("_TALLIX_set_output"))
        QVERIFY2(c.contains("Value=0)"), qPrintable(c));
    QCOMPARE(shown(*o.f, 0, "outputs"), uint64_t(0));
    // With everything off, switch 3 stays checked while its picture is off: the two may differ
    // until the next switch click.
    QVERIFY(sw(3)->isChecked() && !sw(3)->pictureOn());
    // The next click writes from the switches again, and every picture shows
    // its switch's state once more (after all off and after all on).
    sw(9)->click();
    // Switches 3 and 9 give 0x0008 + 0x0200 = 0x0208. Switch 3 is back on because its checked
    // state was never lost.
    QCOMPARE(shown(*o.f, 0, "outputs"), uint64_t(0x0208));
    for (int k = 0; k < 32; ++k)
        QCOMPARE(sw(k)->pictureOn(), k == 3 || k == 9);
    // This click turns "all" on again. The next one unchecks switch 9, and the write takes only
    // the switches into account, so just bit 3 remains.
    all->click();
    sw(9)->click();
    QCOMPARE(shown(*o.f, 0, "outputs"), uint64_t(0x0008));
    for (int k = 0; k < 32; ++k)
        QCOMPARE(sw(k)->pictureOn(), k == 3);
}

void DioPanelsTest::errorHandleAndIdentity()
{
    Opened o = open(1);
    auto *check2 = o.main->ctl<QCheckBox>("Check2");
    QVERIFY(!check2->isChecked());
    check2->click();
    QCOMPARE(o.f->bench.callsOf("_TALLIX_set_output_error_handle"),
             QStringList{"_TALLIX_set_output_error_handle(CardNo=0, Flag=1) = 0"});
    // A new load shows the card's flag and writes nothing.
    o.main->unload();
    o.f->bench.clear();
    // The pointer o.main is used again after the unload, so the test relies on the click loading
    // the same form object.
    o.f->click("J904 CardID 0");
    QVERIFY(o.main->ctl<QCheckBox>("Check2")->isChecked());
    QVERIFY(o.f->bench.callsOf("_TALLIX_set_output_error_handle").isEmpty());

    // The identity labels are checked after a timer run. The hardware id is shown in hex without a
    // prefix, the version in decimal.
    o.main->timer1()->fire();
    QCOMPARE(text(o.main, "HardwareIDLabel"), QString("A5C3"));
    QCOMPARE(text(o.main, "FPGAVerLabel"), QString("200"));
    QCOMPARE(text(o.main, "lb_CardNo"), QString("0"));
}

void DioPanelsTest::lampsFollowTheInputs()
{
    Opened o = open(1);
    o.f->bench.control({"dio", "in", "0", "0x80010100"}); // inputs 8, 16, 31 (0..7 follow the wiring)
    o.main->timer1()->fire();
    // Inputs 0 to 7 are expected dark because no output is on to drive them through the wiring.
    for (int k = 0; k < 32; ++k)
        QCOMPARE(lamp(o.main, ui::arrayName("Shape2", k)), k == 8 || k == 16 || k == 31 ? kRed : kDarkRed);
    // Clears the inputs again, to show that a lamp also goes out and does not latch.
    o.f->bench.control({"dio", "in", "0", "0"});
    o.main->timer1()->fire();
    QCOMPARE(lamp(o.main, "Shape2_8"), kDarkRed);
}

void DioPanelsTest::accessibleNamesAndValues()
{
    Opened o = open(1);
    // Output 2 drives input 2, so after the timer run lamp 2 is lit and lamp 3 is not. The
    // descriptions checked below are the names of those two colours.
    o.main->ctl<ui::PictureSwitch>("Check1_2")->click();
    o.main->timer1()->fire();
    auto acc = [](QObject *w, QAccessible::Text t) { return QAccessible::queryAccessibleInterface(w)->text(t); };
    // Labels carry their control name as accessible name, so the shown value has to be reached
    // through the text interface. A label without one gives the placeholder and fails.
    auto valueText = [](QObject *w) {
        QAccessibleTextInterface *t = QAccessible::queryAccessibleInterface(w)->textInterface();
        return t ? t->text(0, t->characterCount()) : QString("<no text interface>");
    };
    QWidget *sw = o.main->ctl<QWidget>("Check1_2");
    QCOMPARE(acc(sw, QAccessible::Name), QString("Check1_2"));
    QCOMPARE(acc(sw, QAccessible::Description), QString("on"));
    QCOMPARE(acc(o.main->ctl<QWidget>("Check1_4"), QAccessible::Description), QString("off"));
    QCOMPARE(acc(o.main->ctl<QWidget>("Shape2_2"), QAccessible::Description), QString("#ff0000"));
    QCOMPARE(acc(o.main->ctl<QWidget>("Shape2_3"), QAccessible::Description), QString("#800000"));

    auto *mpg = subPanel<TallixMpgPanel>(o.main, "MPG_Command", "frm_TALLIX_MPG");
    auto *irq = subPanel<TallixInterruptPanel>(o.main, "Interrupt_Command", "frm_TALLIX_Interrupt");
    QVERIFY(mpg && irq);
    // One timer run fills the labels and lamps of each sub-panel before they are read.
    mpg->timer1()->fire();
    irq->timer1()->fire();
    QCOMPARE(acc(mpg->ctl<QWidget>("Shape4_1"), QAccessible::Description), QString("#ffffff"));
    QCOMPARE(acc(mpg->ctl<QWidget>("Shape3_0"), QAccessible::Name), QString("Shape3_0"));
    const QList<QPair<ui::Form *, QString>> values = {
        {o.main, "HardwareIDLabel"}, {o.main, "FPGAVerLabel"}, {mpg, "Counter_Label"},   {mpg, "TotalAxis_Label"},
        {irq, "Int_cnt_lb_1"},       {irq, "Event_lb_2"},      {irq, "Int_Factor_lb_3"}, {irq, "Callback_Cnt_lb_0"}};
    for (const auto &[form, name] : values) {
        QLabel *l = form->ctl<QLabel>(name);
        QVERIFY2(l, qPrintable(name));
        QCOMPARE(acc(l, QAccessible::Name), name);
        QCOMPARE(valueText(l), l->text());
    }
}

void DioPanelsTest::mpgSetChoosesTheMode_data()
{
    // The routine is the one expected when "MPG Set" is ticked. Unticking is the same call in both
    // rows.
    QTest::addColumn<bool>("soft");
    QTest::addColumn<QString>("routine");
    QTest::newRow("hardware") << false << "_TALLIX_set_mpg_enable";
    QTest::newRow("soft") << true << "_TALLIX_set_mpg_soft_enable";
}

void DioPanelsTest::mpgSetChoosesTheMode()
{
    QFETCH(bool, soft);
    QFETCH(QString, routine);
    Opened o = open(1);
    auto *p = subPanel<TallixMpgPanel>(o.main, "MPG_Command", "frm_TALLIX_MPG");
    QVERIFY(p);
    QCOMPARE(p->timer1()->interval(), 50);
    QVERIFY(p->timer1()->isEnabled());
    // The mode has to be chosen first, because "SoftEnable" is looked at when "MPG Set" is ticked.
    p->ctl<QCheckBox>("SoftEnable_Check")->setChecked(soft);
    auto *set = p->ctl<QCheckBox>("MPG_Set_Check");
    o.f->bench.clear();
    // The first click switches the handwheel on, the second off. The whole call list is compared,
    // so an extra call would fail too.
    set->click();
    set->click();
    // Switching off is the hardware disable in either mode: it ends both.
    QCOMPARE(o.f->bench.calls(),
             (QStringList{routine + "(CardNo=0, Enable=1) = 0", "_TALLIX_set_mpg_enable(CardNo=0, Enable=0) = 0"}));
}

void DioPanelsTest::softAxesTakeOnlyWholeNumbers_data()
{
    // An empty call means that the entry must not reach the library at all.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("call");
    QTest::newRow("4") << "4"
                       << "_TALLIX_set_mpg_soft_axes(CardNo=0, Axes=4) = 0";
    QTest::newRow("blanks") << " 7 "
                            << "_TALLIX_set_mpg_soft_axes(CardNo=0, Axes=7) = 0";
    // The panel checks only that the entry is a whole number that fits. Whether the axis count is
    // allowed is left to the library, which answers 11 with code 14.
    QTest::newRow("11: the library refuses") << "11"
                                             << "_TALLIX_set_mpg_soft_axes(CardNo=0, Axes=11) = 14";
    QTest::newRow("65535") << "65535"
                           << "_TALLIX_set_mpg_soft_axes(CardNo=0, Axes=65535) = 14";
    // 65535 is the largest 16-bit value and is still passed on. One more does not fit, and cutting
    // it to 16 bits would send 0, so nothing is sent.
    QTest::newRow("65536") << "65536"
                           << "";
    QTest::newRow("negative") << "-1"
                              << "";
    QTest::newRow("fraction") << "2.5"
                              << "";
    QTest::newRow("text") << "4x"
                          << "";
    QTest::newRow("empty") << ""
                           << "";
}

void DioPanelsTest::softAxesTakeOnlyWholeNumbers()
{
    QFETCH(QString, entry);
    QFETCH(QString, call);
    Opened o = open(1);
    auto *p = subPanel<TallixMpgPanel>(o.main, "MPG_Command", "frm_TALLIX_MPG");
    QVERIFY(p);
    // The box starts with 10, so an entry that was ignored would show up as a call with Axes=10.
    QCOMPARE(p->ctl<QLineEdit>("SelectAxis_Text")->text(), QString("10"));
    p->ctl<QLineEdit>("SelectAxis_Text")->setText(entry);
    o.f->bench.clear();
    p->ctl<QPushButton>("SelectAxis_Command")->click();
    QCOMPARE(o.f->bench.callsOf("_TALLIX_set_mpg_soft_axes"), call.isEmpty() ? QStringList{} : QStringList{call});
}

void DioPanelsTest::counterCountsAndClears()
{
    Opened o = open(1);
    auto *p = subPanel<TallixMpgPanel>(o.main, "MPG_Command", "frm_TALLIX_MPG");
    QVERIFY(p);
    // The handwheel counts only while it is switched on, so this comes before the first turn.
    p->ctl<QCheckBox>("MPG_Set_Check")->click();
    o.f->bench.control({"dio", "mpg", "0", "turn", "-25"});
    p->timer1()->fire();
    QCOMPARE(text(p, "Counter_Label"), QString("-25"));
    // Turns add up: -25 + 40 = 15. The negative start also shows that the counter is displayed as
    // a signed number.
    o.f->bench.control({"dio", "mpg", "0", "turn", "40"});
    p->timer1()->fire();
    QCOMPARE(text(p, "Counter_Label"), QString("15"));
    p->ctl<QPushButton>("ClearCounterCommand")->click();
    p->timer1()->fire();
    QCOMPARE(text(p, "Counter_Label"), QString("0"));
}

void DioPanelsTest::mpgLampsInBothModes()
{
    Opened o = open(1);
    auto *p = subPanel<TallixMpgPanel>(o.main, "MPG_Command", "frm_TALLIX_MPG");
    QVERIFY(p);
    // Each value is a bit mask with one bit per lamp: 0x5 is axis inputs 0 and 2, 0x21 is jog
    // inputs 0 and 5, 0x2 is ratio input 1.
    o.f->bench.control({"dio", "mpg", "0", "axis", "0x5"});
    o.f->bench.control({"dio", "mpg", "0", "jog", "0x21"});
    o.f->bench.control({"dio", "mpg", "0", "ratio", "0x2"});

    p->ctl<QCheckBox>("MPG_Set_Check")->click(); // hardware mode
    p->timer1()->fire();
    // Shape2_4 is lit in hardware mode and Shape2_5 in soft mode. Shape2_0 to Shape2_3 are the
    // axis inputs.
    QCOMPARE(lamp(p, "Shape2_4"), kRed);
    QCOMPARE(lamp(p, "Shape2_5"), kWhite);
    const QColor axisHw[] = {kGreen, kWhite, kGreen, kWhite};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(lamp(p, ui::arrayName("Shape2", i)), axisHw[i]);
    const QColor jog[] = {kCyan, kWhite, kWhite, kWhite, kWhite, kCyan};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(lamp(p, ui::arrayName("Shape3", i)), jog[i]);
    const QColor ratio[] = {kWhite, kGreen, kWhite};
    for (int i = 0; i < 3; ++i)
        QCOMPARE(lamp(p, ui::arrayName("Shape4", i)), ratio[i]);

    // Soft mode: the jog inputs are axis-select inputs 4..9, shown green, and
    // the jog state is not read.
    p->ctl<QCheckBox>("MPG_Set_Check")->click();
    // The mode is changed while the handwheel is off, and the next tick of "MPG Set" then enables
    // soft mode.
    p->ctl<QCheckBox>("SoftEnable_Check")->click();
    p->ctl<QCheckBox>("MPG_Set_Check")->click();
    o.f->bench.clear();
    p->timer1()->fire();
    QVERIFY(o.f->bench.callsOf("_TALLIX_get_jog_io_state").isEmpty());
    QCOMPARE(lamp(p, "Shape2_5"), kRed);
    // The jog mask is still 0x21, so the same two lamps are lit. Only their colour changes from
    // cyan to green.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(lamp(p, ui::arrayName("Shape3", i)), i == 0 || i == 5 ? kGreen : kWhite);
    QCOMPARE(text(p, "TotalAxis_Label"), QString("10"));
}

void DioPanelsTest::unloadEndsSoftMode()
{
    Opened o = open(1);
    auto *p = subPanel<TallixMpgPanel>(o.main, "MPG_Command", "frm_TALLIX_MPG");
    QVERIFY(p);
    p->ctl<QCheckBox>("SoftEnable_Check")->click();
    p->ctl<QCheckBox>("MPG_Set_Check")->click();
    uint16_t soft = 0, enable = 0;
    // Asks the library directly, so that the check does not depend on what the panel shows.
    ui::runAction([&] { cardlib::_TALLIX_get_mpg_soft_enable(0, &soft); });
    QCOMPARE(soft, uint16_t(1));
    // The panel is unloaded with "MPG Set" still ticked, so the unload itself has to switch the
    // handwheel off.
    p->unload();
    ui::runAction([&] {
        cardlib::_TALLIX_get_mpg_soft_enable(0, &soft);
        cardlib::_TALLIX_get_mpg_enable(0, &enable);
    });
    QCOMPARE(soft, uint16_t(0));
    QCOMPARE(enable, uint16_t(0));
}

void DioPanelsTest::mpgSetOffEndsEitherMode_data()
{
    QTest::addColumn<bool>("softOn");  // "SoftEnable" when "MPG Set" is ticked
    QTest::addColumn<bool>("softOff"); // and when it is unticked
    QTest::newRow("hardware, then SoftEnable ticked") << false << true;
    QTest::newRow("soft, then SoftEnable unticked") << true << false;
}

// "SoftEnable" changed while the handwheel is on: unticking "MPG Set" still
// switches the handwheel off, so it no longer counts.
void DioPanelsTest::mpgSetOffEndsEitherMode()
{
    QFETCH(bool, softOn);
    QFETCH(bool, softOff);
    Opened o = open(1);
    auto *p = subPanel<TallixMpgPanel>(o.main, "MPG_Command", "frm_TALLIX_MPG");
    QVERIFY(p);
    auto *soft = p->ctl<QCheckBox>("SoftEnable_Check");
    auto *set = p->ctl<QCheckBox>("MPG_Set_Check");
    soft->setChecked(softOn);
    set->click();
    o.f->bench.control({"dio", "mpg", "0", "turn", "25"});
    p->timer1()->fire();
    // Shows that the handwheel was really counting, or the unchanged value further down would
    // prove nothing.
    QCOMPARE(text(p, "Counter_Label"), QString("25"));
    soft->setChecked(softOff);
    o.f->bench.clear();
    set->click();
    // One hardware disable is expected whatever "SoftEnable" says now. Choosing the routine by
    // that box would leave the other mode running.
    QCOMPARE(o.f->bench.calls(), QStringList{"_TALLIX_set_mpg_enable(CardNo=0, Enable=0) = 0"});
    o.f->bench.control({"dio", "mpg", "0", "turn", "40"});
    p->timer1()->fire();
    // A handwheel still switched on would have counted to 25 + 40 = 65.
    QCOMPARE(text(p, "Counter_Label"), QString("25"));
    QCOMPARE(lamp(p, "Shape2_4"), kWhite);
    QCOMPARE(lamp(p, "Shape2_5"), kWhite);
}

void DioPanelsTest::interruptSetSendsFactorAndMask()
{
    Opened o = open(1);
    auto *p = subPanel<TallixInterruptPanel>(o.main, "Interrupt_Command", "frm_TALLIX_Interrupt");
    QVERIFY(p);
    QCOMPARE(p->timer1()->interval(), 10);
    // No option is preselected, although the timer run below shows that the card already has a
    // factor, Rising.
    for (int m = 0; m < 3; ++m)
        QVERIFY(!p->ctl<QRadioButton>(ui::arrayName("Option1", m))->isChecked());
    p->timer1()->fire();
    QCOMPARE(text(p, "Int_Factor_lb_0"), QString("Rising"));

    p->ctl<QCheckBox>("ck_int_DI_2")->click();
    p->ctl<QRadioButton>("Option1_2")->click();
    o.f->bench.clear();
    p->ctl<QCheckBox>("Interrupt_Set_Check")->click();
    // The factor holds one hex digit per input: option 2 for all four gives 0x2222 = 8738. The
    // mask has one bit per input, so input 2 alone is 1 << 2 = 4. The factor is sent before the
    // inputs are enabled.
    QCOMPARE(o.f->bench.calls(), (QStringList{"_TALLIX_set_int_factor(CardNo=0, Factor=8738) = 0",
                                              "_TALLIX_int_control(CardNo=0, EnableMask=4) = 0"}));
    p->timer1()->fire();
    for (int i = 0; i < 4; ++i) {
        // The factor applies to all four inputs, but only the enabled one has a cyan lamp.
        QCOMPARE(text(p, ui::arrayName("Int_Factor_lb", i)), QString("Change"));
        QCOMPARE(lamp(p, ui::arrayName("Shape2", i)), i == 2 ? kCyan : kWhite);
        QCOMPARE(text(p, ui::arrayName("Event_lb", i)), QString("Clear"));
    }
    // Unchecked: every input off, the factors kept.
    o.f->bench.clear();
    p->ctl<QCheckBox>("Interrupt_Set_Check")->click();
    QCOMPARE(o.f->bench.calls(), QStringList{"_TALLIX_int_control(CardNo=0, EnableMask=0) = 0"});
    p->timer1()->fire();
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(text(p, ui::arrayName("Int_Factor_lb", i)), QString("Change"));
        QCOMPARE(lamp(p, ui::arrayName("Shape2", i)), kWhite);
    }
}

void DioPanelsTest::triggerCountsReset()
{
    Opened o = open(1);
    auto *p = subPanel<TallixInterruptPanel>(o.main, "Interrupt_Command", "frm_TALLIX_Interrupt");
    QVERIFY(p);
    // Rising edges count on inputs 0..3 (driven by outputs 0..3).
    for (int i = 0; i < 3; ++i)
        ui::runAction([] {
            // On and then off gives each input one rising edge per pass. The falling edge does not
            // count, so three passes make 3.
            cardlib::_TALLIX_set_output(0, 0, 0x0F);
            cardlib::_TALLIX_set_output(0, 0, 0x00);
        });
    // A fourth rising edge on input 1 only, which shows that the inputs are counted separately. No
    // interrupt is enabled in this test, and the counts do not need one.
    ui::runAction([] { cardlib::_TALLIX_set_output(0, 0, 0x02); });
    p->timer1()->fire();
    for (int i = 0; i < 4; ++i)
        QCOMPARE(text(p, ui::arrayName("Int_cnt_lb", i)), QString(i == 1 ? "4" : "3"));
    o.f->bench.clear();
    p->ctl<QPushButton>("Int_trigger_Reset")->click();
    // The reset is one call per input, so the button has to make four.
    QCOMPARE(o.f->bench.callsOf("_TALLIX_reset_input_trigger_count").size(), 4);
    p->timer1()->fire();
    for (int i = 0; i < 4; ++i)
        QCOMPARE(text(p, ui::arrayName("Int_cnt_lb", i)), QString("0"));
}

void DioPanelsTest::callbackCountsEdgesAndStaysLinked()
{
    Opened o = open(1);
    app().CallbackCounts[0] = 5; // zeroed at load
    auto *p = subPanel<TallixInterruptPanel>(o.main, "Interrupt_Command", "frm_TALLIX_Interrupt");
    QVERIFY(p);
    // The 5 stored above is gone, so the load cleared the counts. The routine is linked during the
    // load as well, before anything is enabled.
    QCOMPARE(int(app().CallbackCounts[0].load()), 0);
    QVERIFY(o.f->bench.calls().contains("_TALLIX_link_interrupt(CardNo=0, Callback=callback) = 0"));
    p->ctl<QCheckBox>("ck_int_DI_0")->click();
    // This option reacts to both edges, so each click on the output switch raises one interrupt.
    p->ctl<QRadioButton>("Option1_2")->click();
    p->ctl<QCheckBox>("Interrupt_Set_Check")->click();

    // One callback per edge: each waits for the one before.
    auto *y0 = o.main->ctl<ui::PictureSwitch>("Check1_0");
    for (int n = 1; n <= 4; ++n) {
        y0->click();
        // The callback comes some time after the click. Waiting for it keeps two edges from
        // merging into one interrupt. The 20 seconds are only an upper limit, as the wait ends
        // once the count is reached.
        QTRY_COMPARE_WITH_TIMEOUT(int(app().CallbackCounts[0].load()), n, 20000);
    }
    // Leaves time for a surplus callback to arrive before the count is called final.
    QTest::qWait(100);
    QCOMPARE(int(app().CallbackCounts[0].load()), 4);
    QCOMPARE(int(app().CallbackCounts[1].load()) + int(app().CallbackCounts[2].load()) +
                 int(app().CallbackCounts[3].load()),
             0);
    p->timer1()->fire();
    QCOMPARE(text(p, "Callback_Cnt_lb_0"), QString("4"));
    // The first count is kept by the program's routine and this one by the card. Four edges have
    // to give 4 in both.
    QCOMPARE(text(p, "Int_cnt_lb_0"), QString("4"));

    // Disabled inputs raise nothing.
    p->ctl<QCheckBox>("Interrupt_Set_Check")->click();
    // Four clicks left the output off. These two switch it on and off again, so it is off once
    // more for the last part.
    y0->click();
    y0->click();
    // There is no event to wait for, so a fixed pause gives a wrong callback the chance to show
    // up.
    QTest::qWait(200);
    QCOMPARE(int(app().CallbackCounts[0].load()), 4);
    p->ctl<QPushButton>("CallbackCounter_Reset")->click();
    p->timer1()->fire();
    QCOMPARE(text(p, "Callback_Cnt_lb_0"), QString("0"));

    // After unload (which disables the inputs) the routine stays linked.
    p->unload();
    // The panel is gone, so input 0 is enabled through the library. The count was reset to 0
    // above, and one edge has to bring it to 1.
    ui::runAction([] { cardlib::_TALLIX_int_control(0, 0x0001); });
    y0->click();
    QTRY_COMPARE_WITH_TIMEOUT(int(app().CallbackCounts[0].load()), 1, 20000);
    // Disables the input again before the window is closed.
    ui::runAction([] { cardlib::_TALLIX_int_control(0, 0); });
}

void DioPanelsTest::callbackCountsWrapAndShowUnsigned()
{
    Opened o = open(1);
    auto *p = subPanel<TallixInterruptPanel>(o.main, "Interrupt_Command", "frm_TALLIX_Interrupt");
    QVERIFY(p);
    p->ctl<QCheckBox>("ck_int_DI_1")->click();
    p->ctl<QRadioButton>("Option1_0")->click();
    p->ctl<QCheckBox>("Interrupt_Set_Check")->click();
    // The values are stored after the panel has opened, since its load sets the counts to zero.
    // 65535 is the highest 16-bit count, and shown as signed it would read -1, as 40000 would read
    // -25536.
    app().CallbackCounts[1] = 65535;
    app().CallbackCounts[2] = 40000;
    p->timer1()->fire();
    QCOMPARE(text(p, "Callback_Cnt_lb_1"), QString("65535"));
    QCOMPARE(text(p, "Callback_Cnt_lb_2"), QString("40000"));
    o.main->ctl<ui::PictureSwitch>("Check1_1")->click(); // a rising edge on input 1
    // One more edge wraps 65535 to 0, with no stop at the top.
    QTRY_COMPARE_WITH_TIMEOUT(int(app().CallbackCounts[1].load()), 0, 20000);
    p->timer1()->fire();
    QCOMPARE(text(p, "Callback_Cnt_lb_1"), QString("0"));
}

void DioPanelsTest::subPanelsStayOnTheirCard()
{
    // Two cards, with o.main on card 0. The tree selection is then moved away from the panel in
    // use, once in each direction.
    Opened o = open(2, 0);
    o.f->click("J904 CardID 1"); // the tree now selects card 1
    QCOMPARE(app().CurrentJ904CardNo, 1);
    auto *mpg = subPanel<TallixMpgPanel>(o.main, "MPG_Command", "frm_TALLIX_MPG");
    QVERIFY(mpg);
    // The sub-panel takes its card from the panel whose button was pressed. Taking it from
    // CurrentJ904CardNo would give 1 here.
    QCOMPARE(mpg->card(), 0);
    QCOMPARE(mpg->cardNo(), 0);
    o.f->bench.clear();
    mpg->ctl<QCheckBox>("MPG_Set_Check")->click();
    QCOMPARE(o.f->bench.callsOf("_TALLIX_set_mpg_enable"),
             QStringList{"_TALLIX_set_mpg_enable(CardNo=0, Enable=1) = 0"});

    // The click on card 1 above also opened its main panel, which is fetched here.
    auto *main1 = dynamic_cast<TallixPanel *>(ui::Form::find("frm_TALLIX", 1));
    QVERIFY(main1 && main1->isLoaded());
    QCOMPARE(main1->cardNo(), 1);
    // Selects card 0 again, so that the selection now differs from the panel of card 1.
    o.f->click("J904 CardID 0");
    auto *irq1 = subPanel<TallixInterruptPanel>(main1, "Interrupt_Command", "frm_TALLIX_Interrupt");
    QVERIFY(irq1);
    QCOMPARE(irq1->cardNo(), 1);
    o.f->bench.clear();
    irq1->ctl<QCheckBox>("ck_int_DI_3")->click();
    irq1->ctl<QCheckBox>("Interrupt_Set_Check")->click();
    // Input 3 is 1 << 3 = 8, and the call goes to card 1 although the tree selects card 0.
    QCOMPARE(o.f->bench.callsOf("_TALLIX_int_control"), QStringList{"_TALLIX_int_control(CardNo=1, EnableMask=8) = 0"});
    main1->ctl<ui::PictureSwitch>("Check1_5")->click();
    QCOMPARE(shown(*o.f, 1, "outputs"), uint64_t(0x20));
    // Switch 5 set bit 5 on card 1. Card 0 has to stay untouched.
    QCOMPARE(shown(*o.f, 0, "outputs"), uint64_t(0));
}

QTEST_MAIN(DioPanelsTest)
#include "dio_panels_test.moc"
