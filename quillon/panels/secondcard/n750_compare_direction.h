// The compare window's direction display: a line across the "Operate" frame
// with an arrowhead at its right end (forward) or its left end (backward),
// each arrowhead drawn by two line shapes (Line2/Line3 right, Line27/Line28
// left), and the two position labels, which swap captions with the
// direction ("Start Position" is always over the start box's value).
#pragma once

#include <QLineF>
#include <QWidget>

class QLabel;

namespace panels::secondcard {

// One straight line drawn in its own rectangle (a shape control).
class LineShape : public QWidget {
  public:
    // from and to in fractions of the widget's size (0..1).
    LineShape(QWidget *parent, const QString &name, QLineF fraction);
    QSize sizeHint() const override { return {12, 12}; }

  protected:
    void paintEvent(QPaintEvent *) override;

  private:
    QLineF fraction_;
};

class CompareDirection : public QWidget {
  public:
    // left and right are the labels over the left and right position boxes.
    CompareDirection(QWidget *parent, QLabel *left, QLabel *right);
    void setForward(bool forward);
    bool forward() const { return forward_; }

  protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

  private:
    void place();

    QLabel *left_, *right_;
    LineShape *line2_, *line3_, *line27_, *line28_;
    bool forward_ = true;
};

} // namespace panels::secondcard
