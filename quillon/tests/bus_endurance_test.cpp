// The bus endurance test of the test frame, tick by tick on a manual clock.
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "cardlib_calls.h"
#include "shell/bus_endurance.h"
#include "ui/form_timer.h"
#include "window_fixture.h"

namespace {

// A T2 drive, an NL-4PX in each mode and an HX1PW; node 5 is on the bench
// but off the ring.
const char kRing[] = R"([{"node": 1, "kind": "T2"}, {"node": 2, "kind": "NL-4PX-Mode1"},
    {"node": 3, "kind": "NL-4PX-Mode2"}, {"node": 4, "kind": "HX1PW"}, {"node": 5, "kind": "T2", "present": 0}])";

struct Endurance {
    explicit Endurance(const std::string &benchJson) : f(benchJson)
    {
        f.w->searchCard();
        f.w->scanSlave();
        box = f.w->testFrame()->findChild<QCheckBox *>("ck_tetsbus");
        box->setChecked(true);
    }
    shell::BusEndurance &test() { return f.w->endurance(); }
    // One Timer3 tick, then half a second of model time.
    void tick()
    {
        f.w->timer3()->fire();
        f.bench.control({"advance", "500ms"});
    }
    // Ticks until the pass counter reaches n and the next pass is about to start.
    bool runTo(int passes)
    {
        for (int i = 0; i < 400 && test().running(); ++i) {
            if (test().passes() >= passes && test().step() == 1)
                return true;
            tick();
        }
        return test().passes() >= passes && test().step() == 1;
    }
    // Ticks until the test is at the given step of the current pass.
    bool runToStep(int step)
    {
        for (int i = 0; i < 400 && test().running(); ++i) {
            if (test().step() == step)
                return true;
            tick();
        }
        return false;
    }
    QStringList lines() const { return shell::motionErrors().lines(); }
    // Every axis's command position on the bench, "card/node/slot" → pulses.
    QMap<QString, qint64> commands()
    {
        QMap<QString, qint64> out;
        const QJsonObject all = QJsonDocument::fromJson(QByteArray::fromStdString(f.bench.control({"show"}))).object();
        for (const QJsonValue card : all["motion_cards"].toArray())
            for (const QJsonValue slave : card["slaves"].toArray()) {
                const QJsonArray axes = slave["axes"].toArray();
                for (qsizetype k = 0; k < axes.size(); ++k)
                    out[QString("%1/%2/%3").arg(card["card_no"].toInt()).arg(slave["node"].toInt()).arg(k)] =
                        axes[k]["cmd"].toInteger();
            }
        return out;
    }

    WindowFixture f;
    QCheckBox *box = nullptr;
};

} // namespace

class BusEnduranceTest : public QObject {
    Q_OBJECT
  private slots:
    void cleanPassesWriteNoLine();
    void eachFaultGivesItsLine_data();
    void eachFaultGivesItsLine();
    void aNodeDroppingDuringTheWaitEndsTheTest();
    void sixFailuresClearTheBox();
    void stoppingWithTheCardsClosedOpensThemAgain();
    void passesGoBackAndForth();
    void stoppingAfterAFailedOpenOpensThemAgain();
    void seventeenCards();
};

void BusEnduranceTest::cleanPassesWriteNoLine()
{
    Endurance e(bench({motionCard(0, 100, kRing)}));
    QVERIFY(e.f.w->timer3()->isEnabled());
    QCOMPARE(e.f.w->timer3()->interval(), 500);
    QVERIFY(e.runTo(3));
    QVERIFY(e.lines().isEmpty());
    QCOMPARE(e.test().failures(), 0);
    QCOMPARE(e.box->text(), QString("2")); // the last pass shown, then counted
    QVERIFY(e.box->isChecked());
    // Two passes that moved: 51 moves each for the drive, the Mode2 module and the HX1PW.
    QCOMPARE(e.f.bench.callsOf("_RVK_01_start_tr_move").size(), 2 * 3 * 51);
    QCOMPARE(e.f.bench.callsOf("_RVK_01_nl_4px_md1_start_move").size(), 2 * 4);
    QCOMPARE(e.f.bench.callsOf("_RVK_01_close").size(), 3);
    e.box->setChecked(false);
    QVERIFY(!e.f.w->timer3()->isEnabled());
}

