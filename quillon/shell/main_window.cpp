/*
 * Builds the application's main window and switches its commands on as cards are found. The
 * constructor creates menus, toolbar, test frame, status bar and left pane in turn, and startUp()
 * then resets the shared AppState and disables nearly everything. Actions are stored in maps under
 * their object names, and those names are the keys by which other code finds, connects and enables
 * them. After a card search, enableMenusByCardKind() opens the commands for the card families
 * present. User input reaches its handlers through Qt signals and small event filters, mostly
 * wrapped in ui::runAction(), while two timers drive status polling and the bus endurance test.
 */
#include "main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>

#include "bus_endurance.h"
#include "cardlib_calls.h"
#include "state/card_family.h"
#include "error_list_form.h"
#include "ui/accessible.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/form_timer.h"
#include "ui/numtext.h"

namespace shell {

namespace {

// Not an owning pointer: the constructor sets it and the destructor clears it.
MainWindow *gMain = nullptr;

struct MenuItem {
    const char *name;
    const char *caption; // nullptr: a separator
};

// The menu tree: top menu name and caption, then its items.
struct TopMenu {
    const char *name;
    const char *caption;
    // An empty list turns the entry into a direct command on the menu bar, as for "About".
    std::vector<MenuItem> items;
};

// Built once, on the first call. The names become the keys of menuItems_, so renaming one here
// means changing the lookups too: menuItems_[...] with an unknown name inserts a null action, and
// the next call through it crashes.
const std::vector<TopMenu> &menuTree()
{
    static const std::vector<TopMenu> t = {
        {"menFile",
         "File(&F)",
         {{"menuFile_Saveconfig", "Save Configuration_RVK(&S)"},
          {"menuFile_loadconfig", "Load Configuration_RVK(&L)"},
          {"menuFile_loaddefault", "Load Default Configuration_RVK(&D)"},
          {"", nullptr},
          {"menuFile_SaveconfigN750", "Save Configuration_N750"},
          {"menuFile_loadconfigN750", "Load Configuration_N750"},
          {"menu_loaddefaultN750", "Load Default Configuration_N750"}}},
        {"manu_hw",
         "HardWare(&H)",
         {{"manu_hw_reset", "PCI_Card Reset(&R)"},
          {"manu_hw_TaskTime", "PCI_Card_TaskTime(&T)"},
          {"manu_hw_innerIPO", "InnerIPO"},
          {"manu_hw_fr_protocal", "Protocal"},
          {"manu_hw_CMP", "Position Compare"},
          {"manu_hw_bufferstyle", "Buffer Style"},
          {"manu_hw_device", "Device Selection"},
          {"menu_hw_devicecompare", "Device Compare"},
          {"menu_device_status", "Device Status"}}},
        {"menu_op",
         "Option(&O)",
         {{"op_menu_fifo_mode", "Fifo_Mode"},
          {"menu_op_AxisGroup", "Axis Group"},
          {"menu_op_T2F_CC", "T2F Capture & Compare"},
          {"frmRVK_Compare_L02", "RVK Compare L02"},
          {"menu_op_Compare", "RVK Compare"},
          {"menu_op_int", "Int Factor"},
          {"menu_K02_HandWheel", "K02/W02_HandWheel"},
          {"menu_K02_GPIO", "K02/W02_GPIO"},
          {"menu_frm_GPIO", "GPIO"},
          {"menu_frm_MRAM", "MRAM"},
          {"QB7_E10G_10_GPIO", "QB7_E10G_10_GPIO"},
          {"QB7_H10G_10_Handwheel", "QB7_H10G_10_Handwheel"},
          {"QB7_E12G_15_GPIO", "QB7_E12G_15_GPIO"},
          {"QB7_H10G_15_Handwheel", "QB7_H10G_15_Handwheel"},
          {"menu_op_errorcode", "Error Code Table"},
          {"", nullptr},
          {"menCmpN750", "N750_Compare"}}},
        {"menu_Sim",
         "Simulation(&S)",
         {{"menu_op_DrawSpd", "DrawSpeed_RVK"},
          {"menu_op_Drawdata", "DrawPos_RVK"},
          {"menu_op_HX", "HX Node Calc"},
          {"menu_op_Monitor", "Monitor"},
          {"", nullptr},
          {"menAxisPicSpeedN750", "DrawSpeed_N750"},
          {"menAxisPicN750", "DrawPos_N750"},
          {"", nullptr},
          {"menu_ApiTrace", "API Trace"}}},
        {"manu_about", "About", {}},
    };
    return t;
}

// Pairs of object name and visible caption. The times in the two differ, "manu_hw_TaskTime_1ms"
// being shown as "0.5ms", so go by the caption for what the user picks.
const char *const kTaskTimeItems[][2] = {{"manu_hw_TaskTime_1ms", "0.5ms"},
                                         {"manu_hw_TaskTime_15ms", "1ms"},
                                         {"manu_hw_TaskTime_2ms", "1.5ms"},
                                         {"manu_hw_TaskTime_4ms", "2ms"}};

// These items depend on an N750 card. enableMenusByCardKind() leaves them out when it enables the
// motion card items, so an N750 command added to the menu tree must be listed here as well.
const char *const kN750Items[] = {"menuFile_SaveconfigN750", "menuFile_loadconfigN750",
                                  "menu_loaddefaultN750",    "menCmpN750",
                                  "menAxisPicSpeedN750",     "menAxisPicN750"};

// Status-bar panels and pane labels answer clicks.
class ClickFilter : public QObject {
  public:
    ClickFilter(QObject *parent, std::function<void()> fn) : QObject(parent), fn_(std::move(fn)) {}
    // Acts on release, of whichever mouse button. Returning false lets the widget handle the event
    // too, which also allows several filters on one label. A double click brings two releases and
    // so runs the action twice.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonRelease)
            ui::runAction(fn_);
        return false;
    }

