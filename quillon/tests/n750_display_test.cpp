// The second-card panel against the bench on a manual clock: each mode's
// routine in its four variants and with negation, the start checks in their
// order, field slots, servo boxes, repeat, limits and interrupts; and the
// second-card configuration file as the shell saves, loads and applies it.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <functional>

#include "panels/secondcard/n750_display.h"
#include "state/n750_tables.h"
#include "ui/controls.h"
#include "ui/form_timer.h"
#include "ui/lamp.h"
#include "window_fixture.h"
#include "window_helpers.h"

using panels::secondcard::N750Display;
using shell::app;

namespace {

// Builds the bench with two second cards, searches for them and opens the display of the chosen
// card. Both the recorded dialogs and the recorded calls are emptied last, so a test starts
// counting from its own first action.
struct N750Window {
    WindowFixture f{twoSecondCards()};
    N750Display *p = nullptr;

    // afterSearch runs between the card search and the opening of the display. The search loads
    // the tables, so values written before it would be replaced; values written in the callback
    // are the ones the display finds when it loads.
    explicit N750Window(int card = 0, const std::function<void()> &afterSearch = {})
    {
        f.w->searchCard();
        if (afterSearch)
            afterSearch();
        p = openN750Display(f, card);
        f.bench.dialogs().entries.clear();
        f.bench.clear();
    }
    template <class T> T *ctl(const QString &name) const { return mustHave<T>(p, name); }
    void type(const QString &box, const QString &text) { ctl<QLineEdit>(box)->setText(text); }
    void select(int selector, int axis) { ctl<QComboBox>(ui::arrayName("cbSlave", selector))->setCurrentIndex(axis); }
    // click() emits clicked() as a user's click does, also on the button that is already selected;
    // setChecked() would emit only toggled().
    void mode(int m) { ctl<QRadioButton>(ui::arrayName("OpMode", m))->click(); }
    void press(const char *button) { ctl<QPushButton>(button)->click(); }
    // Fires the display's timer by hand. Readouts, lamps and interrupt boxes are compared after a
    // tick, so a test that changes the bench directly has to call this before it looks.
    void tick() { p->timer1()->fire(); }
    // Moves the bench clock first and ticks afterwards, so the display sees the card as it stands
    // at the new time. There is one tick per call whatever the length, so a repeat needs a
    // separate advance for each leg.
    void advance(const char *time)
    {
        f.bench.control({"advance", time});
        tick();
    }
    // Axis 3 shuttles 1000 pulses with "Repeat": the first leg starts.
    void startRepeat()
    {
        // From 0 to 100000 in 0.01 s covers 500 pulses, and slowing down covers another 500. A leg
        // of 1000 pulses therefore lasts about 20 ms and is over within one advance of 100 ms.
        select(0, 3);
        type("txtdistx1", "1000");
        speeds("0", "100000", "0.01", "0.01");
        // The box has to be ticked before the button is pressed, because the start that follows is
        // meant to be the first leg of the repeat.
        ctl<QCheckBox>("ckRepeat")->setChecked(true);
        press("cmdplus");
    }
    void speeds(const QString &str, const QString &max, const QString &tacc, const QString &tdec)
    {
        type("txStrVel", str);
        type("txMaxVel", max);
        type("txTacc", tacc);
        type("txTdec", tdec);
    }
    // The calls of a routine since the last clear, without their statuses.
    QStringList callsOf(const QString &routine) const { return withoutStatus(f.bench.callsOf(routine)); }
    // Collects the motion and homing calls of every mode, so comparing the result with a list also
    // proves that no other start routine was sent. The status after the last " = " is cut off; the
    // arguments are written without spaces around their equals signs, so they stay whole.
    QStringList startCalls() const
    {
        QStringList out;
        for (const QString &c : f.bench.calls())
            if (c.startsWith("_n750_start_") || c.startsWith("_n750_tv_") || c.startsWith("_n750_sv_") ||
                c.startsWith("_n750_home_"))
                out << c.left(c.lastIndexOf(" = "));
        return out;
    }
    // Each axis has six labels in a row: axis 3 with k = 0 is lbl_18. In the tests k = 4 shows the
    // speed and k = 5 the motion state, while 0, 1 and 3 arrive at the target when a move ends.
    QString readout(int axis, int k) const { return ctl<QLabel>(ui::arrayName("lbl", axis * 6 + k))->text(); }
    // Each axis has sixteen lamps, one for each bit of its status: axis 1 with bit 14 is M3_L_30.
    // The colour is the one set at the last tick.
    QColor lamp(int axis, int bit) const { return ctl<ui::Lamp>(ui::arrayName("M3_L", axis * 16 + bit))->color(); }
};

// The colours of a lit and an unlit lamp. The unlit one is dark red and not black, so it has to be
// compared exactly.
const QColor kOn(255, 0, 0), kOff(111, 0, 0);

} // namespace

// Every test builds its own fixture or window, and a slot ending in _data supplies the rows for
// the slot of the same name. QTest calls the test again for each row, so each row gets a new
// window. The tables behind state::n750Config() and the counters behind app() are reached
// globally, so the tests write the entries they depend on after the search has loaded the tables.
class N750DisplayTest : public QObject {
    Q_OBJECT
  private slots:
    void loadSelectsLine1WithNoAxis();
    void startSendsTheModesRoutine_data();
    void startSendsTheModesRoutine();
    void eachModeShowsItsOwnSlots_data();
    void eachModeShowsItsOwnSlots();
    void startChecksInOrder_data();
    void startChecksInOrder();
    void heliDirectionAndPitch();
    void homeModeRange();
    void boxThatIsNotANumberSendsNothing();
    void emptyBoxesTakeTheirDefaults();
    void servoBoxesFollowTheAxis();
    void lineMoveCountsToTheTargetAndLightsTheLamps();
    void repeatShuttlesAndAModeChangeStopsIt();
    void refusedLegEndsTheRepeat();
    void limitLightsAndStopsAContinuousMove();
    void interruptsFillTheBoxesAndClearEmptiesThem();
    void stopPerMode_data();
    void stopPerMode();
    void positionResetAndMoveReference();
    void dialogButtonsTitleTheirWindows();
    void aCardNumberOutsideTheTablesFallsBackToThePanelsCard();
    void cardOnesDisplayLeavesCardZeroAlone();
    void accessibleNames();
    void fileRoundTripAppliesToEveryOpenedCard();
    void refusedFileChangesNothing_data();
    void refusedFileChangesNothing();
    void automaticSaveOnlyOfTablesThisRunTookIn();
    void windowOnTablesNeverTakenInFallsBackToTheDefaults_data();
    void windowOnTablesNeverTakenInFallsBackToTheDefaults();
    void failedAutomaticLoadGivesTheDefaults();
};

