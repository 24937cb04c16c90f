// frm4AO against the bench's NL-4AO model, opened from the tree as a user
// opens it: loading from the module's status word, the read-back and
// commanded values, the alarm blink, the range handling, the first "Apply",
// the offset and PID boxes, and closing.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QtTest>
#include <functional>

#include "cardlib_calls.h"
#include "panels/modules/ao_panel.h"
#include "ui/controls.h"
#include "ui/form_timer.h"
#include "ui/units.h"
#include "window_fixture.h"

using panels::modules::AoPanel;
using shell::app;

namespace {

// Node IDs count from 1, while the panel registry and PanelOpen index nodes from 0, so node 8 is
// looked up as kNode - 1 = 7.
constexpr int16_t kCard = 1, kNode = 8;

// A W01 card with the analog pair of the default bench: the NL-4AO on node 8
// drives the NL-4AI on node 7.
std::string aoBench()
{
    // Only input channel 0 is wired, so output channel 0 is the one output a test can watch at the
    // far end.
    return bench({motionCard(1, 130, R"([{"node": 7, "kind": "NL-4AI", "channels": [{"wired_to": 8, "ao_channel": 0},
                                            {}, {}, {}]},
                                          {"node": 8, "kind": "NL-4AO"}])")});
}

// What a channel of the module holds before the panel opens, set through
// the module's own routines as any program could.
struct Preset {
    // A Preset left at its defaults is a channel on range 3 at code 0. Range 4 may be given too:
    // it is the case where the load has to put the channel on range 0 instead.
    int range = 3;
    bool overRange = false, errorHandle = false;
    int code = 0, offset = 0;
};

} // namespace

// The macro has to stand at global scope after the complete type, so the unnamed namespace is
// closed before it and reopened after it. QTest::addColumn<Preset> and QFETCH need the
// registration.
Q_DECLARE_METATYPE(Preset)

namespace {

// The code is given without the offset: code 1000 with offset 200 reads back from the module as
// 1200.
void apply(int ch, const Preset &p)
{
    const auto c = static_cast<int16_t>(ch);
    cardlib::_RVK_01_nl_4ao_set_output_range(kCard, kNode, 0, c, static_cast<int16_t>(p.range));
    cardlib::_RVK_01_nl_4ao_set_output_overrange(kCard, kNode, 0, c, p.overRange ? 1 : 0);
    cardlib::_RVK_01_nl_4ao_set_output_error_handle(kCard, kNode, 0, c, p.errorHandle ? 1 : 0);
    cardlib::_RVK_01_nl_4ao_set_output_offset_value(kCard, kNode, 0, c, static_cast<int16_t>(p.offset));
    // Codes run from 0 to 65535 but the routine takes a signed word, so the cast keeps the 16
    // bits: 40000 goes out as -25536 and 65535 as -1.
    cardlib::_RVK_01_nl_4ao_set_output_value(kCard, kNode, 0, c, static_cast<int16_t>(p.code));
}

// A main window on the analog bench with the NL-4AO panel open.
struct Panel {
    // Channels missing from a shorter preset list get the Preset defaults. The order of the steps
    // matters: the bench must be scanned before its tree item can be clicked, and the presets must
    // be in the module before the load reads them.
    explicit Panel(const std::array<Preset, 4> &presets = {}, bool engineering = false) : f(aoBench())
    {
        f.w->searchCard();
        f.w->scanSlave();
        for (int ch = 0; ch < 4; ++ch)
            ::apply(ch, presets[static_cast<size_t>(ch)]);
        // The mode is application-wide, so it is set in both directions here; otherwise a panel
        // built after an engineering test would open in engineering mode as well.
        app().EngineeringMode = engineering ? shell::kTrue : shell::kFalse;
        // Clearing here drops the scan and preset calls but keeps those of the load, which
        // loadsFromStatusWord compares. A test that isn't about loading clears again before its
        // own action.
        f.bench.clear();
        f.click("W01 NL-4AO Slave: 1 , 8");
        // The cast gives null for a form of another type as well as for none. The failure has to
        // end the program: a QVERIFY would return from this constructor alone and the test would
        // go on with a null p.
        p = dynamic_cast<AoPanel *>(shell::panels().form("frm4AO", kCard, kNode - 1));
        if (!p || !p->isLoaded())
            qFatal("frm4AO did not open");
    }
    WindowFixture f;
    AoPanel *p = nullptr;

