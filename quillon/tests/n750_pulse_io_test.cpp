// The second card's pulse dialog against the bench: what a load shows and
// sends, the slider (only a user's move counts), the frequency label with
// and without fast mode, the options, the move-ratio and gear boxes with
// their messages, the gear pair across navigation, the wrap, and "Apply to
// other axes of this card".
#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QtTest>

#include "panels/secondcard/n750_pulse_io.h"
#include "state/n750_tables.h"
#include "ui/controls.h"
#include "ui/form_timer.h"
#include "ui/user_slider.h"
#include "window_fixture.h"
#include "window_helpers.h"

using panels::secondcard::N750PulseIo;
using shell::app;

namespace {

// One axis's pulse entries.
struct Pulse {
    // The initialisers stand for an axis nobody has touched: tests compare unused entries with
    // Pulse{}, so they have to match what the tables hold at the start. Note that fast starts at
    // 1, so a test that wants the slow rates must set .fast = 0.
    int16_t outMode = 0, source = 0, inMode = 0, inDir = 0, width = 0, fast = 1;
    double ratio = 1.0;
    int16_t camA = 1, camB = 1;
    // The index runs over all cards, four axes to a card: i = card * 4 + axis. Card 1's axis 2 is
    // therefore entry 6, and card 0's axis 2 is entry 2.
    void storeFor(size_t i) const
    {
        auto &t = state::n750Config();
        t.N750PulseOutMode[i] = outMode;
        t.N750FeedbackSource[i] = source;
        t.N750PulseInMode[i] = inMode;
        t.N750PulseInDir[i] = inDir;
        t.N750PulseOutWidth[i] = width;
        t.N750PulseOutFast[i] = fast;
        t.N750MoveRatio[i] = ratio;
        t.N750CamA[i] = camA;
        t.N750CamB[i] = camB;
    }
    static Pulse of(size_t i)
    {
        const auto &t = state::n750Config();
        // The braces fill the members by position, so this order must follow the declarations
        // above. Most are int16_t, and two swapped entries would still compile.
        return {t.N750PulseOutMode[i], t.N750FeedbackSource[i], t.N750PulseInMode[i],
                t.N750PulseInDir[i],   t.N750PulseOutWidth[i],  t.N750PulseOutFast[i],
                t.N750MoveRatio[i],    t.N750CamA[i],           t.N750CamB[i]};
    }
    // Compares every field, the ratio exactly. That holds for values such as 0.5 and 0.25, which a
    // double stores without rounding.
    bool operator==(const Pulse &) const = default;
};

// Opens the dialog for one card on a fresh window fixture and gives the tests short names for its
// controls. The dialog pointer comes from shell::panels(); nothing here deletes it.
struct PulseDialog {
    WindowFixture f{twoSecondCards()};
    N750PulseIo *p = nullptr;
    int card;

    // The order matters: the cards are searched first, then beforeOpen fills the tables, then the
    // call record is emptied, and only then is the dialog shown. What a test finds in calls()
    // right after construction was therefore sent by the load itself, with the prepared entries
    // already in place.
    explicit PulseDialog(int card = 0, const std::function<void()> &beforeOpen = {}) : card(card)
    {
        f.w->searchCard();
        if (beforeOpen)
            beforeOpen();
        f.bench.clear();
        // The current card is set before the form is fetched and shown, so that the load works on
        // the card the test asked for.
        app().CurrentN750CardNo = static_cast<int16_t>(card);
        p = dynamic_cast<N750PulseIo *>(shell::panels().form("frm_N750_Config_PulseIO", card));
        p->show();
        QCoreApplication::processEvents();
        f.bench.dialogs().entries.clear();
    }
    template <class T> T *ctl(const QString &name) const { return mustHave<T>(p, name); }
    // setText() emits textChanged but not textEdited, and emits nothing when the text stays the
    // same. A test that types the value already shown would therefore exercise nothing.
    void type(const QString &box, const QString &text) { ctl<QLineEdit>(box)->setText(text); }
    QString text(const QString &box) const { return ctl<QLineEdit>(box)->text(); }
    void press(const char *button) { ctl<QPushButton>(button)->click(); }
    QString rate() const { return ctl<QLabel>("Label3")->text(); }
    QSlider *slider() const { return ctl<QSlider>("Slider1"); }
    bool checked(const QString &group, int k) const { return ctl<QRadioButton>(ui::arrayName(group, k))->isChecked(); }
    // Tests compare this list whole, so an extra or doubled call fails them just as a missing one
    // does. Calls dropped by withoutStatus() do not count.
    QStringList calls() const { return withoutStatus(f.bench.calls()); }
    QStringList callsOf(const QString &routine) const { return withoutStatus(f.bench.callsOf(routine)); }
    // The expected text of one gear call. Both halves of the pair are in it, which lets a test
    // tell a whole pair from a mix of two axes' values.
    QString gear(int axis, int a, int b) const
    {
        return QString("_n750_set_gear(CardNo=%1, AxisNo=%2, Numerator=%3, Denominator=%4, Enable=1)")
            .arg(card)
            .arg(axis)
            .arg(a)
            .arg(b);
    }
};

} // namespace

