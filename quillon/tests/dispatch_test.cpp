// Tree clicks: card selection with the automatic configuration files, the
// panels opened with their captions and limits, status polling and the
// status-bar click.
#include <QAction>
#include <QCheckBox>
#include <QRadioButton>
#include <QFileInfo>
#include <QLabel>
#include <QtTest>

#include "ui/form_timer.h"
#include "cardlib_calls.h"
#include "window_fixture.h"

using shell::app;

namespace {

// Node numbers matter here: tests click entries such as "Slave: 0 , 5" and expect the kind listed
// for that node. Only node 6 has a socket, and its 5 must come back in the caption as "HXCSocket
// ID:5".
const std::string kServos = R"([{"node": 1, "kind": "T2"}, {"node": 2, "kind": "V_R"}, {"node": 3, "kind": "T3F"},
  {"node": 4, "kind": "U2"}, {"node": 5, "kind": "NL-32S"}, {"node": 6, "kind": "HX1PY", "socket": 5},
  {"node": 7, "kind": "NL-4AI"}, {"node": 8, "kind": "HX1PZ"}])";

// Takes the 1-based node number of the tree entries and turns it into the 0-based index that
// panels are stored under, so node 1 of card 0 is index 0.
shell::NodePanel *panelOf(const char *kind, int card, int node)
{
    return shell::panels().node(kind, card, node - 1);
}

} // namespace

// Each test builds its own bench and window, then drives the window through the text of tree
// entries, toolbar keys or status panels. searchCard() comes before any click, and scanSlave() as
// well where a slave entry is clicked. Results are read from the shared app() state, the loaded
// forms and the calls and messages the bench recorded.
class DispatchTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test pairs this with captionsByKind() through the "_data" suffix alone and runs that test
    // once per row added here. Renaming one without the other breaks the link.
    void captionsByKind_data();
    void captionsByKind();
    void secondCardClick();
    void secondClickOnOpenNodeDoesNothing();
    void unloadClearsOpenFlagAndCount();
    void twelfthPanelAllowedThirteenthRefused();
    void cardChangeSavesAndLoadsConfigurations();
    void digitalModuleSetsItsIoLayout();
    void hx1pzOpensNothing();
    void w01CardPollingSkipsMissingQueries();
    void pollingTextsOnKCard();
    void statusBarClickTogglesOutputsAndPanelOne();
    void ddaStepSendsTargetsWhenActive();
    void digitalIoCardOpensItsPanel();
    void toolbarNodeTools();
    void limitIsTestedOnTheNamedCounter_data();
    void limitIsTestedOnTheNamedCounter();
    void multiAxisOpensOneMorePanelPerClick_data();
    void multiAxisOpensOneMorePanelPerClick();
};

