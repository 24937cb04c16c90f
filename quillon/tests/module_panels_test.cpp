// The digital I/O module panels against the bench's module models, opened
// from the tree as a user opens them: frames, captions, port words, the
// output cache, the jog and handwheel enables, the counters, and the IQ
// area window.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <stdexcept>

#include "cardlib_calls.h"
#include "panels/modules/dio_panel.h"
#include "panels/modules/ext_form.h"
#include "panels/modules/hx_node_calc.h"
#include "panels/modules/q_panel.h"
#include "ui/controls.h"
#include "ui/form_timer.h"
#include "ui/lamp.h"
#include "ui/picture_switch.h"
#include "ui/units.h"
#include "window_fixture.h"

using panels::modules::DioPanel;
using panels::modules::ExtForm;
using panels::modules::HxNodeCalcForm;
using panels::modules::QPanel;
using shell::app;

namespace {

// Every digital kind on one card, wired as the default bench wires them,
// and a servo drive on node 8 for jog and handwheel.
std::string moduleBench(int version)
{
    // A Q module's wired_to names its own node, so it reads back its own outputs; node 2 feeds
    // node 1 and node 5 feeds node 4. The sub_version 261 is 0x105, which the panels show as
    // "105". Tests address modules by these node numbers, so renumbering here breaks them.
    return bench({motionCard(1, version,
                             R"([{"node": 1, "kind": "NL-32R", "sub_version": 261},
                                 {"node": 2, "kind": "NL-32S", "wired_to": 1, "sub_version": 261},
                                 {"node": 3, "kind": "NL-32Q", "wired_to": 3, "sub_version": 261},
                                 {"node": 4, "kind": "NL-64R", "sub_version": 261},
                                 {"node": 5, "kind": "NL-64S", "wired_to": 4, "sub_version": 261},
                                 {"node": 6, "kind": "NL-64Q", "wired_to": 6, "sub_version": 261},
                                 {"node": 8, "kind": "T2"}])")});
}

// One row of the module table: what to click, which form must open and how many 16-point ports it
// shows.
struct Kind {
    const char *name;  // tree text of the kind
    const char *panel; // form kind
    // The node must match moduleBench(). Ports are counted in words of 16 points, so two input
    // ports mean 32 inputs.
    int node, inPorts, outPorts;
};
// kindsLoadAndPoll_data() walks this table with a fixed bound of 6, so a new row also needs that
// bound raised.
const Kind kKinds[] = {
    {"NL-32R DIO", "frmDio", 1, 2, 0}, {"NL-32S DIO", "frmDio", 2, 0, 2}, {"NL-32Q", "frm32Q", 3, 1, 1},
    {"NL-64R DIO", "frmDio", 4, 4, 0}, {"NL-64S DIO", "frmDio", 5, 0, 4}, {"NL-64Q", "frm64Q", 6, 2, 2},
};

// Builds the tree text that click() is given. For example, entryOf("NL-64R DIO", 4, 100) gives
// "K01/K02/L01/L02/W02 NL-64R DIO Slave: 1 , 4"; only version 130 takes the other prefix.
QString entryOf(const QString &kind, int node, int version)
{
    return QString(version == 130 ? "W01 " : "K01/K02/L01/L02/W02 ") + kind + " Slave: 1 , " + QString::number(node);
}

// A main window on the module bench with one module's panel open.
struct Panel {
    // Searches the card and scans its slaves before clicking, because the tree entry comes from
    // that scan. The mode is set before the click so that the panel loads with it.
    Panel(const QString &kind, int node, int version = 100, bool engineering = false) : f(moduleBench(version))
    {
        f.w->searchCard();
        f.w->scanSlave();
        // Written in both cases, so the panel opens in the requested mode whatever app() held
        // before.
        app().EngineeringMode = engineering ? shell::kTrue : shell::kFalse;
        // Cleared just before the click, so calls() and allCalls() start with what the opening
        // panel itself sends.
        f.bench.clear();
        f.click(entryOf(kind, node, version));
        // The registry is asked by card number and by node minus one, so node 4 is index 3. If
        // none of the three kinds is loaded, p stays null, and ctl() and tick() must not be used.
        for (const char *k : {"frmDio", "frm32Q", "frm64Q"})
            if (ui::Form *form = shell::panels().form(k, 1, node - 1); form && form->isLoaded())
                p = form;
    }
    // Takes name and node from a table row, so a test can run over kKinds without repeating them.
    explicit Panel(const Kind &k, int version = 100, bool engineering = false)
        : Panel(k.name, k.node, version, engineering)
    {
    }
    WindowFixture f;
    // A pointer to a form obtained from shell::panels(); it stays null until the constructor finds
    // a loaded one.
    ui::Form *p = nullptr;

    // Finds a control by name and type. A missing one ends the whole test program through qFatal,
    // because QVERIFY cannot return from a function with a result; callers may therefore use the
    // pointer unchecked.
    template <class T> T *ctl(const QString &name) const
    {
        T *c = p->ctl<T>(name);
        if (!c)
            qFatal("no control %s", qPrintable(name));
        return c;
    }
    // Switches are numbered across the output frames, 16 to a frame: index 17 is Y1 of the second
    // frame. On the NL-32Q the first frame is port 1, so index 0 belongs to that port.
    ui::PictureSwitch *box(int k) const { return ctl<ui::PictureSwitch>(ui::arrayName("Check1", k)); }
    QColor lamp(int k) const { return ctl<ui::Lamp>(ui::arrayName("Shape2", k))->color(); }
    // isHidden() asks about the widget's own flag, so a control still counts as shown when it
    // merely sits inside a hidden parent.
    bool shown(const QString &name) const { return !ctl<QWidget>(name)->isHidden(); }
    // Fires the poll timer by hand, so a test gets exactly one poll at a known point instead of
    // waiting for the clock.
    void tick()
    {
        // A form that is not a DioPanel must be a QPanel here, since the constructor looks for
        // frmDio, frm32Q and frm64Q alone. The static_cast relies on that and on p not being null.
        if (auto *d = dynamic_cast<DioPanel *>(p))
            d->timer1()->fire();
        else
            static_cast<QPanel *>(p)->timer1()->fire();
    }
    // The calls of a routine since the last clear, without their statuses.
    QStringList calls(const QString &routine) const
    {
        QStringList out;
        // Cuts at the last " = ", the one with spaces before the status; the arguments write
        // "Port=0" without spaces and stay whole. A line without a status is kept as it is, since
        // left(-1) returns the full string.
        for (const QString &c : f.bench.callsOf(routine))
            out << c.left(c.lastIndexOf(" = "));
        return out;
    }
    // Routine names alone, in the order sent, for checks on the order of calls across different
    // routines.
    QStringList allCalls() const
    {
        QStringList out;
        for (const QString &c : f.bench.calls())
            out << c.left(c.indexOf('('));
        return out;
    }
};

// The argument list shared by the per-port calls: port(1, 0, "Filter=7") gives "(CardNo=1,
// NodeID=1, SlotID=0, Port=0, Filter=7)".
QString port(int node, int p, const QString &rest)
{
    return QString("(CardNo=1, NodeID=%1, SlotID=0, Port=%2, %3)").arg(node).arg(p).arg(rest);
}

// The expected text of one output write. The value is the signed 16-bit word in decimal, so a word
// with Y15 alone must be passed as -32768, not 32768.
QString setOut(int node, int p, int value)
{
    return "_RVK_01_set_nl_output_value" + port(node, p, "Value=" + QString::number(value));
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for its
// namesake, which then runs once per row. A new test must be declared here among the slots to be
// run.
class ModulePanelsTest : public QObject {
    Q_OBJECT
  private slots:
    void kindsLoadAndPoll_data();
    void kindsLoadAndPoll();
    void loadCaptionThenTitle();
    void portWords_data();
    void portWords();
    void outputAllRepaintsOnly();
    void activeResendsTheCacheAndCloseDeactivates();
    void loadWritesWholeWords();
    void loadKeepsMixedErrorHandles_data();
    void loadKeepsMixedErrorHandles();
    void failedReadsWriteNothing_data();
    void failedReadsWriteNothing();
    void wiredOutputsLightInputs();
    void jogAndHandwheelExcludeEachOther();
    void enableRefusals();
    void switchOffsAlwaysGo_data();
    void switchOffsAlwaysGo();
    void autoResetsTheAlarm();
    void filterText();
    void countersAndClear();
    void test1StaysInSixteenBits();
    void accessibility();
    void extPaging_data();
    void extPaging();
    void hxNodeCalc_data();
    void hxNodeCalc();
};

void ModulePanelsTest::kindsLoadAndPoll_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("version");
    // Six kinds by two versions make twelve rows, named like "NL-32Q 130".
    for (int k = 0; k < 6; ++k)
        for (int v : {100, 130})
            QTest::addRow("%s %d", kKinds[k].name, v) << k << v;
}

// Frames and the dispatcher's title; which ports load and the timer touch;
// the counters with and without counter support; the sub-version.
void ModulePanelsTest::kindsLoadAndPoll()
{
    QFETCH(int, kind);
    QFETCH(int, version);
    const Kind &k = kKinds[kind];
    // Engineering mode is on for the sake of the counter checks below; countersAndClear() shows
    // that the NL-64Q stops reading its Tx counter when the mode is off.
    Panel s(k, version, true);
    QVERIFY(s.p && s.p->isVisible());
    QCOMPARE(s.p->kind(), QString(k.panel));
    const QString family = version == 130 ? "PCI_W01_Card No:" : "PCI_Card No:";
    // frmDio puts the kind last, the other two put it first. For node 4 at version 100 this gives
    // "PCI_Card No: 1  Slave No: 4  DIO", with two spaces between the parts.
    const QString title = QString(k.panel) == "frmDio"   ? family + " 1  Slave No: " + QString::number(k.node) + "  DIO"
                          : QString(k.panel) == "frm32Q" ? "NL-32Q " + family + " 1  Slave No: 3"
                                                         : "NL-64Q " + family + " 1  Slave No: 6";
    QCOMPARE(s.p->caption(), title);
    const bool dio = QString(k.panel) == "frmDio";
    // frmDio has four input and four output frames for all its modules and hides the surplus, so
    // all eight are checked. The Q panels are asked for their own frames alone, because ctl()
    // aborts on an unknown name.
    for (int j = 0; j < (dio ? 4 : k.inPorts); ++j) {
        QCOMPARE(s.shown(ui::arrayName("fmDInput", j)), j < k.inPorts);
        QCOMPARE(s.shown(ui::arrayName("fmDOutput", j)), j < k.outPorts);
    }
    // The bench holds the decimal 261; the label shows it in hexadecimal, 0x105.
    QCOMPARE(s.ctl<QLabel>(dio ? "lb_subversion" : "lbSubVersion")->text(), QString("105"));
    if (dio) {
        // The handwheel box belongs to the module with four input ports, the NL-64R; a two-port
        // NL-32R must not show it.
        QCOMPARE(s.shown("ck_mpg"), k.inPorts == 4);
        QCOMPARE(s.shown("txtInputFilter"), k.inPorts > 0);
        QCOMPARE(s.shown("chkOutputEnable"), k.outPorts > 0);
        QCOMPARE(s.shown("GPIO_Output_All"), k.outPorts > 0);
        // One filter enable per input port is sent at load, so an output-only module, with zero
        // ports, sends none.
        QCOMPARE(s.calls("_RVK_01_set_nl_input_filter_enable").size(), k.inPorts);
    }
    // Output ports: read back at load and written once each, on their own ports.
    QStringList outs = s.calls("_RVK_01_set_nl_output_value");
    QCOMPARE(outs.size(), k.outPorts);
    // The NL-32Q has its inputs on port 0 and its outputs on port 1. The NL-64Q counts outputs
    // from 0 again, alongside its input ports 0 and 1.
    const int firstOut = QString(k.name) == "NL-32Q" ? 1 : 0;
    for (int j = 0; j < k.outPorts; ++j)
        QCOMPARE(outs[j], setOut(k.node, firstOut + j, 0));

    // Drops the calls of the load, so the counts below belong to a single poll.
    s.f.bench.clear();
    s.tick();
    QStringList ins = s.calls("_RVK_01_get_nl_input_value");
    QCOMPARE(ins.size(), k.inPorts); // output-only modules are never polled
    // The comma after the port closes the number, and the index check pins the order: input ports
    // are polled from 0 upwards.
    for (int j = 0; j < k.inPorts; ++j)
        QVERIFY2(ins[j].contains(QString("NodeID=%1, SlotID=0, Port=%2,").arg(k.node).arg(j)), qPrintable(ins[j]));
    // Channel, Tx and Rx counters: read with counter support, always on the NL-64Q.
    const bool reads = version == 100 || QString(k.panel) == "frm64Q";
    for (const char *r : {"_RVK_01_pdo_Channel_error", "_RVK_01_Tx_error", "_RVK_01_Rx_error"})
        QCOMPARE(s.calls(r).size(), reads ? 1 : 0);
    // Unlike the three counters above, this one is read once per poll on all kinds and both
    // versions.
    QCOMPARE(s.calls("_RVK_01_pdo_Tx_error").size(), 1);
    // The box shows 0 even where version 130 left the counter unread.
    QCOMPARE(s.ctl<QLineEdit>("txtChannelAErr")->text(), QString("0"));
}

// The load caption names the module's points; the dispatcher's title replaces it.
void ModulePanelsTest::loadCaptionThenTitle()
{
    // No Panel here, since it would click the tree entry and so replace the caption this test
    // wants to see first.
    WindowFixture f(moduleBench(100));
    f.w->searchCard();
    f.w->scanSlave();
    // Must be set before show(), which builds the caption from it while loading. Sixty-four inputs
    // and no outputs give "DIO 64In".
    app().PanelIoSetup = {64, 0, 64, 0};
    ui::Form *p = shell::panels().form("frmDio", 1, 3);
    p->show();
    QCOMPARE(p->caption(), QString("DIO 64In"));
    // Unloading makes the next show() load afresh and take the new counts; the form object itself
    // survives, which is why p is used again below.
    p->unload();
    app().PanelIoSetup = {0, 32, 0, 32};
    p->show();
    QCOMPARE(p->caption(), QString("DIO 32Out"));
    p->unload();
    // Node 4 is the index 3 fetched above, so the click reaches the same form and p sees the new
    // title.
    f.click(entryOf("NL-64R DIO", 4, 100));
    QCOMPARE(p->caption(), QString("PCI_Card No: 1  Slave No: 4  DIO"));
}

void ModulePanelsTest::portWords_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("node");
    QTest::addColumn<int>("first"); // the switch of Y0 of the port
    QTest::addColumn<int>("port");
    // Port 3 starts at switch 3 x 16 = 48. The NL-32Q's port 1 starts at 0, because it is that
    // panel's first output frame.
    QTest::newRow("NL-64S port 3") << "NL-64S DIO" << 5 << 48 << 3;
    QTest::newRow("NL-32Q port 1") << "NL-32Q" << 3 << 0 << 1;
    QTest::newRow("NL-64Q port 1") << "NL-64Q" << 6 << 16 << 1;
}

// Y15 alone is -32768, all sixteen -1: port words are signed 16-bit.
void ModulePanelsTest::portWords()
{
    QFETCH(QString, kind);
    QFETCH(int, node);
    QFETCH(int, first);
    QFETCH(int, port);
    Panel s(kind, node);
    // Removes the words written at load, so the next comparison can demand exactly one write.
    s.f.bench.clear();
    s.box(first + 15)->setChecked(true);
    QCOMPARE(s.calls("_RVK_01_set_nl_output_value"), QStringList{setOut(node, port, -32768)});
    // Each click sends the whole word. Adding Y0 to Y14 brings in 32767, and -32768 + 32767 = -1.
    for (int i = 0; i < 15; ++i)
        s.box(first + i)->setChecked(true);
    QCOMPARE(s.calls("_RVK_01_set_nl_output_value").last(), setOut(node, port, -1));
    // The cache is checked on the DioPanel, the one row of the three that opens such a form.
    if (auto *d = dynamic_cast<DioPanel *>(s.p))
        QCOMPARE(d->cachedWord(port), int16_t(-1));
}

// "GPIO_Output_All" writes all four ports and repaints the first 32
// switches; their state and the cache stay.
void ModulePanelsTest::outputAllRepaintsOnly()
{
    Panel s("NL-32S DIO", 2);
    auto *d = static_cast<DioPanel *>(s.p);
    // Gives the panel a state of its own that "GPIO_Output_All" could wrongly overwrite.
    s.box(3)->setChecked(true);
    s.f.bench.clear();
    s.ctl<QCheckBox>("GPIO_Output_All")->setChecked(true);
    // Four writes go out although the NL-32S has two output ports; -1 sets all sixteen bits of
    // each.
    QCOMPARE(s.calls("_RVK_01_set_nl_output_value"),
             (QStringList{setOut(2, 0, -1), setOut(2, 1, -1), setOut(2, 2, -1), setOut(2, 3, -1)}));
    for (int k = 0; k < 64; ++k) {
        // The picture and the checked state are separate: after this tick 32 switches look on
        // while switch 3 alone is checked.
        QCOMPARE(s.box(k)->pictureOn(), k < 32);
        QCOMPARE(s.box(k)->isChecked(), k == 3);
    }
    // Y3 alone is 1 << 3 = 8, the word cached before the tick, so the -1 sent to the ports never
    // reached the cache.
    QCOMPARE(d->cachedWord(0), int16_t(8));
    // Unticking repaints too: switch 3 looks off although the user had ticked it, and the last
    // write is a zero to port 3.
    s.ctl<QCheckBox>("GPIO_Output_All")->setChecked(false);
    QVERIFY(!s.box(3)->pictureOn());
    QCOMPARE(s.calls("_RVK_01_set_nl_output_value").last(), setOut(2, 3, 0));
}

// "Active" re-sends every cached word, then activates; closing deactivates.
void ModulePanelsTest::activeResendsTheCacheAndCloseDeactivates()
{
    Panel s("NL-32S DIO", 2);
    s.box(0)->setChecked(true);
    // Switch 31 is 16 + 15, so Y15 of port 1, and its word becomes -32768.
    s.box(31)->setChecked(true);
    s.f.bench.clear();
    s.ctl<QCheckBox>("chkOutputEnable")->setChecked(true);
    // Two words for the module's two ports, not the four that "GPIO_Output_All" writes.
    QCOMPARE(s.calls("_RVK_01_set_nl_output_value"), (QStringList{setOut(2, 0, 1), setOut(2, 1, -32768)}));
    // The activation must come last, so that the outputs go live with the words already in place.
    QCOMPARE(s.allCalls().last(), QString("_RVK_01_set_nl_output_active"));
    QVERIFY(s.f.bench.control({"show"}).find("\"output_active\": true") != std::string::npos);
    // Read before the unload, which lowers it; comparing with the earlier value keeps the check
    // free of how many panels were open.
    const int16_t before = app().PanelKindCounts[shell::KindDio][1];
    s.p->unload();
    QCOMPARE(s.calls("_RVK_01_set_nl_output_active").last(),
             QString("_RVK_01_set_nl_output_active(CardNo=1, NodeID=2, SlotID=0, Active=0)"));
    QCOMPARE(app().PanelKindCounts[shell::KindDio][1], int16_t(before - 1));
    // Indexed by card and by node minus one: node 2 on card 1 is [1][1].
    QCOMPARE(app().PanelOpen[1][1], shell::kFalse);
    // The search covers the whole dump, so it also proves that no other module was left active.
    QVERIFY(s.f.bench.control({"show"}).find("\"output_active\": true") == std::string::npos);
}

// A port holding Y1 and Y15 is written once with its whole word at load.
void ModulePanelsTest::loadWritesWholeWords()
{
    for (const char *kind : {"NL-64S DIO", "NL-64Q"}) {
        const int node = QString(kind) == "NL-64Q" ? 6 : 5;
        WindowFixture f(moduleBench(100));
        f.w->searchCard();
        f.w->scanSlave();
        ui::runAction([node] {
            // -32766 is 0x8002: bit 15 gives -32768 and bit 1 adds 2. It goes to port 1, so that a
            // load mixing up ports would show.
            cardlib::_RVK_01_set_nl_output_value(1, static_cast<int16_t>(node), 0, 1, -32766);
            cardlib::_RVK_01_set_nl_output_value_error_handle(1, static_cast<int16_t>(node), 0, 1, 1);
        });
        // The setup's own write must go, or it would be counted among the writes of the load.
        f.bench.clear();
        f.click(entryOf(kind, node, 100));
        const QStringList writes = f.bench.callsOf("_RVK_01_set_nl_output_value");
        QCOMPARE(writes.size(), QString(kind) == "NL-64Q" ? 2 : 4);
        // callsOf() keeps the status at the end of the line, hence startsWith instead of an equal
        // comparison.
        QVERIFY2(writes[1].startsWith(setOut(node, 1, -32766)), qPrintable(writes[1]));
        ui::Form *p = shell::panels().form(QString(kind) == "NL-64Q" ? "frm64Q" : "frmDio", 1, node - 1);
        // Port 1 begins at switch 16, so Y1 is switch 17 and Y15 is switch 31.
        QVERIFY(p->ctl<ui::PictureSwitch>("Check1_17")->isChecked());
        QVERIFY(p->ctl<ui::PictureSwitch>("Check1_31")->isChecked());
        QVERIFY(p->ctl<QCheckBox>("chkOutputErrorHandle")->isChecked());
    }
}

void ModulePanelsTest::loadKeepsMixedErrorHandles_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("node");
    QTest::addColumn<QList<int>>("modes"); // by output port, as the module holds them
    // The first two rows have mode 0 on the first port and 1 on the last; the HX1SR row is the
    // other way round. A panel that looked at the first or the last port alone would fail at least
    // one of them.
    QTest::newRow("NL-64S") << entryOf("NL-64S DIO", 5, 100) << "frmDio" << 5 << QList<int>{0, 1, 0, 1};
    QTest::newRow("NL-64Q") << entryOf("NL-64Q", 6, 100) << "frm64Q" << 6 << QList<int>{0, 1};
    QTest::newRow("HX1SR, two output modules") << entryOf("HX1SR", 7, 100) << "frmHXIO" << 7 << QList<int>{1, 0};
}

