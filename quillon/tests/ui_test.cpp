// The shared form mechanisms: number texts, timers, the form lifecycle,
// control names, and the binding's observer and missing routines.
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>
#include <atomic>
#include <thread>

#include "binding.h"
#include "state/perf_counter.h"
#include "cardlib_calls.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/form_timer.h"
#include "ui/lamp.h"
#include "ui/numtext.h"
#include "ui/picture_switch.h"
#include "ui/units.h"

namespace {

// A form that closes itself from its own button, and counts its handlers.
class SelfClosingForm : public ui::Form {
  public:
    // The name "frmTest" is the key under which loadedForms finds this form while it is loaded.
    SelfClosingForm() : ui::Form("frmTest", "Test") {}
    int loads = 0, unloads = 0;
    // Written by the close button's handler after unload has returned, so it stays false if the
    // handler never got that far.
    bool widgetAliveAfterUnload = false;

  protected:
    // Holds one control for each naming case that accessibleNames checks: an input, a lamp, a
    // value label, a caption label and a captioned button.
    void build(QWidget *root) override
    {
        auto *l = new QVBoxLayout(root);
        auto *b = ui::button(root, "cmdClose", "Close");
        l->addWidget(b);
        l->addWidget(ui::textBox(root, "txValue"));
        // arrayName joins name and index, so this lamp is found as "Shape2_5".
        l->addWidget(new ui::Lamp(root, ui::arrayName("Shape2", 5)));
        l->addWidget(ui::label(root, "lbPos", "0"));
        l->addWidget(ui::label(root, "Label1", "Position"));
        // The handler unloads the form that owns the very button being clicked, then reads that
        // button through the captured pointer. This works only because unload puts off deleting
        // the widgets.
        ui::onClick(this, b, [this, b] {
            unload();
            // Still inside the handler: the widgets must not be gone yet.
            widgetAliveAfterUnload = b->text() == "Close";
        });
    }
    void onLoad() override { ++loads; }
    void onUnload() override { ++unloads; }
    void onActivate() override { ++activations; }

  public:
    int activations = 0;
};

} // namespace

// Tests that change shared state, such as the form area or the observers, put it back before they
// end, because all slots run in one process.
class UiTest : public QObject {
    Q_OBJECT
  private slots:
    void numberTexts_data();
    void numberTexts();
    void roundingHalvesToEven();
    void wholeNumbers_data();
    void wholeNumbers();
    void unitsAndColours();
    void formLifecycle();
    void formUnloadsInsideItsOwnHandler();
    void windowInsideTheMainWindowRunsItsActivateWhenChosen();
    void accessibleNames();
    void pictureSwitch();
    void timerSkipsTicksWhileItsHandlerRuns();
    void timerIntervalsArePrecise();
    void observerSeesCallsAndMissingRoutinesEndTheAction();
    void removingAnObserverWaitsForItsRunningCall();
    void filterConversion();
    void elapsedMilliseconds();
};

void UiTest::elapsedMilliseconds()
{
    double start = state::PerfNow();
    ui::sleepMs(20); // a real sleep
    double ms = state::ElapsedMs(start);
    // The lower bound leaves a millisecond for timer granularity, and the wide upper one lets a
    // busy machine wake late.
    QVERIFY2(ms >= 19.0 && ms < 2000.0, qPrintable(QString::number(ms)));
}

