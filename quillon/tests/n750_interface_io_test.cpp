// The second card's interface dialog against the bench on a manual clock:
// axis navigation and its refresh, the ERC codes both ways, the SD response
// and time, both "Apply" orders, the output switches, the DI lamp, the ORG
// logic on the display's lamp, the latch-source read-back and EMG inverse.
#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "cardlib_calls.h"
#include "panels/secondcard/n750_display.h"
#include "panels/secondcard/n750_interface_io.h"
#include "state/n750_tables.h"
#include "ui/controls.h"
#include "ui/form_timer.h"
#include "ui/lamp.h"
#include "ui/picture_switch.h"
#include "window_fixture.h"
#include "window_helpers.h"

using panels::secondcard::N750Display;
using panels::secondcard::N750InterfaceIo;
using shell::app;

namespace {

// The interface dialog of a card, opened from its display as the user does.
struct InterfaceDialog {
    // The fixture is declared first, so it is built before the constructor body uses it. The two
    // pointers below are borrowed from its windows and must not be deleted. Tests keep using them
    // after unload(), because the same dialog object is shown again when the dialog is reopened.
    WindowFixture f{twoSecondCards()};
    N750Display *display = nullptr;
    N750InterfaceIo *d = nullptr;

    // Opens the dialog for one card. beforeOpen runs once the display is up and before the dialog
    // loads, so it can plant stored settings or card state for the load to find. What it does to
    // the card is absent from the log the tests read, since the log is cleared right after it.
    explicit InterfaceDialog(int card = 0, const std::function<void()> &beforeOpen = {})
    {
        // One of the tests leaves an entry of this table at 1. Emptying it here lets each dialog
        // start unticked, whatever ran before.
        state::N750EmgInverse() = {};
        f.w->searchCard();
        display = openN750Display(f, card);
        if (beforeOpen)
            beforeOpen();
        // Cleared after the display's own traffic and before the click, so the calls made by the
        // dialog's load stay in the log. The load and latch tests read them. A test that wants
        // only the effect of its own click has to clear the log again.
        f.bench.clear();
        display->ctl<QPushButton>("Command6")->click();
        d = dynamic_cast<N750InterfaceIo *>(shell::panels().form("frm_N750_Config_InterfaceIO", card));
        f.bench.dialogs().entries.clear();
    }
    template <class T> T *ctl(const QString &name) const { return mustHave<T>(d, name); }
    // Option k of a group is the control named group_k, so option 1 of "Option5" is "Option5_1".
    QRadioButton *option(const char *group, int k) const { return ctl<QRadioButton>(ui::arrayName(group, k)); }
    // A click on an option that is already checked changes nothing, so a test that expects a call
    // must pick an option that is not the current one.
    void choose(const char *group, int k) { option(group, k)->click(); }
    void press(const char *button) { ctl<QPushButton>(button)->click(); }
    // The option of a group that is checked; -1 for none.
    int chosen(const char *group, int count) const
    {
        for (int k = 0; k < count; ++k)
            if (option(group, k)->isChecked())
                return k;
        return -1;
    }
    // Every card call since the last clear, without statuses.
    QStringList calls() const { return withoutStatus(f.bench.calls()); }
    QStringList callsOf(const QString &routine) const { return withoutStatus(f.bench.callsOf(routine)); }
};

// An axis's programming in the order "Apply to current axis" sends it.
QStringList currentOrder(int axis, const QString &alm, const QString &inp, int erc, int ell, int org, int ez,
                         int ltcLogic, int ltcSrc, const QString &sd)
{
    const QString p = QString("(CardNo=0, AxisNo=%1, ").arg(axis);
    return {"_n750_set_alm" + p + alm + ")",
            "_n750_set_inp" + p + inp + ")",
            "_n750_set_erc" + p + QString("Width=%1)").arg(erc),
            "_n750_set_ell" + p + QString("Logic=%1)").arg(ell),
            "_n750_set_org" + p + QString("Logic=%1)").arg(org),
            "_n750_set_ez" + p + QString("Logic=%1)").arg(ez),
            "_n750_set_ltc_logic" + p + QString("Logic=%1)").arg(ltcLogic),
            "_n750_set_ltc_src" + p + QString("Source=%1)").arg(ltcSrc),
            "_n750_set_sd" + p + sd + ")"};
}

} // namespace

