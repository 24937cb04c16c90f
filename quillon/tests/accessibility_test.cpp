// What accessibility tools read from the main window: value labels by their
// control name with their text, captioned controls by caption, lamps by colour.
#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

#include "ui/accessible.h"
#include "ui/controls.h"
#include "ui/lamp.h"
#include "window_fixture.h"

namespace {

// Text updates sent to accessibility tools, as (object name, new text).
QList<QPair<QString, QString>> gUpdates;

// The listener is a plain function without a context argument, which is why it collects into the
// global gUpdates.
void recordUpdate(QAccessibleEvent *e)
{
    // The type test must come before the cast, because only a TextUpdated event is a
    // QAccessibleTextUpdateEvent.
    if (e->type() == QAccessible::TextUpdated && e->object())
        gUpdates.append({e->object()->objectName(), static_cast<QAccessibleTextUpdateEvent *>(e)->textInserted()});
}

// Reads the whole text the way an accessibility tool would, through the text interface and not
// through the widget. The placeholder lets a missing interface fail a comparison with a readable
// message instead of a crash.
QString shownText(QObject *o)
{
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(o);
    QAccessibleTextInterface *t = i ? i->textInterface() : nullptr;
    return t ? t->text(0, t->characterCount()) : QString("<no text interface>");
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
  private slots:
    // QtTest runs this before each test function and each data row, so every one starts with an
    // empty update list.
    void init()
    {
        ui::setAccessibilityListener(recordUpdate);
        gUpdates.clear();
    }
    // The listener is global, so it is taken off after each test, including a failed one.
    void cleanup() { ui::setAccessibilityListener(nullptr); }
    void statusPanelsGiveTheirValues();
    void aChangeIsReportedOnce();
    void narrowPanelShowsItsTextAsTooltip();
    void mainWindowControlsFollowTheRule_data();
    void mainWindowControlsFollowTheRule();
    void lampAndCaptionedButtonInAForm();
};

void AccessibilityTest::statusPanelsGiveTheirValues()
{
    WindowFixture f(bench({motionCard(0, 100, R"([{"node": 1, "kind": "T2"}])")}));
    f.w->searchCard();
    f.w->scanSlave();
    f.click("K01/K02/L01/L02/W02 Servo T2 Slave: 0 , 1");
    f.w->pollStatus();
    // Panels count from 1 and this list from 0, hence p - 1 below. An empty prefix fits any text,
    // so panels 2 and 4 are checked only for their name and for the text interface agreeing with
    // the label.
    const QStringList prefixes = {"fifo:", "", "Protocal=", "", "Retry="};
    for (int p = 1; p <= 5; ++p) {
        QLabel *panel = f.w->statusPanel(p);
        QAccessibleInterface *i = QAccessible::queryAccessibleInterface(panel);
        QVERIFY(i);
        QCOMPARE(i->text(QAccessible::Name), QString("Status_Panel_%1").arg(p));
        QCOMPARE(shownText(panel), panel->text());
        QVERIFY2(panel->text().startsWith(prefixes[p - 1]), qPrintable(panel->text()));
    }
    QCOMPARE(shownText(f.w->statusPanel(3)), QString("Protocal=1"));
    QCOMPARE(shownText(f.w->statusPanel(5)), QString("Retry=0"));
}

void AccessibilityTest::aChangeIsReportedOnce()
{
    WindowFixture f(bench({motionCard(0, 100)}));
    f.w->searchCard();
    f.w->pollStatus();
    // Drops the updates of the search and the first poll, so that the next comparison sees only
    // what the click caused.
    gUpdates.clear();
    f.w->statusPanelClick(1); // "fifo:0" becomes "Device:"
    // The whole list is compared, so a repeated update or one from another panel fails the test as
    // well.
    QCOMPARE(gUpdates, (QList<QPair<QString, QString>>{{"Status_Panel_1", "Device:"}}));
    gUpdates.clear();
    f.w->pollStatus(); // "Device:0" once; unchanged panels say nothing
    f.w->pollStatus();
    QCOMPARE(gUpdates, (QList<QPair<QString, QString>>{{"Status_Panel_1", "Device:0"}}));
}

void AccessibilityTest::narrowPanelShowsItsTextAsTooltip()
{
    WindowFixture f(bench({motionCard(0, 100)}));
    f.w->resize(400, 300); // eleven panels share 400 pixels
    f.w->show();
    // The widths below depend on a layout that has been carried out, so the window has to be on
    // screen first.
    QVERIFY(QTest::qWaitForWindowExposed(f.w.get()));
    f.w->searchCard();
    f.w->pollStatus();
    QLabel *mbox = f.w->statusPanel(6); // "PCI:0,MBox=0"
    // Makes sure the text really does not fit; otherwise the tooltip comparison would not test the
    // narrow case.
    QVERIFY(mbox->fontMetrics().horizontalAdvance(mbox->text()) > mbox->contentsRect().width());
    QCOMPARE(mbox->toolTip(), mbox->text());
    f.w->resize(2400, 300);
    // The new layout arrives through the event loop, so this keeps processing events until panel 2
    // has grown, before the click changes the text of panel 1.
    QTRY_VERIFY(f.w->statusPanel(2)->width() > 150);
    f.w->statusPanelClick(1);
    QVERIFY(f.w->statusPanel(1)->toolTip().isEmpty()); // wide enough: no tooltip
}

// The rule in the rows: a control with a caption is named by it and has its object name as
// description, as cmd_time does with "Func T". A control without one, even a value label showing
// text, is named by its object name.
void AccessibilityTest::mainWindowControlsFollowTheRule_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("text box") << "txt_timesh"
                              << "txt_timesh"
                              << "";
    QTest::newRow("text box without text") << "txt_Time"
                                           << "txt_Time"
                                           << "";
    QTest::newRow("second text box") << "txt_ddaen"
                                     << "txt_ddaen"
                                     << "";
    QTest::newRow("value label") << "lb_dda_cnt"
                                 << "lb_dda_cnt"
                                 << "";
    QTest::newRow("value label 2") << "lb_tpos"
                                   << "lb_tpos"
                                   << "";
    QTest::newRow("captioned button") << "cmd_time"
                                      << "Func T"
                                      << "cmd_time";
    QTest::newRow("captioned check box") << "ck_tetsbus"
                                         << "bus"
                                         << "ck_tetsbus";
    QTest::newRow("caption label") << "lblTasks"
                                   << "Slave Hardware"
                                   << "lblTasks";
    QTest::newRow("tree") << "tvRes"
                          << "tvRes"
                          << "";
}

