/*
 * Builds the surroundings a whole-program benchmark runs in and times work in pairs. The
 * BenchSession constructor comes first, and ok() must be true before a caller goes on to the
 * window or the cards. measure() then adds one sample per call to both lists, so equal indexes
 * belong together.
 */
#include "bench_session.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>

#include "binding.h"
#include "server.h"
#include "shell/main_window.h"
#include "ui/dialogs.h"
#include "ui/form_timer.h"

BenchSession::BenchSession(const std::string &benchJson)
{
    QDir::setCurrent(work_.path());
    const std::string run = (dir_.path() + "/run").toStdString();
    setenv("CARDSIM_DIR", run.c_str(), 1);
    server_ = std::make_unique<sim::Server>(run);
    std::string why, out;
    // The JSON is loaded only once the start has succeeded; either failure leaves ok_ false and
    // skips the search path and dialogs.
    if (!server_->start(why) || server_->control({"load-json", benchJson}, out) != 0) {
        std::fprintf(stderr, "cardsim: %s%s\n", why.c_str(), out.c_str());
        return;
    }
    cardlib::setSearchPath({QCoreApplication::applicationDirPath().toStdString()}, false);
    ui::setDialogs(std::make_unique<ui::RecordingDialogs>());
    ok_ = true;
}

// Defaulted here because deleting the server needs its full type, which the header only
// forward-declares.
BenchSession::~BenchSession() = default;

shell::MainWindow *scannedMainWindow()
{
    auto *w = new shell::MainWindow;
    w->show();
    w->searchCard();
    w->scanSlave();
    w->timer1()->setEnabled(false);
    return w;
}

double usSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

void PairedTimes::measure(const std::function<void()> &shown, const std::function<void()> &bare)
{
    auto t0 = std::chrono::steady_clock::now();
    shown();
    // Both times are taken before any push_back, so vector growth is in neither.
    const double a = usSince(t0);
    auto t1 = std::chrono::steady_clock::now();
    bare();
    const double b = usSince(t1);
    shown_.push_back(a);
    bare_.push_back(b);
    shownTotal_ += a;
    bareTotal_ += b;
}