// The texts are made while the table is built, so numberTexts has only to compare two strings.
void UiTest::numberTexts_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blank before non-negative") << ui::str(int64_t(5)) << " 5";
    QTest::newRow("zero has the blank") << ui::str(int64_t(0)) << " 0";
    QTest::newRow("negative has its sign") << ui::str(int64_t(-5)) << "-5";
    QTest::newRow("plain") << ui::plain(int64_t(12)) << "12";
    QTest::newRow("fraction") << ui::plain(1.0 / 50) << "0.02";
    QTest::newRow("whole fraction") << ui::plain(100.0 / 50) << "2";
    QTest::newRow("hex upper, no prefix") << ui::hex(0x1A2B) << "1A2B";
    // The width decides how many digits a negative number gets: -1 gives four F in 16 bits and
    // eight in the default 32.
    QTest::newRow("hex of -1 in 16 bits") << ui::hex(-1, 16) << "FFFF";
    QTest::newRow("hex of -1 in 32 bits") << ui::hex(-1) << "FFFFFFFF";
    QTest::newRow("hex zero") << ui::hex(0) << "0";
    // Readings are cut toward zero, never rounded up past what was measured.
    QTest::newRow("cut full scale") << ui::plain(ui::truncTo(65535 * 20.0 / 65535 - 10, 4)) << "10";
    // Rounding to four places would give 9.9997; the cut keeps 9.9996.
    QTest::newRow("cut below full scale") << ui::plain(ui::truncTo(9.99969482421875, 4)) << "9.9996";
    QTest::newRow("cut negative toward zero") << ui::plain(ui::truncTo(-9.99969, 4)) << "-9.9996";
    // The nearest binary value to 0.3 lies slightly below it, so a naive cut could give 0.2999.
    QTest::newRow("cut inexact decimal") << ui::plain(ui::truncTo(0.3, 4)) << "0.3";
    // Cutting toward zero can leave a negative zero, which must read "0" and not "-0".
    QTest::newRow("cut tiny negative") << ui::plain(ui::truncTo(-0.00003, 4)) << "0";
}

void UiTest::numberTexts()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void UiTest::wholeNumbers_data()
{
    QTest::addColumn<QString>("text");
    // The width sets the accepted range: "32768" fails at 16 bits, one past the top value 32767.
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("ok");
    // Compared only when ok is true; the 0 in the refused rows is filler.
    QTest::addColumn<qlonglong>("value");
    QTest::newRow("plain") << "12" << 16 << true << 12LL;
    // Blanks around the number are accepted, but one between digits is refused further down.
    QTest::newRow("blanks and sign") << " -7 " << 16 << true << -7LL;
    QTest::newRow("plus sign") << "+3" << 16 << true << 3LL;
    QTest::newRow("16-bit top") << "32767" << 16 << true << 32767LL;
    QTest::newRow("16-bit bottom") << "-32768" << 16 << true << -32768LL;
    QTest::newRow("past 16 bits") << "32768" << 16 << false << 0LL;
    QTest::newRow("32-bit bottom") << "-2147483648" << 32 << true << -2147483648LL;
    QTest::newRow("past 32 bits") << "3000000000" << 32 << false << 0LL;
    QTest::newRow("past 64 bits") << "99999999999999999999" << 64 << false << 0LL;
    QTest::newRow("a decimal") << "1.5" << 16 << false << 0LL;
    // The text decides, not the value: 2.0 is a whole number, yet its decimal point makes it
    // invalid.
    QTest::newRow("a whole decimal") << "2.0" << 16 << false << 0LL;
    QTest::newRow("an exponent") << "1e3" << 16 << false << 0LL;
    QTest::newRow("empty") << "" << 16 << false << 0LL;
    QTest::newRow("a sign alone") << "-" << 16 << false << 0LL;
    QTest::newRow("trailing letters") << "12abc" << 16 << false << 0LL;
    QTest::newRow("inner blank") << "1 2" << 16 << false << 0LL;
}

void UiTest::wholeNumbers()
{
    QFETCH(QString, text);
    QFETCH(int, bits);
    QFETCH(bool, ok);
    QFETCH(qlonglong, value);
    const std::optional<int64_t> v = ui::toWhole(text, bits);
    // QCOMPARE leaves the function when it fails, so the value below is never read from an empty
    // result.
    QCOMPARE(v.has_value(), ok);
    if (ok)
        QCOMPARE(qlonglong(*v), value);
}

void UiTest::roundingHalvesToEven()
{
    // A tie goes to the even neighbour, so 2.5 goes down to 2 and 3.5 up to 4. Just past the tie,
    // 2.51 rounds normally to 3.
    QCOMPARE(ui::roundEven(2.5), int64_t(2));
    QCOMPARE(ui::roundEven(3.5), int64_t(4));
    QCOMPARE(ui::roundEven(-2.5), int64_t(-2));
    QCOMPARE(ui::roundEven(2.51), int64_t(3));
    // val reads the leading number and ignores the rest, giving 0 when there is none; toWhole
    // refuses the same kinds of text.
    QCOMPARE(ui::val(" 12abc"), 12.0);
    QCOMPARE(ui::val("x"), 0.0);
}

