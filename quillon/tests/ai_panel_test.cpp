// The NL-4AI panel against the bench's analog module model, opened from the
// tree as a user opens it: load, scaling of the readings, the trend and its
// restarts, pause and measurement on the frozen trend, calibration on both
// card families; and the picture area the trend draws on.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QtTest>
#include <cmath>

#include "cardlib_calls.h"
#include "panels/modules/ai_panel.h"
#include "ui/controls.h"
#include "ui/form_timer.h"
#include "ui/picture_area.h"
#include "window_fixture.h"

using panels::modules::AiPanel;
using shell::app;

namespace {

// Version numbers handed to motionCard to choose the simulated card's family. entryOf and the
// calibration tests branch on them, since the two families differ in tree text and in the
// calibration routines called.
constexpr int kK01 = 100, kW01 = 130;

// Card 1 with the NL-4AI on node 7, its channel 0 wired to channel 0 of the
// NL-4AO on node 8, and constant signals where a test sets them.
std::string aiBench(int version)
{
    // The single channel entry wires channel 0 alone. A constant set through Panel::level() on
    // that channel takes the place of the wire: the trend tests read 5 V there while the NL-4AO's
    // outputs are still off.
    return bench({motionCard(1, version,
                             R"([{"node": 7, "kind": "NL-4AI", "channels": [{"wired_to": 8, "ao_channel": 0}]},
                                 {"node": 8, "kind": "NL-4AO"}])")});
}

// Builds the tree text that WindowFixture::click looks for, so it has to match the window's
// wording and spacing exactly. "Slave: 1 , 7" is card 1, node 7, the same pair aiBench puts on the
// bench.
QString entryOf(int version)
{
    return QString(version == kW01 ? "W01 " : "K01/K02/L01/L02/W02 ") + "NL-4AI Slave: 1 , 7";
}

// Shared start for most tests: a window on a fresh bench with the NL-4AI panel loaded and its
// timer stopped, plus short ways to reach controls, run ticks and read the bench's call log. A
// test builds one on its stack, so each test and each data row gets its own bench.
struct Panel {
    // An empty benchText means the small bench of aiBench; another bench must also have an NL-4AI
    // on card 1, node 7, because the tree entry and the form lookup below are fixed to it.
    explicit Panel(int version = kK01, bool engineering = false, const std::string &benchText = {})
        : f(benchText.empty() ? aiBench(version) : benchText)
    {
        // The card search and the slave scan come first because the entry clicked below is one
        // that they put in the tree.
        f.w->searchCard();
        f.w->scanSlave();
        // Set before the click, so that the panel sees the mode while it loads;
        // engineeringCounters relies on this to find frmError shown straight after construction.
        app().EngineeringMode = engineering ? shell::kTrue : shell::kFalse;
        // Drops the calls made by the search and the scan, leaving the log to start with the
        // panel's own loading.
        f.bench.clear();
        f.click(entryOf(version));
        // The form is looked up by card and by node index from 0, so node 7 is index 6. The cast
        // is unchecked and relies on "frm4AI" being an AiPanel.
        p = static_cast<AiPanel *>(shell::panels().form("frm4AI", 1, 6));
        // qFatal ends the whole test program. QVERIFY would merely return from the constructor and
        // let the test go on with a null or unloaded panel.
        if (!p || !p->isLoaded())
            qFatal("frm4AI did not load");
        // The tests run the ticks themselves.
        p->timer1()->setEnabled(false);
    }
    // The fixture must be declared before p: members are built in this order, and the constructor
    // body needs the window to open the panel.
    WindowFixture f;
    // Borrowed from shell::panels(), not owned here. The object outlives unload(), as
    // closeClearsBookkeeping still asks it isLoaded() afterwards.
    AiPanel *p = nullptr;

    // Looks a control up by type and name and stops the program if there is none, so callers can
    // use the result without a null test. A wrong T counts as a missing control too.
    template <class T> T *ctl(const QString &name) const
    {
        T *c = p->ctl<T>(name);
        if (!c)
            qFatal("no control %s", qPrintable(name));
        return c;
    }
    QString text(const QString &name) const { return ctl<QLabel>(name)->text(); }
    // Asks whether the control itself was hidden, not whether it can be seen: isHidden() stays
    // false for a control whose parent is hidden, where isVisible() would be false as well.
    bool shown(const QString &name) const { return !ctl<QWidget>(name)->isHidden(); }
    QCheckBox *channel(int i) const { return ctl<QCheckBox>(ui::arrayName("chkChannel", i)); }
    void ticks(int n)
    {
        // Fires the timer by hand although it is disabled, so the tick count is exact. The first
        // tick after loading counts 0, and n ticks bring the count to n - 1; the tests' arithmetic
        // on the 15th and 80th ticks rests on this.
        for (int i = 0; i < n; ++i)
            p->timer1()->fire();
    }
    // A constant level on an input channel, in the range's unit.
    void level(int ch, double value)
    {
        // std::to_string writes six decimals, which is enough to land on a chosen raw value:
        // 0.00016 V is sent as 0.000160 and reads as raw 32768. Set the channel's range first, as
        // the level is taken in that range's unit.
        f.bench.control({"set", "ai-signal", "1", "7", std::to_string(ch), "constant", "level", std::to_string(value)});
    }
    // The logged calls of one routine without their return values, ready to compare with literal
    // text. Values a call hands back stay in, such as "Raw=>-1" or "Status=>0".
    QStringList calls(const QString &routine) const
    {
        QStringList out;
        // Cuts at the last " = " with spaces around it; the arguments are written "CardNo=1"
        // without spaces and are left whole. An entry with no result is kept as it is, because
        // left(-1) returns the entire string.
        for (const QString &c : f.bench.callsOf(routine))
            out << c.left(c.lastIndexOf(" = "));
        return out;
    }
    // Names of all logged calls in the order they were made, for tests that care about sequence or
    // about a routine being absent.
    QStringList routines() const
    {
        QStringList out;
        for (const QString &c : f.bench.calls())
            out << c.left(c.indexOf('('));
        return out;
    }
    QStringList items(const QString &combo) const
    {
        QStringList out;
        auto *c = ctl<QComboBox>(combo);
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    // The pointer over the trend at a point in its user units.
    void pointAt(double x, double y)
    {
        // Goes from user units to pixels and lets the picture convert back, so tests can state
        // positions on the 0..1000 scale whatever size the picture has.
        ui::PictureArea *a = p->picture();
        const QPointF px = a->toPixel({x, y});
        // The position is kept in fractions of a pixel. Rounding to whole pixels could move the
        // pointer to a neighbouring sample, as samples lie just 2.5 user units apart at 400
        // samples.
        QMouseEvent e(QEvent::MouseMove, px, a->mapToGlobal(px), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers the event before it returns, so the measurement labels can be read on
        // the next line. It also works without moving the real pointer.
        QCoreApplication::sendEvent(a, &e);
    }
    QLineF line(const QString &name) const { return ctl<ui::PictureLine>(name)->points(); }
    bool lineShown(const QString &name) const { return ctl<ui::PictureLine>(name)->isVisible(); }
};

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is no test
// of its own: it fills the table for the slot of the same name, which then runs once per row with
// QFETCH giving the values.
class AiPanelTest : public QObject {
    Q_OBJECT
  private slots:
    void pictureLayers();
    void picturePointerInUserUnits();
    void pictureDenseCurve();
    void loadAppliesTheModulesCodes();
    void unreadCodesAreNotApplied();
    void scaling_data();
    void scaling();
    void rangeEveryTickNumbersEvery80th();
    void trendRestarts_data();
    void trendRestarts();
    void scaleButtonLimits();
    void pauseRecordsChannels_data();
    void pauseRecordsChannels();
    void pauseWithoutChannelsIsUndone();
    void measureFrozenTrend();
    void columnChangeWhilePausedKeepsTheSnapshot();
    void pauseAgainSoonFreezesAnew();
    void liveSineOnTheTrend();
    void wiredOutputMovesTheReading();
    void calibration_data();
    void calibration();
    void calibrationStuckStopsThere_data();
    void calibrationStuckStopsThere();
    void calibrationRefusedStopsThere_data();
    void calibrationRefusedStopsThere();
    void calibrationOfNoChannelSaysNothing_data();
    void calibrationOfNoChannelSaysNothing();
    void channelBoxes();
    void engineeringCounters_data();
    void engineeringCounters();
    void accessibleNames();
    void closeClearsBookkeeping();
};

// Kept drawing stays when the trace layer is cleared; the trace layer draws
// over it; line controls lie on top of both.
void AiPanelTest::pictureLayers()
{
    // host is declared before the picture so that it is destroyed after it. In the other order the
    // parent's destructor would delete a child that lives on the stack.
    QWidget host;
    ui::PictureArea a(&host, "Pic");
    a.setFixedSize(200, 100);
    // 1000 user units lie over 200 by 100 pixels, so {500, 500} is pixel 100, 50, the point where
    // the two lines cross.
    a.setScale(0, 0, 1000, 1000);
    a.setBackColor(Qt::black);
    a.clear();
    a.line(ui::PictureArea::Kept, {0, 500}, {1000, 500}, Qt::gray);
    a.line(ui::PictureArea::Trace, {500, 0}, {500, 1000}, Qt::red);
    QCOMPARE(a.colorAt({100, 500}), QColor(Qt::gray));
    QCOMPARE(a.colorAt({500, 100}), QColor(Qt::red));
    QCOMPARE(a.colorAt({500, 500}), QColor(Qt::red));
    // Where the lines crossed, gray must come back: the red was laid over the kept drawing and had
    // not replaced it.
    a.clearTrace();
    QCOMPARE(a.colorAt({500, 100}), QColor(Qt::black));
    QCOMPARE(a.colorAt({500, 500}), QColor(Qt::gray));
    // The name given to addLine becomes the object name, which is how findChild below and
    // Panel::line() find a line again.
    ui::PictureLine *l = a.addLine("Line_1");
    l->setPoints(250, 0, 250, 1000);
    l->setColor(Qt::green);
    QCOMPARE(a.colorAt({250, 300}), QColor(Qt::black)); // hidden until shown
    l->setVisible(true);
    QCOMPARE(a.colorAt({250, 300}), QColor(Qt::green));
    QCOMPARE(a.findChild<ui::PictureLine *>("Line_1"), l);
    // clear() wipes both drawing layers, unlike clearTrace(), but leaves line controls and their
    // visibility alone.
    a.clear();
    QCOMPARE(a.colorAt({100, 500}), QColor(Qt::black));
    QCOMPARE(a.colorAt({250, 300}), QColor(Qt::green)); // lines are not drawing
}

// A scale with a rising y axis maps both ways; the pointer comes back in it.
void AiPanelTest::picturePointerInUserUnits()
{
    QWidget host;
    ui::PictureArea a(&host, "Pic");
    a.setFixedSize(400, 200);
    // The arguments are left, top, width and height, not two corners. A negative height makes y
    // rise upwards: the top is 5 and the bottom 5 - 10 = -5.
    a.setScale(-10, 5, 20, -10); // x -10..10, y 5 down to -5
    // Worked through: x is (0 + 10) / 20 * 400 = 200 and y is (0 - 5) / -10 * 200 = 100.
    QCOMPARE(a.toPixel({0, 0}), QPointF(200, 100));
    QCOMPARE(a.toUser({400, 200}), QPointF(10, -5));
    QPointF seen;
    // The handler writes to seen by reference, so seen has to stay alive for as long as the
    // picture can still report a move.
    a.onPointerMove([&](QPointF p, Qt::MouseButtons) { seen = p; });
    QMouseEvent e(QEvent::MouseMove, QPointF(100, 50), QPointF(100, 50), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&a, &e);
    // Pixel 100 of 400 is a quarter of the width, -10 + 5 = -5; pixel 50 of 200 is a quarter of
    // the height, 5 - 2.5 = 2.5.
    QCOMPARE(seen, QPointF(-5, 2.5));
}

// A curve of far more points than pixels shows the same pixels as its
// segments drawn one by one.
void AiPanelTest::pictureDenseCurve()
{
    QWidget host;
    ui::PictureArea dense(&host, "Dense"), single(&host, "Single");
    // Both pictures need the same size, scale and background, since their images are compared
    // pixel by pixel at the end.
    for (ui::PictureArea *a : {&dense, &single}) {
        a->setFixedSize(300, 200);
        a->setScale(0, 0, 1000, 1000);
        a->setBackColor(Qt::black);
        a->clear();
    }
    // 4001 points across 300 pixels put about 13 points in each pixel column. The fast cosine
    // makes the curve swing up and down within a few columns, where a drawing that drops points
    // would lose its peaks.
    std::vector<QPointF> pts;
    for (int k = 0; k <= 4000; ++k)
        pts.emplace_back(k / 4.0, 500 - 400 * std::sin(k / 90.0) * std::cos(k / 7.0));
    dense.polyline(ui::PictureArea::Trace, pts.data(), int(pts.size()), Qt::yellow);
    // The bound is written k + 1 < size rather than k < size - 1, because size() is unsigned and
    // the subtraction would wrap round on an empty list.
    for (size_t k = 0; k + 1 < pts.size(); ++k)
        single.line(ui::PictureArea::Trace, pts[k], pts[k + 1], Qt::yellow);
    const QImage a = dense.image(), b = single.image();
    int lit = 0, differ = 0;
    for (int x = 0; x < a.width(); ++x)
        for (int y = 0; y < a.height(); ++y) {
            // Lit pixels are counted in the segment-by-segment picture, which serves as the
            // reference for the tolerance below.
            lit += b.pixel(x, y) != qRgb(0, 0, 0);
            differ += a.pixel(x, y) != b.pixel(x, y);
        }
    // Without a minimum of lit pixels, two empty pictures would be equal and tell nothing about
    // the curve.
    QVERIFY(lit > 1000);
    // Allows a difference of less than 2 percent of the lit pixels: with 5000 lit, 99 may differ
    // and 100 fail.
    QVERIFY2(differ * 50 < lit, qPrintable(QString("%1 of %2 pixels differ").arg(differ).arg(lit)));
}

// Load reads each code from the module and applies it as a choice would.
void AiPanelTest::loadAppliesTheModulesCodes()
{
    // Panel is not used here, because it opens the form in its constructor and stops the timer.
    // This test has to put codes on the module before the form loads and check that loading starts
    // the timer.
    WindowFixture f(aiBench(kK01));
    f.w->searchCard();
    f.w->scanSlave();
    // The codes are written straight to the card library, past the panel. They differ from 0 and
    // sit on different channels, so a panel that applied defaults or mixed up channels would not
    // give the expected lists.
    ui::runAction([] {
        cardlib::_RVK_01_set_4ai_conversion_time(1, 7, 0, 3);
        cardlib::_RVK_01_set_4ai_input_range(1, 7, 0, 1, 5);
        cardlib::_RVK_01_set_4ai_average_mode(1, 7, 0, 2, 4);
    });
    f.bench.clear();
    f.click(entryOf(kK01));
    auto *p = static_cast<AiPanel *>(shell::panels().form("frm4AI", 1, 6));
    QVERIFY(p && p->isVisible());
    QCOMPARE(p->caption(), QString("NL-4AI  PCI_Card No: 1  Slave No: 7"));
    // Reduces a logged call to its argument list: from the opening bracket up to the first " = ",
    // where the result begins.
    auto calls = [&](const QString &r) {
        QStringList out;
        for (const QString &c : f.bench.callsOf(r))
            out << c.mid(c.indexOf('(')).section(" = ", 0, 0);
        return out;
    };
    // The conversion time belongs to the module as a whole and is sent once, without a channel;
    // range and averaging are sent once for each of the four channels.
    QCOMPARE(calls("_RVK_01_set_4ai_conversion_time"), QStringList{"(CardNo=1, NodeID=7, SlotID=0, Code=3)"});
    QStringList ranges, averages;
    for (int ch = 0; ch < 4; ++ch) {
        ranges << QString("(CardNo=1, NodeID=7, SlotID=0, Channel=%1, Code=%2)").arg(ch).arg(ch == 1 ? 5 : 0);
        averages << QString("(CardNo=1, NodeID=7, SlotID=0, Channel=%1, Code=%2)").arg(ch).arg(ch == 2 ? 4 : 0);
    }
    QCOMPARE(calls("_RVK_01_set_4ai_input_range"), ranges);
    QCOMPARE(calls("_RVK_01_set_4ai_average_mode"), averages);
    QCOMPARE(p->ctl<QComboBox>("cbo_CTime")->currentText(), QString("3 : 1300"));
    QCOMPARE(p->ctl<QComboBox>("Cbo_Mode_1")->currentText(), QString("5:0~20mA"));
    QCOMPARE(p->ctl<QLabel>("lblUnit_1")->text(), QString("mA"));
    QCOMPARE(p->ctl<QLabel>("lblUnit_0")->text(), QString("V"));
    QCOMPARE(p->ctl<QComboBox>("cbo_avg_2")->currentText(), QString("4:16 times"));
    // The "Total" box starts with nothing chosen, since the channels may hold different ranges, as
    // channel 1 does here.
    QCOMPARE(p->ctl<QComboBox>("cbo_TotalMode")->currentIndex(), -1);
    QCOMPARE(p->ctl<QComboBox>("cbo_TotalMode")->count(), 6);
    QCOMPARE(p->ctl<QComboBox>("cbo_totalavg")->itemText(5), QString("5:32 times"));
    QCOMPARE(p->ctl<QComboBox>("cbo_CTime")->itemText(6), QString("6 : 6200"));
    QCOMPARE(p->ctl<QComboBox>("cbo_FrameType")->currentText(), QString("Select"));
    QVERIFY(!p->ctl<QGroupBox>("Frame_Select")->isHidden());
    for (const char *hidden : {"Frame_Mode", "Frame_Data", "Frame_Avg", "Frame_Mea", "Frame_Gap", "btn_POGauge",
                               "btn_POGap", "btn_ZeroR", "btn_FullR", "frmError"})
        QVERIFY2(p->ctl<QWidget>(hidden)->isHidden(), hidden);
    QCOMPARE(p->ctl<QLabel>("lbl_col")->text(), QString("100"));
    QCOMPARE(p->ctl<QLabel>("lbl_row_0")->text(), QString("2"));
    // Four samples for each unit of the column label: 100 gives 400. The buffer holds one more
    // than that, so samples 0 to 400 span the full width from 0 to 1000.
    QCOMPARE(p->sampleCount(), 400);
    QCOMPARE(p->samples(3).size(), size_t(401));
    QVERIFY(p->timer1()->isEnabled());
    QCOMPARE(p->timer1()->interval(), 5);
    // Choosing in the frame list shows one frame in place of another; index 2 brings up Frame_Data
    // and hides Frame_Select.
    p->ctl<QComboBox>("cbo_FrameType")->setCurrentIndex(2);
    QVERIFY(!p->ctl<QGroupBox>("Frame_Data")->isHidden());
    QVERIFY(p->ctl<QGroupBox>("Frame_Select")->isHidden());
}

// A module off the ring answers no range, averaging or rate: loading sends
// no code (0 would be a guess), chooses none and says so on each box until
// the user chooses one.
void AiPanelTest::unreadCodesAreNotApplied()
{
    WindowFixture f(aiBench(kK01));
    f.w->searchCard();
    f.w->scanSlave();
    // The module is dropped after the scan, so its tree entry still exists and the panel can be
    // opened although the module no longer answers.
    f.bench.control({"fault", "drop", "1", "7"});
    f.bench.clear();
    f.click(entryOf(kK01));
    auto *p = static_cast<AiPanel *>(shell::panels().form("frm4AI", 1, 6));
    QVERIFY(p && p->isLoaded());
    p->timer1()->setEnabled(false);
    // First shows that the codes were asked for. Otherwise the empty set lists below would also
    // pass on a panel that had not tried to read them.
    for (const char *get :
         {"_RVK_01_get_4ai_conversion_time", "_RVK_01_get_4ai_input_range", "_RVK_01_get_4ai_average_mode"})
        QVERIFY(!f.bench.callsOf(get).isEmpty());
    for (const char *set :
         {"_RVK_01_set_4ai_conversion_time", "_RVK_01_set_4ai_input_range", "_RVK_01_set_4ai_average_mode"})
        QCOMPARE(f.bench.callsOf(set), QStringList{});
    QStringList boxes{"cbo_CTime"};
    for (int ch = 0; ch < 4; ++ch)
        boxes << ui::arrayName("Cbo_Mode", ch) << ui::arrayName("cbo_avg", ch);
    for (const QString &name : boxes) {
        // An index of -1 means no choice. Showing entry 0 instead would claim a code that was not
        // read.
        auto *c = p->ctl<QComboBox>(name);
        QCOMPARE(c->currentIndex(), -1);
        QVERIFY2(c->toolTip().contains("could not be read"), qPrintable(name));
    }
    QVERIFY(p->ctl<QComboBox>("Cbo_Mode_2")->toolTip().contains("CH 2"));

    // Puts the module back on the ring, so that the user's choice below reaches something that
    // answers.
    f.bench.control({"set", "slave", "1", "7", "present", "1"});
    p->ctl<QComboBox>("Cbo_Mode_2")->setCurrentIndex(3);
    QCOMPARE(f.bench.callsOf("_RVK_01_set_4ai_input_range").size(), 1);
    // A choice clears the note on its own box alone; channel 1 was not chosen and keeps its note.
    QVERIFY(p->ctl<QComboBox>("Cbo_Mode_2")->toolTip().isEmpty());
    QVERIFY(!p->ctl<QComboBox>("Cbo_Mode_1")->toolTip().isEmpty());
    p->unload();
}

// A reading scaled on its channel's range, cut toward zero after 4 decimals.
void AiPanelTest::scaling_data()
{
    // raw is the 16-bit value as the library returns it, signed, so 65535 appears as -1 and 40000
    // as 40000 - 65536 = -25536. The panel has to read it as unsigned before scaling.
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("level");
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("unit");
    QTest::newRow("raw 65535 on code 0") << 0 << 10.0 << -1 << "10"
                                         << "V";
    QTest::newRow("raw 0 on code 0") << 0 << -10.0 << 0 << "-10"
                                     << "V";
    // Raw 32768 is just above the middle: 32768 / 65535 * 20 - 10 = 0.00015, cut to 0.0001.
    // Rounding would show 0.0002.
    QTest::newRow("raw 32768 on code 0") << 0 << 0.00016 << -32768 << "0.0001"
                                         << "V";
    QTest::newRow("code 5 at 65535") << 5 << 20.0 << -1 << "20"
                                     << "mA";
    QTest::newRow("code 4 reads nothing") << 4 << 5.0 << 0 << "0"
                                          << "V";
    QTest::newRow("negative raw taken unsigned") << 1 << 6.10361 << 40000 - 65536 << "6.1036"
                                                 << "V";
    // 16384 / 65535 * 10 - 5 = -2.49996. Cutting toward zero gives -2.4999, where rounding or
    // cutting downwards would give -2.5.
    QTest::newRow("code 2 below zero") << 2 << -2.5 << 16384 << "-2.4999"
                                       << "V";
}

void AiPanelTest::scaling()
{
    QFETCH(int, code);
    QFETCH(double, level);
    QFETCH(int, raw);
    QFETCH(QString, shown);
    QFETCH(QString, unit);
    Panel t;
    // The range is chosen before the level is set, as the level is in the unit of the range in
    // force.
    t.ctl<QComboBox>("Cbo_Mode_2")->setCurrentIndex(code);
    t.level(2, level);
    t.channel(2)->setChecked(true);
    // Cleared after the channel is ticked and right before the single tick, so that the log holds
    // the calls of that one sample.
    t.f.bench.clear();
    t.ticks(1);
    // One read in the log shows that the unticked channels are not sampled at all, not merely left
    // out of the display.
    QCOMPARE(t.calls("_RVK_01_get_4ai_data"),
             QStringList{"_RVK_01_get_4ai_data(CardNo=1, NodeID=7, SlotID=0, Channel=2, Raw=>" + QString::number(raw) +
                         ")"});
    QCOMPARE(t.text("lbl_ChanData_2"), shown);
    QCOMPARE(t.text("lblUnit_2"), unit);
    QCOMPARE(t.text("lbl_ChanData_0"), QString("0")); // unticked
}

// The range read back shows every tick, the numbers every 80th tick.
void AiPanelTest::rangeEveryTickNumbersEvery80th()
{
    Panel t;
    t.channel(0)->setChecked(true);
    t.level(0, 1.5);
    t.ticks(1);
    // 1.5 V falls on raw 37683, which scales back to 1.50011, hence the extra digit in the shown
    // value.
    QCOMPARE(t.text("lbl_ChanData_0"), QString("1.5001"));
    QCOMPARE(t.text("AD_OutRange0_1"), QString("0"));
    // Changes channel 1's range behind the panel's back. The next tick must show 3 from the
    // module, so the label comes from reading back and not from what the panel last sent.
    ui::runAction([] { cardlib::_RVK_01_set_4ai_input_range(1, 7, 0, 1, 3); });
    t.level(0, -4.2);
    t.ticks(1);
    QCOMPARE(t.text("AD_OutRange0_1"), QString("3"));
    // These ticks count 2 to 79 and leave the number standing, although the level has been -4.2 V
    // since tick count 1.
    t.ticks(78);
    QCOMPARE(t.text("lbl_ChanData_0"), QString("1.5001"));
    t.ticks(1); // the 81st: tick count 80
    QCOMPARE(t.text("lbl_ChanData_0"), QString("-4.2"));
    t.channel(0)->setChecked(false);
    // Unticking does not reset the number at once in this check: 80 more ticks reach count 160,
    // the next multiple of 80, where 0 is shown.
    t.ticks(80);
    QCOMPARE(t.text("lbl_ChanData_0"), QString("0"));
}

namespace {

enum Change { ColumnUp, RowDown, Range, Average, Rate, ClearAll, Unpause };

} // namespace

// Each change starts the trend from zero; the module changes are sent.
void AiPanelTest::trendRestarts_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("call");
    QTest::newRow("column +") << int(ColumnUp) << QString();
    QTest::newRow("row -") << int(RowDown) << QString();
    QTest::newRow("range") << int(Range)
                           << "_RVK_01_set_4ai_input_range(CardNo=1, NodeID=7, SlotID=0, Channel=0, Code=2)";
    QTest::newRow("averaging") << int(Average)
                               << "_RVK_01_set_4ai_average_mode(CardNo=1, NodeID=7, SlotID=0, Channel=0, Code=3)";
    QTest::newRow("conversion rate") << int(Rate)
                                     << "_RVK_01_set_4ai_conversion_time(CardNo=1, NodeID=7, SlotID=0, Code=6)";
    QTest::newRow("Clear All") << int(ClearAll) << QString();
    QTest::newRow("pause undone") << int(Unpause) << QString();
}

void AiPanelTest::trendRestarts()
{
    QFETCH(int, change);
    QFETCH(QString, call);
    Panel t;
    t.level(0, 5);
    t.channel(0)->setChecked(true);
    // 16 ticks fill samples 385 to 400, so the curve at 5 V spans x 962.5 to 1000 and covers the
    // point tested at x 995.
    t.ticks(16); // the trend is drawn on the 1st and 16th tick
    const QColor red(255, 0, 0);
    // 5 V becomes raw 49151, and 49151 / 65535 * 20 - 10 is this value. The trend keeps the full
    // figure; the cut to four decimals applies to the label.
    QCOMPARE(t.p->samples(0).back(), 4.999923704890517);
    // At 2 V per row a volt is 25 user units, with zero at y 500: 5 V lies at 500 - 125 = 375.
    QCOMPARE(t.p->picture()->colorAt({995, 375}), red);
    if (change == Unpause) {
        t.ctl<QCheckBox>("chk_pause")->setChecked(true);
        // Ticks counting 16 to 30. The picture is frozen at count 30, so the red found next comes
        // from the frozen drawing.
        t.ticks(15); // frozen on the kept layer
        QCOMPARE(t.p->picture()->colorAt({995, 375}), red);
    }
    // Leaves just the calls caused by the change itself, which are compared with the expected call
    // below.
    t.f.bench.clear();
    switch (change) {
    case ColumnUp:
        t.ctl<QPushButton>("btnColumn_0")->click();
        QCOMPARE(t.p->sampleCount(), 800);
        break;
    case RowDown:
        t.ctl<QPushButton>("btnRow_1")->click();
        break;
    case Range:
        t.ctl<QComboBox>("Cbo_Mode_0")->setCurrentIndex(2);
        break;
    case Average:
        t.ctl<QComboBox>("cbo_avg_0")->setCurrentIndex(3);
        break;
    case Rate:
        t.ctl<QComboBox>("cbo_CTime")->setCurrentIndex(6);
        break;
    case ClearAll:
        t.ctl<QPushButton>("btnClear")->click();
        break;
    case Unpause:
        t.ctl<QCheckBox>("chk_pause")->setChecked(false);
        break;
    }
    for (double v : t.p->samples(0))
        QCOMPARE(v, 0.0);
    QVERIFY(t.p->picture()->colorAt({995, 375}) != red);
    if (!call.isEmpty()) {
        const QString routine = call.left(call.indexOf('('));
        QCOMPARE(t.calls(routine), QStringList{call});
    }
    // The module changes stop Timer1 and start it again.
    QCOMPARE(t.p->timer1()->isEnabled(), !call.isEmpty());
    // Sampling goes on from zero.
    t.ticks(1);
    // One tick adds one sample at the end. The sample before it must still be 0, which shows the
    // old values were erased and not merely hidden.
    QVERIFY(t.p->samples(0).back() != 0.0);
    QCOMPARE(t.p->samples(0)[size_t(t.p->sampleCount() - 1)], 0.0);
}

// The scale buttons step through their values and stop at both ends.
void AiPanelTest::scaleButtonLimits()
{
    Panel t;
    auto *colUp = t.ctl<QPushButton>("btnColumn_0"), *colDown = t.ctl<QPushButton>("btnColumn_1");
    auto *rowUp = t.ctl<QPushButton>("btnRow_0"), *rowDown = t.ctl<QPushButton>("btnRow_1");
    // The panel starts at 100, one step above the lowest value, so a single click reaches the end
    // and must disable the button.
    colDown->click();
    QCOMPARE(t.text("lbl_col"), QString("50"));
    QVERIFY(!colDown->isEnabled() && colUp->isEnabled());
    QCOMPARE(t.p->sampleCount(), 200);
    QStringList seen;
    // Four clicks walk through the rest of the list, 100 to 1000. The enabled states are checked
    // afterwards, as the button switches itself off on arriving at the last value.
    for (int i = 0; i < 4; ++i) {
        colUp->click();
        seen << t.text("lbl_col");
    }
    QCOMPARE(seen, (QStringList{"100", "200", "500", "1000"}));
    QVERIFY(!colUp->isEnabled() && colDown->isEnabled());
    QCOMPARE(t.p->sampleCount(), 4000);
    // The buffer grows along with the scale: 1000 * 4 samples and the extra one at the right edge.
    QCOMPARE(t.p->samples(0).size(), size_t(4001));
    rowUp->click();
    QCOMPARE(t.text("lbl_row_0"), QString("5"));
    QVERIFY(!rowUp->isEnabled() && rowDown->isEnabled());
    seen.clear();
    for (int i = 0; i < 4; ++i) {
        rowDown->click();
        seen << t.text("lbl_row_0");
    }
    QCOMPARE(seen, (QStringList{"2", "1", "0.5", "0.2"}));
    QVERIFY(rowUp->isEnabled() && !rowDown->isEnabled());
}

// Pausing records the ticked channels and offers their pairs in order.
void AiPanelTest::pauseRecordsChannels_data()
{
    QTest::addColumn<QList<int>>("channels");
    QTest::addColumn<QStringList>("measure");
    QTest::addColumn<QStringList>("pairs");
    QTest::newRow("one") << QList<int>{2} << QStringList{"Channel  2"} << QStringList{};
    QTest::newRow("two") << QList<int>{1, 3} << QStringList{"Channel  1", "Channel  3"} << QStringList{"CH  1- 3"};
    // n ticked channels give n * (n - 1) / 2 pairs, the lower channel first: none for one, one for
    // two, six for four.
    QTest::newRow("four") << QList<int>{0, 1, 2, 3}
                          << QStringList{"Channel  0", "Channel  1", "Channel  2", "Channel  3"}
                          << QStringList{"CH  0- 1", "CH  0- 2", "CH  0- 3", "CH  1- 2", "CH  1- 3", "CH  2- 3"};
}

void AiPanelTest::pauseRecordsChannels()
{
    QFETCH(QList<int>, channels);
    QFETCH(QStringList, measure);
    QFETCH(QStringList, pairs);
    Panel t;
    for (int ch : channels)
        t.channel(ch)->setChecked(true);
    // No tick is run: the lists, frames and markers must follow from the pause box at once, before
    // any trend has been frozen.
    t.ctl<QCheckBox>("chk_pause")->setChecked(true);
    QCOMPARE(t.items("cbo_MeaChan"), measure);
    QCOMPARE(t.ctl<QComboBox>("cbo_MeaChan")->currentIndex(), 0);
    QCOMPARE(t.items("cbo_Gap"), pairs);
    QVERIFY(t.shown("Frame_Mea") && t.shown("btn_POGap") && !t.shown("btn_POGauge") && !t.shown("Frame_Gap"));
    // With one channel the gap button is shown but disabled, since there is no second channel to
    // measure against.
    QCOMPARE(t.ctl<QPushButton>("btn_POGap")->isEnabled(), !pairs.isEmpty());
    QVERIFY(t.lineShown("Line_Measx") && t.lineShown("Line_Measy"));
    // The channel boxes are locked during a pause, so the recorded channels and the lists built
    // from them stay in step.
    for (int ch = 0; ch < 4; ++ch)
        QVERIFY(!t.channel(ch)->isEnabled());
    // Only the first recorded channel's marker shows.
    for (int k = 0; k < 8; ++k)
        QCOMPARE(t.lineShown(ui::arrayName("Line_45", k)), k / 2 == channels.first());
    if (!pairs.isEmpty()) {
        t.ctl<QPushButton>("btn_POGap")->click();
        QVERIFY(t.shown("Frame_Gap") && !t.shown("Frame_Mea") && t.shown("btn_POGauge") && !t.shown("btn_POGap"));
        QCOMPARE(t.ctl<QComboBox>("cbo_Gap")->currentIndex(), 0);
        // Switching to the gap measurement shows all eight marker lines, whichever channels were
        // recorded.
        for (int k = 0; k < 8; ++k)
            QVERIFY(t.lineShown(ui::arrayName("Line_45", k)));
        // Going back has to restore the single marker of the first channel, not leave those of the
        // gap measurement.
        t.ctl<QPushButton>("btn_POGauge")->click();
        QVERIFY(t.shown("Frame_Mea") && !t.shown("Frame_Gap"));
        QCOMPARE(t.lineShown(ui::arrayName("Line_45", 2 * channels.first())), true);
    }
    t.ctl<QCheckBox>("chk_pause")->setChecked(false);
    for (const char *n : {"Frame_Mea", "Frame_Gap", "btn_POGap", "btn_POGauge"})
        QVERIFY2(!t.shown(n), n);
    QVERIFY(!t.lineShown("Line_Measx"));
    for (int k = 0; k < 8; ++k)
        QVERIFY(!t.lineShown(ui::arrayName("Line_45", k)));
    for (int ch = 0; ch < 4; ++ch)
        QVERIFY(t.channel(ch)->isEnabled());
}

void AiPanelTest::pauseWithoutChannelsIsUndone()
{
    Panel t;
    t.ctl<QCheckBox>("chk_pause")->setChecked(true);
    // The panel unticks the box by itself when no channel is ticked, so the pause does not take
    // hold and the channels stay open to choice.
    QVERIFY(!t.ctl<QCheckBox>("chk_pause")->isChecked());
    QVERIFY(!t.shown("Frame_Mea"));
    QVERIFY(t.channel(0)->isEnabled());
    // 15 ticks count 0 to 14 and include a multiple of 15, where a pause in force would freeze the
    // trend. The snapshot must stay empty.
    t.ticks(15);
    QCOMPARE(t.p->snapshot().n, 0);
}

namespace {

// Channels 0 and 2 at 5 V and -3 V for the last 31 samples of a frozen trend.
void freezeKnownTrend(Panel &t)
{
    t.level(0, 5);
    t.level(2, -3);
    t.channel(0)->setChecked(true);
    t.channel(2)->setChecked(true);
    // Ticks counting 0 to 15, all with 5 V and -3 V on the channels.
    t.ticks(16);
    t.ctl<QCheckBox>("chk_pause")->setChecked(true);
    t.ticks(15);    // frozen at tick count 30
    t.level(0, -8); // the live trend goes on, the snapshot stays
    // Ticks counting 31 to 50 put -8 V in the live buffer. A measurement that read it instead of
    // the snapshot would show that value at the right edge.
    t.ticks(20);
}

} // namespace

// Markers, value and time on a known snapshot, for one channel and a pair.
void AiPanelTest::measureFrozenTrend()
{
    Panel t;
    freezeKnownTrend(t);
    QCOMPARE(t.p->snapshot().n, 400);
    // The 31 samples of counts 0 to 30 fill the end of the buffer, indices 370 to 400; index 369
    // still holds the zero from the start.
    QCOMPARE(t.p->snapshot().samples[0][369], 0.0);
    QCOMPARE(t.p->snapshot().samples[0][370], 4.999923704890517);
    t.pointAt(1000, 300);
    QCOMPARE(t.line("Line_Measx"), QLineF(1000, 0, 1000, 1000));
    QCOMPARE(t.line("Line_Measy"), QLineF(0, 300, 1000, 300));
    // The marker's arms reach 10 user units to each side of the point on the curve, x 1000 and y
    // 375, whatever the height of the pointer.
    QCOMPARE(t.line("Line_45_0"), QLineF(990, 365, 1010, 385));
    QCOMPARE(t.line("Line_45_1"), QLineF(990, 385, 1010, 365));
    // Channel 2 at -3 V lies at 500 + 75 = 575, so its marker spans 565 to 585.
    QCOMPARE(t.line("Line_45_4"), QLineF(990, 565, 1010, 585));
    // The measurement rounds where the channel label cuts: 4.99992 shows as 5 here.
    QCOMPARE(t.text("lbl_MeaV"), QString("5"));
    // Samples are 5 ms apart, counted from the left edge: 400 * 5 = 2000.
    QCOMPARE(t.text("lbl_MeaMs"), QString("2000"));
    // 925.4 * 400 / 1000 = 370.16 selects sample 370, and 370 * 5 = 1850 ms. At 923.7 the result
    // is 369.48, which selects sample 369, one step before the signal began.
    t.pointAt(925.4, 10); // sample 370 of 400: the first frozen 5 V
    QCOMPARE(t.text("lbl_MeaV"), QString("5"));
    QCOMPARE(t.text("lbl_MeaMs"), QString("1850"));
    t.pointAt(923.7, 10); // sample 369: still zero
    QCOMPARE(t.text("lbl_MeaV"), QString("0"));
    QCOMPARE(t.text("lbl_MeaMs"), QString("1845"));

    t.ctl<QComboBox>("cbo_MeaChan")->setCurrentIndex(1);
    QCOMPARE(t.ctl<QComboBox>("cbo_MeaChan")->accessibleDescription(), QString("#00c000"));
    for (int k = 0; k < 8; ++k)
        QCOMPARE(t.lineShown(ui::arrayName("Line_45", k)), k == 4 || k == 5);
    t.pointAt(1000, 300);
    QCOMPARE(t.text("lbl_MeaV"), QString("-3"));

    t.ctl<QPushButton>("btn_POGap")->click();
    t.pointAt(1000, 300);
    // The difference of the two channels at the same moment, lower channel minus higher: 5 - (-3)
    // = 8.
    QCOMPARE(t.text("lbl_GapV"), QString("8"));
    QCOMPARE(t.text("lbl_GapMs"), QString("2000"));
    // On 5 V per row the markers move, the values stay.
    t.ctl<QPushButton>("btnRow_0")->click();
    t.pointAt(1000, 300);
    // At 5 V per row a volt is 10 user units, so 5 V moves from y 375 to 500 - 50 = 450. The
    // values are taken from the samples and do not depend on the scale.
    QCOMPARE(t.line("Line_45_0"), QLineF(990, 440, 1010, 460));
    QCOMPARE(t.text("lbl_GapV"), QString("8"));
}

// The column scale changed while paused reallocates the live buffer; the
// measurement keeps reading the snapshot with the snapshot's own size.
void AiPanelTest::columnChangeWhilePausedKeepsTheSnapshot()
{
    Panel t;
    freezeKnownTrend(t);
    t.ctl<QPushButton>("btnColumn_0")->click();
    QCOMPARE(t.p->sampleCount(), 800);
    QCOMPARE(t.p->snapshot().n, 400);
    // Measured with the live size of 800, the right edge would read 4000 ms; the snapshot's 400
    // samples give 2000.
    t.pointAt(1000, 300);
    QCOMPARE(t.line("Line_45_0"), QLineF(990, 365, 1010, 385));
    QCOMPARE(t.text("lbl_MeaV"), QString("5"));
    QCOMPARE(t.text("lbl_MeaMs"), QString("2000"));
    // The frozen picture stays on screen with the new grid.
    QCOMPARE(t.p->picture()->colorAt({995, 375}), QColor(255, 0, 0));
    // Two steps down, 200 to 100 to 50, leave the live buffer smaller than the snapshot. An index
    // up to 400 would then lie beyond its 201 entries, so size and samples must come from the same
    // place.
    t.ctl<QPushButton>("btnColumn_1")->click();
    t.ctl<QPushButton>("btnColumn_1")->click();
    QCOMPARE(t.p->sampleCount(), 200);
    t.pointAt(925.4, 10);
    // With the live size of 200 the same point would be sample 185 and read 925 ms.
    QCOMPARE(t.text("lbl_MeaMs"), QString("1850"));
    QCOMPARE(t.text("lbl_MeaV"), QString("5"));
    t.ticks(30); // live sampling on the new buffer goes on meanwhile
    QCOMPARE(t.p->snapshot().n, 400);
}

// A pause soon after the last one measures nothing old: the trend freezes anew.
void AiPanelTest::pauseAgainSoonFreezesAnew()
{
    Panel t;
    freezeKnownTrend(t); // 51 ticks: the next one counts 51
    t.pointAt(1000, 300);
    QCOMPARE(t.text("lbl_MeaV"), QString("5"));
    auto *pause = t.ctl<QCheckBox>("chk_pause");
    pause->setChecked(false);
    t.level(0, 2);
    // These count 51 to 53. Lifting the pause has emptied the trend but not set the tick count
    // back, so the next freeze comes at 60 and not 15 ticks after the pause.
    t.ticks(3);
    pause->setChecked(true);
    // A new pause drops the old snapshot at once. Until the next freeze there is nothing to
    // measure, and moving the pointer leaves the labels as they were.
    QCOMPARE(t.p->snapshot().n, 0);
    t.pointAt(1000, 300);
    QCOMPARE(t.text("lbl_MeaV"), QString("5")); // unchanged from the last pause
    t.ticks(7);                                 // the last counts 60: frozen
    QCOMPARE(t.p->snapshot().n, 400);
    t.pointAt(1000, 300);
    QCOMPARE(t.text("lbl_MeaV"), QString("2"));
    // 2 V at 2 V per row lies at 500 - 50 = 450. The ten samples of counts 51 to 60 reach from x
    // 977.5 to 1000, which covers x 995.
    QCOMPARE(t.p->picture()->colorAt({995, 450}), QColor(255, 0, 0));
}

// The default bench's 1 Hz, 5 V sine on channel 3 moves the numbers and
// draws a blue curve.
void AiPanelTest::liveSineOnTheTrend()
{
    Panel t;
    t.f.bench.control({"set", "ai-signal", "1", "7", "3", "sine", "amplitude", "5", "frequency", "1"});
    t.channel(3)->setChecked(true);
    QStringList shown;
    double lo = 0, hi = 0;
    // 400 steps of 5 ms are 2 seconds, two full periods, so both peaks are passed and the whole
    // width is filled.
    for (int i = 0; i < 400; ++i) {
        // The model's time is moved on by hand to match the panel's 5 ms tick; ticks alone would
        // not carry the sine through its known phase.
        t.f.bench.control({"advance", "5ms"});
        t.ticks(1);
        lo = std::min(lo, t.p->samples(3).back());
        hi = std::max(hi, t.p->samples(3).back());
        if (!shown.contains(t.text("lbl_ChanData_3")))
            shown << t.text("lbl_ChanData_3");
    }
    QVERIFY2(hi > 4.9 && lo < -4.9, qPrintable(QString("%1 .. %2").arg(lo).arg(hi)));
    // In 400 ticks the number is refreshed at counts 0, 80, 160, 240 and 320, so five different
    // texts are possible at most and four are asked for.
    QVERIFY(shown.size() >= 4);
    const QImage img = t.p->picture()->image();
    int blue = 0;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            blue += img.pixelColor(x, y) == QColor(0, 128, 255);
    // Counts pixels of channel 3's exact colour and asks for more than half the picture's width,
    // enough to tell a curve from a few stray dots.
    QVERIFY(blue > img.width() / 2);
}

// Channel 0 reads what the NL-4AO's channel 0 drives: nothing while its
// outputs are off, then the bottom and the top of the -10..10 V range.
void AiPanelTest::wiredOutputMovesTheReading()
{
    Panel t;
    t.channel(0)->setChecked(true);
    t.ticks(1);
    // 0 V falls between two raw values and reads as 32768, which scales to 0.00015, so a quiet
    // channel does not show a plain 0.
    QCOMPARE(t.text("lbl_ChanData_0"), QString("0.0001")); // 0 V: raw 32768
    ui::runAction([] {
        // The value is written before the outputs are switched on. Value 0 is the bottom of the
        // range, -10 V, not 0 V.
        cardlib::_RVK_01_nl_4ao_set_output_value(1, 8, 0, 0, 0);
        cardlib::_RVK_01_set_nl_output_active(1, 8, 0, 1);
    });
    // 80 ticks bring the count from 0 to 80, the next one at which the number is refreshed.
    t.ticks(80);
    QCOMPARE(t.text("lbl_ChanData_0"), QString("-10"));
    // -1 is 65535 in 16 unsigned bits, the top of the output range.
    ui::runAction([] { cardlib::_RVK_01_nl_4ao_set_output_value(1, 8, 0, 0, -1); });
    t.ticks(80);
    QCOMPARE(t.text("lbl_ChanData_0"), QString("10"));
}

// Zero and full-scale calibration of the ticked channels on both families.
void AiPanelTest::calibration_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("status");
    QTest::newRow("zero, K01") << kK01 << false << "_RVK_01_set_4ai_zero_scale"
                               << "_RVK_01_get_4ai_zero_scale_status";
    QTest::newRow("full, K01") << kK01 << true << "_RVK_01_set_4ai_full_scale"
                               << "_RVK_01_get_4ai_full_scale_status";
    // The empty status name marks a family whose steps are not polled; the test then expects the
    // set calls and nothing more.
    QTest::newRow("zero, W01 variant") << kW01 << false << "_RVK_W01_set_4ai_zero_scale" << QString();
    QTest::newRow("full, W01 variant") << kW01 << true << "_RVK_W01_set_4ai_full_scale" << QString();
}

void AiPanelTest::calibration()
{
    QFETCH(int, version);
    QFETCH(bool, full);
    QFETCH(QString, set);
    QFETCH(QString, status);
    Panel t(version);
    // Each card call moves the model on, so a started step finishes while it is polled.
    t.f.bench.control({"clock", "stepped", "1ms"});
    // Put into a known state first, so that kTrue afterwards can come from this run alone.
    app().RescanDelayPending = shell::kFalse;
    t.channel(0)->setChecked(true);
    t.channel(2)->setChecked(true);
    t.ctl<QCheckBox>("chk_StartReg")->setChecked(true);
    QVERIFY(t.shown("btn_ZeroR") && t.shown("btn_FullR"));
    // The logs are cleared after the calibration box is ticked, since ticking it brings up a
    // warning that would otherwise count among the messages.
    t.f.bench.clear();
    t.f.bench.dialogs().entries.clear();
    t.p->timer1()->setEnabled(true);
    t.ctl<QPushButton>(full ? "btn_FullR" : "btn_ZeroR")->click();
    QCOMPARE(t.f.bench.messages(), QStringList{"請於校正完畢後重新連線!!"});
    QCOMPARE(app().RescanDelayPending, shell::kTrue);
    QVERIFY(t.p->timer1()->isEnabled());
    QStringList sets;
    for (int ch : {0, 2})
        sets << QString("%1(CardNo=1, NodeID=7, SlotID=0, Channel=%2)").arg(set).arg(ch);
    QCOMPARE(t.calls(set), sets);
    // Keeps set and status calls of the calibration in one list, in the order made; both kinds
    // have "_scale" in their names.
    QStringList order;
    for (const QString &r : t.routines())
        if (r.contains("_scale"))
            order << r;
    if (status.isEmpty()) {
        QCOMPARE(order, QStringList({set, set}));
        return;
    }
    // Each channel is polled until it is no longer busy, before the next starts.
    QVERIFY(order.size() > 4);
    QCOMPARE(order.first(), set);
    QCOMPARE(order.last(), status);
    QCOMPARE(order.count(set), 2);
    // The position of the second channel's set call. All entries between the two sets must be
    // status polls, second - 1 of them, starting at index 1.
    const int second = order.lastIndexOf(set);
    QVERIFY(order.mid(1, second - 1).count(status) == second - 1);
    const QStringList polls = t.calls(status);
    QVERIFY(polls.first().contains("Channel=0"));
    // The last poll has to report 0 for channel 2; ending on a busy status would mean the panel
    // gave up waiting.
    QVERIFY(polls.last().endsWith("Channel=2, Status=>0)"));
}

void AiPanelTest::calibrationStuckStopsThere_data()
{
    QTest::addColumn<bool>("full");
    QTest::newRow("zero") << false;
    QTest::newRow("full") << true;
}

// A channel that stays busy for 100 polls ends the run with the failure message;
// the channels after it are not calibrated.
void AiPanelTest::calibrationStuckStopsThere()
{
    QFETCH(bool, full);
    Panel t;
    t.f.bench.control({"clock", "stepped", "1ms"});
    app().RescanDelayPending = shell::kFalse;
    // The fault sits on the middle one of three channels, so the test sees one channel finish, one
    // fail and one left untried.
    t.f.bench.control({"fault", "ai-cal", "1", "7", "1", "stuck"});
    for (int ch : {0, 1, 2})
        t.channel(ch)->setChecked(true);
    t.ctl<QCheckBox>("chk_StartReg")->setChecked(true);
    QCOMPARE(t.f.bench.messages(), QStringList{"校正時請勿斷電,並請參考手冊說明."});
    t.f.bench.clear();
    t.f.bench.dialogs().entries.clear();
    t.ctl<QPushButton>(full ? "btn_FullR" : "btn_ZeroR")->click();
    const QString kind = full ? "full" : "zero";
    QCOMPARE(t.f.bench.messages(), QStringList{full ? "Full regulate failed." : "Zero regulate failed."});
    // A failed run must not ask for a reconnection, so this flag stays as it was set above.
    QCOMPARE(app().RescanDelayPending, shell::kFalse);
    const QString set = "_RVK_01_set_4ai_" + kind + "_scale";
    QCOMPARE(t.calls(set), (QStringList{set + "(CardNo=1, NodeID=7, SlotID=0, Channel=0)",
                                        set + "(CardNo=1, NodeID=7, SlotID=0, Channel=1)"}));
    int stuckPolls = 0;
    for (const QString &c : t.calls("_RVK_01_get_4ai_" + kind + "_scale_status")) {
        QVERIFY(!c.contains("Channel=2"));
        // Counts just the polls of channel 1 that answered busy. Channel 0's polls depend on how
        // long the model takes and are left out.
        stuckPolls += c.contains("Channel=1, Status=>1");
    }
    QCOMPARE(stuckPolls, 100);
    // Panel had stopped the timer, so finding it enabled shows that the run starts it on the way
    // out of a failure too.
    QVERIFY(t.p->timer1()->isEnabled());
}

void AiPanelTest::calibrationRefusedStopsThere_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("set");
    QTest::newRow("zero, default bench W01") << kW01 << false << "_RVK_W01_set_4ai_zero_scale";
    QTest::newRow("full, default bench W01") << kW01 << true << "_RVK_W01_set_4ai_full_scale";
    QTest::newRow("zero, K01") << kK01 << false << "_RVK_01_set_4ai_zero_scale";
    QTest::newRow("full, K01") << kK01 << true << "_RVK_01_set_4ai_full_scale";
}

// A module that refuses the step (here off the ring) ends the run at the
// first channel as a stuck one does: the failure is said, no reconnection
// is asked for, no later channel is tried and no status is polled.
void AiPanelTest::calibrationRefusedStopsThere()
{
    QFETCH(int, version);
    QFETCH(bool, full);
    QFETCH(QString, set);
    // The W01 rows use the bench's own default layout, the K01 rows the small one; an empty string
    // makes Panel fall back to aiBench.
    Panel t(version, false, version == kW01 ? sim::Bench::defaultBenchText() : std::string());
    t.f.bench.control({"clock", "stepped", "1ms"});
    app().RescanDelayPending = shell::kFalse;
    t.channel(0)->setChecked(true);
    t.channel(2)->setChecked(true);
    t.ctl<QCheckBox>("chk_StartReg")->setChecked(true);
    // The module goes away after loading and after the calibration box is ticked, so the refusal
    // falls on the calibration step itself.
    t.f.bench.control({"fault", "drop", "1", "7"});
    t.f.bench.clear();
    t.f.bench.dialogs().entries.clear();
    t.ctl<QPushButton>(full ? "btn_FullR" : "btn_ZeroR")->click();
    QCOMPARE(t.f.bench.messages(), QStringList{full ? "Full regulate failed." : "Zero regulate failed."});
    QCOMPARE(app().RescanDelayPending, shell::kFalse);
    // A single call for channel 0, although channel 2 is ticked as well, shows that the run ended
    // at the first refusal.
    QCOMPARE(t.calls(set), QStringList{set + "(CardNo=1, NodeID=7, SlotID=0, Channel=0)"});
    for (const QString &r : t.routines())
        QVERIFY2(!r.contains("_scale_status"), qPrintable(r));
    QVERIFY(t.p->timer1()->isEnabled());
}

void AiPanelTest::calibrationOfNoChannelSaysNothing_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("full");
    QTest::newRow("zero, W01") << kW01 << false;
    QTest::newRow("full, K01") << kK01 << true;
}

