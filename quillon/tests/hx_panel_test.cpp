// frmHXIO on couplers with different module layouts: frames, captions and
// geometry from the coupler's counts and sockets, the writes of loading and
// of an output click, counts a coupler should never report, the controls'
// calls and what accessibility tools read.
#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "panels/modules/hx_panel.h"
#include "shell/panels.h"
#include "ui/controls.h"
#include "ui/form_timer.h"
#include "ui/lamp.h"
#include "ui/picture_switch.h"
#include "ui/units.h"
#include "window_fixture.h"

using panels::modules::HxPanel;
using shell::app;

namespace {

// Node 9: the default layout; node 10 reports counts 6 and -1; node 11 has
// one input module only, node 12 one output module only.
std::string couplerBench()
{
    return bench({motionCard(1, 130,
                             R"([{"node": 9, "kind": "HX1SR", "wired_to": 9},
                                 {"node": 10, "kind": "HX1SR", "module_counts": [6, -1]},
                                 {"node": 11, "kind": "HX1SR", "modules": [{"socket": 3, "type": "input"}]},
                                 {"node": 12, "kind": "HX1SR", "modules": [{"socket": 4, "type": "output"}]}])")});
}

struct Open {
    explicit Open(int node, bool engineering = false) : f(couplerBench())
    {
        f.w->searchCard();
        f.w->scanSlave();
        app().EngineeringMode = engineering ? shell::kTrue : shell::kFalse;
        f.bench.clear();
        f.click("W01 HX1SR Slave: 1 , " + QString::number(node));
        p = dynamic_cast<HxPanel *>(shell::panels().form("frmHXIO", 1, node - 1));
        if (!p || !p->isLoaded())
            qFatal("no coupler panel");
    }
    template <class T> T *ctl(const QString &name) const
    {
        T *c = p->ctl<T>(name);
        if (!c)
            qFatal("no control %s", qPrintable(name));
        return c;
    }
    bool shown(const QString &name) const { return !ctl<QWidget>(name)->isHidden(); }
    QStringList calls(const QString &routine) const
    {
        QStringList out;
        for (const QString &c : f.bench.callsOf(routine))
            out << c.left(c.lastIndexOf(" = "));
        return out;
    }
    WindowFixture f;
    HxPanel *p = nullptr;
};

QString setOut(int node, int port, int value)
{
    return QString("_RVK_01_set_nl_output_value(CardNo=1, NodeID=%1, SlotID=0, Port=%2, Value=%3)")
        .arg(node)
        .arg(port)
        .arg(value);
}

QString accText(QWidget *w, QAccessible::Text t)
{
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w);
    return i ? i->text(t) : QString("<no interface>");
}

QString shownText(QWidget *w)
{
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w);
    QAccessibleTextInterface *t = i ? i->textInterface() : nullptr;
    return t ? t->text(0, t->characterCount()) : QString("<no text interface>");
}

} // namespace

class HxPanelTest : public QObject {
    Q_OBJECT
  private slots:
    void layout_data();
    void layout();
    void loadWritesEachPortBackOnce_data();
    void loadWritesEachPortBackOnce();
    void clickWritesAllFourPorts();
    void wiredLampsFreezeWithASilentModule();
    void activeDrivesWhatWasClickedBefore();
    void errorFrameOnlyInEngineeringMode_data();
    void errorFrameOnlyInEngineeringMode();
    void rxCounterIsReadOnEveryCard();
    void controlsCallTheirRoutines_data();
    void controlsCallTheirRoutines();
    void accessibleNamesAndValues_data();
    void accessibleNamesAndValues();
    void calculatorResultIsReadable();
};