void DispatchTest::captionsByKind_data()
{
    // The column names are the keys QFETCH uses in the test, and the values streamed into a row
    // must follow this order and these types.
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("caption");
    // One entry serves two test rows: "caption" is expected on a version 100 card and "captionW01"
    // on a version 130 card.
    struct Row {
        const char *name, *entry, *kind;
        int node;
        const char *caption, *captionW01;
    };
    // The card name in a caption does not follow one rule. Most kinds change from PCI_Card to
    // PCI_W01_Card on a W01 card, but V_R keeps PCI_Card on both and U2 shows PCI_W01_Card on
    // both.
    const Row rows[] = {
        {"T2", "Servo T2 Slave: 0 , 1", "frmServo", 1, "SVQ-T2F Servo  PCI_Card No: 0  Slave No: 1",
         "SVQ-T2F Servo  PCI_W01_Card No: 0  Slave No: 1"},
        {"V_R", "Servo V_R Slave: 0 , 2", "frm_V_R", 2, "SVQ-V-R Servo  PCI_Card No: 0  Slave No: 2",
         "SVQ-V-R Servo  PCI_Card No: 0  Slave No: 2"},
        {"T3F", "Servo T3F Slave: 0 , 3", "frmServo", 3, "SVQ-T3F Servo  PCI_Card No: 0  Slave No: 3",
         "SVQ-T3F Servo  PCI_W01_Card No: 0  Slave No: 3"},
        {"U2 has one text", "Servo U2 Slave: 0 , 4", "frmServo", 4, "SVQ-U2F Servo  PCI_W01_Card No: 0  Slave No: 4",
         "SVQ-U2F Servo  PCI_W01_Card No: 0  Slave No: 4"},
        {"NL-32S", "NL-32S DIO Slave: 0 , 5", "frmDio", 5, "PCI_Card No: 0  Slave No: 5  DIO",
         "PCI_W01_Card No: 0  Slave No: 5  DIO"},
        {"HX1PY with socket", "HX1PY Slave: 0 , 6", "frmServo", 6, "HX1PY PCI_Card No: 0  Slave No: 6  HXCSocket ID:5",
         "HX1PY PCI_W01_Card No: 0  Slave No: 6  HXCSocket ID:5"},
        {"NL-4AI", "NL-4AI Slave: 0 , 7", "frm4AI", 7, "NL-4AI  PCI_Card No: 0  Slave No: 7",
         "NL-4AI  PCI_W01_Card No: 0  Slave No: 7"},
    };
    for (const Row &r : rows) {
        // The card's version decides the prefix of its slave entries, so the same node is clicked
        // as "K01/K02/L01/L02/W02 ..." at 100 and as "W01 ..." at 130. The first argument of
        // addRow is a printf format, hence the "%s" for the name.
        QTest::addRow("%s", r.name) << 100 << QString("K01/K02/L01/L02/W02 ") + r.entry << r.kind << r.node
                                    << r.caption;
        QTest::addRow("%s on W01", r.name) << 130 << QString("W01 ") + r.entry << r.kind << r.node << r.captionW01;
    }
}

void DispatchTest::captionsByKind()
{
    QFETCH(int, version);
    QFETCH(QString, entry);
    QFETCH(QString, kind);
    QFETCH(int, node);
    QFETCH(QString, caption);
    WindowFixture f(bench({motionCard(0, version, kServos)}));
    f.w->searchCard();
    f.w->scanSlave();
    f.click(entry);
    QList<ui::Form *> open = ui::Form::loadedForms(kind, 0);
    // A failed QCOMPARE returns from the test, so first() below is not reached on an empty list.
    QCOMPARE(open.size(), 1);
    QCOMPARE(open.first()->index(), node - 1);
    QCOMPARE(open.first()->caption(), caption);
    QCOMPARE(app().CurrentNodeId, node);
    // PanelOpen is indexed by node - 1 and then by card, while PanelKindCounts is indexed by kind
    // and then by card.
    QCOMPARE(app().PanelOpen[size_t(node - 1)][0], shell::kTrue);
    // The spaces on both sides pick out the entries that name a servo. HX1PY opens a frmServo
    // panel too, but its entry lacks the word, so tool button 4 is expected to stay disabled for
    // it.
    bool servo = entry.contains(" Servo ");
    QCOMPARE(f.w->toolButton(4)->isEnabled(), servo);
    QVERIFY(f.w->timer1()->isEnabled());
}

void DispatchTest::secondCardClick()
{
    // The second list holds the N750 cards. They are numbered apart from the motion cards, so a
    // motion card 0 and an N750 card 0 exist side by side.
    WindowFixture f(
        bench({motionCard(0, 100)}, {R"({"card_no": 0, "version": 300})", R"({"card_no": 1, "version": 300})"}));
    f.w->searchCard();
    struct Step {
        const char *entry;
        int number;
        bool button2;
    };
    for (const Step &st : {Step{"N750 CardID 0", 0, false}, Step{"N750 CardID 1", 1, true}}) {
        // Selecting the motion card first starts timer1 again in each round. Without it, the check
        // at the end of the loop could pass on a timer that was already stopped.
        f.click("PCI-RVK-K01 CardID 0");
        QVERIFY(f.w->timer1()->isEnabled());
        f.click(st.entry);
        ui::Form *display = shell::panels().form("frm_N750_Maindisplay", st.number);
        QVERIFY(display->isVisible());
        QCOMPARE(display->caption(), QString("PCI- N750 Card No: %1").arg(st.number));
        QCOMPARE(app().CurrentN750CardNo, st.number);
        QCOMPARE(app().SelectedKind.second, shell::kTrue);
        QCOMPARE(app().SelectedKind.motion, shell::kFalse);
        QCOMPARE(f.w->toolButton(2)->isEnabled(), st.button2);
        QVERIFY(!f.w->toolButton(3)->isEnabled());
        QVERIFY(!f.w->timer1()->isEnabled()); // a second card is not polled
    }
}

