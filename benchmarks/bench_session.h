// What every whole-program benchmark sets up first: scratch working and run
// folders, an in-process bench loaded from JSON, the binding pointed at the
// stand-ins next to the program, and dialogs recorded instead of shown; and
// the step of their measuring loops.
#pragma once

#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sim {
class Server;
}
namespace shell {
class MainWindow;
}

class BenchSession {
  public:
    explicit BenchSession(const std::string &benchJson);
    ~BenchSession();
    // False when the bench could not start or load (the reason is printed).
    bool ok() const { return ok_; }
    sim::Server &server() { return *server_; }

  private:
    QTemporaryDir dir_, work_;
    std::unique_ptr<sim::Server> server_;
    bool ok_ = false;
};

// The main window shown, its cards searched and slaves scanned, its own
// timer stopped so that only the measured panels run.
shell::MainWindow *scannedMainWindow();

// Microseconds since t0.
double usSince(std::chrono::steady_clock::time_point t0);

// Times the panels' work and, right after it, the same card calls made bare
// (no widgets), so that both meet the same machine load; keeps every time
// (microseconds) and the sums.
class PairedTimes {
  public:
    void measure(const std::function<void()> &shown, const std::function<void()> &bare);
    const std::vector<double> &shown() const { return shown_; }
    const std::vector<double> &bare() const { return bare_; }
    double shownTotalUs() const { return shownTotal_; }
    double bareTotalUs() const { return bareTotal_; }

  private:
    std::vector<double> shown_, bare_;
    double shownTotal_ = 0, bareTotal_ = 0;
};