void HxPanelTest::layout_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<int>("outputs");
    QTest::addColumn<int>("inputs");
    QTest::addColumn<QStringList>("captions"); // shown frames, outputs first
    QTest::newRow("two inputs, one output")
        << 9 << 1 << 2 << QStringList{"Output HXCSocketID:0", "Input HXCSocketID:1", "Input HXCSocketID:2"};
    QTest::newRow("counts 6 and -1 clamped")
        << 10 << 4 << 0
        << QStringList{"Output HXCSocketID:0", "Output HXCSocketID:0", "Output HXCSocketID:0", "Output HXCSocketID:0"};
    QTest::newRow("no output module") << 11 << 0 << 1 << QStringList{"Input HXCSocketID:3"};
    QTest::newRow("no input module") << 12 << 1 << 0 << QStringList{"Output HXCSocketID:4"};
}

// Frames per module with their sockets, output frames moved up over the
// absent input frames, the window shrunk, controls of an absent side hidden.
void HxPanelTest::layout()
{
    QFETCH(int, node);
    QFETCH(int, outputs);
    QFETCH(int, inputs);
    QFETCH(QStringList, captions);
    Open o(node);
    QCOMPARE(o.p->outputs(), outputs);
    QCOMPARE(o.p->inputs(), inputs);
    QStringList shownCaptions;
    for (const char *kind : {"fmDOutput", "fmDInput"})
        for (int k = 0; k < 4; ++k)
            if (auto *f = o.ctl<QGroupBox>(ui::arrayName(kind, k)); !f->isHidden())
                shownCaptions << f->title();
    QCOMPARE(shownCaptions, captions);
    // Output frame 0 sits right under the shown input frames.
    QCOMPARE(o.ctl<QGroupBox>("fmDOutput_0")->y(), ui::px(1320 + inputs * HxPanel::kFrameTwips));
    QCOMPARE(o.p->shrunkTwips(), (8 - inputs - outputs) * HxPanel::kFrameTwips + 2160);
    QVERIFY(!o.shown("Fr_Error"));
    QCOMPARE(o.shown("chkOutputEnable"), outputs > 0);
    QCOMPARE(o.shown("chkOutputErrorHandle"), outputs > 0);
    for (const char *name : {"Label2", "txt_filter", "cmd_set"})
        QCOMPARE(o.shown(name), inputs > 0);
    o.p->unload();
}

void HxPanelTest::loadWritesEachPortBackOnce_data()
{
    QTest::addColumn<bool>("silent"); // output module 0 does not answer
    QTest::addColumn<QStringList>("writes");
    QTest::newRow("output module answers") << false << QStringList{setOut(9, 0, 0)};
    QTest::newRow("output module silent") << true << QStringList{};
}

// Each port whose word was read gets it back once; a port that answers no
// read (no module there, or a silent one) gets nothing, and its frame says so.
void HxPanelTest::loadWritesEachPortBackOnce()
{
    QFETCH(bool, silent);
    QFETCH(QStringList, writes);
    WindowFixture f(couplerBench());
    f.w->searchCard();
    f.w->scanSlave();
    if (silent)
        f.bench.control({"fault", "hx-module", "1", "9", "0", "on"});
    f.bench.clear();
    f.click("W01 HX1SR Slave: 1 , 9");
    auto *p = dynamic_cast<HxPanel *>(shell::panels().form("frmHXIO", 1, 8));
    QVERIFY(p && p->isLoaded());
    QStringList sent;
    for (const QString &c : f.bench.callsOf("_RVK_01_set_nl_output_value"))
        sent << c.left(c.lastIndexOf(" = "));
    QCOMPARE(sent, writes);
    QCOMPARE(f.bench.callsOf("_RVK_01_get_nl_output_value").size(), 4);
    QCOMPARE(p->ctl<QGroupBox>("fmDOutput_0")->toolTip().contains("could not be read"), silent);
    p->unload();
}

// Box 15 of output module 0 sets bit 15 of port 0: a negative word; the
// other ports get their current words.
void HxPanelTest::clickWritesAllFourPorts()
{
    Open o(9);
    o.ctl<QCheckBox>("chkOutputEnable")->click();
    o.ctl<ui::PictureSwitch>("Check1_17")->setChecked(true);
    o.f.bench.clear();
    o.ctl<ui::PictureSwitch>("Check1_15")->click();
    QCOMPARE(o.calls("_RVK_01_set_nl_output_value"),
             (QStringList{setOut(9, 0, -32768), setOut(9, 1, 2), setOut(9, 2, 0), setOut(9, 3, 0)}));
    o.p->timer1()->fire();
    o.p->unload();
}