// Qt Test runs the private slots in the order they are declared and pairs a slot with the one of
// the same name ending in _data, running it once for each row. Each run builds its own
// InterfaceDialog, so a row starts from a freshly opened dialog on axis 0.
class N750InterfaceIoTest : public QObject {
    Q_OBJECT
  private slots:
    void loadShowsAxisZeroWithTheCaptions();
    void navigationWrapsAndShowsTheAxis_data();
    void navigationWrapsAndShowsTheAxis();
    void clickStoresItsEntryAndProgramsTheAxis_data();
    void clickStoresItsEntryAndProgramsTheAxis();
    void ercOptionStoresItsCode_data();
    void ercOptionStoresItsCode();
    void storedErcCodeSelectsItsOption_data();
    void storedErcCodeSelectsItsOption();
    void sdResponseSendsModePlusTwoAndTheTime_data();
    void sdResponseSendsModePlusTwoAndTheTime();
    void applyButtonsProgramInTheirOrders();
    void switchesStoreAndSendTheirOutput_data();
    void switchesStoreAndSendTheirOutput();
    void doLightsTheDiLamp();
    void orgLogicTurnsTheDisplaysLamp();
    void latchSourceReadBackWhileHoming();
    void emgInverseIsPerCard();
    void accessibleNames();
};

void N750InterfaceIoTest::loadShowsAxisZeroWithTheCaptions()
{
    // Card 1 rather than 0, so that a caption or call that ignored the card number would show up.
    InterfaceDialog t(1);
    QVERIFY(t.d->isVisible());
    QCOMPARE(t.d->caption(), QString("PCI- N750 Card No: 1 Interface I/O Configuration"));
    QCOMPARE(t.d->cardNo(), 1);
    QCOMPARE(t.ctl<QLineEdit>("Text2")->text(), QString("Axis 0"));
    QVERIFY(t.ctl<QLineEdit>("Text2")->isReadOnly());
    const char *const erc[] = {"NULL", "128us", "148us", "188us", "268us", "428us", "748us", "1.38ms"};
    for (int k = 0; k < 8; ++k)
        QCOMPARE(t.option("Option15", k)->text(), QString(erc[k]));
    QCOMPARE(t.option("Option13", 1)->text(), QString("Falling edge"));
    QCOMPARE(t.option("Option18", 0)->text(), QString("Slow Down Then Stop"));
    QCOMPARE(t.option("Option18", 1)->text(), QString("Slow Down Only"));
    QCOMPARE(t.ctl<QLineEdit>("sd_time")->text(), QString("1"));
    // The refresh timer must be running as soon as the dialog is loaded, because the DI lamp is
    // repainted on its ticks.
    QCOMPARE(t.d->timer()->interval(), 100);
    QVERIFY(t.d->timer()->isEnabled());
    // The refresh re-sends the axis's outputs as stored.
    for (const char *call :
         {"_n750_set_servo(CardNo=1, AxisNo=0, On=0)", "_n750_set_ralm(CardNo=1, AxisNo=0, On=0)",
          "_n750_set_dio_output(CardNo=1, AxisNo=0, On=0)", "_n750_set_erc_on(CardNo=1, AxisNo=0, On=0)"})
        QVERIFY2(t.calls().contains(call), call);

    // Loading again starts at axis 0 again.
    t.press("Command5");
    // The Next press before this leaves the dialog on axis 1. After unload and reopen the same
    // object must be back on axis 0, so the axis is set by the load and not just when the object
    // is made.
    t.d->unload();
    t.display->ctl<QPushButton>("Command6")->click();
    QCOMPARE(t.d->axis(), 0);
    QCOMPARE(t.ctl<QLineEdit>("Text2")->text(), QString("Axis 0"));
}