void DispatchTest::secondClickOnOpenNodeDoesNothing()
{
    WindowFixture f(bench({motionCard(0, 100, kServos)}));
    f.w->searchCard();
    f.w->scanSlave();
    f.click("K01/K02/L01/L02/W02 Servo T2 Slave: 0 , 1");
    ui::Form *p = panelOf("frmServo", 0, 1);
    // The caption serves as a marker: if the second click ran the opening code again, it would
    // overwrite this text. The count staying at 1 shows that the panel was not counted twice
    // either.
    p->setCaption("changed by the panel");
    f.click("K01/K02/L01/L02/W02 Servo T2 Slave: 0 , 1");
    QCOMPARE(p->caption(), QString("changed by the panel"));
    QCOMPARE(app().PanelKindCounts[shell::KindServo][0], 1);
}

void DispatchTest::unloadClearsOpenFlagAndCount()
{
    WindowFixture f(bench({motionCard(0, 100, kServos)}));
    f.w->searchCard();
    f.w->scanSlave();
    f.click("K01/K02/L01/L02/W02 Servo V_R Slave: 0 , 2");
    QCOMPARE(app().PanelKindCounts[shell::KindVR][0], 1);
    panelOf("frm_V_R", 0, 2)->unload();
    QCOMPARE(app().PanelKindCounts[shell::KindVR][0], 0);
    QCOMPARE(app().PanelOpen[1][0], shell::kFalse);
    // The flag and the count must both be released by unload(), since a node still marked open
    // would ignore this click.
    f.click("K01/K02/L01/L02/W02 Servo V_R Slave: 0 , 2"); // opens again
    QVERIFY(panelOf("frm_V_R", 0, 2)->isLoaded());
}

void DispatchTest::twelfthPanelAllowedThirteenthRefused()
{
    // Builds a JSON array of twelve T2 nodes. The closing bracket is added where the bench is
    // made.
    std::string twelve = "[";
    for (int n = 1; n <= 12; ++n)
        twelve += std::string(n > 1 ? ", " : "") + "{\"node\": " + std::to_string(n) + ", \"kind\": \"T2\"}";
    WindowFixture f(bench({motionCard(0, 100, twelve + "]")}));
    f.w->searchCard();
    f.w->scanSlave();
    // The limit is compared before the new panel is counted: the twelfth click finds 11 and
    // passes, and a click that finds 12 is refused.
    for (int n = 1; n <= 12; ++n)
        f.click(QString("K01/K02/L01/L02/W02 Servo T2 Slave: 0 , %1").arg(n));
    QCOMPARE(app().PanelKindCounts[shell::KindServo][0], 12);
    QVERIFY(f.bench.messages().isEmpty());
    // With twelve servo-type panels counted, a node whose own panel is
    // closed is refused.
    panelOf("frmServo", 0, 12)->unload();
    // Unloading took the count down to 11, which would let the click through. It is put back to 12
    // by hand because the card has only twelve nodes and the other eleven are open, so their
    // clicks would do nothing.
    app().PanelKindCounts[shell::KindServo][0] = 12;
    f.click("K01/K02/L01/L02/W02 Servo T2 Slave: 0 , 12");
    QCOMPARE(f.bench.messages(), QStringList{"Servo Node exceed"});
    QVERIFY(!panelOf("frmServo", 0, 12)->isLoaded());
}

