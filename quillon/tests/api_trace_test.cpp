// The API trace window: opened before discovery by its shortcut, its rows and
// columns, filters, pause and clear, copy and save, and what it leaves to the
// rest of the program (the card calls, the reset, the unobserved binding).
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

#include "tools/api_trace/api_trace_form.h"
#include "tools/api_trace/trace_model.h"
#include "window_fixture.h"

namespace {

// Two nodes on the ring: the tests below expect exactly two device type rows after a good scan,
// one for each node, so another node here changes their counts.
const std::string kSlaves = R"([{"node": 1, "kind": "T2"}, {"node": 2, "kind": "NL-32R"}])";

// The cast gives null when the name finds no form or one of another class. Apart from
// openByShortcut, the callers use the result unchecked, so they build a WindowFixture first.
tools::ApiTraceForm *traceForm()
{
    return dynamic_cast<tools::ApiTraceForm *>(ui::Form::find("frm_ApiTrace"));
}

// The shown rows, each as "routine | arguments | out-values | status".
QStringList rows(tools::ApiTraceForm *t)
{
    // Refreshing here lets a test make card calls or edit a filter and then read the rows at once,
    // with no refresh of its own.
    t->refresh();
    QStringList out;
    auto *m = t->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        // The row number, start time and duration (columns 0, 1 and 6) are left out, since times
        // differ from run to run and could not be compared with fixed text.
        for (int c : {2, 3, 4, 5})
            cells << m->data(m->index(r, c), Qt::DisplayRole).toString();
        out << cells.join(" | ");
    }
    return out;
}

// Keeps the order of the rows. The " |" after the name makes the whole name count: "_RVK_01_start"
// would not pick up a "_RVK_01_start_ring" row.
QStringList withRoutine(const QStringList &rows, const QString &routine)
{
    QStringList out;
    for (const QString &r : rows)
        if (r.startsWith(routine + " |"))
            out << r;
    return out;
}

// One refresh with the layout it leaves to the event loop.
void tick(tools::ApiTraceForm *t)
{
    // The scroll bar's range follows the new rows only once the pending layout has run, so a test
    // that reads the bar calls this instead of a bare refresh.
    t->refresh();
    QCoreApplication::processEvents();
}

