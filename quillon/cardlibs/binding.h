// Binding of the card libraries by name: each routine is resolved from its
// library file at its first call (next to the program first, then the
// system's library path). Every call passes one observer point that sees the
// routine, its arguments and out-values, its status, time and duration.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cardapi/desc.h"

namespace cardlib {

// Status of a call whose library file or routine is missing.
constexpr int16_t kCantFindLibrary = 903;

struct CallRecord {
    int id;
    const cardapi_routine *routine;
    void *const *args; // as the generated binding passes them; valid during the notification
    int16_t status;
    bool missing;   // the routine could not be resolved
    double startMs; // since the program started
    double durationUs;
    // The call was already running when the first observer came: its start
    // and duration are unknown (startMs and durationUs are 0).
    bool startedBefore = false;
};

using Observer = std::function<void(const CallRecord &)>;
// Observers run on the calling thread (interrupt callbacks call from the
// libraries' own threads). Returns a handle for removeObserver.
int addObserver(Observer o);
void removeObserver(int handle);
// Whether any observer listens: only then does a call pay for the observer point.
bool observed();

// Where library files are looked for; by default the program's folder and
// then the system path. Tests point it elsewhere.
void setSearchPath(const std::vector<std::string> &dirs, bool systemPath);
// Forgets every resolved routine (the next call resolves again).
void forgetResolved();

// Formats one argument of a call record for people ("CardNo=0", "Version=>96").
std::string describeArgs(const CallRecord &r);

class CallScope {
  public:
    CallScope(int id, void *const *args);
    void *fn;
    int16_t done(int16_t status);
    // Reports the missing routine and ends the calling action.
    [[noreturn]] int16_t missing();

  private:
    int id_;
    void *const *args_;
    double start_; // negative: nobody observed the call's start
};

} // namespace cardlib