void DispatchTest::cardChangeSavesAndLoadsConfigurations()
{
    WindowFixture f(bench(
        {motionCard(0, 100, R"([{"node": 1, "kind": "T2"}])"), motionCard(2, 110, R"([{"node": 1, "kind": "T2"}])")}));
    f.w->searchCard();
    f.w->scanSlave();
    // The value marks card 0's settings. It has to travel into auto_save0.cfg when card 0 is left,
    // vanish while card 2 is current, and return with card 0.
    shell::busConfig().PtpMaxSpeed[1] = 4321;
    // Clicking a slave of another card changes the card as well, so this single click saves card
    // 0's file and loads card 2's.
    f.click("K01/K02/L01/L02/W02 Servo T2 Slave: 2 , 1");
    // The exact byte count pins the layout of the saved file: adding, removing or resizing a
    // stored field changes it.
    QCOMPARE(QFileInfo(f.bench.workDir() + "/auto_save0.cfg").size(), qint64(1695214));
    QCOMPARE(app().CurrentCardNo, 2);
    QCOMPARE(app().CurrentCardVersion, 110);
    QCOMPARE(shell::busConfig().PtpMaxSpeed[1], 0); // card 2's file was empty
    f.click("PCI-RVK-K01 CardID 0");
    QCOMPARE(shell::busConfig().PtpMaxSpeed[1], 4321);
    // Clicking the same card again changes no file.
    f.bench.clear();
    // With the file deleted beforehand, its absence after the click proves that nothing was saved.
    QFile::remove(f.bench.workDir() + "/auto_save0.cfg");
    f.click("PCI-RVK-K01 CardID 0");
    QVERIFY(!QFileInfo::exists(f.bench.workDir() + "/auto_save0.cfg"));
}

void DispatchTest::digitalModuleSetsItsIoLayout()
{
    WindowFixture f(bench({motionCard(0, 100, R"([{"node": 3, "kind": "NL-64R"}])")}));
    f.w->searchCard();
    f.w->scanSlave();
    f.click("K01/K02/L01/L02/W02 NL-64R DIO Slave: 0 , 3");
    // The extra parentheses keep the commas of the template arguments and the braces from being
    // taken as separate arguments of the QCOMPARE macro.
    QCOMPARE(app().PanelIoSetup, (std::array<int16_t, 4>{64, 0, 64, 0}));
    QCOMPARE(app().PanelKindCounts[shell::KindDio][0], 1);
}

void DispatchTest::hx1pzOpensNothing()
{
    WindowFixture f(bench({motionCard(0, 100, kServos)}));
    f.w->searchCard();
    f.w->scanSlave();
    f.click("K01/K02/L01/L02/W02 HX1PZ Slave: 0 , 8");
    // The click still selects the node, so CurrentNodeId moves to 8 although no panel is counted
    // and no message appears.
    QCOMPARE(app().CurrentNodeId, 8);
    QCOMPARE(app().PanelKindCounts[shell::KindHX1PZ][0], 0);
    QVERIFY(f.bench.messages().isEmpty());
}

void DispatchTest::w01CardPollingSkipsMissingQueries()
{
    WindowFixture f(bench({motionCard(1, 130)}));
    f.w->searchCard();
    f.click("PCI-RVK-W01 CardID 1");
    // Drops the calls recorded while searching and selecting, so the empty call lists below speak
    // for this one poll only.
    f.bench.clear();
    f.w->pollStatus();
    // The panel still shows a zero although the FIFO length routine is not called on this card.
    QCOMPARE(f.w->statusPanel(1)->text(), QString("fifo:0"));
    QCOMPARE(f.w->statusPanel(7)->text(), QString("0,0"));
    QCOMPARE(f.w->statusPanel(8)->text(), QString("0,0"));
    QVERIFY(f.bench.callsOf("_RVK_01_get_cmd_fifo_length").isEmpty());
    QVERIFY(f.bench.callsOf("_RVK_01_get_dsp_intext4cnt").isEmpty());
}

