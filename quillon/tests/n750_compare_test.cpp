// The second-card compare window against the bench on a manual clock: what
// each mode sends forwards and backwards, the checks before a start (nothing
// is sent when one refuses), the pulse width box, the direction display, the
// card list's refill, the channel's buttons, the count, and closing.
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "cardlib_calls.h"
#include "panels/secondcard/n750_compare.h"
#include "state/n750_tables.h"
#include "ui/controls.h"
#include "ui/form_timer.h"
#include "window_fixture.h"
#include "window_helpers.h"

using panels::secondcard::N750Compare;
using shell::app;

namespace {

// Sets a card's compare entries before the window shows them.
struct Entries {
    int16_t channel = 0, source = 0, output = 0, width = 0;
    int32_t v1 = 0, v2 = 0, v3 = 0;
    // Writes all seven entries, so a field the test left out goes in as 0 and replaces whatever
    // the card had. The card number indexes the tables directly and must lie within them.
    void storeFor(int card) const
    {
        auto &t = state::n750Config();
        const auto c = static_cast<size_t>(card);
        t.N750CmpChannel[c] = channel;
        t.N750CmpSourceAxis[c] = source;
        t.N750CmpOutput[c] = output;
        t.N750CmpPulseWidth[c] = width;
        t.N750CmpValue1[c] = v1;
        t.N750CmpValue2[c] = v2;
        t.N750CmpValue3[c] = v3;
    }
};

// Opens the window the way a user does and gives the tests short ways to drive its controls by
// name. The panel comes from the shell's registry, so p is only borrowed. The fixture is declared
// first and is therefore ready before the constructor body uses it.
struct CompareWindow {
    WindowFixture f{twoSecondCards()};
    N750Compare *p = nullptr;

    explicit CompareWindow(const std::function<void()> &beforeOpen = {})
    {
        f.w->searchCard();
        // Runs after the card search and before the menu action: what it writes is not touched by
        // the search any more and is already there when the window loads.
        if (beforeOpen)
            beforeOpen();
        f.w->menuItem("menCmpN750")->trigger();
        p = dynamic_cast<N750Compare *>(shell::panels().single("frm_N750_Cmp_function"));
        // A failed QVERIFY would only leave this constructor, and the test would go on with a null
        // p. qFatal ends the run instead.
        if (!p || !p->isVisible())
            qFatal("the compare window did not open");
        // Dialogs and calls recorded by the search and the opening are dropped, so a test counts
        // only what it causes itself.
        f.bench.dialogs().entries.clear();
        f.bench.clear();
    }
    template <class T> T *ctl(const QString &name) const { return mustHave<T>(p, name); }
    void type(const QString &box, const QString &text) { ctl<QLineEdit>(box)->setText(text); }
    QString text(const QString &box) const { return ctl<QLineEdit>(box)->text(); }
    // The index is the place in the list, not the card number; with the bench's cards 0 and 1 the
    // two agree. Setting the index that is already current changes nothing, so it causes no
    // refill.
    void chooseCard(int index) { ctl<QComboBox>("cbo_DDCardNo")->setCurrentIndex(index); }
    void press(const char *button) { ctl<QPushButton>(button)->click(); }
    void option(const QString &group, int k) { ctl<QRadioButton>(ui::arrayName(group, k))->click(); }
    bool checked(const QString &group, int k) const { return ctl<QRadioButton>(ui::arrayName(group, k))->isChecked(); }
    // Clicks the mode label until it shows the caption. From "Compare Count" to "Level" takes
    // three clicks, and the bound of four keeps an unknown caption from looping forever. A failed
    // QCOMPARE returns from this helper only, so the test is marked failed but carries on.
    void toMode(const QString &caption)
    {
        auto *l = ctl<QLabel>("Label5");
        for (int i = 0; i < 4 && l->text() != caption; ++i)
            QTest::mouseClick(l, Qt::LeftButton);
        QCOMPARE(l->text(), caption);
    }
    // The right box is written after the left one because only a change of the right box updates
    // the direction display. In this order the display compares the two new positions.
    void positions(const QString &left, const QString &right, const QString &interval)
    {
        type("txt_start_pos", left);
        type("txt_end_pos", right);
        type("txt_Interval", interval);
    }
    // The card calls since the last clear, without their statuses.
    QStringList calls() const { return withoutStatus(f.bench.calls()); }
    // Forward: the right arrowhead, "Start Position" over the left box.
    bool showsForward() const
    {
        const bool right =
            ctl<QWidget>("Line2")->isVisibleTo(p->root()) && ctl<QWidget>("Line3")->isVisibleTo(p->root());
        const bool left =
            ctl<QWidget>("Line27")->isVisibleTo(p->root()) || ctl<QWidget>("Line28")->isVisibleTo(p->root());
        const bool labels =
            ctl<QLabel>("Label1")->text() == "Start Position" && ctl<QLabel>("Label2")->text() == "End Position";
        const bool swapped =
            ctl<QLabel>("Label1")->text() == "End Position" && ctl<QLabel>("Label2")->text() == "Start Position";
        if (right && !left && labels)
            return true;
        if (!ctl<QWidget>("Line27")->isVisibleTo(p->root()) || !ctl<QWidget>("Line28")->isVisibleTo(p->root()) ||
            right || !swapped)
            qFatal("the direction display is neither forward nor backward");
        return false;
    }
    // Walks up from the root to the MDI frame and closes that, as the user would with its close
    // button. Without a frame the root itself is closed. Tests go on using p afterwards, so they
    // rely on the panel object outliving its window.
    void close()
    {
        for (QWidget *w = p->root(); w; w = w->parentWidget())
            if (auto *sub = qobject_cast<QMdiSubWindow *>(w)) {
                sub->close();
                return;
            }
        p->root()->close();
    }
};

// Builds the table text as the bench prints it: tableOf(1000, -100, 3) gives "[1000 900 800]". A
// negative step gives a backward table, and n of 0 gives "[]".
QString tableOf(int from, int step, int n)
{
    QStringList v;
    for (int k = 0; k < n; ++k)
        v << QString::number(from + k * step);
    return "[" + v.join(' ') + "]";
}

} // namespace