    // A negative index means a control outside any array, looked up by its plain name. A missing
    // control or one of the wrong type is fatal, so callers use the result without a null check.
    template <class T> T *ctl(const QString &name, int i = -1) const
    {
        const QString n = i < 0 ? name : ui::arrayName(name, i);
        T *c = p->ctl<T>(n);
        if (!c)
            qFatal("no control %s", qPrintable(n));
        return c;
    }
    QString text(const QString &name, int i) const { return ctl<QLabel>(name, i)->text(); }
    QComboBox *mode(int i) const { return ctl<QComboBox>("cboMode", i); }
    QSlider *slider(int i) const { return ctl<QSlider>("SliderMode", i); }
    QCheckBox *check(const QString &name, int i) const { return ctl<QCheckBox>(name, i); }
    // QPushButton::click does nothing on a disabled button, so a test that clicks one sees an
    // empty call list, not an error.
    void click(const QString &name, int i = -1) const { ctl<QPushButton>(name, i)->click(); }
    // Fires the form's timer by hand, so tests count ticks exactly and don't wait for its
    // interval.
    void tick(int n = 1) const
    {
        for (int k = 0; k < n; ++k)
            p->timer1()->fire();
    }
    QColor alarmColour(int i) const { return ctl<QLabel>("lb_AlmCode", i)->palette().color(QPalette::Window); }

    // The analog-output calls since the last clear, without the card, node
    // and slot (always 1, 8, 0 here), the library prefix and the status.
    QStringList calls(const std::function<bool(const QString &)> &keep = nullptr) const
    {
        QStringList out;
        for (QString c : f.bench.calls()) {
            // Cuts the status at the last " = "; the arguments are written as "Name=value" without
            // spaces, so they survive.
            c = c.left(c.lastIndexOf(" = "));
            // The longer prefix has to go first: removing "_RVK_01_" before it would leave
            // "nl_4ao_" in front of the names. The PID calls keep their CardNo, because PidNo
            // follows it and the third pattern doesn't match.
            c.remove("_RVK_01_nl_4ao_").remove("_RVK_01_").remove("CardNo=1, NodeID=8, SlotID=0, ");
            if (!keep || keep(c))
                out << c;
        }
        return out;
    }
    // The match is case-sensitive, so Set_PID_Parameters doesn't count as a write here; pid()
    // compares the full calls() list.
    QStringList writes() const
    {
        return calls([](const QString &c) { return c.startsWith("set_") || c.startsWith("PID_"); });
    }
};

} // namespace

// Qt Test runs the private slots in the order declared and takes the rows for a test from the slot
// of the same name ending in _data. Each test builds its own Panel, so none relies on what an
// earlier one left in the module.
class AoPanelTest : public QObject {
    Q_OBJECT

  private slots:
    void loadsFromStatusWord_data();
    void loadsFromStatusWord();
    void loadWritesBackTheCodeWithoutOffset();
    void values_data();
    void values();
    void alarmBlinksUntilClearedAfterItsCause();
    void alarmCodeWhateverTheRangeBits_data();
    void alarmCodeWhateverTheRangeBits();
    void nullRangeSendsNothing();
    void rangeChange_data();
    void rangeChange();
    void firstApplyRewritesOtherChannelsFirst();
    void firstApplyKeepsRewrittenCodesInSpan();
    void applyEnablesAChannelTheLoadLeftDisabled();
    void offset_data();
    void offset();
    void pid_data();
    void pid();
    void sliderTooltipAndNames();
    void closingDeactivatesOutputs();
    void engineeringModeReadsCounters();
    void applyDrivesTheWiredInput();
};

void AoPanelTest::loadsFromStatusWord_data()
{
    QTest::addColumn<Preset>("preset");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("errorHandle");
    QTest::addColumn<bool>("overRange");
    QTest::addColumn<bool>("overRangeEnabled");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("alarmText");
    QTest::addColumn<QStringList>("loadWrites"); // channel 0's writes while loading

    // The range sits in the low bits of the status word, over-range adds 0x10 and error handling
    // 0x20: range 3 with error handling is 0x23, and range 2 with over-range in the next row is
    // 0x12.
    QTest::newRow("0x0023: range 3, error handling")
        << Preset{3, false, true} << "3: -10 ~ 10V" << true << false << true << "V"
        << "0x23" << QStringList{"set_output_error_handle(Channel=0, State=1)", "set_output_value(Channel=0, Code=0)"};
    QTest::newRow("0x0012: range 2, over-range")
        << Preset{2, true, false} << "2: -5 ~ 5V" << false << true << true << "V"
        << "0x12" << QStringList{"set_output_overrange(Channel=0, State=1)", "set_output_value(Channel=0, Code=0)"};
    QTest::newRow("range 5: mA, no over-range")
        << Preset{5, false, false, 100} << "5: 4 ~ 20mA" << false << false << false << "mA"
        << "0x5" << QStringList{"set_output_value(Channel=0, Code=100)"};
    // Bits 4 select code 0: the channel is set to range 0 and left disabled.
    QTest::newRow("range bits 4: code 0, output left disabled")
        << Preset{4, false, false, 500, 20} << "0: 0 ~ 5V" << false << false << true << "V"
        << "0x0"
        << QStringList{"set_output_offset_value(Channel=0, Offset=0)", "set_output_enable(Channel=0, Enable=0)",
                       "set_output_range(Channel=0, Range=0)", "set_output_value(Channel=0, Code=500)"};
}