void DispatchTest::pollingTextsOnKCard()
{
    // The input word 255 is expected as "DI:ON, FF" in panel 10, since the digital I/O words are
    // shown in hexadecimal.
    WindowFixture f(bench({motionCard(0, 100, R"([{"node": 1, "kind": "T2"}])", R"("dio_in": 255)")}));
    f.w->searchCard();
    f.w->scanSlave();
    f.bench.control({"set", "card", "0", "alarm", "0x1A"});
    f.bench.control({"set", "card", "0", "sdo_retry", "7"});
    f.click("PCI-RVK-K01 CardID 0");
    f.w->pollStatus();
    QCOMPARE(f.w->statusPanel(2)->text(), QString("1000"));
    QCOMPARE(f.w->statusPanel(3)->text(), QString("Protocal=1"));
    // The alarm is shown in hexadecimal without a prefix, so 0x1A reads "1A", whereas the retry
    // count in the next check is plain decimal.
    QCOMPARE(f.w->statusPanel(4)->text(), QString("1A"));
    QCOMPARE(f.w->statusPanel(5)->text(), QString("Retry=7"));
    QCOMPARE(f.w->statusPanel(6)->text(), QString("PCI:0,MBox=0"));
    QCOMPARE(f.w->statusPanel(9)->text(), QString("DO:OFF"));
    QCOMPARE(f.w->statusPanel(10)->text(), QString("DI:ON, FF"));
    // Only the two-part form of the text is checked here, not its numbers.
    QVERIFY(f.w->statusPanel(7)->text().contains(','));
}

void DispatchTest::statusBarClickTogglesOutputsAndPanelOne()
{
    WindowFixture f(bench({motionCard(0, 100)}));
    f.w->searchCard();
    f.click("PCI-RVK-K01 CardID 0");
    f.w->pollStatus();
    // A click on panel 9 writes the opposite output state. From all off it sends 15, which the
    // next poll shows as hexadecimal F, and the second click brings back "DO:OFF".
    f.w->statusPanelClick(9);
    QCOMPARE(f.bench.callsOf("_RVK_01_set_dio_output_DW").last(),
             QString("_RVK_01_set_dio_output_DW(CardNo=0, Value=15) = 0"));
    f.w->pollStatus();
    QCOMPARE(f.w->statusPanel(9)->text(), QString("DO:ON, F"));
    f.w->statusPanelClick(9);
    f.w->pollStatus();
    QCOMPARE(f.w->statusPanel(9)->text(), QString("DO:OFF"));
    // Panel 1 switches between the FIFO length and the device count. The click sets only the
    // label, and the number follows with the next poll, so "Device:" becomes "Device:0".
    f.w->statusPanelClick(1);
    QCOMPARE(f.w->statusPanel(1)->text(), QString("Device:"));
    f.w->pollStatus();
    QCOMPARE(f.w->statusPanel(1)->text(), QString("Device:0")); // the ring is not started: no nodes
    f.w->statusPanelClick(1);
    QCOMPARE(f.w->statusPanel(1)->text(), QString("fifo:"));
}

void DispatchTest::ddaStepSendsTargetsWhenActive()
{
    WindowFixture f(bench({motionCard(0, 100)}));
    f.w->searchCard();
    f.click("PCI-RVK-K01 CardID 0");
    QWidget *fr = f.w->testFrame();
    fr->findChild<QCheckBox *>("ck_dda_enable")->setChecked(true);
    QCOMPARE(f.bench.callsOf("_RVK_01_enable_dda_mode").last(),
             QString("_RVK_01_enable_dda_mode(CardNo=0, Enable=1) = 0"));
    fr->findChild<QRadioButton *>("op1_0")->setChecked(true);
    // Each poll is one step, and the target moves even while nothing is sent: this poll brings it
    // to 10000, and the next one, with "AcT" ticked, sends 20000.
    f.w->pollStatus();
    QCOMPARE(fr->findChild<QLabel *>("lb_tpos")->text(), QString("10000"));
    QVERIFY(f.bench.callsOf("_RVK_01_set_dda_data").isEmpty()); // "AcT" is off
    fr->findChild<QCheckBox *>("ck_act")->setChecked(true);
    f.w->pollStatus();
    QCOMPARE(f.bench.callsOf("_RVK_01_set_dda_data").size(), 1);
    // The bracket is left open on purpose of the match: only the first two targets are compared,
    // whatever follows them in the array.
    QVERIFY(f.bench.callsOf("_RVK_01_set_dda_data").first().contains("[20000 20000"));
    QCOMPARE(fr->findChild<QLabel *>("lb_dda_cnt")->text(), QString("0"));
    // Clearing "AcT" must also clear the chosen movement, so that ticking it again does not resume
    // the old one.
    fr->findChild<QCheckBox *>("ck_act")->setChecked(false);
    QVERIFY(!fr->findChild<QRadioButton *>("op1_0")->isChecked());
}