void N750DisplayTest::loadSelectsLine1WithNoAxis()
{
    N750Window d;
    QVERIFY(d.ctl<QRadioButton>("OpMode_0")->isChecked());
    QCOMPARE(d.ctl<QLabel>("lbdist_0")->text(), QString("Distance"));
    QVERIFY(!d.ctl<QLineEdit>("txtdisty1")->isEnabled());
    QVERIFY(!d.ctl<QLineEdit>("txEndVel")->isEnabled());
    QVERIFY(!d.ctl<QLineEdit>("Text3_1")->isEnabled());
    QVERIFY(!d.ctl<QLabel>("lbErrorInt")->isEnabled());
    // The selectors list the card's four axes but choose none: index -1 means that no axis is
    // selected. A start from this state is answered with a request to select one.
    for (int i = 0; i < 3; ++i) {
        auto *c = d.ctl<QComboBox>(ui::arrayName("cbSlave", i));
        QCOMPARE(c->count(), 4);
        QCOMPARE(c->itemText(3), QString("AxisNo 3"));
        QCOMPARE(c->currentIndex(), -1);
    }
    QCOMPARE(d.ctl<QLineEdit>("txTacc")->text(), QString("0.1"));
    QCOMPARE(d.p->timer1()->interval(), 100);
    QVERIFY(d.p->timer1()->isEnabled());
    for (int m = 9; m < 14; ++m) { // listed, inert
        d.mode(m);
        d.press("cmdplus");
    }
    QVERIFY(d.startCalls().isEmpty());
}

// The routine's name follows the two boxes: t or s for ckScurve off or on, then r or a for ckabs
// off or on. The full text of the call is compared, so argument order and number format count as
// well.
void N750DisplayTest::startSendsTheModesRoutine_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("scurve");
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<bool>("minus");
    QTest::addColumn<QString>("call");
    // The speed arguments shared by the rows below, except those for Continus, whose routines take
    // no deceleration time.
    const QString tail = "StrVel=100, MaxVel=5000, Tacc=0.2, Tdec=0.3";
    QTest::newRow("Line1 tr plus") << 0 << false << false << false
                                   << "_n750_start_tr_move(CardNo=0, AxisNo=1, Dist=10, " + tail + ")";
    // Minus negates an absolute position just as it does a distance: 10 in the box is sent as
    // Pos=-10.
    QTest::newRow("Line1 ta minus") << 0 << false << true << true
                                    << "_n750_start_ta_move(CardNo=0, AxisNo=1, Pos=-10, " + tail + ")";
    QTest::newRow("Linear2 sr minus") << 1 << true << false << true
                                      << "_n750_start_sr_move_xy(CardNo=0, Axes=[1 2], DistX=-10, DistY=-20, " + tail +
                                             ")";
    QTest::newRow("Linear3 sa plus") << 2 << true << true << false
                                     << "_n750_start_sa_move_xyz(CardNo=0, Axes=[1 2 3], PosX=10, PosY=20, PosZ=30, " +
                                            tail + ")";
    QTest::newRow("Arc1 minus keeps the angle")
        << 3 << false << false << true
        << "_n750_start_tr_arc_xy(CardNo=0, Axes=[1 2], CenterX=-10, CenterY=-20, Angle=30, " + tail + ")";
    QTest::newRow("Arc2 ta plus") << 4 << false << true << false
                                  << "_n750_start_ta_arc2_xy(CardNo=0, Axes=[1 2], EndX=10, EndY=20, Angle=30, " +
                                         tail + ")";
    QTest::newRow("Arc3 minus negates centre and end")
        << 5 << false << false << true
        << "_n750_start_tr_arc3_xy(CardNo=0, Axes=[1 2], CenterX=-10, CenterY=-20, EndX=-40, EndY=-50, Dir=1, " + tail +
               ")";
    // Only the centre and the depth change sign. Pitch=70 and Dir=1 go out as typed.
    QTest::newRow("Heli minus negates centre and depth")
        << 6 << true << false << true
        << "_n750_start_sr_heli_xy(CardNo=0, Axes=[1 2 3], CenterX=-10, CenterY=-20, Depth=-60, Pitch=70, Dir=1, " +
               tail + ")";
    // A continuous move has no distance to negate, so the button is passed as Dir: 0 for plus and
    // 1 for minus. The absolute box has no part in the name.
    QTest::newRow("Continus tv plus") << 8 << false << false << false
                                      << "_n750_tv_move(CardNo=0, AxisNo=1, StrVel=100, MaxVel=5000, Tacc=0.2, Dir=0)";
    QTest::newRow("Continus sv minus") << 8 << true << false << true
                                       << "_n750_sv_move(CardNo=0, AxisNo=1, StrVel=100, MaxVel=5000, Tacc=0.2, Dir=1)";
}

void N750DisplayTest::startSendsTheModesRoutine()
{
    QFETCH(int, mode);
    QFETCH(bool, scurve);
    QFETCH(bool, absolute);
    QFETCH(bool, minus);
    QFETCH(QString, call);
    N750Window d;
    d.select(0, 1);
    d.select(1, 2);
    d.select(2, 3);
    // The mode is chosen before the boxes are filled, because the same box stands for a different
    // value in each mode and a change of mode loads it again.
    d.mode(mode);
    const char *const boxes[] = {"txtdistx1", "txtdisty1", "txtdistz1", "txtdistx2",
                                 "txtdisty2", "txtdepth",  "txtpitch"};
    // txtdistz1 holds the third distance in Linear3 and the angle in Arc1 and Arc2, but the
    // direction in Arc3 and Heli. Those two get 1, since a direction of 30 would not be kept.
    const char *const values[] = {"10", "20", mode == 5 || mode == 6 ? "1" : "30", "40", "50", "60", "70"};
    // All seven boxes are filled in each mode, so a value taken from a box the mode does not use
    // would show up in the compared call.
    for (int i = 0; i < 7; ++i)
        d.type(boxes[i], values[i]);
    d.speeds("100", "5000", "0.2", "0.3");
    d.ctl<QCheckBox>("ckScurve")->setChecked(scurve);
    d.ctl<QCheckBox>("ckabs")->setChecked(absolute);
    d.f.bench.clear();
    d.press(minus ? "cmdMinus" : "cmdplus");
    // The list has one element, so a second start call fails the test just as a wrong one does.
    QCOMPARE(d.startCalls(), QStringList{call});
    QVERIFY(d.f.bench.messages().isEmpty());
}