// Opens the window by its shortcut, as a user would before "Search Card".
tools::ApiTraceForm *openByShortcut(WindowFixture &f)
{
    f.w->show();
    f.w->activateWindow();
    // A shortcut needs an active window. When activation fails, the null result fails the caller's
    // check before any card call is made.
    if (!QTest::qWaitForWindowActive(f.w.get()))
        return nullptr;
    QTest::keyClick(f.w.get(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    tools::ApiTraceForm *t = traceForm();
    // Finding the form does not prove that it opened: other tests find it before they show it.
    // Only isLoaded() tells that the key press worked.
    return t && t->isLoaded() ? t : nullptr;
}

} // namespace

// Qt Test runs each private slot as a test of its own, in the order declared. Each slot builds its
// own form or fixture.
class ApiTraceTest : public QObject {
    Q_OBJECT
  private slots:
    void closingRestoresTheUnobservedBinding();
    void shortcutBeforeSearchCardShowsDiscoveryAndScan();
    void columnsAndCount();
    void followsTheNewestRowUnlessScrolledUpOrSelected();
    void filters();
    void pauseCountsMissedCallsAndClearEmpties();
    void copyAsC();
    void saveWritesBothFormsAndAFailureKeepsTheTrace();
    void resetLeavesItOpenAndShutDownClosesIt();
    void cardCallsAreTheSameWithTheWindowOpen();
    void callInFlightWhenOpenedStartedBefore();
};

void ApiTraceTest::closingRestoresTheUnobservedBinding()
{
    // A form alone, without a fixture: BenchFixture registers an observer of its own, and this
    // test needs observed() to be false at the start.
    tools::ApiTraceForm t;
    QVERIFY(!cardlib::observed());
    // The second round checks that a form once unloaded can be shown again and lets go of the
    // binding again.
    for (int i = 0; i < 2; ++i) {
        t.show();
        QVERIFY(cardlib::observed());
        QVERIFY(t.recorder().isOpen());
        t.unload();
        QVERIFY(!cardlib::observed());
        QVERIFY(!t.recorder().isOpen()); // the ring is freed
    }
}

void ApiTraceTest::shortcutBeforeSearchCardShowsDiscoveryAndScan()
{
    WindowFixture f(bench({motionCard(0, 100, kSlaves)}));
    QAction *item = f.w->menuItem("menu_ApiTrace");
    QVERIFY(item && item->isEnabled());
    QCOMPARE(item->text(), QString("API Trace"));
    QVERIFY(!f.w->topAction("menu_Sim")->isEnabled()); // the shortcut works all the same
    auto *t = openByShortcut(f);
    QVERIFY(t);
    QCOMPARE(t->caption(), QString("API Trace"));
    f.w->searchCard();
    f.w->scanSlave();
    const QStringList all = rows(t);
    // Comparing the whole list also checks that the routine was called exactly once. CardCount=1
    // comes from the single card on the bench.
    QCOMPARE(withRoutine(all, "_RVK_01_open"), QStringList{"_RVK_01_open |  | CardCount=1 | 0 ERR_NoError"});
    QCOMPARE(withRoutine(all, "_RVK_01_start_ring"),
             QStringList{"_RVK_01_start_ring | CardNo=0, RingNo=0 |  | 0 ERR_NoError"});
    const QStringList identity = withRoutine(all, "_RVK_01_get_devicetype");
    QCOMPARE(identity.size(), 2);
    QVERIFY2(identity[0].startsWith("_RVK_01_get_devicetype | CardNo=0, NodeID=1, SlotID=0 | DeviceType="),
             qPrintable(identity[0]));
    // Every call the bench saw is a row, in order.
    QCOMPARE(all.size(), f.bench.calls().size());
}

void ApiTraceTest::columnsAndCount()
{
    WindowFixture f(bench({motionCard(0, 100, kSlaves)}));
    auto *t = traceForm();
    t->show();
    f.w->searchCard();
    t->refresh();
    auto *m = t->model();
    const QStringList titles = {"No.", "Time (s)", "Routine", "Arguments", "Out-values", "Status", "Duration (µs)"};
    for (int c = 0; c < titles.size(); ++c)
        QCOMPARE(m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), titles[c]);
    QCOMPARE(m->data(m->index(0, 0), Qt::DisplayRole).toString(), QString("1"));
    // Only the form of the times can be checked: six decimals for the start, as in "0.001234", and
    // one for the duration, as in "12.3".
    QVERIFY(
        QRegularExpression("^\\d+\\.\\d{6}$").match(m->data(m->index(0, 1), Qt::DisplayRole).toString()).hasMatch());
    QVERIFY(QRegularExpression("^\\d+\\.\\d$").match(m->data(m->index(0, 6), Qt::DisplayRole).toString()).hasMatch());
    const int n = m->rowCount();
    QVERIFY(n > 5);
    // arg(n) fills both %1 markers, so 8 calls must read "8 calls, 8 shown, ...": with no filter
    // set, the two numbers are equal.
    QCOMPARE(t->ctl<QLabel>("lb_Count")->text(),
             QString("%1 calls, %1 shown, 0 dropped, 0 missed while paused").arg(n));
    // The table is read by cell text; the buttons keep their captions.
    QCOMPARE(t->ctl<QTableView>("tbl_Trace")->model(), m);
    QCOMPARE(t->ctl<QPushButton>("btn_CopyCode")->text(), QString("Copy as C"));
}