void DispatchTest::digitalIoCardOpensItsPanel()
{
    // The last argument puts one J904 card on the bench beside the motion card.
    WindowFixture f(bench({motionCard(0, 100)}, {}, 1));
    f.w->searchCard();
    QCOMPARE(shell::app().J904CardCount, 1);
    QVERIFY(f.treeTexts().contains("J904 CardID 0"));
    f.click("J904 CardID 0");
    QList<ui::Form *> open = ui::Form::loadedForms("frm_TALLIX", 0);
    QCOMPARE(open.size(), 1);
    QCOMPARE(open.first()->caption(), QString("J904 Card No: 0"));
    QCOMPARE(app().SelectedKind.dio, shell::kTrue);
    QVERIFY(!f.w->timer1()->isEnabled()); // no motion card is polled
    // Back on the motion card, slave clicks dispatch again.
    f.click("PCI-RVK-K01 CardID 0");
    QCOMPARE(app().SelectedKind.dio, shell::kFalse);
    QVERIFY(f.w->timer1()->isEnabled());
}

void DispatchTest::toolbarNodeTools()
{
    WindowFixture f(bench({motionCard(0, 100, kServos)}));
    f.w->searchCard();
    f.w->scanSlave();
    f.click("PCI-RVK-K01 CardID 0");
    QVERIFY(f.w->toolButton(3)->isEnabled()); // the card has axis nodes
    QVERIFY(f.w->toolButton(5)->isEnabled());
    // A node that stopped answering is the card's last error node.
    f.bench.control({"fault", "drop", "0", "7"});
    int32_t type = 0, identity = 0;
    // The returned values are not used. The call is needed because reaching for the dropped node
    // is what makes the card record 7 as its last error node, which "LEN" then reports.
    cardlib::_RVK_01_get_devicetype(0, 7, 0, &type, &identity);
    f.w->toolbarClick("LEN");
    QCOMPARE(f.bench.messages().last(), QString("MC_LastErrorNode:7"));

    f.bench.clear();
    f.w->toolbarClick("Test2");
    QCOMPARE(f.bench.messages(), (QStringList{"MSBRLine Test Start!!", "MSBRLine Test Done!!"}));
    QStringList moves = f.bench.callsOf("_RVK_01_start_v3_msbrline_move");
    // Checking the count first also guards the indexes below, up to moves[5].
    QCOMPARE(moves.size(), 6);
    // Compares the arguments only, without the result that follows them in the recorded text. The
    // first move sends axes 1 and 2 from 0 to 10000, and the last one, checked below, is for nodes
    // 5 and 6 with 10000 as its first target.
    QVERIFY2(moves[0].startsWith("_RVK_01_start_v3_msbrline_move(CardNo=0, AxisCount=2, NodeIDs=[1 2], "
                                 "SlotIDs=[0 0], ArcBit=0, TargetPoint1=[0 0], TargetPoint2=[10000 10000], Mode=0, "
                                 "Parameter=10000, SpdRatio=1, Angle=0, Angle2=0, StrVel=0, MaxVel=10000, EndVel=0, "
                                 "Tacc=0.1, Tdec=0.1, Curve=0, Absolute=0)"),
             qPrintable(moves[0]));
    QVERIFY(moves[5].contains("NodeIDs=[5 6]") && moves[5].contains("TargetPoint1=[10000 10000]"));

    f.bench.clear();
    // The flag stands for an open servo parameter window. While it is set, "HwDriver" shows a
    // caution and loads nothing; once it is cleared, the same click opens the table.
    app().ServoParamWindowOpen = shell::kTrue;
    f.w->toolbarClick("HwDriver");
    QCOMPARE(f.bench.dialogs().entries.last().title, QString("Caution!"));
    QVERIFY(!shell::panels().single("frmParaTableAlpha")->isLoaded());
    app().ServoParamWindowOpen = shell::kFalse;
    f.w->toolbarClick("HwDriver");
    QVERIFY(shell::panels().single("frmParaTableAlpha")->isVisible());
}

