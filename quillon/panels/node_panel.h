// The base of every panel of one node of a motion card.
#pragma once

#include "state/app_state.h"
#include "ui/form.h"

namespace panels {

// A panel of one node: it counts itself in PanelKindCounts while open and
// clears its open flag on unload (PanelOpen for the panels the tree opens,
// DriverSettingOpen for the drive-setting windows). Subclasses that unload
// more call NodePanel::onUnload() too.
class NodePanel : public ui::Form {
  public:
    NodePanel(const QString &kind, int card, int nodeIndex, state::PanelKind counter,
              state::NodeByCard<int16_t> state::AppState::*openFlags = &state::AppState::PanelOpen);
    state::PanelKind counter() const { return counter_; }
    // The kind's counter was incremented when the tree opened this panel.
    void setCounted(state::PanelKind k) { counted_ = k; }
    int nodeId() const { return index() + 1; }

  protected:
    void build(QWidget *root) override;
    void onUnload() override;

  private:
    state::PanelKind counter_;
    state::NodeByCard<int16_t> state::AppState::*openFlags_;
    int counted_ = -1;
};

} // namespace panels