void N750InterfaceIoTest::navigationWrapsAndShowsTheAxis_data()
{
    QTest::addColumn<int>("nexts");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("axis");
    // Each row presses Next nexts times to reach the starting axis, then the button under test.
    // With four axes, 0 goes back to 3 and 3 goes on to 0, and the other two rows cover plain
    // steps in both directions.
    QTest::newRow("previous on 0 shows 3") << 0 << "Command4" << 3;
    QTest::newRow("next on 3 shows 0") << 3 << "Command5" << 0;
    QTest::newRow("previous on 2 shows 1") << 2 << "Command4" << 1;
    QTest::newRow("next on 1 shows 2") << 1 << "Command5" << 2;
}

void N750InterfaceIoTest::navigationWrapsAndShowsTheAxis()
{
    QFETCH(int, nexts);
    QFETCH(QString, button);
    QFETCH(int, axis);
    InterfaceDialog t;
    for (int k = 0; k < nexts; ++k)
        t.press("Command5");
    // The axis shown next has settings of its own; the others keep the defaults.
    auto &c = state::n750Config();
    // On card 0 the table entry equals the axis number. For other cards it is card * 4 + axis.
    const size_t i = static_cast<size_t>(axis);
    // The entries are written straight to the tables while another axis is shown, so only the
    // navigation can bring them to the controls. Each of them differs from the default 0, which
    // makes a control left over from the previous axis visible.
    c.N750AlmMode[i] = 1;
    c.N750OrgLogic[i] = 1;
    c.N750LtcSource[i] = 3;
    c.N750ErcWidth[i] = 64;
    c.N750ServoOn[i] = 1;
    t.f.bench.clear();
    t.press(qPrintable(button));
    QCOMPARE(t.d->axis(), axis);
    QCOMPARE(t.ctl<QLineEdit>("Text2")->text(), "Axis " + QString::number(axis));
    QCOMPARE(t.chosen("Option6", 2), 1);
    QCOMPARE(t.chosen("Option11", 2), 1);
    // ALM logic was left at its default while ALM mode was set to 1, so this tells the two groups
    // apart.
    QCOMPARE(t.chosen("Option5", 2), 0);
    QCOMPARE(t.chosen("op_ltc_src", 4), 3);
    // Code 64 belongs to option 5, labelled "428us".
    QCOMPARE(t.chosen("Option15", 8), 5);
    QVERIFY(t.ctl<ui::PictureSwitch>("ServoOn")->isChecked());
    QVERIFY(t.ctl<ui::PictureSwitch>("ServoOn")->pictureOn());
    const QString p = QString("(CardNo=0, AxisNo=%1, ").arg(axis);
    for (const QString &call : {"_n750_set_servo" + p + "On=1)", "_n750_set_ralm" + p + "On=0)",
                                "_n750_set_ltc_src" + p + "Source=3)", "_n750_set_ltc_logic" + p + "Logic=0)"})
        QVERIFY2(t.calls().contains(call), qPrintable(call));
    // SVON changes state: its handler sends, then the refresh sends again;
    // RALM keeps its state and is sent by the refresh alone.
    QCOMPARE(t.callsOf("_n750_set_servo"), QStringList(2, "_n750_set_servo" + p + "On=1)"));
    QCOMPARE(t.callsOf("_n750_set_ralm"), QStringList{"_n750_set_ralm" + p + "On=0)"});
    // Turning the switch on from the table runs its handler, which stores the state again. The
    // entry must come out of that round trip unchanged.
    QCOMPARE(c.N750ServoOn[i], 1);
}

