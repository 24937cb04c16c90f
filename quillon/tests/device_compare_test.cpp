// "Device Compare": the device log of the ring, its comparison and the result shown.
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

#include "tools/devices/device_compare_form.h"
#include "window_fixture.h"

using shell::app;

namespace {

// Brings the window to the state the form needs: one card at version 100 with two slaves,
// searched, scanned and with the form shown. The bench record is cleared last, so the messages and
// calls a test checks come from its own clicks.
struct Compare {
    Compare() : f(bench({motionCard(0, 100, R"([{"node": 1, "kind": "T2"}, {"node": 2, "kind": "NL-4AI"}])")}))
    {
        f.w->searchCard();
        f.w->scanSlave();
        // The search leaves this at 0 and only a click in the tree sets it. No entry is clicked
        // here, so it is set by hand to the version of the bench's card.
        app().CurrentCardVersion = 100;
        form = shell::panels().single("frm_device_compare");
        form->show();
        f.bench.clear();
    }
    // The destructor body runs before the members are destroyed, so the form unloads while the
    // window and the bench still exist.
    ~Compare() { form->unload(); }
    void setPath(int i, const QString &p) { form->ctl<QLineEdit>(QString("txt_SDFilePath_%1").arg(i))->setText(p); }
    void click(const char *name) { form->ctl<QPushButton>(name)->click(); }
    QString shown() const { return form->ctl<QPlainTextEdit>("txt_ErrorLog")->toPlainText(); }
    QString file(const QString &name) const { return f.bench.workDir() + "/" + name; }
    static QString read(const QString &path)
    {
        // A file that cannot be opened gives a null string, which compares equal to an empty one.
        // Callers therefore also check the content.
        QFile f(path);
        // The text box shows line ends as plain newlines.
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).remove(QChar('\r')) : QString();
    }

    WindowFixture f;
    ui::Form *form = nullptr;
};

} // namespace

class DeviceCompareTest : public QObject {
    Q_OBJECT
  private slots:
    void missingPaths_data();
    void missingPaths();
    void pathButtonsUseTheirDialogs();
    void saveThenCompareShowsTheResultTheBenchWrote();
    void aStaleResultIsNotShown();
    void aFailedSaveIsShown();
    void familySelector();
};

void DeviceCompareTest::missingPaths_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    // Each row leaves one path empty, and the index says which: 0 is the save path, 1 the log to
    // load, 2 the result file.
    QTest::newRow("save") << QStringList{"", "a.txt", "b.txt"} << "btn_SaveDevice"
                          << "No select file path for 'Save Log'!";
    QTest::newRow("compare") << QStringList{"a.txt", "", "b.txt"} << "btn_CompareDevice"
                             << "No select file path for 'Load Log'!";
    QTest::newRow("result") << QStringList{"a.txt", "b.txt", ""} << "btn_CompareDevice"
                            << "No select file path for 'Error Log'!";
    // With both paths empty only the load path is reported: the paths are checked in order and the
    // first gap ends the click.
    QTest::newRow("both compare paths") << QStringList{"a.txt", "", ""} << "btn_CompareDevice"
                                        << "No select file path for 'Load Log'!";
}

void DeviceCompareTest::missingPaths()
{
    QFETCH(QStringList, paths);
    QFETCH(QString, button);
    QFETCH(QString, message);
    Compare c;
    for (int i = 0; i < 3; ++i)
        c.setPath(i, paths[i]);
    c.click(qPrintable(button));
    QCOMPARE(c.f.bench.messages(), QStringList{message});
    // The click is refused before the library is reached, so nothing is recorded.
    QVERIFY(c.f.bench.calls().isEmpty());
}

