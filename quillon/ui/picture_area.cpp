/*
 * Draws user-unit curves onto two off-screen images and composes them, with the line controls on
 * top, for both the screen and image(). Drawing calls map points to pixels at once, so the layers
 * hold pixels and do not follow a later change of scale. ensureLayers() must run before a layer is
 * touched, because the images are created on demand and replaced when the widget's size changes.
 * traceEmpty_ records whether the trace layer holds anything, which spares clearing and composing
 * an empty one.
 */
#include "picture_area.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace ui {

// The area is the QObject parent, so it deletes the line with itself and area_ stays valid for the
// line's life. A line starts hidden; changes made while hidden are stored and appear once
// setVisible(true) schedules a repaint.
PictureLine::PictureLine(PictureArea *area, const QString &name) : QObject(area), area_(area)
{
    setObjectName(name);
}

void PictureLine::setPoints(double x1, double y1, double x2, double y2)
{
    const QLineF l(x1, y1, x2, y2);
    if (l == line_)
        return;
    line_ = l;
    if (visible_)
        area_->update();
}

void PictureLine::setColor(const QColor &c)
{
    if (c == color_)
        return;
    color_ = c;
    if (visible_)
        area_->update();
}

void PictureLine::setVisible(bool on)
{
    if (on == visible_)
        return;
    visible_ = on;
    area_->update();
}