// A module whose ports hold different error-handle modes shows "Error
// handle" ticked and keeps every mode: opening sends no mode and leaves the
// module as it was. A click afterwards still gives every port its mode.
void ModulePanelsTest::loadKeepsMixedErrorHandles()
{
    QFETCH(QString, entry);
    QFETCH(QString, form);
    QFETCH(int, node);
    QFETCH(QList<int>, modes);
    // A bench of its own, because moduleBench() has no HX1SR on node 7.
    WindowFixture f(bench({motionCard(1, 100,
                                      R"([{"node": 5, "kind": "NL-64S"}, {"node": 6, "kind": "NL-64Q"},
                                          {"node": 7, "kind": "HX1SR",
                                           "modules": [{"socket": 0, "type": "output"},
                                                       {"socket": 1, "type": "output"}]}])")}));
    f.w->searchCard();
    f.w->scanSlave();
    const auto n = static_cast<int16_t>(node);
    ui::runAction([&] {
        for (int16_t p = 0; p < modes.size(); ++p) {
            // A failed comparison returns from this lambda, not from the test, but the test still
            // counts as failed.
            QCOMPARE(cardlib::_RVK_01_set_nl_output_value_error_handle(1, n, 0, p, static_cast<int16_t>(modes[p])),
                     int16_t(0));
            // Each port gets a different word, 0x101 on port 0 up to 0x808 on port 3, so a word
            // restored to the wrong port changes the dump compared below.
            cardlib::_RVK_01_set_nl_output_value(1, n, 0, p, static_cast<int16_t>(0x101 << p));
        }
    });
    // Taken after the setup and before the click, as the state that opening must leave alone.
    const std::string before = f.bench.control({"show"});
    f.bench.clear();
    f.click(entry);
    ui::Form *p = shell::panels().form(form, 1, node - 1);
    QVERIFY(p && p->isLoaded());
    auto *handle = p->ctl<QCheckBox>("chkOutputErrorHandle");
    QVERIFY(handle->isChecked());
    // An empty tooltip sets a mixed state apart from an unread one, which
    // failedReadsWriteNothing() expects to be marked.
    QVERIFY(handle->toolTip().isEmpty());
    QCOMPARE(f.bench.callsOf("_RVK_01_set_nl_output_value_error_handle"), QStringList{});
    // Compares the bench's whole state, so writing the words back at load is fine as long as they
    // are the same words.
    QCOMPARE(f.bench.control({"show"}), before);

    handle->setChecked(false);
    const QStringList writes = f.bench.callsOf("_RVK_01_set_nl_output_value_error_handle");
    // Asks for one accepted Mode=0 per port, in any order, including ports that already held 0.
    for (int q = 0; q < modes.size(); ++q)
        QVERIFY2(writes.contains("_RVK_01_set_nl_output_value_error_handle" + port(node, q, "Mode=0") + " = 0"),
                 qPrintable(writes.join('\n')));
    p->unload();
}

void ModulePanelsTest::failedReadsWriteNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("node");
    // Each frame holds 16 switches, so this count also bounds the switch loop in the test.
    QTest::addColumn<int>("ports"); // output frames
    QTest::newRow("NL-64S") << "NL-64S DIO" << 5 << 4;
    QTest::newRow("NL-32Q") << "NL-32Q" << 3 << 1;
    QTest::newRow("NL-64Q") << "NL-64Q" << 6 << 2;
}

// A module off the ring answers no read: loading writes no word (0 would
// drop live outputs) and no mode, shows no output and marks the frames and
// "Error handle" as unread; "Active" sends no unknown word either. A
// switch clicked later makes its port's word known again.
void ModulePanelsTest::failedReadsWriteNothing()
{
    QFETCH(QString, kind);
    QFETCH(int, node);
    QFETCH(int, ports);
    WindowFixture f(moduleBench(100));
    f.w->searchCard();
    f.w->scanSlave();
    // The module drops out after the scan, so its tree entry is still there to click. Panel leaves
    // no room for this step between scan and click, which is why its search is repeated here.
    f.bench.control({"fault", "drop", "1", std::to_string(node)});
    f.bench.clear();
    f.click(entryOf(kind, node, 100));
    ui::Form *p = nullptr;
    for (const char *k : {"frmDio", "frm32Q", "frm64Q"})
        if (ui::Form *form = shell::panels().form(k, 1, node - 1); form && form->isLoaded())
            p = form;
    QVERIFY(p);
    // Proves that the panel did try to read; without it, the empty write lists below would also
    // pass for a panel that did nothing.
    QVERIFY(!f.bench.callsOf("_RVK_01_get_nl_output_value").isEmpty());
    QCOMPARE(f.bench.callsOf("_RVK_01_set_nl_output_value"), QStringList{});
    QCOMPARE(f.bench.callsOf("_RVK_01_set_nl_output_value_error_handle"), QStringList{});
    auto *handle = p->ctl<QCheckBox>("chkOutputErrorHandle");
    QVERIFY(!handle->isChecked());
    QVERIFY(handle->toolTip().contains("could not be read"));
    for (int j = 0; j < ports; ++j)
        QVERIFY(p->ctl<QGroupBox>(ui::arrayName("fmDOutput", j))->toolTip().contains("could not be read"));
    for (int k = 0; k < 16 * ports; ++k)
        QVERIFY(!p->ctl<ui::PictureSwitch>(ui::arrayName("Check1", k))->isChecked());
    // At this point no port word is known, so activating has nothing it may send, unlike in
    // activeResendsTheCacheAndCloseDeactivates().
    p->ctl<QCheckBox>("chkOutputEnable")->setChecked(true);
    QCOMPARE(f.bench.callsOf("_RVK_01_set_nl_output_value"), QStringList{});

    // Puts the module back on the ring; the panel is not reloaded, so its words stay unknown until
    // a switch is clicked.
    f.bench.control({"set", "slave", "1", std::to_string(node), "present", "1"});
    p->ctl<ui::PictureSwitch>("Check1_0")->setChecked(true);
    // One write in all since the clear: the clicked port's word, and nothing for the ports still
    // unread.
    QCOMPARE(f.bench.callsOf("_RVK_01_set_nl_output_value").size(), 1);
    QVERIFY(p->ctl<QGroupBox>("fmDOutput_0")->toolTip().isEmpty());
    // A click settles the mode for the module, so the unread mark on the box goes as well.
    handle->setChecked(true);
    QVERIFY(handle->toolTip().isEmpty());
    p->unload();
}

// Wired modules: the NL-32S's active Y0 lights the NL-32R's X0; a bench
// input lights Shape2_48; the NL-32Q sees its own outputs.
void ModulePanelsTest::wiredOutputsLightInputs()
{
    Panel out("NL-32S DIO", 2);
    out.box(0)->setChecked(true);
    // The bench passes the word on to the wired input module once the outputs are active, so the
    // tick is part of the setup.
    out.ctl<QCheckBox>("chkOutputEnable")->setChecked(true);
    out.f.click(entryOf("NL-32R DIO", 1, 100));
    ui::Form *in = shell::panels().form("frmDio", 1, 0);
    // s.tick() style polling would reach the NL-32S, the panel held by the fixture; the second
    // form's timer has to be fired directly.
    static_cast<DioPanel *>(in)->timer1()->fire();
    QCOMPARE(in->ctl<ui::Lamp>("Shape2_0")->color(), ui::lampOn());
    // The neighbour stays dark, so the test would notice a poll that lit the whole port.
    QCOMPARE(in->ctl<ui::Lamp>("Shape2_1")->color(), ui::lampOff());

    // Sets input port 3 of node 4 to 1, which is X0 of that port: lamp 3 x 16 + 0 = 48.
    out.f.bench.control({"set", "slave", "1", "4", "input", "3", "1"});
    out.f.click(entryOf("NL-64R DIO", 4, 100));
    ui::Form *r64 = shell::panels().form("frmDio", 1, 3);
    static_cast<DioPanel *>(r64)->timer1()->fire();
    QCOMPARE(r64->ctl<ui::Lamp>("Shape2_48")->color(), ui::lampOn());

    out.f.click(entryOf("NL-32Q", 3, 100));
    auto *q = static_cast<QPanel *>(shell::panels().form("frm32Q", 1, 2));
    // Switch 15 is Y15 of output port 1; through the module's wiring to itself it returns as X15,
    // lamp 15.
    q->ctl<ui::PictureSwitch>("Check1_15")->setChecked(true);
    q->ctl<QCheckBox>("chkOutputEnable")->setChecked(true);
    q->timer1()->fire();
    QCOMPARE(q->ctl<ui::Lamp>("Shape2_15")->color(), ui::lampOn());
    QCOMPARE(q->ctl<ui::Lamp>("Shape2_14")->color(), ui::lampOff());
}

// Ticking one enable first switches the other off, both ways.
void ModulePanelsTest::jogAndHandwheelExcludeEachOther()
{
    Panel s("NL-64R DIO", 4);
    // The handwheel enable is refused while the axis has its servo off, as enableRefusals() shows,
    // so the drive is switched on first.
    ui::runAction([] { cardlib::_RVK_01_set_servo(1, 8, 0, 1); });
    s.ctl<QCheckBox>("ck_mpg")->setChecked(true);
    QVERIFY(s.shown("frm_mpg"));
    QCOMPARE(s.ctl<QComboBox>("cbSlave_0")->currentText(), QString("NULL"));
    // A click on this label fills all four axis boxes, here with 8, the one servo drive on the
    // bench.
    QTest::mouseClick(s.ctl<QLabel>("Label4"), Qt::LeftButton);
    for (int k = 0; k < 4; ++k)
        QCOMPARE(s.ctl<QComboBox>(ui::arrayName("cbSlave", k))->currentText(), QString("8"));
    s.f.bench.clear();
    s.ctl<QCheckBox>("ck_Jog")->setChecked(true);
    // Speeds and seconds are the values the form came up with, since the test typed none; the call
    // carries all four axes at once.
    QCOMPARE(s.calls("_RVK_01_set_nl_jog_axes_enable"),
             QStringList{"_RVK_01_set_nl_jog_axes_enable(CardNo=1, NodeID=4, SlotID=0, AxisNodes=[8 8 8 8], "
                         "AxisSlots=[0 0 0 0], Enable=1, JogMode=0, Speeds=[1280000 1280000 1280000 1280000], "
                         "Seconds=[0.1 0.1 0.1 0.1])"});
    s.f.bench.clear();
    s.ctl<QCheckBox>("ck_En")->setChecked(true);
    QVERIFY(!s.ctl<QCheckBox>("ck_Jog")->isChecked());
    // The order matters: jog must be off before the handwheel goes on. The exact list also proves
    // that nothing else was sent.
    QCOMPARE(s.allCalls(), (QStringList{"_RVK_01_set_nl_jog_axes_enable", "_RVK_01_set_nl_mpg_axes_enable2"}));
    QVERIFY(s.calls("_RVK_01_set_nl_jog_axes_enable")[0].contains("Enable=0"));
    QVERIFY(s.calls("_RVK_01_set_nl_mpg_axes_enable2")[0].contains("Enable=1, PulserMode=1"));
    s.f.bench.clear();
    s.ctl<QCheckBox>("ck_Jog")->setChecked(true);
    QVERIFY(!s.ctl<QCheckBox>("ck_En")->isChecked());
    QCOMPARE(s.allCalls(), (QStringList{"_RVK_01_set_nl_mpg_axes_enable2", "_RVK_01_set_nl_jog_axes_enable"}));
    QVERIFY(s.f.bench.messages().isEmpty());
}

// A refused enable shows its code; a box without a number is named, the
// enable goes back, and nothing is sent.
void ModulePanelsTest::enableRefusals()
{
    Panel s("NL-64R DIO", 4);
    s.ctl<QCheckBox>("ck_mpg")->setChecked(true);
    // Index 0 is the first drive in the list, node 8; before that the box shows "NULL".
    s.ctl<QComboBox>("cbSlave_0")->setCurrentIndex(0);
    s.ctl<QCheckBox>("ck_En")->setChecked(true); // node 8's servo is off
    QCOMPARE(s.f.bench.messages(), QStringList{"Servo On or Parameter Setting First Err:322"});
    // clear() empties the messages as well as the calls, so the count of 1 below is for the jog
    // attempt alone.
    s.f.bench.clear();
    s.ctl<QLineEdit>("tx_speed_2")->setText("12x");
    s.ctl<QCheckBox>("ck_Jog")->setChecked(true);
    QVERIFY(!s.ctl<QCheckBox>("ck_Jog")->isChecked());
    // The bad speed is found before the handwheel is switched off, so "ck_En" keeps its tick. It
    // is still ticked at all because a refusal by the card, unlike a bad text, did not take it
    // back.
    QVERIFY(s.ctl<QCheckBox>("ck_En")->isChecked());
    QCOMPARE(s.f.bench.messages().size(), 1);
    QVERIFY(s.f.bench.messages()[0].contains("tx_speed_2"));
    QVERIFY(s.allCalls().filter("enable").isEmpty());
    QCOMPARE(s.ctl<QLineEdit>("tx_speed_2")->text(), QString("12x")); // nothing typed is lost
    s.ctl<QLineEdit>("lb_demo_1")->setText("40000");                  // beyond 16 bits
    // A switch-off needs none of the values: it is sent whatever the boxes hold.
    s.f.bench.clear();
    s.ctl<QCheckBox>("ck_En")->setChecked(false);
    QVERIFY(!s.ctl<QCheckBox>("ck_En")->isChecked());
    QCOMPARE(s.calls("_RVK_01_set_nl_mpg_axes_enable2").size(), 1);
    QVERIFY(s.calls("_RVK_01_set_nl_mpg_axes_enable2")[0].contains("Enable=0"));
    QVERIFY(s.f.bench.messages().isEmpty());
    // The enable with it is refused.
    s.ctl<QCheckBox>("ck_En")->setChecked(true);
    QVERIFY(!s.ctl<QCheckBox>("ck_En")->isChecked());
    QCOMPARE(s.f.bench.messages().size(), 1);
    QVERIFY(s.f.bench.messages()[0].contains("lb_demo_1"));
    // Still the one switch-off from above: the list was not cleared, so a second entry would mean
    // the refused enable had been sent.
    QCOMPARE(s.calls("_RVK_01_set_nl_mpg_axes_enable2").size(), 1);
}

void ModulePanelsTest::switchOffsAlwaysGo_data()
{
    QTest::addColumn<QString>("on");      // the function on before
    QTest::addColumn<QString>("box");     // a box then given a bad text
    QTest::addColumn<QString>("text");    // that text
    QTest::addColumn<bool>("dropped");    // the module then leaves the ring
    QTest::addColumn<QString>("clicked"); // the box the user clicks
    // Expected enable calls in order, each as function and Enable digit: "jog 0" then "mpg 1" is
    // jog off followed by handwheel on.
    QTest::addColumn<QStringList>("enables");
    QTest::addColumn<bool>("jog");   // ck_Jog afterwards
    QTest::addColumn<bool>("wheel"); // ck_En afterwards
    QTest::addColumn<int>("messages");
    QTest::newRow("handwheel off, 40000 in a value box")
        << "ck_En"
        << "lb_demo_1"
        << "40000" << false << "ck_En" << QStringList{"mpg 0"} << false << false << 0;
    QTest::newRow("handwheel off, ratio not a number")
        << "ck_En"
        << "tx_Ratio_3"
        << "x" << false << "ck_En" << QStringList{"mpg 0"} << false << false << 0;
    QTest::newRow("jog off, speed not a number")
        << "ck_Jog"
        << "tx_speed_2"
        << "12x" << false << "ck_Jog" << QStringList{"jog 0"} << false << false << 0;
    // The bad value sits in a handwheel box, so it stops neither the handwheel's switch-off nor
    // the jog enable, which does not use it.
    QTest::newRow("jog over the handwheel with 40000 in its box")
        << "ck_En"
        << "lb_demo_1"
        << "40000" << false << "ck_Jog" << QStringList{"mpg 0", "jog 1"} << true << false << 0;
    QTest::newRow("handwheel over jog with a bad seconds box")
        << "ck_Jog"
        << "tx_sec_0"
        << "x" << false << "ck_En" << QStringList{"jog 0", "mpg 1"} << false << true << 0;
    // The null box name means that nothing is typed. The refused "mpg 0" leaves the handwheel
    // ticked, takes the jog tick back and shows one message; no "jog 1" follows.
    QTest::newRow("handwheel's switch-off refused: jog stays off")
        << "ck_En" << QString() << QString() << true << "ck_Jog" << QStringList{"mpg 0"} << false << true << 1;
    QTest::newRow("jog's switch-off refused: handwheel stays off")
        << "ck_Jog" << QString() << QString() << true << "ck_En" << QStringList{"jog 0"} << true << false << 1;
}

// A switch-off (the user's untick, or the other function's when one is
// ticked) is sent whatever the boxes hold; the enable waits for the other
// function's switch-off and is not sent when the card refuses that.
void ModulePanelsTest::switchOffsAlwaysGo()
{
    QFETCH(QString, on);
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(bool, dropped);
    QFETCH(QString, clicked);
    QFETCH(QStringList, enables);
    QFETCH(bool, jog);
    QFETCH(bool, wheel);
    QFETCH(int, messages);
    Panel s("NL-64R DIO", 4);
    ui::runAction([] { cardlib::_RVK_01_set_servo(1, 8, 0, 1); });
    s.ctl<QCheckBox>("ck_mpg")->setChecked(true);
    QTest::mouseClick(s.ctl<QLabel>("Label4"), Qt::LeftButton);
    // Switched on while the boxes still hold good values, because an enable with the bad text
    // would be refused.
    s.ctl<QCheckBox>(on)->setChecked(true);
    if (!box.isNull())
        s.ctl<QLineEdit>(box)->setText(text);
    // Drops node 4, the module itself, so the card refuses the switch-off; the drive on node 8
    // stays.
    if (dropped)
        s.f.bench.control({"fault", "drop", "1", "4"});
    s.f.bench.clear();
    auto *c = s.ctl<QCheckBox>(clicked);
    // Flips the box: an untick when it is the function already on, a tick when it is the other
    // one.
    c->setChecked(!c->isChecked());
    QStringList sent;
    // Walks the full call list instead of using calls(), which would lose the order between the
    // two routines.
    for (const QString &call : s.f.bench.calls()) {
        // Takes the single character after "Enable=": "Enable=0, PulserMode=1" gives "0". Calls
        // without that argument give an empty text, which is not used.
        const QString enable = call.section("Enable=", 1).left(1);
        if (call.startsWith("_RVK_01_set_nl_jog_axes_enable"))
            sent << "jog " + enable;
        else if (call.startsWith("_RVK_01_set_nl_mpg_axes_enable2"))
            sent << "mpg " + enable;
    }
    QCOMPARE(sent, enables);
    QCOMPARE(s.ctl<QCheckBox>("ck_Jog")->isChecked(), jog);
    QCOMPARE(s.ctl<QCheckBox>("ck_En")->isChecked(), wheel);
    QCOMPARE(s.f.bench.messages().size(), messages);
    // The module's handwheel turns only while it is on.
    if (!dropped) {
        bool turns = true;
        try {
            // Asks the module model itself instead of the check box: the bench throws when the
            // handwheel is not on. A dropped module is left out.
            s.f.bench.control({"mpg", "1", "4", "1"});
        } catch (const std::runtime_error &) {
            turns = false;
        }
        QCOMPARE(turns, wheel);
    }
}

// "Auto": an alarmed axis gets the handwheel off, its alarm reset and the
// handwheel on again, even when it was off before.
void ModulePanelsTest::autoResetsTheAlarm()
{
    // Engineering mode is needed, because timer2 is stopped without it.
    Panel s("NL-64R DIO", 4, 100, true);
    auto *d = static_cast<DioPanel *>(s.p);
    QVERIFY(d->timer2()->isEnabled());
    QCOMPARE(d->timer2()->interval(), 50);
    s.ctl<QCheckBox>("ck_mpg")->setChecked(true);
    // One axis is chosen and the other boxes are left alone, hence the single status read and
    // single alarm reset expected below.
    s.ctl<QComboBox>("cbSlave_1")->setCurrentIndex(0);
    ui::runAction([] { cardlib::_RVK_01_set_servo(1, 8, 0, 1); });
    s.ctl<QCheckBox>("ck_En")->setChecked(true);
    d->timer2()->fire();
    // The alarm is raised while "Auto" is still unticked, so the next firing shows that the tick
    // is what starts the reset.
    s.f.bench.control({"fault", "alarm", "1", "8", "7"});
    s.f.bench.clear();
    d->timer2()->fire();
    QVERIFY(s.calls("_RVK_01_motion_status").isEmpty()); // "Auto" is off
    s.ctl<QCheckBox>("chk_T2")->setChecked(true);
    d->timer2()->fire();
    // The status read comes first and decides; the handwheel must be off before the alarm is reset
    // and comes back on after it.
    QCOMPARE(s.allCalls(), (QStringList{"_RVK_01_motion_status", "_RVK_01_set_nl_mpg_axes_enable2", "_RVK_01_set_ralm",
                                        "_RVK_01_set_nl_mpg_axes_enable2"}));
    QVERIFY(s.calls("_RVK_01_set_nl_mpg_axes_enable2")[0].contains("Enable=0"));
    QVERIFY(s.calls("_RVK_01_set_nl_mpg_axes_enable2")[1].contains("Enable=1"));
    QCOMPARE(s.calls("_RVK_01_set_ralm"), QStringList{"_RVK_01_set_ralm(CardNo=1, NodeID=8, SlotID=0)"});
    QVERIFY(s.ctl<QCheckBox>("ck_En")->isChecked());
    // Leaving engineering mode hides the engineering parts and stops their timer.
    d->setEngineering(false);
    QVERIFY(!s.shown("frmTest") && !s.shown("chk_T2"));
    QVERIFY(!d->timer2()->isEnabled());
    d->setEngineering(true);
    QVERIFY(s.shown("frmTest") && d->timer2()->isEnabled());
}

// A filter text that fits no 16-bit integer sends nothing and is marked until it does.
void ModulePanelsTest::filterText()
{
    Panel s("NL-32R DIO", 1);
    auto *box = s.ctl<QLineEdit>("txtInputFilter");
    // The load already sent the filter 1, so this list is not empty until the clear below.
    QCOMPARE(s.calls("_RVK_01_set_nl_input_filter").first(), "_RVK_01_set_nl_input_filter" + port(1, 0, "Filter=1"));
    s.f.bench.clear();
    // "40000" is above 32767, the top of a signed 16-bit integer. "2.5" and "1e1" are numbers but
    // not plain whole ones, and the empty text is refused too.
    for (const char *bad : {"", "4x", "40000", "2.5", "1e1"}) {
        box->setText(bad);
        QVERIFY(s.calls("_RVK_01_set_nl_input_filter").isEmpty());
        QVERIFY(!box->toolTip().isEmpty());
    }
    // A half-typed text must not raise a message at each key; the tooltip is the one sign of it.
    QVERIFY(s.f.bench.messages().isEmpty());
    box->setText("7");
    // Filter 7 goes to both input ports of the NL-32R, port 0 first.
    QCOMPARE(s.calls("_RVK_01_set_nl_input_filter"),
             (QStringList{"_RVK_01_set_nl_input_filter" + port(1, 0, "Filter=7"),
                          "_RVK_01_set_nl_input_filter" + port(1, 1, "Filter=7")}));
    QVERIFY(box->toolTip().isEmpty());
    // Looks for both ports' values in the dump as it is laid out, line breaks and indentation
    // included, so a change in that layout fails here.
    QVERIFY(s.f.bench.control({"show"}).find("\"input_filter\": [\n            7,\n            7") !=
            std::string::npos);
}

// In engineering mode the NL-64Q's counters rise with a noisy line and a
// ticked clear box zeroes them.
void ModulePanelsTest::countersAndClear()
{
    // Version 130 on purpose: the NL-64Q reads these counters there as well, where the other kinds
    // skip most of them.
    Panel s("NL-64Q", 6, 130, true);
    s.f.bench.control({"fault", "noise", "1", "6", "on"});
    // Twenty milliseconds of simulated noise bring each counter checked below to 20, without any
    // real waiting.
    s.f.bench.control({"advance", "20ms"});
    s.tick();
    QCOMPARE(s.ctl<QLineEdit>("txtPdoTxErr")->text(), QString("20"));
    QCOMPARE(s.ctl<QLineEdit>("txtChannelAErr")->text(), QString("20"));
    QCOMPARE(s.ctl<QLabel>("lb_errcnt")->text(), QString("20"));
    s.ctl<QCheckBox>("chkPdoTxErr")->setChecked(true);
    // The line must be quiet before clearing, or the counter could rise again before the last
    // poll.
    s.f.bench.control({"fault", "noise", "1", "6", "off"});
    s.tick(); // reads 20 and clears
    s.tick();
    // It takes two polls to see the zero: the first shows the value it read before clearing. The
    // Rx counter, whose box was not ticked, keeps its 20.
    QCOMPARE(s.ctl<QLineEdit>("txtPdoTxErr")->text(), QString("0"));
    QCOMPARE(s.ctl<QLineEdit>("txtPdoRxErr1")->text(), QString("20"));
    auto *q = static_cast<QPanel *>(s.p);
    q->setEngineering(false);
    QVERIFY(!s.shown("frmError"));
    s.f.bench.clear();
    s.tick();
    QVERIFY(s.calls("_RVK_01_pdo_Tx_error").isEmpty());
}

// r x 32768 rounding to 32768 keeps to 16 bits: n = 0x8000 gives Y15 alone
// and its complement 0x7FFF.
void ModulePanelsTest::test1StaysInSixteenBits()
{
    Panel s("NL-64Q", 6, 100, true);
    auto *q = static_cast<QPanel *>(s.p);
    s.f.bench.clear();
    // 0.99999 x 32768 is 32767.67, which rounds to 32768, one more than a signed 16-bit word can
    // hold as a positive number.
    q->test1(0.99999);
    const QStringList writes = s.calls("_RVK_01_set_nl_output_value");
    // Port 0 gets the word after port 1 has its complement, so the last write overall is the one
    // with -32768.
    QCOMPARE(writes.last(), setOut(6, 0, -32768));
    QCOMPARE(writes.filter("Port=1").last(), setOut(6, 1, 32767));
    // Switch 15 is Y15 of port 0. Switches 16 to 30 are Y0 to Y14 of port 1, the complement, and
    // switch 31 stays off.
    for (int k = 0; k < 32; ++k)
        QCOMPARE(s.box(k)->isChecked(), k == 15 || (k >= 16 && k < 31));
    // 16384 is 0x4000, bit 14. In the complement that bit is the one missing, so switch 16 + 14 =
    // 30 is off.
    q->test1(0.5); // n = 16384: Y14 alone, and its complement
    QVERIFY(s.box(14)->isChecked() && !s.box(13)->isChecked() && !s.box(30)->isChecked());
    s.ctl<QPushButton>("cmd_Test_2")->click();
    QCOMPARE(s.calls("_RVK_01_set_nl_output_value").last(), setOut(6, 1, 0));
}

void ModulePanelsTest::accessibility()
{
    Panel s("NL-64R DIO", 4);
    // The value 2 on input port 0 sets bit 1, so lamp 1 is lit and lamp 0 is not.
    s.f.bench.control({"set", "slave", "1", "4", "input", "0", "2"});
    s.tick();
    auto *lamp = s.ctl<ui::Lamp>("Shape2_1");
    // The colour is given as text, so a lamp's state can be read without seeing it: #ff0000 when
    // lit, #800000 when dark.
    QCOMPARE(lamp->accessibleDescription(), QString("#ff0000"));
    QCOMPARE(s.ctl<ui::Lamp>("Shape2_0")->accessibleDescription(), QString("#800000"));
    QCOMPARE(s.ctl<QGroupBox>("fmDInput_3")->title(), QString("Input Port: 3"));
    QCOMPARE(s.ctl<QGroupBox>("fmDInput_3")->accessibleDescription(), QString("fmDInput_3"));
    s.f.click(entryOf("NL-32S DIO", 2, 100));
    ui::Form *out = shell::panels().form("frmDio", 1, 1);
    auto *sw = out->ctl<ui::PictureSwitch>("Check1_5");
    QCOMPARE(sw->accessibleName(), QString("Check1_5"));
    sw->setChecked(true);
    // The interface belongs to Qt's own cache and must not be deleted. It has to report the switch
    // as a checkable control with its state.
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(sw);
    QVERIFY(i && i->state().checkable && i->state().checked);
    QCOMPARE(i->text(QAccessible::Name), QString("Check1_5"));
    // This box has no accessible name of its own, so Qt falls back on its caption; the control
    // name goes into the description instead.
    QCOMPARE(out->ctl<QCheckBox>("chkOutputEnable")->accessibleName(), QString());
    QCOMPARE(out->ctl<QCheckBox>("chkOutputEnable")->accessibleDescription(), QString("chkOutputEnable"));
}

void ModulePanelsTest::extPaging_data()
{
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    // Entries divided by 16, rounded up: 40 entries need 3 pages, the last with 8 rows. The rows
    // with 16, 32 and 64 check that an exact multiple adds no empty page.
    QTest::addColumn<int>("pages");
    QTest::newRow("servo 16") << 10 << 6 << 1;
    QTest::newRow("32 entries") << 32 << 0 << 2;
    QTest::newRow("64 entries") << 0 << 64 << 4;
    QTest::newRow("40 entries") << 20 << 20 << 3;
}

// Pages of 16 while entries remain; rows past the end hidden; write boxes
// keep 4 characters.
void ModulePanelsTest::extPaging()
{
    QFETCH(int, in);
    QFETCH(int, out);
    QFETCH(int, pages);
    WindowFixture f(moduleBench(100));
    // The window takes its size from the last two numbers, inputs and outputs, and must find them
    // set before show().
    app().PanelIoSetup = {0, 0, static_cast<int16_t>(in), static_cast<int16_t>(out)};
    app().CurrentCardNo = 1;
    app().CurrentNodeId = 8;
    auto *e = static_cast<ExtForm *>(ui::Form::find("frmExt"));
    e->show();
    QCOMPARE(e->caption(), QString("PCI_Card No: 1  Slave No: 8  IQ Area"));
    auto *up = e->ctl<QPushButton>("cmdAddressUp");
    auto *down = e->ctl<QPushButton>("cmdAddressDown");
    QCOMPARE(!up->isHidden(), pages > 1);
    const int size = in + out;
    for (int p = 0; p < pages; ++p) {
        QCOMPARE(e->page(), p);
        QCOMPARE(down->isEnabled(), p > 0);
        QCOMPARE(up->isEnabled(), p + 1 < pages);
        // With 40 entries, page 2 covers 32 to 47, so rows 0 to 7 show and rows 8 to 15 are
        // hidden. The row is the label's parent widget.
        for (int i = 0; i < 16; ++i)
            QCOMPARE(!e->ctl<QLabel>(ui::arrayName("lbcap", i))->parentWidget()->isHidden(), p * 16 + i < size);
        // The space goes between sign and number: the second row reads "+ 1" on the first page and
        // "+ 17" on the next.
        QCOMPARE(e->ctl<QLabel>("lbcap_1")->text(), "+" + QString::number(p * 16 + 1).prepend(' '));
        // No click on the last page, so the loop ends there and the window is still on it when it
        // is shown again below.
        if (up->isEnabled())
            up->click();
    }
    e->timer1()->fire();
    QCOMPARE(e->ctl<QLabel>("lbval_0")->text(), QString("0"));
    auto *w = e->ctl<QLineEdit>("txWrite_0");
    // Emptied first, since characters already in the box would use up part of the four.
    w->clear();
    QTest::keyClicks(w, "12345");
    QCOMPARE(w->text(), QString("1234"));
    // Shown again for another node (a second panel's "IQ Area"), it reads
    // that node's title and size and starts from its first page.
    app().PanelIoSetup = {0, 0, static_cast<int16_t>(out), static_cast<int16_t>(in + 16)};
    app().CurrentCardNo = 0;
    app().CurrentNodeId = 3;
    // Shown without an unload in between, so the new title, size and first page have to come from
    // show() itself.
    e->show();
    QCOMPARE(e->caption(), QString("PCI_Card No: 0  Slave No: 3  IQ Area"));
    QCOMPARE(e->page(), 0);
    // The new size is the old one plus 16, so at least 32 entries: in all rows there is a second
    // page, and the first one is full.
    QVERIFY(!up->isHidden());
    QVERIFY(!e->ctl<QLabel>("lbcap_15")->parentWidget()->isHidden());
    e->unload();
}

void ModulePanelsTest::hxNodeCalc_data()
{
    QTest::addColumn<QStringList>("counts"); // HX_1PW, HX_1PZ, HX_1AO, HX_1AI, HX_16R, HX_16S
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("messages");
    const QString pz = "HX1PZ Module can't more than 1 nodes.", total = "Total Module can't more than 8 nodes.",
                  py = "HX1PY can't more then 4 nodes.", bad = "Input Error!";
    // Nodes 1 to 4: the two 1PW take one node each and the five 16R take two more.
    QTest::newRow("1PW 2, 16R 5") << QStringList{"2", "0", "0", "0", "5", "0"} << "1"
                                  << "4" << QStringList{};
    // With no modules the end is one before the start, 0 for start 1. The refused rows also show
    // 0, but with a message.
    QTest::newRow("all zero") << QStringList{"0", "0", "0", "0", "0", "0"} << "1"
                              << "0" << QStringList{};
    // Eight 16R and 16S modules together fill two nodes, so start 3 ends at 4.
    QTest::newRow("16R and 16S past four") << QStringList{"0", "0", "0", "0", "5", "3"} << "3"
                                           << "4" << QStringList{};
    // The 1PZ limit warns but does not stop the calculation: 2 + 1 + 1 modules give nodes 1 to 4.
    QTest::newRow("1PZ 2 still counts") << QStringList{"0", "2", "1", "1", "0", "0"} << "1"
                                        << "4" << QStringList{pz};
    // 2 + 4 + 3 = 9 modules break two limits. Both messages appear, the 1PZ one first, and the
    // total leaves the end at 0.
    QTest::newRow("nine modules") << QStringList{"0", "2", "0", "0", "4", "3"} << "1"
                                  << "0" << QStringList{pz, total};
    QTest::newRow("1PW 5") << QStringList{"5", "0", "0", "0", "0", "0"} << "1"
                           << "0" << QStringList{py};
    QTest::newRow("not a number") << QStringList{"2", "0", "x", "0", "0", "0"} << "1"
                                  << "0" << QStringList{bad};
    QTest::newRow("negative") << QStringList{"0", "0", "0", "0", "-1", "0"} << "1"
                              << "0" << QStringList{bad};
    // The start is checked like the counts: 40000 does not fit a signed 16-bit integer.
    QTest::newRow("past 16 bits") << QStringList{"0", "0", "0", "0", "0", "0"} << "40000"
                                  << "0" << QStringList{bad};
    // Counts are whole numbers: a decimal or an exponent is refused, not rounded.
    QTest::newRow("decimal count") << QStringList{"0", "0", "0", "0", "2.5", "0"} << "1"
                                   << "0" << QStringList{bad};
    QTest::newRow("exponent count") << QStringList{"1e0", "0", "0", "0", "0", "0"} << "1"
                                    << "0" << QStringList{bad};
    QTest::newRow("decimal start") << QStringList{"0", "0", "0", "0", "1", "0"} << "1.5"
                                   << "0" << QStringList{bad};
}

// Counts typed into the boxes (three of them below the frame's visible
// part), the result and the limit messages in their order.
void ModulePanelsTest::hxNodeCalc()
{
    QFETCH(QStringList, counts);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QStringList, messages);
    WindowFixture f(moduleBench(100));
    auto *c = ui::Form::find("fr_HXNodeCalculate");
    // The form is found by name alone, so the cast makes sure that the right class is registered
    // under it.
    QVERIFY(dynamic_cast<HxNodeCalcForm *>(c));
    c->show();
    QCOMPARE(c->caption(), QString("HX Node Calculate"));
    auto *frame = c->ctl<QGroupBox>("Frame1");
    QCOMPARE(frame->title(), QString("Calc"));
    for (int i = 0; i < 6; ++i) {
        auto *box = c->ctl<QLineEdit>(ui::arrayName("txt_Number", i));
        QCOMPARE(box->text(), QString("0"));
        // HX_1PZ, HX_1AO and HX_1AI lie below the frame's visible part.
        const bool blind = i >= 1 && i <= 3;
        // Compares the box's top edge with the frame's height, both in the frame's own
        // coordinates. A box beyond the edge cannot be seen, yet its count still enters the
        // result.
        QCOMPARE(box->geometry().top() >= frame->height(), blind);
        box->setText(counts[i]);
    }
    c->ctl<QLineEdit>("txt_Start")->setText(start);
    c->ctl<QPushButton>("btn_End")->click();
    QCOMPARE(c->ctl<QLabel>("lbl_End")->text(), end);
    // The exact list fixes the order of the messages as well as their number; an empty list means
    // that none may appear.
    QCOMPARE(f.bench.messages(), messages);
    c->unload();
}

// Supplies main() with the application object that widgets need. The moc file is included after it
// because a Q_OBJECT class declared in a .cpp needs its generated code in the same file.
QTEST_MAIN(ModulePanelsTest)
#include "module_panels_test.moc"