// With no channel ticked nothing is calibrated, so nothing is sent and no
// success is claimed.
void AiPanelTest::calibrationOfNoChannelSaysNothing()
{
    QFETCH(int, version);
    QFETCH(bool, full);
    Panel t(version);
    app().RescanDelayPending = shell::kFalse;
    // Unticks the boxes outright, so the test does not depend on the state in which the panel
    // loads them.
    for (int ch = 0; ch < 4; ++ch)
        t.channel(ch)->setChecked(false);
    t.ctl<QCheckBox>("chk_StartReg")->setChecked(true);
    t.f.bench.clear();
    t.f.bench.dialogs().entries.clear();
    t.ctl<QPushButton>(full ? "btn_FullR" : "btn_ZeroR")->click();
    // Neither the reconnection message nor a failure message may appear: an empty run is neither a
    // success nor an error.
    QCOMPARE(t.f.bench.messages(), QStringList{});
    QCOMPARE(app().RescanDelayPending, shell::kFalse);
    for (const QString &r : t.routines())
        QVERIFY2(!r.contains("_scale"), qPrintable(r));
}

// A channel box lights its lamp in the channel's colour and enables the
// channel on the module; "Total" sets all four.
void AiPanelTest::channelBoxes()
{
    Panel t;
    app().CurrentSlotId = 0;
    t.channel(1)->setChecked(true);
    auto *lamp = t.ctl<QLabel>("lbl_ReguNum_1");
    QCOMPARE(lamp->palette().color(QPalette::Window), QColor(255, 255, 48));
    QCOMPARE(lamp->accessibleDescription(), QString("#ffff30"));
    // White stands for a channel that is off. It also leaves all four boxes unticked, so that the
    // "Total" box below has four changes to make.
    t.channel(1)->setChecked(false);
    QCOMPARE(lamp->accessibleDescription(), QString("#ffffff"));
    t.f.bench.clear();
    t.ctl<QCheckBox>("chkTotal")->setChecked(true);
    QStringList enables;
    for (int ch = 0; ch < 4; ++ch)
        enables << QString("_RVK_01_set_4ai_input_enable(CardNo=1, NodeID=7, SlotID=0, Channel=%1, Enable=1)").arg(ch);
    QCOMPARE(t.calls("_RVK_01_set_4ai_input_enable"), enables);
    QCOMPARE(t.ctl<QLabel>("lbl_ReguNum_3")->accessibleDescription(), QString("#0080ff"));
    // Choosing in the "Total" box sets each channel's own box, and each of those sends its code,
    // which gives four calls.
    t.ctl<QComboBox>("cbo_TotalMode")->setCurrentIndex(3);
    for (int ch = 0; ch < 4; ++ch)
        QCOMPARE(t.ctl<QComboBox>(ui::arrayName("Cbo_Mode", ch))->currentIndex(), 3);
    QCOMPARE(t.calls("_RVK_01_set_4ai_input_range").size(), 4);
    t.f.bench.clear();
    // The channels already have averaging 0 from loading, so their boxes do not change. Four calls
    // are still expected, so sending must not depend on a box reporting a change.
    t.ctl<QComboBox>("cbo_totalavg")->setCurrentIndex(0); // already chosen: applied again
    QCOMPARE(t.calls("_RVK_01_set_4ai_average_mode").size(), 4);
}

