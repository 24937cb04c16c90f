// Tree clicks: select a card and open the panel of the clicked slave with
// the card, node and I/O layout it needs; and the toolbar's node tools.
#include <QAction>
#include <QTreeWidget>

#include "bus_files.h"
#include "cardlib_calls.h"
#include "main_window.h"
#include "state/card_family.h"
#include "ui/dialogs.h"
#include "ui/form_timer.h"
#include "ui/numtext.h"

namespace shell {

// Reads one object of a node as four 16-bit words. The open step in dispatchSlave() uses word 0 of
// object 0x623F as the socket number in a panel title.
std::array<int16_t, 4> readObject(int card, int node, int16_t index, bool trailingWait);

namespace {

// Each text is two blank-separated words, so the card number after it is word 2, which is what
// nodeClick() reads. A motion card family missing from this list would not be selected by a click.
const char *const kCardTexts[] = {"PCI-RVK-K01 CardID", "PCI-RVK-K02 CardID", "PCI-RVK-L01 CardID",
                                  "PCI-RVK-L02 CardID", "PCI-RVK-W01 CardID", "PCI-RVK-W02 CardID",
                                  "N750 CardID",        "J904 CardID"};

bool has(const QString &text, const QString &what)
{
    return text.contains(what, Qt::CaseInsensitive);
}

bool isCardText(const QString &t)
{
    return std::any_of(std::begin(kCardTexts), std::end(kCardTexts), [&](const char *c) { return has(t, c); });
}

// Word w (0-based) of a text split at single blanks; 0 when absent.
int word(const QString &t, int w)
{
    // The split keeps empty parts, so two blanks in a row count as an extra word and shift the
    // numbers after them. The callers' word numbers therefore depend on the exact spacing of the
    // tree texts. "PCI-RVK-K01 CardID 3" gives 3 for word 2.
    QStringList parts = t.split(' ');
    return w < parts.size() ? static_cast<int>(ui::val(parts[w])) : 0;
}

// True when the entry names the kind under either family text.
bool isKind(const QString &t, const QString &kind)
{
    // The kind must follow the family text directly, so "W01 NL-32S" matches kind "NL-32S", but an
    // entry that mentions the kind further on does not.
    return has(t, "K01/K02/L01/L02/W02 " + kind) || has(t, "W01 " + kind);
}

// One row describes how a slave type opens its panel, so a new type needs a row here and no new
// branch in dispatchSlave(). The limit and the counter are separate: an NL-4PX Mode1 click is
// refused by the servo count of the card but adds to Kind4PX.
struct Route {
    const char *kind;    // text after the family text
    const char *panel;   // the window kind it opens; nullptr: none
    PanelKind limit;     // the counter whose 12 refuses the click
    PanelKind counter;   // the counter the opened panel counts in
    bool servoMessage;   // "Servo Node exceed", else "Node exceed"
    int io[4];           // PanelIoSetup; -1 unchanged
    const char *caption; // before the card number; W01 cards use captionW01
    const char *captionW01;
    int words; // 3: card is word 4, node word 6; 2: words 3 and 5
};

const int kKeep = -1;
const Route kRoutes[] = {
    {"NL-4PX Mode2",
     "frmServo",
     KindServo,
     KindServo,
     true,
     {kKeep, kKeep, 10, 6},
     "NL-4PX Mode2  PCI_Card No:",
     "NL-4PX Mode2  PCI_W01_Card No:",
     3},
    {"NL-4PX Mode1",
     "frm4PX",
     KindServo,
     Kind4PX,
     true,
     {kKeep, kKeep, 10, 6},
     "NL-4PX Mode1  PCI_Card No:",
     "NL-4PX Mode1  PCI_W01_Card No:",
     3},
    {"NL-32S", "frmDio", KindDio, KindDio, false, {0, 32, 0, 32}, "PCI_Card No:", "PCI_W01_Card No:", 3},
    {"NL-32R", "frmDio", KindDio, KindDio, false, {32, 0, 32, 0}, "PCI_Card No:", "PCI_W01_Card No:", 3},
    {"NL-64S", "frmDio", KindDio, KindDio, false, {0, 64, 0, 64}, "PCI_Card No:", "PCI_W01_Card No:", 3},
    {"NL-64R", "frmDio", KindDio, KindDio, false, {64, 0, 64, 0}, "PCI_Card No:", "PCI_W01_Card No:", 3},
    {"NL-64Q",
     "frm64Q",
     KindServo,
     Kind64Q,
     true,
     {kKeep, kKeep, 10, 6},
     "NL-64Q PCI_Card No:",
     "NL-64Q PCI_W01_Card No:",
     2},
    {"NL-4AI",
     "frm4AI",
     KindServo,
     Kind4AI,
     true,
     {kKeep, kKeep, 10, 6},
     "NL-4AI  PCI_Card No:",
     "NL-4AI  PCI_W01_Card No:",
     2},
    {"NL-4AO",
     "frm4AO",
     KindServo,
     Kind4AO,
     true,
     {kKeep, kKeep, 10, 6},
     "NL-4AO Mode1  PCI_Card No:",
     "NL-4AO Mode1  PCI_W01_Card No:",
     2},
    {"NL-32Q",
     "frm32Q",
     KindServo,
     Kind32Q,
     true,
     {kKeep, kKeep, 10, 6},
     "NL-32Q PCI_Card No:",
     "NL-32Q PCI_W01_Card No:",
     2},
    {"HX1SR",
     "frmHXIO",
     KindDio,
     KindHX1SR,
     false,
     {kKeep, kKeep, 10, 6},
     "HX1SR PCI_Card No:",
     "HX1SR PCI_W01_Card No:",
     2},
    {"HX1PY",
     "frmServo",
     KindServo,
     KindServo,
     false,
     {kKeep, kKeep, 10, 6},
     "HX1PY PCI_Card No:",
     "HX1PY PCI_W01_Card No:",
     2},
    {"HX1PW",
     "frmServo",
     KindServo,
     KindServo,
     false,
     {kKeep, kKeep, 10, 6},
     "HX1PW PCI_Card No:",
     "HX1PW PCI_W01_Card No:",
     2},
    {"HX1PZ",
     nullptr,
     KindServo,
     KindHX1PZ,
     false,
     {kKeep, kKeep, 10, 6},
     "HX1PZ PCI_Card No:",
     "HX1PZ PCI_W01_Card No:",
     2},
};

// The servo caption by the node's identity object (and device type).
QString servoCaption(int card, int node, bool w01)
{
    // Both start at 0, so if the call leaves them untouched the identity matches no case and the
    // caption comes back empty.
    int32_t type = 0, identity = 0;
    cardlib::_RVK_01_get_devicetype(static_cast<int16_t>(card), static_cast<int16_t>(node), 0, &type, &identity);
    QString base = w01 ? "  PCI_W01_Card No:" : "  PCI_Card No:";
    // Identity 0x6000 is shared by two names, so the device type has to be tested before the
    // switch: type 0x07020192 gives SVQ-T3F, and another type falls through to SVQ-T2F.
    if (identity == 0x6000 && type == 0x07020192)
        return "SVQ-T3F Servo" + base;
    switch (identity) {
    case 0x6000:
        return "SVQ-T2F Servo" + base;
    case 0x6030:
        return "SVQ-V Servo" + base;
    case 0x6040:
        return "SVQ-T2R Servo" + base;
    case 0x6050:
        return "SVQ-X Servo" + base;
    case 0x6070:
        return "SVQ-U2F Servo  PCI_W01_Card No:"; // one text on both families
    // An empty caption tells dispatchSlave() to leave the panel's own title alone.
    default:
        return QString();
    }
}

} // namespace

// Works in two stages: first the card that owns the clicked entry is selected, then, for motion
// cards, dispatchSlave() opens the panel of the entry itself. The toolbar buttons are set last
// from the resulting selection.
void MainWindow::nodeClick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    ui::runAction([&] {
        AppState &s = app();
        QString own = item->text(0);
        QString text = own;
        // A slave entry does not name its card family, so the parent's text is used to select the
        // card. The entry's own text stays in own, because dispatchSlave() needs it.
        if (!isCardText(text) && item->parent())
            text = item->parent()->text(0);
        // Status polling pauses while the current card and the panels change. It is switched on
        // again below for motion cards and stays off after a click on an N750 or J904 card.
        timer1_->setEnabled(false);
        // Motion is assumed first; selectOtherCard takes it back for the two other families.
        s.SelectedKind.motion = kTrue;
        int number = word(text, 2);
        bool motionCard = false;
        // A second card or a digital-I/O card: it becomes the selected kind
        // and its display panel opens.
        auto selectOtherCard = [&](bool second, const char *kind, const QString &caption) {
            // Exactly one of second and dio is set here and motion is cleared, so the button logic
            // further down can tell the families apart.
            s.W01Mode = kFalse;
            s.SelectedKind.second = second ? kTrue : kFalse;
            s.SelectedKind.dio = second ? kFalse : kTrue;
            s.SelectedKind.motion = kFalse;
            if (ui::Form *f = panels_.form(kind, number)) {
                f->show();
                f->setCaption(caption + ui::str(int64_t(number)));
            }
        };
        if (has(text, "N750 CardID")) {
            // A failed save keeps the tables: a reload would replace the
            // user's settings since the last save with the old file.
            if (number != s.CurrentN750CardNo && saveSecondCardAutoFile())
                loadSecondCardAutoFile();
            s.CurrentN750CardNo = static_cast<int16_t>(number);
            selectOtherCard(true, "frm_N750_Maindisplay", "PCI- N750 Card No:");
        } else if (has(text, "J904 CardID")) {
            s.CurrentJ904CardNo = static_cast<int16_t>(number);
            selectOtherCard(false, "frm_TALLIX", "J904 Card No:");
        } else if (isCardText(text)) {
            motionCard = true;
            selectMotionCard(number, has(text, "PCI-RVK-W01 CardID"));
            if (has(text, "PCI-RVK-L02 CardID")) {
                tools_[2]->setEnabled(true);
                tools_[3]->setEnabled(true);
            }
        }
        // Read after the selection above, which has just updated both flags; reading them earlier
        // would give the kind of the previous click.
        bool otherCard = s.SelectedKind.second || s.SelectedKind.dio;
        if (s.SelectedKind.motion) {
            tools_[2]->setEnabled(true);
            tools_[3]->setEnabled(true);
        } else if (otherCard) {
            if (number == 0) {
                tools_[2]->setEnabled(false);
                tools_[3]->setEnabled(false);
            } else {
                tools_[2]->setEnabled(true);
            }
        }
        if (!otherCard && motionCard) {
            // A click on the card entry itself also comes through here. It matches no slave kind,
            // so the call then just switches the driver button off.
            dispatchSlave(item, own);
            timer1_->setEnabled(true);
        }
        // Evaluated after dispatchSlave(), which may have moved CurrentCardNo to the card named in
        // the entry. The result overrides what was set for button 3 above: it needs a motion card
        // with at least one axis node. The modulo keeps the index below kMaxCards.
        bool axes = s.AxisNodeCount[static_cast<size_t>(s.CurrentCardNo) % kMaxCards] > 0 && s.SelectedKind.motion;
        tools_[3]->setEnabled(axes);
        tools_[5]->setEnabled(axes);
    });
}

