/*
 * Creates the three widgets of a row under the given frame, places them in columns 0 to 2 of the
 * caller's grid and returns their pointers, so nobody has to look them up by name.
 */
#include "profile_row.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "ui/controls.h"

namespace panels::servo {

ProfileRow profileRow(QWidget *frame, QGridLayout *g, int row, const ProfileField &field, const QString &captionName,
                      const QString &unitName)
{
    ProfileRow r;
    r.caption = ui::captionLabel(frame, captionName, field.caption);
    r.box = ui::textBox(frame, field.box, "0");
    r.unit = ui::captionLabel(frame, unitName, field.unit);
    g->addWidget(r.caption, row, 0);
    g->addWidget(r.box, row, 1);
    g->addWidget(r.unit, row, 2);
    return r;
}

} // namespace panels::servo