// Qt Test runs each slot once per row of the _data slot with the same name, or once if there is
// none. Each run opens a CompareWindow of its own, so control states don't carry over between
// rows.
class N750CompareTest : public QObject {
    Q_OBJECT
  private slots:
    void loadShowsTheStoredEntries();
    void aCardNumberOutsideTheTablesIsNeverChosen();
    void startSendsTheModesCalls_data();
    void startSendsTheModesCalls();
    void refusedStartSendsNothing_data();
    void refusedStartSendsNothing();
    void largestTableIsSent();
    void pulseWidthBox_data();
    void pulseWidthBox();
    void directionFollowsTheBoxesAndButtons();
    void modeLabelSteps();
    void cardChoiceRefillsEverything();
    void channelButtons_data();
    void channelButtons();
    void channelButtonsWantACard_data();
    void channelButtonsWantACard();
    void tableCountCountsThePointsPassed();
    void closingDisablesTheChannel();
    void closingDisablesWhatWasStarted_data();
    void closingDisablesWhatWasStarted();
    void accessibleValueLabels();
};

// No card is chosen after loading, yet the boxes show card 0's entries, which is why the entries
// are stored for card 0.
void N750CompareTest::loadShowsTheStoredEntries()
{
    CompareWindow d([] {
        Entries{.channel = 1, .source = 3, .output = 2, .width = 9, .v1 = 1000, .v2 = 0, .v3 = 100}.storeFor(0);
    });
    QCOMPARE(d.p->caption(), QString("PCI-N750_CMP"));
    QVERIFY(d.checked("op_channel", 1));
    QVERIFY(d.checked("Op_src_axis", 3));
    QVERIFY(d.checked("op_out_sel", 2));
    QCOMPARE(d.text("txt_start_pos"), QString("1000"));
    QCOMPARE(d.text("txt_end_pos"), QString("0"));
    QCOMPARE(d.text("txt_Interval"), QString("100"));
    // The stored width of 9 must not survive: both the box and card 0's table entry are 0 after
    // the load.
    QVERIFY(!d.showsForward()); // end below start
    // The width starts at 0 on every load.
    QCOMPARE(d.text("tx_pw"), QString("0"));
    QCOMPARE(state::n750Config().N750CmpPulseWidth[0], 0);
    auto *cards = d.ctl<QComboBox>("cbo_DDCardNo");
    QCOMPARE(cards->count(), 2);
    QCOMPARE(cards->itemText(0), QString("Card No: 0"));
    QCOMPARE(cards->itemText(1), QString("Card No: 1"));
    QCOMPARE(cards->currentIndex(), -1);
    QCOMPARE(d.ctl<QLabel>("Label5")->text(), QString("Compare Count"));
    QCOMPARE(d.p->timer1()->interval(), 100);
    QVERIFY(d.p->timer1()->isEnabled());
    QVERIFY(d.calls().isEmpty()); // loading sends nothing
}