  private:
    std::function<void()> fn_;
};

// A double click on the toolbar shows the test frame, a single click hides it.
class ToolbarClickFilter : public QObject {
  public:
    ToolbarClickFilter(QObject *parent, std::function<void(bool)> show) : QObject(parent), show_(std::move(show)) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Qt sends a double click as press, release, double click, release. The first press hides
        // the frame and the double click then shows it, so the frame ends up visible.
        if (e->type() == QEvent::MouseButtonDblClick)
            show_(true);
        else if (e->type() == QEvent::MouseButtonPress)
            show_(false);
        return false;
    }

  private:
    std::function<void(bool)> show_;
};

// Runs fn when the given mouse button is pressed on the watched widget.
class PressFilter : public QObject {
  public:
    PressFilter(QObject *parent, Qt::MouseButton button, std::function<void()> fn)
        : QObject(parent), button_(button), fn_(std::move(fn))
    {
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        // The type is tested first because the cast to QMouseEvent is valid only for mouse events.
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(e)->button() == button_)
            fn_();
        return false;
    }

  private:
    Qt::MouseButton button_;
    std::function<void()> fn_;
};

// A pane label shows a border while the mouse button is down on it.
class PressedBorder : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (auto *l = qobject_cast<QLabel *>(o)) {
            if (e->type() == QEvent::MouseButtonPress)
                l->setFrameShape(QFrame::Box);
            else if (e->type() == QEvent::MouseButtonRelease)
                l->setFrameShape(QFrame::NoFrame);
        }
        return false;
    }
};

// A double click anywhere on the test frame's own surface.
class DoubleClickFilter : public QObject {
  public:
    DoubleClickFilter(QObject *parent, std::function<void()> fn) : QObject(parent), fn_(std::move(fn)) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonDblClick)
            fn_();
        return false;
    }

  private:
    std::function<void()> fn_;
};

} // namespace

// Returns nullptr before the window is constructed and after it is destroyed.
MainWindow *mainWindow()
{
    return gMain;
}

MainWindow::MainWindow()
{
    // Set before the builders run, so code they call can already reach the window through
    // mainWindow().
    gMain = this;
    setObjectName("frmMain");
    setWindowTitle("Quillon");
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName("mdiArea");
    setCentralWidget(mdi_);
    // Gives the child forms the MDI area they open in; the destructor takes it back.
    ui::Form::setArea(mdi_);
    buildMenus();
    // Must come before buildTestFrame(), which looks up "Toolbar1" to attach its click filter.
    buildToolbar();
    buildTestFrame();
    buildStatusBar();
    buildLeftPane();
    // Room for the tree and a panel beside it, within the screen.
    const QRect avail = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 720);
    // The screen's free area caps the size: 1920 x 1040 gives 1480 x 940, while 1366 x 728 is used
    // in full.
    resize(std::min(1480, avail.width()), std::min(940, avail.height()));
    // Runs after the builders because it walks the action maps and writes to a status panel.
    startUp();
    ui::applyAccessibility(this);
}