void AoPanelTest::loadsFromStatusWord()
{
    QFETCH(Preset, preset);
    QFETCH(QString, selected);
    QFETCH(bool, errorHandle);
    QFETCH(bool, overRange);
    QFETCH(bool, overRangeEnabled);
    QFETCH(QString, unit);
    QFETCH(QString, alarmText);
    QFETCH(QStringList, loadWrites);
    Panel t({preset, {}, {}, {}});
    QCOMPARE(t.mode(0)->currentText(), selected);
    QCOMPARE(t.check("chkErrorHandle", 0)->isChecked(), errorHandle);
    QCOMPARE(t.check("chkOverRange", 0)->isChecked(), overRange);
    QCOMPARE(t.check("chkOverRange", 0)->isEnabled(), overRangeEnabled);
    QCOMPARE(t.text("lbunit", 0), unit);
    // lbunit has more entries than there are channels: index 4 is a second unit label for channel
    // 0 and has to change together with index 0.
    QCOMPARE(t.text("lbunit", 4), unit);
    // The filter drops card-wide writes and those of the other channels, but the order of channel
    // 0's own writes is still compared.
    QCOMPARE(t.writes().filter("Channel=0"), loadWrites);
    QVERIFY(t.p->loadedFlag());
    t.tick();
    QCOMPARE(t.text("lb_AlmCode", 0), alarmText);
    // A nonzero text is not an alarm in itself: 0x23 is 35, below 64, so bits 6 to 15 are zero.
    QVERIFY(!t.p->alarm(0));
    // The other channels keep the bench's range 3 and are not set again.
    QVERIFY(t.calls().filter("set_output_range(Channel=1").isEmpty());
}

void AoPanelTest::loadWritesBackTheCodeWithoutOffset()
{
    Panel t({Preset{3, false, false, 1000, 200}});
    // Version, sub-version, then per channel the status word, the range
    // check, the code and the offset before the code goes back.
    const QStringList c0 = t.calls([](const QString &c) { return c.contains("Channel=0"); });
    // The read-back holds the offset already: 1200 - 200 = 1000 is what goes back. Writing 1200
    // would count the offset twice and shift the output by another 200 just by opening the panel.
    QCOMPARE(c0,
             (QStringList{"get_return_code(Channel=0, Status=>3)", "get_return_code(Channel=0, Status=>3)",
                          "get_output_value(Channel=0, Code=>1200)", "get_output_offset_value(Channel=0, Offset=>200)",
                          "set_output_value(Channel=0, Code=1000)"}));
    QVERIFY(!t.calls().filter(QRegularExpression("^get_slave_version\\(")).isEmpty());
    QCOMPARE(t.slider(0)->value(), 1000);
    QCOMPARE(t.ctl<QLineEdit>("txtOffset", 0)->text(), QString("200"));
    QCOMPARE(t.p->offset(0), int16_t(200));
    // Loading rewrites codes but leaves the outputs inactive; the first "Apply" activates them.
    QVERIFY(!t.p->outputsActivated());
    QVERIFY(t.p->timer1()->isEnabled());
    QCOMPARE(t.p->timer1()->interval(), 15);
}

