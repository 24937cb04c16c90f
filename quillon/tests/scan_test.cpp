// "Scan Slave": ring start, node lists, tree entries, the coupler check and
// the reports of rings without slaves.
#include <QLabel>
#include <QtTest>

#include "window_fixture.h"

using shell::app;

namespace {

// Builds the JSON array of slaves for a bench card. {1, "T2"} and {2, "V_R"} become [{"node": 1,
// "kind": "T2"}, {"node": 2, "kind": "V_R"}], and an empty list gives []. Kinds are inserted as
// they are, so they must not contain quotes.
std::string slaves(std::initializer_list<std::pair<int, const char *>> l)
{
    std::string s = "[";
    for (auto &e : l)
        s += std::string(s.size() > 1 ? ", " : "") + "{\"node\": " + std::to_string(e.first) + ", \"kind\": \"" +
             e.second + "\"}";
    return s + "]";
}

// The first n entries of a card's node list.
QList<int> list(const shell::NodeByCard<int16_t> &l, const std::array<int16_t, shell::kMaxCards> &count, int card)
{
    QList<int> out;
    // The lists are indexed by entry first and card second. Only the card's count says how many
    // entries are valid, so whatever lies beyond it is left out.
    for (int i = 0; i < count[size_t(card)]; ++i)
        out << l[size_t(i)][size_t(card)];
    return out;
}

} // namespace

class ScanTest : public QObject {
    Q_OBJECT
  private slots:
    void nodeListsFollowTheKinds();
    void treeEntriesOfEveryKind();
    void emptyRingReportsNoSlave_data();
    void emptyRingReportsNoSlave();
    void nodeBeyondTwelveIsRefusedOncePerScan();
    void rescanRebuildsWithoutDuplicates();
    void couplerFaultMessages_data();
    void couplerFaultMessages();
    void ringStartFailureIsReportedAndShown();
    void unknownSlaveGetsNoEntry();
    void selectedEntriesShowTheirSelectedPicture();
};

void ScanTest::nodeListsFollowTheKinds()
{
    // Card 2 and not 0, so that a list filed under the wrong card is noticed. The nodes run from 1
    // to 10, one for each kind, which lets the expected lists be read against this table.
    WindowFixture f(bench({motionCard(2, 100,
                                      slaves({{1, "T2"},
                                              {2, "V_R"},
                                              {3, "RVK_QOLT"},
                                              {4, "NL-4PX-Mode1"},
                                              {5, "NL-4PX-Mode2"},
                                              {6, "HX1SR"},
                                              {7, "HX1PZ"},
                                              {8, "HX1PY"},
                                              {9, "NL-32R"},
                                              {10, "VW"}}))}));
    f.w->searchCard();
    f.w->scanSlave();
    const shell::AppState &s = app();
    // T2, NL-4PX-Mode2, HX1PY and VW count as axes. The motion list adds V_R, RVK_QOLT and
    // NL-4PX-Mode1, while the servo list keeps only T2 and VW. HX1SR, HX1PZ and NL-32R are in none
    // of the three.
    QCOMPARE(list(s.AxisNodes, s.AxisNodeCount, 2), (QList<int>{1, 5, 8, 10}));
    QCOMPARE(list(s.MotionNodes, s.MotionNodeCount, 2), (QList<int>{1, 2, 3, 4, 5, 8, 10}));
    QCOMPARE(list(s.ServoNodes, s.ServoNodeCount, 2), (QList<int>{1, 10}));
    // The first index is the node number less one. Node 6 is marked present although no list holds
    // it, and node 12 is not on the ring.
    QCOMPARE(s.NodePresent[5][2], shell::kTrue);
    QCOMPARE(s.NodePresent[11][2], shell::kFalse);
    QCOMPARE(s.SlavesScanned, shell::kTrue);
}

