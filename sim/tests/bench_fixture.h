// A bench daemon inside the test process: a fresh run directory, a manual
// clock and a small bench, with the stand-in libraries linked as an
// application links them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cardapi/cardapi.h"
#include "server.h"

namespace simtest {

// The run directory every stand-in of this process talks to ($CARDSIM_DIR,
// set by main before the first call and never changed: the notification
// threads read it at any time).
const std::string &runDir();

// Two motion cards (the second with a 2 ms task time), two second cards.
nlohmann::json smallBench();

// Empties a directory and recreates it with mode 0700.
void freshDir(const std::string &dir);

// Waits until pred holds, checking every few milliseconds; false after
// `seconds` (a guard against hanging, not a timing assertion).
bool waitUntil(const std::function<bool()> &pred, double seconds = 10);

class BenchTest : public ::testing::Test {
  protected:
    void SetUp() override { startServer(smallBench()); }
    void TearDown() override { stopServer(); }

    // A new daemon in a fresh run directory with this bench and a manual clock.
    void startServer(const nlohmann::json &bench);
    void stopServer();

    // A control command that must succeed; returns its output.
    std::string ctl(const std::vector<std::string> &args);
    // A control command's code and output, success or not.
    int ctlRc(const std::vector<std::string> &args, std::string &out);
    std::vector<std::string> log();
    int64_t modelTime();

    // open, boot every card, initialise the bus and start every ring.
    void bootAll();

    std::unique_ptr<sim::Server> server;
};

// The call log line of the last call of a routine, or "".
std::string lastLogLine(const std::vector<std::string> &log, const std::string &routine);

} // namespace simtest
