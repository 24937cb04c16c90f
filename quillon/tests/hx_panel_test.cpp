// frmHXIO on couplers with different module layouts: frames, captions and
// geometry from the coupler's counts and sockets, the writes of loading and
// of an output click, and counts a coupler should never report.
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
    explicit Open(int node) : f(couplerBench())
    {
        f.w->searchCard();
        f.w->scanSlave();
        app().EngineeringMode = shell::kFalse;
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

} // namespace

class HxPanelTest : public QObject {
    Q_OBJECT
  private slots:
    void layout_data();
    void layout();
    void loadWritesEachPortBackOnce();
    void clickWritesAllFourPorts();
    void wiredLampsFreezeWithASilentModule();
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

void HxPanelTest::loadWritesEachPortBackOnce()
{
    Open o(9);
    QCOMPARE(o.calls("_RVK_01_set_nl_output_value"),
             (QStringList{setOut(9, 0, 0), setOut(9, 1, 0), setOut(9, 2, 0), setOut(9, 3, 0)}));
    o.p->unload();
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

QTEST_MAIN(HxPanelTest)
#include "hx_panel_test.moc"