void DeviceCompareTest::pathButtonsUseTheirDialogs()
{
    Compare c;
    // Each press takes the next queued name. Three presses use up the list, so a fourth press has
    // no file and counts as cancelled.
    c.f.bench.dialogs().files = {"s.txt", "c.txt", "r.txt"};
    for (int i = 0; i < 3; ++i)
        c.click(qPrintable(QString("btn_OF_%1").arg(i)));
    QStringList kinds;
    for (const auto &e : c.f.bench.dialogs().entries)
        kinds << e.kind;
    // Only the middle button picks a file to read. The other two name files that will be written,
    // hence the save dialogs.
    QCOMPARE(kinds, (QStringList{"save", "open", "save"}));
    QCOMPARE(c.form->ctl<QLineEdit>("txt_SDFilePath_1")->text(), QString("c.txt"));
    c.click("btn_OF_2"); // cancelled: the path stays
    QCOMPARE(c.form->ctl<QLineEdit>("txt_SDFilePath_2")->text(), QString("r.txt"));
}

void DeviceCompareTest::saveThenCompareShowsTheResultTheBenchWrote()
{
    Compare c;
    c.setPath(0, c.file("ring.txt"));
    c.click("btn_SaveDevice");
    QVERIFY(QFile::exists(c.file("ring.txt")));
    // Saving also stores the path in the settings. A second QSettings object with the same two
    // names reads the same store.
    QCOMPARE(QSettings("Save Log", "Save Log").value("RecentFilePaths/1").toString(), c.file("ring.txt"));
    QCOMPARE(c.f.bench.callsOf("_RVK_01_save_device_info").size(), 1);
    c.setPath(1, c.file("ring.txt"));
    c.setPath(2, c.file("result.txt"));
    c.click("btn_CompareDevice");
    // Equality alone would also hold for a missing file and an empty box, so the next check asks
    // for the word as well.
    QCOMPARE(c.shown(), Compare::read(c.file("result.txt")));
    QVERIFY(c.shown().contains("matches"));
    // A slave with a new version no longer matches its line.
    c.f.bench.control({"set", "slave", "0", "2", "version", "7"});
    c.click("btn_CompareDevice");
    QCOMPARE(c.shown(), Compare::read(c.file("result.txt")));
    QVERIFY(c.shown().contains("Line 2"));
    QVERIFY(c.f.bench.messages().isEmpty());
}

void DeviceCompareTest::aStaleResultIsNotShown()
{
    Compare c;
    c.setPath(0, c.file("ring.txt"));
    c.click("btn_SaveDevice");
    c.setPath(1, c.file("ring.txt"));
    c.setPath(2, c.file("result.txt"));
    c.click("btn_CompareDevice");
    // The result path does not change below, so this text is still there to be shown by mistake if
    // the form read the file without checking that it was written anew.
    const QString old = Compare::read(c.file("result.txt"));
    QVERIFY(!old.isEmpty());
    c.setPath(1, c.file("missing.txt")); // the library writes no result
    c.click("btn_CompareDevice");
    QVERIFY(c.shown() != old);
    QVERIFY(c.shown().startsWith("No result was written, rt = "));
    // The message ends with the return code, and 0 there would mean that the library had reported
    // success.
    QVERIFY(!c.shown().endsWith("= 0"));
}

void DeviceCompareTest::aFailedSaveIsShown()
{
    Compare c;
    // The folder does not exist under the work directory, so the library cannot create the file.
    c.setPath(0, c.file("no/such/ring.txt"));
    c.click("btn_SaveDevice");
    QCOMPARE(c.f.bench.messages().size(), 1);
    QVERIFY(c.f.bench.messages()[0].startsWith("_RVK_01_save_device_info rt = "));
}

void DeviceCompareTest::familySelector()
{
    // Versions 96 to 127 give family 0 and the others listed give 1. Both sides of each edge are
    // tested: 95 gives 1 and 96 gives 0, 127 gives 0 and 128 gives 1.
    const std::pair<int, int> cases[] = {{0, 1}, {95, 1}, {96, 0}, {127, 0}, {128, 1}, {143, 1}};
    for (auto [version, family] : cases)
        QCOMPARE(tools::deviceLogFamily(version), int16_t(family));
}

QTEST_MAIN(DeviceCompareTest)
#include "device_compare_test.moc"
