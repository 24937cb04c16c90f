// Every window instance of the program, created once at start-up and reused:
// per motion card and node, per motion card, per second card, per
// digital-I/O card, and the single windows. Instances own no widgets until
// they are shown.
#pragma once

#include <QString>
#include <array>
#include <memory>
#include <vector>

#include "app_state.h"
#include "ui/form.h"

namespace shell {

class ErrorListForm;

// A panel of one node of a motion card: it counts itself in
// PanelKindCounts while open and clears its open flag on unload (PanelOpen
// for the panels the tree opens, DriverSettingOpen for the drive-setting
// windows).
class NodePanel : public ui::Form {
  public:
    NodePanel(const QString &kind, int card, int nodeIndex, PanelKind counter,
              NodeByCard<int16_t> AppState::*openFlags = &AppState::PanelOpen);
    PanelKind counter() const { return counter_; }
    // The kind's counter was incremented when the tree opened this panel.
    void setCounted(PanelKind k) { counted_ = k; }

  protected:
    void build(QWidget *root) override;
    void onUnload() override;

  private:
    PanelKind counter_;
    NodeByCard<int16_t> AppState::*openFlags_;
    int counted_ = -1;
};

// A window whose own content later work fills in; it already has its name,
// caption and lifecycle.
class PlainForm : public ui::Form {
  public:
    PlainForm(const QString &kind, const QString &caption, int card = -1, int index = -1);

  protected:
    void build(QWidget *root) override;
};

// A window that counts itself in an open counter while loaded.
class CountedForm : public PlainForm {
  public:
    CountedForm(const QString &kind, const QString &caption, int card, int index, int16_t *counter);

  protected:
    void onLoad() override;
    void onUnload() override;

  private:
    int16_t *counter_;
};

using FormPtr = std::unique_ptr<ui::Form>;
using NodeTableOf = std::vector<std::unique_ptr<NodePanel>>; // [card * 12 + node index]

struct Panels {
    Panels();
    ~Panels();

    // Per motion card and node.
    NodeTableOf servo, vr, qolt, driverSetting, dio, px4, ai4, ao4, q32, q64, hxio;
    NodePanel *at(NodeTableOf &t, int card, int nodeIndex)
    {
        return t[static_cast<size_t>(card * kNodes + nodeIndex)].get();
    }
    // Per motion card.
    std::vector<std::array<FormPtr, 6>> multiAxis;
    std::array<int16_t, kMaxCards> multiAxisOpen{};
    std::vector<FormPtr> fifoCnt, canOpen;
    // Per second card and per digital-I/O card.
    std::vector<FormPtr> n750Main, n750Interface, n750Pulse, n750Interrupt;
    std::array<std::array<int16_t, 4>, kSecondCards> n750Flags{};
    std::vector<FormPtr> tallix, tallixInterrupt, tallixMpg;
    std::array<std::array<int16_t, 3>, kDioCards> tallixFlags{};
    // Single windows, by name.
    std::vector<FormPtr> singles;
    ui::Form *single(const QString &kind) const;

    std::unique_ptr<ErrorListForm> errors, n750Errors;
};

Panels &panels();

// The names of the single windows the reset unloads.
extern const char *const kResetSingles[];

} // namespace shell
