#include "user_slider.h"

#include "form.h"

namespace ui {

UserSlider::UserSlider(QWidget *parent, const QString &name, Qt::Orientation o) : QSlider(o, parent)
{
    setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking a drag changes the value once, on release; every other
    // way of moving it (keys, clicks, the wheel, setValue from an
    // accessibility tool) changes it at once. Each such change is the user's.
    setTracking(false);
    QObject::connect(this, &QAbstractSlider::valueChanged, this, [this] { changed(); });
}

void UserSlider::onUserMove(Form *f, std::function<void()> fn)
{
    form_ = f;
    fn_ = std::move(fn);
}

void UserSlider::showValue(int v)
{
    fromCode_ = true;
    setValue(v);
    fromCode_ = false;
}

void UserSlider::changed()
{
    if (fromCode_ || !fn_)
        return;
    if (form_)
        form_->run(fn_);
    else
        runAction(fn_);
}

} // namespace ui