void UiTest::unitsAndColours()
{
    // Fifteen units make one pixel: 1500 / 15 = 100.
    QCOMPARE(ui::px(1500), 100);
    // Red sits in the lowest byte and blue in the highest, the reverse of the usual RGB notation,
    // so 0x0000FF is red.
    QCOMPARE(ui::bgr(0x0000FF), QColor(255, 0, 0));
    QCOMPARE(ui::bgr(0x000080), QColor(128, 0, 0));
    QCOMPARE(ui::bgr(0xFF0000), QColor(0, 0, 255));
}

void UiTest::formLifecycle()
{
    SelfClosingForm f;
    QVERIFY(!f.isLoaded());
    // The list of loaded forms must follow isLoaded: empty before the first show, one entry while
    // loaded and empty again after unload.
    QVERIFY(ui::Form::loadedForms("frmTest").isEmpty());
    f.show();
    QVERIFY(f.isLoaded());
    QCOMPARE(f.loads, 1);
    QCOMPARE(ui::Form::loadedForms("frmTest").size(), 1);
    f.hide();
    QVERIFY(f.isLoaded()); // hide keeps the widgets
    f.show();
    // The second show finds the form still loaded, so onLoad does not run again.
    QCOMPARE(f.loads, 1);
    f.unload();
    QCOMPARE(f.unloads, 1);
    QVERIFY(!f.isLoaded());
    QVERIFY(ui::Form::loadedForms("frmTest").isEmpty());
    f.unload(); // unloading twice runs the handler once
    QCOMPARE(f.unloads, 1);
}

void UiTest::windowInsideTheMainWindowRunsItsActivateWhenChosen()
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    // The area is shared by all forms, so it is set before the first show; that is what makes both
    // forms open as windows inside it.
    ui::Form::setArea(&area);
    SelfClosingForm a, b;
    a.show();
    b.show();
    QCOMPARE(area.subWindowList().size(), 2);
    // The list is in order of creation by default, so index 0 belongs to a, which was shown first.
    QMdiSubWindow *subA = area.subWindowList().at(0);
    QMdiSubWindow *subB = area.subWindowList().at(1);
    // Starts with b active, so that choosing a is a real change. The count is taken afterwards
    // because showing a may already have activated it.
    area.setActiveSubWindow(subB);
    const int before = a.activations;
    // Choosing a window (what a click into it does) runs its handler once.
    area.setActiveSubWindow(subA);
    QCOMPARE(a.activations, before + 1);
    area.setActiveSubWindow(subA);
    // Choosing the window that is already active is no change and must not run the handler again.
    QCOMPARE(a.activations, before + 1);
    area.setActiveSubWindow(subB);
    area.setActiveSubWindow(subA);
    QCOMPARE(a.activations, before + 2);
    // Showing an open window that is not the active one (a second press of
    // the button that opened it) makes it active and runs its handler.
    area.setActiveSubWindow(subB);
    a.show();
    QCOMPARE(area.activeSubWindow(), subA);
    QCOMPARE(a.activations, before + 3);
    a.show(); // already the active one: nothing more
    QCOMPARE(a.activations, before + 3);
    // Both forms leave the area before it is detached, and it is detached before the local area is
    // destroyed, so later tests are not left with a dangling pointer.
    a.unload();
    b.unload();
    ui::Form::setArea(nullptr);
}

void UiTest::formUnloadsInsideItsOwnHandler()
{
    SelfClosingForm f;
    f.show();
    // QPointer turns null when its object is deleted, so the test can tell a closed form from
    // destroyed widgets.
    QPointer<QPushButton> b = f.ctl<QPushButton>("cmdClose");
    b->click();
    QVERIFY(f.widgetAliveAfterUnload);
    // The form counts as unloaded at once, even though its widgets still exist until the deferred
    // deletion below.
    QVERIFY(!f.isLoaded());
    QCOMPARE(f.unloads, 1);
    // No event loop runs here, so the deferred deletions have to be delivered by hand before the
    // button can be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(b.isNull());
    f.show(); // loads afresh
    QCOMPARE(f.loads, 2);
}