// The boxes column holds left, right and interval as typed, while stored holds start, end and
// interval as the card gets them. For a backward start the two positions are therefore swapped:
// boxes 0 and 1000 are stored as 1000 and 0.
void N750CompareTest::startSendsTheModesCalls_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QStringList>("boxes"); // left, right, interval
    QTest::addColumn<QString>("call");
    QTest::addColumn<QList<int>>("stored"); // start, end, interval
    const QString table = "_n750_position_cmp_table(CardNo=1, Channel=%1, Table=%2, Count=%3, Address=%4)";
    // The distance of 1000 over an interval of 100 gives 10 points, 0 to 900. The end position
    // itself is not in the table.
    QTest::newRow("table forward") << "Table Count" << true << 0 << QStringList{"0", "1000", "100"}
                                   << table.arg(0).arg(tableOf(0, 100, 10)).arg(10).arg(0) << QList<int>{0, 1000, 100};
    QTest::newRow("table backward") << "Table Count" << false << 0 << QStringList{"0", "1000", "100"}
                                    << table.arg(0).arg(tableOf(1000, -100, 10)).arg(10).arg(0)
                                    << QList<int>{1000, 0, 100};
    // This row and the next fix the rounding of halves to the even neighbour: 1050 / 100 = 10.5
    // becomes 10 and 1150 / 100 = 11.5 becomes 12. Rounding halves up would give 11 in this row,
    // and cutting them off would give 11 in the next.
    QTest::newRow("10.5 points round to 10")
        << "Table Count" << true << 0 << QStringList{"0", "1050", "100"}
        << table.arg(0).arg(tableOf(0, 100, 10)).arg(10).arg(0) << QList<int>{0, 1050, 100};
    QTest::newRow("11.5 points round to 12")
        << "Table Count" << true << 0 << QStringList{"0", "1150", "100"}
        << table.arg(0).arg(tableOf(0, 100, 12)).arg(12).arg(0) << QList<int>{0, 1150, 100};
    // The table's address depends on the channel: 0 for channel 0 and 786432 for channel 1. The
    // points are -300, -200 and -100.
    QTest::newRow("table on channel 1") << "Table Count" << true << 1 << QStringList{"-300", "0", "100"}
                                        << table.arg(1).arg(tableOf(-300, 100, 3)).arg(3).arg(786432)
                                        << QList<int>{-300, 0, 100};
    QTest::newRow("compare count forward")
        << "Compare Count" << true << 0 << QStringList{"0", "1000", "100"}
        << "_n750_position_cmp(CardNo=1, Channel=0, Start=0, End=1000, Interval=100)" << QList<int>{0, 1000, 100};
    QTest::newRow("compare count backward")
        << "Compare Count" << false << 1 << QStringList{"0", "1000", "100"}
        << "_n750_position_cmp(CardNo=1, Channel=1, Start=1000, End=0, Interval=100)" << QList<int>{1000, 0, 100};
    // This mode sends a direction and a count instead of an end position, with the count rounded
    // as for tables: 1050 / 100 gives 10. Dir is 0 forwards and 1 backwards.
    QTest::newRow("high speed forward")
        << "High Speed Compare Count" << true << 0 << QStringList{"0", "1050", "100"}
        << "_n750_position_cmp_high_speed(CardNo=1, Channel=0, Start=0, Dir=0, Interval=100, Count=10)"
        << QList<int>{0, 1050, 100};
    // Backwards the start is the right box, 1150, and the even rounding turns 11.5 into 12.
    QTest::newRow("high speed backward")
        << "High Speed Compare Count" << false << 0 << QStringList{"0", "1150", "100"}
        << "_n750_position_cmp_high_speed(CardNo=1, Channel=0, Start=1150, Dir=1, Interval=100, Count=12)"
        << QList<int>{1150, 0, 100};
    // The values go out as typed, even with the start above the end. Typing -5 on the right turns
    // the display backward, and the forward button must turn it forward again.
    QTest::newRow("level") << "Level" << true << 1 << QStringList{"5", "-5", "2"}
                           << "_n750_position_cmp_level(CardNo=1, Channel=1, Start=5, End=-5, Interval=2, Enable=1)"
                           << QList<int>{5, -5, 2};
}

