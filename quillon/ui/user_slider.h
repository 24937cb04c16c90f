// A slider that tells a user's move from a value set by code: its handler
// runs when the user releases the mouse on it (a click or the end of a drag)
// and after a Page Up, Page Down or arrow key moved it, never on setValue().
// The mouse wheel is ignored, so the value never changes without the handler.
#pragma once

#include <QSlider>
#include <functional>

namespace ui {

class Form;

class UserSlider : public QSlider {
  public:
    UserSlider(QWidget *parent, const QString &name, Qt::Orientation o = Qt::Horizontal);
    // The handler, run through the form like every control's.
    void onUserMove(Form *f, std::function<void()> fn);

  protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

  private:
    void userMoved();

    Form *form_ = nullptr;
    std::function<void()> fn_;
};

} // namespace ui
