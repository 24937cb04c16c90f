// Window timers as the forms use them: a tick that comes while the handler
// still runs (for example inside a message box's nested event loop) is
// skipped, never re-entered; intervals of 1-20 ms run on a precise timer.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace ui {

class FormTimer : public QObject {
  public:
    FormTimer(QObject *parent, const QString &name, int intervalMs, std::function<void()> onTick);
    void setEnabled(bool on);
    bool isEnabled() const { return timer_.isActive(); }
    void setInterval(int ms);
    int interval() const { return timer_.interval(); }
    Qt::TimerType timerType() const { return timer_.timerType(); }
    // Runs the handler once now, as a tick would (tests drive timers this way).
    void fire();

  private:
    QTimer timer_;
    std::function<void()> onTick_;
    bool running_ = false;
};

// A fixed wait inside a handler: a real sleep that runs no events.
void sleepMs(int ms);

} // namespace ui