void N750DisplayTest::eachModeShowsItsOwnSlots_data()
{
    QTest::addColumn<int>("mode");
    // A list may be shorter than seven; the boxes after its end are not compared. An empty string
    // skips one box in the middle.
    QTest::addColumn<QStringList>("shown"); // txtdistx1, y1, z1, x2, y2, depth, pitch
    QTest::newRow("Linear2") << 1 << QStringList{"21", "22"};
    QTest::newRow("Linear3") << 2 << QStringList{"31", "32", "33"};
    QTest::newRow("Arc1") << 3 << QStringList{"41", "42", "4.5"};
    QTest::newRow("Arc2") << 4 << QStringList{"51", "52", "4.5"};
    // Arc3 has no centre or end of its own. It shows the centre of Arc1 (41, 42) and the end of
    // Arc2 (51, 52), with its direction between them.
    QTest::newRow("Arc3") << 5 << QStringList{"41", "42", "1", "51", "52"};
    // Heli has no end point, so txtdistx2 and txtdisty2 are skipped to reach the depth and the
    // pitch.
    QTest::newRow("Heli") << 6 << QStringList{"61", "62", "0", "", "", "63", "64"};
}

void N750DisplayTest::eachModeShowsItsOwnSlots()
{
    QFETCH(int, mode);
    QFETCH(QStringList, shown);
    N750Window d;
    d.select(0, 1);
    d.select(1, 2);
    d.select(2, 3);
    auto &c = state::n750Config();
    // Every slot gets a number of its own, so a box that reads the wrong slot shows which one it
    // took. Entry 0 of these arrays belongs to card 0.
    c.N750Line2X[0] = 21, c.N750Line2Y[0] = 22;
    c.N750Line3X[0] = 31, c.N750Line3Y[0] = 32, c.N750Line3Z[0] = 33;
    c.N750ArcCenterX[0] = 41, c.N750ArcCenterY[0] = 42, c.N750ArcAngle[0] = 4.5;
    c.N750ArcEndX[0] = 51, c.N750ArcEndY[0] = 52, c.N750Arc3Dir[0] = 1;
    c.N750HeliCenterX[0] = 61, c.N750HeliCenterY[0] = 62, c.N750HeliDir[0] = 0;
    c.N750HeliDepth[0] = 63, c.N750HeliPitch[0] = 64;
    // Another mode's numbers in every box first: none may stay.
    d.mode(mode == 6 ? 5 : 6);
    // Typing can write to the slots of the selected mode, so the mode used here must not share
    // slots with the one under test. Heli shares none with the lines and arcs; for Heli itself
    // Arc3 is used.
    for (const char *box : {"txtdistx1", "txtdisty1", "txtdistz1", "txtdistx2", "txtdisty2", "txtdepth", "txtpitch"})
        d.type(box, "7");
    d.mode(mode);
    const char *const boxes[] = {"txtdistx1", "txtdisty1", "txtdistz1", "txtdistx2",
                                 "txtdisty2", "txtdepth",  "txtpitch"};
    for (int i = 0; i < shown.size(); ++i)
        if (!shown[i].isEmpty())
            QCOMPARE(d.ctl<QLineEdit>(boxes[i])->text(), shown[i]);
}

// Most rows break several rules at once and expect only the message of the earliest one. Together
// they fix the order: axis chosen, axis repeated, relative distance, start speed in Home, maximum
// speed, acceleration, deceleration.
void N750DisplayTest::startChecksInOrder_data()
{
    QTest::addColumn<int>("mode");
    // One entry per selector from the first; -1 leaves that selector without an axis.
    QTest::addColumn<QList<int>>("axes");
    // The distance is typed only in Line1; in the other modes the first value is ignored.
    QTest::addColumn<QStringList>("values"); // distance, str, max, tacc, tdec
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<QString>("message");
    QTest::newRow("no axis first") << 1 << QList<int>{0, -1} << QStringList{"0", "0", "0", "0", "0"} << false
                                   << "Please select Axis";
    QTest::newRow("same axis twice") << 1 << QList<int>{2, 2} << QStringList{"0", "0", "0", "0", "0"} << false
                                     << "Axis number repeat";
    QTest::newRow("relative distance 0") << 0 << QList<int>{0} << QStringList{"0", "0", "0", "0", "0"} << false
                                         << "Distance's value is 0";
    // The maximum speed is 0 as well, so this row shows that Home asks for a start speed before it
    // looks at the maximum. In Line1 a start speed of 0 passes, as the acceleration row shows.
    QTest::newRow("home start speed 0") << 7 << QList<int>{0} << QStringList{"5", "0", "0", "0", "0"} << false
                                        << "StrVel value is 0";
    // An absolute target of 0 is a real position, so the distance passes and the next rule, the
    // maximum speed, gives the message.
    QTest::newRow("absolute distance 0 is fine")
        << 0 << QList<int>{0} << QStringList{"0", "0", "0", "0", "0"} << true << "Max Velocity is 0";
    QTest::newRow("acceleration 0") << 0 << QList<int>{0} << QStringList{"5", "0", "10", "0", "0"} << false
                                    << "Tacc's value is 0";
    QTest::newRow("deceleration 0") << 0 << QList<int>{0} << QStringList{"5", "0", "10", "0.1", "0"} << false
                                    << "Tdec's value is 0";
}

void N750DisplayTest::startChecksInOrder()
{
    QFETCH(int, mode);
    QFETCH(QList<int>, axes);
    QFETCH(QStringList, values);
    QFETCH(bool, absolute);
    QFETCH(QString, message);
    {
        // The enclosing block destroys this window before the second one is built below, so two
        // fixtures do not exist at the same time.
        N750Window d;
        d.mode(mode);
        for (int i = 0; i < axes.size(); ++i)
            if (axes[i] >= 0)
                d.select(i, axes[i]);
        d.ctl<QCheckBox>("ckabs")->setChecked(absolute);
        if (mode == 0)
            d.type("txtdistx1", values[0]);
        d.speeds(values[1], values[2], values[3], values[4]);
        d.f.bench.clear();
        d.press("cmdplus");
        QCOMPARE(d.f.bench.messages(), QStringList{message});
        QCOMPARE(d.f.bench.dialogs().entries.first().title, QString("Caution!"));
        // A message means the start was given up: no motion call may have gone out before or after
        // it.
        QVERIFY(d.startCalls().isEmpty());
    }

    // A continuous move does not check the deceleration time.
    N750Window c;
    c.mode(8);
    c.select(0, 0);
    // The deceleration time is 0 here, which stops a Line1 move. The routine for a continuous move
    // is not given that time, so one start call is expected.
    c.speeds("0", "10", "0.1", "0");
    c.press("cmdplus");
    QCOMPARE(c.startCalls().size(), 1);
}

