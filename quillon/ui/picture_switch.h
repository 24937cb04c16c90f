// The two-picture switch: a checkable button without a caption that shows
// an "on" or an "off" picture. Clicking it or setting it from code runs its
// handler; its picture can also be set apart from its checked state (a
// repaint that changes neither the state nor runs the handler), and the next
// change of state shows the state's picture again. Accessibility tools read
// its state as a checkable button and its picture as the description.
#pragma once

#include <QAbstractButton>
#include <functional>

namespace ui {

class Form;

class PictureSwitch : public QAbstractButton {
  public:
    PictureSwitch(QWidget *parent, const QString &name);
    bool pictureOn() const { return picture_; }
    void setPicture(bool on);
    QSize sizeHint() const override { return {22, 22}; }
    QSize minimumSizeHint() const override { return {18, 18}; }

  protected:
    void paintEvent(QPaintEvent *) override;

  private:
    bool picture_ = false;
};

PictureSwitch *pictureSwitch(QWidget *parent, const QString &name);
void onToggled(Form *f, PictureSwitch *s, std::function<void(bool)> fn);

} // namespace ui
