/*
 * Repeats a handler on a QTimer, running it through runAction(). A tick that arrives while the
 * handler is still running, say inside a modal dialog it opened, is dropped and not queued.
 */
#include "form_timer.h"

#include <chrono>
#include <thread>

#include "form.h"

namespace ui {

FormTimer::FormTimer(QObject *parent, const QString &name, int intervalMs, std::function<void()> onTick)
    : QObject(parent), onTick_(std::move(onTick))
{
    setObjectName(name);
    setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] { fire(); });
}

void FormTimer::setInterval(int ms)
{
    timer_.setInterval(ms);
    timer_.setTimerType(ms <= 20 ? Qt::PreciseTimer : Qt::CoarseTimer);
}

void FormTimer::setEnabled(bool on)
{
    // Starting an active QTimer restarts its interval, so repeated enabling would keep putting off
    // the tick.
    if (on && !timer_.isActive())
        timer_.start();
    else if (!on)
        timer_.stop();
}

void FormTimer::fire()
{
    if (running_)
        return;
    running_ = true;
    runAction(onTick_);
    running_ = false;
}

void sleepMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace ui
