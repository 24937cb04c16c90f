// "Search Card" on benches of different cards: call order, variants,
// reports, messages, menus and the automatic configuration files.
#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include "window_fixture.h"

using shell::app;

namespace {
// One servo at node 1, the slave list shared by the tests that scan or raise an interrupt.
const std::string kOneServo = R"([{"node": 1, "kind": "T2"}])";
}

// Each test describes its cards to the bench, lets the window search them, and compares the shared
// state, the error lists, the tree and the recorded calls with what those cards should give.
class DiscoveryTest : public QObject {
    Q_OBJECT
  private slots:
    void variantsAndTreeTexts_data();
    void variantsAndTreeTexts();
    void callOrderOnOneCard();
    void w01OnlySkipsTheRawReads();
    void kFamilyReadsTheCardAddressTwice();
    void secondCardAlreadyInitialisedStopsSilently();
    void secondCardFailureIsReported();
    void searchingTwiceSavesTheConfiguration();
    void nothingFound();
    void cardFailingToBootStopsInitialisation();
    void duplicateCardNumbers();
    void perCardBusErrors();
    void versionQueryFailureLeavesCardUncounted();
    void missingLibraryCountsAsNoCards();
    void startUpDisablesEveryMenuItemButOne();
    void menusFollowTheCardKinds();
    void interruptCallbackFillsTheArrays();
};

void DiscoveryTest::variantsAndTreeTexts_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("cardText");
    QTest::addColumn<QString>("slaveText");
    // The card's version alone decides the variant, the card text and the slave text. The numbers
    // at the end of a slave text are the card and the node.
    QTest::newRow("K01 low edge") << 96 << int(shell::K01) << "PCI-RVK-K01 CardID 0"
                                  << "K01/K02/L01/L02/W02 Servo T2 Slave: 0 , 1";
    QTest::newRow("L02") << 125 << int(shell::L02) << "PCI-RVK-L02 CardID 0"
                         << "K01/K02/L01/L02/W02 Servo T2 Slave: 0 , 1";
    // Of these rows only this one has the W01 slave text. The others share the text that lists the
    // K, L and W02 cards.
    QTest::newRow("W01 top of range") << 137 << int(shell::W01) << "PCI-RVK-W01 CardID 0"
                                      << "W01 Servo T2 Slave: 0 , 1";
    QTest::newRow("W02") << 140 << int(shell::W02) << "PCI-RVK-W02 CardID 0"
                         << "K01/K02/L01/L02/W02 Servo T2 Slave: 0 , 1";
    // This card is called W01 in the tree but is counted under a variant of its own, and its slave
    // has the shared text. The card text alone therefore does not tell the two apart.
    QTest::newRow("W01 high range") << 150 << int(shell::W01High) << "PCI-RVK-W01 CardID 0"
                                    << "K01/K02/L01/L02/W02 Servo T2 Slave: 0 , 1";
}

void DiscoveryTest::variantsAndTreeTexts()
{
    QFETCH(int, version);
    QFETCH(int, variant);
    QFETCH(QString, cardText);
    QFETCH(QString, slaveText);
    WindowFixture f(bench({motionCard(0, version, kOneServo)}));
    f.w->searchCard();
    QCOMPARE(app().VariantCounts[size_t(variant)], 1);
    QCOMPARE(app().MotionCardsFound, 1);
    // Before the scan the tree holds only the card. The slave appears after scanSlave().
    QCOMPARE(f.treeTexts(), QStringList{cardText});
    f.w->scanSlave();
    QCOMPARE(f.treeTexts(), (QStringList{cardText, slaveText}));
}

