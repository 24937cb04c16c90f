#include "user_slider.h"

#include <QKeyEvent>

#include "form.h"

namespace ui {

UserSlider::UserSlider(QWidget *parent, const QString &name, Qt::Orientation o) : QSlider(o, parent)
{
    setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);
}

void UserSlider::onUserMove(Form *f, std::function<void()> fn)
{
    form_ = f;
    fn_ = std::move(fn);
}

void UserSlider::userMoved()
{
    if (!fn_)
        return;
    if (form_)
        form_->run(fn_);
    else
        runAction(fn_);
}

void UserSlider::mouseReleaseEvent(QMouseEvent *e)
{
    QSlider::mouseReleaseEvent(e);
    userMoved();
}

void UserSlider::keyPressEvent(QKeyEvent *e)
{
    QSlider::keyPressEvent(e);
    switch (e->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        userMoved();
        break;
    default:
        break;
    }
}

void UserSlider::wheelEvent(QWheelEvent *e)
{
    e->ignore();
}

} // namespace ui