// Needed for the Pulse column in optionsStoreAndSend_data(). The macro specialises a Qt template,
// so it has to stand outside the unnamed namespace and before the first use of the type in a
// column.
Q_DECLARE_METATYPE(Pulse)

class N750PulseIoTest : public QObject {
    Q_OBJECT
  private slots:
    void loadShowsAndSendsAxisZero();
    // Qt Test pairs a slot ending in _data with the test of the same name and runs the test once
    // for each row. The _data slot is not a test itself, and renaming one of the two breaks the
    // pair.
    void fastModeChangesTheRate_data();
    void fastModeChangesTheRate();
    void sliderActsOnlyForTheUser_data();
    void sliderActsOnlyForTheUser();
    void optionsStoreAndSend_data();
    void optionsStoreAndSend();
    void moveRatioBox_data();
    void moveRatioBox();
    void gearBoxes_data();
    void gearBoxes();
    void gearPairKeptAcrossNavigation();
    void navigationWrapsAndShowsEachAxis();
    void applyToOtherAxesCopiesAndSends();
    void accessibleValueLabel();
};

void N750PulseIoTest::loadShowsAndSendsAxisZero()
{
    PulseDialog d(1, [] {
        // Each field differs from its default, so a control left unfilled by the load shows up.
        // Entry 4 is card 1's axis 0, which also catches a load that forgets the card's offset.
        Pulse{.outMode = 5,
              .source = 1,
              .inMode = 2,
              .inDir = 1,
              .width = 31,
              .fast = 0,
              .ratio = 0.5,
              .camA = 3,
              .camB = 2}
            .storeFor(4);
    });
    QCOMPARE(d.text("Text2"), QString("Axis 0"));
    QCOMPARE(d.slider()->value(), 31);
    QCOMPARE(d.slider()->maximum(), 31);
    // The key rows of sliderActsOnlyForTheUser_data() rest on these two steps: a page key moves by
    // 5, an arrow key by 1.
    QCOMPARE(d.slider()->pageStep(), 5);
    QCOMPARE(d.slider()->singleStep(), 1);
    // Without fast mode the label shows 102.4 / (width + 1): 102.4 / 32 = 3.20 for width 31.
    QCOMPARE(d.rate(), QString("3.20KHz"));
    QVERIFY(!d.ctl<QCheckBox>("ckFastMode")->isChecked());
    QVERIFY(d.checked("Option1", 5));
    QVERIFY(d.checked("Option2", 1));
    QVERIFY(d.checked("Option3", 2));
    QVERIFY(d.checked("Option4", 1));
    QCOMPARE(d.text("Text3"), QString("0.5"));
    QCOMPARE(d.text("Text4"), QString("3"));
    QCOMPARE(d.text("Text5"), QString("2"));
    QCOMPARE(d.p->timer()->interval(), 10);
    QVERIFY(d.p->timer()->isEnabled());
    // The shown settings went to the card; the gear pair once, whole.
    const QStringList sent = d.calls();
    for (const QString &c : {QString("_n750_set_pls_outfastmode(CardNo=1, AxisNo=0, Fast=0)"),
                             QString("_n750_set_pls_outwidth(CardNo=1, AxisNo=0, Width=31)"),
                             QString("_n750_set_pls_outmode(CardNo=1, AxisNo=0, Mode=5)"),
                             QString("_n750_set_move_ratio(CardNo=1, AxisNo=0, Ratio=0.5)")})
        QVERIFY2(sent.contains(c), qPrintable(c));
    // The two gear boxes are filled one after the other, so a careless load could send 3 with the
    // old denominator first. Comparing the whole list rules out such a mixed call, and the next
    // check shows that the stored denominator was not overwritten on the way.
    QCOMPARE(d.callsOf("_n750_set_gear"), QStringList{d.gear(0, 3, 2)});
    QCOMPARE(Pulse::of(4).camB, 2);
    QVERIFY(d.f.bench.messages().isEmpty());
}