void MainWindow::selectMotionCard(int card, bool w01)
{
    AppState &s = app();
    s.W01Mode = w01 ? kTrue : kFalse;
    // The old card's settings are saved while CurrentCardNo still names that card, and then the
    // new card's are loaded. Changing the number first would put the save under the wrong card. A
    // click on the same card skips both, so its settings in memory are kept.
    if (card != s.CurrentCardNo) {
        saveAutoBusConfig();
        loadAutoBusConfig(card);
    }
    s.CurrentCardNo = static_cast<int16_t>(card);
    // The version kept here decides the panel limit in multiAxis() and which test controls the
    // main window allows, so it has to be read again with each selection.
    int16_t version = 0;
    cardlib::_RVK_01_get_card_version(s.CurrentCardNo, &version);
    s.CurrentCardVersion = version;
    s.SelectedKind.second = kFalse;
    s.SelectedKind.dio = kFalse; // the last click chose a motion card
}

void MainWindow::dispatchSlave(QTreeWidgetItem *, const QString &t)
{
    AppState &s = app();
    bool w01Entry = t.startsWith("W01");
    bool servoEntry = isKind(t, "Servo");
    // Every servo entry, V_R and QOLT included, serves the driver tools.
    tools_[4]->setEnabled(servoEntry);
    // Shared last step of the branches below: reads card and node from the entry, checks range and
    // limit, sets the I/O layout, then shows, titles and counts the panel. It returns early
    // without counting when the panel is refused, already open or has no window.
    auto open = [&](const char *kind, PanelKind limit, PanelKind counter, bool servoMessage, const int io[4],
                    int cardWord, int nodeWord, const std::function<QString(int, int)> &caption, bool socket) {
        int card = word(t, cardWord), node = word(t, nodeWord);
        // Card and node become current before the checks, so a click on a node whose panel is
        // already open still moves the selection to it.
        s.CurrentCardNo = static_cast<int16_t>(card);
        s.CurrentNodeId = static_cast<int16_t>(node);
        // Cards count from 0 and nodes from 1, which is why the tables below use node - 1. A word
        // missing from the entry reads as 0, so an entry without a node number ends here.
        if (card < 0 || card >= kMaxCards || node < 1 || node > kNodes)
            return;
        int16_t &count = s.PanelKindCounts[static_cast<size_t>(counter)][static_cast<size_t>(card)];
        if (s.PanelKindCounts[static_cast<size_t>(limit)][static_cast<size_t>(card)] == 12) {
            ui::msg(servoMessage ? "Servo Node exceed" : "Node exceed");
            return;
        }
        for (int i = 0; i < 4; ++i)
            if (io[i] != kKeep)
                s.PanelIoSetup[static_cast<size_t>(i)] = static_cast<int16_t>(io[i]);
        s.NodeIdTable[static_cast<size_t>(node - 1)] = static_cast<int16_t>(node);
        // One flag per node and card keeps a second click from counting the same panel twice.
        int16_t &openFlag = s.PanelOpen[static_cast<size_t>(node - 1)][static_cast<size_t>(card)];
        if (openFlag)
            return;
        // No panel exists for an HX1PZ node: nothing opens, nothing is counted.
        if (!kind)
            return;
        NodePanel *p = panels_.node(kind, card, node - 1);
        QString cap = caption(card, node);
        p->show();
        if (!cap.isEmpty())
            p->setCaption(cap);
        // The panel is told which counter it belongs to, the same one that is raised below.
        p->setCounted(counter);
        if (socket) {
            std::array<int16_t, 4> w = readObject(card, node, 0x623F, false);
            p->setCaption(cap + "  HXCSocket ID:" + QString::number(w[0]));
        }
        // Flag and counter change together and after the panel is shown, so the early returns
        // above leave both untouched.
        openFlag = kTrue;
        ++count;
    };
    auto standard = [&](const char *c, const char *cw, bool dio) {
        // Copies its captures because it runs after standard() has returned, when references to c,
        // cw and dio would dangle.
        return [=](int card, int node) {
            return QString(w01Entry ? cw : c) + ui::str(int64_t(card)) + "  Slave No:" + ui::str(int64_t(node)) +
                   (dio ? "  DIO" : "");
        };
    };
    static const int kServoIo[4] = {kKeep, kKeep, 10, 6};
    // This test and the next come before the general servo branch, because such an entry can also
    // match the servo kind and would then open frmServo.
    if (has(t, "V_R")) {
        s.ParameterNodeId = static_cast<int16_t>(word(t, 6));
        open("frm_V_R", KindServo, KindVR, true, kServoIo, 4, 6,
             standard("SVQ-V-R Servo  PCI_Card No:", "SVQ-V-R Servo  PCI_Card No:", false), false);
        return;
    }
    if (has(t, "RVK_QOLT")) {
        s.ParameterNodeId = static_cast<int16_t>(word(t, 6));
        open("frm_RVK_QOLT_Card", KindServo, KindQolt, true, kServoIo, 4, 6,
             standard("RVK_QOLT_Card  PCI_Card No:", "RVK_QOLT_Card  PCI_Card No:", false), false);
        return;
    }
    if (servoEntry) {
        s.ParameterNodeId = static_cast<int16_t>(word(t, 6));
        s.PulseAxisPanel = kFalse;
        open(
            "frmServo", KindServo, KindServo, true, kServoIo, 4, 6,
            [&](int card, int node) {
                // The caption is built when the panel opens, so the card is not asked for the
                // identity if the click is refused or the panel is already open.
                QString c = servoCaption(card, node, w01Entry);
                return c.isEmpty() ? c : c + ui::str(int64_t(card)) + "  Slave No:" + ui::str(int64_t(node));
            },
            false);
        return;
    }
    for (const Route &r : kRoutes) {
        if (!isKind(t, r.kind))
            continue;
        bool pulseAxis = QString(r.kind) == "NL-4PX Mode2" || QString(r.kind) == "HX1PY" || QString(r.kind) == "HX1PW";
        if (pulseAxis)
            s.PulseAxisPanel = kTrue;
        bool socket = QString(r.kind).startsWith("HX1P");
        bool dio = r.panel && QString(r.panel) == "frmDio";
        // Kinds with words 3 have their numbers one word further right: card 4 and node 6 instead
        // of 3 and 5.
        int cw = r.words == 3 ? 4 : 3, nw = r.words == 3 ? 6 : 5;
        open(r.panel, r.limit, r.counter, r.servoMessage, r.io, cw, nw, standard(r.caption, r.captionW01, dio),
             socket && QString(r.kind) != "HX1PZ");
        // The first matching row wins and later rows are not tried.
        return;
    }
}