MainWindow::~MainWindow()
{
    // The MDI area is a child of this window and is deleted with it, so the forms must not keep a
    // pointer to it.
    ui::Form::setArea(nullptr);
    // Cleared only if it still refers to this window, so destroying an older instance does not
    // unregister a newer one.
    if (gMain == this)
        gMain = nullptr;
}

void MainWindow::buildMenus()
{
    for (const TopMenu &t : menuTree()) {
        if (t.items.empty()) {
            // "About" is a command on the menu bar itself, not a menu.
            QAction *a = menuBar()->addAction(QString::fromUtf8(t.caption));
            a->setObjectName(t.name);
            topActions_[t.name] = a;
            // Stored in both maps: as a top entry it is enabled with the menus, and as an item it
            // can be looked up and connected like the others.
            menuItems_[t.name] = a;
            continue;
        }
        QMenu *m = menuBar()->addMenu(QString::fromUtf8(t.caption));
        m->setObjectName(t.name);
        m->menuAction()->setObjectName(t.name);
        topMenus_[t.name] = m;
        // Disabling this action blocks the whole menu, which is how startUp() locks the menus
        // until a card is found.
        topActions_[t.name] = m->menuAction();
        for (const MenuItem &i : t.items) {
            if (!i.caption) {
                m->addSeparator();
                continue;
            }
            QAction *a = nullptr;
            if (QString(i.name) == "manu_hw_TaskTime") {
                QMenu *sub = m->addMenu(i.caption);
                sub->setObjectName(i.name);
                // The submenu's own action takes the place of a plain one, so the lines below name
                // and register it like the other items.
                a = sub->menuAction();
                for (auto &tt : kTaskTimeItems) {
                    QAction *s = sub->addAction(tt[1]);
                    s->setObjectName(tt[0]);
                    s->setCheckable(true);
                    menuItems_[tt[0]] = s;
                }
            } else {
                a = m->addAction(QString::fromUtf8(i.caption));
            }
            a->setObjectName(i.name);
            menuItems_[i.name] = a;
        }
    }
    // Has to follow the loop above, since the lookups need the items to be registered.
    for (const char *n : {"manu_hw_innerIPO", "manu_hw_fr_protocal", "manu_hw_CMP", "manu_hw_bufferstyle"})
        menuItems_[n]->setCheckable(true);
    connect(menuItems_["manu_hw_reset"], &QAction::triggered, this,
            [this] { ui::runAction([this] { resetAllCards(); }); });
    connect(menuItems_["menu_op_errorcode"], &QAction::triggered, this,
            [] { ui::runAction([] { motionErrors().show(); }); });
    // The call trace opens before any card is found; its shortcut works on
    // the window itself, while the top menus are still disabled.
    QAction *trace = menuItems_["menu_ApiTrace"];
    trace->setShortcut(QKeySequence("Ctrl+Shift+T"));
    addAction(trace);
    // Comes last, when the items it connects are in the map.
    connectMenus();
}

void MainWindow::buildToolbar()
{
    auto *tb = addToolBar("Toolbar1");
    tb->setObjectName("Toolbar1");
    // The first string is both the object name and the key that toolbarClick() compares, so the
    // two places must change together.
    const char *const buttons[][2] = {{"HwScan", "Search Card"},
                                      {"HwScanSlave", "Scan Slave"},
                                      {"HwMutiAxis", "Muti Axis Control"},
                                      {"HwDriver", "Driver Setting"},
                                      {"LEN", "L.E.N"},
                                      {"Test2", "MSBRL"}};
    for (int i = 0; i < 6; ++i) {
        QAction *a = tb->addAction(buttons[i][1]);
        a->setObjectName(buttons[i][0]);
        // The lambda keeps its own copy of the key, as it runs long after this function has
        // returned.
        QString key = buttons[i][0];
        connect(a, &QAction::triggered, this, [this, key] { toolbarClick(key); });
        // Buttons are numbered from 1 and entry 0 stays unused: "HwScan" is tools_[1] and "Test2"
        // is tools_[6].
        tools_[static_cast<size_t>(i + 1)] = a;
    }
    // Discovery, scan and tree clicks switch buttons 2 to 5; the test button stays available.
    for (int i = 2; i <= 5; ++i)
        tools_[static_cast<size_t>(i)]->setEnabled(false);
}