// Source 2, output 3 and width 7 all differ, so two arguments swapped on the way to the card would
// show up in the expected text.
void N750CompareTest::startSendsTheModesCalls()
{
    QFETCH(QString, mode);
    QFETCH(bool, forward);
    QFETCH(int, channel);
    QFETCH(QStringList, boxes);
    QFETCH(QString, call);
    QFETCH(QList<int>, stored);
    CompareWindow d;
    d.chooseCard(1);
    d.option("op_channel", channel);
    d.option("Op_src_axis", 2);
    d.option("op_out_sel", 3);
    d.type("tx_pw", "7");
    d.toMode(mode);
    d.positions(boxes[0], boxes[1], boxes[2]);
    d.f.bench.clear();
    d.press(forward ? "cmd_valsetfwd" : "Command1");
    const QString ch = QString::number(channel);
    // The whole list is compared, which also fixes the order: the channel's trigger is off while
    // source and positions are set, and goes on only as the last step.
    QCOMPARE(d.calls(),
             (QStringList{"_n750_set_trigger_enable(CardNo=1, Channel=" + ch + ", Enable=0)",
                          "_n750_set_trigger_src(CardNo=1, Channel=" + ch + ", SourceAxis=2, Output=3, Width=7)", call,
                          "_n750_set_trigger_enable(CardNo=1, Channel=" + ch + ", Enable=1)"}));
    QVERIFY(d.f.bench.messages().isEmpty());
    QCOMPARE(d.showsForward(), forward);
    const auto &t = state::n750Config();
    QCOMPARE((QList<int>{t.N750CmpValue1[1], t.N750CmpValue2[1], t.N750CmpValue3[1]}), stored);
    QCOMPARE(t.N750CmpValue1[0], 0); // the other card's entries stay
}

// The stored column tells how far a start got before it refused. With no card, equal positions or
// an unreadable position the old 1, 2, 3 stay. With a bad interval the positions are stored and
// the interval stays 3. The limits on count and interval are checked after all three have been
// stored.
void N750CompareTest::refusedStartSendsNothing_data()
{
    QTest::addColumn<bool>("choose");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<int>>("stored"); // start, end, interval after the refusal
    const QList<int> before{1, 2, 3};
    QTest::newRow("no card chosen") << false << "Compare Count" << QStringList{"0", "1000", "100"}
                                    << "Please select card number" << before;
    QTest::newRow("start equals end") << true << "Compare Count" << QStringList{"500", "500", "100"}
                                      << "Start position equal end position" << before;
    QTest::newRow("interval 0 keeps the positions")
        << true << "Compare Count" << QStringList{"0", "1000", "0"} << "Interval is 0" << QList<int>{0, 1000, 3};
    // An empty message means the start refuses silently: no dialog, and no card call either.
    QTest::newRow("start not a number") << true << "Compare Count" << QStringList{"1x", "1000", "100"} << "" << before;
    QTest::newRow("interval not a number")
        << true << "Level" << QStringList{"0", "1000", "a"} << "" << QList<int>{0, 1000, 3};
    // The distance is 4000000000, more than a 32-bit int can hold (2147483647), so the refusal
    // must not hang on a 32-bit difference.
    QTest::newRow("oversize table") << true << "Table Count" << QStringList{"-2000000000", "2000000000", "1"} << ""
                                    << QList<int>{-2000000000, 2000000000, 1};
    // A table may have 262144 points, and this one would have 262145. largestTableIsSent covers
    // the other side of the limit.
    QTest::newRow("one point above the table limit")
        << true << "Table Count" << QStringList{"0", "262145", "1"} << "" << QList<int>{0, 262145, 1};
    // The distance is 1000 but the interval is negative, so no positive count of points comes out.
    // The interval is still stored.
    QTest::newRow("table of no points") << true << "Table Count" << QStringList{"0", "1000", "-100"} << ""
                                        << QList<int>{0, 1000, -100};
    // 40000 is above 32767, the largest signed 16-bit value. The distance alone would give only a
    // few points, so the interval is what gets this start refused.
    QTest::newRow("high speed interval beyond 16 bits")
        << true << "High Speed Compare Count" << QStringList{"0", "100000", "40000"} << ""
        << QList<int>{0, 100000, 40000};
}

