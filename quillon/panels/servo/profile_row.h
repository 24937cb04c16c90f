// One row of a velocity-profile frame, as the motion panels lay it out: a
// caption, a text box holding "0" and the unit, side by side in a grid.
#pragma once

#include <QString>

class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace panels::servo {

struct ProfileField {
    const char *box, *caption, *unit; // text box name, caption text, unit text
};

struct ProfileRow {
    QLabel *caption = nullptr;
    QLineEdit *box = nullptr;
    QLabel *unit = nullptr;
};

// Builds field into row `row` of grid g in frame, its caption and unit labels
// named captionName and unitName.
ProfileRow profileRow(QWidget *frame, QGridLayout *g, int row, const ProfileField &field, const QString &captionName,
                      const QString &unitName);

} // namespace panels::servo