// Single entry point of the toolbar buttons; a key that matches none of the names does nothing.
void MainWindow::toolbarClick(const QString &key)
{
    ui::runAction([&] {
        if (key == "HwScan")
            searchCard();
        else if (key == "HwScanSlave")
            scanSlave();
        else if (key == "HwMutiAxis")
            multiAxis();
        else if (key == "HwDriver")
            driverSetting();
        else if (key == "LEN")
            lastErrorNode();
        else if (key == "Test2")
            msbrlTest();
    });
}

void MainWindow::buildTestFrame()
{
    // Engineering controls on the current card, hidden until the toolbar is double-clicked.
    frTest_ = new QWidget(this);
    frTest_->setObjectName("fr_test");
    auto *l = new QHBoxLayout(frTest_);
    auto *bus = ui::checkBox(frTest_, "ck_tetsbus", "bus");
    auto *funcT = ui::button(frTest_, "cmd_time", "Func T");
    auto *timesh = ui::textBox(frTest_, "txt_timesh", "1000");
    auto *ms4 = ui::checkBox(frTest_, "ck_4ms", "4ms");
    auto *slow = ui::checkBox(frTest_, "ck_sl", "slow");
    auto *sw = ui::checkBox(frTest_, "ck_switch", "sw");
    auto *six = ui::checkBox(frTest_, "ck6x", "6 Axis");
    auto *cir = ui::checkBox(frTest_, "ck_2cir", "Cir");
    auto *dda = ui::checkBox(frTest_, "ck_dda_enable", "DDA");
    auto *ddaen = ui::textBox(frTest_, "txt_ddaen", "1");
    auto *act = ui::checkBox(frTest_, "ck_act", "AcT");
    auto *plus = ui::option(frTest_, ui::arrayName("op1", 0), "+");
    auto *minus = ui::option(frTest_, ui::arrayName("op1", 1), "-");
    plus->setAutoExclusive(false); // both can be cleared at once
    minus->setAutoExclusive(false);
    auto *cnt = ui::valueLabel(frTest_, "lb_dda_cnt", "0");
    auto *tpos = ui::valueLabel(frTest_, "lb_tpos", "0");
    auto *mline = ui::checkBox(frTest_, "ck_mline", "mline");
    const QList<QWidget *> all = {bus, funcT, timesh, ms4,  slow,  sw,  six,  cir,
                                  dda, ddaen, act,    plus, minus, cnt, tpos, mline};
    for (QWidget *w : all)
        l->addWidget(w);
    auto *txtTime = ui::textBox(frTest_, "txt_Time");
    l->addWidget(txtTime);
    // The frame is no form: its controls without a caption are named here.
    for (QWidget *w : {static_cast<QWidget *>(timesh), static_cast<QWidget *>(ddaen), static_cast<QWidget *>(cnt),
                       static_cast<QWidget *>(tpos), static_cast<QWidget *>(txtTime)})
        w->setAccessibleName(w->objectName());
    frTest_->installEventFilter(new DoubleClickFilter(frTest_, [this] { zeroDdaTargets(); }));
    endurance_ =
        std::make_unique<BusEndurance>([bus] { bus->setChecked(false); }, [bus](const QString &c) { bus->setText(c); });
    connect(bus, &QCheckBox::toggled, this, [this](bool on) {
        ui::runAction([&] {
            if (on) {
                // The test starts before its timer and the timer stops before the test, so no tick
                // reaches a test that is not running.
                endurance_->start();
                timer3_->setEnabled(true);
            } else {
                timer3_->setEnabled(false);
                endurance_->stop();
            }
        });
    });
    // The frame shows and hides with its bar: a frame hidden on its own would
    // leave its toolbar action, and with it every control, disabled.
    auto *dock = new QToolBar("fr_test", this);
    dock->setObjectName("fr_test_bar");
    dock->addWidget(frTest_);
    addToolBar(Qt::TopToolBarArea, dock);
    dock->hide();
    if (auto *tb = findChild<QToolBar *>("Toolbar1"))
        tb->installEventFilter(new ToolbarClickFilter(tb, [this, dock](bool on) { dock->setVisible(on); }));

    const QString onlyK = "This option only for K01/K02/L01/L02/W02.";
    // Runs the call if the current card's family allows it and shows the refusal text otherwise.
    // The callers work out allowed at the moment of the click, so the answer follows the card
    // selected then.
    auto cardCall = [](bool allowed, const QString &refusal, const std::function<void()> &call) {
        ui::runAction([&] {
            if (allowed)
                call();
            else
                ui::msg(refusal);
        });
    };
    connect(funcT, &QPushButton::clicked, this, [=] {
        cardCall(familyKPrime(app().CurrentCardVersion), onlyK, [=] {
            // A time is a whole count: "1.5" is refused, never rounded, and
            // text that is no number would set the function time to 0.
            const std::optional<int64_t> t = ui::toWhole(timesh->text(), 32);
            if (!t)
                ui::msg("Input Error!");
            else
                cardlib::_RVK_01_set_function_time(app().CurrentCardNo, static_cast<int32_t>(*t));
        });
    });
    // Connects a check box to a card call. prime selects the family test, familyKPrime() or
    // familyK(), which is made on each toggle with the version of the current card.
    auto modeBox = [=, this](QCheckBox *box, bool prime, std::function<void(bool)> call) {
        connect(box, &QCheckBox::toggled, this, [=](bool on) {
            int v = app().CurrentCardVersion;
            cardCall(prime ? familyKPrime(v) : familyK(v), onlyK, [&] { call(on); });
        });
    };
    modeBox(ms4, false, [](bool on) { cardlib::_RVK_01_enable_axis_mode(app().CurrentCardNo, on ? 1 : 0); });
    modeBox(slow, false, [](bool on) {
        if (on)
            cardlib::_RVK_01_set_mc_fifo_mode(app().CurrentCardNo, 2);
    });
    modeBox(sw, false, [](bool on) { cardlib::_RVK_01_enable_switch_buffer(app().CurrentCardNo, on ? 1 : 0); });
    modeBox(six, true, [](bool on) { cardlib::_RVK_01_enable_6x_mode(app().CurrentCardNo, on ? 1 : 0); });
    // Sets a flag in the application state and makes no card call, so it needs no family check.
    connect(cir, &QCheckBox::toggled, this, [](bool on) { app().CircleTestFlag = on ? 1 : 0; });
    connect(dda, &QCheckBox::toggled, this, [=](bool on) {
        ui::runAction([&] {
            // Switching off sends 0 without reading the text box, so bad text there cannot keep
            // DDA on.
            if (!on) {
                cardlib::_RVK_01_enable_dda_mode(app().CurrentCardNo, 0);
                return;
            }
            // Text that is no number would switch DDA off while the box shows it on.
            const std::optional<int64_t> v = ui::toInt(ddaen->text(), 16);
            if (!v) {
                ui::msg("DDA needs a whole number from -32768 to 32767.");
                // Without the blocker, clearing the box would run this handler again with on false
                // and send a switch-off call to the card.
                QSignalBlocker quiet(dda);
                dda->setChecked(false);
                return;
            }
            cardlib::_RVK_01_enable_dda_mode(app().CurrentCardNo, static_cast<int16_t>(*v));
        });
    });
    // Works because autoExclusive was turned off for both buttons; Qt would otherwise refuse to
    // clear the checked one of a group.
    auto clearOptions = [=] {
        plus->setChecked(false);
        minus->setChecked(false);
    };
    connect(act, &QCheckBox::toggled, this, [=](bool on) {
        if (!on)
            clearOptions();
    });
    tpos->installEventFilter(new ClickFilter(tpos, clearOptions));
    // The two options of the DDA jog exclude each other but may both be clear.
    connect(plus, &QRadioButton::toggled, this, [=](bool on) {
        if (on)
            minus->setChecked(false);
    });
    connect(minus, &QRadioButton::toggled, this, [=](bool on) {
        if (on)
            plus->setChecked(false);
    });
}

