// The bench's record of every routine call and every refused request.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace sim {

class CallLog {
  public:
    explicit CallLog(size_t capacity = 20000) : capacity_(capacity) {}
    void add(int64_t modelUs, int pid, std::string text);
    // The last n entries (all when n is 0), one line each.
    std::vector<std::string> tail(size_t n) const;
    void clear() { lines_.clear(); }

  private:
    size_t capacity_;
    std::deque<std::string> lines_;
};

} // namespace sim
