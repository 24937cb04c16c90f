// The single-axis panel against the bench's servo model: what each command
// sends, what the poll shows, and the refusals.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "panels/servo/servo_panel.h"
#include "ui/controls.h"
#include "ui/form_timer.h"
#include "ui/lamp.h"
#include "ui/units.h"
#include "window_fixture.h"
#include "window_helpers.h"

using panels::servo::ServoPanel;
using shell::app;

namespace {

// Captions of the slave tree. A test opens a panel by clicking one of these texts, and the Panel
// helper reads the node number from the last two characters, so both the wording and the ending
// matter.
const char *const kT2 = "K01/K02/L01/L02/W02 Servo T2 Slave: 0 , 1";
const char *const kT2OnW01 = "W01 Servo T2 Slave: 0 , 1";
const char *const kPulseAxis = "K01/K02/L01/L02/W02 NL-4PX Mode2 Slave: 0 , 2";

// One motion card with three slaves: a T2 drive at node 1, a pulse module at node 2 and a second
// T2 at node 3 for the tests that need a neighbour. The version changes the captions in the tree:
// 100 gives the K01 entries, 130 the W01 one.
std::string servoBench(int version)
{
    return bench({motionCard(0, version,
                             R"([{"node": 1, "kind": "T2"}, {"node": 2, "kind": "NL-4PX-Mode2"},
                                 {"node": 3, "kind": "T2"}])")});
}

// A main window on the bench with the panel of one entry open.
struct Panel {
    // Search, scan and click must run in this order, since the tree entry to click exists only
    // after the scan. Forms are numbered from 0 and nodes from 1, so node 1 is form 0. The card is
    // fixed at 0, and an entry of another card would fetch the wrong panel.
    explicit Panel(const char *entry = kT2, int version = 100) : f(servoBench(version))
    {
        f.w->searchCard();
        f.w->scanSlave();
        f.click(entry);
        const QString e = entry;
        // For "Slave: 0 , 1" the last two characters are " 1", which trims to 1; a two-digit node
        // would fit as well.
        const int node = e.right(2).trimmed().toInt();
        p = static_cast<ServoPanel *>(shell::panels().form("frmServo", 0, node - 1));
        // Searching, scanning and opening call the card too. Dropping those calls here leaves a
        // test with only what it causes itself.
        f.bench.clear();
    }
    // The fixture owns the window and the bench. The panel pointer below is borrowed from the
    // shell's set of forms and is not deleted here.
    WindowFixture f;
    ServoPanel *p = nullptr;

    template <class T> T *ctl(const char *name) const { return mustHave<T>(p, name); }
    void type(const char *box, const QString &text) { ctl<QLineEdit>(box)->setText(text); }
    // setChecked signals only a change, so asking for the state the box already has runs none of
    // the panel's work.
    void check(const char *box, bool on) { ctl<QCheckBox>(box)->setChecked(on); }
    // A click on a disabled button does nothing in Qt, so a press tests the enabled state as well.
    void press(const char *button) { ctl<QPushButton>(button)->click(); }
    // A user's choice of a mode: mouse-down work, then click work.
    void mode(int m) { ctl<QRadioButton>(qPrintable(ui::arrayName("Option1", m)))->click(); }
    QString text(const char *label) const { return ctl<QLabel>(label)->text(); }
    // Shown by the panel (the main window itself is not on screen in tests).
    bool shown(const char *name) const { return !ctl<QWidget>(name)->isHidden(); }
    // Fires the poll by hand, so a test chooses when it happens and need not wait out the timer's
    // 100 ms.
    void tick() { p->timer1()->fire(); }
    // Moves the bench's clock first and polls after, so the labels show the axis as it is at the
    // end of that time. One call makes one poll, however long the time.
    void advance(const char *time)
    {
        f.bench.control({"advance", time});
        tick();
    }
    // Takes texts, not numbers, because the panel parses what is typed and some tests depend on
    // the exact spelling.
    void profile(const QString &dist, const QString &str, const QString &max, const QString &tacc, const QString &tdec)
    {
        type("xxDist", dist);
        type("txStrVel", str);
        type("txMaxVel", max);
        type("txTacc", tacc);
        type("txTdec", tdec);
    }
    // An axis in IP Mode moved to 2000, then Repeat ticked: the way back starts.
    void startShuttle()
    {
        // With the ramps in seconds, each covers 20000 x 0.05 / 2 = 500 and the 1000 left take
        // 0.05 s. The move lasts about 0.15 s, well inside the second that follows.
        check("ckIPMode", true);
        check("cmdServoOn", true);
        profile("2000", "0", "20000", "0.05", "0.05");
        press("cmdplus");
        advance("1s");
        // On a mismatch QCOMPARE returns from this helper only: Repeat stays unticked and the
        // calling test runs on.
        QCOMPARE(text("lbpos"), QString("2000"));
        check("ckrepeat", true);
        // Ticking Repeat starts nothing that the tests wait for; this poll finds the axis done and
        // sends the opposite move.
        tick();
    }
    // The calls since the last clear, without their statuses.
    QStringList calls() const { return withoutStatus(f.bench.calls()); }
    // The bracket is part of the match, so asking for _RVK_01_sync_move does not also find
    // _RVK_01_sync_move_config.
    QStringList callsOf(const QString &routine) const
    {
        QStringList out;
        for (const QString &c : calls())
            if (c.startsWith(routine + "("))
                out << c;
        return out;
    }
};

// The address part that the recorded calls of node 1 begin with. An empty rest adds no comma:
// axis("On=0") ends in "SlotID=0, On=0", axis("") in "SlotID=0". Calls for node 2 are written out
// in full where they are needed.
QString axis(const QString &rest)
{
    return "CardNo=0, NodeID=1, SlotID=0" + (rest.isEmpty() ? QString() : ", " + rest);
}

} // namespace

// QtTest runs the private slots in the order declared and runs a slot once for each row of its
// _data partner. Every test builds its own window and bench, so none relies on what an earlier one
// left behind, and a test can be run alone.
class ServoPanelTest : public QObject {
    Q_OBJECT
  private slots:
    void loadReadsTheAxisAndSelectsPointToPoint();
    void jogSendsTheModesRoutine_data();
    void jogSendsTheModesRoutine();
    void homingSpeedsAndRefusal();
    void restrictedCardRefuses();
    void badInputSendsNothing_data();
    void badInputSendsNothing();
    void profileBoxes();
    void modeChoiceStopsAndRemembers();
    void stopByMode();
    void pointToPointEndsInMotionDone();
    void repeatShuttles();
    void repeatEndsWithStopOrModeChange_data();
    void repeatEndsWithStopOrModeChange();
    void modeClickKeepsOtherAxesArmed();
    void repeatAlternatesFromItsOwnMove();
    void alarmBlinksAndResets();
    void displayToggles();
    void pulseAxisLayoutAndPolarity();
    void closingFreesTheSlotAndTheDriverWindow();
};

void ServoPanelTest::loadReadsTheAxisAndSelectsPointToPoint()
{
    Panel s;
    QVERIFY(s.p->isVisible());
    QVERIFY(s.ctl<QRadioButton>("Option1_0")->isChecked());
    QVERIFY(!s.ctl<QRadioButton>("Option1_1")->isEnabled()); // Continue needs IP Mode
    QCOMPARE(s.text("lb_SlotID"), QString("0"));
    QCOMPARE(s.text("lb_NodeID"), QString("1"));
    QCOMPARE(app().PulseAxisPanel, shell::kFalse);
    // A drive: its own torque is shown, the module captions stay.
    QCOMPARE(s.ctl<QLabel>("lb1_8")->text(), QString("Svon"));
    QVERIFY(!s.shown("frmTest")); // the engineering page needs engineering mode
    QVERIFY(s.p->timer1()->isEnabled());
    QCOMPARE(s.p->timer1()->interval(), 100);
    s.tick();
    QCOMPARE(s.ctl<QLabel>("lb1_25")->text(), QString("Torque"));
    // The record was cleared after opening, so a torque read found here was made since then, by
    // the poll.
    QVERIFY(!s.callsOf("_RVK_01_get_torque").isEmpty());
}

// Each row gives a mode, the ticks, the direction and the full list of calls in order. Minus
// negates the distance, position, torque or velocity, except in Continue, where it becomes Dir=1.
// Without IP Mode the drive first gets its own speed profile and then a bare move; the S-curve
// tick of the last such row changes nothing in those calls.
void ServoPanelTest::jogSendsTheModesRoutine_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("ip");
    QTest::addColumn<bool>("scurve");
    QTest::addColumn<bool>("abs");
    QTest::addColumn<bool>("minus");
    QTest::addColumn<QStringList>("expected");
    // Must agree with the boxes the test fills in: 100, 5000, 0.1 and 0.2. The drive and velocity
    // rows send no start speed, so they spell out their shorter lists.
    const QString profile = "StrVel=100, MaxVel=5000, Tacc=0.1, Tdec=0.2";
    auto call = [](const char *r, const QString &args) { return QString(r) + "(" + axis(args) + ")"; };
    struct Row {
        const char *name;
        int mode;
        bool ip, scurve, abs, minus;
        QStringList expected;
    };
    // Mode 2 has no row because homing sends the same calls for both directions; it has a test of
    // its own.
    const Row rows[] = {
        {"trapezoid relative +",
         0,
         true,
         false,
         false,
         false,
         {call("_RVK_01_start_tr_move", "Dist=1000, " + profile)}},
        {"trapezoid absolute -", 0, true, false, true, true, {call("_RVK_01_start_ta_move", "Pos=-1000, " + profile)}},
        {"S-curve relative -", 0, true, true, false, true, {call("_RVK_01_start_sr_move", "Dist=-1000, " + profile)}},
        {"S-curve absolute +", 0, true, true, true, false, {call("_RVK_01_start_sa_move", "Pos=1000, " + profile)}},
        {"drive profile relative +",
         0,
         false,
         false,
         false,
         false,
         {call("_RVK_01_set_sdo_driver_speed_profile", "MaxVel=5000, Tacc=0.1, Tdec=0.2"),
          call("_RVK_01_start_sdo_driver_r_move", "Dist=1000")}},
        {"drive profile absolute -",
         0,
         false,
         true,
         true,
         true,
         {call("_RVK_01_set_sdo_driver_speed_profile", "MaxVel=5000, Tacc=0.1, Tdec=0.2"),
          call("_RVK_01_start_sdo_driver_a_move", "Pos=-1000")}},
        {"continue trapezoid +",
         1,
         true,
         false,
         false,
         false,
         {call("_RVK_01_tv_move", "StrVel=100, MaxVel=5000, Tacc=0.1, Dir=0")}},
        {"continue S-curve -",
         1,
         true,
         true,
         false,
         true,
         {call("_RVK_01_sv_move", "StrVel=100, MaxVel=5000, Tacc=0.1, Dir=1")}},
        {"torque +",
         3,
         false,
         false,
         false,
         false,
         {call("_RVK_01_set_torque_mode", "Slope=20"), call("_RVK_01_set_torque", "Torque=50")}},
        {"torque -",
         3,
         false,
         false,
         false,
         true,
         {call("_RVK_01_set_torque_mode", "Slope=20"), call("_RVK_01_set_torque", "Torque=-50")}},
        {"velocity +",
         4,
         false,
         false,
         false,
         false,
         {call("_RVK_01_set_velocity_mode", "Tacc=0.1, Tdec=0.2"), call("_RVK_01_set_velocity", "Velocity=5000")}},
        {"velocity -",
         4,
         false,
         false,
         false,
         true,
         {call("_RVK_01_set_velocity_mode", "Tacc=0.1, Tdec=0.2"), call("_RVK_01_set_velocity", "Velocity=-5000")}},
    };
    for (const Row &r : rows)
        QTest::newRow(r.name) << r.mode << r.ip << r.scurve << r.abs << r.minus << r.expected;
}

