/*
 * Paints a lamp as a filled, outlined shape; a new colour also updates the accessible description
 * and schedules a repaint.
 */
#include "lamp.h"

#include <QPainter>

#include "units.h"

namespace ui {

Lamp::Lamp(QWidget *parent, const QString &name, Shape shape) : QWidget(parent), color_(lampOff()), shape_(shape)
{
    setObjectName(name);
    setAccessibleDescription(color_.name());
}

void Lamp::setColor(const QColor &c)
{
    if (c == color_)
        return;
    color_ = c;
    // The colour stays readable to accessibility tools.
    setAccessibleDescription(c.name());
    update();
}

void Lamp::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color_);
    p.setPen(Qt::black);
    // A 16x16 lamp gets a 13x13 rectangle from 1; its outline ends at 14, leaving a one-pixel
    // margin.
    QRect r = rect().adjusted(1, 1, -2, -2);
    if (shape_ == Circle)
        p.drawEllipse(r);
    else
        p.drawRect(r);
}

} // namespace ui