// A direction of 3 falls back to 0, in the box as well as in the call. A pitch of -200 loses its
// sign and goes out, and into the table, as 200.
void N750DisplayTest::heliDirectionAndPitch()
{
    N750Window d;
    d.mode(6);
    d.select(0, 0);
    d.select(1, 1);
    d.select(2, 2);
    d.type("txtdistz1", "3");
    d.type("txtpitch", "-200");
    d.speeds("0", "1000", "0.1", "0.1");
    d.press("cmdplus");
    QCOMPARE(d.ctl<QLineEdit>("txtdistz1")->text(), QString("0"));
    const QStringList calls = d.startCalls();
    QCOMPARE(calls.size(), 1);
    QVERIFY2(calls[0].contains("Pitch=200, Dir=0"), qPrintable(calls[0]));
    QCOMPARE(state::n750Config().N750HeliPitch[0], 200);
}

void N750DisplayTest::homeModeRange()
{
    N750Window d;
    d.mode(7);
    d.select(0, 2);
    d.speeds("100", "1000", "0.1", "0.1");
    // 36 is refused with a message before any of the three homing calls is sent.
    d.type("Text_Mode", "36");
    d.press("cmdplus");
    QCOMPARE(d.f.bench.messages(), QStringList{"home mode error"});
    QVERIFY(d.startCalls().isEmpty());
    d.type("Text_Mode", "3");
    d.type("Text_offset", "-25");
    d.press("cmdMinus");
    // The settings have to reach the card before the move that uses them, so the order of the
    // three calls is compared too. The offset keeps the sign that was typed; Home takes the minus
    // button without turning -25 into 25.
    QCOMPARE(d.startCalls(),
             (QStringList{"_n750_home_config(CardNo=0, AxisNo=2, HomeMode=3, Offset=-25, StrVel=100, MaxVel=1000, "
                          "Tacc=0.1)",
                          "_n750_home_stop_mode(CardNo=0, AxisNo=2, Mode=0)", "_n750_home_move(CardNo=0, AxisNo=2)"}));
    QCOMPARE(state::n750Config().N750HomeMode[2], 3);
    QCOMPARE(state::n750Config().N750HomeOffset[2], -25);
}

// Text that cannot be read as a number ends the start silently, unlike the broken rules in
// startChecksInOrder, which each bring up a message.
void N750DisplayTest::boxThatIsNotANumberSendsNothing()
{
    N750Window d;
    d.select(0, 0);
    d.speeds("0", "1000", "0.1", "0.1");
    d.type("txtdistx1", "12abc");
    d.press("cmdplus");
    QVERIFY(d.startCalls().isEmpty());
    QVERIFY(d.f.bench.messages().isEmpty());
    // The distance is made good again first, so that the maximum speed is the only unreadable box
    // in the second half.
    d.type("txtdistx1", "12");
    d.type("txMaxVel", "fast");
    d.press("cmdplus");
    QVERIFY(d.startCalls().isEmpty());
    QVERIFY(d.f.bench.messages().isEmpty());
}

void N750DisplayTest::emptyBoxesTakeTheirDefaults()
{
    N750Window d;
    d.select(0, 1);
    struct Case {
        const char *box, *shown;
    };
    for (const Case &c : {Case{"txtdistx1", "0"}, Case{"txTacc", "0.1"}, Case{"txTdec", "0.1"}, Case{"txMaxVel", "0"},
                          Case{"Text_Mode", "1"}, Case{"Text_offset", "0"}}) {
        // The 7 comes first because setText() with the text already shown emits no change. It also
        // makes sure that the default seen afterwards was put there by the emptying.
        d.type(c.box, "7");
        d.type(c.box, "");
        QCOMPARE(d.ctl<QLineEdit>(c.box)->text(), QString(c.shown));
    }
    // Speeds and times are stored per card, so card 0 uses entry 0 whatever axis is selected. Home
    // modes are stored per axis, at card * 4 + axis, which gives entry 1 here.
    QCOMPARE(state::n750Config().N750AccTime[0], 0.1);
    QCOMPARE(state::n750Config().N750HomeMode[1], 1);
    // Line1's box writes the first axis's distance.
    d.type("txtdistx1", "345");
    QCOMPARE(state::n750Config().N750AxisDistance[1], 345);
}

void N750DisplayTest::servoBoxesFollowTheAxis()
{
    N750Window d;
    // No axis is selected yet, so there is nothing to switch and a message appears. The box is
    // unticked and the message dropped before the real part of the test.
    d.ctl<QCheckBox>("ck_svon_1")->setChecked(true);
    QCOMPARE(d.f.bench.messages(), QStringList{"Axis number is error"});
    d.ctl<QCheckBox>("ck_svon_1")->setChecked(false);
    d.f.bench.dialogs().entries.clear();

    d.mode(2);
    // The first and third selectors share axis 1 on purpose. Picking an axis twice is allowed
    // here; only a start refuses it.
    d.select(0, 1);
    d.select(2, 1);
    d.f.bench.clear();
    d.ctl<QCheckBox>("ck_svon_1")->setChecked(true);
    QVERIFY(d.ctl<QCheckBox>("ck_svon_3")->isChecked()); // the same axis
    QVERIFY(!d.ctl<QCheckBox>("ck_svon_2")->isChecked());
    // Only the first call is compared, because the box that follows along may send the same
    // setting again.
    QCOMPARE(d.callsOf("_n750_set_servo").first(), QString("_n750_set_servo(CardNo=0, AxisNo=1, On=1)"));
    QCOMPARE(state::n750Config().N750ServoOn[1], 1);
    d.tick();
    QCOMPARE(d.lamp(1, 14), kOn);
    QCOMPARE(d.lamp(2, 14), kOff);

    // Another selector picking the axis reads its SVON bit.
    d.select(1, 1);
    QVERIFY(d.ctl<QCheckBox>("ck_svon_2")->isChecked());
    // Activation ticks the boxes from the stored states.
    state::n750Config().N750ServoOn[1] = 0;
    // Only the table was set to 0; the card was not told and its servo is still on. The box losing
    // its tick therefore shows that activation goes by the table and not by the SVON bit.
    d.p->activate();
    QVERIFY(!d.ctl<QCheckBox>("ck_svon_1")->isChecked());
}