void ServoPanelTest::jogSendsTheModesRoutine()
{
    QFETCH(int, mode);
    QFETCH(bool, ip);
    QFETCH(bool, scurve);
    QFETCH(bool, abs);
    QFETCH(bool, minus);
    QFETCH(QStringList, expected);
    Panel s;
    // IP Mode has to be set before the mode: the Continue button is disabled without it, and
    // clicking it would leave the panel in P to P.
    s.check("ckIPMode", ip);
    s.mode(mode);
    // Torque mode gives two boxes another meaning: the distance box holds the torque and the start
    // speed box the slope. The 50 and 20 typed here come back as Torque=50 and Slope=20.
    if (mode == 3) {
        s.type("xxDist", "50");
        s.type("txStrVel", "20");
    } else {
        s.profile("1000", "100", "5000", "0.1", "0.2");
    }
    if (mode <= 1) {
        s.check("ckScurve", scurve);
        s.check("ckabs", abs);
    }
    // Choosing a mode sends calls too, such as its stop. They are dropped so that the comparison
    // below covers the button alone, and covers it completely: one extra call or a changed order
    // fails.
    s.f.bench.clear();
    s.press(minus ? "cmdMinus" : "cmdplus");
    QCOMPARE(s.calls(), expected);
    QVERIFY(s.f.bench.messages().isEmpty());
    // Repeat goes by this flag when it picks the next direction, so each jog that goes out has to
    // record its own.
    QCOMPARE(app().ServoMemory[0].lastJogMinus, int16_t(minus ? 1 : 0));
    // The values typed are the axis's entry (node + 12 x card) and the mode's memory.
    if (mode == 3)
        QCOMPARE(shell::busConfig().TorqueValue[1], int16_t(50));
    else
        QCOMPARE(app().ServoMemory[0].modes[size_t(mode)].maxVel, 5000);
}

