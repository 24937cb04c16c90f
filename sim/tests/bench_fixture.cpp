/*
 * Runs the simulator's server inside the test process and drives it from two sides: control
 * commands set up and inspect the bench, while library calls act on its cards. The main function
 * creates a private directory and names it in CARDSIM_DIR before the tests run, and the server and
 * the libraries meet there. A test first calls startServer, which empties the run directory and
 * loads a bench, and then bootAll, which brings the loaded cards up. Control commands need a
 * running server, since they go straight to it.
 */
#include "bench_fixture.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace simtest {

namespace {
std::string gRunDir;
std::string gRoot;
} // namespace

const std::string &runDir()
{
    return gRunDir;
}

nlohmann::json smallBench()
{
    return nlohmann::json::parse(R"({
      "motion_cards": [
        {"card_no": 0, "version": 100, "dio_in": "0x55", "slaves": [
          {"node": 1, "kind": "T2", "version": 2},
          {"node": 3, "kind": "HX1PY", "socket": 2, "module_version": 7},
          {"node": 4, "kind": "NL-4PX-Mode2"}
        ]},
        {"card_no": 1, "version": 130, "task_time_us": 2000, "slaves": [
          {"node": 2, "kind": "NL-4AI"},
          {"node": 12, "kind": "T2"}
        ]}
      ],
      "second_cards": [ {"card_no": 0, "version": 300}, {"card_no": 3, "version": 310} ],
      "dio_cards": [],
      "clock": {"mode": "manual"}
    })");
}

// Deletes everything below the directory before making it again, open to its owner only.
void freshDir(const std::string &dir)
{
    fs::remove_all(dir);
    fs::create_directories(dir);
    ::chmod(dir.c_str(), 0700);
}

bool waitUntil(const std::function<bool()> &pred, double seconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the deadline, so it is checked at least once even with zero
    // seconds.
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void BenchTest::startServer(const nlohmann::json &bench)
{
    // An earlier server must stop before its directory is erased.
    stopServer();
    freshDir(runDir());
    server = std::make_unique<sim::Server>(runDir());
    std::string why;
    ASSERT_TRUE(server->start(why)) << why;
    ctl({"load-json", bench.dump()});
    // Sent after the bench, so the clock is manual whatever the bench says about it.
    ctl({"clock", "manual"});
}

void BenchTest::stopServer()
{
    if (server)
        server->stop();
    server.reset();
}

int BenchTest::ctlRc(const std::vector<std::string> &args, std::string &out)
{
    out.clear();
    return server->control(args, out);
}

std::string BenchTest::ctl(const std::vector<std::string> &args)
{
    std::string out;
    int rc = ctlRc(args, out);
    EXPECT_EQ(rc, 0) << args[0] << ": " << out;
    return out;
}

std::vector<std::string> BenchTest::log()
{
    std::vector<std::string> lines;
    std::string out = ctl({"log"});
    size_t at = 0;
    while (at < out.size()) {
        size_t nl = out.find('\n', at);
        // A last line without a newline is kept: "a\nb" gives two lines.
        if (nl == std::string::npos)
            nl = out.size();
        lines.push_back(out.substr(at, nl - at));
        at = nl + 1;
    }
    return lines;
}

int64_t BenchTest::modelTime()
{
    return std::stoll(ctl({"time"}));
}

void BenchTest::bootAll()
{
    int16_t count = 0;
    ASSERT_EQ(_RVK_01_open(&count), 0);
    for (int16_t k = 0; k < count; ++k) {
        int16_t card = -1;
        // Cards are found by position because their numbers may have gaps. All cards are
        // initialized before the bus, and the rings start last.
        ASSERT_EQ(_RVK_01_get_CardNo_seq(k, &card), 0);
        ASSERT_EQ(_RVK_01_pci_initial(card), 0) << "card " << card;
    }
    ASSERT_EQ(_RVK_01_initial_bus2(), 0);
    for (int16_t k = 0; k < count; ++k) {
        int16_t card = -1;
        ASSERT_EQ(_RVK_01_get_CardNo_seq(k, &card), 0);
        ASSERT_EQ(_RVK_01_start_ring(card, 0), 0) << "card " << card;
    }
}

std::string lastLogLine(const std::vector<std::string> &log, const std::string &routine)
{
    // Searches from the end for the latest call. The space before and the bracket after the name
    // keep longer names from matching.
    for (auto it = log.rbegin(); it != log.rend(); ++it)
        if (it->find(" " + routine + "(") != std::string::npos)
            return *it;
    return {};
}

} // namespace simtest

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Short paths: socket addresses are limited to 107 bytes.
    char root[] = "/tmp/cardsim-test-XXXXXX";
    // Replaces the X characters in place, so root must be a writable array.
    if (!::mkdtemp(root)) {
        std::perror("mkdtemp");
        return 1;
    }
    simtest::gRoot = root;
    simtest::gRunDir = simtest::gRoot + "/run";
    // Before any stand-in call: the libraries find the daemon through it.
    ::setenv("CARDSIM_DIR", simtest::gRunDir.c_str(), 1);
    simtest::freshDir(simtest::gRunDir);
    int rc = RUN_ALL_TESTS();
    // With an error code the removal doesn't throw, and the test result is still returned.
    std::error_code ec;
    fs::remove_all(simtest::gRoot, ec);
    return rc;
}
