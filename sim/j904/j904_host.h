// The digital-I/O cards' driver endpoints of the bench: one per card of the
// bench, opened by TALLIX's platform layer in the run directory.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench.h"

namespace sim::j904 {

class Host {
  public:
    Host();
    ~Host();
    // Opens one endpoint per card in the run directory dir.
    bool start(const std::string &dir, const std::vector<DioCard> &cards, std::string &why);
    void stop();
    // The bench was replaced: close the old endpoints, open the new ones.
    void reload(const std::vector<DioCard> &cards);
    // Model time moved on (called under the bench lock).
    void advanceTo(int64_t modelUs);
    // Every card takes in the writes logged so far, with no model time passing.
    void takeInWrites();
    // Model time runs in real time: model µs = steady-clock µs - originUs, so
    // a driver request brings its card up to the present first. Any other
    // clock: kNoRealTime.
    static constexpr int64_t kNoRealTime = INT64_MIN;
    void followRealTime(int64_t originUs);
    // Control commands beginning with "dio"; returns 0 or non-zero with a message.
    int control(const std::vector<std::string> &args, std::string &out);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace sim::j904