void BusEnduranceTest::eachFaultGivesItsLine_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("line");
    QTest::newRow("identity") << QStringList{"set", "slave", "0", "1", "identity", "0x6001"}
                              << "Card:0Node:1_OldIdentityObject = 24576_NewIdentityObject = 24577";
    QTest::newRow("device type") << QStringList{"set", "slave", "0", "3", "device_type", "0x14100192"}
                                 << "Card:0Node:3_OldDeviceType = 336593297_NewDeviceType = 336593298";
    QTest::newRow("version") << QStringList{"set", "slave", "0", "1", "version", "7"}
                             << "Card:0Node:1_OldVersion = 1_NewVersion = 7";
    QTest::newRow("mask") << QStringList{"set", "slave", "0", "5", "present", "1"}
                          << "Card:0_OldSlaveBit = 15_NewSlaveBit = 31";
    QTest::newRow("busy move is no failure") << QStringList{"fault", "move", "0", "1", "321"} << QString();
}

// A fault injected after the reference pass gives exactly its line, after
// "Times" and the pass counter, and nothing else.
void BusEnduranceTest::eachFaultGivesItsLine()
{
    QFETCH(QStringList, command);
    QFETCH(QString, line);
    Endurance e(bench({motionCard(0, 100, kRing)}));
    QVERIFY(e.runTo(1));
    std::vector<std::string> args;
    for (const QString &a : command)
        args.push_back(a.toStdString());
    e.f.bench.control(args);
    e.tick(); // step 1 of pass 1
    QVERIFY(e.runTo(2));
    QCOMPARE(e.lines(), line.isEmpty() ? QStringList() : QStringList({"Times1", line}));
    QCOMPARE(e.test().failures(), line.isEmpty() ? 0 : 1);
}

// A node that stops answering while the test waits for its move is a
// failure on every tick, so the test ends instead of waiting for ever.
void BusEnduranceTest::aNodeDroppingDuringTheWaitEndsTheTest()
{
    Endurance e(bench({motionCard(0, 100, R"([{"node": 1, "kind": "T2"}, {"node": 2, "kind": "NL-4PX-Mode1"}])")}));
    QVERIFY(e.runTo(1));
    QVERIFY(e.runToStep(3));
    e.f.bench.control({"fault", "drop", "0", "2"});
    for (int i = 0; i < 3 && e.test().running(); ++i)
        e.tick();
    QVERIFY(!e.test().running());
    QVERIFY(!e.box->isChecked());
    QStringList want;
    for (int slot = 0; slot < 4; ++slot)
        want << "Times1" << QString("Card:0Node:2Slot:%1_RVK_01_motion_done rt = 309").arg(slot);
    want << "Times1"
         << "Card:0Node:2Slot:0_RVK_01_motion_done rt = 309"
         << "Times1"
         << "Card:0Node:2Slot:1_RVK_01_motion_done rt = 309";
    QCOMPARE(e.lines(), want);
}

void BusEnduranceTest::sixFailuresClearTheBox()
{
    Endurance e(bench({motionCard(0, 100, kRing)}));
    QVERIFY(e.runTo(1));
    e.f.bench.control({"fault", "move", "0", "1", "305"});
    for (int i = 0; i < 3 && e.test().running(); ++i)
        e.tick();
    QVERIFY(!e.box->isChecked());
    QVERIFY(!e.f.w->timer3()->isEnabled());
    QCOMPARE(e.test().failures(), 6);
    QStringList want;
    for (int i = 0; i < 6; ++i)
        want << "Times1"
             << "Card:0Node:1_RVK_01_start_tr_move  rt = 305";
    QCOMPARE(e.lines(), want);
    // The test stopped at the sixth failure: no further move was tried.
    QCOMPARE(e.f.bench.callsOf("_RVK_01_start_tr_move").size(), 6);
    // Setting the box again starts afresh: the error list is emptied first.
    e.f.bench.control({"fault", "move", "0", "1", "0"});
    e.box->setChecked(true);
    QVERIFY(e.lines().isEmpty());
    QCOMPARE(e.test().failures(), 0);
}

