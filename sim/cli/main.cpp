// cardsim: the simulated bench's daemon and its control client.
#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "server.h"
#include "wire.h"

namespace {

const char *kUsage = R"(usage: cardsim [--dir DIR] COMMAND [ARGS]

The simulated bench: one daemon plays the motion cards, their rings and
slaves, the second cards and the digital-I/O cards; the stand-in card
libraries and TALLIX talk to it through its run directory
($CARDSIM_DIR, else $XDG_RUNTIME_DIR/cardsim, else /tmp/cardsim-UID).

  start [--bench FILE] [--clock real|manual|stepped] [--quantum DURATION] [--foreground]
                      start the daemon (default bench unless FILE is given)
  stop                stop the daemon
  status              say whether a daemon is running
  load FILE           replace the bench with a JSON bench file
  default-bench       print the built-in default bench (a starting point for FILE)
  advance DURATION    run a manual or stepped clock forward (10, 10ms, 500us, 1s)
  log [N]             the last N calls with their arguments and statuses
  set ... | fault ... | irq ... | clock ... | show | time | log-clear
                      see 'cardsim help'; they need a running daemon
  --help              this text
)";

// Sends one command to the daemon and prints its answer. The first byte of the reply is the
// status, which becomes the return value and picks stderr or stdout for the remaining text. 2 is
// returned when the daemon cannot be reached or does not answer; quiet silences only the message
// for a failed connection.
int sendControl(const std::string &dir, const std::vector<std::string> &args, bool quiet = false)
{
    std::string path = wire::controlSocket(dir);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        if (!quiet)
            std::fprintf(stderr, "cardsim: no daemon is running in %s (start one with 'cardsim start')\n", dir.c_str());
        if (fd >= 0)
            ::close(fd);
        return 2;
    }
    std::vector<uint8_t> body;
    // Each argument ends in a zero byte, which keeps the boundaries and lets empty arguments
    // through: "clock", "manual" travels as 6 + 7 = 13 bytes.
    for (const std::string &s : args) {
        body.insert(body.end(), s.begin(), s.end());
        body.push_back(0);
    }
    uint16_t type = 0;
    std::vector<uint8_t> reply;
    // The reply is read only after a successful send. An empty one lacks even the status byte and
    // counts as no answer.
    if (!wire::sendMessage(fd, wire::kControl, body.data(), body.size()) || !wire::readMessage(fd, type, reply) ||
        reply.empty()) {
        std::fprintf(stderr, "cardsim: the daemon did not answer\n");
        ::close(fd);
        return 2;
    }
    ::close(fd);
    std::fwrite(reply.data() + 1, 1, reply.size() - 1, reply[0] ? stderr : stdout);
    return reply[0];
}

// Reads the whole file as bytes. If it cannot be opened, text keeps its former content.
bool readFile(const std::string &path, std::string &text)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    std::stringstream s;
    s << f.rdbuf();
    text = s.str();
    return true;
}