void ScanTest::treeEntriesOfEveryKind()
{
    // The default bench has every kind on a K01 card (0) and a W01 card (1), and two second cards.
    WindowFixture f(sim::Bench::defaultBenchText());
    f.w->searchCard();
    f.w->scanSlave();
    QStringList t = f.treeTexts();
    QVERIFY(t.contains("PCI-RVK-K01 CardID 0"));
    QVERIFY(t.contains("PCI-RVK-W01 CardID 1"));
    QVERIFY(t.contains("N750 CardID 0"));
    for (const char *e :
         {"K01/K02/L01/L02/W02 Servo T2 Slave: 0 , 1", "K01/K02/L01/L02/W02 Servo VW Slave: 0 , 3",
          "K01/K02/L01/L02/W02 Servo V_R Slave: 0 , 6", "K01/K02/L01/L02/W02 NL-4PX Mode1 Slave: 0 , 11",
          "K01/K02/L01/L02/W02 HX1PY Slave: 0 , 12", "W01 NL-32R DIO Slave: 1 , 1", "W01 NL-32Q Slave: 1 , 3",
          "W01 NL-4AI Slave: 1 , 7", "W01 HX1PW Slave: 1 , 11", "W01 Servo T2 Slave: 1 , 12"})
        QVERIFY2(t.contains(e), e);
    QVERIFY(t.contains("N750 CardID 1"));
    // Two motion cards, 24 slaves and two second cards. A J904 entry is counted only when the tree
    // has one.
    QCOMPARE(t.size(), 2 + 24 + 2 + (t.contains("J904 CardID 0") ? 1 : 0));
}

void ScanTest::emptyRingReportsNoSlave_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("line");
    QTest::newRow("K family") << 100 << "K01/K02/L01/L02/W02/W01 Card 2 No slave found!";
    // The wording depends on the version: 127 and 130 give the short W01 line, while 100 and 140
    // give the long one. The spacing differs too, "Card2" against "Card 2", and the test compares
    // the line exactly.
    QTest::newRow("L02 at 127 counts as W01 here") << 127 << "W01 Card2 No slave found!";
    QTest::newRow("W01") << 130 << "W01 Card2 No slave found!";
    QTest::newRow("W02") << 140 << "K01/K02/L01/L02/W02/W01 Card 2 No slave found!";
}

void ScanTest::emptyRingReportsNoSlave()
{
    QFETCH(int, version);
    QFETCH(QString, line);
    WindowFixture f(bench({motionCard(2, version)}));
    f.w->searchCard();
    f.w->scanSlave();
    QCOMPARE(shell::motionErrors().lines(), QStringList{line});
    // The card keeps its entry even though its ring is empty; it just has no children.
    QCOMPARE(f.w->tree()->topLevelItemCount(), 1);
    QCOMPARE(f.w->tree()->topLevelItem(0)->childCount(), 0);
}

void ScanTest::nodeBeyondTwelveIsRefusedOncePerScan()
{
    // 4096 is bit 12. Bit 0 stands for node 1, so bit 12 is node 13, one past the limit. Together
    // with the T2 on node 1 the card's node word is 0x1001, and the last check expects it stored
    // with the refused bit still in it.
    WindowFixture f(bench({motionCard(0, 100, slaves({{1, "T2"}}), R"("extra_node_bits": 4096)")}));
    f.w->searchCard();
    f.w->scanSlave();
    QCOMPARE(f.bench.messages(), QStringList{"Error! NodeID have to less then(or equal) 12."});
    QCOMPARE(f.treeTexts().size(), 2);
    QCOMPARE(app().NodeTable[0][0], 0x1001);
}

void ScanTest::rescanRebuildsWithoutDuplicates()
{
    WindowFixture f(bench({motionCard(0, 100, slaves({{1, "T2"}, {2, "NL-4PX-Mode2"}}))}));
    f.w->searchCard();
    f.w->scanSlave();
    QStringList first = f.treeTexts();
    f.w->scanSlave();
    QCOMPARE(f.treeTexts(), first);
    // T2 is an axis, a motion node and a servo; NL-4PX-Mode2 is an axis and a motion node. That
    // makes 2, 2 and 1, and a second scan that added to the old counts would give 4, 4 and 2.
    QCOMPARE(app().AxisNodeCount[0], 2);
    QCOMPARE(app().MotionNodeCount[0], 2);
    QCOMPARE(app().ServoNodeCount[0], 1);
}