// Runs once per row, each time with a new window on a bench without cards. The control is searched
// by object name at any depth.
void AccessibilityTest::mainWindowControlsFollowTheRule()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, description);
    WindowFixture f(bench({}));
    QWidget *w = f.w->findChild<QWidget *>(control);
    QVERIFY(w);
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w);
    QVERIFY(i);
    QCOMPARE(i->text(QAccessible::Name), name);
    // An empty description in a row means that it is not checked, not that it has to be empty.
    if (!description.isEmpty())
        QCOMPARE(i->text(QAccessible::Description), description);
}

void AccessibilityTest::lampAndCaptionedButtonInAForm()
{
    QWidget root;
    auto *lamp = new ui::Lamp(&root, "Shape2_3");
    auto *button = ui::button(&root, "cmdServoOn", "Servo On");
    auto *value = ui::label(&root, "lbPos", "0");
    ui::applyAccessibility(&root);
    // The colour is set after applyAccessibility, so the description must show the current colour:
    // 255, 0, 0 reads as #ff0000.
    lamp->setColor(QColor(255, 0, 0));
    QCOMPARE(QAccessible::queryAccessibleInterface(lamp)->text(QAccessible::Name), QString("Shape2_3"));
    QCOMPARE(QAccessible::queryAccessibleInterface(lamp)->text(QAccessible::Description), QString("#ff0000"));
    QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), QString("Servo On"));
    QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Description), QString("cmdServoOn"));
    ui::setText(value, "1250");
    QCOMPARE(QAccessible::queryAccessibleInterface(value)->text(QAccessible::Name), QString("lbPos"));
    QCOMPARE(shownText(value), QString("1250"));
    // Exactly one entry is expected: neither creating the label with "0" nor colouring the lamp
    // may count as a text update.
    QCOMPARE(gUpdates, (QList<QPair<QString, QString>>{{"lbPos", "1250"}}));
}

// Supplies main with a QApplication. The moc file has to be included below because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