void N750CompareTest::refusedStartSendsNothing()
{
    QFETCH(bool, choose);
    QFETCH(QString, mode);
    QFETCH(QStringList, boxes);
    QFETCH(QString, message);
    QFETCH(QList<int>, stored);
    // The entries start as 1, 2, 3, values no row types, so an entry left alone can be told from
    // one that was overwritten.
    CompareWindow d([] { Entries{.v1 = 1, .v2 = 2, .v3 = 3}.storeFor(0); });
    if (choose)
        d.chooseCard(0);
    d.toMode(mode);
    d.positions(boxes[0], boxes[1], boxes[2]);
    d.f.bench.clear();
    d.press("cmd_valsetfwd");
    // Not even the call that switches the trigger off may go out, so a refused start leaves a
    // running compare as it was.
    QCOMPARE(d.calls(), QStringList{});
    QCOMPARE(d.f.bench.messages(), message.isEmpty() ? QStringList{} : QStringList{message});
    // The list of dialogs is empty after a silent refusal, and first() must not be called on an
    // empty list.
    if (!message.isEmpty())
        QCOMPARE(d.f.bench.dialogs().entries.first().title, QString("Caution!"));
    const auto &t = state::n750Config();
    QCOMPARE((QList<int>{t.N750CmpValue1[0], t.N750CmpValue2[0], t.N750CmpValue3[0]}), stored);
}

void N750CompareTest::largestTableIsSent()
{
    CompareWindow d;
    d.chooseCard(0);
    d.toMode("Table Count");
    d.positions("0", "262144", "1");
    d.f.bench.clear();
    d.press("cmd_valsetfwd");
    // Uses callsOf rather than calls() because the status is needed here: the "= 0" below shows
    // that the card library took the full table, not just that it was sent.
    const QStringList tables = d.f.bench.callsOf("_n750_position_cmp_table");
    QCOMPARE(tables.size(), 1);
    QVERIFY2(tables[0].contains("Count=262144, Address=0) = 0"), qPrintable(tables[0]));
    QCOMPARE(d.calls().last(), QString("_n750_set_trigger_enable(CardNo=0, Channel=0, Enable=1)"));
}

void N750CompareTest::pulseWidthBox_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("stored");
    QTest::newRow("in range") << "12"
                              << "12" << 12;
    QTest::newRow("300 is cut to 255") << "300"
                                       << "255" << 255;
    QTest::newRow("256 is cut to 255") << "256"
                                       << "255" << 255;
    QTest::newRow("negative reads 0") << "-4"
                                      << "0" << 0;
    QTest::newRow("empty reads 0") << ""
                                   << "0" << 0;
    // Text that is no number stays in the box as typed, and the table keeps the last good width,
    // the 5 typed by the test beforehand.
    QTest::newRow("not a number is ignored") << "w"
                                             << "w" << 5;
}

void N750CompareTest::pulseWidthBox()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, stored);
    CompareWindow d;
    d.chooseCard(1);
    // A width of 5 goes in first so that an ignored entry, which leaves 5, differs from one read
    // as 0.
    d.type("tx_pw", "5");
    d.type("tx_pw", typed);
    QCOMPARE(d.text("tx_pw"), shown);
    QCOMPARE(state::n750Config().N750CmpPulseWidth[1], stored);
    // A width option writes its code into the box and the table.
    d.option("op_pulse_eidth", 2);
    QCOMPARE(d.text("tx_pw"), QString("2"));
    QCOMPARE(state::n750Config().N750CmpPulseWidth[1], 2);
    QVERIFY(d.calls().isEmpty());
}

void N750CompareTest::directionFollowsTheBoxesAndButtons()
{
    CompareWindow d;
    // With both positions at 0 the display is forward: equal positions don't count as backward.
    QVERIFY(d.showsForward());
    d.type("txt_start_pos", "500");
    d.type("txt_end_pos", "100");
    QVERIFY(!d.showsForward()); // right below left
    d.type("txt_end_pos", "900");
    QVERIFY(d.showsForward());
    // An emptied box is rewritten as 0, and 0 lies below the 500 on the left, so the display turns
    // backward.
    d.type("txt_end_pos", "");
    QCOMPARE(d.text("txt_end_pos"), QString("0"));
    QVERIFY(!d.showsForward());
    // A change of the left box alone leaves the display.
    d.type("txt_start_pos", "-500");
    QVERIFY(!d.showsForward());
    // The buttons set their own direction, even when they refuse to start.
    d.press("cmd_valsetfwd");
    QVERIFY(d.showsForward());
    d.press("Command1");
    QVERIFY(!d.showsForward());
    d.type("txt_start_pos", "");
    d.type("txt_Interval", "");
    QCOMPARE(d.text("txt_start_pos"), QString("0"));
    QCOMPARE(d.text("txt_Interval"), QString("0"));
}

