// The second card's interrupt dialog against the bench on a manual clock:
// the grid filled from the factor words without sending them, the row and
// column "Select All" / "Clear All" keeping the bits above 4, a word beyond
// 16 bits, "Apply to all" over two cards, and a "Normal Stop" interrupt that
// reaches the display's callback count.
#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QComboBox>
#include <QtTest>
#include <array>

#include "panels/secondcard/n750_display.h"
#include "panels/secondcard/n750_interrupt_dialog.h"
#include "state/n750_tables.h"
#include "ui/controls.h"
#include "window_fixture.h"
#include "window_helpers.h"

using panels::secondcard::N750Display;
using shell::app;
using Words = std::array<int, 4>;
// Makes the array usable as a column type in addColumn and QFETCH. It has to stand outside any
// namespace, and the alias is needed because the comma in std::array<int, 4> would split the
// macro's argument.
Q_DECLARE_METATYPE(Words)

namespace {

// The interrupt dialog of card 0, opened from its display with the given
// factor words of the card's four axes in the table.
struct InterruptDialog {
    WindowFixture f{twoSecondCards()};
    N750Display *display = nullptr;
    ui::Form *d = nullptr;

    // Writes the words after the display is open and before the dialog loads, so the load fills
    // the grid from them. Card 0 owns entries 0 to 3. A test that needs entries 4 to 7 sets them
    // itself.
    explicit InterruptDialog(const Words &words = {})
    {
        f.w->searchCard();
        display = openN750Display(f, 0);
        for (size_t a = 0; a < 4; ++a)
            state::n750Config().N750IntFactor[a] = words[a];
        // Cleared before the click, so the calls made while the dialog loads remain in the log for
        // the load test.
        f.bench.clear();
        display->ctl<QPushButton>("Command10")->click();
        d = shell::panels().form("frm_N750_Config_Interrupt", 0);
    }
    template <class T> T *ctl(const QString &name) const { return mustHave<T>(d, name); }
    // The boxes are numbered row by row, four axes to a row: row 2, axis 1 is Check1_9. The row is
    // also the bit number in the axis's factor word.
    QCheckBox *box(int row, int axis) const { return ctl<QCheckBox>(ui::arrayName("Check1", row * 4 + axis)); }
    QStringList callsOf(const QString &routine) const { return withoutStatus(f.bench.callsOf(routine)); }
};

// The 16-bit parameter narrows a longer word as the card call does, so 0x18001 is expected as
// -32767.
QString factorCall(int card, int axis, int16_t word)
{
    return QString("_n750_set_int_factor(CardNo=%1, AxisNo=%2, Factor=%3)").arg(card).arg(axis).arg(word);
}

} // namespace

class N750InterruptTest : public QObject {
    Q_OBJECT
  private slots:
    void loadFillsTheGridAndEnablesTheAxes();
    void buttonsAndBoxesSetTheirBits_data();
    void buttonsAndBoxesSetTheirBits();
    void applyToAllProgramsEveryOpenedCard();
    void normalStopRaisesTheCallbackCount();
    void accessibleNames();
};

void N750InterruptTest::loadFillsTheGridAndEnablesTheAxes()
{
    // In 0x115 bits 0, 2 and 4 tick rows 0, 2 and 4, while bit 8 has no row. 0x7FFF0 ticks only
    // row 4 and is wider than 16 bits.
    InterruptDialog t({0x115, 0, 0x1F, 0x7FFF0});
    QCOMPARE(t.d->caption(), QString("PCI- N750 Card No: 0 Interrupt Configuration"));
    const char *const rows[] = {"Normal Stop", "Next Command Continued", "Acceleration End", "Deceleration Start",
                                "Home Mode Finish"};
    for (int r = 0; r < 5; ++r)
        QCOMPARE(t.ctl<QLabel>(ui::arrayName("Label1", r))->text(), QString(rows[r]));
    for (int a = 0; a < 4; ++a)
        QCOMPARE(t.ctl<QLineEdit>(ui::arrayName("Text2", a))->text(), "Axis " + QString::number(a));
    const Words words{0x115, 0, 0x1F, 0x7FFF0};
    for (int a = 0; a < 4; ++a)
        for (int r = 0; r < 5; ++r)
            QCOMPARE(t.box(r, a)->isChecked(), bool((words[size_t(a)] >> r) & 1));
    // Filling the grid sends no factor; the four axes' interrupts are enabled.
    QVERIFY(t.callsOf("_n750_set_int_factor").isEmpty());
    QCOMPARE(t.callsOf("_n750_int_enable"),
             (QStringList{"_n750_int_enable(CardNo=0, AxisNo=0)", "_n750_int_enable(CardNo=0, AxisNo=1)",
                          "_n750_int_enable(CardNo=0, AxisNo=2)", "_n750_int_enable(CardNo=0, AxisNo=3)"}));
    // Ticking boxes during the fill must not write back to the table. A word rebuilt from the five
    // rows would lose its higher bits, turning 0x115 into 0x15.
    for (size_t a = 0; a < 4; ++a)
        QCOMPARE(state::n750Config().N750IntFactor[a], words[a]);
    // An activation refills the grid from the table, again without sending.
    state::n750Config().N750IntFactor[1] = 0x8;
    // 0x8 is bit 3, so row 3 of axis 1 must be ticked after the activation.
    t.d->activate();
    QVERIFY(t.box(3, 1)->isChecked());
    QVERIFY(t.callsOf("_n750_set_int_factor").isEmpty());
}

