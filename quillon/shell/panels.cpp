#include "panels.h"

#include <QLabel>
#include <QVBoxLayout>

#include "error_list_form.h"

namespace shell {

namespace {
Panels *gPanels = nullptr;
}

Panels &panels()
{
    return *gPanels;
}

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

NodePanel::NodePanel(const QString &kind, int card, int nodeIndex, PanelKind counter,
                     NodeByCard<int16_t> AppState::*openFlags)
    : ui::Form(kind, kind, card, nodeIndex), counter_(counter), openFlags_(openFlags)
{
}

void NodePanel::build(QWidget *root)
{
    root->setMinimumSize(420, 160);
    auto *l = new QVBoxLayout(root);
    l->addWidget(new QLabel(QStringLiteral("Card %1, node %2").arg(card()).arg(index() + 1), root));
}

void NodePanel::onUnload()
{
    AppState &s = app();
    (s.*openFlags_)[static_cast<size_t>(index())][static_cast<size_t>(card())] = kFalse;
    if (counted_ >= 0) {
        int16_t &n = s.PanelKindCounts[static_cast<size_t>(counted_)][static_cast<size_t>(card())];
        if (n > 0)
            --n;
        counted_ = -1;
    }
}

PlainForm::PlainForm(const QString &kind, const QString &caption, int card, int index)
    : ui::Form(kind, caption, card, index)
{
}

void PlainForm::build(QWidget *root)
{
    root->setMinimumSize(420, 160);
    auto *l = new QVBoxLayout(root);
    l->addWidget(new QLabel(caption(), root));
}

CountedForm::CountedForm(const QString &kind, const QString &caption, int card, int index, int16_t *counter)
    : PlainForm(kind, caption, card, index), counter_(counter)
{
}

void CountedForm::onLoad()
{
    ++*counter_;
}

void CountedForm::onUnload()
{
    if (*counter_ > 0)
        --*counter_;
}

static void fillNodes(NodeTableOf &t, const char *kind, PanelKind counter,
                      NodeByCard<int16_t> AppState::*openFlags = &AppState::PanelOpen)
{
    t.reserve(kMaxCards * kNodes);
    for (int c = 0; c < kMaxCards; ++c)
        for (int n = 0; n < kNodes; ++n)
            t.push_back(std::make_unique<NodePanel>(kind, c, n, counter, openFlags));
}

static void fillCards(std::vector<FormPtr> &t, int cards, const char *kind, const char *caption)
{
    for (int c = 0; c < cards; ++c)
        t.push_back(std::make_unique<PlainForm>(kind, caption, c));
}

Panels::Panels()
{
    gPanels = this;
    fillNodes(servo, "frmServo", KindServo);
    fillNodes(vr, "frm_V_R", KindVR);
    fillNodes(qolt, "frm_RVK_QOLT_Card", KindQolt);
    fillNodes(driverSetting, "frmDriverSetting", KindServo, &AppState::DriverSettingOpen);
    fillNodes(dio, "frmDio", KindDio);
    fillNodes(px4, "frm4PX", Kind4PX);
    fillNodes(ai4, "frm4AI", Kind4AI);
    fillNodes(ao4, "frm4AO", Kind4AO);
    fillNodes(q32, "frm32Q", Kind32Q);
    fillNodes(q64, "frm64Q", Kind64Q);
    fillNodes(hxio, "frmHXIO", KindHX1SR);
    multiAxis.resize(kMaxCards);
    for (int c = 0; c < kMaxCards; ++c)
        for (int i = 0; i < 6; ++i)
            multiAxis[static_cast<size_t>(c)][static_cast<size_t>(i)] = std::make_unique<CountedForm>(
                "frmServo2", "Servo Multi Axis", c, i, &multiAxisOpen[static_cast<size_t>(c)]);
    fillCards(fifoCnt, kMaxCards, "frm_FIFOCnt", "FIFO Counter");
    fillCards(canOpen, kMaxCards, "fr_CanOpen", "CANopen");
    fillCards(n750Main, kSecondCards, "frm_N750_Maindisplay", "PCI- N750");
    fillCards(n750Interface, kSecondCards, "frm_N750_Config_InterfaceIO", "Interface I/O");
    fillCards(n750Pulse, kSecondCards, "frm_N750_Config_PulseIO", "Pulse I/O");
    fillCards(n750Interrupt, kSecondCards, "frm_N750_Config_Interrupt", "Interrupt");
    fillCards(tallix, kDioCards, "frm_TALLIX", "TALLIX");
    fillCards(tallixInterrupt, kDioCards, "frm_TALLIX_Interrupt", "TALLIX Interrupt");
    fillCards(tallixMpg, kDioCards, "frm_TALLIX_MPG", "TALLIX MPG");
    for (int i = 0; kResetSingles[i]; ++i)
        singles.push_back(std::make_unique<PlainForm>(kResetSingles[i], kResetSingles[i]));
    errors = std::make_unique<ErrorListForm>(false);
    n750Errors = std::make_unique<ErrorListForm>(true);
}

Panels::~Panels()
{
    if (gPanels == this)
        gPanels = nullptr;
}

ui::Form *Panels::single(const QString &kind) const
{
    for (const FormPtr &f : singles)
        if (f->kind() == kind)
            return f.get();
    return nullptr;
}

} // namespace shell