void N750InterfaceIoTest::clickStoresItsEntryAndProgramsTheAxis_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("call");
    const QString p = "(CardNo=1, AxisNo=1, ";
    // table: index into the list in the test body.
    QTest::newRow("ALM logic") << "Option5_1" << 0 << 1 << "_n750_set_alm" + p + "Logic=1, Mode=0)";
    QTest::newRow("ALM response") << "Option6_1" << 1 << 1 << "_n750_set_alm" + p + "Logic=0, Mode=1)";
    QTest::newRow("INP logic") << "Option7_1" << 2 << 1 << "_n750_set_inp" + p + "Enable=0, Logic=1)";
    QTest::newRow("INP enable") << "Option8_1" << 3 << 1 << "_n750_set_inp" + p + "Enable=1, Logic=0)";
    QTest::newRow("ELL") << "Option1_1" << 4 << 1 << "_n750_set_ell" + p + "Logic=1)";
    QTest::newRow("ORG") << "Option11_1" << 5 << 1 << "_n750_set_org" + p + "Logic=1)";
    QTest::newRow("EZ") << "Option12_1" << 6 << 1 << "_n750_set_ez" + p + "Logic=1)";
    QTest::newRow("LTC edge") << "Option13_1" << 7 << 1 << "_n750_set_ltc_logic" + p + "Logic=1)";
    QTest::newRow("LTC source MEL") << "op_ltc_src_3" << 8 << 3 << "_n750_set_ltc_src" + p + "Source=3)";
    // Any SD change sends all three SD arguments together. Mode=2 is the stored response 0 plus 2,
    // and the arguments not clicked go out with their stored values.
    QTest::newRow("SD enable") << "Option17_1" << 9 << 1 << "_n750_set_sd" + p + "Enable=1, Logic=0, Mode=2)";
    QTest::newRow("SD logic") << "Option16_1" << 10 << 1 << "_n750_set_sd" + p + "Enable=0, Logic=1, Mode=2)";
    QTest::newRow("ERC Out") << "ck_erc_out" << 11 << 1 << "_n750_set_erc_on" + p + "On=1)";
}

// On card 1, axis 1 (entry 5): the click stores that entry only and sends
// exactly its routine with the arguments in their order.
void N750InterfaceIoTest::clickStoresItsEntryAndProgramsTheAxis()
{
    QFETCH(QString, control);
    QFETCH(int, table);
    QFETCH(int, value);
    QFETCH(QString, call);
    InterfaceDialog t(1);
    t.press("Command5");
    auto &c = state::n750Config();
    // The order must match the table column of the rows: 0 is ALM logic, 8 the latch source, 11
    // ERC Out. A new row needs its table added at the matching place.
    int16_t *const tables[] = {c.N750AlmLogic.data(),  c.N750AlmMode.data(),  c.N750InpLogic.data(),
                               c.N750InpEnable.data(), c.N750ElLogic.data(),  c.N750OrgLogic.data(),
                               c.N750EzLogic.data(),   c.N750LtcLogic.data(), c.N750LtcSource.data(),
                               c.N750SdEnable.data(),  c.N750SdLogic.data(),  c.N750ErcOut.data()};
    int16_t *const entries = tables[table];
    t.f.bench.clear();
    t.ctl<QAbstractButton>(control)->click();
    // The whole log is compared, so the option that loses its check in the same click must not
    // send a second call.
    QCOMPARE(t.calls(), QStringList{call});
    QCOMPARE(entries[5], value);
    // Entry 1 is axis 1 of card 0, which catches an index without the card. Entries 4 and 6 are
    // the neighbouring axes on card 1.
    for (size_t other : {1, 4, 6})
        QCOMPARE(entries[other], 0);
}

void N750InterfaceIoTest::ercOptionStoresItsCode_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("code");
    // Options 1 to 6 store 2 to the power of option + 1, so option 3 stores 16 and option 6 stores
    // 128. Option 7 leaves the pattern and stores 255, not 256, and option 0 stores 0.
    QTest::newRow("128us") << 1 << 4;
    QTest::newRow("188us") << 3 << 16;
    QTest::newRow("748us") << 6 << 128;
    QTest::newRow("1.38ms") << 7 << 255;
}

void N750InterfaceIoTest::ercOptionStoresItsCode()
{
    QFETCH(int, option);
    QFETCH(int, code);
    InterfaceDialog t;
    t.press("Command5"); // axis 1
    t.f.bench.clear();
    t.choose("Option15", option);
    QCOMPARE(state::n750Config().N750ErcWidth[1], code);
    QCOMPARE(t.calls(), QStringList{QString("_n750_set_erc(CardNo=0, AxisNo=1, Width=%1)").arg(code)});
    // Back to option 0, "NULL", which stores a plain 0. The click works because another option is
    // checked at this point.
    t.choose("Option15", 0);
    QCOMPARE(state::n750Config().N750ErcWidth[1], 0);
}