// Homing reuses the profile boxes for a different set of calls: the ratio first, then the
// configuration, then the move. The second half makes the drive refuse and checks that the panel's
// memory of the direction is untouched.
void ServoPanelTest::homingSpeedsAndRefusal()
{
    Panel s;
    s.check("ckIPMode", true);
    s.check("cmdServoOn", true);
    s.mode(2);
    QCOMPARE(s.ctl<QLabel>("lb1_21")->text(), QString("RPM")); // a drive homes in rpm
    s.profile("0", "500", "100", "0.5", "0.5");
    s.type("lb_homeOffset", "-250");
    s.f.bench.clear();
    s.press("cmdMinus"); // homing ignores the direction
    // The start speed typed, 500, lies above the top speed of 100 and goes out as LowSpeed=10,
    // while HighSpeed is the 100 as typed. The distance and the deceleration time appear in none
    // of the three calls.
    QCOMPARE(s.calls(), (QStringList{"_RVK_01_set_nl_4px_homing_ratio(" + axis("Ratio=1") + ")",
                                     "_RVK_01_set_home_config(" +
                                         axis("HomeMode=1, Offset=-250, LowSpeed=10, HighSpeed=100, Tacc=0.5") + ")",
                                     "_RVK_01_set_home_move(" + axis("") + ")"}));
    QCOMPARE(app().ServoMemory[0].lastJogMinus, int16_t(1));
    // A home move the drive refuses leaves the jog direction as it was.
    s.type("txMaxVel", "0");
    s.type("txStrVel", "0");
    s.press("cmdplus");
    QVERIFY(s.f.bench.calls().last().startsWith("_RVK_01_set_home_move"));
    // This looks at the raw record, not at calls(), because only the raw lines end in the status;
    // an ending other than " = 0" is the refusal.
    QVERIFY(!s.f.bench.calls().last().endsWith(" = 0"));
    // The flag was 1 from the earlier minus. A plus that had been accepted would have made it 0,
    // so 1 shows that the flag waits for the drive's answer.
    QCOMPARE(app().ServoMemory[0].lastJogMinus, int16_t(1));
}

