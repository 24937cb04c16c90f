// The bus endurance test of the test frame's "bus" box, one step per tick
// of the main window's Timer3: re-open and re-initialise every motion card,
// check that the same slaves answer with the same identity and version,
// move them (forwards on even passes, back on odd ones), wait for the moves,
// reset the cards, and count the passes.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace shell {

class BusEndurance {
  public:
    // stop clears the "bus" box (which calls stop() here); caption shows
    // the pass counter on it.
    BusEndurance(std::function<void()> stopBox, std::function<void(const QString &)> caption);

    // The box was set: a fresh reference, counters at 0, step 1.
    void start();
    // The box was cleared. A test stopped after its cards were closed opens
    // them again, so the program's view of them holds.
    void stop();
    // One Timer3 tick: one step.
    void tick();

    int step() const { return step_; }
    int passes() const { return passes_; }
    int failures() const { return failures_; }
    bool running() const { return running_; }

  private:
    struct NodeRef {
        int32_t deviceType = 0, identity = 0;
        int16_t version = 0;
    };
    struct CardRef {
        int16_t card = 0;
        int32_t mask = 0, current = 0;
        std::array<NodeRef, 12> nodes{};
    };

    void record();
    void reopen();
    void move();
    void waitDone();
    void resetCards();
    // Writes a failure line; false once the test has stopped.
    bool fail(const QString &line);
    bool check(int16_t status, const QString &line);

    std::function<void()> stopBox_;
    std::function<void(const QString &)> caption_;
    std::vector<CardRef> ref_; // by sequence index, one per opened card
    int step_ = 1, passes_ = 0, failures_ = 0;
    bool running_ = false;
    bool closed_ = false; // step 4 closed the library
};

} // namespace shell