void N750InterruptTest::buttonsAndBoxesSetTheirBits_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<Words>("before");
    QTest::addColumn<Words>("after");
    QTest::addColumn<QStringList>("calls");
    // Each box that changes sends the word as it stands by then. From 0x122 the rows add 1, 4, 8
    // and 0x10. Row 1 is already set and sends nothing, which leaves four calls for five rows.
    QTest::newRow("column 2 Select All keeps bits above 4")
        << "Command5_2" << Words{0, 0, 0x122, 0} << Words{0, 0, 0x13F, 0}
        << QStringList{factorCall(0, 2, 0x123), factorCall(0, 2, 0x127), factorCall(0, 2, 0x12F),
                       factorCall(0, 2, 0x13F)};
    // 0x1E5 has only rows 0 and 2 set, so two calls go out: 0x1E4 and then 0x1E0.
    QTest::newRow("column 1 Clear All") << "Command4_1" << Words{0x1F, 0x1E5, 0, 0} << Words{0x1F, 0x1E0, 0, 0}
                                        << QStringList{factorCall(0, 1, 0x1E4), factorCall(0, 1, 0x1E0)};
    // A row button goes through the axes in order. Axis 1 already has bit 3 and is skipped, and
    // axis 2 keeps its bit 6 in 0x48.
    QTest::newRow("row 3 Select All") << "Command7_3" << Words{0, 0x8, 0x40, 0x7} << Words{0x8, 0x8, 0x48, 0xF}
                                      << QStringList{factorCall(0, 0, 0x8), factorCall(0, 2, 0x48),
                                                     factorCall(0, 3, 0xF)};
    QTest::newRow("row 0 Clear All") << "Command6_0" << Words{1, 3, 2, 0x21} << Words{0, 2, 2, 0x20}
                                     << QStringList{factorCall(0, 0, 0), factorCall(0, 1, 2), factorCall(0, 3, 0x20)};
    // Box 9 is row 2 of axis 1, so its bit value is 4. Box 19 in the next row is row 4 of axis 3,
    // and removing 0x10 from 0x1F leaves 0xF.
    QTest::newRow("a box ticked") << "Check1_9" << Words{0, 0, 0, 0} << Words{0, 4, 0, 0}
                                  << QStringList{factorCall(0, 1, 4)};
    QTest::newRow("a box unticked") << "Check1_19" << Words{0, 0, 0, 0x1F} << Words{0, 0, 0, 0xF}
                                    << QStringList{factorCall(0, 3, 0xF)};
    // A word beyond 16 bits (from a file) keeps them; the card gets the low 16.
    QTest::newRow("a word beyond 16 bits")
        << "Check1_0" << Words{0x18000, 0, 0, 0} << Words{0x18001, 0, 0, 0} << QStringList{factorCall(0, 0, -32767)};
}

void N750InterruptTest::buttonsAndBoxesSetTheirBits()
{
    QFETCH(QString, control);
    QFETCH(Words, before);
    QFETCH(Words, after);
    QFETCH(QStringList, calls);
    InterruptDialog t(before);
    t.f.bench.clear();
    t.ctl<QAbstractButton>(control)->click();
    for (size_t a = 0; a < 4; ++a)
        QCOMPARE(state::n750Config().N750IntFactor[a], after[a]);
    QCOMPARE(t.callsOf("_n750_set_int_factor"), calls);
    // The grid is compared in full, so boxes outside the clicked row or column are checked too.
    for (int a = 0; a < 4; ++a)
        for (int r = 0; r < 5; ++r)
            QCOMPARE(t.box(r, a)->isChecked(), bool((after[size_t(a)] >> r) & 1));
}