// On this card the drive's own routines are refused with a message and no call, while the card's
// own servo switch, reached through IP Mode, works.
void ServoPanelTest::restrictedCardRefuses()
{
    Panel s(kT2OnW01, 130);
    const QString onlyK = "This option only for K01/L01.";
    s.profile("1000", "100", "5000", "0.1", "0.2");
    s.f.bench.clear();
    s.press("cmdplus"); // P to P without IP Mode needs the drive's profile
    QCOMPARE(s.f.bench.messages(), QStringList{onlyK});
    QVERIFY(s.calls().isEmpty());
    s.check("cmdServoOn", true);
    // Servo on without IP Mode goes to the drive as well, and adds the second refusal.
    QCOMPARE(s.f.bench.messages().size(), 2);
    s.check("ckIPMode", true);
    s.check("ckIPMode", false);
    // The two switches of IP Mode add two more messages, which makes four in all.
    QCOMPARE(s.f.bench.messages(), (QStringList{onlyK, onlyK, onlyK, onlyK}));
    s.check("ckIPMode", true);
    s.f.bench.clear();
    // With IP Mode ticked, servo off takes the card's own routine, so it is sent as a single call
    // with On=0.
    s.check("cmdServoOn", false);
    QCOMPARE(s.calls(), QStringList{"_RVK_01_ipo_set_svon(" + axis("On=0") + ")"});
}

// Each row spoils one box and names the button that reads it. The texts are either unreadable or
// readable but too large for the field they are sent in.
void ServoPanelTest::badInputSendsNothing_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("button");
    // A parser that stops at the first odd character would read 12 here and move the axis; the
    // whole text has to be a number.
    QTest::newRow("trailing letters") << 0 << "xxDist"
                                      << "12abc"
                                      << "cmdplus";
    QTest::newRow("half an exponent") << 0 << "txMaxVel"
                                      << "1e"
                                      << "cmdMinus";
    QTest::newRow("time not a number") << 0 << "txTacc"
                                       << "fast"
                                       << "cmdplus";
    // 40000 fits an int but not a signed 16-bit field, which ends at 32767. Cut down to 16 bits it
    // would turn into -25536, a torque in the other direction.
    QTest::newRow("torque wider than 16 bits") << 3 << "xxDist"
                                               << "40000"
                                               << "cmdplus";
    QTest::newRow("velocity wider than its field") << 4 << "txMaxVel"
                                                   << "40000"
                                                   << "cmdplus";
    QTest::newRow("homing speed wider than its field") << 2 << "txStrVel"
                                                       << "40000"
                                                       << "cmdplus";
    QTest::newRow("velocity change") << 0 << "txStrVel"
                                     << "1,5"
                                     << "cmd_Go";
    QTest::newRow("monitor code not hexadecimal") << 0 << "txt_Monitor_info"
                                                  << "12G4"
                                                  << "cmd_Monitor";
    // All five characters are valid hexadecimal, but 0x12345 is 74565 and 16 bits end at 65535.
    QTest::newRow("monitor code wider than 16 bits") << 0 << "txt_Monitor_info"
                                                     << "12345"
                                                     << "cmd_Monitor";
}

void ServoPanelTest::badInputSendsNothing()
{
    QFETCH(int, mode);
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, button);
    Panel s;
    s.check("ckIPMode", true);
    s.mode(mode);
    // The profile gives the other boxes good values, so the row's text is the only thing wrong.
    // Torque mode uses the boxes differently and its row fills just the one it needs.
    if (mode != 3)
        s.profile("1000", "100", "5000", "0.1", "0.2");
    // Typed after the profile, which would otherwise overwrite it.
    s.type(qPrintable(box), text);
    s.f.bench.clear();
    s.press(qPrintable(button));
    QCOMPARE(s.f.bench.messages(), QStringList{"Input Error!"});
    // The input is checked before the first call, not between two: the torque row must not leave
    // the drive switched to torque mode with no torque sent.
    QVERIFY2(s.calls().isEmpty(), qPrintable(s.calls().join("; ")));
    // A rejected jog records no direction. The row that presses minus would leave a 1 here if the
    // flag were set before the check.
    QCOMPARE(app().ServoMemory[0].lastJogMinus, int16_t(0));
}

// The boxes store their value as the text changes, without any button. A value out of range is
// reported and not stored, while text that is merely unfinished is passed over in silence.
void ServoPanelTest::profileBoxes()
{
    Panel s;
    s.type("txMaxVel", "2500");
    QCOMPARE(shell::busConfig().PtpMaxSpeed[1], 2500);
    // 3000000000 is above the largest 32-bit value, 2147483647, so the message appears and the
    // 2500 stored before stays.
    s.type("txMaxVel", "3000000000");
    QCOMPARE(s.f.bench.messages(), QStringList{QString::fromUtf8("輸入值必須介於 2,147,483,647 ~ 0 之間")});
    QCOMPARE(shell::busConfig().PtpMaxSpeed[1], 2500);
    s.type("xxDist", "-3000000000");
    // The distance may be negative, so its message gives -2,147,483,648 as the lower end where the
    // speed's message gives 0.
    QCOMPARE(s.f.bench.messages().last(), QString::fromUtf8("輸入值必須介於 2,147,483,647 ~ -2,147,483,648 之間"));
    s.type("txTacc", "0.25");
    QCOMPARE(shell::busConfig().PtpAccTime[1], 0.25);
    s.type("txTacc", ""); // empty becomes "0" and stores nothing
    QCOMPARE(s.ctl<QLineEdit>("txTacc")->text(), QString("0"));
    QCOMPARE(shell::busConfig().PtpAccTime[1], 0.25);
    s.type("txTacc", "0.2x"); // typing goes on: nothing stored, nothing said
    QCOMPARE(shell::busConfig().PtpAccTime[1], 0.25);
    QCOMPARE(s.f.bench.messages().size(), 2);
    // This box corrects the text itself and gives no message: 9 becomes 6 and 1 becomes 2, the two
    // ends of its range.
    s.type("txtServotack", "9");
    QCOMPARE(s.ctl<QLineEdit>("txtServotack")->text(), QString("6"));
    s.type("txtServotack", "1");
    QCOMPARE(s.ctl<QLineEdit>("txtServotack")->text(), QString("2"));
}