void N750PulseIoTest::fastModeChangesTheRate_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("fastBefore");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // The row names say what the click does, so "ticked" starts with fast mode off. With fast mode
    // on, the rate starts from 1638.38 instead of 102.40: width 31 gives 1638.38 / 32 = 51.20 and
    // width 1 gives 1638.38 / 2 = 819.19.
    QTest::newRow("width 31, ticked") << 31 << false << "3.20KHz"
                                      << "51.20KHz";
    QTest::newRow("width 0, unticked") << 0 << true << "1638.38KHz"
                                       << "102.40KHz";
    QTest::newRow("width 1, ticked") << 1 << false << "51.20KHz"
                                     << "819.19KHz";
}

void N750PulseIoTest::fastModeChangesTheRate()
{
    QFETCH(int, width);
    QFETCH(bool, fastBefore);
    QFETCH(QString, before);
    QFETCH(QString, after);
    PulseDialog d(
        0, [&] { Pulse{.width = static_cast<int16_t>(width), .fast = static_cast<int16_t>(fastBefore)}.storeFor(0); });
    QCOMPARE(d.rate(), before);
    d.f.bench.clear();
    d.ctl<QCheckBox>("ckFastMode")->click();
    QCOMPARE(d.rate(), after);
    const QString w = QString::number(width), fast = fastBefore ? "0" : "1";
    // One click sends two calls, the mode first and then the unchanged width. The list comparison
    // fixes that order as well.
    QCOMPARE(d.calls(), (QStringList{"_n750_set_pls_outfastmode(CardNo=0, AxisNo=0, Fast=" + fast + ")",
                                     "_n750_set_pls_outwidth(CardNo=0, AxisNo=0, Width=" + w + ")"}));
    QCOMPARE(state::n750Config().N750PulseOutFast[0], fastBefore ? 0 : 1);
}

// Slider rows that are not keys.
constexpr int kAccessibilitySet = -1, kWheel = -2;

void N750PulseIoTest::sliderActsOnlyForTheUser_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("rate");
    // All rows start from 10, the position the test shows by code. Page Up gives 15 and 102.4 / 16
    // = 6.40; Right gives 11 and 102.4 / 12 = 8.53. The wheel row expects one notch to be three
    // single steps, 10 + 3 = 13.
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 15 << "6.40KHz";
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 5 << "17.07KHz";
    QTest::newRow("Right") << int(Qt::Key_Right) << 11 << "8.53KHz";
    QTest::newRow("Up") << int(Qt::Key_Up) << 11 << "8.53KHz";
    QTest::newRow("Left") << int(Qt::Key_Left) << 9 << "10.24KHz";
    QTest::newRow("Down") << int(Qt::Key_Down) << 9 << "10.24KHz";
    QTest::newRow("Home") << int(Qt::Key_Home) << 0 << "102.40KHz";
    QTest::newRow("End") << int(Qt::Key_End) << 31 << "3.20KHz";
    QTest::newRow("accessibility tool") << kAccessibilitySet << 20 << "4.88KHz";
    QTest::newRow("mouse wheel") << kWheel << 13 << "7.31KHz";
}