void N750DisplayTest::lineMoveCountsToTheTargetAndLightsTheLamps()
{
    N750Window d;
    d.select(0, 0);
    d.ctl<QCheckBox>("ck_svon_1")->setChecked(true);
    d.type("txtdistx1", "10000");
    // Each ramp takes 0.1 s and covers 1000 pulses. The 8000 between them take 0.4 s at 20000 per
    // second, so the whole move lasts 0.6 s.
    d.speeds("0", "20000", "0.1", "0.1");
    d.press("cmdplus");
    // At 0.2 s the first ramp is over and the second has not begun, so the axis runs at its full
    // speed.
    d.advance("200ms");
    QCOMPARE(d.readout(0, 5), QString(" 2")); // at speed
    QVERIFY(qAbs(d.readout(0, 4).toDouble() - 20000) < 0.01);
    // The clock now stands at 0.7 s, past the end of the move at 0.6 s.
    d.advance("500ms");
    QCOMPARE(d.readout(0, 0), QString(" 10000"));
    QCOMPARE(d.readout(0, 1), QString(" 10000"));
    QCOMPARE(d.readout(0, 3), QString(" 10000"));
    QCOMPARE(d.readout(0, 5), QString(" 0"));
    // The speed is written without the leading space that the other readouts carry.
    QCOMPARE(d.readout(0, 4), QString("0"));
    // Bit 14 is lit because the servo was switched on at the start; without that step it would
    // stay dark.
    for (int bit : {0, 7, 10, 14})
        QCOMPARE(d.lamp(0, bit), kOn);
    for (int bit : {1, 2, 3, 4, 5})
        QCOMPARE(d.lamp(0, bit), kOff);
}

void N750DisplayTest::repeatShuttlesAndAModeChangeStopsIt()
{
    N750Window d;
    d.startRepeat();
    // The button starts the first leg. Each of the three advances finds a leg finished and starts
    // the next in the other direction, which makes four starts.
    for (int leg = 0; leg < 3; ++leg)
        d.advance("100ms");
    const QStringList moves = d.callsOf("_n750_start_tr_move");
    QCOMPARE(moves.size(), 4);
    // "Dist=1000" is not contained in "Dist=-1000", so these tests tell the two directions apart.
    QVERIFY(moves[1].contains("Dist=-1000") && moves[2].contains("Dist=1000") && moves[3].contains("Dist=-1000"));
    d.mode(1);
    QCOMPARE(d.f.bench.messages(), QStringList{"Motion will be sotp because change mode"});
    // Going back to Line1 shows that the repeat was really ended and not just paused while another
    // mode was selected.
    d.mode(0);
    d.advance("100ms");
    d.advance("100ms");
    QCOMPARE(d.callsOf("_n750_start_tr_move").size(), 4); // stopped
}

// A leg the card refuses (EMG) ends the repeat: released, the axis stays
// where it stopped; the box stays ticked, so the next start repeats again.
void N750DisplayTest::refusedLegEndsTheRepeat()
{
    N750Window d;
    d.startRepeat();
    d.advance("100ms"); // the second leg
    // The second leg was just started with -1000, so the leg the card will refuse is the third,
    // with 1000.
    d.f.bench.control({"set", "n750-axis", "0", "3", "emg", "on"});
    d.f.bench.clear();
    for (int i = 0; i < 3; ++i)
        d.advance("100ms");
    // The status is kept in this comparison because the refusal itself matters. Three ticks pass
    // but only one call is recorded: the refused leg is not tried again.
    QCOMPARE(d.f.bench.callsOf("_n750_start_tr_move"),
             QStringList{"_n750_start_tr_move(CardNo=0, AxisNo=3, Dist=1000, StrVel=0, MaxVel=100000, Tacc=0.01, "
                         "Tdec=0.01) = 118"});
    d.f.bench.control({"set", "n750-axis", "0", "3", "emg", "off"});
    const QString at = d.readout(3, 0);
    for (int i = 0; i < 10; ++i)
        d.advance("100ms");
    // EMG is off again, so only the ended repeat keeps the axis still during these ten ticks.
    QCOMPARE(d.readout(3, 0), at);
    QCOMPARE(d.f.bench.callsOf("_n750_start_tr_move").size(), 1);

    // Still armed: the next start shuttles again.
    QVERIFY(d.ctl<QCheckBox>("ckRepeat")->isChecked());
    d.f.bench.clear();
    // Minus sets the direction of the first leg, so the new repeat runs -1000 and then 1000.
    d.press("cmdMinus");
    d.advance("100ms");
    const QStringList moves = d.callsOf("_n750_start_tr_move");
    QCOMPARE(moves.size(), 2);
    QVERIFY(moves[0].contains("Dist=-1000") && moves[1].contains("Dist=1000"));
}

void N750DisplayTest::limitLightsAndStopsAContinuousMove()
{
    N750Window d;
    d.mode(8);
    d.select(0, 0);
    d.speeds("0", "5000", "0.1", "0.1");
    d.press("cmdplus");
    // The ramp takes 0.1 s, so after 0.3 s the axis is at full speed when the limit comes on.
    d.advance("300ms");
    QCOMPARE(d.readout(0, 5), QString(" 2"));
    d.f.bench.control({"set", "n750-axis", "0", "0", "el+", "on"});
    d.advance("50ms");
    QCOMPARE(d.lamp(0, 2), kOn);
    QCOMPARE(d.readout(0, 5), QString(" 0"));
    // The position is taken after the stop and compared again 100 ms later, so a display that only
    // reports standstill while the axis keeps moving would fail.
    const QString at = d.readout(0, 0);
    d.advance("100ms");
    QCOMPARE(d.readout(0, 0), at);
}