void N750CompareTest::modeLabelSteps()
{
    CompareWindow d;
    auto *l = d.ctl<QLabel>("Label5");
    QStringList seen;
    // There are four modes, and the fifth click shows that the label wraps round to the first one
    // after "Compare Count".
    for (int i = 0; i < 5; ++i) {
        QTest::mouseClick(l, Qt::LeftButton);
        seen << l->text();
    }
    QCOMPARE(seen, (QStringList{"High Speed Compare Count", "Table Count", "Level", "Compare Count",
                                "High Speed Compare Count"}));
}

// The two cards get different channels, sources, outputs and directions, so anything left over
// from the previous card would be seen after a switch.
void N750CompareTest::cardChoiceRefillsEverything()
{
    CompareWindow d([] {
        Entries{.channel = 0, .source = 1, .output = 0, .v1 = 0, .v2 = 1000, .v3 = 100}.storeFor(0);
        Entries{.channel = 1, .source = 3, .output = 2, .width = 44, .v1 = 800, .v2 = 200, .v3 = 50}.storeFor(1);
    });
    // Set after the load, which has just put card 0's width to 0. With no card chosen yet the
    // option writes to card 0, as the switch back below confirms.
    d.option("op_pulse_eidth", 3); // card 0's width 3
    d.chooseCard(1);
    QVERIFY(d.checked("op_channel", 1));
    QVERIFY(d.checked("Op_src_axis", 3));
    QVERIFY(d.checked("op_out_sel", 2));
    // 44 is not the code of a width option, so none of the four may stay checked, not even option
    // 3 clicked for card 0.
    for (int k = 0; k < 4; ++k)
        QVERIFY(!d.checked("op_pulse_eidth", k));
    QCOMPARE(d.text("tx_pw"), QString("44"));
    QCOMPARE(d.text("txt_start_pos"), QString("800"));
    QCOMPARE(d.text("txt_end_pos"), QString("200"));
    QCOMPARE(d.text("txt_Interval"), QString("50"));
    QVERIFY(!d.showsForward());
    // The timer reads the channel the window shows.
    d.p->timer1()->fire();
    QCOMPARE(d.f.bench.callsOf("_n750_get_trigger_cnt").last().section(" = ", 0, 0),
             QString("_n750_get_trigger_cnt(CardNo=1, Channel=1, Count=>0)"));
    // What is shown is what the start sends: backward from the start box on the right.
    d.f.bench.clear();
    d.press("Command1");
    // mid(1, 2) leaves out the calls that switch the trigger off and on, which
    // startSendsTheModesCalls checks.
    QCOMPARE(d.calls().mid(1, 2),
             (QStringList{"_n750_set_trigger_src(CardNo=1, Channel=1, SourceAxis=3, Output=2, Width=44)",
                          "_n750_position_cmp(CardNo=1, Channel=1, Start=200, End=800, Interval=50)"}));

    // Filling the controls sets them off just as a user's change would, so a refill could write
    // one card's values into the other's entries. Going back checks card 0's own values, and the
    // last two lines check card 1's.
    d.chooseCard(0);
    QVERIFY(d.checked("op_channel", 0));
    QVERIFY(d.checked("Op_src_axis", 1));
    QCOMPARE(d.text("tx_pw"), QString("3"));
    QCOMPARE(d.text("txt_end_pos"), QString("1000"));
    QVERIFY(d.showsForward());
    // The refill stored nothing new into card 1.
    QCOMPARE(state::n750Config().N750CmpChannel[1], 1);
    QCOMPARE(state::n750Config().N750CmpPulseWidth[1], 44);
}

void N750CompareTest::channelButtons_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("sent");
    // The shot sends source, output and width first, so the width of 6 just typed applies to it.
    // It doesn't switch the trigger on.
    QTest::newRow("shot") << "cmd_oneshut"
                          << QStringList{"_n750_set_trigger_src(CardNo=1, Channel=1, SourceAxis=2, Output=1, Width=6)",
                                         "_n750_cmp_oneshut(CardNo=1, Channel=1)"};
    QTest::newRow("Disable") << "Command4" << QStringList{"_n750_set_trigger_enable(CardNo=1, Channel=1, Enable=0)"};
    QTest::newRow("GPIO") << "ck_gpio" << QStringList{"_n750_cmp_gpio(CardNo=1, Channel=1, On=1)"};
}