void AoPanelTest::values_data()
{
    QTest::addColumn<int>("range");
    QTest::addColumn<bool>("overRange");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("read");

    QTest::newRow("3 at 0") << 3 << false << 0 << "-10";
    QTest::newRow("3 at 65535") << 3 << false << 65535 << "10";
    // On range 3 a code stands for -10 + code * 20 / 65535. 32767 gives -0.00015, which is cut to
    // -0.0001; rounding to four places would give -0.0002.
    QTest::newRow("3 just below mid-scale, cut toward zero") << 3 << false << 32767 << "-0.0001";
    // Over-range stretches the span of range 3 from 20 V to 22 V, so the same end codes now read
    // -11 and 11.
    QTest::newRow("3 over-range at 0") << 3 << true << 0 << "-11";
    QTest::newRow("3 over-range at 65535") << 3 << true << 65535 << "11";
    QTest::newRow("0 at 65535") << 0 << false << 65535 << "5";
    QTest::newRow("1 at 1") << 1 << false << 1 << "0.0001";
    QTest::newRow("5 at 0") << 5 << false << 0 << "4";
    QTest::newRow("7 at 65535") << 7 << false << 65535 << "24";
}

void AoPanelTest::values()
{
    QFETCH(int, range);
    QFETCH(bool, overRange);
    QFETCH(int, code);
    QFETCH(QString, read);
    Panel t({Preset{range, overRange, false, code}});
    QCOMPARE(t.text("lb_OutValue", 0), read); // from the slider at load
    t.tick();
    QCOMPARE(t.text("lb_OutValue", 0), read); // from the read-back code
    QCOMPARE(t.text("lb_AppValue", 0), read);
    // "Appro :" follows the slider at once, "Read :" only what the module holds.
    t.slider(0)->setValue(code == 0 ? 65535 : 0);
    // The slider now stands at an end away from the preset code. Even the row with code 1 moves by
    // one step, from 0.0001 to 0, so the last check can tell the two labels apart.
    t.tick();
    QCOMPARE(t.text("lb_OutValue", 0), read);
    QVERIFY(t.text("lb_AppValue", 0) != read);
}

void AoPanelTest::alarmBlinksUntilClearedAfterItsCause()
{
    Panel t;
    const QColor face = QApplication::palette().color(QPalette::Button);
    t.f.bench.control({"fault", "ao-alarm", "1", "8", "1", "5"});
    // The colour changes on every 4th tick, so four ticks contain one change wherever the counter
    // stands. Which of the two lamp colours that gives depends on the count, hence the check for
    // either.
    t.tick(4);
    // During an alarm the label shows the alarm code alone. The whole word would be 5 * 64 + 3 =
    // 323, or 0x143.
    QCOMPARE(t.text("lb_AlmCode", 1), QString("0x5"));
    QVERIFY(t.p->alarm(1));
    const QColor first = t.alarmColour(1);
    QVERIFY(first == ui::lampOn() || first == ui::lampOff());
    // The alarm belongs to one channel: the others keep the plain button colour.
    QCOMPARE(t.alarmColour(0), face);
    t.tick(3);
    QCOMPARE(t.alarmColour(1), first); // only every 4th tick changes it
    t.tick();
    QCOMPARE(t.alarmColour(1), first == ui::lampOn() ? ui::lampOff() : ui::lampOn());
    // The colour is also published as text in the accessible description, and it has to follow
    // each blink.
    QCOMPARE(t.ctl<QLabel>("lb_AlmCode", 1)->accessibleDescription(), t.alarmColour(1).name());

    // Clearing while the cause is present changes nothing.
    t.f.bench.clear();
    t.click("btnCE", 1);
    QCOMPARE(t.writes(), QStringList{"set_output_error_clear(Channel=1, Clear=1)"});
    t.tick(4);
    QCOMPARE(t.text("lb_AlmCode", 1), QString("0x5"));
    // The cause gone, the alarm stays until cleared.
    t.f.bench.control({"fault", "ao-alarm", "1", "8", "1", "0"});
    t.tick(4);
    QCOMPARE(t.text("lb_AlmCode", 1), QString("0x5"));
    t.click("btnCE", 1);
    t.tick(4);
    // With the alarm gone the label shows the whole status word again, here just range 3.
    QCOMPARE(t.text("lb_AlmCode", 1), QString("0x3"));
    QVERIFY(!t.p->alarm(1));
    QCOMPARE(t.alarmColour(1), face);
}

void AoPanelTest::alarmCodeWhateverTheRangeBits_data()
{
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("code 1, range 3") << 3 << 1 << "0x1";
    QTest::newRow("code 1023, range 0") << 0 << 1023 << "0x3FF";
    // 0xFFC3 is -61 as a signed word: still alarm code 1023.
    QTest::newRow("code 1023, range 3") << 3 << 1023 << "0x3FF";
    QTest::newRow("code 1022, range 7") << 7 << 1022 << "0x3FE";
}