void MainWindow::buildStatusBar()
{
    QStatusBar *sb = statusBar();
    sb->setObjectName("Status");
    // Panels are numbered 1 to 11 in their object names, in status_ and in statusPanelClick();
    // entry 0 stays unused.
    for (int i = 1; i <= 11; ++i) {
        auto *p = ui::valueLabel(sb, ui::arrayName("Status_Panel", i));
        p->setFrameShape(QFrame::StyledPanel);
        p->setMinimumWidth(60);
        sb->addWidget(p, 1);
        // i is captured by value, because a reference to the loop variable would dangle by the
        // time of the click.
        p->installEventFilter(new ClickFilter(p, [this, i] { statusPanelClick(i); }));
        status_[static_cast<size_t>(i)] = p;
    }
}

void MainWindow::buildLeftPane()
{
    auto *dock = new QDockWidget(this);
    dock->setObjectName("picVBar");
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // An empty widget replaces the dock's title bar, which hides it.
    dock->setTitleBarWidget(new QWidget(dock));
    auto *pane = new QWidget(dock);
    pane->setObjectName("picMain");
    auto *pl = new QVBoxLayout(pane);
    pl->setContentsMargins(2, 2, 2, 2);
    auto *split = new QSplitter(Qt::Vertical, pane);
    split->setObjectName("picHBar");

    // Each part: a title with its close label above the part's own list.
    auto part = [split](const char *name, const char *title, const char *titleText, const char *close,
                        QWidget *content) {
        auto *w = new QWidget(split);
        w->setObjectName(name);
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        auto *h = new QHBoxLayout;
        h->addWidget(ui::captionLabel(w, title, titleText), 1);
        auto *x = ui::captionLabel(w, close, "x");
        h->addWidget(x);
        l->addLayout(h);
        // The list is created without a parent and gets its owner here, so Qt deletes it together
        // with the pane.
        content->setParent(w);
        l->addWidget(content);
        // Returns the part and its close label, so the caller can place the one in the splitter
        // and make the other react to clicks.
        return std::make_pair(w, x);
    };
    tvRes_ = new QTreeWidget;
    tvRes_->setObjectName("tvRes");
    tvRes_->setHeaderHidden(true);
    auto [top, xTop] = part("picTop", "lblTasks", "Slave Hardware", "lblXTop", tvRes_);
    lstTasks_ = ui::listBox(nullptr, "lstTasks");
    auto [bot, xBot] = part("picBot", "lblRes", "Communication Status", "lblXBot", lstTasks_);
    split->addWidget(top);
    split->addWidget(bot);
    // Extra height is shared 3 to 1 in favour of the slave tree.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    pl->addWidget(split, 1);
    auto *foot = new QHBoxLayout;
    lbErr_ = ui::valueLabel(pane, "lb_err");
    foot->addWidget(lbErr_, 1);
    auto *lblMin = ui::captionLabel(pane, "lblMin", "<<");
    foot->addWidget(lblMin);
    pl->addLayout(foot);
    dock->setWidget(pane);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
    resizeDocks({dock}, {380}, Qt::Horizontal);

    for (QLabel *l : {xTop, xBot, lblMin})
        l->installEventFilter(new PressedBorder(l));
    // Closing a part gives it height 0 and hands the full height to the other one. The widget
    // stays in the splitter, so dragging the handle brings it back.
    xTop->installEventFilter(new ClickFilter(xTop, [split] { split->setSizes({0, split->height()}); }));
    xBot->installEventFilter(new ClickFilter(xBot, [split] { split->setSizes({split->height(), 0}); }));
    lblMin->installEventFilter(new ClickFilter(lblMin, [this, dock] { resizeDocks({dock}, {0}, Qt::Horizontal); }));
    connect(tvRes_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *it) { nodeClick(it); });
    // The filter sits on the viewport because an item view receives its mouse events there and not
    // on the tree widget itself.
    tvRes_->viewport()->installEventFilter(new PressFilter(tvRes_, Qt::RightButton, [this] { treeRightClick(); }));

    // Polls the status every 100 ms. nodeClick() pauses this timer while it changes the selection.
    timer1_ = new ui::FormTimer(this, "Timer1", 100, [this] { pollStatus(); });
    // Ticks every 500 ms and is switched by the "bus" check box. endurance_ already exists here,
    // since buildTestFrame() has run before this function.
    timer3_ = new ui::FormTimer(this, "Timer3", 500, [this] { endurance_->tick(); });
}