void N750PulseIoTest::sliderActsOnlyForTheUser()
{
    QFETCH(int, key);
    QFETCH(int, value);
    QFETCH(QString, rate);
    PulseDialog d(0, [] { Pulse{.width = 2, .fast = 0}.storeFor(0); });
    d.f.bench.clear();
    // A value shown by code is not the user's: nothing stored, shown or sent.
    static_cast<ui::UserSlider *>(d.slider())->showValue(10);
    QCOMPARE(d.rate(), QString("34.13KHz"));
    QCOMPARE(state::n750Config().N750PulseOutWidth[0], 2);
    QVERIFY(d.calls().isEmpty());

    // Every way a user (or the tool acting for them) moves it is.
    if (key == kAccessibilitySet) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(d.slider());
        QVERIFY(a && a->valueInterface());
        // This sets the value through Qt's accessibility interface, with no key or mouse event
        // involved. The dialog has to count it as a user's move all the same.
        a->valueInterface()->setCurrentValue(value);
    } else if (key == kWheel) {
        // An angle delta of 120 is one notch of an ordinary wheel. sendEvent() delivers it at
        // once, so the checks below need no event loop.
        QWheelEvent wheel(QPointF(5, 5), d.slider()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(d.slider(), &wheel);
    } else {
        QTest::keyClick(d.slider(), Qt::Key(key));
    }
    QCOMPARE(d.slider()->value(), value);
    QCOMPARE(d.rate(), rate);
    QCOMPARE(state::n750Config().N750PulseOutWidth[0], value);
    QCOMPARE(d.calls(),
             QStringList{"_n750_set_pls_outwidth(CardNo=0, AxisNo=0, Width=" + QString::number(value) + ")"});

    // A click that puts the handle where it points (the middle button) is sent once, on release.
    static_cast<ui::UserSlider *>(d.slider())->showValue(0);
    d.f.bench.clear();
    // The click lands three pixels from the right edge. The exact value there depends on the style
    // and the slider's width, so the checks compare with the slider's own value and ask only that
    // it is above 0.
    QTest::mouseClick(d.slider(), Qt::MiddleButton, {}, QPoint(d.slider()->width() - 3, d.slider()->height() / 2));
    QVERIFY(d.slider()->value() > 0);
    QCOMPARE(state::n750Config().N750PulseOutWidth[0], d.slider()->value());
    QCOMPARE(d.calls(), QStringList{"_n750_set_pls_outwidth(CardNo=0, AxisNo=0, Width=" +
                                    QString::number(d.slider()->value()) + ")"});
}

void N750PulseIoTest::optionsStoreAndSend_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("call");
    QTest::addColumn<Pulse>("stored");
    QTest::newRow("output mode") << "Option1_6"
                                 << "_n750_set_pls_outmode(CardNo=1, AxisNo=2, Mode=6)"
                                 << Pulse{.outMode = 6, .inDir = 1};
    QTest::newRow("feedback source") << "Option2_1"
                                     << "_n750_set_feedback_src(CardNo=1, AxisNo=2, Source=1)"
                                     << Pulse{.source = 1, .inDir = 1};
    // Mode and direction share one card call. The row clicks only the mode, and Dir=1 must come
    // from the direction already stored for the axis; the "direction" row shows the reverse, with
    // Mode=0 carried along.
    QTest::newRow("input mode") << "Option3_2"
                                << "_n750_set_pls_iptmode(CardNo=1, AxisNo=2, Mode=2, Dir=1)"
                                << Pulse{.inMode = 2, .inDir = 1};
    QTest::newRow("direction") << "Option4_0"
                               << "_n750_set_pls_iptmode(CardNo=1, AxisNo=2, Mode=0, Dir=0)" << Pulse{};
}