// Output point 0 lights lamp X0 of the wired input module while "Active"
// is ticked; a module that stops answering keeps its last lamps.
void HxPanelTest::wiredLampsFreezeWithASilentModule()
{
    Open o(9);
    auto lamp = [&](int k) { return o.ctl<ui::Lamp>(ui::arrayName("Shape2", k))->color(); };
    o.ctl<QCheckBox>("chkOutputEnable")->click();
    o.ctl<ui::PictureSwitch>("Check1_0")->click();
    o.p->timer1()->fire();
    QCOMPARE(lamp(0), ui::lampOn());
    QCOMPARE(lamp(1), ui::lampOff());
    o.f.bench.control({"fault", "hx-module", "1", "9", "1", "on"});
    o.ctl<ui::PictureSwitch>("Check1_0")->click();
    o.p->timer1()->fire();
    QCOMPARE(lamp(0), ui::lampOn());
    o.f.bench.control({"fault", "hx-module", "1", "9", "1", "off"});
    o.p->timer1()->fire();
    QCOMPARE(lamp(0), ui::lampOff());
    o.p->unload();
}

// The switches clicked while the outputs are inactive are what "Active"
// then drives: the box and the wired inputs agree without another click;
// clearing "Active" stops the drive and keeps the switches.
void HxPanelTest::activeDrivesWhatWasClickedBefore()
{
    Open o(9);
    auto lamp = [&](int k) { return o.ctl<ui::Lamp>(ui::arrayName("Shape2", k))->color(); };
    o.ctl<ui::PictureSwitch>("Check1_0")->click();
    o.ctl<ui::PictureSwitch>("Check1_2")->click();
    o.p->timer1()->fire();
    QCOMPARE(lamp(0), ui::lampOff());
    o.ctl<QCheckBox>("chkOutputEnable")->click();
    QVERIFY(o.ctl<QCheckBox>("chkOutputEnable")->isChecked());
    o.p->timer1()->fire();
    QCOMPARE(lamp(0), ui::lampOn());
    QCOMPARE(lamp(1), ui::lampOff());
    QCOMPARE(lamp(2), ui::lampOn());
    o.ctl<QCheckBox>("chkOutputEnable")->click();
    o.p->timer1()->fire();
    QCOMPARE(lamp(0), ui::lampOff());
    QVERIFY(o.ctl<ui::PictureSwitch>("Check1_0")->isChecked());
    o.p->unload();
}

void HxPanelTest::errorFrameOnlyInEngineeringMode_data()
{
    QTest::addColumn<bool>("engineering");
    QTest::newRow("engineering mode") << true;
    QTest::newRow("normal mode") << false;
}

// "Fr Error" moves up under the shown module frames; outside engineering mode
// it is hidden, the window gives up its height too and no counter is read.
void HxPanelTest::errorFrameOnlyInEngineeringMode()
{
    QFETCH(bool, engineering);
    Open o(9, engineering);
    const int modules = 5 * HxPanel::kFrameTwips; // three of eight frames shown
    QCOMPARE(o.shown("Fr_Error"), engineering);
    QCOMPARE(o.ctl<QGroupBox>("Fr_Error")->y(), ui::px(1320 + 3 * HxPanel::kFrameTwips));
    QCOMPARE(o.p->shrunkTwips(), modules + (engineering ? 0 : 2160));
    QCOMPARE(o.p->root()->height(), ui::px(1320 + 8 * HxPanel::kFrameTwips + 2160 - o.p->shrunkTwips()));
    o.f.bench.clear();
    o.p->timer1()->fire();
    QCOMPARE(o.calls("_RVK_01_slave_error").size(), engineering ? 1 : 0);
    QCOMPARE(o.calls("_RVK_01_get_nl_input_value").size(), 4);
    o.p->unload();
}