void UiTest::accessibleNames()
{
    SelfClosingForm f;
    f.show();
    QCOMPARE(f.ctl<QLineEdit>("txValue")->accessibleName(), QString("txValue"));
    QCOMPARE(f.ctl<ui::Lamp>("Shape2_5")->accessibleName(), QString("Shape2_5"));
    QCOMPARE(f.ctl<QLabel>("lbPos")->accessibleName(), QString("lbPos"));
    QVERIFY(f.ctl<QLabel>("Label1")->accessibleName().isEmpty()); // a caption speaks for itself
    QVERIFY(f.ctl<QPushButton>("cmdClose")->accessibleName().isEmpty());
    ui::Lamp *lamp = f.ctl<ui::Lamp>("Shape2_5");
    lamp->setColor(ui::lampOn());
    // A lamp's colour is otherwise visible only on screen; its description gives it as text, here
    // the name of pure red.
    QCOMPARE(lamp->accessibleDescription(), QColor(255, 0, 0).name());
    f.unload();
}

// A switch runs its handler for a click and for a value set from code; its
// picture can be set apart from its state and follows the next change.
void UiTest::pictureSwitch()
{
    // Records each handler call with the state it was given, so both the number and the order of
    // the calls can be checked.
    class SwitchForm : public ui::Form {
      public:
        SwitchForm() : ui::Form("frmSwitch", "Switch") {}
        QList<bool> calls;

      protected:
        void build(QWidget *root) override
        {
            auto *l = new QVBoxLayout(root);
            auto *s = ui::pictureSwitch(root, ui::arrayName("Check1", 3));
            l->addWidget(s);
            ui::onToggled(this, s, [this](bool on) { calls.append(on); });
        }
    } f;
    f.show();
    auto *s = f.ctl<ui::PictureSwitch>("Check1_3");
    QCOMPARE(s->accessibleName(), QString("Check1_3")); // no caption: named by its control name
    QTest::mouseClick(s, Qt::LeftButton);
    QVERIFY(s->isChecked());
    QVERIFY(s->pictureOn());
    s->setChecked(false);
    // The click gave true and the value set from code gave false: both ways reach the handler,
    // once each.
    QCOMPARE(f.calls, (QList<bool>{true, false}));
    QVERIFY(!s->pictureOn());

    s->setPicture(true); // repaint only: state and handler untouched
    QVERIFY(!s->isChecked());
    QCOMPARE(f.calls.size(), 2);
    QCOMPARE(s->accessibleDescription(), QString("on"));
    // The two accessible texts can differ: the description follows the picture, now on, while the
    // checked state follows the switch, still off.
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(s);
    QVERIFY(i && i->state().checkable && !i->state().checked);
    s->setChecked(true);
    QVERIFY(i->state().checked);
    // Changing the state ends the separate picture: it was set on by hand and goes off together
    // with the switch.
    s->setChecked(false); // the picture follows the state again
    QVERIFY(!s->pictureOn());
    f.unload();
}

void UiTest::timerSkipsTicksWhileItsHandlerRuns()
{
    int entered = 0, nested = 0;
    // Declared before the timer is made because the handler captures it by reference; it is set by
    // the time fire first runs.
    ui::FormTimer *t = nullptr;
    QObject owner;
    // The timer belongs to owner, which deletes it at the end of the test.
    t = new ui::FormTimer(&owner, "Timer1", 5, [&] {
        // If the inner fire were let through, the handler would call itself without end; skipping
        // it leaves entered at 1.
        ++entered;
        // A tick arriving inside the handler (as from a message box's event loop).
        t->fire();
        // Keeps the handler running while events are processed, as a message box would.
        QTest::qWait(30);
        ++nested;
    });
    t->fire();
    QCOMPARE(entered, 1);
    QCOMPARE(nested, 1);
    QCOMPARE(t->objectName(), QString("Timer1"));
}