void N750CompareTest::channelButtons()
{
    QFETCH(QString, control);
    QFETCH(QStringList, sent);
    CompareWindow d([] { Entries{.channel = 1, .source = 2, .output = 1}.storeFor(1); });
    d.chooseCard(1);
    d.type("tx_pw", "6");
    d.f.bench.clear();
    d.ctl<QAbstractButton>(control)->click();
    QCOMPARE(d.calls(), sent);
    // The box is a toggle, so a second click has to send On=0.
    if (control == "ck_gpio") {
        d.f.bench.clear();
        d.ctl<QAbstractButton>(control)->click();
        QCOMPARE(d.calls(), QStringList{"_n750_cmp_gpio(CardNo=1, Channel=1, On=0)"});
    }
}

void N750CompareTest::channelButtonsWantACard_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("shot") << "cmd_oneshut";
    QTest::newRow("Disable") << "Command4";
    QTest::newRow("GPIO") << "ck_gpio";
}

// A card number the 16-card tables have no entry for is never chosen: its
// entries would lie outside them.
void N750CompareTest::aCardNumberOutsideTheTablesIsNeverChosen()
{
    // The second card found gets number 40 before the window fills its list. Disabling must then
    // still ask for a card and send nothing.
    CompareWindow d([] { app().N750CardNoBySeq[1] = 40; });
    d.chooseCard(1);
    d.press("Command4");
    QCOMPARE(d.f.bench.messages(), QStringList{"Please select card number"});
    QVERIFY(d.calls().isEmpty());
}

// Before a card is chosen the channel's buttons send nothing to card 0.
void N750CompareTest::channelButtonsWantACard()
{
    QFETCH(QString, control);
    CompareWindow d([] { Entries{.channel = 1}.storeFor(0); });
    auto *b = d.ctl<QAbstractButton>(control);
    b->click();
    QCOMPARE(d.f.bench.messages(), QStringList{"Please select card number"});
    QCOMPARE(d.f.bench.dialogs().entries.first().title, QString("Caution!"));
    QVERIFY(d.calls().isEmpty());
    QVERIFY(!b->isChecked()); // the GPIO box shows what the card has
    // The same button works once a card is chosen, so the refusal above came from the missing card
    // alone.
    d.chooseCard(0);
    d.f.bench.clear();
    b->click();
    QVERIFY(!d.calls().isEmpty());
}

void N750CompareTest::tableCountCountsThePointsPassed()
{
    CompareWindow d;
    d.chooseCard(0);
    // The compare follows axis 0, the same axis the move below drives; with another source the
    // count would not follow the move.
    d.option("Op_src_axis", 0);
    d.toMode("Table Count");
    // The axis has not moved yet when the window starts counting, so the first tick shows 0. The
    // move of 1050 passes the last point at 1000 and stops short of the end position 1100, so the
    // final count is 10.
    d.positions("100", "1100", "100"); // ten points: 100 ... 1000
    d.press("cmd_valsetfwd");
    d.p->timer1()->fire();
    QCOMPARE(d.ctl<QLabel>("lb_cmp_cnt")->text(), QString("0"));
    ui::runAction([] {
        cardlib::_n750_set_servo(0, 0, 1);
        cardlib::_n750_start_tr_move(0, 0, 1050, 0, 20000, 0.01, 0.01);
    });
    d.f.bench.control({"advance", "30ms"});
    d.p->timer1()->fire();
    const int midway = d.ctl<QLabel>("lb_cmp_cnt")->text().toInt();
    // Only a range is checked, since the exact number at this moment depends on how the move
    // speeds up.
    QVERIFY2(midway > 0 && midway < 10, qPrintable(QString::number(midway)));
    d.f.bench.control({"advance", "500ms"});
    d.p->timer1()->fire();
    QCOMPARE(d.ctl<QLabel>("lb_cmp_cnt")->text(), QString("10"));
}

void N750CompareTest::closingDisablesTheChannel()
{
    CompareWindow d([] { Entries{.channel = 1}.storeFor(1); });
    d.chooseCard(1);
    d.close();
    QVERIFY(!d.p->isLoaded());
    // Nothing was started here. The channel shown for the chosen card is disabled on closing all
    // the same.
    QCOMPARE(d.calls(), QStringList{"_n750_set_trigger_enable(CardNo=1, Channel=1, Enable=0)"});
    // Opened again, the window starts with no card chosen and the design mode.
    d.f.w->menuItem("menCmpN750")->trigger();
    QCOMPARE(d.ctl<QComboBox>("cbo_DDCardNo")->currentIndex(), -1);
    QCOMPARE(d.ctl<QLabel>("Label5")->text(), QString("Compare Count"));
}

