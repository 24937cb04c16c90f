// The main window's menu items, the right button on the tree and the test
// frame's card-mode controls.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QSettings>
#include <QtTest>

#include "state/card_family.h"
#include "window_fixture.h"

using shell::app;
using shell::AppState;

namespace {

// What a precondition of a menu item asks of the state.
enum Cond {
    // Holds for versions 96 to 126 and for versions above 137, so 127 and 137 fail while 138
    // passes. It is worked out from the version number in holds() and has no flag of its own.
    KPrime,
    Scanned,
    CardsReady,
    K02W02,
    // The exact complement of K02W02, so a version in no known range, such as 0, passes it too.
    NotK02W02,
    HasL02,
    HasL01,
    AnyCard,
    V146,
    V115,
    N750Ready,
    N750Found,
    // Holds while the state flag named by Expected::flag is still clear, that is, while no window
    // that shares this flag is open. Of the conditions in the table, this is the one that refuses
    // without a message.
    FlagClear
};

// One menu item with the window it opens. The order of checks matters: the first one that fails
// decides the message, so swapping two entries changes what the test expects.
struct Expected {
    const char *item;
    const char *window;
    std::vector<std::pair<Cond, const char *>> checks; // refusal nullptr: nothing shown
    // Points to the state field that the item raises on opening, or is null when there is none. An
    // entry that lists FlagClear must also set this, because setState() can only make that
    // condition fail by raising this field.
    int16_t AppState::*flag = nullptr;
};

// Messages are compared for equality, so these texts have to match the shown ones character for
// character.
const char kOnlyK[] = "This option only for K01/K02/L01/L02/W02.";
const char kScan[] = "Please initial card and scan slave first.";

// The menu items that open a window, with their preconditions in order.
const std::vector<Expected> &expectedItems()
{
    // The position in this list is the row number handed from the _data slot to the test. Checks
    // are read left to right: for op_menu_fifo_mode at version 127 with nothing scanned, KPrime
    // fails first and kOnlyK is expected, not kScan. An empty list means that the item opens its
    // window in any state.
    static const std::vector<Expected> t = {
        {"manu_hw_device", "frmdefIDDlg", {{KPrime, kOnlyK}}},
        {"menu_hw_devicecompare", "frm_device_compare", {{Scanned, kScan}}},
        {"menu_device_status", "frm_NodeSpy", {{KPrime, kOnlyK}, {Scanned, kScan}}},
        {"op_menu_fifo_mode",
         "frm_fifomode",
         {{KPrime, kOnlyK}, {Scanned, kScan}, {FlagClear, nullptr}},
         &AppState::PlotWindowOpen},
        {"menu_op_AxisGroup",
         "frm_AxisGroup",
         {{KPrime, kOnlyK}, {Scanned, kScan}, {FlagClear, nullptr}},
         &AppState::GroupWindowOpen},
        {"menu_op_T2F_CC", "frm_T2FCC", {{Scanned, kScan}}},
        {"frmRVK_Compare_L02", "frm_L02_Compare", {{HasL02, "This option only for L02."}}},
        {"menu_op_Compare",
         "frm_compare",
         {{HasL01, "This option only for L01."}, {Scanned, kScan}, {FlagClear, nullptr}},
         &AppState::CompareWindowOpen},
        {"menu_op_int", "fr_int", {{KPrime, kOnlyK}, {CardsReady, kScan}}},
        {"menu_K02_HandWheel", "fr_K02_Handwheel", {{K02W02, "This option only for K02/W02"}}},
        {"menu_K02_GPIO", "frm_K02_GPIO", {{K02W02, "This option only for K02/W02"}}},
        {"menu_frm_GPIO", "frm_GPIO", {{NotK02W02, "This option only for K01/L01/L02"}}},
        {"menu_frm_MRAM", "frm_MRAM", {{AnyCard, "ExistedCards = 0"}}},
        {"QB7_H10G_10_Handwheel", "fr_QB7_H10G_10_Handwheel", {{V146, "Only Device QB7_H10G_10"}}},
        {"QB7_H10G_15_Handwheel", "fr_QB7_H10G_15_Handwheel", {{V115, "Only Device QB7_H10G_15"}}},
        {"QB7_E10G_10_GPIO", "frm_QB7_E10G_10_GPIO", {}},
        {"QB7_E12G_15_GPIO", "frm_QB7_E12G_15_GPIO", {}},
        {"menu_op_errorcode", "frm_ReCode", {}},
        {"menCmpN750",
         "frm_N750_Cmp_function",
         {{N750Ready, "Please initial N750 card"}, {N750Found, "No found N750 card."}}},
        {"menAxisPicN750",
         "frm_N750_AxisPic",
         {{N750Ready, "Please initial N750 card"}, {N750Found, "No found N750 card."}}},
        {"menAxisPicSpeedN750",
         "frm_N750_AxisPic2",
         {{N750Ready, "Please initial N750 card"}, {N750Found, "No found N750 card."}}},
        {"menu_op_DrawSpd", "frm_AxisPic2", {}},
        {"menu_op_Drawdata", "frm_AxisPic", {{Scanned, kScan}, {FlagClear, nullptr}}, &AppState::PlotWindowOpen},
        {"menu_op_HX", "fr_HXNodeCalculate", {}},
        {"manu_about", "frmAbout", {}},
    };
    return t;
}

// Mostly the edges of the ranges in holds(): 126/127 and 137/138 for KPrime, 110/111 and 142/143
// for K02W02, plus the single versions 115 and 146. Zero lies in no range. When a range in holds()
// moves, its new edges belong here as well.
const int kVersions[] = {0, 96, 110, 111, 115, 126, 127, 137, 138, 142, 143, 146};

// The state flags a precondition reads; the version comes apart.
constexpr Cond kFlags[] = {Scanned, CardsReady, HasL02, HasL01, AnyCard, N750Ready, N750Found, FlagClear};

// The test's own model of a precondition. Version conditions are computed from v and ignore off;
// the others hold unless they are listed in off. For example, version 138 meets both KPrime and
// K02W02, whereas 111 meets KPrime but not K02W02.
bool holds(Cond c, int v, const std::set<Cond> &off)
{
    switch (c) {
    case KPrime:
        return (v >= 96 && v <= 126) || v > 137;
    case K02W02:
        return (v >= 96 && v <= 110) || (v >= 138 && v <= 142);
    case NotK02W02:
        return !holds(K02W02, v, off);
    case V146:
        return v == 146;
    case V115:
        return v == 115;
    // Covers exactly the conditions in kFlags. A new version condition needs its own case above,
    // or it would count as a flag that holds.
    default:
        return !off.count(c);
    }
}

// The state for one case: every flag holds except those in off.
void setState(int version, const std::set<Cond> &off, int16_t AppState::*flag)
{
    // Writes each field that the preconditions depend on, so that a case takes nothing over from
    // the one before it. The values must agree with holds(), which predicts the outcome from the
    // same version and off set.
    AppState &s = app();
    auto f = [&](Cond c) { return off.count(c) ? shell::kFalse : shell::kTrue; };
    s.CurrentCardNo = 0;
    s.CurrentCardVersion = static_cast<int16_t>(version);
    s.SlavesScanned = f(Scanned);
    s.CardsReady = f(CardsReady);
    // All variants are zeroed first, so that only L02 and L01 can be present, each with one card.
    s.VariantCounts.fill(0);
    s.VariantCounts[state::L02] = off.count(HasL02) ? 0 : 1;
    s.VariantCounts[state::L01] = off.count(HasL01) ? 0 : 1;
    s.CardCount = off.count(AnyCard) ? 0 : 1;
    s.CardNoBySeq[0] = 0;
    s.N750Ready = f(N750Ready);
    s.N750CardCount = off.count(N750Found) ? 0 : 1;
    // The three window flags are cleared before one may be raised. FlagClear works the other way
    // round from the other conditions: listing it in off sets a flag to true, as if the window
    // were already open.
    s.PlotWindowOpen = s.GroupWindowOpen = s.CompareWindowOpen = shell::kFalse;
    if (flag && off.count(FlagClear))
        s.*flag = shell::kTrue;
}

// Finds the form that belongs to a window name in the table. The error code window has an accessor
// of its own; the rest are looked up by name in panels().
ui::Form *windowOf(const QString &kind)
{
    if (kind == "frm_ReCode")
        return &shell::motionErrors();
    return shell::panels().single(kind);
}

// QAction::trigger() does nothing on a disabled action, so without this a test would see a refusal
// that has nothing to do with the preconditions.
void enableAll(shell::MainWindow &w, const QStringList &items)
{
    for (const QString &i : items)
        w.menuItem(i)->setEnabled(true);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot with the suffix _data
// fills the rows for the slot of the same name, which then runs once for each row, so the two
// names must stay in step.
class MenusTest : public QObject {
    Q_OBJECT
  private slots:
    void windowItemsTestPreconditionsInOrder_data();
    void windowItemsTestPreconditionsInOrder();
    void windowsCarryTheirCaptions();
    void taskTimeItems();
    void checkItems();
    void deviceStatusSwitchesCardThroughItsFiles();
    void fifoModeAndDrawPosShareOneFlag();
    void rightButtonAsksBeforeResettingAlarms_data();
    void rightButtonAsksBeforeResettingAlarms();
    void busFileItemsUseTheDialogs();
    void secondCardFileItems();
    void testFrameAtVersion127();
    void testFrameRefusesTextThatIsNoNumber_data();
    void testFrameRefusesTextThatIsNoNumber();
    void testFrameDoubleClickAndPaneBorders();
};

void MenusTest::windowItemsTestPreconditionsInOrder_data()
{
    // Only the index travels through the row, since a column type must be known to Qt's meta-type
    // system. The row is named after the menu item, so one item can be run alone from the command
    // line.
    QTest::addColumn<int>("row");
    for (size_t i = 0; i < expectedItems().size(); ++i)
        QTest::newRow(expectedItems()[i].item) << static_cast<int>(i);
}

// Every item × every version × the flag sets (all hold, none holds, each
// one missing alone): the window opens exactly when every precondition
// holds; otherwise the first one that fails gives its message, or nothing.
void MenusTest::windowItemsTestPreconditionsInOrder()
{
    QFETCH(int, row);
    const Expected &e = expectedItems()[static_cast<size_t>(row)];
    WindowFixture f(bench({}));
    enableAll(*f.w, {e.item});
    // Ten sets in all: none off, all eight off, and each of the eight off alone. With the twelve
    // versions this gives 120 triggers for each item.
    std::vector<std::set<Cond>> flagSets = {{}, std::set<Cond>(std::begin(kFlags), std::end(kFlags))};
    for (Cond c : kFlags)
        flagSets.push_back({c});
    ui::Form *win = windowOf(e.window);
    QVERIFY(win);
    for (int v : kVersions) {
        for (const std::set<Cond> &off : flagSets) {
            // A window left open by the previous case would make isLoaded() true whatever the item
            // does. The unload has to come before setState(), because it clears the very flag that
            // setState() may raise for this case.
            if (win->isLoaded())
                win->unload();
            setState(v, off, e.flag);
            f.bench.clear();
            QString refusal;
            bool opens = true;
            // Repeats the rule of the table: the search stops at the first condition that fails,
            // so later failures do not change the expected message.
            for (auto [c, text] : e.checks) {
                if (!holds(c, v, off)) {
                    opens = false;
                    refusal = text ? QString(text) : QString();
                    break;
                }
            }
            // Read after setState(), so it is true in the cases where FlagClear is off. A refused
            // item must leave the flag at this value, and an item that opens must set it.
            const int16_t flagBefore = e.flag ? app().*e.flag : 0;
            f.w->menuItem(e.item)->trigger();
            const QString where = QString("%1 version %2, %3 flags off").arg(e.item).arg(v).arg(off.size());
            QVERIFY2(win->isLoaded() == opens, qPrintable(where));
            // An empty refusal stands for two outcomes, a window that opened and a silent refusal.
            // The isLoaded() check above tells them apart.
            QCOMPARE(f.bench.messages(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
            if (e.flag)
                QCOMPARE(app().*e.flag, opens ? shell::kTrue : flagBefore);
        }
    }
    if (e.flag) {
        // The window's unload clears the flag its item set.
        if (win->isLoaded())
            win->unload();
        // Version 100 lies in the KPrime range and no flag is off, so each item that has a flag
        // passes its checks here.
        setState(100, {}, e.flag);
        f.w->menuItem(e.item)->trigger();
        QVERIFY(win->isLoaded());
        QCOMPARE(app().*e.flag, shell::kTrue);
        win->unload();
        QCOMPARE(app().*e.flag, shell::kFalse);
    }
}

void MenusTest::windowsCarryTheirCaptions()
{
    // The forms are fetched directly, without a menu item, so no card state has to be prepared.
    WindowFixture f(bench({}));
    const std::pair<const char *, const char *> captions[] = {{"frm_NodeSpy", "NodeSpy"},
                                                              {"fr_int", "Interrupt Factor"},
                                                              {"frm_fifomode", "frm_fifomode"},
                                                              {"fr_HXNodeCalculate", "HX Node Calculate"},
                                                              {"frm_AxisPic", "AxisData"},
                                                              {"frm_AxisPic2", "AxisData"},
                                                              {"frm_AxisGroup", "AxisGroup"},
                                                              {"frm_MRAM", "MRAM ( Only QC7/QB7 )"},
                                                              {"frmdefIDDlg", "Config Slave Information"},
                                                              {"frm_device_compare", "Device Compare"},
                                                              {"frm_N750_AxisPic2", "PCI-N750_Speed_Curve"}};
    for (auto [kind, caption] : captions)
        QCOMPARE(shell::panels().single(kind)->caption(), QString(caption));
}

void MenusTest::taskTimeItems()
{
    WindowFixture f(bench({motionCard(0, 100, R"([{"node": 1, "kind": "T2"}])")}));
    // The scan works on the cards that the search found, so this order is needed to get entries in
    // the tree.
    f.w->searchCard();
    f.w->scanSlave();
    const QStringList items = {"manu_hw_TaskTime_1ms", "manu_hw_TaskTime_15ms", "manu_hw_TaskTime_2ms",
                               "manu_hw_TaskTime_4ms"};
    // Reads the four check marks in the order of items. The item names differ from the times on
    // the labels, as in 4ms for "2ms", so compare by position and not by the number in the name.
    auto marks = [&] {
        QList<bool> m;
        for (const QString &i : items)
            m << f.w->menuItem(i)->isChecked();
        return m;
    };
    const int entries = f.w->tree()->topLevelItemCount();
    QVERIFY(entries > 0);
    // Enabled by hand so that its state can show something: a changed task time code must disable
    // this button again, while choosing the current code must leave it enabled.
    f.w->toolButton(2)->setEnabled(true);
    f.w->menuItem("manu_hw_TaskTime_4ms")->trigger(); // "2ms": code 8, the tree stays
    QCOMPARE(marks(), (QList<bool>{false, false, false, true}));
    QCOMPARE(app().TaskTimeCode, int16_t(8));
    QCOMPARE(f.w->tree()->topLevelItemCount(), entries);
    // The node table is emptied even though the tree keeps its entries, so a filled tree alone
    // does not prove that scan results are present.
    QCOMPARE(app().NodeTable[0][0], 0);
    QVERIFY(!f.w->toolButton(2)->isEnabled());

    f.w->menuItem("manu_hw_TaskTime_2ms")->trigger(); // "1.5ms": code 4, the tree goes
    QCOMPARE(marks(), (QList<bool>{false, false, true, false}));
    QCOMPARE(app().TaskTimeCode, int16_t(4));
    QCOMPARE(f.w->tree()->topLevelItemCount(), 0);

    // Chosen again: the code is already 4, nothing changes but the marks.
    f.w->scanSlave();
    f.w->toolButton(2)->setEnabled(true);
    // The new scan has filled the table again. A mask other than zero is needed here, or the later
    // comparison would also pass on a table that had been cleared.
    const int32_t mask = app().NodeTable[0][0];
    QVERIFY(mask != 0);
    f.w->menuItem("manu_hw_TaskTime_2ms")->trigger();
    QVERIFY(f.w->tree()->topLevelItemCount() > 0);
    QCOMPARE(app().NodeTable[0][0], mask);
    QVERIFY(f.w->toolButton(2)->isEnabled());
    QCOMPARE(marks(), (QList<bool>{false, false, true, false}));

    f.w->menuItem("manu_hw_TaskTime_1ms")->trigger(); // "0.5ms" only moves the mark
    QCOMPARE(marks(), (QList<bool>{true, false, false, false}));
    QCOMPARE(app().TaskTimeCode, int16_t(4));
    QVERIFY(f.w->tree()->topLevelItemCount() > 0);
}

void MenusTest::checkItems()
{
    WindowFixture f(bench({}));
    const QStringList items = {"manu_hw_innerIPO", "manu_hw_fr_protocal", "manu_hw_bufferstyle", "manu_hw_CMP"};
    enableAll(*f.w, items);
    for (const QString &i : items) {
        QAction *a = f.w->menuItem(i);
        // Three of the items turn their check mark on and off with each trigger; manu_hw_CMP stays
        // unchecked both times.
        const bool toggles = i != "manu_hw_CMP";
        a->trigger();
        QCOMPARE(a->isChecked(), toggles);
        a->trigger();
        QCOMPARE(a->isChecked(), false);
    }
    // Checked after all eight triggers: none of these items may reach the card library.
    QVERIFY(f.bench.calls().isEmpty());
}

// "Device Status" with card 0 current switches to the first card in sequence
// order, saving card 0's tables to its own file and loading card 2's.
void MenusTest::deviceStatusSwitchesCardThroughItsFiles()
{
    // Card 2 is listed before card 0, so the first card in sequence order is not the one with the
    // lowest number. This lets the test tell the two orders apart.
    WindowFixture f(bench(
        {motionCard(2, 100, R"([{"node": 1, "kind": "T2"}])"), motionCard(0, 100, R"([{"node": 1, "kind": "T2"}])")}));
    f.w->searchCard();
    QCOMPARE(app().CurrentCardNo, int16_t(2));
    // Written while card 2 is current and saved at once, so 222 ends up in card 2's file before
    // the switch to card 0.
    shell::busConfig().PtpDistance[1] = 222;
    f.w->saveAutoBusConfig();
    f.w->scanSlave();
    f.click("PCI-RVK-K01 CardID 0");
    QCOMPARE(app().CurrentCardNo, int16_t(0));
    // Left in memory only. The value can reach card 0's file just through the save that Device
    // Status makes when it switches cards.
    shell::busConfig().PtpDistance[1] = 111; // card 0's own value
    f.w->menuItem("menu_device_status")->trigger();
    QVERIFY(shell::panels().single("frm_NodeSpy")->isLoaded());
    QCOMPARE(app().CurrentCardNo, int16_t(2));
    QCOMPARE(app().CurrentCardVersion, int16_t(100));
    QCOMPARE(app().W01Mode, shell::kFalse);
    QCOMPARE(shell::busConfig().PtpDistance[1], 222); // card 2's tables are loaded
    f.w->resetAllCards();                             // saves the current card's file
    // Reads both files back from disk. A switch that loaded before saving, or saved under the new
    // card's name, would lose 111 or overwrite 222.
    for (auto [card, value] : {std::pair{0, 111}, std::pair{2, 222}}) {
        quillon::config::BusConfig c;
        QVERIFY(quillon::config::ReadBusConfig(c, shell::autoBusFileName(card).toStdString()));
        QCOMPARE(c.PtpDistance[1], value);
    }
}

void MenusTest::fifoModeAndDrawPosShareOneFlag()
{
    WindowFixture f(bench({}));
    enableAll(*f.w, {"op_menu_fifo_mode", "menu_op_Drawdata"});
    // The bench has no cards, so the state that both items ask for is set by hand: version 100
    // meets KPrime, and the slaves count as scanned.
    app().CurrentCardVersion = 100;
    app().SlavesScanned = shell::kTrue;
    ui::Form *fifo = shell::panels().single("frm_fifomode");
    ui::Form *plot = shell::panels().single("frm_AxisPic");
    f.w->menuItem("op_menu_fifo_mode")->trigger();
    QVERIFY(fifo->isLoaded());
    QCOMPARE(fifo->caption(), QString("frm_fifomode"));
    // The FIFO window holds PlotWindowOpen, so the plot is refused. Unloading the FIFO window
    // releases the flag, and the same refusal is then tested the other way round.
    f.w->menuItem("menu_op_Drawdata")->trigger();
    QVERIFY(!plot->isLoaded());
    fifo->unload();
    QCOMPARE(app().PlotWindowOpen, shell::kFalse);
    f.w->menuItem("menu_op_Drawdata")->trigger();
    QVERIFY(plot->isLoaded());
    QCOMPARE(plot->caption(), QString("AxisData"));
    f.w->menuItem("op_menu_fifo_mode")->trigger();
    QVERIFY(!fifo->isLoaded());
    QVERIFY(f.bench.messages().isEmpty());
    plot->unload();
    QCOMPARE(app().PlotWindowOpen, shell::kFalse);
}

void MenusTest::rightButtonAsksBeforeResettingAlarms_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("resets");
    QTest::newRow("OK") << true << 1;
    QTest::newRow("Cancel") << false << 0;
}

void MenusTest::rightButtonAsksBeforeResettingAlarms()
{
    QFETCH(bool, ok);
    QFETCH(int, resets);
    WindowFixture f(bench({motionCard(0, 100, R"([{"node": 1, "kind": "T2"}])")}));
    f.w->searchCard();
    f.w->scanSlave();
    // Shown so that the tree has a visible viewport to receive the press. The bench is cleared
    // afterwards, which keeps calls made by the search and the scan out of the counts.
    f.w->show();
    f.bench.clear();
    // The reply has to be queued before the press, because the question is asked and answered
    // while the press is being handled.
    f.bench.dialogs().answers = {ok};
    QTest::mousePress(f.w->tree()->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(f.bench.dialogs().entries.size(), 1);
    QCOMPARE(f.bench.dialogs().entries[0].kind, QString("question"));
    QCOMPARE(f.bench.dialogs().entries[0].text, QString("Reset Servo Alm All CardNo: 0"));
    QCOMPARE(f.bench.callsOf("_RVK_01_set_ralm_servo_all").size(), resets);
    // A left press asks nothing.
    QTest::mousePress(f.w->tree()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    // The entries add up over the test, so a count that is still 1 means that the left press added
    // none.
    QCOMPARE(f.bench.dialogs().entries.size(), 1);
}

void MenusTest::busFileItemsUseTheDialogs()
{
    WindowFixture f(bench({motionCard(0, 100)}));
    f.w->searchCard();
    const QString path = f.bench.workDir() + "/mine.cfg";
    f.bench.clear();
    // File names are handed out in order, one for each dialog. The empty name plays a cancelled
    // dialog, so the first save writes nothing and the second one uses path.
    f.bench.dialogs().files = {QString(), path};
    f.w->menuItem("menuFile_Saveconfig")->trigger(); // cancelled
    QVERIFY(!QFileInfo::exists(path));
    shell::busConfig().PtpDistance[3] = 77;
    f.w->menuItem("menuFile_Saveconfig")->trigger();
    QCOMPARE(QFileInfo(path).size(), qint64(1695214));
    // Resets the value to 0 in memory, so that the 77 found after loading can only come from the
    // file.
    f.w->menuItem("menuFile_loaddefault")->trigger();
    QCOMPARE(shell::busConfig().PtpDistance[3], 0);
    f.bench.dialogs().files = {path};
    f.w->menuItem("menuFile_loadconfig")->trigger();
    QCOMPARE(shell::busConfig().PtpDistance[3], 77);
    QVERIFY(f.bench.messages().isEmpty());
}

void MenusTest::secondCardFileItems()
{
    WindowFixture f(bench({}, {R"({"card_no": 0, "version": 300})"}));
    f.w->searchCard();
    const QString path = f.bench.workDir() + "/n750.cfg";
    f.bench.clear();
    // As with the bus file, the first dialog is cancelled and the second one returns the path.
    f.bench.dialogs().files = {QString(), path};
    f.w->menuItem("menuFile_SaveconfigN750")->trigger(); // cancelled: nothing at all
    QVERIFY(f.bench.messages().isEmpty());
    f.w->menuItem("menuFile_SaveconfigN750")->trigger();
    QCOMPARE(QSettings("PLVQ", "PLVQ").value("RecentFilePaths/0").toString(), path);
    QCOMPARE(QFileInfo(path).size(), qint64(7392));
    QVERIFY(f.bench.messages().isEmpty());
    // The File menu keeps its own recent path; the automatic file's stays.
    const QString automatic = QSettings("Quillon", "Quillon").value("RecentFilePathsN750/0").toString();
    QVERIFY(automatic.endsWith("auto_save_N750.cfg"));
    // Blanked because the save has already stored the same path. Otherwise the check after the
    // load would pass even if loading recorded nothing.
    QSettings("PLVQ", "PLVQ").setValue("RecentFilePaths/0", QString());
    f.bench.dialogs().files = {path};
    f.w->menuItem("menuFile_loadconfigN750")->trigger();
    QVERIFY(f.bench.messages().isEmpty());
    QCOMPARE(QSettings("PLVQ", "PLVQ").value("RecentFilePaths/0").toString(), path);
    QCOMPARE(QSettings("Quillon", "Quillon").value("RecentFilePathsN750/0").toString(), automatic);

    // A save that cannot be written says so and claims nothing.
    const QString folder = f.bench.workDir() + "/a-folder.cfg";
    // A folder that already has the chosen name cannot be opened as a file for writing, which
    // forces the save to fail.
    QVERIFY(QDir().mkpath(folder));
    f.bench.dialogs().files = {folder};
    f.w->menuItem("menuFile_SaveconfigN750")->trigger();
    QCOMPARE(f.bench.messages(), QStringList{"Error Saving Config!! File Name:" + folder});
    f.bench.clear();
    f.bench.dialogs().files = {f.bench.workDir() + "/missing.cfg"};
    f.w->menuItem("menuFile_loadconfigN750")->trigger();
    // One failed load gives three messages, and the comparison fixes their order as well as their
    // text.
    QCOMPARE(f.bench.messages(), (QStringList{"N750 Cfg File Version Error", "loading error", "File Loading Error!!"}));
}

void MenusTest::testFrameAtVersion127()
{
    WindowFixture f(bench({motionCard(0, 127)}));
    f.w->searchCard();
    // 127 is the first version past the lower KPrime range, which ends at 126. The mode boxes
    // still work here, while the two controls that ask for KPrime refuse.
    app().CurrentCardVersion = 127;
    f.bench.clear();
    QWidget *fr = f.w->testFrame();
    // Family K takes the three mode boxes ...
    fr->findChild<QCheckBox *>("ck_4ms")->setChecked(true);
    fr->findChild<QCheckBox *>("ck_switch")->setChecked(true);
    fr->findChild<QCheckBox *>("ck_sl")->setChecked(true);
    fr->findChild<QCheckBox *>("ck_sl")->setChecked(false); // clearing "slow" calls nothing
    // One call for each box. The count for ck_sl would be 2 if clearing it called the library as
    // well.
    QCOMPARE(f.bench.callsOf("_RVK_01_enable_axis_mode").size(), 1);
    QCOMPARE(f.bench.callsOf("_RVK_01_enable_switch_buffer").size(), 1);
    QCOMPARE(f.bench.callsOf("_RVK_01_set_mc_fifo_mode").size(), 1);
    QVERIFY(f.bench.messages().isEmpty());
    // ... family K' refuses "Func T" and "6 Axis" at 127.
    fr->findChild<QPushButton *>("cmd_time")->click();
    fr->findChild<QCheckBox *>("ck6x")->setChecked(true);
    QCOMPARE(f.bench.messages(), QStringList(2, kOnlyK));
    QVERIFY(f.bench.callsOf("_RVK_01_set_function_time").isEmpty());
    QVERIFY(f.bench.callsOf("_RVK_01_enable_6x_mode").isEmpty());
    // One version lower the same button is accepted, which pins the limit between 126 and 127.
    app().CurrentCardVersion = 126;
    f.bench.clear();
    fr->findChild<QPushButton *>("cmd_time")->click();
    QCOMPARE(f.bench.callsOf("_RVK_01_set_function_time").size(), 1);
    QVERIFY(f.bench.callsOf("_RVK_01_set_function_time")[0].contains("1000"));
}

void MenusTest::testFrameRefusesTextThatIsNoNumber_data()
{
    QTest::addColumn<QString>("timesh");
    QTest::addColumn<QString>("ddaen");
    QTest::addColumn<bool>("ok");
    // A negative time is a valid number, so only the form and the range of the text are tested,
    // not its sign.
    QTest::newRow("numbers") << "-5"
                             << "3" << true;
    QTest::newRow("letters") << "12abc"
                             << "x" << false;
    // The second field holds letters because the test expects both controls to be refused in a
    // failing row; the decimals matter for the time alone.
    QTest::newRow("a time with decimals") << "1.5"
                                          << "x" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
    // Each value is one above the largest that fits: 2147483647 for a 32-bit time and 32767 for a
    // 16-bit DDA value.
    QTest::newRow("out of range") << "2147483648"
                                  << "32768" << false;
}

// Text that is no whole number of the call's width gets a message and no
// call; "DDA" goes back unticked without calling.
void MenusTest::testFrameRefusesTextThatIsNoNumber()
{
    QFETCH(QString, timesh);
    QFETCH(QString, ddaen);
    QFETCH(bool, ok);
    WindowFixture f(bench({motionCard(0, 100)}));
    f.w->searchCard();
    app().CurrentCardVersion = 100;
    QWidget *fr = f.w->testFrame();
    fr->findChild<QLineEdit *>("txt_timesh")->setText(timesh);
    fr->findChild<QLineEdit *>("txt_ddaen")->setText(ddaen);
    // Cleared after the fields are filled, so that only the click and the tick below are counted.
    f.bench.clear();
    fr->findChild<QPushButton *>("cmd_time")->click();
    auto *dda = fr->findChild<QCheckBox *>("ck_dda_enable");
    dda->setChecked(true);
    QCOMPARE(f.bench.callsOf("_RVK_01_set_function_time").size(), ok ? 1 : 0);
    QCOMPARE(f.bench.callsOf("_RVK_01_enable_dda_mode").size(), ok ? 1 : 0);
    // Two messages when refused, one from the button and one from the check box.
    QCOMPARE(f.bench.messages().size(), ok ? 0 : 2);
    if (!ok)
        QCOMPARE(f.bench.messages()[0], QString("Input Error!"));
    // The box was ticked just above, so finding it clear means that the refusal took the tick
    // back.
    QCOMPARE(dda->isChecked(), ok);
    if (ok) {
        QVERIFY(f.bench.callsOf("_RVK_01_set_function_time")[0].contains("-5"));
        QVERIFY(f.bench.callsOf("_RVK_01_enable_dda_mode")[0].contains("3"));
    }
}

void MenusTest::testFrameDoubleClickAndPaneBorders()
{
    WindowFixture f(bench({motionCard(0, 100)}));
    f.w->searchCard();
    f.w->show();
    QWidget *fr = f.w->testFrame();
    QTest::mouseDClick(f.w->findChild<QToolBar *>("Toolbar1"), Qt::LeftButton);
    QVERIFY(fr->isVisible());
    // DDA jog "+" with the frame's DDA on moves every target on each poll.
    fr->findChild<QCheckBox *>("ck_dda_enable")->setChecked(true);
    fr->findChild<QRadioButton *>("op1_0")->setChecked(true);
    // A single poll is enough to bring this target to 10000, with the tick and the radio button
    // both set beforehand.
    f.w->pollStatus();
    QCOMPARE(f.w->ddaTargets()[11], 10000);
    // The point (2, 2) is near the corner of the frame, so the double click goes to the frame
    // itself and not to a control on it. It must set all targets back to 0.
    QTest::mouseDClick(fr, Qt::LeftButton, {}, QPoint(2, 2));
    for (int32_t t : f.w->ddaTargets())
        QCOMPARE(t, 0);
    for (const char *name : {"txt_timesh", "txt_ddaen", "lb_dda_cnt", "lb_tpos", "txt_Time"})
        QCOMPARE(fr->findChild<QWidget *>(name)->accessibleName(), QString(name));
    // The border is there only while the button is held: the press draws a box and the release
    // removes it.
    for (const char *name : {"lblXTop", "lblXBot", "lblMin"}) {
        auto *l = f.w->findChild<QLabel *>(name);
        QTest::mousePress(l, Qt::LeftButton);
        QCOMPARE(l->frameShape(), QFrame::Box);
        QTest::mouseRelease(l, Qt::LeftButton);
        QCOMPARE(l->frameShape(), QFrame::NoFrame);
    }
}

// Supplies main() with an application object, which the widgets need. The moc file has to be
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(MenusTest)
#include "menus_test.moc"
