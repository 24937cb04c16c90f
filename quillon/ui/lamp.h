// A lamp: a shape that shows a colour (input and status indicators).
#pragma once

#include <QColor>
#include <QWidget>

namespace ui {

class Lamp : public QWidget {
  public:
    enum Shape { Circle, Rectangle };
    explicit Lamp(QWidget *parent, const QString &name, Shape shape = Circle);
    void setColor(const QColor &c);
    QColor color() const { return color_; }
    QSize sizeHint() const override { return {16, 16}; }
    QSize minimumSizeHint() const override { return {12, 12}; }

  protected:
    void paintEvent(QPaintEvent *) override;

  private:
    QColor color_;
    Shape shape_;
};

} // namespace ui