// Goes from P to P through Torque and Velocity and back. Each mode has its own captions and
// enabled boxes, and its own memory of the values last used.
void ServoPanelTest::modeChoiceStopsAndRemembers()
{
    Panel s;
    s.check("ckIPMode", true);
    s.profile("1000", "100", "5000", "0.1", "0.2");
    // The jog is what puts the typed values into the mode's memory. Without it the return to P to
    // P below would have no 1000 to bring back.
    s.press("cmdplus");
    s.f.bench.clear();
    s.mode(3); // Torque: the new mode's stop, its layout, the boxes it does not use
    QCOMPARE(s.callsOf("_RVK_01_emg_stop").size(), 1);
    QCOMPARE(s.ctl<QLabel>("lb1_15")->text(), QString("Torque"));
    QCOMPARE(s.ctl<QLabel>("lb1_21")->text(), QString("msec"));
    QVERIFY(!s.shown("lb1_17"));
    QVERIFY(!s.ctl<QLineEdit>("txMaxVel")->isEnabled());
    QVERIFY(!s.ctl<QCheckBox>("ckIPMode")->isEnabled());
    QCOMPARE(shell::busConfig().PtpMode[1], int16_t(3));
    s.mode(4);
    QCOMPARE(s.ctl<QLabel>("lb1_22")->text(), QString("/10 rpm"));
    QVERIFY(!s.ctl<QLineEdit>("xxDist")->isEnabled());
    s.mode(0); // P to P brings back what its last jog used
    QCOMPARE(s.ctl<QLineEdit>("xxDist")->text(), QString("1000"));
    QCOMPARE(s.ctl<QLineEdit>("txTdec")->text(), QString("0.2"));
    QVERIFY(s.ctl<QCheckBox>("ckIPMode")->isEnabled());
    // The click work copies the drive's command into the card's.
    QCOMPARE(s.callsOf("_RVK_01_set_command").size(), 1);
}

// P to P stops on a ramp and passes the deceleration time; Velocity uses the immediate stop, which
// takes no time.
void ServoPanelTest::stopByMode()
{
    Panel s;
    s.type("txTdec", "0.3");
    s.f.bench.clear();
    s.press("cmdStop");
    QCOMPARE(s.calls(), QStringList{"_RVK_01_sd_stop(" + axis("Tdec=0.3") + ")"});
    // Unreadable text keeps the stored time: the stop still goes out.
    s.type("txTdec", "soon");
    s.f.bench.clear();
    s.press("cmdStop");
    QCOMPARE(s.calls(), QStringList{"_RVK_01_sd_stop(" + axis("Tdec=0.3") + ")"});
    s.mode(4);
    s.f.bench.clear();
    s.press("cmdStop");
    QCOMPARE(s.calls(), QStringList{"_RVK_01_emg_stop(" + axis("") + ")"});
    QVERIFY(s.f.bench.messages().isEmpty());
    // A stop the card refuses is shown with its code.
    s.f.bench.control({"fault", "drop", "0", "1"});
    s.press("cmdStop");
    // Compares only the beginning, since the code that follows comes from the card.
    QVERIFY(s.f.bench.messages().last().startsWith("B_RVK_01_emg_stop, rt = "));
}

void ServoPanelTest::pointToPointEndsInMotionDone()
{
    Panel s;
    s.check("ckIPMode", true);
    s.check("cmdServoOn", true);
    // Each ramp covers 10000 x 0.1 / 2 = 500, and the 4000 between them take 0.4 s: about 0.6 s in
    // all. At 50 ms the axis is therefore still speeding up, and 2 s later it has long arrived.
    s.profile("5000", "0", "10000", "0.1", "0.1");
    s.check("ckabs", true);
    s.press("cmdplus");
    s.advance("50ms");
    QCOMPARE(s.text("lbMcDone"), QString("Motion Acc"));
    QCOMPARE(s.ctl<QLabel>("lbMcDone")->palette().color(QPalette::Window), ui::bgr(0xC000));
    // The label also carries its colour as a name in the accessible description, so the colour can
    // be read without the palette.
    QCOMPARE(s.ctl<QLabel>("lbMcDone")->accessibleDescription(), ui::bgr(0xC000).name());
    QVERIFY(s.text("lbcmd").toInt() > 0);
    s.advance("2s");
    QCOMPARE(s.text("lbMcDone"), QString("Motion Done"));
    QCOMPARE(s.ctl<QLabel>("lbMcDone")->palette().color(QPalette::Window), ui::bgr(0xA000));
    QCOMPARE(s.text("lbcmd"), QString("5000"));
    QCOMPARE(s.text("lbpos"), QString("5000"));
    // Servo on shows in the status word's lamp 8.
    QCOMPARE(s.ctl<ui::Lamp>("Shape2_8")->color(), ui::lampOn());
    QCOMPARE(s.ctl<ui::Lamp>("Shape2_9")->color(), ui::lampOff());
}