// The default bench's W01 card has no counter support: the coupler panel
// still reads its Rx counter, and only the channel and Tx counters stay 0.
void HxPanelTest::rxCounterIsReadOnEveryCard()
{
    WindowFixture f(sim::Bench::defaultBenchText());
    f.w->searchCard();
    f.w->scanSlave();
    app().EngineeringMode = shell::kTrue;
    f.click("W01 HX1SR Slave: 1 , 9");
    auto *p = dynamic_cast<HxPanel *>(shell::panels().form("frmHXIO", 1, 8));
    QVERIFY(p && p->isLoaded());
    p->timer1()->setEnabled(false);
    f.bench.control({"fault", "noise", "1", "9", "on"});
    f.bench.control({"advance", "10ms"});
    f.bench.clear();
    p->timer1()->fire();
    auto box = [p](const char *name) { return p->ctl<QLineEdit>(name)->text(); };
    QCOMPARE(f.bench.callsOf("_RVK_01_Rx_error").size(), 1);
    QVERIFY2(box("txtRxErr1").toInt() > 0 && box("txtRxErr2").toInt() > 0, qPrintable(box("txtRxErr1")));
    QVERIFY(box("txtPdoTxErr").toInt() > 0);
    QCOMPARE(f.bench.callsOf("_RVK_01_Tx_error"), QStringList{});
    QCOMPARE(f.bench.callsOf("_RVK_01_pdo_Channel_error"), QStringList{});
    for (const char *gated : {"txtPdoChannelAErr", "txtPdoChannelBErr", "txtChannelAErr", "txtChannelBErr"})
        QCOMPARE(box(gated), QString("0"));
    p->unload();
}

void HxPanelTest::controlsCallTheirRoutines_data()
{
    QTest::addColumn<QString>("filter"); // typed first when not null
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("routine");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("messages");
    const QString at = "CardNo=1, NodeID=9, SlotID=0, ";
    auto perPort = [&](const QString &routine, const QString &arg) {
        QStringList out;
        for (int p = 0; p < 4; ++p)
            out << QString("%1(%2Port=%3, %4)").arg(routine, at).arg(p).arg(arg);
        return out;
    };
    const QString handle = "_RVK_01_set_nl_output_value_error_handle", filter = "_RVK_01_set_nl_input_filter";
    QTest::newRow("Active") << QString() << "chkOutputEnable"
                            << "_RVK_01_set_nl_output_active"
                            << QStringList{"_RVK_01_set_nl_output_active(" + at + "Active=1)"} << QStringList{};
    QTest::newRow("Error handle") << QString() << "chkOutputErrorHandle" << handle << perPort(handle, "Mode=1")
                                  << QStringList{};
    QTest::newRow("Set") << "100"
                         << "cmd_set" << filter << perPort(filter, "Filter=100") << QStringList{};
    QTest::newRow("Set, negative") << "-5"
                                   << "cmd_set" << filter << perPort(filter, "Filter=-5") << QStringList{};
    QTest::newRow("Set, empty box") << ""
                                    << "cmd_set" << filter << QStringList{} << QStringList{};
    QTest::newRow("Set, not a number") << "abc"
                                       << "cmd_set" << filter << QStringList{} << QStringList{"Input Error!"};
    QTest::newRow("Set, decimal") << "2.5"
                                  << "cmd_set" << filter << QStringList{} << QStringList{"Input Error!"};
    QTest::newRow("Set, exponent") << "1e2"
                                   << "cmd_set" << filter << QStringList{} << QStringList{"Input Error!"};
    QTest::newRow("Set, past 16 bits") << "40000"
                                       << "cmd_set" << filter << QStringList{} << QStringList{"Input Error!"};
}