// The alarm code is bits 6-15 of the status word, whatever the range,
// over-range and error-handling bits below it.
void AoPanelTest::alarmCodeWhateverTheRangeBits()
{
    QFETCH(int, range);
    QFETCH(int, code);
    QFETCH(QString, text);
    // Channel 1 carries the alarm, with error handling on for ranges 0 to 3 so that bits below the
    // code are set too. On range 7 with code 1022 the word is 1022 * 64 + 7 = 0xFF87, and the
    // label must show 0x3FE.
    Panel t({Preset{}, Preset{range, false, range <= 3}});
    t.f.bench.control({"fault", "ao-alarm", "1", "8", "1", std::to_string(code)});
    t.tick(4);
    QCOMPARE(t.text("lb_AlmCode", 1), text);
    QVERIFY(t.p->alarm(1));
    QVERIFY(t.alarmColour(1) == ui::lampOn() || t.alarmColour(1) == ui::lampOff());
}

void AoPanelTest::nullRangeSendsNothing()
{
    Panel t({Preset{0, true, false}});
    t.f.bench.clear();
    // Index 4 selects no usable range. The load left the box at index 0, so this is a real change
    // and the handler runs; Qt sends no signal when the index stays the same.
    t.mode(0)->setCurrentIndex(4);
    QCOMPARE(t.text("lbunit", 0), QString(" "));
    QCOMPARE(t.text("lbunit", 4), QString(" "));
    QVERIFY(!t.check("chkOverRange", 0)->isEnabled());
    // The one call is a read. Its 16 is 0x10, range 0 with over-range, so the module still holds
    // what it had before the selection.
    QCOMPARE(t.calls(), QStringList{"get_return_code(Channel=0, Status=>16)"});
}

void AoPanelTest::rangeChange_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("start");

    // Ranges 2 and 3 run from negative to positive, so a new channel starts at mid-scale, close to
    // 0 V: 0x7FFF on range 3 is -0.0001 V. Code 0 would mean -10 V there. The other targets in
    // these rows start at code 0.
    QTest::newRow("0 to 3: mid-scale") << 0 << 3 << 0x7FFF;
    QTest::newRow("1 to 2: mid-scale") << 1 << 2 << 0x7FFF;
    QTest::newRow("3 to 0: minimum") << 3 << 0 << 0;
    QTest::newRow("2 to 7: minimum") << 2 << 7 << 0;
}

void AoPanelTest::rangeChange()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, start);
    // Over-range, error handling, code and offset all start away from their reset values, so each
    // reset is visible.
    Panel t({Preset{from, true, true, 9000, 30}});
    t.f.bench.clear();
    // A code means a different voltage on each range: 9000 is about -7.25 V on range 3. The
    // channel is therefore disabled while range and code change, and enabled once the new start
    // code is in.
    t.mode(0)->setCurrentIndex(to);
    const QString r = QString::number(to);
    // The code goes out before the channel is enabled again.
    QCOMPARE(t.writes(),
             (QStringList{"set_output_offset_value(Channel=0, Offset=0)", "set_output_enable(Channel=0, Enable=0)",
                          "set_output_range(Channel=0, Range=" + r + ")",
                          "set_output_value(Channel=0, Code=" + QString::number(start) + ")",
                          "set_output_enable(Channel=0, Enable=1)", "set_output_error_handle(Channel=0, State=0)",
                          "set_output_overrange(Channel=0, State=0)"}));
    // The range label comes from a read-back after the change, so it shows what the module took,
    // not what the box asked for.
    QVERIFY(t.calls().contains("get_4ao_Output_range(Channel=0, Range=>" + r + ")"));
    QCOMPARE(t.text("DA_OutRange0", 0), r);
    QCOMPARE(t.slider(0)->value(), start);
    QCOMPARE(t.ctl<QLineEdit>("txtOffset", 0)->text(), QString("0"));
    // The panel keeps its own copy of the offset and subtracts it from read-back codes. If 30
    // stayed here after the module was set to 0, later codes would be 30 too low.
    QCOMPARE(t.p->offset(0), int16_t(0));
    QVERIFY(!t.check("chkErrorHandle", 0)->isChecked());
    QVERIFY(!t.check("chkOverRange", 0)->isChecked());
    QCOMPARE(t.check("chkOverRange", 0)->isEnabled(), to <= 3);
    QCOMPARE(t.text("lbunit", 0), QString(to >= 5 ? "mA" : "V"));
}

