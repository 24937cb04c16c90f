/*
 * Creates the registered windows once, up front, and then hands out pointers to them by kind, card
 * and index. The constructor walks kPanelTable; an entry's scope fixes how many instances its
 * factory makes and which card and index each one gets. form() turns a card and index back into a
 * position in that list, and the other lookups read the same tables. A global pointer leads
 * panels() and the finder given to ui::Form to the live Panels object. Some factories also give a
 * window the address of a flag or counter in the app state, the same flags that the menu checks
 * read.
 */
#include "panels.h"

#include "error_list_form.h"
#include "panels/modules/ai_panel.h"
#include "panels/modules/ao_panel.h"
#include "panels/modules/dio_panel.h"
#include "panels/modules/ext_form.h"
#include "panels/modules/hx_panel.h"
#include "panels/modules/hx_node_calc.h"
#include "panels/modules/q_panel.h"
#include "panels/dio/tallix_interrupt_panel.h"
#include "panels/dio/tallix_mpg_panel.h"
#include "panels/dio/tallix_panel.h"
#include "panels/plain_form.h"
#include "panels/secondcard/n750_compare.h"
#include "panels/secondcard/n750_display.h"
#include "panels/secondcard/n750_interface_io.h"
#include "panels/secondcard/n750_interrupt_dialog.h"
#include "panels/secondcard/n750_pulse_io.h"
#include "panels/servo/servo_panel.h"
#include "tools/api_trace/api_trace_form.h"
#include "tools/devices/device_compare_form.h"
#include "tools/devices/slave_info_dialog.h"