QAction *MainWindow::menuItem(const QString &name) const
{
    // value() gives nullptr for an unknown name and adds nothing to the map, unlike the []
    // operator, so callers can test the result.
    return menuItems_.value(name);
}
QMenu *MainWindow::topMenu(const QString &name) const
{
    return topMenus_.value(name);
}
QAction *MainWindow::topAction(const QString &name) const
{
    return topActions_.value(name);
}
QAction *MainWindow::toolButton(int index) const
{
    // Valid indexes are 1 to 6; 0 and numbers outside the range give nullptr.
    return index >= 1 && index <= 6 ? tools_[size_t(index)] : nullptr;
}
QLabel *MainWindow::statusPanel(int p) const
{
    return p >= 1 && p <= 11 ? status_[size_t(p)] : nullptr;
}

void MainWindow::startUp()
{
    AppState &s = app();
    // The panel instances exist already (panels_); only the state starts here.
    s.CurrentCardNo = 0;
    s.TaskTimeCode = 2;
    s.SlavesScanned = kFalse;
    s.ServoParamWindowOpen = kFalse;
    // Open flags and panel counts are cleared together. They have to agree, because
    // dispatchSlave() relies on the flag to avoid counting a panel twice and on the count for its
    // limit of 12.
    for (auto &row : s.PanelOpen)
        row.fill(kFalse);
    for (auto &k : s.PanelKindCounts)
        k.fill(0);
    s.CurrentN750CardNo = 0;
    s.N750Ready = kFalse;
    s.CurrentJ904CardNo = 0;
    s.CardsReady = kFalse;
    s.CompareWindowOpen = kFalse;
    s.SearchedOnce = kFalse;
    s.MotionCardsFound = 0;
    s.SelectedKind.second = kFalse;
    // Locks the menu bar until enableMenusByCardKind() finds a card count above 0.
    for (QAction *a : topActions_)
        a->setEnabled(false);
    // Two items stay enabled without a card. For the call trace this matters at once, since its
    // shortcut works on the window while the menus are locked.
    for (auto it = menuItems_.begin(); it != menuItems_.end(); ++it)
        it.value()->setEnabled(it.key() == "QB7_H10G_10_Handwheel" || it.key() == "menu_ApiTrace");
    menuItems_["manu_hw_bufferstyle"]->setChecked(false);
    initMenuChecks();
    // Needs the panels made by buildStatusBar().
    setStatusText(1, "fifo:");
    s.ErrorLog = ErrorLogState{};
}