void ScanTest::couplerFaultMessages_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("module error") << 3 << "HX_Module Error. (At HXC with Node 4)";
    QTest::newRow("node number") << 7 << "HX_Module Node number error. (At HXC with Node 4)";
    QTest::newRow("over 8") << 8 << "HX_Module is over 8 modules. (At HXC with Node 4)";
    QTest::newRow("over 4 PY/PW") << 9 << "HX_1PY/PW Module is over 4 modules. (At HXC with Node 4)";
    QTest::newRow("over 1 PZ") << 10 << "HX_PZ Module is over 1 modules. (At HXC with Node 4)";
    // A null message means that no message is expected: the scan passes over a code it has no text
    // for.
    QTest::newRow("unknown code") << 11 << QString();
}

void ScanTest::couplerFaultMessages()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    WindowFixture f(bench({motionCard(0, 100, slaves({{4, "HX1SR"}}))}));
    // The fault is set for card 0, node 4 before the scan, because the coupler is checked while
    // the slaves are being scanned.
    f.bench.control({"fault", "coupler", "0", "4", std::to_string(code)});
    f.w->searchCard();
    f.w->scanSlave();
    QCOMPARE(f.bench.messages(), message.isEmpty() ? QStringList{} : QStringList{message});
    QVERIFY(f.treeTexts().contains("K01/K02/L01/L02/W02 HX1SR Slave: 0 , 4")); // the entry is still added
}

void ScanTest::ringStartFailureIsReportedAndShown()
{
    WindowFixture f(bench({motionCard(1, 100, slaves({{1, "T2"}}), R"("ring_error": 316)")}));
    f.w->searchCard();
    f.w->scanSlave();
    // Only the first line is compared, so further reports after a failed start do not matter. The
    // log gives the code in decimal and the label in hexadecimal: 316 = 1 * 256 + 3 * 16 + 12 =
    // 13C.
    QCOMPARE(shell::motionErrors().lines().first(), QString("_RVK_01_start_ring(CardNo:1)  rt = 316"));
    QCOMPARE(f.w->findChild<QLabel *>("lb_err")->text(), QString("13C"));
}

void ScanTest::unknownSlaveGetsNoEntry()
{
    // Written out by hand because slaves() can only name kinds, and this slave is given by a
    // device type and identity instead. It gets no tree entry, yet node 3 is still marked present.
    WindowFixture f(bench({motionCard(0, 100, R"([{"node": 3, "device_type": "0x12345678", "identity": 4096}])")}));
    f.w->searchCard();
    f.w->scanSlave();
    QCOMPARE(f.treeTexts(), QStringList{"PCI-RVK-K01 CardID 0"});
    QCOMPARE(app().NodePresent[2][0], shell::kTrue);
}

void ScanTest::selectedEntriesShowTheirSelectedPicture()
{
    WindowFixture f(bench({motionCard(0, 100, slaves({{1, "T2"}, {2, "NL-32R"}}))}));
    f.w->searchCard();
    f.w->scanSlave();
    QStringList entries = {"PCI-RVK-K01 CardID 0", "K01/K02/L01/L02/W02 Servo T2 Slave: 0 , 1",
                           "K01/K02/L01/L02/W02 NL-32R DIO Slave: 0 , 2"};
    QList<QImage> normals;
    for (const QString &e : entries) {
        QIcon icon = f.entry(e)->icon(0);
        QImage normal = icon.pixmap(16, QIcon::Normal).toImage();
        QImage selected = icon.pixmap(16, QIcon::Selected).toImage();
        // A missing picture would give a null image, so that is ruled out before the normal and
        // selected pictures are compared.
        QVERIFY2(!normal.isNull() && normal != selected, qPrintable(e));
        normals << normal;
    }
    QVERIFY(normals[0] != normals[1] && normals[1] != normals[2]); // cards, axes and modules differ
}

QTEST_MAIN(ScanTest)
#include "scan_test.moc"
