// "Config Slave Information": the expected slave list, its module file and
// the comparison with the ring.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "config/module_file.h"
#include "tools/devices/slave_info_dialog.h"
#include "ui/form_timer.h"
#include "window_fixture.h"

using shell::app;

namespace {

// Sets up one test: the bench is built from the JSON, the cards are searched, the ring is scanned
// if asked, and the dialog is then shown and ticked once. The dialog comes from the shell's panels
// and is not deleted here.
struct Dialog {
    explicit Dialog(const std::string &benchJson, bool scan = true) : f(benchJson)
    {
        f.w->searchCard();
        if (scan)
            f.w->scanSlave();
        // Gives the dialog a nonzero card version when the search left none. A version that is
        // already set stays as it is.
        app().CurrentCardVersion = app().CurrentCardVersion ? app().CurrentCardVersion : 100;
        d = dynamic_cast<tools::SlaveInfoDialog *>(shell::panels().single("frmdefIDDlg"));
        d->show();
        // Ticks by hand instead of waiting for the event loop; after a scan this tick fills the
        // card number and enables the compare button.
        d->timer1()->fire();
        // Comes last, so that calls and messages from the set-up do not disturb the exact counts
        // the tests check.
        f.bench.clear();
    }
    // The body runs before f is destroyed, so the dialog goes while the bench and main window
    // still exist.
    ~Dialog() { d->unload(); }
    // Callers use the result at once, so the name and T must fit a control of the dialog.
    template <class T> T *c(const char *name) const { return d->ctl<T>(name); }
    // The order matters: the category refills the type box, so a type chosen first would be lost.
    // hxc is an index, not the number shown: 4 picks the item "5".
    void choose(const QString &category, const QString &type, int hxc = 0)
    {
        c<QComboBox>("cmbCata")->setCurrentText(category);
        c<QComboBox>("cmbSlaveType")->setCurrentText(type);
        c<QComboBox>("cmbSlaveHXCTypeNo")->setCurrentIndex(hxc);
    }
    // pos counts from 0 while the row text counts from 1, so put(2, ...) fills the row that begins
    // with "3.".
    void put(int pos, const QString &category, const QString &type, int hxc = 0)
    {
        choose(category, type, hxc);
        // The selected row tells the add button which position to write, so it is set before the
        // click.
        c<QListWidget>("lstModule")->setCurrentRow(pos);
        c<QPushButton>("cmdAddItem")->click();
    }
    QStringList lines() const
    {
        QStringList out;
        auto *l = c<QListWidget>("lstModule");
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    // Runs a fresh comparison on each call, then reads its verdict. The colour of txtResult is
    // current only after this.
    QString result()
    {
        c<QPushButton>("cmdCompareModule")->click();
        return c<QLineEdit>("txtResult")->text();
    }

    WindowFixture f;
    tools::SlaveInfoDialog *d = nullptr;
};

// An empty row has no blank after its dot ("3.------------"), while a filled one has ("3.
// SVQ-RVK-HXC5"); the comparisons depend on that difference.
QStringList emptyLines()
{
    QStringList l;
    for (int i = 1; i <= 12; ++i)
        l << QString::number(i) + ".------------";
    return l;
}

} // namespace

// Qt Test runs each private slot as a test of its own, except that a slot ending in _data supplies
// the rows for the slot named before the suffix.
class SlaveInfoTest : public QObject {
    Q_OBJECT
  private slots:
    void loadsWithItsChoices();
    void coupleNumberFiveStoresItsDeviceType();
    void addAndDeleteKeepTheCount();
    void saveAndOpenRoundTrip();
    void defaultNameIsTheDialogsCardBeforeAScan();
    void openOnAW01CardDoesNotMatch();
    void aShortFileIsRefused();
    void aFailedSaveSaysSo();
    void compareWithTheRing_data();
    void compareWithTheRing();
    void compareWaitsForTheScan();
};

void SlaveInfoTest::loadsWithItsChoices()
{
    Dialog t(bench({motionCard(0, 100)}));
    QCOMPARE(t.d->caption(), QString("Config Slave Information"));
    QCOMPARE(t.d->timer1()->interval(), 20);
    QVERIFY(t.d->timer1()->isEnabled());
    auto *cata = t.c<QComboBox>("cmbCata");
    QCOMPARE(cata->count(), 4);
    QCOMPARE(cata->itemText(0), QString("------------"));
    QCOMPARE(cata->itemText(3), QString("NL"));
    QCOMPARE(t.lines(), emptyLines());
    cata->setCurrentText("HXC or HX");
    auto *type = t.c<QComboBox>("cmbSlaveType");
    // The same box is refilled when the category changes: 7 types here, 8 after NL is chosen
    // below.
    QCOMPARE(type->count(), 7);
    QCOMPARE(type->currentText(), QString("SVQ-RVK-HXC##"));
    // The number box belongs to the type with ## in its name and goes away for HX16S. isHidden
    // looks at the control's own state, whether or not its parents are on screen.
    QVERIFY(!t.c<QComboBox>("cmbSlaveHXCTypeNo")->isHidden());
    QCOMPARE(t.c<QComboBox>("cmbSlaveHXCTypeNo")->count(), 15);
    QCOMPARE(t.c<QComboBox>("cmbSlaveHXCTypeNo")->itemText(14), QString("15"));
    type->setCurrentText("SVQ-RVK-HX16S");
    QVERIFY(t.c<QComboBox>("cmbSlaveHXCTypeNo")->isHidden());
    QVERIFY(!t.c<QCheckBox>("chkSErrorHandle")->isHidden());
    cata->setCurrentText("NL");
    QCOMPARE(type->count(), 8);
    QCOMPARE(type->itemText(7), QString("SVQ-RVK-NL4PX-Mode1"));
    QVERIFY(t.c<QCheckBox>("chkSErrorHandle")->isHidden());
}

void SlaveInfoTest::coupleNumberFiveStoresItsDeviceType()
{
    Dialog t(bench({motionCard(0, 100)}));
    t.put(2, "HXC or HX", "SVQ-RVK-HXC##", 4);
    QCOMPARE(app().ExpectedDeviceType[2], 0x05200191);
    QCOMPARE(app().ExpectedIdentity[2], 0x2000);
    // Index 4 is the item "5", which takes the place of ## in the row text; the stored type is
    // still found under position 2.
    QCOMPARE(t.lines()[2], QString("3. SVQ-RVK-HXC5"));
    // The empty type adds nothing.
    t.put(3, "------------", "------------");
    QCOMPARE(app().ExpectedDeviceType[3], 0);
    QCOMPARE(t.lines()[3], QString("4.------------"));
}

void SlaveInfoTest::addAndDeleteKeepTheCount()
{
    Dialog t(bench({motionCard(0, 100)}));
    t.put(0, "Servo", "SVQ-T2F-Motor");
    t.put(0, "NL", "SVQ-RVK-NL4AI"); // replaces, still one
    t.put(11, "NL", "SVQ-RVK-NL4PX-Mode2");
    // Three adds touched two positions, so the count follows the filled positions and not the
    // clicks.
    QCOMPARE(app().ExpectedCount, int16_t(2));
    QCOMPARE(t.lines()[0], QString("1. SVQ-RVK-NL4AI"));
    QCOMPARE(t.lines()[11], QString("12. SVQ-RVK-NL4PX-Mode2"));
    t.c<QListWidget>("lstModule")->setCurrentRow(0);
    t.c<QPushButton>("cmdDelItem")->click();
    t.c<QPushButton>("cmdDelItem")->click(); // already empty: nothing
    // Two delete clicks take away one entry: 2 becomes 1, and the click on the empty row must not
    // lower it further.
    QCOMPARE(app().ExpectedCount, int16_t(1));
    QCOMPARE(t.lines()[0], QString("1.------------"));
    // A new file clears the rows and the count together and puts the category box back to its
    // first choice.
    t.c<QPushButton>("cmdCreateFile")->click();
    QCOMPARE(t.lines(), emptyLines());
    QCOMPARE(app().ExpectedCount, int16_t(0));
    QCOMPARE(t.c<QComboBox>("cmbCata")->currentIndex(), 0);
}

void SlaveInfoTest::saveAndOpenRoundTrip()
{
    Dialog t(bench({motionCard(0, 100)}));
    t.put(0, "Servo", "SVQ-T2F-Motor");
    t.put(4, "HXC or HX", "SVQ-RVK-HX1PZ");
    const QString path = t.f.bench.workDir() + "/card_0_module.cfg";
    // The answer for the file dialog has to be in place before the click that asks for it.
    t.f.bench.dialogs().files = {path};
    t.c<QPushButton>("cmdSaveFile")->click();
    // The expected list is built by hand, with only positions 0 and 4 filled to match the two
    // puts. Comparing the whole encoded file also covers the ten empty positions.
    quillon::config::ModuleList want;
    want.deviceType[0] = 0x04020192;
    want.identity[0] = 0x6000;
    want.deviceType[4] = 0x21200191;
    want.identity[4] = 0x2000;
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto encoded = quillon::config::EncodeModuleList(want);
    QCOMPARE(bytes, QByteArray(reinterpret_cast<const char *>(encoded.data()), int(encoded.size())));
    const QStringList saved = t.lines();
    // Empties the list first, so the rows can equal the saved ones only if opening really restored
    // them.
    t.c<QPushButton>("cmdCreateFile")->click();
    t.f.bench.dialogs().files = {path};
    t.c<QPushButton>("cmdOpenFile")->click();
    QCOMPARE(t.lines(), saved);
    QCOMPARE(app().ExpectedCount, int16_t(2));
    QCOMPARE(t.f.bench.callsOf("_RVK_01_slave_match").size(), 1);
    QVERIFY(t.f.bench.callsOf("_RVK_01_slave_match")[0].contains("card_0_module.cfg"));
    // The bench's ring has none of the listed slaves: the library says so.
    QCOMPARE(t.f.bench.messages(), QStringList{"_RVK_01_slave_match rt = 35"});
    // A list the ring matches opens without a word.
    t.c<QPushButton>("cmdCreateFile")->click();
    // One path answers the save and the other the open. The empty list overwrites the earlier
    // file, and it matches the bench's ring.
    t.f.bench.dialogs().files = {path, path};
    t.c<QPushButton>("cmdSaveFile")->click();
    // Drops the message of the first open, so the last check sees only what the second open
    // reports.
    t.f.bench.dialogs().entries.clear();
    t.c<QPushButton>("cmdOpenFile")->click();
    QCOMPARE(t.f.bench.callsOf("_RVK_01_slave_match").size(), 2);
    QVERIFY(t.f.bench.messages().isEmpty());
}

void SlaveInfoTest::openOnAW01CardDoesNotMatch()
{
    Dialog t(bench({motionCard(0, 130)}));
    // The dialog is unloaded and shown again around the version change, so that its load already
    // runs with 130.
    t.d->unload();
    app().CurrentCardVersion = 130;
    t.d->show();
    t.put(1, "NL", "SVQ-RVK-NL32R");
    const QString path = t.f.bench.workDir() + "/w01.cfg";
    t.f.bench.dialogs().files = {path, path};
    t.c<QPushButton>("cmdSaveFile")->click();
    t.c<QPushButton>("cmdCreateFile")->click();
    t.c<QPushButton>("cmdOpenFile")->click();
    QCOMPARE(t.lines()[1], QString("2. SVQ-RVK-NL32R"));
    // The list is restored as usual, but the library is not asked to match it, unlike on the
    // version 100 card in saveAndOpenRoundTrip.
    QVERIFY(t.f.bench.callsOf("_RVK_01_slave_match").isEmpty());
}

void SlaveInfoTest::aShortFileIsRefused()
{
    Dialog t(bench({motionCard(0, 100)}));
    t.put(0, "Servo", "SVQ-T2F-Motor");
    const QStringList before = t.lines();
    const QString path = t.f.bench.workDir() + "/short.cfg";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The filler is not zero, so any part of it taken over would show in position 0, which must
    // keep 0x04020192.
    file.write(QByteArray(95, '\x11'));
    file.close();
    // The first open gets the short file and the second a file that does not exist; both must give
    // the same kind of message.
    t.f.bench.dialogs().files = {path, t.f.bench.workDir() + "/missing.cfg"};
    t.c<QPushButton>("cmdOpenFile")->click();
    t.c<QPushButton>("cmdOpenFile")->click();
    QCOMPARE(t.f.bench.messages(),
             (QStringList{"Error Opening Config!! File Name:" + path,
                          "Error Opening Config!! File Name:" + t.f.bench.workDir() + "/missing.cfg"}));
    // Both the rows and the stored types are checked, since a refused file must leave neither half
    // changed.
    QCOMPARE(t.lines(), before);
    QCOMPARE(app().ExpectedDeviceType[0], 0x04020192);
    // A failed open must not create the file as a side effect.
    QVERIFY(!QFile::exists(t.f.bench.workDir() + "/missing.cfg"));
    QVERIFY(t.f.bench.callsOf("_RVK_01_slave_match").isEmpty()); // never handed a file it cannot read
}

void SlaveInfoTest::defaultNameIsTheDialogsCardBeforeAScan()
{
    Dialog t(bench({motionCard(0, 100), motionCard(1, 100)}), false);
    // Card 1 is made current while the dialog is unloaded, so the next load takes it up.
    t.d->unload();
    app().CurrentCardNo = 1;
    t.d->show();
    t.d->timer1()->fire(); // not scanned: the card box is empty
    QVERIFY(t.c<QLineEdit>("txtCardNo")->text().isEmpty());
    // The name cannot come from the card box, which is still empty; it follows the current card,
    // 1.
    QCOMPARE(t.d->defaultName(), QString("card_1_module.cfg"));
}

void SlaveInfoTest::aFailedSaveSaysSo()
{
    Dialog t(bench({motionCard(0, 100)}));
    // The parent folders do not exist, so the file cannot be created and the save has to fail.
    const QString path = t.f.bench.workDir() + "/no/such/folder.cfg";
    t.f.bench.dialogs().files = {path};
    t.c<QPushButton>("cmdSaveFile")->click();
    QCOMPARE(t.f.bench.messages(), QStringList{"Error Saving Config!! File Name:" + path});
}

void SlaveInfoTest::compareWithTheRing_data()
{
    QTest::addColumn<QString>("ring");
    QTest::addColumn<QStringList>("list"); // position:type
    QTest::addColumn<QString>("fault");    // a node that stops answering after the scan
    QTest::addColumn<QString>("result");
    // Nodes count from 1 and list positions from 0, so nodes 1 and 3 belong at positions 0 and 2.
    const QString t2 = R"([{"node": 1, "kind": "T2"}, {"node": 3, "kind": "NL-4AI"}])";
    QTest::newRow("empty list, empty ring") << "[]" << QStringList{} << ""
                                            << "PASS";
    QTest::newRow("empty list, a node on the ring") << t2 << QStringList{} << ""
                                                    << "NG";
    QTest::newRow("list equals the ring") << t2 << QStringList{"0:SVQ-T2F-Motor", "2:SVQ-RVK-NL4AI"} << ""
                                          << "PASS";
    QTest::newRow("a position expects an absent node")
        << t2 << QStringList{"0:SVQ-T2F-Motor", "2:SVQ-RVK-NL4AI", "5:SVQ-RVK-NL4AO"} << ""
        << "NG";
    QTest::newRow("another type at a position") << t2 << QStringList{"0:SVQ-T2F-Motor", "2:SVQ-RVK-NL4AO"} << ""
                                                << "NG";
    // Its position is empty: an unanswered query must not read as "no device".
    QTest::newRow("a node that does not answer") << t2 << QStringList{"0:SVQ-T2F-Motor"} << "3"
                                                 << "NG";
}

void SlaveInfoTest::compareWithTheRing()
{
    QFETCH(QString, ring);
    QFETCH(QStringList, list);
    QFETCH(QString, fault);
    QFETCH(QString, result);
    Dialog t(bench({motionCard(0, 100, ring.toStdString())}));
    for (const QString &e : list) {
        // Splits at the first colon: "2:SVQ-RVK-NL4AI" gives position 2 and an NL type. Types
        // without NL are looked up under Servo, so a row with an HXC type would need another
        // branch.
        const QString type = e.section(':', 1);
        t.put(e.section(':', 0, 0).toInt(), type.contains("NL") ? "NL" : "Servo", type);
    }
    // The fixture has already scanned, so the node was found on the ring before it falls silent.
    if (!fault.isEmpty())
        t.f.bench.control({"fault", "drop", "0", fault.toStdString()});
    QCOMPARE(t.result(), result);
    QCOMPARE(t.c<QLineEdit>("txtResult")->palette().color(QPalette::Base),
             result == "PASS" ? QColor(0, 192, 0) : QColor(255, 0, 0));
}

void SlaveInfoTest::compareWaitsForTheScan()
{
    Dialog t(bench({motionCard(0, 100)}), false);
    // The fixture has ticked the timer once by now, so a tick alone does not enable the
    // comparison.
    QVERIFY(!t.c<QPushButton>("cmdCompareModule")->isEnabled());
    QVERIFY(t.c<QLineEdit>("txtCardNo")->text().isEmpty());
    // The scan happens while the dialog is open; the next tick picks it up without a reload.
    t.f.w->scanSlave();
    t.d->timer1()->fire();
    QVERIFY(t.c<QPushButton>("cmdCompareModule")->isEnabled());
    QCOMPARE(t.c<QLineEdit>("txtCardNo")->text(), QString("0"));
}

QTEST_MAIN(SlaveInfoTest)
#include "slave_info_test.moc"
