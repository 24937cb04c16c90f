// A window with parts only engineering mode shows. The About box switches
// the mode and tells every open window that implements this.
#pragma once

namespace ui {

class EngineeringView {
  public:
    virtual ~EngineeringView() = default;
    // Shows or hides the engineering parts (and runs or stops what serves them).
    virtual void setEngineering(bool on) = 0;
};

} // namespace ui
