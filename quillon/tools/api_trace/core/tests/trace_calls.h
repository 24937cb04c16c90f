// Calls as the binding passes them to its observers, with made-up values:
// integers 3 unless given, doubles 2.5, arrays counting 1, 2, 3 ... at the
// length their description gives, strings "cfg/ring.txt", text "text".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "cardlibs/binding.h"

namespace trace_test {

class FakeCall {
  public:
    explicit FakeCall(const cardapi_routine &r, const std::map<std::string, int64_t> &values = {},
                      const std::string &str = "cfg/ring.txt");
    FakeCall(const FakeCall &) = delete;
    cardlib::CallRecord record(int16_t status = 0, bool missing = false) const;
    // The argument pointer of a parameter, to change a value.
    void *arg(const std::string &name) const;

  private:
    const cardapi_routine &r_;
    std::vector<std::vector<unsigned char>> storage_;
    std::vector<void *> args_;
    std::string str_;
};

const cardapi_routine &routine(const char *name);
void traceCallback(int16_t, int16_t);
void traceCardCallback(uint32_t);

} // namespace trace_test