void N750PulseIoTest::optionsStoreAndSend()
{
    QFETCH(QString, option);
    QFETCH(QString, call);
    QFETCH(Pulse, stored);
    // Direction starts at 1 so that clicking Option4_0 is a real change. Entry 6 is card 1's axis
    // 2, reached below by two steps up from axis 0.
    PulseDialog d(1, [] { Pulse{.inDir = 1}.storeFor(6); });
    d.press("Command5");
    d.press("Command5");
    QCOMPARE(d.p->axis(), 2);
    // Stepping through the axes sends calls of its own, so the record is emptied before the click
    // under test.
    d.f.bench.clear();
    d.ctl<QRadioButton>(option)->click();
    QCOMPARE(d.calls(), QStringList{call});
    QVERIFY(Pulse::of(6) == stored);
    QVERIFY(Pulse::of(2) == Pulse{}); // card 0's axis 2 stays
}

void N750PulseIoTest::moveRatioBox_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("stored");
    QTest::newRow("0.5 is taken") << "0.5"
                                  << "" << 0.5;
    // An empty message column means the text is accepted. A lone minus draws the same message as
    // zero, while letters and an empty box draw the one about a float. Refused rows expect 1.0,
    // the ratio stored before typing.
    QTest::newRow("a lone minus") << "-"
                                  << "Move Ratio must be grater than '0' " << 1.0;
    QTest::newRow("zero") << "0"
                          << "Move Ratio must be grater than '0' " << 1.0;
    QTest::newRow("negative") << "-0.5"
                              << "Move Ratio must be grater than '0' " << 1.0;
    QTest::newRow("just above zero") << "0.001"
                                     << "" << 0.001;
    QTest::newRow("not a number") << "abc"
                                  << "Float Number required " << 1.0;
    QTest::newRow("empty") << ""
                           << "Float Number required " << 1.0;
}

void N750PulseIoTest::moveRatioBox()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(double, stored);
    PulseDialog d;
    d.f.bench.clear();
    d.type("Text3", typed);
    QCOMPARE(d.f.bench.messages(), message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(state::n750Config().N750MoveRatio[0], stored);
    // The ratio is expected in the call just as it was typed, so an accepted row must use the form
    // the call record prints, such as 0.5 and not 0.50.
    QCOMPARE(d.calls(), message.isEmpty() ? QStringList{"_n750_set_move_ratio(CardNo=0, AxisNo=0, Ratio=" + typed + ")"}
                                          : QStringList{});
}

void N750PulseIoTest::gearBoxes_data()
{
    QTest::addColumn<QStringList>("typed"); // box, text, box, text, ...
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QList<int>>("pair");
    const QString num = "Numerator must be grater than '0' ", den = "Denominator must be grater than '0' ",
                  integer = "Integer Number required ";
    QTest::newRow("numerator 3") << QStringList{"Text4", "3"} << QStringList{} << QList<int>{3, 1};
    // A tie goes to the even neighbour, so 2.5 is stored as 2, not 3.
    QTest::newRow("denominator 2.5 rounds to even") << QStringList{"Text5", "2.5"} << QStringList{} << QList<int>{1, 2};
    QTest::newRow("numerator 0") << QStringList{"Text4", "0"} << QStringList{num} << QList<int>{1, 1};
    // Letters alone get the "greater than 0" message, but a text that begins with a digit, like
    // 7x, gets the one about an integer. 40000 gets it too, because an int16_t ends at 32767.
    QTest::newRow("numerator abc") << QStringList{"Text4", "abc"} << QStringList{num} << QList<int>{1, 1};
    QTest::newRow("denominator -3") << QStringList{"Text5", "-3"} << QStringList{den} << QList<int>{1, 1};
    QTest::newRow("beyond 16 bits") << QStringList{"Text4", "40000"} << QStringList{integer} << QList<int>{1, 1};
    QTest::newRow("number then letters") << QStringList{"Text5", "7x"} << QStringList{integer} << QList<int>{1, 1};
    // The denominator box still shows the "0" it refused: no numerator makes a pair with it.
    QTest::newRow("numerator over a refused denominator")
        << QStringList{"Text5", "0", "Text4", "3"} << QStringList{den, den} << QList<int>{1, 1};
}