void N750InterruptTest::applyToAllProgramsEveryOpenedCard()
{
    InterruptDialog t({0x1, 0x2, 0x10, 0x1F});
    auto &factor = state::n750Config().N750IntFactor;
    // Gives card 1 words that differ from card 0's, so a copy that did not happen would be
    // noticed.
    for (size_t a = 4; a < 8; ++a)
        factor[a] = 0x8;
    t.f.bench.clear();
    t.ctl<QPushButton>("Command8")->click();
    QStringList expected;
    for (int card : {0, 1}) {
        // arg() replaces both %1 marks, so the sequence number and the card number handed back are
        // the same here. Each card is looked up first and then receives its four words, card 0
        // included.
        expected << QString("_n750_get_cardno(SeqNo=%1, CardNo=>%1)").arg(card);
        for (int a = 0; a < 4; ++a)
            expected << factorCall(card, a, static_cast<int16_t>(factor[size_t(a)]));
    }
    const QStringList got = withoutStatus(t.f.bench.calls());
    QCOMPARE(got, expected);
    // The copy must reach the table as well as the card, axis by axis: entry 4 takes entry 0,
    // entry 7 takes entry 3.
    for (size_t a = 0; a < 4; ++a)
        QCOMPARE(factor[a + 4], factor[a]);
}

void N750InterruptTest::normalStopRaisesTheCallbackCount()
{
    InterruptDialog t;
    t.box(0, 0)->click(); // "Normal Stop" for axis 0
    auto *display = t.display;
    display->ctl<QComboBox>("cbSlave_0")->setCurrentIndex(0);
    display->ctl<QLineEdit>("txtdistx1")->setText("1000");
    display->ctl<QLineEdit>("txMaxVel")->setText("20000");
    display->ctl<QPushButton>("cmdplus")->click();
    t.f.bench.control({"advance", "300ms"});
    // The count is raised through the interrupt callback and may not be there when advance
    // returns, so it is polled for up to five seconds.
    QTRY_COMPARE_WITH_TIMEOUT(app().AxisIntEvents[0].load(), 1, 5000);
    // Axis 1 has no factor bit: its move raises nothing.
    display->ctl<QComboBox>("cbSlave_0")->setCurrentIndex(1);
    display->ctl<QPushButton>("cmdplus")->click();
    t.f.bench.control({"advance", "300ms"});
    // An event that must not come cannot be polled for. The wait runs the event loop for a moment,
    // so a wrong callback would have time to be counted.
    QTest::qWait(50);
    QCOMPARE(app().AxisIntEvents[1].load(), 0);
    // Axis 0 must still stand at 1, so the second move was not counted for the wrong axis.
    QCOMPARE(app().AxisIntEvents[0].load(), 1);
}

void N750InterruptTest::accessibleNames()
{
    InterruptDialog t({0, 0, 0x4, 0});
    struct Case {
        const char *control, *name, *description;
    };
    // A grid box has no text of its own and is named by its control, so the description gives row
    // and axis: Check1_10 is row 2, axis 2. A null description is not checked.
    for (const Case &c :
         {Case{"Command5_2", "Select All", "Command5_2"}, Case{"Command4_0", "Clear All", "Command4_0"},
          Case{"Command7_4", "Select All", "Command7_4"}, Case{"Command6_1", "Clear All", "Command6_1"},
          Case{"Command8", "Apply to all", "Command8"}, Case{"Check1_10", "Check1_10", "Acceleration End, Axis 2"},
          Case{"Check1_19", "Check1_19", "Home Mode Finish, Axis 3"}, Case{"Text2_3", "Text2_3", nullptr}}) {
        QAccessibleInterface *i = QAccessible::queryAccessibleInterface(t.ctl<QWidget>(c.control));
        QCOMPARE(i->text(QAccessible::Name), QString(c.name));
        if (c.description)
            QCOMPARE(i->text(QAccessible::Description), QString(c.description));
    }
    // The word 0x4 of axis 2 has only bit 2 set, which is row 2.
    QVERIFY(QAccessible::queryAccessibleInterface(t.box(2, 2))->state().checked);
}

QTEST_MAIN(N750InterruptTest)
#include "n750_interrupt_test.moc"