void N750DisplayTest::interruptsFillTheBoxesAndClearEmptiesThem()
{
    N750Window d;
    d.f.bench.control({"irq-axis", "0", "1", "7"});
    // The event is not delivered within the control call, so the test waits for the atomic
    // counter, for up to 5 s of real time. A tick before that would show boxes without the event.
    QTRY_COMPARE_WITH_TIMEOUT(app().AxisIntEvents[1].load(), 1, 5000);
    d.tick();
    // Three boxes belong to each axis, so axis 1 has Text3_3 to Text3_5. The first shows the
    // factor 7 that was raised; the other two have each counted 1.
    QCOMPARE(d.ctl<QLineEdit>("Text3_3")->text(), QString("7"));
    QCOMPARE(d.ctl<QLineEdit>("Text3_4")->text(), QString("1"));
    QCOMPARE(d.ctl<QLineEdit>("Text3_5")->text(), QString("1"));
    d.press("Command2_1");
    d.tick();
    for (const char *box : {"Text3_3", "Text3_4", "Text3_5"})
        QCOMPARE(d.ctl<QLineEdit>(box)->text(), QString("0"));
}

void N750DisplayTest::stopPerMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("tdec"); // typed after a good 0.4
    QTest::addColumn<QStringList>("calls");
    // The first arg() fills %1 with the axis and the second fills %2 with the time.
    const QString sd = "_n750_sd_stop(CardNo=0, AxisNo=%1, Tdec=%2)";
    const QString emg = "_n750_emg_stop(CardNo=0, AxisNo=2)";
    QTest::newRow("Line1") << 0 << "0.25" << QStringList{sd.arg(2).arg(0.25)};
    QTest::newRow("Home") << 7 << "0.25" << QStringList{sd.arg(2).arg(0.25)};
    // The axes stop in the order of the selectors, not of their numbers: axis 2 is in the first
    // selector and axis 0 in the second. Modes with one axis leave the other two alone, although
    // all three selectors are set.
    QTest::newRow("Arc2") << 4 << "0.25" << QStringList{sd.arg(2).arg(0.25), sd.arg(0).arg(0.25)};
    QTest::newRow("Heli") << 6 << "0.25" << QStringList{sd.arg(2).arg(0.25), sd.arg(0).arg(0.25), sd.arg(3).arg(0.25)};
    // A continuous move is stopped by the emergency routine, which takes no time, so the text in
    // the box makes no difference.
    QTest::newRow("Continus") << 8 << "0.25" << QStringList{emg};
    // A box that is not a number never skips the stop: the stored time stands in.
    QTest::newRow("Line1, unreadable box") << 0 << "fast" << QStringList{sd.arg(2).arg(0.4)};
    // The whole text has to be a number: "0.2x" is not read as 0.2, and the stored 0.4 is used.
    QTest::newRow("Home, unreadable box") << 7 << "0.2x" << QStringList{sd.arg(2).arg(0.4)};
    QTest::newRow("Linear3, unreadable box")
        << 2 << "fast" << QStringList{sd.arg(2).arg(0.4), sd.arg(0).arg(0.4), sd.arg(3).arg(0.4)};
    QTest::newRow("Continus, unreadable box") << 8 << "fast" << QStringList{emg};
}

void N750DisplayTest::stopPerMode()
{
    QFETCH(int, mode);
    QFETCH(QString, tdec);
    QFETCH(QStringList, calls);
    N750Window d;
    d.mode(mode);
    d.select(0, 2);
    d.select(1, 0);
    d.select(2, 3);
    // This stores 0.4 before the row's own text is typed, so that an unreadable text has a known
    // value to fall back on.
    d.type("txTdec", "0.4");
    d.type("txTdec", tdec);
    d.f.bench.clear();
    d.press("cmdStop");
    // Joining the two lists loses the order between the routines, which does no harm as each row
    // expects only one of them.
    QCOMPARE(d.callsOf("_n750_sd_stop") + d.callsOf("_n750_emg_stop"), calls);
}

void N750DisplayTest::positionResetAndMoveReference()
{
    N750Window d;
    // The number in the button's name is the axis, so the reset works without any selector being
    // set.
    d.press("Command3_2");
    QCOMPARE(d.f.bench.calls().size(), 3);
    QVERIFY(d.f.bench.calls()[0].startsWith("_n750_set_position(CardNo=0, AxisNo=2, Position=0)"));
    QVERIFY(d.f.bench.calls()[1].startsWith("_n750_set_command(CardNo=0, AxisNo=2, Command=0)"));
    QVERIFY(d.f.bench.calls()[2].startsWith("_n750_reset_target_pos(CardNo=0, AxisNo=2, Target=0)"));
    d.f.bench.clear();
    d.ctl<QRadioButton>("OpfMode_1")->click();
    // The choice applies to the whole card: one click sends the call to each of its four axes.
    QCOMPARE(d.callsOf("_n750_set_a_move_feedback_src").size(), 4);
    QCOMPARE(d.callsOf("_n750_set_a_move_feedback_src").last(),
             QString("_n750_set_a_move_feedback_src(CardNo=0, AxisNo=3, Source=1)"));
}

void N750DisplayTest::dialogButtonsTitleTheirWindows()
{
    N750Window d(1);
    struct Case {
        const char *button, *kind, *title;
    };
    for (const Case &c :
         {Case{"Command6", "frm_N750_Config_InterfaceIO", "PCI- N750 Card No: 1 Interface I/O Configuration"},
          Case{"Command9", "frm_N750_Config_PulseIO", "PCI- N750 Card No: 1 Pulse I/O Configuration"},
          Case{"Command10", "frm_N750_Config_Interrupt", "PCI- N750 Card No: 1 Interrupt Configuration"}}) {
        // Pointing the shared card number at the other card before each press proves that the
        // button sets it to its own panel's card before the dialog opens.
        app().CurrentN750CardNo = 0;
        d.press(c.button);
        ui::Form *f = shell::panels().form(c.kind, 1);
        QVERIFY(f->isVisible());
        QCOMPARE(f->caption(), QString(c.title));
        QCOMPARE(app().CurrentN750CardNo, 1);
    }
}

void N750DisplayTest::aCardNumberOutsideTheTablesFallsBackToThePanelsCard()
{
    WindowFixture f(twoSecondCards());
    f.w->searchCard();
    app().CurrentN750CardNo = 40; // no second card's number
    // The form is requested directly here and not through N750Window, so that the number 40 is
    // already in place when the panel loads.
    auto *p = dynamic_cast<N750Display *>(shell::panels().form("frm_N750_Maindisplay", 1));
    QVERIFY(p);
    p->show();
    f.bench.clear();
    mustHave<QComboBox>(p, "cbSlave_0")->setCurrentIndex(2);
    const QStringList io = f.bench.callsOf("_n750_get_io_status");
    // Picking an axis reads its status once, to set the servo box. The comma in the text below
    // keeps CardNo=1 from matching a longer number such as 10.
    QCOMPARE(io.size(), 1);
    QVERIFY2(io[0].contains("CardNo=1,"), qPrintable(io[0]));
}