void AoPanelTest::firstApplyRewritesOtherChannelsFirst()
{
    // Channels 1 and 3 have offsets of both signs. Channel 1 reads back 1100 and is rewritten as
    // 1100 - 100 = 1000; channel 3 reads back 39950 and becomes 39950 + 50 = 40000, logged as
    // -25536.
    Panel t({Preset{3, false, false, 100}, Preset{3, false, false, 1000, 100}, Preset{0, false, false, 0, 0},
             Preset{3, false, false, 40000, -50}});
    t.slider(0)->setValue(65535);
    t.f.bench.clear();
    t.click("btnApply", 0);
    QCOMPARE(t.writes(),
             (QStringList{"set_nl_output_active(Active=1)", "set_output_value(Channel=1, Code=1000)",
                          "set_output_value(Channel=2, Code=0)", "set_output_value(Channel=3, Code=-25536)",
                          "set_output_value(Channel=0, Code=-1)", "PID_Set_DA_Vaule(CardNo=1, PidNo=0, Code=65535)"}));
    // This flag marks the first "Apply" as done. Later ones skip the activation and the rewriting,
    // so the second click below writes channel 2 and the PID value alone. The PID call carries the
    // code unsigned, unlike the signed word sent to the channel.
    QVERIFY(t.p->outputsActivated());
    t.f.bench.clear();
    t.slider(2)->setValue(0x7FFF);
    t.click("btnApply", 2);
    QCOMPARE(t.writes(), (QStringList{"set_output_value(Channel=2, Code=32767)",
                                      "PID_Set_DA_Vaule(CardNo=1, PidNo=0, Code=32767)"}));
}

void AoPanelTest::firstApplyKeepsRewrittenCodesInSpan()
{
    Panel t({Preset{}, Preset{3, false, false, 50, 100}});
    // The panel took the offset 100 at load and isn't told when it changes in the module. After
    // the next call the module reads back 50 while the panel still subtracts 100.
    QCOMPARE(t.p->offset(1), int16_t(100));
    // Another program takes the offset away behind the panel: the read-back
    // code now lies below the offset the panel knows.
    cardlib::_RVK_01_nl_4ao_set_output_offset_value(kCard, kNode, 0, 1, 0);
    t.f.bench.clear();
    t.click("btnApply", 0);
    // 50 - 100 is kept at 0, not sent as -50 (65486, near full scale).
    QVERIFY(t.writes().contains("set_output_value(Channel=1, Code=0)"));
}

// A channel the load set from range bits 4 to code 0 is left disabled; its
// first "Apply" writes the code and enables it, later ones only write.
void AoPanelTest::applyEnablesAChannelTheLoadLeftDisabled()
{
    Panel t({Preset{}, Preset{4, false, false, 0, 0}});
    t.slider(1)->setValue(40000);
    t.f.bench.clear();
    t.click("btnApply", 1);
    // The code goes out before the enable, so the channel comes up at 40000 (-25536 as a signed
    // word) and not at its old code. The filter leaves out the activation and the other channels'
    // rewrites.
    QCOMPARE(t.writes().filter("Channel=1"),
             (QStringList{"set_output_value(Channel=1, Code=-25536)", "set_output_enable(Channel=1, Enable=1)"}));
    QVERIFY(t.writes().contains("PID_Set_DA_Vaule(CardNo=1, PidNo=0, Code=40000)"));
    t.f.bench.clear();
    t.click("btnApply", 1);
    QCOMPARE(t.writes().filter("Channel=1"), QStringList{"set_output_value(Channel=1, Code=-25536)"});
    // A channel the load found in a usable range is not enabled by "Apply".
    t.f.bench.clear();
    t.click("btnApply", 0);
    QVERIFY(t.writes().filter("set_output_enable").isEmpty());
}

void AoPanelTest::offset_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("appro"); // slider 0 plus the new offset on "3: -10 ~ 10V"

    // The box takes whole numbers from -32768 to 32767, with spaces around them allowed. "Appro :"
    // is -10 + 123 * 20 / 65535 = -9.96246, cut to -9.9624.
    QTest::newRow("positive") << "123" << true << 123 << "-9.9624";
    // "Appro :" isn't held to the range: the lowest offset on slider 0 gives -20.0001, well below
    // -10 V.
    QTest::newRow("lowest") << " -32768 " << true << -32768 << "-20.0001";
    QTest::newRow("above 16 bits") << "32768" << false << 0 << "";
    QTest::newRow("not a number") << "12a" << false << 0 << "";
    QTest::newRow("decimal") << "12.7" << false << 0 << "";
    QTest::newRow("exponent") << "1e2" << false << 0 << "";
    QTest::newRow("empty") << "" << false << 0 << "";
}