void ServoPanelTest::repeatShuttles()
{
    Panel s;
    s.startShuttle(); // done: the opposite move starts
    QCOMPARE(app().ServoMemory[0].lastJogMinus, int16_t(1));
    // One advance makes one full leg. Its poll shows the end position and, finding the axis done,
    // already sends the next move, which is why the following advance ends at 2000.
    s.advance("1s");
    QCOMPARE(s.text("lbpos"), QString("0"));
    s.advance("1s"); // and back again
    QCOMPARE(s.text("lbpos"), QString("2000"));
    // A repeat that cannot move ends the repeat with one message.
    s.type("txTacc", "x");
    s.advance("1s");
    // One more poll shows that the message is not repeated, because the failed start has unticked
    // Repeat.
    s.tick();
    QCOMPARE(s.f.bench.messages(), QStringList{"Input Error!"});
    QVERIFY(!s.ctl<QCheckBox>("ckrepeat")->isChecked());
}

void ServoPanelTest::repeatEndsWithStopOrModeChange_data()
{
    QTest::addColumn<int>("mode"); // -1: the Stop button
    QTest::newRow("Stop") << -1;
    // A click on the radio button that is already checked still emits clicked, though not toggled,
    // so choosing the same mode again has to end the repeat too.
    QTest::newRow("P to P chosen again") << int(ServoPanel::PtoP);
    QTest::newRow("Homing chosen") << int(ServoPanel::Homing);
    QTest::newRow("Torque chosen") << int(ServoPanel::Torque);
    QTest::newRow("Velocity chosen") << int(ServoPanel::Velocity);
}

// Whatever ends the shuttle, the axis then stands: no tick starts a move,
// resumes the repeat or applies a remembered torque or speed.
void ServoPanelTest::repeatEndsWithStopOrModeChange()
{
    QFETCH(int, mode);
    Panel s;
    s.startShuttle();
    // The way back takes about 0.15 s, so 50 ms puts the stop in the middle of a move and not
    // between two.
    s.advance("50ms");
    if (mode < 0)
        s.press("cmdStop");
    else
        s.mode(mode);
    // Gives the axis time to come to rest before its position is noted.
    s.advance("500ms");
    s.f.bench.clear();
    const QString stopped = s.text("lbpos");
    // Twenty polls over 2 s are time for several legs of 0.15 s, so a repeat that was still alive
    // would show.
    for (int i = 0; i < 20; ++i)
        s.advance("100ms");
    QCOMPARE(s.text("lbpos"), stopped);
    // The bracket after set_velocity and set_torque keeps set_velocity_mode and set_torque_mode
    // out: preparing a mode is allowed, applying a value is not.
    for (const char *start : {"_RVK_01_start_", "_RVK_01_tv_move", "_RVK_01_sv_move", "_RVK_01_set_home_move",
                              "_RVK_01_set_velocity(", "_RVK_01_set_torque(", "_RVK_01_start_sdo_driver"})
        for (const QString &c : s.calls())
            QVERIFY2(!c.startsWith(start), qPrintable(c));
    QVERIFY(!s.ctl<QCheckBox>("ckrepeat")->isChecked());
}

// A mode click on one axis re-arms only that axis: another axis of the card
// that holds a synchronous move keeps holding it.
void ServoPanelTest::modeClickKeepsOtherAxesArmed()
{
    Panel s;
    s.f.click("K01/K02/L01/L02/W02 Servo T2 Slave: 0 , 3");
    // The second panel belongs to node 3, hence index 2. Both panels live in the same window and
    // on the same card, which is what the synchronous start concerns.
    auto *other = static_cast<ServoPanel *>(shell::panels().form("frmServo", 0, 2));
    // Finds the control as a plain QWidget, and each use casts it to its real class. static_cast
    // does not check this, so name and class must match.
    auto otherCtl = [other](const char *name) { return mustHave<QWidget>(other, name); };
    static_cast<QCheckBox *>(otherCtl("ckIPMode"))->setChecked(true);
    static_cast<QCheckBox *>(otherCtl("cmdServoOn"))->setChecked(true);
    static_cast<QCheckBox *>(otherCtl("chk_sync"))->setChecked(true);
    static_cast<QLineEdit *>(otherCtl("xxDist"))->setText("3000");
    static_cast<QLineEdit *>(otherCtl("txMaxVel"))->setText("20000");
    // Called directly, with false for the plus direction. It returns true although nothing moves
    // yet: the card has accepted the move and holds it.
    QVERIFY(other->jog(false)); // held until the card's synchronous start
    s.check("ckIPMode", true);
    s.f.bench.clear();
    s.mode(ServoPanel::Continue);
    s.mode(ServoPanel::PtoP);
    // One call for each of the two mode clicks, both addressed to node 1.
    QCOMPARE(s.callsOf("_RVK_01_sync_move_config"),
             QStringList(2, "_RVK_01_sync_move_config(" + axis("Enable=0") + ")"));
    // The card-wide start would set node 3 moving as well, so a mode click must not send it.
    QVERIFY(s.callsOf("_RVK_01_sync_move").isEmpty());
    s.f.bench.control({"advance", "1s"});
    other->timer1()->fire();
    // A full second has passed and the position is still 0, so the move is held, not lost.
    QCOMPARE(static_cast<QLabel *>(otherCtl("lbpos"))->text(), QString("0"));
    // The user's untick of Sync is what starts it.
    static_cast<QCheckBox *>(otherCtl("chk_sync"))->setChecked(false);
    s.f.bench.control({"advance", "1s"});
    other->timer1()->fire();
    QCOMPARE(static_cast<QLabel *>(otherCtl("lbpos"))->text(), QString("3000"));
}