// The channel shown comes first, then the started ones in the order of their starts. One that is
// both shown and started is disabled only once, as the row for card 1, channel 1 shows.
void N750CompareTest::closingDisablesWhatWasStarted_data()
{
    QTest::addColumn<QList<int>>("starts"); // card, channel of each start; -1 no start
    QTest::addColumn<QList<int>>("shown");  // card, channel selected at close; card -1 none chosen
    QTest::addColumn<QStringList>("disabled");
    const QString off = "_n750_set_trigger_enable(CardNo=%1, Channel=%2, Enable=0)";
    QTest::newRow("another channel clicked")
        << QList<int>{0, 0} << QList<int>{0, 1} << QStringList{off.arg(0).arg(1), off.arg(0).arg(0)};
    QTest::newRow("another card chosen") << QList<int>{0, 1} << QList<int>{1, 0}
                                         << QStringList{off.arg(1).arg(0), off.arg(0).arg(1)};
    QTest::newRow("two started, a third shown") << QList<int>{0, 0, 1, 1} << QList<int>{0, 1}
                                                << QStringList{off.arg(0).arg(1), off.arg(0).arg(0), off.arg(1).arg(1)};
    QTest::newRow("the started one shown") << QList<int>{1, 1} << QList<int>{1, 1} << QStringList{off.arg(1).arg(1)};
    // Without a chosen card and without a start there is nothing to disable, although a channel is
    // still selected in the window.
    QTest::newRow("no card chosen") << QList<int>{} << QList<int>{-1, 0} << QStringList{};
}

// Closing stops every compare the window started, whatever it shows now.
void N750CompareTest::closingDisablesWhatWasStarted()
{
    QFETCH(QList<int>, starts);
    QFETCH(QList<int>, shown);
    QFETCH(QStringList, disabled);
    CompareWindow d;
    // The list holds pairs of card and channel, so {0, 0, 1, 1} means two starts and an empty list
    // none.
    for (int i = 0; i + 1 < starts.size(); i += 2) {
        // The card is chosen first because that refills the channel and the boxes from the card's
        // entries. Chosen later, it would undo the option and the positions, and equal positions
        // would refuse the start.
        d.chooseCard(starts[i]);
        d.option("op_channel", starts[i + 1]);
        d.positions("0", "1000", "100");
        d.press("cmd_valsetfwd");
        // Shows that the start went through. After a refused one, closing would have less to
        // disable and the lists below would mean nothing.
        QCOMPARE(
            d.calls().last(),
            QString("_n750_set_trigger_enable(CardNo=%1, Channel=%2, Enable=1)").arg(starts[i]).arg(starts[i + 1]));
    }
    // A card of -1 leaves the list alone, so the window closes with no card chosen.
    if (shown[0] >= 0) {
        d.chooseCard(shown[0]);
        d.option("op_channel", shown[1]);
    }
    d.f.bench.clear();
    d.close();
    QVERIFY(!d.p->isLoaded());
    QCOMPARE(d.calls(), disabled);
}

void N750CompareTest::accessibleValueLabels()
{
    CompareWindow d;
    d.chooseCard(0);
    // One click moves the mode on from "Compare Count", and the tick fills the count label, so
    // both texts read below are ones set at run time.
    QTest::mouseClick(d.ctl<QLabel>("Label5"), Qt::LeftButton);
    d.p->timer1()->fire();
    struct Case {
        const char *control, *shown;
    };
    for (const Case &c : {Case{"Label5", "High Speed Compare Count"}, Case{"lb_cmp_cnt", "0"}}) {
        // The accessible name of a value label stays the control's name while its text changes, so
        // a screen reader or a test tool can find it by name and read the current value through
        // the text interface.
        QAccessibleInterface *i = QAccessible::queryAccessibleInterface(d.ctl<QWidget>(c.control));
        QCOMPARE(i->text(QAccessible::Name), QString(c.control));
        QVERIFY(i->textInterface());
        QCOMPARE(i->textInterface()->text(0, i->textInterface()->characterCount()), QString(c.shown));
    }
    // A button works the other way round: its name is the caption and the control's name goes into
    // the description.
    QAccessibleInterface *b = QAccessible::queryAccessibleInterface(d.ctl<QWidget>("cmd_valsetfwd"));
    QCOMPARE(b->text(QAccessible::Name), QString("Set >>>"));
    QCOMPARE(b->text(QAccessible::Description), QString("cmd_valsetfwd"));
}

// The test class has Q_OBJECT in a .cpp file, so its generated moc code must be included at the
// end, after the class is known.
QTEST_MAIN(N750CompareTest)
#include "n750_compare_test.moc"