namespace shell {

using panels::CountedForm;
using panels::PlainForm;

namespace {

// The live registry, set by the constructor and cleared by the destructor. It is not owned here.
Panels *gPanels = nullptr;

// Factories of the windows whose content is still a placeholder.
template <PanelKind K> FormPtr nodeOf(const QString &kind, int card, int node)
{
    // The kind of panel is a template argument, so each instantiation has the common factory
    // signature and fits into a table row.
    return std::make_unique<NodePanel>(kind, card, node, K);
}
FormPtr servoOf(const QString &, int card, int node)
{
    return std::make_unique<panels::servo::ServoPanel>(card, node);
}
FormPtr dioOf(const QString &, int card, int node)
{
    return std::make_unique<panels::modules::DioPanel>(card, node);
}
template <bool Wide> FormPtr qOf(const QString &, int card, int node)
{
    // One class serves both sizes: the frm32Q row passes false for Wide and the frm64Q row passes
    // true.
    return std::make_unique<panels::modules::QPanel>(Wide, card, node);
}
FormPtr extOf(const QString &, int, int)
{
    // One instance exists for the whole program, so the card and index, both -1 for this scope,
    // are dropped.
    return std::make_unique<panels::modules::ExtForm>();
}
FormPtr hxPanelOf(const QString &, int card, int node)
{
    return std::make_unique<panels::modules::HxPanel>(card, node);
}
FormPtr hxCalcOf(const QString &, int, int)
{
    return std::make_unique<panels::modules::HxNodeCalcForm>();
}
FormPtr driverSettingOf(const QString &kind, int card, int node)
{
    // The flag is a member pointer into AppState and the same one for each instance, so driver
    // setting windows of all cards and nodes share a single flag.
    return std::make_unique<NodePanel>(kind, card, node, KindServo, &AppState::DriverSettingOpen);
}
FormPtr multiAxisOf(const QString &kind, int card, int i)
{
    // The six windows of a card receive the address of the same MultiAxisOpen element, so that
    // element stands for the card as a whole and not for one window. The card indexes the array
    // directly and must be below its size; the constructor passes 0 to kMaxCards - 1.
    return std::make_unique<CountedForm>(kind, "Servo Multi Axis", card, i,
                                         &app().MultiAxisOpen[static_cast<size_t>(card)]);
}
FormPtr fifoCounterOf(const QString &kind, int card, int)
{
    // The scope has one window per card, so the index is given as -1 and the counter is chosen by
    // card alone.
    return std::make_unique<CountedForm>(kind, "FIFO Counter", card, -1,
                                         &app().FifoCounterOpen[static_cast<size_t>(card)]);
}
FormPtr canOpenOf(const QString &kind, int card, int)
{
    return std::make_unique<CountedForm>(kind, "CANopen", card, -1, &app().CanOpenOpen[static_cast<size_t>(card)]);
}
template <const char *Caption> FormPtr cardOf(const QString &kind, int card, int)
{
    return std::make_unique<PlainForm>(kind, Caption, card);
}
template <class P> FormPtr dioCardOf(const QString &, int card, int)
{
    // P is the concrete panel class, which needs a constructor taking just the card. The three
    // TALLIX rows differ only in this argument.
    return std::make_unique<P>(card);
}
FormPtr deviceCompareOf(const QString &, int, int)
{
    return std::make_unique<tools::DeviceCompareForm>();
}
FormPtr slaveInfoOf(const QString &, int, int)
{
    return std::make_unique<tools::SlaveInfoDialog>();
}
FormPtr n750DisplayOf(const QString &, int card, int)
{
    return std::make_unique<panels::secondcard::N750Display>(card);
}
template <class P> FormPtr secondCardOf(const QString &, int card, int)
{
    return std::make_unique<P>(card);
}
FormPtr n750CompareOf(const QString &, int, int)
{
    return std::make_unique<panels::secondcard::N750Compare>();
}
FormPtr apiTraceOf(const QString &, int, int)
{
    return std::make_unique<tools::ApiTraceForm>();
}
// The captions of the single windows that are still placeholders, and the
// single-instance flag a window clears when it unloads.
struct SingleWindow {
    // Must match the kind in kPanelTable exactly, since singleOf() finds the caption by comparing
    // the two.
    const char *kind;
    const char *caption;
    // nullptr for a window that no flag tracks. Where a menu item sets a flag for its window, the
    // same flag has to stand here, or the item would stay refused after the window is closed.
    int16_t AppState::*flag;
};
const SingleWindow kSingleWindows[] = {
    {"frmAbout", "About", nullptr},
    {"frm_compare", "Compare", &AppState::CompareWindowOpen},
    {"frm_AxisPic", "AxisData", &AppState::PlotWindowOpen},
    {"frm_AxisPic2", "AxisData", nullptr},
    {"frm_AxisGroup", "AxisGroup", &AppState::GroupWindowOpen},
    {"frm_T2FCC", "T2F Capture & Compare", nullptr},
    {"frm_RlineTest", "RLine Test", nullptr},
    {"frm_NodeSpy", "NodeSpy", nullptr},
    {"fr_K02_Handwheel", "K02/W02 HandWheel", nullptr},
    {"frm_K02_GPIO", "frm_K02/W02_GPIO", nullptr},
    {"frm_L02_Compare", "L02_Compare", nullptr},
    {"frm_GPIO", "GPIO", nullptr},
    {"frm_MRAM", "MRAM ( Only QC7/QB7 )", nullptr},
    {"frm_QB7_E10G_10_GPIO", "QB7_E10G_10_GPIO", nullptr},
    {"frm_QB7_E12G_15_GPIO", "QB7_E12G_15_GPIO", nullptr},
    {"fr_QB7_H10G_10_Handwheel", "QB7-H10G-10", nullptr},
    {"fr_QB7_H10G_15_Handwheel", "QB7-H10G-15", nullptr},
    {"frm_N750_AxisPic", "PCI-N750_Position_Curve", nullptr},
    {"frm_N750_AxisPic2", "PCI-N750_Speed_Curve", nullptr},
    {"frm_fifomode", "frm_fifomode", &AppState::PlotWindowOpen},
    {"fr_int", "Interrupt Factor", nullptr},
};

FormPtr singleOf(const QString &kind, int, int)
{
    // Linear search by kind; it runs once for each such window, while the registry is being built.
    for (const SingleWindow &w : kSingleWindows) {
        if (kind != QLatin1String(w.kind))
            continue;
        // The member pointer is resolved to an address in the app state here. The form clears the
        // flag through that address when it unloads, so the app state must outlive the windows.
        if (w.flag)
            return std::make_unique<panels::FlaggedForm>(kind, w.caption, &(app().*w.flag));
        return std::make_unique<PlainForm>(kind, w.caption);
    }
    // A kind with no row above still gets a window, with its own name as the caption.
    // frmParaTableAlpha and frm_QD7_Maindisplay take this way.
    return std::make_unique<PlainForm>(kind, kind);
}

// The registry: one line per window kind. A window class replaces its
// placeholder factory here.
const PanelEntry kPanelTable[] = {
    {"frmServo", Scope::Node, servoOf},
    {"frm_V_R", Scope::Node, nodeOf<KindVR>},
    {"frm_RVK_QOLT_Card", Scope::Node, nodeOf<KindQolt>},
    {"frmDriverSetting", Scope::Node, driverSettingOf},
    {"frmDio", Scope::Node, dioOf},
    {"frm4PX", Scope::Node, nodeOf<Kind4PX>},
    {"frm4AI", Scope::Node, panels::modules::AiPanel::make},
    {"frm4AO", Scope::Node,
     [](const QString &, int card, int node) -> FormPtr {
         // The explicit return type converts the unique_ptr to AoPanel into the FormPtr that the
         // other factories return.
         return std::make_unique<panels::modules::AoPanel>(card, node);
     }},
    {"frm32Q", Scope::Node, qOf<false>},
    {"frm64Q", Scope::Node, qOf<true>},
    {"frmHXIO", Scope::Node, hxPanelOf},
    {"frmServo2", Scope::MultiAxis, multiAxisOf},
    {"frm_FIFOCnt", Scope::MotionCard, fifoCounterOf},
    {"fr_CanOpen", Scope::MotionCard, canOpenOf},
    {"frm_N750_Maindisplay", Scope::SecondCard, n750DisplayOf},
    {"frm_N750_Config_InterfaceIO", Scope::SecondCard, secondCardOf<panels::secondcard::N750InterfaceIo>},
    {"frm_N750_Config_PulseIO", Scope::SecondCard, secondCardOf<panels::secondcard::N750PulseIo>},
    {"frm_N750_Config_Interrupt", Scope::SecondCard, secondCardOf<panels::secondcard::N750InterruptDialog>},
    {"frm_TALLIX", Scope::DioCard, dioCardOf<panels::dio::TallixPanel>},
    {"frm_TALLIX_Interrupt", Scope::DioCard, dioCardOf<panels::dio::TallixInterruptPanel>},
    {"frm_TALLIX_MPG", Scope::DioCard, dioCardOf<panels::dio::TallixMpgPanel>},
    {"frmParaTableAlpha", Scope::Single, singleOf},
    {"frmAbout", Scope::Single, singleOf},
    {"frm_compare", Scope::Single, singleOf},
    {"frm_AxisPic", Scope::Single, singleOf},
    {"frm_AxisPic2", Scope::Single, singleOf},
    {"frm_AxisGroup", Scope::Single, singleOf},
    {"frm_T2FCC", Scope::Single, singleOf},
    {"frm_RlineTest", Scope::Single, singleOf},
    {"frm_device_compare", Scope::Single, deviceCompareOf},
    {"frm_NodeSpy", Scope::Single, singleOf},
    {"fr_K02_Handwheel", Scope::Single, singleOf},
    {"frm_K02_GPIO", Scope::Single, singleOf},
    {"frm_L02_Compare", Scope::Single, singleOf},
    {"frm_GPIO", Scope::Single, singleOf},
    {"frm_MRAM", Scope::Single, singleOf},
    {"frm_QB7_E10G_10_GPIO", Scope::Single, singleOf},
    {"frm_QB7_E12G_15_GPIO", Scope::Single, singleOf},
    {"frm_QD7_Maindisplay", Scope::Single, singleOf},
    {"fr_QB7_H10G_10_Handwheel", Scope::Single, singleOf},
    {"fr_QB7_H10G_15_Handwheel", Scope::Single, singleOf},
    {"frm_N750_Cmp_function", Scope::Single, n750CompareOf},
    {"frm_N750_AxisPic", Scope::Single, singleOf},
    {"frm_N750_AxisPic2", Scope::Single, singleOf},
    {"frmExt", Scope::Single, extOf},
    {"frm_ApiTrace", Scope::Single, apiTraceOf},
    {"frm_fifomode", Scope::Single, singleOf},
    {"fr_int", Scope::Single, singleOf},
    {"fr_HXNodeCalculate", Scope::Single, hxCalcOf},
    {"frmdefIDDlg", Scope::Single, slaveInfoOf},
};

// Instances of a scope, and the number of (card, index) as the scope numbers them.
int countOf(Scope s)
{
    // Each result has to equal the number of cards times perCard() for the same scope, because the
    // constructor and form() both rely on full rows. A scope added without a case here would get a
    // single instance.
    switch (s) {
    case Scope::Node:
        return kMaxCards * kNodes;
    case Scope::MultiAxis:
        return kMaxCards * 6;
    case Scope::MotionCard:
        return kMaxCards;
    case Scope::SecondCard:
        return kSecondCards;
    case Scope::DioCard:
        return kDioCards;
    case Scope::Single:
        break;
    }
    return 1;
}

int perCard(Scope s)
{
    // Width of one card's row in the flat list. Scopes with one window per card, and single
    // windows, have a width of 1.
    return s == Scope::Node ? kNodes : s == Scope::MultiAxis ? 6 : 1;
}

} // namespace

Panels &panels()
{
    // Dereferences the pointer unchecked, so it may be called only while a Panels object exists.
    return *gPanels;
}

// The null entry ends the list, so it can be walked without a count. Of the single windows,
// frmExt, frm_ApiTrace, frm_fifomode, fr_int, fr_HXNodeCalculate and frmdefIDDlg are not in it.
const char *const kResetSingles[] = {"frmParaTableAlpha",
                                     "frmAbout",
                                     "frm_compare",
                                     "frm_AxisPic",
                                     "frm_AxisPic2",
                                     "frm_AxisGroup",
                                     "frm_T2FCC",
                                     "frm_RlineTest",
                                     "frm_device_compare",
                                     "frm_NodeSpy",
                                     "fr_K02_Handwheel",
                                     "frm_K02_GPIO",
                                     "frm_L02_Compare",
                                     "frm_GPIO",
                                     "frm_MRAM",
                                     "frm_QB7_E10G_10_GPIO",
                                     "frm_QB7_E12G_15_GPIO",
                                     "frm_QD7_Maindisplay",
                                     "fr_QB7_H10G_10_Handwheel",
                                     "fr_QB7_H10G_15_Handwheel",
                                     "frm_N750_Cmp_function",
                                     "frm_N750_AxisPic",
                                     "frm_N750_AxisPic2",
                                     nullptr};

// Registers itself first and then fills the tables, so a lookup made while windows are still being
// created finds just those made so far. The app state must be usable by now, as several factories
// take addresses inside it.
Panels::Panels()
{
    gPanels = this;
    // The lambda captures nothing and goes through gPanels on each call, so it holds no pointer to
    // a particular registry and answers nullptr when there is none.
    ui::Form::setFinder([](const QString &kind, int card, int index) -> ui::Form * {
        return gPanels ? gPanels->form(kind, card, index) : nullptr;
    });
    for (const PanelEntry &e : kPanelTable) {
        // Creates the table on first use of the kind. Each kind may have only one row in
        // kPanelTable: a second would append its forms to the same list and replace the scope,
        // which upsets the numbering.
        Table &t = tables_[QString::fromLatin1(e.kind)];
        t.scope = e.scope;
        const int n = countOf(e.scope), per = perCard(e.scope);
        const QString kind = QString::fromLatin1(e.kind);
        t.forms.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            if (e.scope == Scope::Single)
                t.forms.push_back(e.make(kind, -1, -1));
            else
                t.forms.push_back(e.make(kind, i / per, per > 1 ? i % per : -1));
        }
    }
    errors = std::make_unique<ErrorListForm>(false);
    n750Errors = std::make_unique<ErrorListForm>(true);
}

