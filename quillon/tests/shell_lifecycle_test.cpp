// Start-up, reset, shut-down and the error lists of the main window.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QSettings>
#include <QtTest>

#include "state/n750_tables.h"
#include "ui/form_timer.h"
#include "window_fixture.h"

using shell::app;

// Each test builds its own window on a bench made for it, drives the window's commands directly
// and then reads the shared state through app(), busConfig() and the files in the bench's work
// folder. The order of search, scan and reset matters in most of them: cards are known only after
// the search and tree entries only after the scan.
class ShellLifecycleTest : public QObject {
    Q_OBJECT
  private slots:
    void startUpCreatesInstancesWithoutWidgets();
    void resetUnloadsPanelsResetsCardsAndSaves();
    void resetWithoutCardsSavesNothing();
    void shutDownClosesEveryLibrary();
    void errorListSaveWritesTheReportedLines();
    void errorListCodeTable();
    void reportShowsTheWindowOnlyForTheFirstLine();
    void recentPathIsRemembered();
    void failedLoadFallsBackToDefaults();
    void scanUnloadsTheNodeWindows();
    void savedConfigurationSurvivesTablesNeverLoaded_data();
    void savedConfigurationSurvivesTablesNeverLoaded();
    void missingAutomaticFileLoadsTheDefaults();
    void firstVisitOfAnotherCardSaysNothing();
    void failedSecondCardSaveIsSaidAndKeepsTheTables();
    void shortAutomaticFileIsReadAsItStands();
    void aboutIsACommand();
    void perCardWindowsCountThemselvesOpen_data();
    void perCardWindowsCountThemselvesOpen();
    void testsKeepToTheirOwnSettings();
};