void N750InterfaceIoTest::storedErcCodeSelectsItsOption_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("option");
    QTest::newRow("255 selects 1.38ms") << 255 << 7;
    QTest::newRow("8 selects 148us") << 8 << 2;
    // 3 lies between the codes 0 and 4 and must not be rounded to either. 256 would become 0 if
    // cut to eight bits and would then select "NULL". Both have to leave the group without a
    // checked option.
    QTest::newRow("3 selects none") << 3 << -1;
    QTest::newRow("256 selects none") << 256 << -1;
}

void N750InterfaceIoTest::storedErcCodeSelectsItsOption()
{
    QFETCH(int, code);
    QFETCH(int, option);
    InterfaceDialog t;
    t.press("Command5");
    t.choose("Option15", 4); // an option checked before, so "none" must empty the group
    // Axis 2 is not shown yet, so the next press has to read this code from the table. 255 and 256
    // both fit in the 16-bit entry.
    state::n750Config().N750ErcWidth[2] = static_cast<int16_t>(code);
    t.f.bench.clear();
    t.press("Command5");
    QCOMPARE(t.chosen("Option15", 8), option);
    // Showing the code neither changes it nor sends anything else.
    QCOMPARE(state::n750Config().N750ErcWidth[2], code);
    // A known code checks its option, whose handler sends that code once. An unknown code checks
    // no option, so nothing may go to the card.
    const QStringList erc = t.callsOf("_n750_set_erc");
    QCOMPARE(erc, option < 0 ? QStringList{}
                             : QStringList{QString("_n750_set_erc(CardNo=0, AxisNo=2, Width=%1)").arg(code)});
}

void N750InterfaceIoTest::sdResponseSendsModePlusTwoAndTheTime_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("messages");
    const QString sd = "_n750_set_sd(CardNo=0, AxisNo=0, Enable=1, Logic=0, Mode=%1)";
    const QString time = "_n750_set_sd_time(CardNo=0, AxisNo=0, Time=%1)";
    // The SD routine goes first and the time second. The stored response 0 is sent as mode 2, and
    // 1 as mode 3.
    QTest::newRow("slow down then stop") << 0 << "1" << QStringList{sd.arg(2), time.arg(1)} << QStringList{};
    QTest::newRow("slow down only") << 1 << "0.25" << QStringList{sd.arg(3), time.arg(0.25)} << QStringList{};
    // The text must be a number as a whole: "0.2s" is refused and not read as 0.2. The SD call has
    // already gone out by then, so a bad time costs only the time call and brings up the message.
    QTest::newRow("time not a number") << 1 << "0.2s" << QStringList{sd.arg(3)}
                                       << QStringList{"Float Number required "};
    QTest::newRow("time empty") << 0 << "" << QStringList{sd.arg(2)} << QStringList{"Float Number required "};
}

void N750InterfaceIoTest::sdResponseSendsModePlusTwoAndTheTime()
{
    QFETCH(int, option);
    QFETCH(QString, time);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, messages);
    InterfaceDialog t;
    t.choose("Option17", 1); // SD enabled
    // Checks the opposite response first, so that the click under test is a real change even for
    // option 0, which is the default.
    t.choose("Option18", 1 - option);
    t.ctl<QLineEdit>("sd_time")->setText(time);
    t.f.bench.clear();
    t.f.bench.dialogs().entries.clear();
    t.choose("Option18", option);
    // The table keeps 0 or 1. The 2 is added only in the call.
    QCOMPARE(state::n750Config().N750SdMode[0], option);
    QCOMPARE(t.calls(), calls);
    QCOMPARE(t.f.bench.messages(), messages);
}

