// frmMain: the multi-document main window. It owns the panels, the menus and
// toolbar, the resource tree and status bar, and runs discovery, the slave
// scan, tree dispatch, status polling, reset and shut-down.
#pragma once

#include <QMainWindow>
#include <QMap>
#include <array>
#include <memory>

#include "state/app_state.h"
#include "panels.h"

class QAction;
class QLabel;
class QLineEdit;
class QCheckBox;
class QRadioButton;
class QMdiArea;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class QListWidget;
class QWidget;

namespace ui {
class FormTimer;
}

namespace shell {

class BusEndurance;

class MainWindow : public QMainWindow {
  public:
    MainWindow();
    ~MainWindow() override;

    // The actions of the toolbar, by key, as the user starts them.
    void searchCard();    // "HwScan"
    void scanSlave();     // "HwScanSlave"
    void multiAxis();     // "HwMutiAxis"
    void driverSetting(); // "HwDriver"
    void lastErrorNode(); // "LEN"
    void msbrlTest();     // "Test2"
    void toolbarClick(const QString &key);
    // A click on a tree entry (tvRes NodeClick).
    void nodeClick(QTreeWidgetItem *item);
    // One tick of the status polling (Timer1).
    void pollStatus();
    // A click on status-bar panel 1..11.
    void statusPanelClick(int panel);
    // "PCI_Card Reset(&R)".
    void resetAllCards();
    // The shut-down sequence (window unload).
    void shutDown();
    // The right mouse button pressed on tvRes.
    void treeRightClick();

    // Operations other windows use.
    bool SaveBusConfigAs(const QString &path);
    bool LoadBusConfigFrom(const QString &path);
    void ClearResourceTree();
    void UnloadNodePanels();
    void enableMenusByCardKind();
    // The automatic file of the current card: saved only when the tables
    // hold that card's configuration; a missing file loads the defaults.
    void saveAutoBusConfig();
    void loadAutoBusConfig(int card);

    // Controls the tests and panels read.
    QAction *menuItem(const QString &name) const;
    QMenu *topMenu(const QString &name) const;
    // The five entries of the menu bar (the four menus and "About").
    QAction *topAction(const QString &name) const;
    QAction *toolButton(int index) const; // 1..6
    QLabel *statusPanel(int panel) const; // 1..11
    QTreeWidget *tree() const { return tvRes_; }
    ui::FormTimer *timer1() const { return timer1_; }
    ui::FormTimer *timer3() const { return timer3_; }
    QWidget *testFrame() const { return frTest_; }
    BusEndurance &endurance() const { return *endurance_; }
    // A double click on the test frame: the 12 DDA targets back to 0.
    void zeroDdaTargets() { ddaTargets_.fill(0); }
    const std::array<int32_t, 12> &ddaTargets() const { return ddaTargets_; }

  protected:
    void closeEvent(QCloseEvent *e) override;

  private:
    void buildMenus();
    void connectMenus();
    void buildToolbar();
    void buildTestFrame();
    void buildStatusBar();
    void buildLeftPane();
    void startUp();
    void initMenuChecks();
    // A status-bar panel's text; a panel too narrow for it shows it whole as its tooltip.
    void setStatusText(int panel, const QString &text);

    // Discovery (Search Card).
    void initMotionCards();
    void initSecondCards();
    // Resource tree.
    void rebuildTree();
    void addCardEntries();
    void addSlaveEntries(int seq);
    void couplerCheck(int card, int node);
    // Tree dispatch.
    void selectMotionCard(int card, bool w01);
    void dispatchSlave(QTreeWidgetItem *item, const QString &text);
    void ddaStep();

    Panels panels_;
    QMdiArea *mdi_ = nullptr;
    QMap<QString, QAction *> menuItems_;
    QMap<QString, QMenu *> topMenus_;
    QMap<QString, QAction *> topActions_;
    std::array<QAction *, 7> tools_{};
    std::array<QLabel *, 12> status_{};
    QTreeWidget *tvRes_ = nullptr;
    QListWidget *lstTasks_ = nullptr;
    QLabel *lbErr_ = nullptr;
    ui::FormTimer *timer1_ = nullptr;
    ui::FormTimer *timer3_ = nullptr;
    QWidget *frTest_ = nullptr;
    std::array<int32_t, 12> ddaTargets_{};
    std::unique_ptr<BusEndurance> endurance_;
    // Version code of each card by sequence index as discovery read it; -1
    // when the query failed (such a card gets no tree entry).
    std::array<int, kMaxCards> seqVersion_{};
    bool shutDown_ = false;
};

MainWindow *mainWindow();

} // namespace shell