// In engineering mode the counters are read every tick; the variant's cards
// skip the channel, Tx and Rx counters.
void AiPanelTest::engineeringCounters_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("channelCounters");
    QTest::newRow("K01") << kK01 << true;
    QTest::newRow("W01 variant") << kW01 << false;
}

void AiPanelTest::engineeringCounters()
{
    QFETCH(int, version);
    QFETCH(bool, channelCounters);
    Panel t(version, true);
    QVERIFY(t.shown("frmError"));
    t.f.bench.clear();
    t.ticks(1);
    const QStringList r = t.routines();
    QVERIFY(r.contains("_RVK_01_pdo_Tx_error") && r.contains("_RVK_01_slave_error"));
    // Compares presence with the expected flag, so one loop covers both families: the three
    // routines must appear on K01 and be absent on the W01 variant.
    for (const char *c : {"_RVK_01_pdo_Channel_error", "_RVK_01_Tx_error", "_RVK_01_Rx_error"})
        QCOMPARE(r.contains(c), channelCounters);
    // Leaving the mode while the panel is open hides the counters and also ends their reading from
    // the next tick on.
    t.p->setEngineering(false);
    QVERIFY(!t.shown("frmError"));
    t.f.bench.clear();
    t.ticks(1);
    QVERIFY(!t.routines().contains("_RVK_01_pdo_Tx_error"));
}