Panels::~Panels()
{
    // Only the registry that is currently registered withdraws itself; one built later keeps its
    // place. This happens before the members are destroyed, so a window looking up another during
    // its own destruction gets nullptr and not a form already gone.
    if (gPanels == this) {
        gPanels = nullptr;
        ui::Form::setFinder(nullptr);
    }
}

ui::Form *Panels::form(const QString &kind, int card, int index) const
{
    auto it = tables_.find(kind);
    if (it == tables_.end())
        return nullptr;
    const int per = perCard(it->second.scope);
    // The index needs its own upper limit: with six per card, card 0 and index 7 would otherwise
    // land on position 7, which is card 1, index 1. Single windows are asked for as card 0, index
    // 0, since negative values are refused.
    if (card < 0 || index < 0 || index >= per)
        return nullptr;
    const size_t i = static_cast<size_t>(card * per + index);
    // Also catches a card number that is too high, because rows are complete and such a card
    // always lands past the end. The caller gets a plain pointer; the table keeps ownership.
    return i < it->second.forms.size() ? it->second.forms[i].get() : nullptr;
}

NodePanel *Panels::node(const QString &kind, int card, int nodeIndex) const
{
    // Gives nullptr both when no such form exists and when the form is not a NodePanel, so callers
    // have to test the result.
    return dynamic_cast<NodePanel *>(form(kind, card, nodeIndex));
}

const std::vector<FormPtr> &Panels::all(const QString &kind) const
{
    // Lets an unknown kind return a reference to a lasting empty list, which callers can loop over
    // without a test.
    static const std::vector<FormPtr> none;
    auto it = tables_.find(kind);
    return it == tables_.end() ? none : it->second.forms;
}

void Panels::unloadAll(const QString &kind) const
{
    // Unloads only the forms that are loaded and leaves every object in the table, so pointers
    // handed out earlier stay valid and the window can be shown again.
    for (const FormPtr &f : all(kind))
        if (f->isLoaded())
            f->unload();
}

} // namespace shell