void N750DisplayTest::cardOnesDisplayLeavesCardZeroAlone()
{
    // Card 0's axis 3 holds values of its own when card 1's display loads.
    N750Window d(1, [] {
        // Entry 3 is what card * 4 + axis gives for card 1 while no axis is selected: 4 + (-1) =
        // 3. Without a guard on the selection, the display of card 1 would show and overwrite the
        // last axis of card 0.
        state::n750Config().N750AxisDistance[3] = 4242;
        state::n750Config().N750HomeMode[3] = 9;
    });
    QCOMPARE(d.ctl<QLineEdit>("txtdistx1")->text(), QString("0"));
    d.type("txtdistx1", "77");
    d.type("Text_Mode", "5");
    QCOMPARE(state::n750Config().N750AxisDistance[3], 4242);
    QCOMPARE(state::n750Config().N750HomeMode[3], 9);
    d.select(0, 0);
    d.type("txtdistx1", "77");
    // With axis 0 selected the index is 1 * 4 + 0 = 4, the first entry of card 1.
    QCOMPARE(state::n750Config().N750AxisDistance[4], 77);
}

void N750DisplayTest::accessibleNames()
{
    N750Window d;
    struct Case {
        const char *control, *name, *description;
    };
    // A control without a caption is announced by its object name. One with a caption uses that as
    // its name and carries the object name as its description; nullptr leaves the description
    // uncompared.
    for (const Case &c : {Case{"cbSlave_1", "cbSlave_1", nullptr}, Case{"txtdistx1", "txtdistx1", nullptr},
                          Case{"lbl_4", "lbl_4", nullptr}, Case{"Text3_5", "Text3_5", nullptr},
                          Case{"M3_L_14", "M3_L_14", nullptr}, Case{"cmdplus", "+", "cmdplus"},
                          Case{"ck_svon_2", "PWR ON", "ck_svon_2"}, Case{"Command2_3", "Clear", "Command2_3"}}) {
        QAccessibleInterface *i = QAccessible::queryAccessibleInterface(d.ctl<QWidget>(c.control));
        QCOMPARE(i->text(QAccessible::Name), QString(c.name));
        if (c.description)
            QCOMPARE(i->text(QAccessible::Description), QString(c.description));
    }
}

void N750DisplayTest::fileRoundTripAppliesToEveryOpenedCard()
{
    WindowFixture f(twoSecondCards());
    f.w->searchCard();
    auto &c = state::n750Config();
    // Arrays kept per axis are indexed by card * 4 + axis, so 5 is axis 1 of card 1 and 4 is its
    // axis 0. The speeds and times are kept per card, so 1 is card 1.
    c.N750SdMode[5] = 1;
    c.N750IntFactor[4] = 0x12345;
    c.N750StartSpeed[1] = 11;
    c.N750MaxSpeed[1] = 22;
    c.N750AccTime[1] = 0.5;
    c.N750HomeMode[5] = 4;
    // This counter lives in app() and not in the tables, yet it has to travel through the file
    // with them.
    app().AxisIntCount[6] = 99;
    const QString path = f.bench.workDir() + "/mine.cfg";
    QVERIFY(shell::SaveN750ConfigAs(path));
    QCOMPARE(QFileInfo(path).size(), 7392);
    // The defaults wipe the edited values, so whatever is found after the load must have come from
    // the file.
    shell::loadSecondCardDefaults();
    QCOMPARE(c.N750SdMode[5], 0);
    QCOMPARE(app().AxisIntCount[6].load(), 0);
    f.bench.clear();
    QVERIFY(shell::LoadN750ConfigFrom(path));
    QCOMPARE(app().AxisIntCount[6].load(), 99);
    QCOMPARE(QSettings("Quillon", "Quillon").value("RecentFilePathsN750/0").toString(), path);

    // 19 calls per axis, card by card, in the documented order.
    const QStringList calls = withoutStatus(f.bench.calls());
    QCOMPARE(calls.size(), 2 * 4 * 19);
    QCOMPARE(calls[0], QString("_n750_set_alm(CardNo=0, AxisNo=0, Logic=0, Mode=0)"));
    // Five axes come before this one, the four of card 0 and axis 0 of card 1, so its calls start
    // at 95.
    const int axis1 = 19 * 5; // card 1, axis 1: table entry 5
    // The home speeds come from the entries of card 1 and the home mode from axis entry 5. The
    // stored 1 in N750SdMode goes out as Mode=3, so the table value and the argument are not the
    // same number.
    const QStringList expected = {
        "_n750_set_alm(CardNo=1, AxisNo=1, Logic=0, Mode=0)",
        "_n750_set_inp(CardNo=1, AxisNo=1, Enable=0, Logic=0)",
        "_n750_set_ell(CardNo=1, AxisNo=1, Logic=0)",
        "_n750_set_org(CardNo=1, AxisNo=1, Logic=0)",
        "_n750_set_ez(CardNo=1, AxisNo=1, Logic=0)",
        "_n750_set_ltc_logic(CardNo=1, AxisNo=1, Logic=0)",
        "_n750_set_ltc_src(CardNo=1, AxisNo=1, Source=0)",
        "_n750_set_erc(CardNo=1, AxisNo=1, Width=0)",
        "_n750_set_sd(CardNo=1, AxisNo=1, Enable=0, Logic=0, Mode=3)",
        "_n750_set_pls_outmode(CardNo=1, AxisNo=1, Mode=0)",
        "_n750_set_pls_outwidth(CardNo=1, AxisNo=1, Width=0)",
        "_n750_set_feedback_src(CardNo=1, AxisNo=1, Source=0)",
        "_n750_set_pls_iptmode(CardNo=1, AxisNo=1, Mode=0, Dir=0)",
        "_n750_set_pls_outfastmode(CardNo=1, AxisNo=1, Fast=1)",
        "_n750_set_move_ratio(CardNo=1, AxisNo=1, Ratio=1)",
        "_n750_home_config(CardNo=1, AxisNo=1, HomeMode=4, Offset=0, StrVel=11, MaxVel=22, Tacc=0.5)",
        "_n750_set_electronic_cam(CardNo=1, AxisNo=1, CamA=1, CamB=1, Enable=1)",
        "_n750_set_int_factor(CardNo=1, AxisNo=1, Factor=0)",
        "_n750_home_stop_mode(CardNo=1, AxisNo=1, Mode=0)"};
    QCOMPARE(calls.mid(axis1, 19), expected);
    // 0x12345 cut to its low 16 bits is 0x2345, which is 9029. The call is number 17, counted from
    // 0, among the nineteen of card 1's axis 0.
    QCOMPARE(calls[19 * 4 + 17], QString("_n750_set_int_factor(CardNo=1, AxisNo=0, Factor=9029)")); // low 16 bits
}

