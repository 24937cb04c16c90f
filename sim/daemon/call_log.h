// The bench's record of every routine call and every refused request. Calls
// are kept as they were decoded and put into words only when someone reads
// the log, so that recording costs a call almost nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wire.h"

namespace sim {

class CallLog {
  public:
    explicit CallLog(size_t capacity = 20000) : capacity_(capacity) {}
    // A line of text (a refused request).
    void add(int64_t modelUs, int pid, std::string text);
    // A call with its out-values and status.
    void addCall(int64_t modelUs, int pid, const wire::Call &call, int16_t status);
    // The last n entries (all when n is 0), one line each, oldest first.
    std::vector<std::string> tail(size_t n) const;
    void clear();

  private:
    struct Entry {
        int64_t wallNs = 0;
        int64_t modelUs = 0;
        int pid = 0;
        int16_t status = 0;
        bool isCall = false;
        wire::Call call; // reused from entry to entry: no allocation once warm
        std::string text;
    };
    Entry &push(int64_t modelUs, int pid);
    std::string format(const Entry &e) const;

    size_t capacity_;
    std::vector<Entry> ring_;
    size_t next_ = 0;  // where the next entry goes
    size_t count_ = 0; // entries held
};

} // namespace sim