void MainWindow::multiAxis()
{
    AppState &s = app();
    int card = s.CurrentCardNo;
    if (card < 0 || card >= kMaxCards)
        return;
    int v = s.CurrentCardVersion;
    // Versions below 138 allow 3 panels, except 96 to 126, which allow 6 like 138 and up. So 95
    // and 130 give 3, while 100 and 138 give 6.
    int limit = (v < 138 && !(v >= 96 && v <= 126)) ? 3 : 6;
    // The panels count themselves open when they load, so each click opens one more.
    const int16_t &open = s.MultiAxisOpen[static_cast<size_t>(card)];
    // A copy is needed because open is a reference that grows as panels load; as the bound it
    // would open panels up to the limit in one click. With 2 open and limit 3, the loop shows
    // panels 0 and 1 again and loads panel 2.
    const int last = open; // the loop's bound is the count before this click
    for (int i = 0; i <= last && i < 6; ++i) {
        if (open >= limit)
            break;
        ui::Form *f = panels_.form("frmServo2", card, i);
        f->setCaption(QString(limit == 3 ? "Servo Multi Axis PCI_W01_Card No:" : "Servo Multi Axis PCI_01_Card No:") +
                      ui::str(int64_t(card)));
        f->show();
    }
}

void MainWindow::driverSetting()
{
    // One parameter window at a time: the message asks the user to close the open one first.
    if (app().ServoParamWindowOpen) {
        ui::msg(QString::fromUtf8("請先關閉已開啟的驅動器參數視窗"), "Caution!");
        return;
    }
    if (ui::Form *f = panels_.single("frmParaTableAlpha"))
        f->show();
}

