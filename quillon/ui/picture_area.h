// The picture area: a drawing surface with a user coordinate scale. What is
// drawn goes onto one of two layers: the kept layer holds what stays (a grid,
// a frozen curve) until the area is cleared, the trace layer above it holds
// what a timer redraws and can be cleared alone. Line controls lie on top of
// both and move without redrawing either. Pointer moves and presses come back
// in user units.
#pragma once

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <vector>

namespace ui {

class PictureArea;

// A line control on a picture area, its ends in the area's user units.
class PictureLine : public QObject {
  public:
    PictureLine(PictureArea *area, const QString &name);
    void setPoints(double x1, double y1, double x2, double y2);
    QLineF points() const { return line_; }
    void setColor(const QColor &c);
    QColor color() const { return color_; }
    void setVisible(bool on);
    bool isVisible() const { return visible_; }

  private:
    PictureArea *area_;
    QLineF line_;
    QColor color_{Qt::white};
    bool visible_ = false;
};

class PictureArea : public QWidget {
  public:
    enum Layer { Kept, Trace };

    PictureArea(QWidget *parent, const QString &name);

    // The user coordinates of the left-top corner and the extent across and
    // down; a negative extent runs the other way (a y axis that rises).
    void setScale(double left, double top, double width, double height);
    QRectF scale() const { return scale_; }
    QPointF toUser(QPointF pixel) const;
    QPointF toPixel(QPointF user) const;

    // The colour that clearing fills the area with.
    void setBackColor(const QColor &c);
    QColor backColor() const { return back_; }
    // Clears both layers to the back colour.
    void clear();
    // Clears only what was drawn on the trace layer.
    void clearTrace();

    // Drawing in user units, one pixel wide.
    void line(Layer layer, QPointF a, QPointF b, const QColor &c);
    // Straight segments through n points.
    void polyline(Layer layer, const QPointF *points, int n, const QColor &c);

    // A line control, found by its name among the area's children too.
    PictureLine *addLine(const QString &name);

    // The pointer's moves (with the buttons held) and presses, in user units.
    void onPointerMove(std::function<void(QPointF, Qt::MouseButtons)> fn) { move_ = std::move(fn); }
    void onPointerPress(std::function<void(QPointF, Qt::MouseButton)> fn) { press_ = std::move(fn); }

    // The area as it would show now: the layers and the visible line controls.
    QImage image() const;
    // The colour shown at a point in user units (tests look at single pixels).
    QColor colorAt(QPointF user) const;

  protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

  private:
    void ensureLayers();
    QImage &layer(Layer l) { return l == Kept ? kept_ : trace_; }
    void compose(QPainter &p) const;
    static int thin(QPointF *pts, int n);

    QRectF scale_{0, 0, 1, 1};
    QColor back_{Qt::white};
    QImage kept_, trace_;
    bool traceEmpty_ = true;
    std::vector<QPointF> scratch_;
    std::function<void(QPointF, Qt::MouseButtons)> move_;
    std::function<void(QPointF, Qt::MouseButton)> press_;
};

} // namespace ui