void DiscoveryTest::callOrderOnOneCard()
{
    WindowFixture f(bench({motionCard(3, 100)}));
    f.w->searchCard();
    QStringList names;
    // Cuts each recorded call at its first bracket, so that only the order of the names is
    // compared and not the arguments.
    for (const QString &c : f.bench.calls())
        names << c.section('(', 0, 0);
    // The three libraries are opened before any card is touched. The interrupt is linked between
    // the two version queries, and the raw reads come last.
    QStringList expected = {"_RVK_01_open",
                            "_n750_open",
                            "_TALLIX_open_card",
                            "_RVK_01_get_CardNo_seq",
                            "_RVK_01_check_card_running",
                            "_RVK_01_pci_initial",
                            "_RVK_01_pci_initial",
                            "_RVK_01_initial_bus2",
                            "_RVK_01_get_card_version",
                            "_RVK_01_link_interrupt",
                            "_RVK_01_get_card_version",
                            "_RVK_01_dword_read",
                            "_RVK_01_dword_read"};
    // The digital-I/O library may not be there; its open then counts no cards.
    names.removeAll("_TALLIX_get_card_no");
    // Only the start of the list is compared, so calls that follow the raw reads are left open.
    QCOMPARE(names.mid(0, expected.size()), expected);
    QCOMPARE(app().CurrentCardNo, 3);
    QCOMPARE(app().CurrentCardVersion, 0); // only a tree click sets it
    QVERIFY(f.bench.callsOf("_RVK_01_dword_read").first().contains("Address=50331652"));
    QVERIFY(f.w->toolButton(2)->isEnabled());
}

void DiscoveryTest::w01OnlySkipsTheRawReads()
{
    // Versions 130 and 131 both count as W01. With no other kind on the bench the mode is set and
    // the raw reads are left out.
    WindowFixture f(bench({motionCard(0, 130), motionCard(1, 131)}));
    f.w->searchCard();
    QVERIFY(f.bench.callsOf("_RVK_01_dword_read").isEmpty());
    QCOMPARE(app().W01Mode, shell::kTrue);
    QCOMPARE(app().VariantCounts[shell::W01], 2);
}

void DiscoveryTest::kFamilyReadsTheCardAddressTwice()
{
    // A W02 card first: W01Mode stays clear.
    WindowFixture f(bench({motionCard(5, 140), motionCard(6, 130)}));
    f.w->searchCard();
    QStringList reads = f.bench.callsOf("_RVK_01_dword_read");
    // Both reads go to card 5, the W02. Card 6 is a W01 and gets none.
    QCOMPARE(reads.size(), 2);
    for (const QString &r : reads)
        QVERIFY2(r.startsWith("_RVK_01_dword_read(CardNo=5,"), qPrintable(r));
    QCOMPARE(app().W01Mode, shell::kFalse);
}

void DiscoveryTest::secondCardAlreadyInitialisedStopsSilently()
{
    WindowFixture f(
        bench({}, {R"({"card_no": 0, "version": 300, "initial_status": 26})", R"({"card_no": 1, "version": 300})"}));
    f.w->searchCard();
    QVERIFY(f.bench.callsOf("_n750_link_interrupt").isEmpty());
    // Status 26 from the first card means it is already initialised. It ends the loop, so card 1
    // is not tried, and linking is skipped without an error line. The tree still lists both cards.
    QCOMPARE(f.bench.callsOf("_n750_initial_card").size(), 1);
    QVERIFY(shell::secondCardErrors().lines().isEmpty());
    QCOMPARE(f.treeTexts(), (QStringList{"N750 CardID 0", "N750 CardID 1"}));
}

void DiscoveryTest::secondCardFailureIsReported()
{
    WindowFixture f(
        bench({}, {R"({"card_no": 2, "version": 300, "initial_status": 4})", R"({"card_no": 3, "version": 250})"}));
    f.w->searchCard();
    // Any status reported as a failure gives two lines, the second with the card number and the
    // code: here card 2 and 4.
    QCOMPARE(shell::secondCardErrors().lines(),
             (QStringList{"Can't boot N750 Master Card !", "N750_initial_card(CardNo:2)  rt = 4"}));
    QVERIFY(f.bench.callsOf("_n750_link_interrupt").isEmpty());
    // Version 250 is outside the listed range: no entry.
    QCOMPARE(f.treeTexts(), QStringList{"N750 CardID 2"});
}

void DiscoveryTest::searchingTwiceSavesTheConfiguration()
{
    WindowFixture f(bench({motionCard(0, 100)}));
    f.w->searchCard();
    // Changed only in memory. The next search must save it before it loads, or the value would be
    // lost.
    shell::busConfig().PtpDistance[5] = 12345;
    f.w->searchCard();
    QFileInfo saved(f.bench.workDir() + "/auto_save0.cfg");
    // The size has to match exactly, so a file cut short would fail here.
    QCOMPARE(saved.size(), qint64(1695214));
    // The second search loaded the file it had just saved.
    QCOMPARE(shell::busConfig().PtpDistance[5], 12345);
}