void MainWindow::lastErrorNode()
{
    int16_t node = 0;
    cardlib::_RVK_01_get_last_error_node_no(app().CurrentCardNo, &node);
    ui::msg("MC_LastErrorNode:" + QString::number(node));
}

void MainWindow::msbrlTest()
{
    ui::msg("MSBRLine Test Start!!");
    auto move = [](int16_t a, int16_t b, int32_t target) {
        int16_t nodes[2] = {a, b}, slotIds[2] = {0, 0};
        int32_t targets[2] = {target, target}, speeds[2] = {10000, 10000};
        cardlib::_RVK_01_start_v3_msbrline_move(app().CurrentCardNo, 2, nodes, slotIds, 0, targets, speeds, 0, 10000, 1,
                                                0, 0, 0, 10000, 0, 0.1, 0.1, 0, 0);
    };
    // Sends six two-node moves: pairs 1-2, 3-4 and 5-6 to target 0, then the same pairs to 10000.
    for (int32_t target : {0, 10000})
        for (int16_t pair = 0; pair < 3; ++pair)
            move(static_cast<int16_t>(2 * pair + 1), static_cast<int16_t>(2 * pair + 2), target);
    // Nothing here polls for the end of the motion; the closing message follows 100 ms after the
    // last call.
    ui::sleepMs(100);
    ui::msg("MSBRLine Test Done!!");
}

} // namespace shell