void AiPanelTest::accessibleNames()
{
    Panel t;
    t.channel(3)->setChecked(true);
    t.level(3, 2.5);
    t.ticks(1);
    // Boxes, value labels and the picture carry their control name as the accessible name, so a
    // tool can find them by it.
    for (const char *name : {"Cbo_Mode_2", "cbo_avg_1", "cbo_CTime", "PicData", "lbl_ChanData_3", "lbl_ReguNum_0"})
        QCOMPARE(t.ctl<QWidget>(name)->accessibleName(), QString(name));
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(t.ctl<QLabel>("lbl_ChanData_3"));
    QVERIFY(i && i->textInterface());
    QCOMPARE(i->text(QAccessible::Name), QString("lbl_ChanData_3"));
    // The shown value is read through the text interface because the name is taken by the control
    // name. 2.5 V is raw 40959, which scales to 2.49988 and is cut to 2.4998.
    QCOMPARE(i->textInterface()->text(0, i->textInterface()->characterCount()), QString("2.4998"));
    QAccessibleInterface *range = QAccessible::queryAccessibleInterface(t.ctl<QLabel>("AD_OutRange0_3"));
    QVERIFY(range && range->textInterface());
    QCOMPARE(range->text(QAccessible::Name), QString("AD_OutRange0_3"));
    // For buttons, the pause box and frames the control name goes into the description instead.
    for (const char *name : {"btn_POGap", "btn_POGauge", "btnClear", "chk_pause", "Frame_Mea", "btnColumn_0"})
        QCOMPARE(t.ctl<QWidget>(name)->accessibleDescription(), QString(name));
}

void AiPanelTest::closeClearsBookkeeping()
{
    Panel t;
    // Indexed by node from 0 and then by card, so node 7 on card 1 is [6][1]; the counts are
    // indexed by kind and then by card.
    QCOMPARE(app().PanelOpen[6][1], shell::kTrue);
    QCOMPARE(app().PanelKindCounts[state::Kind4AI][1], int16_t(1));
    // Cleared before unloading, so that a call found afterwards can have come from closing alone.
    t.f.bench.clear();
    t.p->unload();
    QCOMPARE(app().PanelOpen[6][1], shell::kFalse);
    QCOMPARE(app().PanelKindCounts[state::Kind4AI][1], int16_t(0));
    QVERIFY(!t.p->isLoaded());
    // Nothing is switched off on the module.
    QVERIFY(t.calls("_RVK_01_set_4ai_input_enable").isEmpty());
}

// Supplies main() with the QApplication that the widgets in these tests need before the first of
// them is created.
QTEST_MAIN(AiPanelTest)
#include "ai_panel_test.moc"