void DiscoveryTest::nothingFound()
{
    // No cards of any kind, so each library adds its own not-found line, while the message box
    // appears once for all of them.
    WindowFixture f(bench({}));
    f.w->searchCard();
    QCOMPARE(f.bench.messages(), QStringList{"No Find PCI_N750 & PCI_RVK_K01/K02/L01/L02/W01/W02"});
    QCOMPARE(shell::motionErrors().lines(), QStringList{"No PCI-RVK-K01/K02/L01/L02/W01/W02 Master Card Found !"});
    QCOMPARE(shell::secondCardErrors().lines(),
             (QStringList{"No PCI-N750 Master Card Found !", "No PCI-J904 Card Found !"}));
    for (const char *m : {"menFile", "manu_hw", "menu_op", "menu_Sim", "manu_about"})
        QVERIFY2(!f.w->topAction(m)->isEnabled(), m);
    QVERIFY(!f.w->toolButton(2)->isEnabled());
}

void DiscoveryTest::cardFailingToBootStopsInitialisation()
{
    // The middle card fails, which shows both that the error names the right card and that a card
    // that boots does not rescue the search.
    WindowFixture f(bench({motionCard(0, 100), motionCard(1, 100, "[]", R"("boot_fails": 1)"), motionCard(2, 100)}));
    f.w->searchCard();
    // Nothing was counted, so the not-found line follows.
    QCOMPARE(shell::motionErrors().lines(),
             (QStringList{"Can't boot PCI_RVK_01 Master Card !", "_RVK_01_pci_initial(CardNo:1)  rt = 302",
                          "No PCI-RVK-K01/K02/L01/L02/W01/W02 Master Card Found !"}));
    // No bus is started, not even for card 0, which comes before the failing one.
    QVERIFY(f.bench.callsOf("_RVK_01_initial_bus2").isEmpty());
    QCOMPARE(app().MotionCardsFound, 0);
    QVERIFY(f.treeTexts().isEmpty());
    // Menus follow the number of cards opened.
    QVERIFY(f.w->topAction("menFile")->isEnabled());
}

void DiscoveryTest::duplicateCardNumbers()
{
    WindowFixture f(bench({motionCard(4, 100), motionCard(4, 110)}));
    app().NodeTable[4][0] = 0x3; // a duplicate open leaves the node tables alone
    f.w->searchCard();
    // Only the first two lines are compared. Whatever the search adds after them is left open.
    QCOMPARE(shell::motionErrors().lines().mid(0, 2),
             (QStringList{"PCI_RVK_K01/K02/L01/L02/W01/W02 Master CardNo Duplicate", "_RVK_01_open  rt = 901"}));
    QCOMPARE(app().CardCount, 2);
    // The value stored before the search is a marker: clearing or filling the node table would
    // have changed it.
    QCOMPARE(app().NodeTable[4][0], 0x3);
}

void DiscoveryTest::perCardBusErrors()
{
    WindowFixture f(bench({motionCard(0, 100), motionCard(7, 100, "[]", R"("bus_init_error": 5)")}));
    f.w->searchCard();
    QCOMPARE(shell::motionErrors().lines(), QStringList{"_RVK_01_initial_bus2(CardNo:7,  rt = 5)"});
    // The error code is cleared once, for the card that reported it. Unlike a boot failure, a bus
    // error does not stop the other cards.
    QCOMPARE(f.bench.callsOf("_RVK_01_clear_cardtype_errorcode").size(), 1);
    QCOMPARE(app().MotionCardsFound, 2); // initialisation goes on
}

void DiscoveryTest::versionQueryFailureLeavesCardUncounted()
{
    WindowFixture f(bench({motionCard(0, 100, "[]", R"("version_error": 3)"), motionCard(1, 112)}));
    f.w->searchCard();
    QCOMPARE(shell::motionErrors().lines(), QStringList{"_RVK_01_get_card_version(CardNo:0,  rt = 3)"});
    // Card 0 drops out because its version, and so its variant, is unknown. Card 1 with version
    // 112 is still counted, shown as L01 and linked, which accounts for the single link call.
    QCOMPARE(app().MotionCardsFound, 1);
    QCOMPARE(f.treeTexts(), QStringList{"PCI-RVK-L01 CardID 1"});
    QCOMPARE(f.bench.callsOf("_RVK_01_link_interrupt").size(), 1);
}