void AoPanelTest::offset()
{
    QFETCH(QString, text);
    QFETCH(bool, sent);
    QFETCH(int, value);
    QFETCH(QString, appro);
    // The old offset of 7 differs from every new value, so a box that sent nothing would show up
    // in the last checks.
    Panel t({Preset{}, Preset{}, Preset{3, false, false, 0, 7}});
    t.ctl<QLineEdit>("txtOffset", 2)->setText(text);
    t.f.bench.clear();
    t.click("btnSetOffset", 2);
    if (!sent) {
        QCOMPARE(t.f.bench.messages(), QStringList{"Input Error!"});
        QVERIFY(t.calls().isEmpty());
        return;
    }
    QVERIFY(t.f.bench.messages().isEmpty());
    // The set is followed by a read-back, and the panel's copy must end up equal to the value the
    // module returns.
    QCOMPARE(t.calls(), (QStringList{"set_output_offset_value(Channel=2, Offset=" + QString::number(value) + ")",
                                     "get_output_offset_value(Channel=2, Offset=>" + QString::number(value) + ")"}));
    QCOMPARE(t.p->offset(2), int16_t(value));
    // "Appro :" adds the new offset to the slider.
    t.tick();
    QCOMPARE(t.text("lb_AppValue", 2), appro);
}

void AoPanelTest::pid_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("call"); // empty: "Input Error!" and nothing sent

    // %1 and %2 stand for the two values the rows change; the rest are the panel's defaults, which
    // have to go out unchanged.
    const QString params = "Set_PID_Parameters(CardNo=1, PidNo=0, Gain_P=%1, Gain_I=0, Gain_D=0, Integral_Max=100, "
                           "Integral_Min=100, Command_Max=10, Command_Min=-10, Feedback_Max=10, Feedback_Min=-10, "
                           "CycleTime=%2)";
    QTest::newRow("defaults") << "Set_PID"
                              << "Gain_P_Text"
                              << "0" << params.arg("0", "1");
    QTest::newRow("gain 1.5") << "Set_PID"
                              << "Gain_P_Text"
                              << "1.5" << params.arg("1.5", "1");
    // 2.5 goes out as 2, so a half isn't rounded up.
    QTest::newRow("cycle rounded") << "Set_PID"
                                   << "CycleTime_Text"
                                   << "2.5" << params.arg("0", "2");
    QTest::newRow("gain not a number") << "Set_PID"
                                       << "Gain_D_Text"
                                       << "x"
                                       << "";
    // 3e9 is a valid number but lies above 2147483647, the largest signed 32-bit value, so it is
    // refused before any conversion.
    QTest::newRow("cycle beyond 32 bits") << "Set_PID"
                                          << "CycleTime_Text"
                                          << "3e9"
                                          << "";
    QTest::newRow("source, enable 1") << "PID_Set_Source_Target_Info"
                                      << "PID_En_Text"
                                      << "1"
                                      << "PID_Set_Source_Target_Info(CardNo=1, PidNo=0, SourceType=1, SourceNode=0, "
                                         "SourceSlot=0, TargetType=2, TargetNode=0, TargetSlot=0, Enable=1)";
    QTest::newRow("source, enable not a number") << "PID_Set_Source_Target_Info"
                                                 << "PID_En_Text"
                                                 << "on"
                                                 << "";
    // The enable box takes whole numbers only, while the gain box above accepts 1.5.
    QTest::newRow("source, enable 1.5") << "PID_Set_Source_Target_Info"
                                        << "PID_En_Text"
                                        << "1.5"
                                        << "";
}

void AoPanelTest::pid()
{
    QFETCH(QString, button);
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, call);
    Panel t;
    t.ctl<QLineEdit>(box)->setText(text);
    t.f.bench.clear();
    t.click(button);
    if (call.isEmpty()) {
        QCOMPARE(t.f.bench.messages(), QStringList{"Input Error!"});
        // One bad box stops the whole call: no parameter is sent, not even those from the valid
        // boxes.
        QVERIFY(t.calls().isEmpty());
    } else {
        QVERIFY(t.f.bench.messages().isEmpty());
        QCOMPARE(t.calls(), QStringList{call});
    }
}

