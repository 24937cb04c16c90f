// The menu items of the main window: each tests its preconditions in order,
// refuses with its message, then acts. Items that open a window share one
// table; the file, task-time and check items have handlers of their own.
#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QTreeWidget>

#include "bus_files.h"
#include "cardlib_calls.h"
#include "main_window.h"
#include "state/card_family.h"
#include "ui/dialogs.h"
#include "ui/numtext.h"

namespace shell {

namespace {

// Refusal texts shared by several entries of windowItems() and, for the first two, by the
// menu_device_status handler, so a change of wording reaches all of them.
const char kOnlyK[] = "This option only for K01/K02/L01/L02/W02.";
const char kScanFirst[] = "Please initial card and scan slave first.";
const char kBusFilter[] = "PCI-RVK Morvane Bus Configuration File (*.cfg)|*.cfg";
const char kN750Filter[] = "N750 Configuration File (*.cfg)|*.cfg";

// One precondition: what must hold, and the refusal (nullptr: refused silently).
struct Check {
    // A plain function pointer, so a check takes no arguments and reads the app state afresh each
    // time the item is triggered.
    bool (*holds)();
    const char *refusal;
};

bool kPrime()
{
    return familyKPrime(app().CurrentCardVersion);
}
bool scanned()
{
    return app().SlavesScanned != 0;
}
bool cardsReady()
{
    return app().CardsReady != 0;
}
bool k02Range()
{
    // Two separate bands, both ends included: 96, 110, 138 and 142 pass, while 95, 111 and 137 do
    // not.
    const int v = app().CurrentCardVersion;
    return (v >= 96 && v <= 110) || (v >= 138 && v <= 142);
}
bool notK02Range()
{
    // The plain complement of the two bands, so any other version passes, 115 and 146 among them.
    return !k02Range();
}
bool hasL02()
{
    // Looks at the count of this variant and not at CurrentCardVersion, so the item can open while
    // a card of another kind is the current one. hasL01() works the same way.
    return app().VariantCounts[L02] > 0;
}
bool hasL01()
{
    return app().VariantCounts[L01] > 0;
}
bool anyCard()
{
    return app().CardCount > 0;
}
bool qb7H10G10()
{
    return app().CurrentCardVersion == 146;
}
bool qb7H10G15()
{
    return app().CurrentCardVersion == 115;
}
bool n750Ready()
{
    return app().N750Ready != 0;
}
bool n750Found()
{
    return app().N750CardCount > 0;
}
bool plotClosed()
{
    // The FIFO mode window and the axis data window share this flag, so while either is open the
    // menu entries of both are refused.
    return app().PlotWindowOpen == 0;
}
bool groupClosed()
{
    return app().GroupWindowOpen == 0;
}
bool compareClosed()
{
    return app().CompareWindowOpen == 0;
}

// A menu item that opens a window: its preconditions in order of test, and
// the single-instance flag it sets (the window clears it on unload).
struct WindowItem {
    // Key into menuItems_; the entry is wired to its handler through this name.
    const char *item;
    // Window kind as the panel registry spells it. Each kind used in the table is registered there
    // with Scope::Single.
    const char *window;
    std::vector<Check> checks;
    // Stays nullptr for items that may be triggered again while their window is open. An entry
    // that sets it also carries the matching "closed" check as its last one.
    int16_t AppState::*flag = nullptr;
};

const std::vector<WindowItem> &windowItems()
{
    // The table must be static: the handlers made in connectMenus() keep references to its entries
    // and run long after that method has returned.
    static const std::vector<WindowItem> t = {
        {"manu_hw_device", "frmdefIDDlg", {{kPrime, kOnlyK}}},
        {"menu_hw_devicecompare", "frm_device_compare", {{scanned, kScanFirst}}},
        {"op_menu_fifo_mode",
         "frm_fifomode",
         {{kPrime, kOnlyK}, {scanned, kScanFirst}, {plotClosed, nullptr}},
         &AppState::PlotWindowOpen},
        {"menu_op_AxisGroup",
         "frm_AxisGroup",
         {{kPrime, kOnlyK}, {scanned, kScanFirst}, {groupClosed, nullptr}},
         &AppState::GroupWindowOpen},
        {"menu_op_T2F_CC", "frm_T2FCC", {{scanned, kScanFirst}}},
        {"frmRVK_Compare_L02", "frm_L02_Compare", {{hasL02, "This option only for L02."}}},
        {"menu_op_Compare",
         "frm_compare",
         {{hasL01, "This option only for L01."}, {scanned, kScanFirst}, {compareClosed, nullptr}},
         &AppState::CompareWindowOpen},
        {"menu_op_int", "fr_int", {{kPrime, kOnlyK}, {cardsReady, kScanFirst}}},
        {"menu_K02_HandWheel", "fr_K02_Handwheel", {{k02Range, "This option only for K02/W02"}}},
        {"menu_K02_GPIO", "frm_K02_GPIO", {{k02Range, "This option only for K02/W02"}}},
        {"menu_frm_GPIO", "frm_GPIO", {{notK02Range, "This option only for K01/L01/L02"}}},
        {"menu_frm_MRAM", "frm_MRAM", {{anyCard, "ExistedCards = 0"}}},
        {"QB7_H10G_10_Handwheel", "fr_QB7_H10G_10_Handwheel", {{qb7H10G10, "Only Device QB7_H10G_10"}}},
        {"QB7_H10G_15_Handwheel", "fr_QB7_H10G_15_Handwheel", {{qb7H10G15, "Only Device QB7_H10G_15"}}},
        {"QB7_E10G_10_GPIO", "frm_QB7_E10G_10_GPIO", {}},
        {"QB7_E12G_15_GPIO", "frm_QB7_E12G_15_GPIO", {}},
        {"menCmpN750",
         "frm_N750_Cmp_function",
         {{n750Ready, "Please initial N750 card"}, {n750Found, "No found N750 card."}}},
        {"menAxisPicN750",
         "frm_N750_AxisPic",
         {{n750Ready, "Please initial N750 card"}, {n750Found, "No found N750 card."}}},
        {"menAxisPicSpeedN750",
         "frm_N750_AxisPic2",
         {{n750Ready, "Please initial N750 card"}, {n750Found, "No found N750 card."}}},
        {"menu_op_DrawSpd", "frm_AxisPic2", {}},
        {"menu_op_Drawdata", "frm_AxisPic", {{scanned, kScanFirst}, {plotClosed, nullptr}}, &AppState::PlotWindowOpen},
        {"menu_op_HX", "fr_HXNodeCalculate", {}},
        {"manu_about", "frmAbout", {}},
        {"menu_ApiTrace", "frm_ApiTrace", {}},
    };
    return t;
}

// True when every check holds; otherwise shows the first failing check's refusal.
bool allowed(const std::vector<Check> &checks)
{
    // Stops at the first failure, so the user sees at most one message and the order in the table
    // decides which. With no N750 card initialised, for example, "Please initial N750 card"
    // appears and the card count is not looked at. An empty list passes.
    for (const Check &c : checks) {
        if (c.holds())
            continue;
        // A silent refusal is used where the window, or one sharing its flag, is already open.
        if (c.refusal)
            ui::msg(QString::fromLatin1(c.refusal));
        return false;
    }
    return true;
}

void remember(const char *application, const char *key, const QString &path)
{
    // The one name serves as both organization and application, which together select where
    // QSettings stores the value.
    QSettings s(application, application);
    s.setValue(QString("RecentFilePaths/") + key, path);
}

} // namespace

// Wires the handlers to actions that must already be in menuItems_. QMap's operator[] gives a null
// pointer for a missing key, and connecting a null sender has no effect, so an item name that
// differs from the one the menu was built with would do nothing when chosen.
void MainWindow::connectMenus()
{
    // Common wiring for the handlers: the function is moved into the connected lambda, which keeps
    // it alive, and each trigger passes it to ui::runAction. Passing this as context ends the
    // connection when the main window is destroyed.
    auto on = [this](const char *item, std::function<void()> fn) {
        connect(menuItems_[item], &QAction::triggered, this, [fn = std::move(fn)] { ui::runAction(fn); });
    };
    for (const WindowItem &w : windowItems()) {
        on(w.item, [this, &w] {
            if (!allowed(w.checks))
                return;
            if (ui::Form *f = panels_.single(w.window))
                f->show();
            // Raised only after the checks have passed and the window has been shown. From here on
            // the "closed" check refuses the item until the window unloads and clears the flag.
            if (w.flag)
                app().*w.flag = kTrue;
        });
    }
    on("menu_device_status", [this] {
        if (!allowed({{kPrime, kOnlyK}, {scanned, kScanFirst}}))
            return;
        AppState &s = app();
        // Card number 0 counts here as no choice made yet, so the first card found is taken. If
        // CardNoBySeq[0] is 3, card 3 becomes current before the window opens.
        if (s.CurrentCardNo == 0 && s.CardCount > 0) {
            // A card change: the old card's tables are saved, the new card's loaded.
            selectMotionCard(s.CardNoBySeq[0], false);
            // Read after selectMotionCard(), so the mode follows the version that is current once
            // the selection is done.
            s.W01Mode = w01Mode(s.CurrentCardVersion) ? kTrue : kFalse;
        }
        if (ui::Form *f = panels_.single("frm_NodeSpy"))
            f->show();
    });

    on("menuFile_Saveconfig", [this] {
        const QString path = ui::dialogs().saveFile("Save Configuration_RVK", QString(), kBusFilter);
        // An empty path means the dialog was cancelled; nothing is written then.
        if (!path.isEmpty())
            SaveBusConfigAs(path);
    });
    on("menuFile_loadconfig", [this] {
        const QString path = ui::dialogs().openFile("Load Configuration_RVK", QString(), kBusFilter);
        if (!path.isEmpty())
            LoadBusConfigFrom(path);
    });
    on("menuFile_loaddefault", [] { loadBusDefaults(); });
    on("menuFile_SaveconfigN750", [] {
        const QString path = ui::dialogs().saveFile("Save Configuration_N750", QString(), kN750Filter);
        if (path.isEmpty())
            return;
        // The File menu keeps its own recent path, apart from the automatic file's.
        remember("PLVQ", "0", path);
        // The path is remembered before the file is written, so it is kept whatever comes of the
        // writing. Loading follows the same order.
        WriteN750File(path);
    });
    on("menuFile_loadconfigN750", [] {
        const QString path = ui::dialogs().openFile("Load Configuration_N750", QString(), kN750Filter);
        if (path.isEmpty())
            return;
        remember("PLVQ", "0", path);
        if (!ReadN750File(path))
            ui::msg("File Loading Error!!");
    });
    on("menu_loaddefaultN750", [] { loadSecondCardDefaults(); });

    // Task time: the chosen item is the only one marked.
    const char *const times[] = {"manu_hw_TaskTime_1ms", "manu_hw_TaskTime_15ms", "manu_hw_TaskTime_2ms",
                                 "manu_hw_TaskTime_4ms"};
    for (int i = 0; i < 4; ++i) {
        // The array is captured by copy because the local one is gone when the handler runs; its
        // elements point to string literals, which last for the whole program.
        on(times[i], [this, times, i] {
            // Sets all four marks explicitly. Qt toggles a checkable action on each click, so
            // choosing the marked item again would otherwise leave none marked.
            for (int j = 0; j < 4; ++j)
                menuItems_[times[j]]->setChecked(i == j);
            // Only the last two items carry a code: 2ms gives 4 and 4ms gives 8. The 1ms and 15ms
            // items give 0, which moves the mark and leaves TaskTimeCode and the rest alone.
            const int16_t code = i == 2 ? 4 : i == 3 ? 8 : 0;
            AppState &s = app();
            if (code == 0 || s.TaskTimeCode == code)
                return;
            s.TaskTimeCode = code;
            // Slots of tools_ count from 1, as toolButton() does, so these are buttons 2, 3 and 4.
            for (int b = 2; b <= 4; ++b)
                tools_[static_cast<size_t>(b)]->setEnabled(false);
            // Empties the current card's row of the node table, since the task time it was filled
            // under has changed. The remainder keeps the row index within the table for any card
            // number.
            s.NodeTable[static_cast<size_t>(s.CurrentCardNo) % kMaxCards].fill(0);
            // Only a change to 2ms empties the tree as well; after a change to 4ms its entries
            // stay.
            if (code == 4)
                ClearResourceTree();
        });
    }
    // "Position Compare" keeps its mark; the other three toggle theirs (Qt does that).
    QAction *cmp = menuItems_["manu_hw_CMP"];
    // Qt has already flipped the mark when triggered arrives, so checked is the new state and its
    // opposite restores the old one: a marked item arrives as false and is set to true again.
    // setChecked() does not emit triggered, so the handler does not call itself.
    connect(cmp, &QAction::triggered, this, [cmp](bool checked) { cmp->setChecked(!checked); });
}

void MainWindow::treeRightClick()
{
    ui::runAction([] {
        // The number is read once before the question, so the card named in the prompt is the one
        // reset, even if the selection changes while the prompt is open.
        const int16_t card = app().CurrentCardNo;
        if (ui::ask("Reset Servo Alm All CardNo:" + ui::str(static_cast<int64_t>(card))))
            cardlib::_RVK_01_set_ralm_servo_all(card);
    });
}

} // namespace shell
