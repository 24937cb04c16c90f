// The daemon as a process: one per run directory, a private run directory,
// and the stand-ins' behaviour with no daemon, a hung one and a killed one.
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_fixture.h"
#include "wire.h"

extern char **environ;

namespace simtest {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as "", so a failure message that quotes it stays usable.
std::string readText(const std::string &path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Starts the cardsim program; its stdout and stderr go to `output`.
pid_t spawnCardsim(const std::vector<std::string> &args, const std::string &output)
{
    std::vector<std::string> all = {CARDSIM_EXE};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers refer into the strings of `all`, so `all` must be complete before this loop
    // and stay unchanged until posix_spawn returns.
    std::vector<char *> argv;
    for (std::string &a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Append mode lets two daemons started one after the other share one output file; whoever
    // wants only the latest run must remove the file first.
    posix_spawn_file_actions_addopen(&fa, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // File actions run in the order they were added, so stderr is duplicated from the already
    // redirected stdout and both streams land in the same file.
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = -1;
    // posix_spawn returns the error number itself, hence strerror(rc) below and not errno. It does
    // no PATH search, so CARDSIM_EXE has to be a usable path.
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    EXPECT_EQ(rc, 0) << std::strerror(rc);
    return rc == 0 ? pid : -1;
}

// Blocks until the child ends and folds both kinds of ending into one number, as a shell does:
// exit code 1 gives 1, death by SIGKILL (9) gives 128 + 9 = 137.
int waitExit(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs the cardsim program to its end: exit code and what it printed.
int runCardsim(const std::vector<std::string> &args, std::string &printed)
{
    // Kept beside the run directory, not in it, so that freshDir(runDir()) does not take the
    // output away.
    std::string out = fs::path(runDir()).parent_path() / "cli.out";
    // The child appends, so text left from an earlier run could satisfy a search meant for this
    // one.
    fs::remove(out);
    int rc = waitExit(spawnCardsim(args, out));
    printed = readText(out);
    return rc;
}

// lstat looks at the entry itself and does not follow a link. The mask drops the file type but
// keeps the setuid, setgid and sticky bits, so a stray one of those also fails a comparison with
// 0700.
mode_t modeOf(const std::string &path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Measures real time on a clock that never jumps, whatever clock the daemon's model runs on.
double secondsOf(const std::function<void()> &f)
{
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

TEST_F(BenchTest, ASecondDaemonOnTheSameDirectoryRefusesAndTheFirstServesOn)
{
    {
        // The inner scope destroys the refused server before the checks below, which therefore
        // also cover what its destructor does to the first one's sockets.
        sim::Server second(runDir());
        std::string why;
        EXPECT_FALSE(second.start(why));
        // The fixture's daemon runs inside this test, so the pid in the refusal is our own.
        EXPECT_NE(
            why.find("another cardsim daemon (pid " + std::to_string(::getpid()) + ") is already serving " + runDir()),
            std::string::npos)
            << why;
    }
    std::string printed;
    EXPECT_EQ(runCardsim({"--dir", runDir(), "start", "--foreground"}, printed), 1);
    EXPECT_NE(printed.find("another cardsim daemon"), std::string::npos) << printed;
    EXPECT_EQ(runCardsim({"--dir", runDir(), "start"}, printed), 1) << "daemonised start says it too";
    EXPECT_NE(printed.find("another cardsim daemon"), std::string::npos) << printed;

    // The refused ones took nothing away.
    int16_t count = 0;
    EXPECT_EQ(_RVK_01_open(&count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(runCardsim({"--dir", runDir(), "status"}, printed), 0) << printed;
}

TEST(RunDirectory, IsPrivateToItsUser)
{
    std::string dir = fs::path(runDir()).parent_path() / "private";
    fs::remove_all(dir);
    // Made too open on purpose: start has to tighten an existing directory to 0700, not merely
    // create a new one correctly.
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    {
        sim::Server s(dir);
        std::string why;
        ASSERT_TRUE(s.start(why)) << why;
        EXPECT_EQ(modeOf(dir), 0700u);
        EXPECT_EQ(modeOf(wire::cardsSocket(dir)), 0600u);
        EXPECT_EQ(modeOf(wire::controlSocket(dir)), 0600u);
        EXPECT_EQ(modeOf(dir + "/cardsim.lock"), 0600u);
    }
    EXPECT_FALSE(fs::exists(wire::cardsSocket(dir))) << "a stopped daemon removes its sockets";

    // Nobody is served through a link that points elsewhere.
    std::string link = dir + "-link";
    fs::remove(link);
    // The target is the directory that was served a moment ago, so only the link itself can be the
    // reason for the refusal.
    fs::create_directory_symlink(dir, link);
    sim::Server s(link);
    std::string why;
    EXPECT_FALSE(s.start(why));
    EXPECT_NE(why.find("is not a directory of this user"), std::string::npos) << why;
}

void onInterrupt(int16_t card, int16_t node);
std::mutex gMu;
// Filled by the callback and never cleared; the check for exactly one pair at the end of the
// restart test relies on no earlier delivery.
std::vector<std::pair<int16_t, int16_t>> gGot;
void onInterrupt(int16_t card, int16_t node)
{
    std::lock_guard<std::mutex> g(gMu);
    gGot.emplace_back(card, node);
}

// What an application sees of a bench that is not there: no cards, and every
// other call fails at once.
void expectNoBench()
{
    // The count starts at 9 so that a 0 afterwards proves open wrote it; open itself reports
    // success.
    int16_t count = 9, v = 0;
    EXPECT_EQ(_RVK_01_open(&count), 0);
    EXPECT_EQ(count, 0);
    count = 9;
    EXPECT_EQ(_n750_open(&count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(_RVK_01_initial_bus2(), wire::kNoBench);
    EXPECT_EQ(_RVK_01_get_card_version(0, &v), wire::kNoBench);
    EXPECT_EQ(_RVK_01_link_interrupt(0, onInterrupt), wire::kNoBench);
    EXPECT_EQ(_n750_initial_card(0), wire::kNoBench);
    EXPECT_EQ(_RVK_01_close(), wire::kNoBench);
}

TEST(NoDaemon, StandInsAnswerAsAPcWithoutCards)
{
    freshDir(runDir());
    // The limit covers all seven calls together, so none of them may sit out a timeout of a second
    // or more.
    EXPECT_LT(secondsOf(expectNoBench), 1.5);
}

TEST(CommandLine, AnswersWithoutADaemonAndRefusesABadBench)
{
    freshDir(runDir());
    std::string printed;
    EXPECT_EQ(runCardsim({"--dir", runDir(), "help"}, printed), 0);
    EXPECT_NE(printed.find("fault coupler CARD NODE CODE"), std::string::npos) << printed;
    // Exit code 2 tells a missing daemon apart from a refused start, which gives 1.
    EXPECT_EQ(runCardsim({"--dir", runDir(), "fault", "drop", "0", "1"}, printed), 2);
    EXPECT_NE(printed.find("no daemon is running in " + runDir()), std::string::npos) << printed;

    std::string bench = fs::path(runDir()).parent_path() / "bad.json";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // child reads it.
    std::ofstream(bench) << R"({"motion_cards": {"card_no": 0}})";
    EXPECT_EQ(runCardsim({"--dir", runDir(), "start", "--foreground", "--bench", bench}, printed), 1);
    EXPECT_NE(printed.find("motion_cards: expected an array"), std::string::npos) << printed;
    EXPECT_FALSE(sim::benchRunning(runDir()));
}

TEST(DaemonProcess, KilledMidRunCallsFailFastAndARestartServesAgain)
{
    freshDir(runDir());
    std::string out = fs::path(runDir()).parent_path() / "daemon.out";
    auto start = [&] {
        pid_t pid = spawnCardsim({"--dir", runDir(), "start", "--foreground", "--clock", "manual"}, out);
        // Spawning returns before the daemon listens, so the calls that follow have to wait until
        // it answers.
        EXPECT_TRUE(waitUntil([&] { return sim::benchRunning(runDir()); })) << readText(out);
        return pid;
    };
    pid_t daemon = start();
    ASSERT_GT(daemon, 0);
    int16_t count = 0, v = 0;
    ASSERT_EQ(_RVK_01_open(&count), 0);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(_RVK_01_pci_initial(0), 0);
    ASSERT_EQ(_RVK_01_link_interrupt(0, onInterrupt), 0);

    // A daemon that hangs: no call waits much longer than a second.
    ASSERT_EQ(::kill(daemon, SIGSTOP), 0);
    int status = 0;
    // WUNTRACED makes waitpid report a stopped child; without it the call would block until the
    // daemon ended.
    ASSERT_EQ(::waitpid(daemon, &status, WUNTRACED), daemon); // stopped for sure, not about to be
    ASSERT_TRUE(WIFSTOPPED(status));
    // A stopped process keeps its sockets open, so no error arrives and only the library's own
    // time limit can end the call.
    EXPECT_LT(secondsOf([&] { EXPECT_EQ(_RVK_01_get_card_version(0, &v), wire::kNoBench); }), 2.5);
    count = 9;
    EXPECT_LT(secondsOf([&] { EXPECT_EQ(_RVK_01_open(&count), 0); }), 2.5) << "no answer: no cards";
    EXPECT_EQ(count, 0);

    // SIGKILL also ends a stopped process, so no SIGCONT is needed first.
    ASSERT_EQ(::kill(daemon, SIGKILL), 0);
    EXPECT_EQ(waitExit(daemon), 128 + SIGKILL);
    EXPECT_LT(secondsOf([&] { EXPECT_EQ(_RVK_01_get_card_version(0, &v), wire::kNoBench); }), 1.5);
    EXPECT_LT(secondsOf(expectNoBench), 1.5);

    // A new daemon on the same directory (stale socket and lock) serves the
    // same application without it reloading anything.
    daemon = start();
    ASSERT_GT(daemon, 0);
    ASSERT_EQ(_RVK_01_open(&count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(_RVK_01_get_card_version(0, &v), 0);
    EXPECT_EQ(v, 100);
    // The new daemon knows nothing of the earlier boot or callback, so both are set up again
    // before the interrupt is raised.
    ASSERT_EQ(_RVK_01_pci_initial(0), 0);
    ASSERT_EQ(_RVK_01_link_interrupt(0, onInterrupt), 0);
    std::string printed;
    EXPECT_EQ(runCardsim({"--dir", runDir(), "irq", "0", "7"}, printed), 0) << printed;
    EXPECT_TRUE(waitUntil([] {
        std::lock_guard<std::mutex> g(gMu);
        return !gGot.empty();
    }));
    {
        std::lock_guard<std::mutex> g(gMu);
        EXPECT_EQ(gGot, (std::vector<std::pair<int16_t, int16_t>>{{0, 7}}));
    }
    EXPECT_EQ(runCardsim({"--dir", runDir(), "log", "3"}, printed), 0);
    EXPECT_NE(printed.find("_RVK_01_link_interrupt(CardNo=0, Handler=callback) = 0"), std::string::npos) << printed;
    EXPECT_EQ(runCardsim({"--dir", runDir(), "stop"}, printed), 0) << printed;
    // A requested stop is a normal exit with 0, unlike the 137 of the killed daemon above.
    EXPECT_EQ(waitExit(daemon), 0);
    EXPECT_FALSE(sim::benchRunning(runDir()));
}

} // namespace
} // namespace simtest