void BusEnduranceTest::stoppingWithTheCardsClosedOpensThemAgain()
{
    Endurance e(bench({motionCard(0, 100, kRing)}));
    QVERIFY(e.runTo(1)); // step 4 closed the cards
    e.f.bench.clear();
    e.box->setChecked(false);
    QCOMPARE(e.f.bench.callsOf("_RVK_01_open").size(), 1);
    QCOMPARE(e.f.bench.callsOf("_RVK_01_initial_bus2").size(), 1);
    QCOMPARE(e.f.bench.callsOf("_RVK_01_start_ring").size(), 1);
    int32_t mask = 0;
    ui::runAction([&] { QCOMPARE(cardlib::_RVK_01_get_node_table(0, &mask), int16_t(0)); });
    QCOMPARE(mask, 15);
    QVERIFY(e.lines().isEmpty());
}

// Each pass undoes the one before: an overnight run keeps the axes where
// they started instead of walking them into their limits.
void BusEnduranceTest::passesGoBackAndForth()
{
    Endurance e(bench({motionCard(0, 100, kRing)}));
    QVERIFY(e.runTo(1));
    const QMap<QString, qint64> start = e.commands();
    QVERIFY(e.runTo(2));
    const QMap<QString, qint64> once = e.commands();
    // The T2, the Mode2 module and the HX1PW move relatively, 51 moves a pass;
    // the Mode1 module's axes go to the same absolute target every pass.
    QMap<QString, qint64> back = once;
    for (const char *drive : {"0/1/0", "0/3/0", "0/4/0"}) {
        QCOMPARE(once[drive], start[drive] - 51 * 200);
        back[drive] = start[drive];
    }
    QVERIFY(e.runTo(3));
    QCOMPARE(e.commands(), back);
    QVERIFY(e.lines().isEmpty());
}

// An open that failed leaves the cards closed: stopping then opens them and
// starts every ring, as after a pass that closed them.
void BusEnduranceTest::stoppingAfterAFailedOpenOpensThemAgain()
{
    Endurance e(bench(
        {motionCard(0, 100, R"([{"node": 1, "kind": "T2"}])"), motionCard(1, 100, R"([{"node": 1, "kind": "T2"}])")}));
    QVERIFY(e.runTo(1)); // step 4 closed the cards
    e.f.bench.control({"fault", "duplicate", "1", "0"});
    e.tick(); // step 1: the open fails
    QVERIFY(e.lines().size() >= 2);
    QVERIFY2(e.lines()[1].startsWith("_RVK_01_open  rt = "), qPrintable(e.lines()[1]));
    e.f.bench.control({"set", "card", "0", "card_no", "1"}); // the numbers differ again
    e.f.bench.clear();
    e.box->setChecked(false);
    QCOMPARE(e.f.bench.callsOf("_RVK_01_open").size(), 1);
    QCOMPARE(e.f.bench.callsOf("_RVK_01_start_ring").size(), 2);
    for (int16_t card : {0, 1}) {
        int32_t mask = 0;
        ui::runAction([&] { QCOMPARE(cardlib::_RVK_01_get_node_table(card, &mask), int16_t(0)); });
        QCOMPARE(mask, 1);
    }
}

// A bench of 17 cards: more than 16 references, every card checked.
void BusEnduranceTest::seventeenCards()
{
    std::vector<std::string> cards;
    for (int c = 0; c < 17; ++c)
        cards.push_back(motionCard(c, 100, R"([{"node": 1, "kind": "T2"}])"));
    Endurance e(bench(cards));
    QVERIFY(e.runTo(1));
    e.f.bench.control({"set", "slave", "16", "1", "version", "9"});
    QVERIFY(e.runTo(2));
    QCOMPARE(e.lines(), (QStringList{"Times1", "Card:16Node:1_OldVersion = 1_NewVersion = 9"}));
    QCOMPARE(e.f.bench.callsOf("_RVK_01_reset_card").size() >= 17 * 2, true);
}

QTEST_MAIN(BusEnduranceTest)
#include "bus_endurance_test.moc"
