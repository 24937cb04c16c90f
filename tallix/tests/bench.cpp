/*
 * Gives each test a private daemon and takes it down again. SetUp points CARDSIM_DIR at a new
 * temporary directory, so it has to run before startBench starts the daemon there and
 * openExpecting opens the library against it. The query helpers go through control and parse its
 * text reply.
 */
#include "bench.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

void BenchTest::SetUp()
{
    char tmpl[] = "/tmp/tallix-test-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    ::setenv("CARDSIM_DIR", (root_ + "/run").c_str(), 1);
}

void BenchTest::TearDown()
{
    // The library closes while the daemon still runs, and the directory goes last. server_ is null
    // when the test never started a bench.
    _TALLIX_close();
    if (server_)
        server_->stop();
    server_.reset();
    std::filesystem::remove_all(root_);
}

void BenchTest::startBench(const std::string &dioCards)
{
    server_ = std::make_unique<sim::Server>(root_ + "/run");
    std::string why;
    ASSERT_TRUE(server_->start(why)) << why;
    control({"load-json", R"({"clock": {"mode": "manual"}, "dio_cards": )" + dioCards + "}"});
}

std::string BenchTest::control(const std::vector<std::string> &args)
{
    std::string out;
    EXPECT_EQ(server_->control(args, out), 0) << out;
    return out;
}

uint32_t BenchTest::cardRegister(int instance, uint32_t offset)
{
    return static_cast<uint32_t>(
        std::stoul(control({"dio", "reg", std::to_string(instance), std::to_string(offset)}), nullptr, 16));
}

std::vector<std::string> BenchTest::lines(const std::vector<std::string> &args)
{
    std::istringstream in(control(args));
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

void BenchTest::openExpecting(unsigned count)
{
    // A count no test expects, so an open that leaves n unwritten fails the comparison.
    uint8_t n = 0xEE;
    ASSERT_EQ(_TALLIX_open_card(&n), 0);
    ASSERT_EQ(n, count);
}

uint64_t BenchTest::shown(const std::string &prefix, const std::string &field)
{
    // The spaces make the field match as a whole word, not as part of a longer one.
    std::string key = " " + field + " ";
    for (const std::string &l : lines({"dio", "show"}))
        if (l.compare(0, prefix.size(), prefix) == 0 && l.find(key) != std::string::npos)
            return std::stoull(l.substr(l.find(key) + key.size()));
    ADD_FAILURE() << "dio show has no line '" << prefix << "...' with " << field;
    return 0;
}

void BenchTest::advance(const std::string &duration)
{
    control({"advance", duration});
}
