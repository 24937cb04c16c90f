// The cardsim daemon: serves the stand-in libraries and the control client
// on Unix sockets in its run directory, runs the clock, owns the bench.
#pragma once

#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench.h"
#include "call_log.h"
#include "j904_host.h"

namespace sim {

class Server {
  public:
    explicit Server(std::string dir);
    ~Server();

    // Takes the run directory (refusing when another daemon holds it), binds
    // the sockets and starts serving. Returns false and says why on failure.
    bool start(std::string &why);
    // Stops serving and waits for every thread. Safe to call twice.
    void stop();
    // Blocks until a control client asks the daemon to stop.
    void waitForStop();
    bool stopRequested() const { return stopRequested_.load(); }

    // Runs fn on the bench under the daemon's lock (tests, control).
    template <class F> auto withBench(F fn)
    {
        std::lock_guard<std::mutex> g(mu_);
        return fn(bench_);
    }
    // Executes one control command; returns 0 and fills out, or non-zero
    // with a message.
    int control(const std::vector<std::string> &args, std::string &out);
    // After changing the bench from outside: wake those waiting for events.
    void notifyEvents();

    const std::string &dir() const { return dir_; }

  private:
    void acceptLoop(int listenFd, bool control);
    void serveConnection(int fd, bool control);
    void clockLoop();
    bool handleCall(const uint8_t *p, size_t n, int pid, const std::string &file, const std::string &cwd,
                    std::vector<uint8_t> &reply);
    void waitEvents(int pid, const std::string &file, std::vector<uint8_t> &reply);
    void refuse(int pid, const std::string &why);
    // Model time moved on: tell the models that keep their own state.
    void advanced();
    // Tells the digital-I/O cards the clock mode now, under mu_: they stamp
    // and time their writes by it, so a mode change must reach them before
    // the next write or step, not at the clock thread's next turn.
    void syncDioClock();

    std::string dir_;
    int lockFd_ = -1;
    int cardsFd_ = -1;
    int controlFd_ = -1;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> stopRequested_{false};

    std::mutex mu_; // guards bench_, log_ and the clock origin
    std::condition_variable eventsCv_;
    Bench bench_;
    CallLog log_;
    int64_t realOrigin_ = 0; // steady-clock µs that corresponds to model time 0
    j904::Host dio_;

    std::mutex connMu_;
    std::list<std::pair<int, std::thread>> conns_;
    std::thread cardsThread_, controlThread_, clockThread_;
    std::mutex stopMu_;
    std::condition_variable stopCv_;
};

// True when a daemon answers in dir.
bool benchRunning(const std::string &dir);

// The control commands, one per line (what 'cardsim help' prints).
const char *controlHelp();

} // namespace sim
