/*
 * Draws the direction of a compare: setForward() picks one of two arrowheads and swaps the
 * captions of two labels that belong to the surrounding frame. The shaft is painted by the widget
 * itself, while each arrowhead is a pair of child widgets that place() moves on every resize.
 */
#include "n750_compare_direction.h"

#include <QLabel>
#include <QPainter>

namespace panels::secondcard {

namespace {

constexpr int kHeadWidth = 12, kHeadHeight = 10;

void drawLine(QWidget *w, QLineF l)
{
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(w->palette().color(QPalette::WindowText), 2));
    p.drawLine(l);
}

} // namespace

LineShape::LineShape(QWidget *parent, const QString &name, QLineF fraction) : QWidget(parent), fraction_(fraction)
{
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineShape::paintEvent(QPaintEvent *)
{
    // The fractions scale to the last pixel, not the size: in a 12 by 10 widget Line2 runs from
    // (0, 0) to (11, 4.5).
    const qreal w = width() - 1, h = height() - 1;
    drawLine(this, QLineF(fraction_.x1() * w, fraction_.y1() * h, fraction_.x2() * w, fraction_.y2() * h));
}

CompareDirection::CompareDirection(QWidget *parent, QLabel *left, QLabel *right)
    : QWidget(parent), left_(left), right_(right), line2_(new LineShape(this, "Line2", QLineF(0, 0, 1, 0.5))),
      line3_(new LineShape(this, "Line3", QLineF(0, 1, 1, 0.5))),
      line27_(new LineShape(this, "Line27", QLineF(1, 0, 0, 0.5))),
      line28_(new LineShape(this, "Line28", QLineF(1, 1, 0, 0.5)))
{
    setObjectName("fr_Direction");
    setMinimumHeight(kHeadHeight + 6);
    setForward(true);
}

void CompareDirection::setForward(bool forward)
{
    forward_ = forward;
    line2_->setVisible(forward);
    line3_->setVisible(forward);
    line27_->setVisible(!forward);
    line28_->setVisible(!forward);
    left_->setText(forward ? "Start Position" : "End Position");
    right_->setText(forward ? "End Position" : "Start Position");
}

void CompareDirection::place()
{
    // Puts the tips on the ends of the shaft that paintEvent() draws: at 100 by 16 the right tip
    // is at x = 86 + 11 = 97 and y = 3 + 4.5 = 7.5.
    const int top = (height() - kHeadHeight) / 2;
    for (LineShape *s : {line2_, line3_})
        s->setGeometry(width() - kHeadWidth - 2, top, kHeadWidth, kHeadHeight);
    for (LineShape *s : {line27_, line28_})
        s->setGeometry(2, top, kHeadWidth, kHeadHeight);
}

void CompareDirection::resizeEvent(QResizeEvent *)
{
    place();
}

void CompareDirection::paintEvent(QPaintEvent *)
{
    const qreal y = (height() - 1) / 2.0;
    drawLine(this, QLineF(2, y, width() - 3, y));
}

} // namespace panels::secondcard
