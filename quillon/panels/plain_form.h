// Windows whose own content later work fills in: they already have their
// name, caption and lifecycle.
#pragma once

#include <cstdint>

#include "ui/form.h"

namespace panels {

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

// A single window whose menu item sets a single-instance flag; the window
// clears it when it unloads, so the item opens it again.
class FlaggedForm : public PlainForm {
  public:
    FlaggedForm(const QString &kind, const QString &caption, int16_t *flag);

  protected:
    void onUnload() override;

  private:
    int16_t *flag_;
};

} // namespace panels
