// Every kind of node panel the tree opens comes back after it is closed:
// its close gives back the open flag and the kind's count, so the next
// click on the same entry opens it again.
#include <QMdiSubWindow>
#include <QtTest>

#include "window_fixture.h"

using shell::app;

class PanelReopenTest : public QObject {
    Q_OBJECT
  private slots:
    void closedPanelOpensAgain_data();
    void closedPanelOpensAgain();
};

void PanelReopenTest::closedPanelOpensAgain_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("card");
    QTest::addColumn<int>("node");
    QTest::addColumn<int>("counter");
    struct Row {
        const char *kind, *entry;
        int card, node;
        shell::PanelKind counter;
    };
    // One slave of the default bench for each node panel the tree opens
    // (frmDriverSetting, the remaining node kind, opens from no tree entry).
    const Row rows[] = {
        {"frmServo", "K01/K02/L01/L02/W02 Servo T2 Slave: 0 , 1", 0, 1, shell::KindServo},
        {"frm_V_R", "K01/K02/L01/L02/W02 Servo V_R Slave: 0 , 6", 0, 6, shell::KindVR},
        {"frm_RVK_QOLT_Card", "K01/K02/L01/L02/W02 Servo RVK_QOLT Slave: 0 , 7", 0, 7, shell::KindQolt},
        {"frm4PX", "K01/K02/L01/L02/W02 NL-4PX Mode1 Slave: 0 , 11", 0, 11, shell::Kind4PX},
        {"frmDio", "W01 NL-32R DIO Slave: 1 , 1", 1, 1, shell::KindDio},
        {"frm32Q", "W01 NL-32Q Slave: 1 , 3", 1, 3, shell::Kind32Q},
        {"frm64Q", "W01 NL-64Q Slave: 1 , 6", 1, 6, shell::Kind64Q},
        {"frm4AI", "W01 NL-4AI Slave: 1 , 7", 1, 7, shell::Kind4AI},
        {"frm4AO", "W01 NL-4AO Slave: 1 , 8", 1, 8, shell::Kind4AO},
        {"frmHXIO", "W01 HX1SR Slave: 1 , 9", 1, 9, shell::KindHX1SR},
    };
    for (const Row &r : rows)
        QTest::newRow(r.kind) << r.kind << r.entry << r.card << r.node << int(r.counter);
}

void PanelReopenTest::closedPanelOpensAgain()
{
    QFETCH(QString, kind);
    QFETCH(QString, entry);
    QFETCH(int, card);
    QFETCH(int, node);
    QFETCH(int, counter);
    WindowFixture f(sim::Bench::defaultBenchText());
    f.w->searchCard();
    f.w->scanSlave();
    QVERIFY2(f.treeTexts().contains(entry), qPrintable(f.treeTexts().join("; ")));
    const auto n = size_t(node - 1), c = size_t(card);
    for (int round = 0; round < 3; ++round) {
        f.click(entry);
        shell::NodePanel *p = shell::panels().node(kind, card, node - 1);
        QVERIFY2(p->isLoaded() && p->isVisible(), qPrintable(QString("round %1").arg(round)));
        QCOMPARE(app().PanelOpen[n][c], shell::kTrue);
        QCOMPARE(app().PanelKindCounts[size_t(counter)][c], int16_t(1));
        // Closed as the window's close button closes it: the frame around
        // the panel inside the main window, or the panel's own window.
        QWidget *frame = p->root();
        while (frame->parentWidget() && !qobject_cast<QMdiSubWindow *>(frame))
            frame = frame->parentWidget();
        QVERIFY(frame != f.w.get());
        frame->close();
        QVERIFY(!p->isLoaded());
        QCOMPARE(app().PanelOpen[n][c], shell::kFalse);
        QCOMPARE(app().PanelKindCounts[size_t(counter)][c], int16_t(0));
    }
    QVERIFY2(f.bench.messages().isEmpty(), qPrintable(f.bench.messages().join("; ")));
}

QTEST_MAIN(PanelReopenTest)
#include "panel_reopen_test.moc"