// Two panels of node 1 on two cards shuttle each between its own two
// positions: neither flips the other's direction.
void ServoPanelTest::repeatAlternatesFromItsOwnMove()
{
    // Both axes are node 1 and both panels have index 0; only the card number tells them apart.
    // State kept by node alone would be shared between them.
    WindowFixture f(bench(
        {motionCard(0, 100, R"([{"node": 1, "kind": "T2"}])"), motionCard(1, 100, R"([{"node": 1, "kind": "T2"}])")}));
    f.w->searchCard();
    f.w->scanSlave();
    ServoPanel *panels[2] = {};
    for (int card = 0; card < 2; ++card) {
        f.click(QString("K01/K02/L01/L02/W02 Servo T2 Slave: %1 , 1").arg(card));
        panels[card] = static_cast<ServoPanel *>(shell::panels().form("frmServo", card, 0));
        QVERIFY(panels[card] && panels[card]->isVisible());
        ServoPanel *p = panels[card];
        mustHave<QCheckBox>(p, "ckIPMode")->setChecked(true);
        mustHave<QCheckBox>(p, "cmdServoOn")->setChecked(true);
        // The first pair is spelled out so that the element type of the list can be deduced; the
        // bare braces after it take their type from it.
        for (auto [box, text] : {std::pair{"xxDist", "2000"},
                                 {"txStrVel", "0"},
                                 {"txMaxVel", "20000"},
                                 {"txTacc", "0.05"},
                                 {"txTdec", "0.05"}})
            mustHave<QLineEdit>(p, box)->setText(text);
        QVERIFY(p->jog(false));
    }
    auto tickBoth = [&] {
        for (ServoPanel *p : panels)
            p->timer1()->fire();
    };
    f.bench.control({"advance", "1s"});
    tickBoth();
    // Repeat is ticked only when both axes stand at 2000 and a poll has seen them done, so both
    // shuttles start from the same point.
    for (ServoPanel *p : panels)
        mustHave<QCheckBox>(p, "ckrepeat")->setChecked(true);
    // With a shared direction flag the first panel's move back would set it, and the second panel,
    // reading it, would jog plus again and end at 4000.
    for (const char *expected : {"0", "2000", "0", "2000"}) {
        tickBoth(); // each done axis starts its way back
        f.bench.control({"advance", "1s"});
        tickBoth();
        for (ServoPanel *p : panels)
            QCOMPARE(mustHave<QLabel>(p, "lbpos")->text(), QString(expected));
    }
}

void ServoPanelTest::alarmBlinksAndResets()
{
    Panel s;
    s.tick();
    QCOMPARE(s.text("lb_Alm"), QString("0"));
    QCOMPARE(s.ctl<QLabel>("lb_Alm")->palette().color(QPalette::Window), ui::bgr(192));
    s.f.bench.control({"fault", "alarm", "0", "1", "0x21"});
    s.tick();
    // The code is shown in hexadecimal without a prefix, so 0x21 reads 21 and not 33.
    QCOMPARE(s.text("lb_Alm"), QString("21"));
    const QColor first = s.ctl<QLabel>("lb_Alm")->palette().color(QPalette::Window);
    // Which half of the blink the first poll meets is not fixed. Two polls in a row must therefore
    // show the two colours, red and the resting one, in either order.
    s.tick();
    const QColor second = s.ctl<QLabel>("lb_Alm")->palette().color(QPalette::Window);
    QVERIFY(first != second);
    QVERIFY((first == QColor(255, 0, 0) && second == ui::bgr(192)) ||
            (second == QColor(255, 0, 0) && first == ui::bgr(192)));
    QCOMPARE(s.ctl<ui::Lamp>("Shape2_9")->color(), ui::lampOn());
    s.press("cmdRalm");
    // The reset only clears the alarm at the drive; the label follows with the next poll and has
    // to stop on the resting colour.
    s.tick();
    QCOMPARE(s.text("lb_Alm"), QString("0"));
    QCOMPARE(s.ctl<QLabel>("lb_Alm")->palette().color(QPalette::Window), ui::bgr(192));
}

void ServoPanelTest::displayToggles()
{
    Panel s;
    s.check("ckIPMode", true);
    s.f.bench.control({"set", "slave", "0", "1", "home", "0"});
    s.ctl<QLabel>("lbpos")->setText("x");
    s.press("cmdreset");
    QCOMPARE(s.callsOf("_RVK_01_set_position"), QStringList{"_RVK_01_set_position(" + axis("Position=0") + ")"});
    s.check("cmdServoOn", true);
    // Continue runs until it is stopped, and in the minus direction it gives the negative position
    // that the hexadecimal display needs.
    s.mode(1);
    s.type("txMaxVel", "1000");
    s.press("cmdMinus");
    s.advance("1s");
    const int pos = s.text("lbpos").toInt();
    QVERIFY(pos < 0);
    QTest::mouseClick(s.ctl<QLabel>("lbpos"), Qt::LeftButton);
    s.tick();
    // A negative value is shown in 32-bit two's complement: -1000 would read FFFFFC18. The first
    // four digits are FFFF down to -65536, far beyond what one second at 1000 can reach.
    QVERIFY(s.text("lbpos").startsWith("FFFF")); // a negative position in hexadecimal
    QCOMPARE(s.ctl<QLabel>("lb1_14")->text(), QString("SpeedPPS"));
    QTest::mouseClick(s.ctl<QLabel>("lbspd"), Qt::LeftButton);
    // Cleared between the click and the poll, so exactly one speed read is counted and it has to
    // be the rpm routine.
    s.f.bench.clear();
    s.tick();
    QCOMPARE(s.ctl<QLabel>("lb1_14")->text(), QString("SpeedRPM"));
    QCOMPARE(s.callsOf("_RVK_01_get_current_speed_rpm").size(), 1);
    QTest::mouseClick(s.ctl<QLabel>("lbtorque"), Qt::LeftButton);
    s.tick();
    QCOMPARE(s.ctl<QLabel>("lb1_25")->text(), QString("ActCMD"));
}