// Only enables and never disables, so the results for several card families add up. To lock a
// command again, another step such as startUp() has to do it.
void MainWindow::enableMenusByCardKind()
{
    AppState &s = app();
    if (s.CardCount > 0) {
        for (QAction *a : topActions_)
            a->setEnabled(true);
        for (auto it = menuItems_.begin(); it != menuItems_.end(); ++it) {
            bool n750 =
                std::any_of(std::begin(kN750Items), std::end(kN750Items), [&](const char *n) { return it.key() == n; });
            // With motion cards alone the N750 items keep their earlier state, even though the
            // menus that contain them open.
            if (!n750)
                it.value()->setEnabled(true);
        }
    }
    // With N750 cards alone all top menus open, but just the six listed items and "About", which
    // is itself a top entry, are switched on here.
    if (s.N750CardCount > 0) {
        for (QAction *a : topActions_)
            a->setEnabled(true);
        for (const char *n : kN750Items)
            menuItems_[n]->setEnabled(true);
    }
    // A J904 card on its own opens nothing but "About".
    if (s.J904CardCount > 0)
        menuItems_["manu_about"]->setEnabled(true);
}

// takeTopLevelItem() hands over ownership, so each item is deleted here, and its child items go
// with it. Pointers to tree items kept elsewhere are invalid afterwards.
void MainWindow::ClearResourceTree()
{
    // Last node first, as the tree's owner removes them.
    while (tvRes_->topLevelItemCount() > 0)
        delete tvRes_->takeTopLevelItem(tvRes_->topLevelItemCount() - 1);
}

void MainWindow::closeEvent(QCloseEvent *e)
{
    // Cleanup runs while the window and its controls still exist. The close is accepted whatever
    // shutDown() does, so it cannot be refused from there.
    ui::runAction([this] { shutDown(); });
    e->accept();
}

} // namespace shell