void N750PulseIoTest::gearBoxes()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, messages);
    QFETCH(QList<int>, pair);
    PulseDialog d;
    d.f.bench.clear();
    // The list is read in steps of two, box name and then text, so a row can fill several boxes in
    // a chosen order.
    for (int k = 0; k + 1 < typed.size(); k += 2)
        d.type(typed[k], typed[k + 1]);
    QCOMPARE(d.f.bench.messages(), messages);
    QCOMPARE((QList<int>{state::n750Config().N750CamA[0], state::n750Config().N750CamB[0]}), pair);
    // A single box that is accepted sends the whole pair, with the other half taken as it stands:
    // typing 3 over 1/1 sends 3/1.
    QCOMPARE(d.calls(), messages.isEmpty() ? QStringList{d.gear(0, pair[0], pair[1])} : QStringList{});
}

void N750PulseIoTest::gearPairKeptAcrossNavigation()
{
    PulseDialog d(0, [] {
        // Neighbouring axes hold pairs that differ in both halves. A mix made while the boxes are
        // refilled, such as 5/2, would then appear in the calls or in the tables.
        Pulse{.camA = 3, .camB = 2}.storeFor(0);
        Pulse{.camA = 5, .camB = 4}.storeFor(1);
    });
    d.f.bench.clear();
    d.press("Command5");
    QCOMPARE(d.text("Text4"), QString("5"));
    QCOMPARE(d.text("Text5"), QString("4"));
    d.press("Command5"); // axis 2 holds 1/1
    d.press("Command4");
    d.press("Command4");
    QCOMPARE(d.text("Text4"), QString("3"));
    QCOMPARE(d.text("Text5"), QString("2"));
    // The path is 0, 1, 2, 1, 0, with one call for each axis reached and none for a half-filled
    // pair.
    QCOMPARE(d.callsOf("_n750_set_gear"),
             (QStringList{d.gear(1, 5, 4), d.gear(2, 1, 1), d.gear(1, 5, 4), d.gear(0, 3, 2)}));
    const auto &t = state::n750Config();
    QCOMPARE((QList<int>{t.N750CamA[0], t.N750CamB[0], t.N750CamA[1], t.N750CamB[1], t.N750CamA[2], t.N750CamB[2]}),
             (QList<int>{3, 2, 5, 4, 1, 1}));
    // The same pair on the next axis sends nothing again.
    d.f.bench.clear();
    Pulse{.camA = 3, .camB = 2}.storeFor(3);
    // One step down from axis 0 wraps to axis 3, whose pair was just made equal to the 3 and 2 the
    // boxes already show.
    d.press("Command4");
    QCOMPARE(d.callsOf("_n750_set_gear"), QStringList{});
    QVERIFY(d.f.bench.messages().isEmpty());
}

void N750PulseIoTest::navigationWrapsAndShowsEachAxis()
{
    // On card 0 the table index equals the axis number. Axis 3 gets values unlike the defaults, so
    // the later return to axis 0 proves that the slider and options are refilled and not left
    // over.
    PulseDialog d(0, [] { Pulse{.outMode = 7, .width = 9}.storeFor(3); });
    d.press("Command4"); // from 0 down to 3
    QCOMPARE(d.p->axis(), 3);
    QCOMPARE(d.text("Text2"), QString("Axis 3"));
    QCOMPARE(d.slider()->value(), 9);
    QVERIFY(d.checked("Option1", 7));
    d.press("Command5"); // from 3 up to 0
    QCOMPARE(d.p->axis(), 0);
    QCOMPARE(d.text("Text2"), QString("Axis 0"));
    QCOMPARE(d.slider()->value(), 0);
    QVERIFY(d.checked("Option1", 0));
    // The timer keeps the axis text.
    d.type("Text2", "x");
    // fire() runs the tick directly, so the check does not depend on the 10 ms interval passing.
    d.p->timer()->fire();
    QCOMPARE(d.text("Text2"), QString("Axis 0"));
}

