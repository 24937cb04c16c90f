// frm_device_compare, "Device Compare": the card library writes a
// device-information log of the ring, compares a stored log with the ring
// and writes a result file, which the window shows.
#pragma once

#include "ui/form.h"

namespace tools {

class DeviceCompareForm : public ui::Form {
  public:
    DeviceCompareForm();

  protected:
    void build(QWidget *root) override;

  private:
    void choosePath(int index);
    void saveDevice();
    void compareDevice();
    QString path(int index) const;
};

// The family selector of the device-log routines: 1 for a version below 96
// or from 128 on, else 0.
int16_t deviceLogFamily(int version);

} // namespace tools
