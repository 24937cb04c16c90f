// A slider that tells a user's move from a value set by code: its handler
// runs after every change that code did not make (a click, the end of a
// drag, any key, the wheel, an accessibility tool setting the value), never
// on showValue(). A drag runs it once, when the slider is let go.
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
    // Shows a value without running the handler.
    void showValue(int v);

  private:
    void changed();

    Form *form_ = nullptr;
    std::function<void()> fn_;
    bool fromCode_ = false;
};

} // namespace ui