void N750PulseIoTest::applyToOtherAxesCopiesAndSends()
{
    // No field has its default value, so one that is not copied to another axis makes the
    // comparison fail.
    const Pulse mine{
        .outMode = 4, .source = 1, .inMode = 2, .inDir = 1, .width = 7, .fast = 0, .ratio = 0.25, .camA = 3, .camB = 2};
    PulseDialog d(1, [&] { mine.storeFor(5); });
    d.press("Command5");
    d.f.bench.clear();
    d.press("Command6");
    // Entries 4 to 7 are card 1's four axes. The source is axis 1, entry 5, so the copy has to go
    // both below and above it.
    for (size_t i = 4; i < 8; ++i)
        QVERIFY2(Pulse::of(i) == mine, qPrintable(QString::number(i)));
    QVERIFY(Pulse::of(0) == Pulse{}); // card 0 stays
    const QStringList sent = d.calls();
    // Eight calls for each of four axes, the source axis included. A wrong count ends the test
    // here, before the indexing below could run past the list.
    QCOMPARE(sent.size(), 4 * 8);
    // Axis 0: its own direction goes with the first input-mode call, the copied one with the second.
    QCOMPARE(sent.mid(0, 8), (QStringList{"_n750_set_pls_outmode(CardNo=1, AxisNo=0, Mode=4)",
                                          "_n750_set_feedback_src(CardNo=1, AxisNo=0, Source=1)",
                                          "_n750_set_pls_iptmode(CardNo=1, AxisNo=0, Mode=2, Dir=0)",
                                          "_n750_set_pls_iptmode(CardNo=1, AxisNo=0, Mode=2, Dir=1)",
                                          "_n750_set_move_ratio(CardNo=1, AxisNo=0, Ratio=0.25)",
                                          "_n750_set_pls_outwidth(CardNo=1, AxisNo=0, Width=7)",
                                          "_n750_set_pls_outfastmode(CardNo=1, AxisNo=0, Fast=0)",
                                          "_n750_set_electronic_cam(CardNo=1, AxisNo=0, CamA=3, CamB=2, Enable=1)"}));
    for (int j = 0; j < 4; ++j) {
        // Axis j's block starts at j * 8: its first call sets the output mode and its eighth, at j
        // * 8 + 7, the gear pair.
        QCOMPARE(sent[j * 8], QString("_n750_set_pls_outmode(CardNo=1, AxisNo=%1, Mode=4)").arg(j));
        QCOMPARE(sent[j * 8 + 7],
                 QString("_n750_set_electronic_cam(CardNo=1, AxisNo=%1, CamA=3, CamB=2, Enable=1)").arg(j));
    }
    // Place 2 in axis 1's block is its first input-mode call. As the source, axis 1 already had
    // direction 1, so this call carries Dir=1 where axis 0's carried Dir=0.
    QCOMPARE(sent[8 + 2], QString("_n750_set_pls_iptmode(CardNo=1, AxisNo=1, Mode=2, Dir=1)")); // axis 1's own
}

void N750PulseIoTest::accessibleValueLabel()
{
    PulseDialog d(0, [] { Pulse{.width = 31, .fast = 1}.storeFor(0); });
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(d.ctl<QWidget>("Label3"));
    QCOMPARE(i->text(QAccessible::Name), QString("Label3"));
    QVERIFY(i->textInterface());
    // The accessible name stays the control's name, so a tool can find the label whatever it
    // shows, and the rate itself is read through the text interface. Here it is 1638.38 / 32 =
    // 51.20.
    QCOMPARE(i->textInterface()->text(0, i->textInterface()->characterCount()), QString("51.20KHz"));
    QAccessibleInterface *b = QAccessible::queryAccessibleInterface(d.ctl<QWidget>("ckFastMode"));
    QCOMPARE(b->text(QAccessible::Name), QString("FastMode"));
    QCOMPARE(b->text(QAccessible::Description), QString("ckFastMode"));
}

QTEST_MAIN(N750PulseIoTest)
#include "n750_pulse_io_test.moc"