void DiscoveryTest::missingLibraryCountsAsNoCards()
{
    // The bench does have cards, so the zero counts below can only come from the libraries not
    // being found.
    WindowFixture f(bench({motionCard(0, 100)}, {R"({"card_no": 0, "version": 300})"}));
    QTemporaryDir empty;
    cardlib::setSearchPath({empty.path().toStdString()}, false);
    f.w->searchCard();
    // The search path outlives this test, so it is set back for the ones that follow. That is done
    // before the checks, because a failing QCOMPARE returns from the function at once.
    cardlib::setSearchPath({QCoreApplication::applicationDirPath().toStdString()}, false);
    QCOMPARE(app().CardCount, 0);
    QCOMPARE(app().N750CardCount, 0);
    QCOMPARE(f.bench.messages(), QStringList{"No Find PCI_N750 & PCI_RVK_K01/K02/L01/L02/W01/W02"});
    // The three opens were tried and failed as missing.
    QCOMPARE(f.bench.callsOf("_RVK_01_open").first(), QString("_RVK_01_open(CardCount=>0) = 903"));
}

void DiscoveryTest::startUpDisablesEveryMenuItemButOne()
{
    WindowFixture f(bench({motionCard(0, 100)}));
    QStringList seen;
    for (QAction *a : f.w->menuBar()->findChildren<QAction *>()) {
        // Separators and actions without a name cannot be told apart in a failure message, so they
        // are passed over.
        if (a->isSeparator() || a->objectName().isEmpty())
            continue;
        seen << a->objectName();
        const bool exception = a->objectName() == "QB7_H10G_10_Handwheel" || a->objectName() == "menu_ApiTrace";
        // The comparison works both ways: the two exceptions must be enabled and everything else
        // must be disabled.
        QVERIFY2(a->isEnabled() == exception, qPrintable(a->objectName()));
    }
    // Top menus, sub-menu items and the menu-bar command were all looked at.
    for (const char *n :
         {"menFile", "manu_hw_TaskTime_4ms", "menCmpN750", "menAxisPicN750", "manu_about", "menu_ApiTrace"})
        QVERIFY2(seen.contains(n), n);
}

void DiscoveryTest::menusFollowTheCardKinds()
{
    // Only an N750 card is present, so after the search its own items are enabled, while those for
    // the motion cards stay off.
    WindowFixture f(bench({}, {R"({"card_no": 0, "version": 300})"}));
    QVERIFY(f.w->menuItem("QB7_H10G_10_Handwheel")->isEnabled());
    QVERIFY(!f.w->menuItem("menuFile_Saveconfig")->isEnabled());
    f.w->searchCard();
    QVERIFY(f.w->topAction("menFile")->isEnabled());
    QVERIFY(f.w->menuItem("menuFile_SaveconfigN750")->isEnabled());
    QVERIFY(f.w->menuItem("menAxisPicN750")->isEnabled());
    QVERIFY(!f.w->menuItem("menuFile_Saveconfig")->isEnabled());
    QVERIFY(!f.w->menuItem("manu_hw_reset")->isEnabled());
}

void DiscoveryTest::interruptCallbackFillsTheArrays()
{
    WindowFixture f(bench({motionCard(1, 100, kOneServo)}));
    f.w->searchCard();
    f.w->scanSlave();
    // Raises an interrupt on card 1, node 1, with status 77. By the rule below it lands at (1 - 1)
    // + 12 * 1 = 12.
    f.bench.control({"irq", "1", "1", "77"});
    // Index (node - 1) + 12 * card.
    QTRY_COMPARE_WITH_TIMEOUT(app().NodeIntEvents[12].load(), 1, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(app().NodeIntCount[12].load(), 1, 2000);
    // Read without a wait, so the status has to be in place by the time the event and the count
    // are seen.
    QCOMPARE(app().NodeIntStatus[12].load(), 77);
}

QTEST_MAIN(DiscoveryTest)
#include "discovery_test.moc"
