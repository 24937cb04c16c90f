/*
 * Draws a checkable button as a lever from picture_, which is held apart from the checked state. A
 * toggle first brings the picture in line through setPicture(), then reaches handlers added by
 * onToggled(), which run inside the form's run().
 */
#include "picture_switch.h"

#include <QPainter>

#include "form.h"

namespace ui {

PictureSwitch::PictureSwitch(QWidget *parent, const QString &name) : QAbstractButton(parent)
{
    setObjectName(name);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    // setPicture(false) would return early on a new switch, so the first description is set here.
    setAccessibleDescription("off");
    // Connected first, so a handler already sees the state's picture.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) { setPicture(on); });
}

void PictureSwitch::setPicture(bool on)
{
    if (on == picture_)
        return;
    picture_ = on;
    setAccessibleDescription(on ? "on" : "off");
    update();
}

// A toggle lever in its housing: lit green and up when on, grey and down when off.
void PictureSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    p.setPen(QPen(hasFocus() ? palette().highlight().color() : QColor(60, 60, 60), 1.5));
    p.setBrush(picture_ ? QColor(40, 170, 60) : QColor(150, 150, 150));
    p.drawRoundedRect(r, 3, 3);
    // At 22x22 the housing is 19 high and the lever 7.5: it spans 3.5 to 11 when on and 11 to 18.5
    // when off.
    const qreal h = r.height() / 2 - 2;
    QRectF lever(r.left() + 3, picture_ ? r.top() + 2 : r.center().y(), r.width() - 6, h);
    p.setPen(Qt::NoPen);
    p.setBrush(picture_ ? QColor(220, 255, 220) : QColor(90, 90, 90));
    p.drawRoundedRect(lever, 2, 2);
}

PictureSwitch *pictureSwitch(QWidget *parent, const QString &name)
{
    return new PictureSwitch(parent, name);
}

void onToggled(Form *f, PictureSwitch *s, std::function<void(bool)> fn)
{
    // The form is held as a bare pointer and must outlive the switch's last toggle.
    QObject::connect(s, &QAbstractButton::toggled, s, [f, fn](bool on) { f->run([&] { fn(on); }); });
}

} // namespace ui