void ServoPanelTest::pulseAxisLayoutAndPolarity()
{
    {
        // The drive's panel comes first, for contrast. Its block ends before the module's panel is
        // built, because both windows would use the same application state.
        Panel servo;
        servo.tick();
        QVERIFY(servo.shown("cmdServoOn"));
        QVERIFY(!servo.shown("frm_4px"));
        QVERIFY(!servo.shown("btnPELpo"));
    }
    Panel s(kPulseAxis);
    s.tick();
    QVERIFY(s.shown("fr_svon"));
    QVERIFY(s.shown("frm_4px"));
    QVERIFY(!s.shown("cmdServoOn"));
    QVERIFY(!s.shown("cmdRalm"));
    // "H" is shown, never sent by opening: the module keeps its enable output.
    QVERIFY(s.ctl<QRadioButton>("opsvon_0")->isChecked());
    QVERIFY(s.callsOf("_RVK_01_set_nl_4px_svon_polarity").isEmpty());
    // A click on the shown "H" sends it; a choice of "L" sends that, once.
    s.ctl<QRadioButton>("opsvon_0")->click();
    s.ctl<QRadioButton>("opsvon_1")->click();
    s.ctl<QRadioButton>("opsvon_1")->click();
    // Three clicks give two calls, 0 for "H" and then 1 for "L"; the second click on "L" changes
    // nothing and sends nothing.
    QCOMPARE(s.callsOf("_RVK_01_set_nl_4px_svon_polarity"),
             (QStringList{"_RVK_01_set_nl_4px_svon_polarity(CardNo=0, NodeID=2, SlotID=0, Polarity=0)",
                          "_RVK_01_set_nl_4px_svon_polarity(CardNo=0, NodeID=2, SlotID=0, Polarity=1)"}));
    QCOMPARE(s.ctl<QCheckBox>("ck_svon")->text(), QString("PWR ON"));
    QVERIFY(s.shown("btnPELpo"));
    QCOMPARE(s.ctl<QLabel>("lb1_8")->text(), QString("PWRON")); // a module, not a drive
    // The polarity is written until the module reads it back.
    s.f.bench.clear();
    s.check("btnPELpo", true);
    // The bench reads back the new value at once, so one write and one read are enough.
    QCOMPARE(s.callsOf("_RVK_01_nl_4px_set_PEL_polarity").size(), 1);
    QCOMPARE(s.callsOf("_RVK_01_nl_4px_get_PEL_polarity").size(), 1);
    // The pulse formats: the button opens its list, a choice is sent.
    s.press("btn_opulse");
    auto *op = s.ctl<QComboBox>("cbo_opulse");
    QVERIFY(!op->isHidden());
    QCOMPARE(op->count(), 4);
    // activated is sent only for a user's choice, not by setCurrentIndex, so the test emits it
    // itself. Index 3 is the last of the four formats and goes out as Mode=3.
    emit op->activated(3);
    QVERIFY(op->isHidden());
    QCOMPARE(s.ctl<QPushButton>("btn_opulse")->text(), QString("op:PDinv"));
    QCOMPARE(s.callsOf("_RVK_01_set_nl_4px_opulser_mode").last(),
             QString("_RVK_01_set_nl_4px_opulser_mode(CardNo=0, NodeID=2, SlotID=0, Mode=3)"));
}

void ServoPanelTest::closingFreesTheSlotAndTheDriverWindow()
{
    Panel s;
    QCOMPARE(app().PanelKindCounts[shell::KindServo][0], 1);
    // Sets the counter by hand to the limit, which spares opening twelve panels.
    app().PanelKindCounts[shell::KindServo][0] = 12; // the card's twelve panels are open
    s.f.click("K01/K02/L01/L02/W02 Servo T2 Slave: 0 , 3");
    QCOMPARE(s.f.bench.messages(), QStringList{"Servo Node exceed"});
    ui::Form *driver = shell::panels().form("frmDriverSetting", 0, 0);
    driver->show();
    // The window was shown directly and not through the panel, so its open flag has to be set here
    // for the panel to close it too.
    app().DriverSettingOpen[0][0] = shell::kTrue;
    s.p->unload();
    QVERIFY(!driver->isLoaded());
    QCOMPARE(app().PanelOpen[0][0], shell::kFalse);
    // Closing takes one off the 12 set above. With 11 open, the click that was refused before goes
    // through.
    QCOMPARE(app().PanelKindCounts[shell::KindServo][0], 11);
    s.f.click("K01/K02/L01/L02/W02 Servo T2 Slave: 0 , 3"); // the freed slot takes the next panel
    QVERIFY(shell::panels().form("frmServo", 0, 2)->isVisible());
}

// Provides main(). The moc file has to be included after it because the Q_OBJECT class is defined
// in this source file and not in a header.
QTEST_MAIN(ServoPanelTest)
#include "servo_panel_test.moc"