void N750InterfaceIoTest::applyButtonsProgramInTheirOrders()
{
    InterfaceDialog t;
    // Axis 2 is used as the source so that "Apply to all" has to copy both to lower and to higher
    // axes.
    t.press("Command5");
    t.press("Command5"); // axis 2
    t.choose("Option5", 1);
    t.choose("Option6", 1);
    t.choose("Option8", 1);
    t.choose("Option12", 1);
    t.choose("Option13", 1);
    t.choose("op_ltc_src", 2);
    t.choose("Option15", 5);
    t.choose("Option17", 1);
    t.choose("Option16", 1);
    t.choose("Option18", 1);
    auto &c = state::n750Config();
    // Outputs are set in the table alone. The exact call lists below then prove that neither
    // button sends them.
    c.N750ServoOn[2] = 1;
    c.N750ErcOut[2] = 1;

    t.f.bench.clear();
    t.press("Command8");
    QCOMPARE(t.calls(),
             currentOrder(2, "Logic=1, Mode=1", "Enable=1, Logic=0", 64, 0, 0, 1, 1, 2, "Enable=1, Logic=1, Mode=3"));

    t.f.bench.clear();
    t.press("Command6");
    QStringList expected;
    // The source axis is programmed again along with the others, in plain order from 0 to 3.
    for (int j = 0; j < 4; ++j) {
        QStringList axis =
            currentOrder(j, "Logic=1, Mode=1", "Enable=1, Logic=0", 64, 0, 0, 1, 1, 2, "Enable=1, Logic=1, Mode=3");
        // Moving index 2 to 7 gives ALM, INP, ELL, ORG, EZ, LTC logic, LTC source, ERC, SD. The
        // two buttons differ in this order, so a shared routine for both would fail here.
        axis.move(2, 7); // here the ERC timing follows the latch source
        expected += axis;
    }
    QCOMPARE(t.calls(), expected);
    for (size_t j = 0; j < 4; ++j) {
        QCOMPARE(c.N750AlmLogic[j], 1);
        QCOMPARE(c.N750EzLogic[j], 1);
        QCOMPARE(c.N750LtcSource[j], 2);
        QCOMPARE(c.N750ErcWidth[j], 64);
        QCOMPARE(c.N750SdMode[j], 1);
    }
    // Outputs are not copied.
    QCOMPARE(c.N750ServoOn[0], 0);
    QCOMPARE(c.N750ErcOut[3], 0);
    // Every axis now shows what axis 2 shows.
    t.press("Command5");
    t.press("Command5"); // axis 0
    for (const auto &[group, count, k] : {std::tuple{"Option5", 2, 1},
                                          {"Option6", 2, 1},
                                          {"Option8", 2, 1},
                                          {"Option12", 2, 1},
                                          {"op_ltc_src", 4, 2},
                                          {"Option15", 8, 5},
                                          {"Option18", 2, 1}})
        QCOMPARE(t.chosen(group, count), k);
    // The option groups now match axis 2, but the servo switch still shows axis 0's own state.
    QVERIFY(!t.ctl<ui::PictureSwitch>("ServoOn")->isChecked());
}

void N750InterfaceIoTest::switchesStoreAndSendTheirOutput_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("routine");
    QTest::addColumn<int>("which");
    QTest::newRow("SVON") << "ServoOn"
                          << "_n750_set_servo" << 0;
    QTest::newRow("RALM") << "RALMON"
                          << "_n750_set_ralm" << 1;
    QTest::newRow("DO") << "Check1"
                        << "_n750_set_dio_output" << 2;
}

void N750InterfaceIoTest::switchesStoreAndSendTheirOutput()
{
    QFETCH(QString, name);
    QFETCH(QString, routine);
    QFETCH(int, which);
    InterfaceDialog t;
    auto &c = state::n750Config();
    // Indexed by the which column of the rows, so both must keep the same order.
    int16_t *const tables[] = {c.N750ServoOn.data(), c.N750RalmOn.data(), c.N750InterfaceCheck.data()};
    // Previous on axis 0 wraps to axis 3, so table index 3 and AxisNo=3 are expected below.
    t.press("Command4"); // axis 3
    auto *s = t.ctl<ui::PictureSwitch>(name);
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(s);
    QVERIFY(a->state().checkable);
    // Goes on and then off, since each click toggles. The picture, the checked state, the
    // accessible state, the table and the call must agree after both clicks, and each click may
    // send one call only.
    for (bool on : {true, false}) {
        t.f.bench.clear();
        s->click();
        QCOMPARE(s->isChecked(), on);
        QCOMPARE(s->pictureOn(), on);
        QCOMPARE(bool(a->state().checked), on);
        QCOMPARE(tables[which][3], on ? 1 : 0);
        QCOMPARE(t.calls(), QStringList{routine + QString("(CardNo=0, AxisNo=3, On=%1)").arg(on ? 1 : 0)});
    }
}