// Sets up the server, optionally moves it into a background process, and serves until a signal or
// a stop request. Bench and clock are applied before the fork, so their errors still reach the
// caller's terminal and exit status. With daemonize set, this function returns in both processes:
// in the parent once the outcome is known, in the child when serving ends.
int runDaemon(const std::string &dir, const std::string &benchText, const std::string &clock,
              const std::string &quantum, bool daemonize)
{
    sim::Server server(dir);
    std::string why;
    // Signals are taken by the main thread alone (sigtimedwait below).
    sigset_t sigs;
    sigemptyset(&sigs);
    sigaddset(&sigs, SIGTERM);
    sigaddset(&sigs, SIGINT);
    sigaddset(&sigs, SIGHUP);
    // Blocked signals stay pending until sigtimedwait() collects them. The mask is inherited
    // across fork() and by threads created later, so it has to be set before either.
    pthread_sigmask(SIG_BLOCK, &sigs, nullptr);
    // Writing to a connection the other side has closed then fails with an error instead of ending
    // the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (!benchText.empty()) {
        std::string out;
        if (server.control({"load-json", benchText}, out) != 0) {
            std::fprintf(stderr, "cardsim: %s", out.c_str());
            return 1;
        }
    }
    if (!clock.empty()) {
        std::string out;
        std::vector<std::string> c = {"clock", clock};
        if (!quantum.empty())
            c.push_back(quantum);
        if (server.control(c, out) != 0) {
            std::fprintf(stderr, "cardsim: %s", out.c_str());
            return 1;
        }
    }
    int ready[2] = {-1, -1};
    if (daemonize) {
        if (::pipe(ready) != 0)
            return 1;
        // fork() copies only the calling thread, so it comes before server.start(): whatever
        // threads that starts then belong to the daemon.
        pid_t pid = ::fork();
        if (pid < 0) {
            std::perror("cardsim: fork");
            return 1;
        }
        if (pid > 0) {
            // Parent: wait for the daemon to say it serves, or why it cannot.
            ::close(ready[1]);
            std::string msg;
            char buf[512];
            ssize_t n;
            // read() returns 0 once no write end is open, whether the daemon closed its own or
            // died. That is why the parent closes its copy first; otherwise this loop would not
            // end.
            while ((n = ::read(ready[0], buf, sizeof buf)) > 0)
                msg.append(buf, static_cast<size_t>(n));
            if (msg.rfind("ok", 0) == 0) {
                std::printf("cardsim: serving %s (pid %d)\n", dir.c_str(), pid);
                return 0;
            }
            // An empty message means the child ended without reporting a reason.
            std::fprintf(stderr, "cardsim: %s\n", msg.empty() ? "the daemon did not start" : msg.c_str());
            return 1;
        }
        ::close(ready[0]);
        ::setsid();
        // Input and output are detached, but stderr stays on the caller's terminal until the log
        // file is open.
        int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::close(null);
        }
    }
    if (!server.start(why)) {
        if (daemonize) {
            // The parent prints this reason and exits with 1; the child's own exit closes the pipe
            // and ends the parent's wait.
            if (::write(ready[1], why.data(), why.size()) < 0) {
            }
            return 1;
        }
        std::fprintf(stderr, "cardsim: %s\n", why.c_str());
        return 1;
    }
    if (daemonize) {
        std::string log = dir + "/cardsim.log";
        // Appending keeps the output of earlier runs. If the file cannot be opened, stderr stays
        // where it was.
        int lf = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (lf >= 0) {
            ::dup2(lf, 2);
            ::close(lf);
        }
        // Sent only after start() has succeeded, so a zero exit from the parent means the daemon
        // is serving.
        if (::write(ready[1], "ok", 2) < 0) {
        }
        ::close(ready[1]);
    } else {
        std::printf("cardsim: serving %s (pid %d)\n", dir.c_str(), ::getpid());
        // Into a pipe or file stdout is fully buffered, and without the flush a waiting reader
        // would not see this line while the daemon runs.
        std::fflush(stdout);
    }
    timespec tick{0, 100 * 1000 * 1000};
    while (!server.stopRequested()) {
        // A signal ends the wait at once. On a timeout the call returns -1 and the loop looks at
        // stopRequested() again, so a stop request is noticed within about 100 ms.
        if (sigtimedwait(&sigs, nullptr, &tick) > 0)
            break;
    }
    server.stop();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string dir;
    if (args.size() == 1 && args[0] == "--dir") {
        std::fputs("cardsim: --dir needs a directory\n", stderr);
        return 2;
    }
    // The option is recognised only ahead of the command; after it, --dir is just another
    // argument.
    if (args.size() >= 2 && args[0] == "--dir") {
        dir = args[1];
        args.erase(args.begin(), args.begin() + 2);
        ::setenv("CARDSIM_DIR", dir.c_str(), 1);
    }
    // This overwrites dir, so a --dir value counts only through CARDSIM_DIR, which must be set
    // before this call.
    dir = wire::runDir();
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        // Usage that was asked for is normal output with status 0; a missing command is an error
        // on stderr with status 2.
        std::fputs(kUsage, args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    const std::string cmd = args[0];
    if (cmd == "help") {
        // The commands are the daemon's, but reading them needs none running.
        std::printf("%s\n", sim::controlHelp());
        return 0;
    }
    if (cmd == "start") {
        std::string bench, clock, quantum;
        bool foreground = false;
        for (size_t i = 1; i < args.size(); ++i) {
            // An option that lacks its value fails this test and ends up in the unknown-option
            // branch with status 2.
            if (args[i] == "--bench" && i + 1 < args.size()) {
                if (!readFile(args[++i], bench)) {
                    std::fprintf(stderr, "cardsim: cannot read bench file %s\n", args[i].c_str());
                    return 1;
                }
            } else if (args[i] == "--clock" && i + 1 < args.size()) {
                clock = args[++i];
            } else if (args[i] == "--quantum" && i + 1 < args.size()) {
                quantum = args[++i];
            } else if (args[i] == "--foreground") {
                foreground = true;
            } else {
                std::fprintf(stderr, "cardsim start: unknown option %s\n", args[i].c_str());
                return 2;
            }
        }
        // runDaemon() looks at the quantum only when a clock is named, so a quantum given alone
        // selects the stepped clock.
        if (!quantum.empty() && clock.empty())
            clock = "stepped";
        return runDaemon(dir, bench, clock, quantum, !foreground);
    }
    if (cmd == "status") {
        bool up = sim::benchRunning(dir);
        std::printf("cardsim: %s in %s\n", up ? "running" : "not running", dir.c_str());
        // Scripts can test the exit status: 0 when running, 1 when not.
        return up ? 0 : 1;
    }
    if (cmd == "stop") {
        // A failed request skips the wait. Otherwise it lasts at most 200 rounds of 10 ms, about 2
        // seconds, and the daemon's status is returned either way.
        int rc = sendControl(dir, {"stop"});
        // Wait until the daemon has let go of its sockets.
        for (int i = 0; rc == 0 && i < 200 && sim::benchRunning(dir); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return rc;
    }
    if (cmd == "load") {
        std::string text;
        if (args.size() != 2 || !readFile(args[1], text)) {
            std::fprintf(stderr, "cardsim load: cannot read %s\n", args.size() > 1 ? args[1].c_str() : "(no file)");
            return 1;
        }
        // The text is sent rather than the path, so a relative path is resolved in the caller's
        // directory.
        return sendControl(dir, {"load-json", text});
    }
    if (cmd == "default-bench") {
        // Parsing and dumping again prints the bench with an indent of two; the library's default
        // object type also sorts the keys.
        std::puts(nlohmann::json::parse(sim::Bench::defaultBenchText()).dump(2).c_str());
        return 0;
    }
    // Other words go to the daemon unchecked, and its status becomes the exit status.
    return sendControl(dir, args);
}