// Each control sends its routine with the node's address, every port where
// it concerns the ports; a filter that fits no 16-bit argument sends nothing.
void HxPanelTest::controlsCallTheirRoutines()
{
    QFETCH(QString, filter);
    QFETCH(QString, control);
    QFETCH(QString, routine);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, messages);
    Open o(9);
    if (!filter.isNull())
        o.ctl<QLineEdit>("txt_filter")->setText(filter);
    o.f.bench.clear();
    o.ctl<QAbstractButton>(control)->click();
    QCOMPARE(o.calls(routine), calls);
    QCOMPARE(o.f.bench.messages(), messages);
    o.p->unload();
}

void HxPanelTest::accessibleNamesAndValues_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("text"); // QAccessible::Text
    QTest::addColumn<QString>("expected");
    const int name = QAccessible::Name, description = QAccessible::Description;
    QTest::newRow("output box by control name") << "Check1_0" << name << "Check1_0";
    QTest::newRow("ticked output box") << "Check1_0" << description << "on";
    QTest::newRow("clear output box") << "Check1_1" << description << "off";
    QTest::newRow("lit lamp") << "Shape2_0" << description << "#ff0000";
    QTest::newRow("dark lamp") << "Shape2_1" << description << "#800000";
    QTest::newRow("lamp by control name") << "Shape2_16" << name << "Shape2_16";
    QTest::newRow("input frame by caption") << "fmDInput_1" << name << "Input HXCSocketID:2";
    QTest::newRow("output frame by caption") << "fmDOutput_0" << name << "Output HXCSocketID:0";
    QTest::newRow("frame's control name") << "fmDInput_1" << description << "fmDInput_1";
    QTest::newRow("point name per module") << "lblX_16" << name << "X0";
    QTest::newRow("captioned box") << "chkOutputEnable" << name << "Active";
    QTest::newRow("captioned box's control name") << "chkOutputEnable" << description << "chkOutputEnable";
    QTest::newRow("captioned button") << "cmd_set" << description << "cmd_set";
    QTest::newRow("text box by control name") << "txt_filter" << name << "txt_filter";
}

// With "Active" ticked, output box 0 lit lamp 0 of the wired module: the
// boxes expose their state, the lamps their colour, frames their captions.
void HxPanelTest::accessibleNamesAndValues()
{
    QFETCH(QString, control);
    QFETCH(int, text);
    QFETCH(QString, expected);
    Open o(9);
    o.ctl<QCheckBox>("chkOutputEnable")->click();
    o.ctl<ui::PictureSwitch>("Check1_0")->click();
    o.p->timer1()->fire();
    QCOMPARE(accText(o.ctl<QWidget>(control), static_cast<QAccessible::Text>(text)), expected);
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(o.ctl<QWidget>("Check1_0"));
    QVERIFY(box && box->state().checkable && box->state().checked);
    QVERIFY(!QAccessible::queryAccessibleInterface(o.ctl<QWidget>("Check1_1"))->state().checked);
    o.p->unload();
}

// The calculator's window holds the whole form; its result label is named by
// its control name and offers the result through its text.
void HxPanelTest::calculatorResultIsReadable()
{
    WindowFixture f(couplerBench());
    auto *c = ui::Form::find("fr_HXNodeCalculate");
    QVERIFY(c);
    c->show();
    // The window shows the whole form, down to the result.
    QWidget *root = c->root();
    QCOMPARE(root->size(), QSize(ui::px(3600), ui::px(3480)));
    QVERIFY(root->parentWidget() && root->parentWidget()->height() >= root->height());
    c->ctl<QLineEdit>("txt_Number_0")->setText("2");
    c->ctl<QLineEdit>("txt_Number_4")->setText("5");
    c->ctl<QPushButton>("btn_End")->click();
    auto *end = c->ctl<QLabel>("lbl_End");
    QCOMPARE(accText(end, QAccessible::Name), QString("lbl_End"));
    QCOMPARE(shownText(end), QString("4"));
    QCOMPARE(accText(c->ctl<QPushButton>("btn_End"), QAccessible::Name), QString("End NodeID"));
    QCOMPARE(accText(c->ctl<QPushButton>("btn_End"), QAccessible::Description), QString("btn_End"));
    c->unload();
}

QTEST_MAIN(HxPanelTest)
#include "hx_panel_test.moc"