void N750InterfaceIoTest::doLightsTheDiLamp()
{
    InterfaceDialog t;
    auto *lamp = t.ctl<ui::Lamp>("Shape2_0");
    // Fires the refresh tick by hand, so the test need not wait for the 100 ms interval.
    t.d->timer()->fire();
    QCOMPARE(lamp->color(), QColor(128, 0, 0));
    // On the bench, switching the axis's output on also turns its input on, which is how a DO
    // click comes to light the DI lamp.
    t.ctl<ui::PictureSwitch>("Check1")->click();
    t.d->timer()->fire();
    QCOMPARE(lamp->color(), QColor(255, 0, 0));
    QCOMPARE(lamp->accessibleDescription(), QString("#ff0000"));
    // The lamp shows the current axis's input: axis 1's output is off.
    t.press("Command5");
    t.d->timer()->fire();
    QCOMPARE(lamp->color(), QColor(128, 0, 0));
    // Sets axis 1's input directly while its output stays off. The lamp must light all the same,
    // so it follows the input read from the card and not the stored DO state.
    t.f.bench.control({"set", "n750-axis", "0", "1", "di", "on"});
    t.d->timer()->fire();
    QCOMPARE(lamp->color(), QColor(255, 0, 0));
}

void N750InterfaceIoTest::orgLogicTurnsTheDisplaysLamp()
{
    InterfaceDialog t;
    auto *org = t.display->ctl<ui::Lamp>("M3_L_4");
    // The input stays on for the whole test. Only the logic changes, so each change of the lamp
    // comes from the interpretation of the same signal.
    t.f.bench.control({"set", "n750-axis", "0", "0", "org", "on"});
    t.display->timer1()->fire();
    QCOMPARE(org->color(), QColor(255, 0, 0));
    t.choose("Option11", 1); // "Active High"
    // Takes the last call because the log has not been cleared since the dialog opened and may
    // hold earlier ones.
    QCOMPARE(t.callsOf("_n750_set_org").last(), QString("_n750_set_org(CardNo=0, AxisNo=0, Logic=1)"));
    t.display->timer1()->fire();
    // With logic 1 the same input counts as inactive, and the lamp falls to its dark colour (111,
    // 0, 0). The display has to poll once more before it shows this.
    QCOMPARE(org->color(), QColor(111, 0, 0));
    t.choose("Option11", 0);
    t.display->timer1()->fire();
    QCOMPARE(org->color(), QColor(255, 0, 0));
}

void N750InterfaceIoTest::latchSourceReadBackWhileHoming()
{
    auto &c = state::n750Config();
    // Axis 1 homes and its card reports latch source 2; axis 0 does not home.
    InterfaceDialog t(0, [&c] {
        c.N750LtcSource[0] = 3;
        c.N750LtcSource[1] = 0;
        ui::runAction([] {
            cardlib::_n750_set_ltc_src(0, 0, 1);
            cardlib::_n750_set_ltc_src(0, 1, 2);
            cardlib::_n750_home_config(0, 1, 1, 0, 1000, 5000, 0.1);
            cardlib::_n750_home_move(0, 1);
        });
    });
    // One load asks all four axes whether they are homing, but reads the latch source only from
    // the one that is. The "=>" in the log marks a value handed back by the card.
    QCOMPARE(t.callsOf("_n750_get_home_start_flag").size(), 4);
    QCOMPARE(t.callsOf("_n750_get_ltc_src"), QStringList{"_n750_get_ltc_src(CardNo=0, AxisNo=1, Source=>2)"});
    QCOMPARE(c.N750LtcSource[1], 2);
    // Had axis 0 been read back as well, its stored 3 would have become the card's 1.
    QCOMPARE(c.N750LtcSource[0], 3);
    QCOMPARE(t.chosen("op_ltc_src", 4), 3);
    t.press("Command5");
    QCOMPARE(t.chosen("op_ltc_src", 4), 2);

    // Each activation reads it back again.
    ui::runAction([] { cardlib::_n750_set_ltc_src(0, 1, 1); });
    // Axis 1 is still homing, as this test does not advance the bench's clock. The activation
    // updates the table and also the options on screen, since axis 1 is the one shown.
    t.d->activate();
    QCOMPARE(c.N750LtcSource[1], 1);
    QCOMPARE(t.chosen("op_ltc_src", 4), 1);
}

