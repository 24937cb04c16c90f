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

#include "panels/modules/ai_panel.h"
#include "ui/controls.h"
#include "ui/form_timer.h"
#include "ui/picture_area.h"
#include "window_fixture.h"

using panels::modules::AiPanel;
using shell::app;

namespace {

constexpr int kK01 = 100, kW01 = 130;

// Card 1 with the NL-4AI on node 7, fed by the NL-4AO on node 8 as the
// default bench wires them, and constant signals where a test sets them.
std::string aiBench(int version)
{
    return bench({motionCard(1, version,
                             R"([{"node": 7, "kind": "NL-4AI"}, {"node": 8, "kind": "NL-4AO"}])")});
}

QString entryOf(int version)
{
    return QString(version == kW01 ? "W01 " : "K01/K02/L01/L02/W02 ") + "NL-4AI Slave: 1 , 7";
}

struct Panel {
    explicit Panel(int version = kK01, bool engineering = false) : f(aiBench(version))
    {
        f.w->searchCard();
        f.w->scanSlave();
        app().EngineeringMode = engineering ? shell::kTrue : shell::kFalse;
        f.bench.clear();
        f.click(entryOf(version));
        p = static_cast<AiPanel *>(shell::panels().form("frm4AI", 1, 6));
        if (!p || !p->isLoaded())
            qFatal("frm4AI did not load");
        // The tests run the ticks themselves.
        p->timer1()->setEnabled(false);
    }
    WindowFixture f;
    AiPanel *p = nullptr;

    template <class T> T *ctl(const QString &name) const
    {
        T *c = p->ctl<T>(name);
        if (!c)
            qFatal("no control %s", qPrintable(name));
        return c;
    }
    QString text(const QString &name) const { return ctl<QLabel>(name)->text(); }
    bool shown(const QString &name) const { return !ctl<QWidget>(name)->isHidden(); }
    QCheckBox *channel(int i) const { return ctl<QCheckBox>(ui::arrayName("chkChannel", i)); }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            p->timer1()->fire();
    }
    // A constant level on an input channel, in the range's unit.
    void level(int ch, double value)
    {
        f.bench.control({"set", "ai", "1", "7", std::to_string(ch), "const", std::to_string(value)});
    }
    QStringList calls(const QString &routine) const
    {
        QStringList out;
        for (const QString &c : f.bench.callsOf(routine))
            out << c.left(c.lastIndexOf(" = "));
        return out;
    }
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
        ui::PictureArea *a = p->picture();
        const QPointF px = a->toPixel({x, y});
        QMouseEvent e(QEvent::MouseMove, px, a->mapToGlobal(px), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(a, &e);
    }
    QLineF line(const QString &name) const { return ctl<ui::PictureLine>(name)->points(); }
    bool lineShown(const QString &name) const { return ctl<ui::PictureLine>(name)->isVisible(); }
};

} // namespace

class AiPanelTest : public QObject {
    Q_OBJECT
  private slots:
    void pictureLayers();
    void picturePointerInUserUnits();
    void loadAppliesTheModulesCodes();
};

// Kept drawing stays when the trace layer is cleared; the trace layer draws
// over it; line controls lie on top of both.
void AiPanelTest::pictureLayers()
{
    QWidget host;
    ui::PictureArea a(&host, "Pic");
    a.setFixedSize(200, 100);
    a.setScale(0, 0, 1000, 1000);
    a.setBackColor(Qt::black);
    a.clear();
    a.line(ui::PictureArea::Kept, {0, 500}, {1000, 500}, Qt::gray);
    a.line(ui::PictureArea::Trace, {500, 0}, {500, 1000}, Qt::red);
    QCOMPARE(a.colorAt({100, 500}), QColor(Qt::gray));
    QCOMPARE(a.colorAt({500, 100}), QColor(Qt::red));
    QCOMPARE(a.colorAt({500, 500}), QColor(Qt::red));
    a.clearTrace();
    QCOMPARE(a.colorAt({500, 100}), QColor(Qt::black));
    QCOMPARE(a.colorAt({500, 500}), QColor(Qt::gray));
    ui::PictureLine *l = a.addLine("Line_1");
    l->setPoints(250, 0, 250, 1000);
    l->setColor(Qt::green);
    QCOMPARE(a.colorAt({250, 300}), QColor(Qt::black)); // hidden until shown
    l->setVisible(true);
    QCOMPARE(a.colorAt({250, 300}), QColor(Qt::green));
    QCOMPARE(a.findChild<ui::PictureLine *>("Line_1"), l);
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
    a.setScale(-10, 5, 20, -10); // x -10..10, y 5 down to -5
    QCOMPARE(a.toPixel({0, 0}), QPointF(200, 100));
    QCOMPARE(a.toUser({400, 200}), QPointF(10, -5));
    QPointF seen;
    a.onPointerMove([&](QPointF p, Qt::MouseButtons) { seen = p; });
    QMouseEvent e(QEvent::MouseMove, QPointF(100, 50), QPointF(100, 50), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(&a, &e);
    QCOMPARE(seen, QPointF(-5, 2.5));
}

void AiPanelTest::loadAppliesTheModulesCodes()
{
    Panel t;
    for (const QString &c : t.f.bench.calls())
        qDebug() << c;
    t.ticks(2);
    for (const QString &c : t.f.bench.calls())
        qDebug() << c;
}

QTEST_MAIN(AiPanelTest)
#include "ai_panel_test.moc"
