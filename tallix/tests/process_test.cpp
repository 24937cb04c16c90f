// Whole processes: one process at a time holds the library, a crashed holder
// locks nobody out, and the example program reads the default bench's card.
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

extern char **environ;

namespace {

struct Child {
    pid_t pid = -1;
    int in = -1;  // its standard input
    int out = -1; // its standard output
    int err = -1; // its standard error
};

// Starts argv with CARDSIM_DIR set (and HOME, when given, and the
// variables of extra), its three standard streams on pipes.
Child spawn(const std::vector<std::string> &argv, const std::string &runDir, const std::string &home = "",
            const std::vector<std::string> &extra = {})
{
    int i[2], o[2], e[2];
    EXPECT_EQ(::pipe2(i, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(o, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(e, O_CLOEXEC), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, i[0], 0);
    posix_spawn_file_actions_adddup2(&fa, o[1], 1);
    posix_spawn_file_actions_adddup2(&fa, e[1], 2);
    std::vector<std::string> env{"CARDSIM_DIR=" + runDir};
    if (!home.empty())
        env.push_back("HOME=" + home);
    env.insert(env.end(), extra.begin(), extra.end());
    auto replaced = [&](const std::string &var) {
        std::string name = var.substr(0, var.find('=') + 1);
        for (const std::string &e : env)
            if (e.rfind(name, 0) == 0)
                return true;
        return false;
    };
    for (char **p = environ; *p; ++p)
        if (!replaced(*p))
            env.push_back(*p);
    std::vector<char *> a, v;
    for (auto &s : argv)
        a.push_back(const_cast<char *>(s.c_str()));
    a.push_back(nullptr);
    for (auto &s : env)
        v.push_back(const_cast<char *>(s.c_str()));
    v.push_back(nullptr);
    Child c;
    EXPECT_EQ(posix_spawn(&c.pid, a[0], &fa, nullptr, a.data(), v.data()), 0);
    posix_spawn_file_actions_destroy(&fa);
    ::close(i[0]);
    ::close(o[1]);
    ::close(e[1]);
    c.in = i[1];
    c.out = o[0];
    c.err = e[0];
    return c;
}

std::string readAll(int fd)
{
    std::string s;
    char b[256];
    for (ssize_t n; (n = ::read(fd, b, sizeof b)) > 0;)
        s.append(b, static_cast<size_t>(n));
    return s;
}

std::string readLine(int fd)
{
    std::string s;
    for (char ch; ::read(fd, &ch, 1) == 1 && ch != '\n';)
        s += ch;
    return s;
}

// Waits for the child's end: its exit status, or 128 + signal.
int finish(Child &c, std::string *out = nullptr, std::string *err = nullptr)
{
    ::close(c.in);
    std::string o = readAll(c.out), e = readAll(c.err);
    ::close(c.out);
    ::close(c.err);
    int st = 0;
    ::waitpid(c.pid, &st, 0);
    if (out)
        *out = o;
    if (err)
        *err = e;
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

class ProcessTest : public ::testing::Test {
  protected:
    // Runs argv (with the variables of extra) while a daemon serves the
    // default bench; its exit status.
    int runWithDaemon(const std::vector<std::string> &argv, std::string &out, std::string &err,
                      const std::vector<std::string> &extra = {})
    {
        Child start = spawn({CARDSIM, "start"}, run_);
        if (finish(start, &out, &err) != 0) {
            ADD_FAILURE() << "cardsim start: " << err;
            return -1;
        }
        Child c = spawn(argv, run_, "", extra);
        int rc = finish(c, &out, &err);
        Child stop = spawn({CARDSIM, "stop"}, run_);
        finish(stop);
        return rc;
    }
    void SetUp() override
    {
        char tmpl[] = "/tmp/tallix-proc-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        run_ = root_ + "/run";
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    std::string root_, run_;
};

enum class HolderEnd { Exits, Killed };

class OneProcess : public ProcessTest, public ::testing::WithParamInterface<HolderEnd> {};

} // namespace

TEST_P(OneProcess, SecondProcessIsRefusedUntilTheHolderIsGone)
{
    Child holder = spawn({TALLIX_PROBE, "hold"}, run_);
    ASSERT_EQ(readLine(holder.out), "open 0"); // holds the library from here on

    std::string out, err;
    Child second = spawn({TALLIX_PROBE, "try"}, run_);
    EXPECT_EQ(finish(second, &out, &err), 1); // open refused
    EXPECT_NE(err.find("DLL already in use!!"), std::string::npos) << err;
    EXPECT_NE(err.find("DLL kernel"), std::string::npos) << err;

    if (GetParam() == HolderEnd::Killed) {
        ::kill(holder.pid, SIGKILL);
        EXPECT_EQ(finish(holder), 128 + SIGKILL);
    } else {
        EXPECT_EQ(finish(holder), 0);
    }
    Child third = spawn({TALLIX_PROBE, "try"}, run_);
    EXPECT_EQ(finish(third, &out, &err), 0);
    EXPECT_EQ(err, "");
}

INSTANTIATE_TEST_SUITE_P(HolderEnds, OneProcess, ::testing::Values(HolderEnd::Exits, HolderEnd::Killed),
                         [](const auto &info) { return info.param == HolderEnd::Exits ? "Exits" : "Killed"; });

TEST_F(ProcessTest, ExampleReadsTheDefaultBenchsCard)
{
    std::string out, err;
    Child none = spawn({TALLIX_INFO}, run_);
    ASSERT_EQ(finish(none, &out, &err), 0) << err;
    EXPECT_EQ(out, "0 card(s)\n"); // no daemon: no cards

    ASSERT_EQ(runWithDaemon({TALLIX_INFO}, out, err), 0) << err;
    EXPECT_EQ(out, "1 card(s)\ndevice 0: card 0, hardware id 0x0904, FPGA version 0x21\n");
}

TEST_F(ProcessTest, LibraryNeedsNothingOfTheProject)
{
    std::string out, err;
    Child readelf = spawn({"/usr/bin/readelf", "-d", TALLIX_LIBRARY}, run_);
    ASSERT_EQ(finish(readelf, &out, &err), 0) << err;
    std::vector<std::string> needed;
    for (size_t p = 0; (p = out.find("Shared library: [", p)) != std::string::npos;) {
        p += 17;
        needed.push_back(out.substr(p, out.find(']', p) - p));
    }
    for (const std::string &n : needed) {
        bool system = n.rfind("libc.so", 0) == 0 || n.rfind("ld-linux", 0) == 0 || n.rfind("libm.so", 0) == 0 ||
                      n.rfind("libstdc++", 0) == 0 || n.rfind("libgcc_s", 0) == 0 || n.rfind("libasan", 0) == 0 ||
                      n.rfind("libubsan", 0) == 0 || n.rfind("libtsan", 0) == 0 || n.rfind("libpthread", 0) == 0 ||
                      n.rfind("libdl", 0) == 0;
        EXPECT_TRUE(system) << "libTALLIX.so needs " << n;
    }
}

// A lock directory beside the run directory that is not private (another
// user could have made it) is not used: the guard still holds, in the home
// directory's cache.
TEST_F(ProcessTest, ALockDirectoryOthersCanWriteIsNotUsed)
{
    std::string taken = root_ + "/tallix-" + std::to_string(::getuid());
    ASSERT_EQ(::mkdir(taken.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(taken.c_str(), 0777), 0);
    std::string home = root_ + "/home";
    ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
    Child holder = spawn({TALLIX_PROBE, "hold"}, run_, home);
    ASSERT_EQ(readLine(holder.out), "open 0");
    Child second = spawn({TALLIX_PROBE, "try"}, run_, home);
    std::string out, err;
    EXPECT_EQ(finish(second, &out, &err), 1) << err;
    EXPECT_EQ(finish(holder), 0);
    EXPECT_TRUE(std::filesystem::is_empty(taken));
    EXPECT_TRUE(std::filesystem::exists(home + "/.cache/tallix-" + std::to_string(::getuid()) + "/library.lock"));
    auto perms = std::filesystem::status(home + "/.cache/tallix-" + std::to_string(::getuid())).permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

// With neither the run directory's neighbour nor the home cache usable, the
// guard takes the login's runtime directory when the system made one; else it
// is off, and every process that loads the library says so.
TEST_F(ProcessTest, WithNoPrivateLockDirectoryTheGuardMovesOrSaysItIsOff)
{
    std::string uid = std::to_string(::getuid());
    std::string taken = root_ + "/tallix-" + uid;
    ASSERT_EQ(::mkdir(taken.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(taken.c_str(), 0777), 0);
    std::string runtime = "/run/user/" + uid;
    struct stat st {};
    bool haveRuntime =
        ::stat(runtime.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
    const std::vector<std::string> noHome{"HOME="};
    Child holder = spawn({TALLIX_PROBE, "hold"}, run_, "", noHome);
    ASSERT_EQ(readLine(holder.out), "open 0");
    Child second = spawn({TALLIX_PROBE, "try"}, run_, "", noHome);
    std::string out, err, holderErr;
    int secondRc = finish(second, &out, &err);
    EXPECT_EQ(finish(holder, nullptr, &holderErr), 0);
    EXPECT_TRUE(std::filesystem::is_empty(taken));
    if (haveRuntime) {
        EXPECT_EQ(secondRc, 1) << err;
        EXPECT_EQ(holderErr, "");
        EXPECT_TRUE(std::filesystem::exists(runtime + "/tallix-" + uid + "/library.lock"));
    } else {
        EXPECT_EQ(secondRc, 0) << err;
        for (const std::string &e : {holderErr, err})
            EXPECT_NE(e.find("no private directory for the lock file"), std::string::npos) << e;
    }
}

// exit() inside a callback unloads the library on the service thread, which
// must not wait for itself (an abort) but end the process as asked.
TEST_F(ProcessTest, ExitInsideACallbackEndsTheProcessNormally)
{
    std::string out, err;
    EXPECT_EQ(runWithDaemon({TALLIX_PROBE, "exit-in-callback"}, out, err), 7) << err;
}

// The loop example on the default bench, in real time: output to input with
// its interrupt, PWM to counter.
TEST_F(ProcessTest, LoopExamplePassesOnTheDefaultBench)
{
    std::string out, err;
    EXPECT_EQ(runWithDaemon({TALLIX_LOOP}, out, err), 0) << out << err;
    EXPECT_NE(out.find("callback: 1 call(s), status 0x0002"), std::string::npos) << out;
}

// A caller kept from running right after it switched PWM on (the bench
// takes the write in meanwhile) still finds the count within its bounds:
// they are taken before the writes.
TEST_F(ProcessTest, LoopExamplePassesWhenItsCallerIsSlowAfterTheWrites)
{
    std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
    if (const char *a = std::getenv("ASAN_OPTIONS"))
        asan += std::string(":") + a;
    std::string out, err;
    EXPECT_EQ(runWithDaemon({TALLIX_LOOP}, out, err, {std::string("LD_PRELOAD=") + TALLIX_SLOW_CALLER, asan}), 0)
        << out << err;
    EXPECT_NE(out.find("all steps passed"), std::string::npos) << out;
}

// A daemon killed outright (no clean stop to give the windows up) is still
// reported: the window then fails instead of showing its last contents, and
// a write is refused instead of going into a ring nobody drains.
TEST_F(ProcessTest, AKilledDaemonIsReportedToAProgramThatRuns)
{
    Child daemon = spawn({CARDSIM, "start", "--foreground"}, run_);
    ASSERT_NE(readLine(daemon.out).find("serving"), std::string::npos);
    Child probe = spawn({TALLIX_PROBE, "dead-driver"}, run_);
    EXPECT_EQ(readLine(probe.out), "open 0 read 0");
    ::kill(daemon.pid, SIGKILL);
    EXPECT_EQ(finish(daemon), 128 + SIGKILL);
    ASSERT_EQ(::write(probe.in, "\n", 1), 1);
    std::string out, err;
    EXPECT_EQ(finish(probe, &out, &err), 0) << err;
    EXPECT_EQ(out, "get_input 6 set_output 6 memory_write_dword 7\n");
}