void DispatchTest::limitIsTestedOnTheNamedCounter_data()
{
    // "limit" is the counter compared with the maximum and "counted" is the one the panel adds
    // itself to. They can differ: a V_R panel raises KindVR but is refused when KindServo has
    // reached 12.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("counted");
    QTest::addColumn<QString>("message");
    // The enumerators are cast because the columns were declared as int, and the streamed type
    // must match the column's type.
    QTest::newRow("V_R by the servo count") << "K01/K02/L01/L02/W02 Servo V_R Slave: 0 , 2" << int(shell::KindServo)
                                            << int(shell::KindVR) << "Servo Node exceed";
    QTest::newRow("NL-4AI by the servo count") << "K01/K02/L01/L02/W02 NL-4AI Slave: 0 , 7" << int(shell::KindServo)
                                               << int(shell::Kind4AI) << "Servo Node exceed";
    QTest::newRow("NL-32S by the DIO count")
        << "K01/K02/L01/L02/W02 NL-32S DIO Slave: 0 , 5" << int(shell::KindDio) << int(shell::KindDio) << "Node exceed";
}

void DispatchTest::limitIsTestedOnTheNamedCounter()
{
    QFETCH(QString, entry);
    QFETCH(int, limit);
    QFETCH(int, counted);
    QFETCH(QString, message);
    WindowFixture f(bench({motionCard(0, 100, kServos)}));
    f.w->searchCard();
    f.w->scanSlave();
    f.click(entry);
    QCOMPARE(app().PanelKindCounts[size_t(counted)][0], 1); // the panel counts in its own counter
    // Close it again, then fill the named counter: the next click is refused.
    for (const char *kind : {"frm_V_R", "frm4AI", "frmDio"})
        shell::panels().unloadAll(kind);
    QCOMPARE(app().PanelKindCounts[size_t(counted)][0], 0);
    // Only the limiting counter is filled. For V_R, KindVR stays at 0 while KindServo is 12, so a
    // refusal shows which counter was tested.
    app().PanelKindCounts[size_t(limit)][0] = 12;
    f.click(entry);
    // Comparing the whole list also shows that the first click gave no message.
    QCOMPARE(f.bench.messages(), QStringList{message});
}

void DispatchTest::multiAxisOpensOneMorePanelPerClick_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("caption");
    QTest::newRow("K01: six") << 100 << 6 << "Servo Multi Axis PCI_01_Card No: 0";
    // The tree names this card L02, yet it gets the limit and caption of a W01 card, so the panel
    // limit does not follow the name in the tree.
    QTest::newRow("L02 at 127: three") << 127 << 3 << "Servo Multi Axis PCI_W01_Card No: 0";
    QTest::newRow("W01: three") << 130 << 3 << "Servo Multi Axis PCI_W01_Card No: 0";
    QTest::newRow("W02: six") << 140 << 6 << "Servo Multi Axis PCI_01_Card No: 0";
}

void DispatchTest::multiAxisOpensOneMorePanelPerClick()
{
    QFETCH(int, version);
    QFETCH(int, limit);
    QFETCH(QString, caption);
    WindowFixture f(bench({motionCard(0, version, R"([{"node": 1, "kind": "T2"}])")}));
    f.w->searchCard();
    f.w->scanSlave();
    // Repeats the version ranges behind the tree names: below 122 is K01, 122 to 127 L02, 128 to
    // 137 W01, and 138 upwards W02. The rows' 100, 127, 130 and 140 fall into one range each.
    QString variant = version < 122 ? "K01" : version < 128 ? "L02" : version < 138 ? "W01" : "W02";
    f.click("PCI-RVK-" + variant + " CardID 0");
    // Eight clicks go past the larger limit of six. With a limit of three the expected counts run
    // 1, 2, 3 and then stay at 3.
    for (int click = 1; click <= 8; ++click) {
        f.w->toolbarClick("HwMutiAxis");
        QCOMPARE(ui::Form::loadedForms("frmServo2", 0).size(), qMin(click, limit));
    }
    QCOMPARE(ui::Form::loadedForms("frmServo2", 0).first()->caption(), caption);
}

// Supplies main() with an application object, which the widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(DispatchTest)
#include "dispatch_test.moc"