PictureArea::PictureArea(QWidget *parent, const QString &name) : QWidget(parent)
{
    setObjectName(name);
    // Moves are reported without a button held, as a measuring cursor needs.
    setMouseTracking(true);
    // Qt does not erase the background under this attribute, so compose() has to cover the area
    // itself, with the kept image or a plain fill.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureArea::setScale(double left, double top, double width, double height)
{
    if (width == 0 || height == 0)
        return; // no extent maps nothing; the old scale stays
    scale_ = QRectF(left, top, width, height);
}

// With top 10, height -20 and a widget 100 pixels high, pixel y 25 gives 10 + 25 * -20 / 100 = 5,
// and toPixel() turns 5 back into 25. The lower bound of 1 avoids dividing by the size of an empty
// widget.
QPointF PictureArea::toUser(QPointF pixel) const
{
    return {scale_.left() + pixel.x() * scale_.width() / std::max(1, width()),
            scale_.top() + pixel.y() * scale_.height() / std::max(1, height())};
}

QPointF PictureArea::toPixel(QPointF user) const
{
    return {(user.x() - scale_.left()) * width() / scale_.width(),
            (user.y() - scale_.top()) * height() / scale_.height()};
}

void PictureArea::setBackColor(const QColor &c)
{
    // Layers already drawn keep their old background until clear() fills them.
    back_ = c;
}

void PictureArea::ensureLayers()
{
    if (kept_.size() == size() && !kept_.isNull())
        return;
    // A QImage without extent is null and cannot be painted on, so an empty widget still gets one
    // pixel.
    const QSize s = size().expandedTo(QSize(1, 1));
    QImage kept(s, QImage::Format_RGB32), trace(s, QImage::Format_ARGB32_Premultiplied);
    kept.fill(back_);
    trace.fill(Qt::transparent);
    // What was drawn stays, stretched to the new size.
    if (!kept_.isNull()) {
        QPainter(&kept).drawImage(QRect(QPoint(0, 0), s), kept_);
        if (!traceEmpty_)
            QPainter(&trace).drawImage(QRect(QPoint(0, 0), s), trace_);
    }
    kept_ = std::move(kept);
    trace_ = std::move(trace);
}

void PictureArea::clear()
{
    ensureLayers();
    kept_.fill(back_);
    clearTrace();
    // clearTrace() schedules a repaint only if the trace held something, so the refilled kept
    // layer asks for its own.
    update();
}

void PictureArea::clearTrace()
{
    ensureLayers();
    if (traceEmpty_)
        return;
    trace_.fill(Qt::transparent);
    traceEmpty_ = true;
    update();
}

// A curve of many more points than pixels across (a long trend) keeps, in
// each pixel column, its first and last point and its lowest and highest
// one in the order they come: the same pixels at a fraction of the
// segments. Points that run backwards across are left as they are.
int PictureArea::thin(QPointF *pts, int n)
{
    for (int i = 1; i < n; ++i)
        if (pts[i].x() < pts[i - 1].x())
            return n;
    // The result is written back into the same array. A column yields no more points than it
    // holds, so out cannot overtake i.
    int out = 0, i = 0;
    while (i < n) {
        const double column = std::floor(pts[i].x());
        int j = i, lo = i, hi = i;
        while (j + 1 < n && std::floor(pts[j + 1].x()) == column) {
            ++j;
            if (pts[j].y() < pts[lo].y())
                lo = j;
            if (pts[j].y() > pts[hi].y())
                hi = j;
        }
        // The four indexes are in ascending order, so repeats are neighbours and comparing with
        // the previous one drops them. Heights 5, 9, 1, 4 keep all four points; a column with a
        // single point keeps one.
        int keep[4] = {i, std::min(lo, hi), std::max(lo, hi), j};
        const QPointF chosen[4] = {pts[keep[0]], pts[keep[1]], pts[keep[2]], pts[keep[3]]};
        for (int k = 0; k < 4; ++k)
            if (k == 0 || keep[k] != keep[k - 1])
                pts[out++] = chosen[k];
        i = j + 1;
    }
    return out;
}

void PictureArea::line(Layer l, QPointF a, QPointF b, const QColor &c)
{
    const QPointF pts[2] = {a, b};
    polyline(l, pts, 2, c);
}

void PictureArea::polyline(Layer l, const QPointF *points, int n, const QColor &c)
{
    if (n < 2)
        return;
    ensureLayers();
    scratch_.resize(static_cast<size_t>(n));
    // The same mapping as toPixel(), with the factors worked out once for the whole curve. It must
    // come before thin(), whose columns are whole pixels.
    const double sx = width() / scale_.width(), sy = height() / scale_.height();
    for (int i = 0; i < n; ++i)
        scratch_[static_cast<size_t>(i)] = {(points[i].x() - scale_.left()) * sx, (points[i].y() - scale_.top()) * sy};
    const int kept = thin(scratch_.data(), n);
    QPainter p(&layer(l));
    // Width 0 is Qt's cosmetic pen: one pixel wide whatever the transform.
    p.setPen(QPen(c, 0));
    p.drawPolyline(scratch_.data(), kept);
    if (l == Trace)
        traceEmpty_ = false;
    update();
}

PictureLine *PictureArea::addLine(const QString &name)
{
    return new PictureLine(this, name);
}

void PictureArea::compose(QPainter &p) const
{
    if (kept_.isNull())
        p.fillRect(rect(), back_);
    else
        p.drawImage(0, 0, kept_);
    if (!traceEmpty_)
        p.drawImage(0, 0, trace_);
    for (const PictureLine *l : findChildren<PictureLine *>(Qt::FindDirectChildrenOnly)) {
        if (!l->isVisible() || l->points().p1() == l->points().p2())
            continue; // a line without length shows nothing
        p.setPen(QPen(l->color(), 0));
        // The ends are mapped at paint time, so a line control follows the current scale and
        // widget size.
        p.drawLine(QLineF(toPixel(l->points().p1()), toPixel(l->points().p2())));
    }
}

QImage PictureArea::image() const
{
    QImage out(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter p(&out);
    compose(p);
    return out;
}

QColor PictureArea::colorAt(QPointF user) const
{
    const QImage img = image();
    const QPointF px = toPixel(user);
    // Rounding down and then clamping keeps edge points inside: in a 100-pixel width, the right
    // edge maps to 100 and reads pixel 99.
    const int x = std::clamp(static_cast<int>(std::floor(px.x())), 0, img.width() - 1);
    const int y = std::clamp(static_cast<int>(std::floor(px.y())), 0, img.height() - 1);
    return img.pixelColor(x, y);
}

void PictureArea::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    compose(p);
}

void PictureArea::resizeEvent(QResizeEvent *)
{
    ensureLayers();
}

void PictureArea::mouseMoveEvent(QMouseEvent *e)
{
    if (move_)
        move_(toUser(e->position()), e->buttons());
}

void PictureArea::mousePressEvent(QMouseEvent *e)
{
    if (press_)
        press_(toUser(e->position()), e->button());
}

} // namespace ui