namespace {

// Returns nothing both for a missing file and for an empty one, so a test that cares about the
// difference has to check for existence as well.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

void ShellLifecycleTest::startUpCreatesInstancesWithoutWidgets()
{
    WindowFixture f(bench({motionCard(0, 100)}));
    shell::Panels &p = shell::panels();
    // The sizes are the cards times the windows of a card: frmServo has 32 x 12 = 384 instances,
    // frmServo2 32 x 6 = 192.
    const std::pair<const char *, size_t> sizes[] = {{"frmServo", 32 * 12},
                                                     {"frmHXIO", 32 * 12},
                                                     {"frmServo2", 32 * 6},
                                                     {"frm_FIFOCnt", 32},
                                                     {"fr_CanOpen", 32},
                                                     {"frm_TALLIX_MPG", 16},
                                                     {"frm_N750_Config_Interrupt", 16},
                                                     {"frmAbout", 1}};
    for (auto [kind, n] : sizes)
        QCOMPARE(p.all(kind).size(), n);
    // Each instance knows which card and node it serves.
    QCOMPARE(p.form("frmServo", 31, 11)->card(), 31);
    QCOMPARE(p.form("frmServo", 31, 11)->index(), 11);
    QCOMPARE(p.form("frmServo2", 2, 5)->card(), 2);
    QCOMPARE(p.form("frm_TALLIX", 15)->card(), 15);
    // One past the last card and one past the last node must give null. A flat index without a
    // range check would turn card 0, node index 12 into the first panel of card 1.
    QVERIFY(!p.form("frmServo", 32, 0));
    QVERIFY(!p.form("frmServo", 0, 12));
    // The instances exist but have built no widgets; that happens when a window is first shown.
    QVERIFY(!p.all("frmServo")[0]->isLoaded());
    QVERIFY(ui::Form::loadedForms("frmServo").isEmpty());
    QVERIFY(f.bench.calls().isEmpty()); // no card library is called at start-up
    // The menus stay disabled until a search has found a card.
    for (const char *m : {"menFile", "manu_hw", "menu_op", "menu_Sim", "manu_about"})
        QVERIFY2(!f.w->topAction(m)->isEnabled(), m);
    QVERIFY(f.w->menuItem("manu_hw_TaskTime_1ms")->isChecked());
    QVERIFY(!f.w->menuItem("manu_hw_TaskTime_15ms")->isChecked());
    QCOMPARE(f.w->statusPanel(1)->text(), QString("fifo:"));
    QCOMPARE(f.w->windowTitle(), QString("Quillon"));
    QVERIFY(f.w->toolButton(1)->isEnabled());
    QCOMPARE(f.w->toolButton(6)->text(), QString("MSBRL"));
}

void ShellLifecycleTest::resetUnloadsPanelsResetsCardsAndSaves()
{
    // Two motion cards and one second card, so that the reset has to go through both kinds, with
    // two different node windows open on card 0.
    WindowFixture f(
        bench({motionCard(0, 100, R"([{"node": 1, "kind": "T2"}, {"node": 2, "kind": "V_R"}])"), motionCard(1, 100)},
              {R"({"card_no": 0, "version": 300})"}));
    f.w->searchCard();
    f.w->scanSlave();
    f.click("K01/K02/L01/L02/W02 Servo T2 Slave: 0 , 1");
    f.click("K01/K02/L01/L02/W02 Servo V_R Slave: 0 , 2");
    f.bench.clear();
    f.w->resetAllCards();
    QVERIFY(ui::Form::loadedForms("frmServo").isEmpty());
    QVERIFY(ui::Form::loadedForms("frm_V_R").isEmpty());
    QCOMPARE(app().PanelOpen[0][0], shell::kFalse);
    QCOMPARE(app().PanelKindCounts[shell::KindServo][0], 0);
    // One reset for each motion card, and below one for the single second card.
    QCOMPARE(f.bench.callsOf("_RVK_01_reset_card").size(), 2);
    QCOMPARE(f.bench.callsOf("_n750_reset_card").size(), 1);
    // The tree, the tool buttons, the poll and the two flags go back to their state before the
    // search, so the user has to search again.
    QCOMPARE(f.w->tree()->topLevelItemCount(), 0);
    QVERIFY(!f.w->toolButton(2)->isEnabled());
    QVERIFY(!f.w->timer1()->isEnabled());
    QCOMPARE(app().CardsReady, shell::kFalse);
    QCOMPARE(app().SlavesScanned, shell::kFalse);
    // The exact size of a complete configuration file. A change to the saved fields shows up here
    // and would also shift what older files are read into.
    QCOMPARE(QFileInfo(f.bench.workDir() + "/auto_save0.cfg").size(), qint64(1695214));
    QVERIFY(f.w->topAction("menFile")->isEnabled()); // menus stay enabled
}

// No search has run and the bench holds no card, so there is no configuration that belongs to a
// card and nothing may be written.
void ShellLifecycleTest::resetWithoutCardsSavesNothing()
{
    WindowFixture f(bench({}));
    f.w->resetAllCards();
    QVERIFY(QDir(f.bench.workDir()).entryList({"*.cfg"}).isEmpty());
    QVERIFY(f.bench.calls().isEmpty());
}

void ShellLifecycleTest::shutDownClosesEveryLibrary()
{
    WindowFixture f(bench({motionCard(0, 100)}, {R"({"card_no": 3, "version": 300})"}));
    f.w->searchCard();
    f.bench.clear();
    f.w->close();
    // The motion library is closed once, without a card number, while the second card's library is
    // closed with the number of its card.
    QCOMPARE(f.bench.callsOf("_RVK_01_close"), QStringList{"_RVK_01_close() = 0"});
    QCOMPARE(f.bench.callsOf("_n750_close"), QStringList{"_n750_close(CardNo=3) = 0"});
    QVERIFY(f.bench.callsOf("_RVK_01_reset_card").size() == 1); // reset runs first
}

// The two kinds of card have separate error lists. The motion-card line must not turn up in the
// file saved from the other list.
void ShellLifecycleTest::errorListSaveWritesTheReportedLines()
{
    WindowFixture f(bench({}));
    shell::ReportN750Error("first line");
    shell::ReportN750Error("second, with ümlaut");
    shell::ReportError("a motion-card line");
    QString path = f.bench.workDir() + "/errors.txt";
    // Queues the answer for one file dialog. The second save below finds no answer left, which
    // counts as cancelling.
    f.bench.dialogs().files << path;
    shell::secondCardErrors().saveLog();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is opened without the Text flag, so the \r\n line ends are compared as written. The
    // umlaut checks that the text is in the local 8-bit encoding.
    QCOMPARE(QString::fromLocal8Bit(file.readAll()), QString("first line\r\nsecond, with ümlaut\r\n"));
    // Cancelling the dialog writes nothing.
    QFile::remove(path);
    shell::secondCardErrors().saveLog();
    QVERIFY(!QFile::exists(path));
}

void ShellLifecycleTest::errorListCodeTable()
{
    WindowFixture f(bench({}));
    shell::ErrorListForm &e = shell::motionErrors();
    e.show();
    auto *combo = e.ctl<QComboBox>("cmbo_returncode");
    QCOMPARE(combo->itemText(0), QString("0"));
    QCOMPARE(combo->findText("1"), -1); // codes without a name are not offered
    QCOMPARE(combo->findText("1000"), -1);
    // Codes without a name are left out, so a code's position in the list is not its number; it
    // has to be found by its text.
    combo->setCurrentIndex(combo->findText("904"));
    QCOMPARE(e.ctl<QLineEdit>("tx_Symbolname")->text(), QString("ERR_SerchErrorCode"));
    combo->setCurrentIndex(combo->findText("321"));
    QCOMPARE(e.ctl<QLineEdit>("tx_Symbolname")->text(), QString("ERR_MBCmding"));
    shell::ErrorListForm &n = shell::secondCardErrors();
    n.show();
    auto *nc = n.ctl<QComboBox>("cmbo_returncode");
    nc->setCurrentIndex(nc->findText("26"));
    QCOMPARE(n.ctl<QLineEdit>("tx_Symbolname")->text(), QString("ERR_AlreadyInitCard"));
    QCOMPARE(n.caption(), QString("N750 Return Code"));
}

void ShellLifecycleTest::reportShowsTheWindowOnlyForTheFirstLine()
{
    WindowFixture f(bench({}));
    shell::ErrorListForm &e = shell::motionErrors();
    shell::ReportError("one");
    QVERIFY(e.isVisible());
    e.hide();
    shell::ReportError("two");
    QVERIFY(!e.isVisible()); // the user hid it: later lines do not bring it back
    QCOMPARE(e.lines(), (QStringList{"one", "two"}));
    e.unload();
    // Unloading, unlike hiding, empties the log, so the next report counts as a first line again.
    QCOMPARE(app().ErrorLog.lineCount, 0);
    shell::ReportError("three");
    QCOMPARE(e.lines(), QStringList{"three"});
}

void ShellLifecycleTest::recentPathIsRemembered()
{
    WindowFixture f(bench({}));
    QString path = f.bench.workDir() + "/mine.cfg";
    QVERIFY(f.w->SaveBusConfigAs(path));
    QCOMPARE(QSettings("Quillon", "Quillon").value("RecentFilePaths/0").toString(), path);
    // The folder does not exist, so the save has to return false and name the path in its message.
    QVERIFY(!f.w->SaveBusConfigAs(f.bench.workDir() + "/no/such/dir/x.cfg"));
    QCOMPARE(f.bench.messages().last(), "Error Saving Config!! File Name:" + f.bench.workDir() + "/no/such/dir/x.cfg");
}

void ShellLifecycleTest::failedLoadFallsBackToDefaults()
{
    WindowFixture f(bench({}));
    // A value no default has, so the 0.1 below can only come from loading the defaults after the
    // failed read.
    shell::busConfig().LineAccTime[3] = 9;
    QVERIFY(!f.w->LoadBusConfigFrom(f.bench.workDir() + "/no/such/dir/x.cfg"));
    QCOMPARE(f.bench.messages(), QStringList{"File Loading Error!! Default Value Loaded!"});
    QCOMPARE(shell::busConfig().LineAccTime[3], 0.1);
    QCOMPARE(app().MultiAxisTestParams[0], 3.0);
    QCOMPARE(app().MultiAxisTestParams[8], 500000.0);
    QCOMPARE(app().MultiAxisTestParams[13], 3.0);
    QCOMPARE(app().CurrentNodeId, 0);
}

void ShellLifecycleTest::scanUnloadsTheNodeWindows()
{
    WindowFixture f(bench({motionCard(0, 100, R"([{"node": 1, "kind": "T2"}])")}));
    f.w->searchCard();
    f.w->scanSlave();
    f.click("K01/K02/L01/L02/W02 Servo T2 Slave: 0 , 1");
    f.w->multiAxis();
    // Reporting a line brings up the error list, which the second scan has to unload together with
    // the node windows.
    shell::ReportError("an old line");
    shell::panels().form("frmDriverSetting", 0, 0)->show();
    f.w->scanSlave();
    QVERIFY(ui::Form::loadedForms("frmServo").isEmpty());
    QVERIFY(ui::Form::loadedForms("frmServo2").isEmpty());
    QVERIFY(!shell::motionErrors().isLoaded());
    QCOMPARE(app().PanelOpen[0][0], shell::kFalse);
    QCOMPARE(app().PanelKindCounts[shell::KindServo][0], 0);
    // The drive-setting window keeps its own flag, not the tree panel's.
    app().PanelOpen[0][0] = shell::kTrue;
    shell::panels().form("frmDriverSetting", 0, 0)->show();
    shell::panels().form("frmDriverSetting", 0, 0)->unload();
    QCOMPARE(app().PanelOpen[0][0], shell::kTrue);
}

// Two ways in which a search can end without loading a motion card's tables. Saving then would
// write over the user's file with values that were never read from it.
void ShellLifecycleTest::savedConfigurationSurvivesTablesNeverLoaded_data()
{
    QTest::addColumn<QString>("benchJson");
    QTest::addColumn<bool>("bootFails");
    QTest::newRow("no motion card") << QString::fromStdString(bench({}, {R"({"card_no": 0, "version": 300})"}))
                                    << false;
    QTest::newRow("card 0 fails to boot") << QString::fromStdString(bench({motionCard(0, 100)})) << true;
}

void ShellLifecycleTest::savedConfigurationSurvivesTablesNeverLoaded()
{
    QFETCH(QString, benchJson);
    QFETCH(bool, bootFails);
    WindowFixture f(benchJson.toStdString());
    // Must be set before the search, since the card boots there.
    if (bootFails)
        f.bench.control({"fault", "boot", "0", "on"});
    // The user's own configuration of card 0.
    quillon::config::BusConfig mine;
    quillon::config::LoadBusDefaults(mine);
    mine.PtpDistance[1] = 123456;
    mine.TorqueValue[5] = -7;
    const QString path = f.bench.workDir() + "/auto_save0.cfg";
    // Written before the search, so the file is the one a user would have from an earlier session.
    // Two values differ from the defaults, so defaults written over it would be noticed.
    QVERIFY(quillon::config::WriteBusConfig(mine, path.toStdString()));
    const QByteArray before = readAll(path);

    // Two searches, a reset and a shut-down: the second search and the later steps are points
    // where tables could be saved, and the file must come through byte for byte.
    f.w->searchCard();
    f.w->searchCard();
    f.w->resetAllCards();
    f.w->shutDown();
    QCOMPARE(readAll(path), before);
    // The bus files only: the second card keeps its own auto_save_N750.cfg.
    QStringList autoFiles = QDir(f.bench.workDir()).entryList({"auto_save[0-9]*.cfg"});
    QCOMPARE(autoFiles, QStringList{"auto_save0.cfg"});
}

void ShellLifecycleTest::missingAutomaticFileLoadsTheDefaults()
{
    WindowFixture f(bench({motionCard(0, 100)}));
    // Leftovers of an earlier state, which the defaults have to replace although there is no file
    // to read.
    shell::busConfig().LineAccTime[1] = 7;
    shell::busConfig().PtpDistance[1] = 99;
    const QString path = f.bench.workDir() + "/auto_save0.cfg";
    f.w->searchCard();
    QVERIFY(!QFileInfo::exists(path)); // loading creates no file
    QVERIFY(f.bench.messages().isEmpty());
    QCOMPARE(shell::busConfig().LineAccTime[1], 0.1);
    QCOMPARE(shell::busConfig().LineDecTime[399], 0.1);
    QCOMPARE(shell::busConfig().PtpDistance[1], 0);
    // The defaults are this card's configuration now: the reset keeps them.
    f.w->resetAllCards();
    quillon::config::BusConfig saved;
    QVERIFY(quillon::config::ReadBusConfig(saved, path.toStdString()));
    QCOMPARE(saved.LineAccTime[1], 0.1);
}

// On a fresh machine no card has its automatic file yet: going to another
// card's slaves loads that card's defaults without a word.
void ShellLifecycleTest::firstVisitOfAnotherCardSaysNothing()
{
    WindowFixture f(sim::Bench::defaultBenchText());
    f.w->searchCard();
    f.w->scanSlave();
    QVERIFY2(f.bench.messages().isEmpty(), qPrintable(f.bench.messages().join("; ")));
    // Clicks the first slave of card 1 it finds; one is enough to change cards.
    for (const QString &entry : f.treeTexts())
        if (entry.contains("Slave: 1 ,")) {
            f.click(entry);
            break;
        }
    // Also proves that the loop found an entry, as without a click there would be no message
    // either.
    QCOMPARE(app().CurrentCardNo, int16_t(1));
    QVERIFY2(f.bench.messages().isEmpty(), qPrintable(f.bench.messages().join("; ")));
}

// Switching second cards saves the automatic file, then reads it back. When
// the save fails the user hears of it and keeps what they set since.
void ShellLifecycleTest::failedSecondCardSaveIsSaidAndKeepsTheTables()
{
    WindowFixture f(sim::Bench::defaultBenchText());
    f.w->searchCard();
    f.w->scanSlave();
    f.click("N750 CardID 0");
    QVERIFY(f.bench.messages().isEmpty());
    auto &tables = state::n750Config();
    // Changed after the file was loaded, so the value exists only in memory.
    tables.N750MaxSpeed[1] = 4321;
    // The file cannot be written (a folder stands in its place: read-only
    // folders do not stop a test run as root).
    const QString path = state::autoN750FileName();
    // Makes a folder with the file's own name, so opening it for writing fails.
    QVERIFY(QDir().mkpath(path));
    f.click("N750 CardID 1");
    QCOMPARE(f.bench.messages(), QStringList{"Error Saving Config!! File Name:" + path});
    // Had the switch gone on to read after the failed save, the 4321 would be gone.
    QCOMPARE(tables.N750MaxSpeed[1], 4321);
}

void ShellLifecycleTest::shortAutomaticFileIsReadAsItStands()
{
    // An existing file, however short, is read: missing fields read 0.
    WindowFixture f(bench({motionCard(0, 100)}));
    QFile shortFile(f.bench.workDir() + "/auto_save0.cfg");
    QVERIFY(shortFile.open(QIODevice::WriteOnly));
    // Four bytes fill just the first field, PtpDistance[0]. All are the same, so the result
    // 0x01010101 does not depend on the byte order.
    shortFile.write(QByteArray(4, '\x01'));
    shortFile.close();
    f.w->searchCard();
    QVERIFY(f.bench.messages().isEmpty());
    QCOMPARE(shell::busConfig().PtpDistance[0], 0x01010101);
    // 0 and not the default 0.1: a short file is not mixed with default values.
    QCOMPARE(shell::busConfig().LineAccTime[1], 0.0);
}

void ShellLifecycleTest::aboutIsACommand()
{
    WindowFixture f(bench({motionCard(0, 100)}));
    QAction *about = f.w->topAction("manu_about");
    QVERIFY(!about->menu()); // a click runs the command, no drop-down
    QVERIFY(!about->isEnabled());
    f.w->searchCard();
    QVERIFY(about->isEnabled());
    about->trigger();
    QVERIFY(shell::panels().single("frmAbout")->isVisible());
}

void ShellLifecycleTest::perCardWindowsCountThemselvesOpen_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("which"); // 0 FIFO counter, 1 CANopen
    QTest::newRow("frm_FIFOCnt") << "frm_FIFOCnt" << 0;
    QTest::newRow("fr_CanOpen") << "fr_CanOpen" << 1;
}