void N750InterfaceIoTest::emgInverseIsPerCard()
{
    InterfaceDialog t;
    t.press("Command5");
    t.f.bench.clear();
    t.ctl<QCheckBox>("ck_emg_inverse")->click();
    // The table has one entry per card, so index 0 is the card. The call still needs an axis and
    // takes the one shown, here axis 1.
    QCOMPARE(state::N750EmgInverse()[0], 1);
    QCOMPARE(t.calls(), QStringList{"_n750_set_emg(CardNo=0, AxisNo=1, Inverse=1)"});

    // Card 1's dialog starts unticked; card 0's starts ticked and sends it again.
    app().CurrentN750CardNo = 1;
    ui::Form *other = shell::panels().form("frm_N750_Config_InterfaceIO", 1);
    other->show();
    QVERIFY(!other->ctl<QCheckBox>("ck_emg_inverse")->isChecked());
    // The dialog must be unloaded for the next show to load it again. The current card is set back
    // to 0 before that show.
    t.d->unload();
    t.f.bench.clear();
    app().CurrentN750CardNo = 0;
    t.d->show();
    QVERIFY(t.ctl<QCheckBox>("ck_emg_inverse")->isChecked());
    // Loading returns to axis 0, so the repeated call names axis 0 although the box was ticked on
    // axis 1. One send is expected, caused by the box becoming ticked.
    QCOMPARE(t.callsOf("_n750_set_emg"), QStringList{"_n750_set_emg(CardNo=0, AxisNo=0, Inverse=1)"});
    other->unload();
}

void N750InterfaceIoTest::accessibleNames()
{
    InterfaceDialog t;
    struct Case {
        const char *control, *name, *description;
    };
    // Controls with a text use it as their name and carry the control name as description. Edits,
    // the switch and the lamp are named by the control itself, with the state or colour as
    // description for the last two. A null description is not checked.
    for (const Case &c :
         {Case{"Option5_0", "Active Low", "Option5_0"}, Case{"Option16_1", "Active High", "Option16_1"},
          Case{"Option11_0", "Active Low", "Option11_0"}, Case{"Option15_7", "1.38ms", "Option15_7"},
          Case{"ck_emg_inverse", "EMG Inverse", "ck_emg_inverse"}, Case{"Command5", "Next =>", "Command5"},
          Case{"Text2", "Text2", nullptr}, Case{"sd_time", "sd_time", nullptr}, Case{"ServoOn", "ServoOn", "off"},
          Case{"Shape2_0", "Shape2_0", "#800000"}}) {
        QAccessibleInterface *i = QAccessible::queryAccessibleInterface(t.ctl<QWidget>(c.control));
        QCOMPARE(i->text(QAccessible::Name), QString(c.name));
        if (c.description)
            QCOMPARE(i->text(QAccessible::Description), QString(c.description));
    }
    QAccessibleInterface *text2 = QAccessible::queryAccessibleInterface(t.ctl<QWidget>("Text2"));
    QCOMPARE(text2->text(QAccessible::Value), QString("Axis 0"));
}

// The test class is declared in this source file, so the moc output has to be included at its end,
// or its meta-object would be missing at link time.
QTEST_MAIN(N750InterfaceIoTest)
#include "n750_interface_io_test.moc"