void N750DisplayTest::refusedFileChangesNothing_data()
{
    QTest::addColumn<int>("size");
    // The file must have exactly 7392 bytes; the rows try one byte either side and nothing at all.
    QTest::newRow("one short") << 7391;
    QTest::newRow("one long") << 7393;
    QTest::newRow("empty") << 0;
}

void N750DisplayTest::refusedFileChangesNothing()
{
    QFETCH(int, size);
    WindowFixture f(twoSecondCards());
    f.w->searchCard();
    const QString path = f.bench.workDir() + "/bad.cfg";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The fill byte is not zero and cannot read back as the 3 stored below, so a table that was
    // partly overwritten would be noticed.
    file.write(QByteArray(size, '\x5A'));
    // Closing writes out the buffered bytes, so the load sees the full size.
    file.close();
    state::n750Config().N750LtcSource[9] = 3;
    f.bench.dialogs().entries.clear();
    f.bench.clear();
    QVERIFY(!shell::LoadN750ConfigFrom(path));
    QCOMPARE(f.bench.messages(), (QStringList{"N750 Cfg File Version Error", "loading error"}));
    // The entry written after the search still holds its value, so the refusal came before any
    // copying into the tables.
    QCOMPARE(state::n750Config().N750LtcSource[9], 3);
    QVERIFY(f.bench.calls().isEmpty()); // nothing applied
}

void N750DisplayTest::automaticSaveOnlyOfTablesThisRunTookIn()
{
    // Initialisation stops before the load: the good file on disk stays.
    WindowFixture f(bench({}, {R"({"card_no": 0, "version": 300, "initial_status": 26})"}));
    const QString path = f.bench.workDir() + "/auto_save_N750.cfg";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(7392, '\x01'));
    file.close();
    f.w->searchCard();
    f.w->searchCard(); // saves before it searches again
    // Neither the second search nor this reset may write, since the tables hold nothing taken from
    // the file and would replace it with other values.
    f.w->resetAllCards();
    QFile back(path);
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), QByteArray(7392, '\x01'));
    // A QFile that is still open cannot be opened again, and the same object is used once more
    // below.
    back.close();

    // A second-card window opening on these tables takes the file in first,
    // so that the next save writes back what the file held.
    f.w->searchCard();
    f.bench.dialogs().entries.clear();
    f.click("N750 CardID 0");
    QVERIFY(f.bench.messages().isEmpty());
    // The file is filled with bytes of 1, so a four-byte integer read from it is 0x01010101.
    QCOMPARE(state::n750Config().N750StartSpeed[0], 0x01010101);
    // The tables now count as taken in, so the reset may save them. Equal bytes afterwards show
    // that loading and saving lose nothing.
    f.w->resetAllCards();
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), QByteArray(7392, '\x01'));
}

void N750DisplayTest::windowOnTablesNeverTakenInFallsBackToTheDefaults_data()
{
    QTest::addColumn<int>("size"); // of the automatic file; -1: none
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("no file yet") << -1 << QStringList{};
    QTest::newRow("unreadable file") << 5
                                     << QStringList{"N750 Cfg File Version Error", "loading error",
                                                    "File Loading Error!! Default Value Loaded!"};
}

void N750DisplayTest::windowOnTablesNeverTakenInFallsBackToTheDefaults()
{
    QFETCH(int, size);
    QFETCH(QStringList, messages);
    WindowFixture f(bench({}, {R"({"card_no": 0, "version": 300, "initial_status": 26})"}));
    const QString path = f.bench.workDir() + "/auto_save_N750.cfg";
    // With -1 no file is created at all, which is different from the empty or short file that a
    // size of 0 or more would make.
    if (size >= 0) {
        // The file closes at the end of this block, so its bytes are on disk before the search.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, '\x01'));
    }
    f.w->searchCard();
    state::n750Config().N750CamA[0] = 5; // never taken in: not what the file holds
    f.bench.dialogs().entries.clear();
    f.click("N750 CardID 0");
    QCOMPARE(f.bench.messages(), messages);
    // The default is 1, so the 5 written above was replaced. With no file this happens without a
    // message; a file of the wrong size is reported first.
    QCOMPARE(state::n750Config().N750CamA[0], 1);
    f.w->resetAllCards();
    // Falling back to the defaults also counts as taking the tables in, so the reset now writes a
    // full file, in place of the short one where there was one.
    QCOMPARE(QFileInfo(path).size(), 7392);
}

void N750DisplayTest::failedAutomaticLoadGivesTheDefaults()
{
    WindowFixture f(twoSecondCards());
    // This is set before the search, so a failed load that merely left the tables as they were
    // would still show 5 below.
    state::n750Config().N750CamA[0] = 5;
    QFile bad(f.bench.workDir() + "/auto_save_N750.cfg"); // a file that cannot be read as one
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("short");
    bad.close();
    f.w->searchCard();
    QVERIFY(f.bench.messages().contains("File Loading Error!! Default Value Loaded!"));
    QCOMPARE(state::n750Config().N750CamA[0], 1);
    // The defaults are sent to the cards as well: two cards with four axes each give eight calls.
    QCOMPARE(f.bench.callsOf("_n750_set_electronic_cam").size(), 8);
    f.w->resetAllCards();
    QCOMPARE(QFileInfo(f.bench.workDir() + "/auto_save_N750.cfg").size(), 7392);
    f.bench.dialogs().entries.clear();
    // The reset has replaced the bad file with a full one, so the next search loads it without a
    // message.
    f.w->searchCard();
    QVERIFY(f.bench.messages().isEmpty());
}

// Supplies main() with the application object that widgets need. The test class is declared in
// this source file, so its moc output has to be included after it.
QTEST_MAIN(N750DisplayTest)
#include "n750_display_test.moc"
