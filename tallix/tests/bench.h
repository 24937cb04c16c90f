// A bench of its own per test: an in-process cardsim daemon with a manual
// clock in a fresh run directory, which the library finds through
// CARDSIM_DIR.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server.h"
#include "tallix.h"

class BenchTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the daemon with these dio_cards entries (a JSON array text).
    void startBench(const std::string &dioCards);
    // A control command; fails the test when the daemon refuses it.
    std::string control(const std::vector<std::string> &args);
    // dio reg INSTANCE OFFSET as a number.
    uint32_t cardRegister(int instance, uint32_t offset);
    // The lines of a dio listing (writes, requests).
    std::vector<std::string> lines(const std::vector<std::string> &args);
    // Opens the library and expects count cards.
    void openExpecting(unsigned count);
    // The number after " field " in the first dio show line that begins
    // with prefix.
    uint64_t shown(const std::string &prefix, const std::string &field);
    // The register writes the card has taken in so far.
    uint64_t writesTaken(int instance) { return shown("instance " + std::to_string(instance) + " ", "writes"); }
    // Runs model time on (manual clock), e.g. "100ms".
    void advance(const std::string &duration);

    std::string root_; // temporary directory; the run directory is root_/run
    std::unique_ptr<sim::Server> server_;
};