void ShellLifecycleTest::perCardWindowsCountThemselvesOpen()
{
    QFETCH(QString, kind);
    QFETCH(int, which);
    WindowFixture f(bench({}));
    // Picks the counter that belongs to the window kind of the row, so one test body serves both.
    auto count = [&](int card) {
        return which == 0 ? app().FifoCounterOpen[size_t(card)] : app().CanOpenOpen[size_t(card)];
    };
    ui::Form *w = shell::panels().form(kind, 3);
    w->show();
    QCOMPARE(count(3), 1);
    // The neighbouring card's counter stays at 0, which shows that the window counts for its own
    // card.
    QCOMPARE(count(2), 0);
    w->hide(); // hidden is still open
    QCOMPARE(count(3), 1);
    w->unload();
    QCOMPARE(count(3), 0);
}

void ShellLifecycleTest::testsKeepToTheirOwnSettings()
{
    const QString user = BenchFixture::userSettingsFile();
    // Noted apart from the contents, because readAll gives the same empty result for a missing
    // file.
    const bool existed = QFileInfo::exists(user);
    const QByteArray before = readAll(user);
    {
        WindowFixture f(bench({motionCard(0, 100)}));
        // The slash at the end keeps a folder whose name merely starts the same from matching.
        QVERIFY(QSettings("Quillon", "Quillon").fileName().startsWith(BenchFixture::settingsDir() + "/"));
        f.w->searchCard(); // loads and remembers the automatic file
        QVERIFY(f.w->SaveBusConfigAs(f.bench.workDir() + "/mine.cfg"));
    }
    // Checked after the block, so whatever the fixture writes while it is torn down is covered
    // too.
    QCOMPARE(QFileInfo::exists(user), existed);
    QCOMPARE(readAll(user), before);
    QVERIFY(QFileInfo::exists(BenchFixture::settingsDir() + "/Quillon/Quillon.conf"));
}

QTEST_MAIN(ShellLifecycleTest)
#include "shell_lifecycle_test.moc"