void UiTest::timerIntervalsArePrecise()
{
    QObject owner;
    ui::FormTimer fast(&owner, "Timer2", 5, [] {});
    ui::FormTimer slow(&owner, "Timer3", 500, [] {});
    // Qt's coarse timers may be off by about five percent, which is too loose for a 5 ms tick but
    // acceptable at 500 ms.
    QCOMPARE(fast.timerType(), Qt::PreciseTimer);
    QCOMPARE(slow.timerType(), Qt::CoarseTimer);
    int ticks = 0;
    ui::FormTimer counting(&owner, "Timer4", 5, [&] { ++ticks; });
    counting.setEnabled(true);
    // Runs the event loop until three ticks have come, at least about 15 ms; the 2 s limit only
    // stops a timer that never ticks.
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, 2000);
    counting.setEnabled(false);
    QVERIFY(!counting.isEnabled());
}

void UiTest::observerSeesCallsAndMissingRoutinesEndTheAction()
{
    // An empty folder as the search path makes sure the routine cannot be found, whatever is
    // installed on the machine.
    QTemporaryDir empty;
    cardlib::setSearchPath({empty.path().toStdString()}, false);
    QStringList seen;
    // The observer writes to a local list by reference, so it has to be removed before that list
    // goes out of scope.
    int h = cardlib::addObserver([&](const cardlib::CallRecord &r) {
        seen << QString("%1 %2 %3").arg(r.routine->name).arg(r.status).arg(r.missing);
    });
    bool after = false;
    SelfClosingForm f;
    // run catches what the missing routine raises: the rest of the action is skipped, yet the test
    // goes on after it.
    f.run([&] {
        int16_t v = 0;
        cardlib::_RVK_01_get_card_version(0, &v);
        after = true; // never reached: the action ends at the missing routine
    });
    QVERIFY(!after);
    // The failed call is still reported, once, with status 903 and the missing flag set, which
    // prints as 1.
    QCOMPARE(seen, QStringList{"_RVK_01_get_card_version 903 1"});
    cardlib::removeObserver(h);
    // Without observers nothing is recorded.
    ui::runAction([] {
        int16_t v = 0;
        cardlib::_RVK_01_get_card_version(0, &v);
    });
    // The same missing routine is called again, but the removed observer adds no second entry.
    QCOMPARE(seen.size(), 1);
}

void UiTest::removingAnObserverWaitsForItsRunningCall()
{
    QTemporaryDir empty;
    cardlib::setSearchPath({empty.path().toStdString()}, false);
    // Atomic because the observer sets them on the worker thread while this thread reads them.
    std::atomic<bool> inside{false}, finished{false};
    int h = cardlib::addObserver([&](const cardlib::CallRecord &) {
        inside = true;
        // Holds the call open long enough for the removal below to arrive in the middle of it.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        finished = true;
    });
    std::thread worker([] {
        ui::runAction([] {
            int16_t v = 0;
            cardlib::_RVK_01_get_card_version(0, &v);
        });
    });
    // Waits until the observer has been entered; removing it earlier would test nothing, since no
    // call would be running.
    while (!inside)
        std::this_thread::yield();
    cardlib::removeObserver(h);
    // finished is set only at the end of the observer, so it is true here only if the removal
    // waited for the call.
    QVERIFY(finished); // no call still runs the observer: its owner may go
    // A thread must be joined before its object is destroyed, or the program is terminated.
    worker.join();
    // An observer may remove itself inside its own call without waiting for itself.
    int self = 0;
    // self is captured by reference because the handle is known only once addObserver returns; it
    // has its value before the call below runs the observer.
    self = cardlib::addObserver([&](const cardlib::CallRecord &) { cardlib::removeObserver(self); });
    ui::runAction([] {
        int16_t v = 0;
        cardlib::_RVK_01_get_card_version(0, &v);
    });
    // Both observers are gone, so the removal from inside the call took effect.
    QVERIFY(!cardlib::observed());
}

void UiTest::filterConversion()
{
    // The input alternates description and pattern. A description that already ends in its pattern
    // is kept as it is; otherwise the pattern is added in brackets, so Config and *.cfg give
    // "Config (*.cfg)". Pairs are joined by two semicolons, as Qt expects.
    QCOMPARE(ui::qtFilter("Error Dump Log (*.txt)|*.txt"), QString("Error Dump Log (*.txt)"));
    QCOMPARE(ui::qtFilter("Config|*.cfg|All|*.*"), QString("Config (*.cfg);;All (*.*)"));
}

QTEST_MAIN(UiTest)
#include "ui_test.moc"