void AoPanelTest::sliderTooltipAndNames()
{
    Panel t;
    t.slider(1)->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(t.slider(1)->toolTip(), QString("0xFFFF"));
    // triggerAction moves the slider the way a user's key or click does. One page is 0x1000 codes:
    // 0xFFFF - 0x1000 = 0xEFFF.
    t.slider(1)->triggerAction(QAbstractSlider::SliderPageStepSub);
    QCOMPARE(t.slider(1)->toolTip(), QString("0xEFFF"));
    QCOMPARE(t.slider(1)->accessibleName(), QString("SliderMode_1"));
    QCOMPARE(t.mode(2)->accessibleName(), QString("cboMode_2"));
    // Captioned controls that share a caption are told apart by their description.
    for (const char *name : {"btnApply", "btnSetOffset", "btnCE", "chkOverRange", "chkErrorHandle"})
        for (int i = 0; i < 4; ++i) {
            QWidget *w = t.ctl<QWidget>(name, i);
            QCOMPARE(w->accessibleDescription(), ui::arrayName(name, i));
        }
    t.tick();
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(t.ctl<QLabel>("lb_OutValue", 3));
    QVERIFY(a && a->textInterface());
    // The accessible name holds the control's name, which hides the label text that Qt would
    // otherwise report there. The displayed value must therefore be reachable through the text
    // interface.
    QCOMPARE(a->text(QAccessible::Name), QString("lb_OutValue_3"));
    QCOMPARE(a->textInterface()->text(0, a->textInterface()->characterCount()), t.text("lb_OutValue", 3));
    // The engineering frame is hidden outside engineering mode.
    QVERIFY(t.ctl<QGroupBox>("frmError")->isHidden());
}

void AoPanelTest::closingDeactivatesOutputs()
{
    Panel t;
    QCOMPARE(app().PanelOpen[kNode - 1][kCard], shell::kTrue);
    // The count is taken before closing and compared as a difference, so other open panels of this
    // kind wouldn't disturb the test.
    const int16_t open = app().PanelKindCounts[state::Kind4AO][kCard];
    t.f.bench.clear();
    t.p->unload();
    // Closing sends the deactivation and nothing else: the channels' codes, ranges and offsets
    // stay in the module.
    QCOMPARE(t.writes(), QStringList{"set_nl_output_active(Active=0)"});
    QCOMPARE(app().PanelOpen[kNode - 1][kCard], shell::kFalse);
    QCOMPARE(app().PanelKindCounts[state::Kind4AO][kCard], int16_t(open - 1));
    QVERIFY(!t.p->loadedFlag());
}

void AoPanelTest::engineeringModeReadsCounters()
{
    Panel t({}, true);
    QVERIFY(!t.ctl<QGroupBox>("frmError")->isHidden());
    t.f.bench.clear();
    t.tick();
    const QStringList c = t.calls();
    // The pattern is tied to the start and to the bracket because the names overlap: a plain
    // "Tx_error(" would also match pdo_Tx_error and break the check below.
    QVERIFY(!c.filter(QRegularExpression("^pdo_Tx_error\\(")).isEmpty());
    QVERIFY(!c.filter(QRegularExpression("^slave_error\\(")).isEmpty());
    // A W01 card has no bus-channel counters: they are not read.
    QVERIFY(c.filter(QRegularExpression("^(pdo_Channel_error|Tx_error|Rx_error)\\(")).isEmpty());
}

void AoPanelTest::applyDrivesTheWiredInput()
{
    Panel t;
    // The NL-4AI on node 7 reads output channel 0 on its -10 ~ 10 V range.
    auto input = [&t] {
        // The bench's time has to move on before the input is read, so that it reflects the
        // output's latest state.
        t.f.bench.control({"advance", "50ms"});
        int16_t raw = 0;
        cardlib::_RVK_01_get_4ai_data(kCard, 7, 0, 0, &raw);
        // The input code is unsigned: without the cast full scale would read as -1 and the
        // comparison with 65534 would fail.
        return static_cast<uint16_t>(raw);
    };
    // On -10 ~ 10 V, 0 V is the middle code 32768; one code of tolerance covers rounding between
    // output and input.
    QVERIFY(qAbs(input() - 32768) <= 1); // outputs inactive: 0 V
    t.click("btnApply", 0);              // slider 0 on "3: -10 ~ 10V"
    QVERIFY(input() <= 1);
    t.slider(0)->setValue(65535);
    t.click("btnApply", 0);
    QVERIFY(input() >= 65534);
}

// The macro supplies main with a QApplication, which the widgets need. The .moc include below is
// required because a Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(AoPanelTest)
#include "ao_panel_test.moc"