void ApiTraceTest::followsTheNewestRowUnlessScrolledUpOrSelected()
{
    WindowFixture f(bench({motionCard(0, 100, kSlaves)}));
    f.w->show();
    auto *t = traceForm();
    t->show();
    QCoreApplication::processEvents();
    auto *view = t->ctl<QTableView>("tbl_Trace");
    QScrollBar *sb = view->verticalScrollBar();
    f.w->searchCard();
    for (int i = 0; i < 3; ++i) // more rows than the view shows
        f.w->scanSlave();
    tick(t);
    // Without this check the next one could pass for nothing: when all rows fit, both the value
    // and the maximum are 0.
    QVERIFY(sb->maximum() > 0);
    QCOMPARE(sb->value(), sb->maximum());
    sb->setValue(0); // the user scrolled up: the view stays
    f.w->scanSlave();
    tick(t);
    QCOMPARE(sb->value(), 0);
    // Back at the bottom, where the view would follow new rows, so that only the selection can
    // hold it in the next step.
    sb->setValue(sb->maximum());
    view->selectionModel()->select(t->model()->index(0, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const int before = sb->maximum();
    f.w->scanSlave();
    tick(t);
    // The range has to grow for the next check to mean anything; otherwise a view that follows the
    // newest row would also still be at the old maximum.
    QVERIFY(sb->maximum() > before);
    QCOMPARE(sb->value(), before); // a selection holds the view too
    // Both holds are lifted, the selection and the scroll position, and the view follows the
    // newest row again.
    view->clearSelection();
    sb->setValue(sb->maximum());
    f.w->scanSlave();
    tick(t);
    QCOMPARE(sb->value(), sb->maximum());
}

void ApiTraceTest::filters()
{
    WindowFixture f(bench({motionCard(0, 100, kSlaves)}));
    auto *t = traceForm();
    t->show();
    f.w->searchCard();
    // Makes start_ring on card 0 return 25 during one scan, so that the trace holds failed rows
    // beside good ones. Code 0 afterwards takes the fault away.
    f.bench.control({"fault", "ring", "0", "25"});
    f.w->scanSlave();
    f.bench.control({"fault", "ring", "0", "0"});
    const int all = rows(t).size();
    auto *status = t->ctl<QComboBox>("cmb_Status");
    status->setEditText("Failed");
    const QStringList failed = rows(t);
    // An empty list would pass the loop below without checking a single row.
    QVERIFY(!failed.isEmpty());
    QVERIFY(failed.contains("_RVK_01_start_ring | CardNo=0, RingNo=0 |  | 25 ERR_start_ring_first"));
    for (const QString &r : failed)
        QVERIFY2(!r.endsWith("| 0 ERR_NoError"), qPrintable(r));
    status->setEditText("25");
    const QStringList code25 = rows(t);
    QVERIFY(code25.contains("_RVK_01_start_ring | CardNo=0, RingNo=0 |  | 25 ERR_start_ring_first"));
    for (const QString &r : code25)
        QVERIFY2(r.endsWith("| 25 ERR_start_ring_first"), qPrintable(r));
    status->setEditText("All");
    QCOMPARE(rows(t).size(), all);

    f.w->scanSlave(); // the identity reads of a good scan
    auto *routine = t->ctl<QComboBox>("cmb_Routine");
    t->refresh();
    // findText gives -1 for a name it does not hold; asking for more than 0 also rules out the
    // first entry of the list.
    QVERIFY(routine->findText("_RVK_01_get_devicetype") > 0); // the names seen so far
    routine->setEditText("*DEVICETYPE*");
    const QStringList identity = rows(t);
    // Two scans ran, but the one that failed at start_ring added no identity reads, so the two
    // rows are those of the good scan, one for each node.
    QCOMPARE(identity.size(), 2);
    QCOMPARE(withRoutine(identity, "_RVK_01_get_devicetype"), identity);
    // Names the list learns later leave the typed filter as it is.
    const int names = routine->count();
    // The reset calls routines not traced so far, which makes the list of names grow, but none
    // that the filter matches, so the shown rows stay the same.
    f.w->resetAllCards();
    QCOMPARE(rows(t), identity);
    QVERIFY(routine->count() > names);
    QCOMPARE(routine->currentText(), QString("*DEVICETYPE*"));
    // Routine names start with "_RVK_01_", so a pattern that has to match from the first character
    // finds nothing here, while "*DEVICETYPE*" above found two rows.
    routine->setEditText("devicetype*"); // a glob covers the whole name
    QCOMPARE(rows(t).size(), 0);
    routine->setEditText("DeviceType"); // a substring, any case
    QCOMPARE(rows(t).size(), 2);
    routine->setEditText("");
    // Taken before the card filter is set, as the total that the filtered counts are compared
    // with.
    const int everything = rows(t).size();

    auto *card = t->ctl<QLineEdit>("txt_Card");
    // The bench has card 0 only, so no call can carry this number.
    card->setText("1");
    QCOMPARE(rows(t).size(), 0);
    card->setText("0");
    const QStringList card0 = rows(t);
    QVERIFY(!card0.isEmpty() && card0.size() < everything); // _RVK_01_open has no card
    for (const QString &r : card0)
        QVERIFY2(r.contains("| CardNo=0"), qPrintable(r));
    card->setText("x"); // marked, and filters nothing
    QCOMPARE(rows(t).size(), everything);
    QVERIFY(card->palette().color(card->backgroundRole()) != QColor(Qt::white));
}

void ApiTraceTest::pauseCountsMissedCallsAndClearEmpties()
{
    WindowFixture f(bench({motionCard(0, 100, kSlaves)}));
    auto *t = traceForm();
    t->show();
    f.w->searchCard();
    const int before = rows(t).size();
    t->ctl<QCheckBox>("chk_Pause")->setChecked(true);
    // Empties the bench's own record, not the trace, so that calls() afterwards counts this scan
    // alone.
    f.bench.clear();
    f.w->scanSlave();
    const int scanCalls = f.bench.calls().size();
    QVERIFY(scanCalls > 0);
    QCOMPARE(rows(t).size(), before);
    // With 10 rows before the pause and a scan of 20 calls, the label reads "10 calls, 10 shown, 0
    // dropped, 20 missed while paused".
    QCOMPARE(t->ctl<QLabel>("lb_Count")->text(),
             QString("%1 calls, %1 shown, 0 dropped, %2 missed while paused").arg(before).arg(scanCalls));
    t->ctl<QCheckBox>("chk_Pause")->setChecked(false);
    // Clear sets the count of missed calls back to 0 along with the rows. The pause is lifted
    // first so that the scan below is recorded.
    t->ctl<QPushButton>("btn_Clear")->click();
    QCOMPARE(rows(t).size(), 0);
    QCOMPARE(t->ctl<QLabel>("lb_Count")->text(), QString("0 calls, 0 shown, 0 dropped, 0 missed while paused"));
    f.w->scanSlave();
    // A repeated scan makes as many calls as the first, so a full set of rows shows that recording
    // went on after the pause and the clear.
    QCOMPARE(rows(t).size(), scanCalls);
}

void ApiTraceTest::copyAsC()
{
    WindowFixture f(bench({motionCard(0, 100, kSlaves)}));
    auto *t = traceForm();
    t->show();
    f.w->searchCard();
    f.w->scanSlave();
    const QStringList all = rows(t);
    t->ctl<QPushButton>("btn_CopyCode")->click();
    const QString code = QApplication::clipboard()->text();
    QVERIFY(code.startsWith("{\n    /*"));
    // Each traced call gives one line starting with "rc = ". The line break and indent in the
    // pattern count only statements at the start of a line.
    QCOMPARE(code.count("\n    rc = "), all.size());
    QVERIFY(code.contains("rc = _RVK_01_start_ring(0, 0);\n    /* traced: 0 ERR_NoError */"));
    // Only the selected rows when some are selected.
    auto *view = t->ctl<QTableView>("tbl_Trace");
    // No call and no filter change came after rows(), so a position in this list is also the row
    // in the view.
    const int ring = all.indexOf(withRoutine(all, "_RVK_01_start_ring").value(0));
    view->selectionModel()->select(view->model()->index(ring, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    t->ctl<QPushButton>("btn_CopyCode")->click();
    const QString one = QApplication::clipboard()->text();
    QCOMPARE(one.count("\n    rc = "), 1);
    QVERIFY(one.contains("rc = _RVK_01_start_ring(0, 0);"));
}

void ApiTraceTest::saveWritesBothFormsAndAFailureKeepsTheTrace()
{
    WindowFixture f(bench({motionCard(0, 100, kSlaves)}));
    auto *t = traceForm();
    t->show();
    f.w->searchCard();
    const int n = rows(t).size();
    // The two good names differ only in their extension, and the checks below expect a table in
    // the first and C code in the second. The folder "missing" does not exist, so the third save
    // fails.
    const QString text = f.bench.workDir() + "/trace.txt", code = f.bench.workDir() + "/trace.c",
                  bad = f.bench.workDir() + "/missing/trace.txt";
    // The answers for the file dialog, in the order of the three clicks below.
    f.bench.dialogs().files = {text, code, bad};
    for (int i = 0; i < 3; ++i)
        t->ctl<QPushButton>("btn_Save")->click();
    QFile tf(text), cf(code);
    QVERIFY(tf.open(QIODevice::ReadOnly) && cf.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(tf.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), QString("No.\tTime (s)\tRoutine\tArguments\tOut-values\tStatus\tDuration (µs)"));
    // One title line and one line per call: 8 calls give 9 lines. The split drops the empty part
    // after a final line break.
    QCOMPARE(lines.size(), n + 1);
    QVERIFY(lines.value(1).startsWith("1\t"));
    QVERIFY(cf.readAll().startsWith("{\n    /*"));
    const QStringList msgs = f.bench.messages();
    // Only the failed save may show a message; the two good ones stay silent.
    QCOMPARE(msgs.size(), 1);
    QVERIFY2(msgs[0].startsWith("Cannot save " + bad + ": "), qPrintable(msgs[0]));
    QCOMPARE(rows(t).size(), n);
    QVERIFY(!QDir(f.bench.workDir()).entryList(QDir::Files).join(' ').contains(".tmp"));
}

void ApiTraceTest::resetLeavesItOpenAndShutDownClosesIt()
{
    WindowFixture f(bench({motionCard(0, 100, kSlaves)}));
    auto *t = traceForm();
    t->show();
    f.w->searchCard();
    f.w->resetAllCards();
    QVERIFY(t->isLoaded());
    // The form is still read after this call, so shutting down has to unload it and leave the
    // object alive.
    f.w->shutDown();
    QVERIFY(!t->isLoaded());
    QVERIFY(!t->recorder().isOpen());
}

void ApiTraceTest::cardCallsAreTheSameWithTheWindowOpen()
{
    QStringList seen[2];
    for (int open = 0; open < 2; ++open) {
        // A fresh bench for each round, so that both start from the same state and the open window
        // is the only difference.
        WindowFixture f(bench({motionCard(0, 100, kSlaves)}));
        if (open)
            ui::Form::find("frm_ApiTrace")->show();
        f.w->searchCard();
        f.w->scanSlave();
        f.w->resetAllCards();
        seen[open] = f.bench.calls();
    }
    // Two empty records would be equal too, so the comparison needs at least one call.
    QVERIFY(!seen[0].isEmpty());
    QCOMPARE(seen[1], seen[0]);
}

// A call that began before the window opened and ends after: it is shown as
// started before the trace, its duration unknown (not the program's uptime).
void ApiTraceTest::callInFlightWhenOpenedStartedBefore()
{
    tools::ApiTraceForm t;
    const int id = cardapi_find("_RVK_01_get_card_version");
    QVERIFY(id >= 0);
    int16_t card = 0, version = 7;
    // Pointers to the arguments in the routine's order. No library is called here: version already
    // holds 7, which the trace must show as the out-value.
    void *args[] = {&card, &version};
    cardlib::CallScope inFlight(id, args); // as the generated binding enters a routine
    t.show();
    inFlight.done(0);
    // A second call, begun and ended with the window open, shows that ordinary times return right
    // after the special row.
    cardlib::CallScope whileOpen(id, args);
    whileOpen.done(0);
    t.refresh();
    auto *m = t.model();
    QCOMPARE(m->rowCount(), 2);
    auto text = [m](int row, int col) { return m->data(m->index(row, col), Qt::DisplayRole).toString(); };
    QCOMPARE(text(0, 2), QString("_RVK_01_get_card_version"));
    QCOMPARE(text(0, 4), QString("Version=7"));
    QCOMPARE(text(0, 1), QString("before"));
    QCOMPARE(text(0, 6), QString("unknown"));
    QVERIFY(QRegularExpression("^\\d+\\.\\d{6}$").match(text(1, 1)).hasMatch());
    QVERIFY(QRegularExpression("^\\d+\\.\\d$").match(text(1, 6)).hasMatch());
    QVERIFY2(text(1, 6).toDouble() < 1e6, qPrintable(text(1, 6))); // a call's own duration, not the uptime
    t.unload();
}

// The main it generates creates a QApplication, which the widgets and the clipboard need.
QTEST_MAIN(ApiTraceTest)
#include "api_trace_test.moc"
