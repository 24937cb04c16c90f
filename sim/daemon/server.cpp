/*
 * Serves the simulated bench over two Unix sockets: one thread accepts on each, every accepted
 * connection gets its own thread, and a clock thread moves model time on. Calls are decoded
 * without a lock and then run on the one bench under mu_, so calls from different processes take
 * turns. A call or clock step that changes the bench's event serial wakes the connections blocked
 * in waitEvents. connMu_ guards only the connection list. start() takes the directory lock before
 * it touches the sockets, and stop() ends the accept loops before the connections, so none appears
 * while it joins them.
 */
#include "server.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "routines.h"
#include "wire.h"

namespace sim {

namespace {

constexpr int kRequestSpinUs = 100;

// Uses the steady clock so that setting the system time cannot make model time jump or run
// backwards.
int64_t steadyUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Returns a listening descriptor the caller owns, or -1 with why filled in. An old socket file is
// removed first because bind fails on an existing path. start() holds the directory lock by then,
// so the file belongs to no running daemon.
int listenOn(const std::string &path, std::string &why)
{
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // The array must also hold the terminating zero: with Linux's 108 bytes, a path of 107
    // characters fits and one of 108 is refused.
    if (path.size() >= sizeof a.sun_path) {
        why = "socket path too long: " + path;
        return -1;
    }
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        why = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    ::unlink(path.c_str());
    // Created 0600 from the start: nobody else may ever connect.
    mode_t old = ::umask(0177);
    // bind creates the file with mode 0777 & ~0177 = 0600. The mask belongs to the whole process,
    // so it is put back right after.
    int rc = ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::umask(old);
    if (rc != 0 || ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 64) != 0) {
        // The message is built before close, which may overwrite errno.
        why = "cannot listen on " + path + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

// The kernel records this pid when the peer connects, so the client does not supply it. 0 means
// unknown.
int peerPid(int fd)
{
    ucred cr{};
    socklen_t len = sizeof cr;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cr, &len) != 0)
        return 0;
    return cr.pid;
}

// Empty when the pid is unknown or the link cannot be read. readlink adds no terminating zero, so
// the string is built from the returned length.
std::string processCwd(int pid)
{
    if (pid <= 0)
        return {};
    char buf[4096];
    std::string link = "/proc/" + std::to_string(pid) + "/cwd";
    ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

void statusOnlyReply(int16_t status, std::vector<uint8_t> &reply)
{
    reply.clear();
    // The length counts the type and the status, two bytes each, but not itself, so the whole
    // reply is 8 bytes.
    wire::putU32(reply, 4);
    wire::putU16(reply, wire::kCall);
    wire::putU16(reply, static_cast<uint16_t>(status));
}

} // namespace

// Tests by connecting, since a socket file left by a dead daemon still exists but refuses
// connections.
bool benchRunning(const std::string &dir)
{
    std::string path = wire::controlSocket(dir);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    if (path.size() >= sizeof a.sun_path)
        return false;
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

Server::Server(std::string dir) : dir_(std::move(dir)) {}

Server::~Server()
{
    // Also releases the descriptors that a start() which failed halfway left in the members.
    stop();
}

bool Server::start(std::string &why)
{
    if (::mkdir(dir_.c_str(), 0700) != 0 && errno != EEXIST) {
        why = "cannot create " + dir_ + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // lstat does not follow links, so a symbolic link is refused even when it points to a
    // directory of this user.
    if (::lstat(dir_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        why = dir_ + " is not a directory of this user";
        return false;
    }
    ::chmod(dir_.c_str(), 0700);
    std::string lockPath = dir_ + "/cardsim.lock";
    // Opened without truncation, so that a daemon which fails to get the lock can still read the
    // holder's pid. The kernel drops the lock when its holder dies, so a leftover file blocks
    // nobody.
    lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) {
        why = "cannot open " + lockPath + ": " + std::strerror(errno);
        return false;
    }
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        char pid[32] = {};
        ssize_t n = ::pread(lockFd_, pid, sizeof pid - 1, 0);
        std::string who = n > 0 ? std::string(pid, static_cast<size_t>(n)) : std::string("?");
        while (!who.empty() && (who.back() == '\n' || who.back() == ' '))
            who.pop_back();
        why = "another cardsim daemon (pid " + who + ") is already serving " + dir_ +
              "; stop it first with 'cardsim stop'";
        ::close(lockFd_);
        lockFd_ = -1;
        return false;
    }
    std::string me = std::to_string(::getpid()) + "\n";
    // Truncated first because a shorter pid would leave old digits behind: 678 written over 12345
    // would leave a stray 5 on a second line.
    if (::ftruncate(lockFd_, 0) != 0 || ::pwrite(lockFd_, me.data(), me.size(), 0) < 0) {
        // The pid is only informative.
    }
    cardsFd_ = listenOn(wire::cardsSocket(dir_), why);
    if (cardsFd_ < 0)
        return false;
    controlFd_ = listenOn(wire::controlSocket(dir_), why);
    if (controlFd_ < 0)
        return false;
    {
        std::lock_guard<std::mutex> g(mu_);
        // Chosen so that steadyUs() - realOrigin_ continues from the bench's present time. With
        // the steady clock at 5000000 and the bench at 200000, the origin is 4800000, and 1000 µs
        // later the result is 201000.
        realOrigin_ = steadyUs() - bench_.nowUs();
        syncDioClock();
        if (!dio_.start(dir_, bench_.dioCards, why))
            return false;
    }
    // The threads start last, when the descriptors, the clock origin and the cards they use are
    // all set up.
    cardsThread_ = std::thread(&Server::acceptLoop, this, cardsFd_, false);
    controlThread_ = std::thread(&Server::acceptLoop, this, controlFd_, true);
    clockThread_ = std::thread(&Server::clockLoop, this);
    return true;
}

void Server::stop()
{
    // The flag is never reset, so a stopped server cannot serve again.
    if (stopping_.exchange(true))
        return;
    // shutdown wakes a thread blocked in accept4. The descriptors are closed only after the joins,
    // so their numbers cannot be reused while a loop still holds them.
    for (int fd : {cardsFd_, controlFd_})
        if (fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
    if (cardsThread_.joinable())
        cardsThread_.join();
    if (controlThread_.joinable())
        controlThread_.join();
    eventsCv_.notify_all();
    if (clockThread_.joinable())
        clockThread_.join();
    std::list<std::pair<int, std::thread>> conns;
    {
        std::lock_guard<std::mutex> g(connMu_);
        for (auto &c : conns_)
            ::shutdown(c.first, SHUT_RDWR);
        // The list is taken out under the lock but joined outside it: each connection thread needs
        // connMu_ to finish, so joining under it would deadlock.
        conns.swap(conns_);
    }
    for (auto &c : conns) {
        // Wakes threads blocked in waitEvents; one that misses this leaves when its 250 ms wait
        // runs out.
        eventsCv_.notify_all();
        c.second.join();
    }
    for (int fd : {cardsFd_, controlFd_})
        if (fd >= 0)
            ::close(fd);
    // Removes only files this server bound. After a start() refused by the lock, both descriptors
    // are still -1 and the running daemon keeps its sockets.
    if (cardsFd_ >= 0)
        ::unlink(wire::cardsSocket(dir_).c_str());
    if (controlFd_ >= 0)
        ::unlink(wire::controlSocket(dir_).c_str());
    cardsFd_ = controlFd_ = -1;
    {
        std::lock_guard<std::mutex> g(mu_);
        dio_.stop();
    }
    // Released after the socket files are gone, since another daemon may bind new ones as soon as
    // the lock is free.
    if (lockFd_ >= 0)
        ::close(lockFd_);
    lockFd_ = -1;
    stopRequested_.store(true);
    stopCv_.notify_all();
}

void Server::waitForStop()
{
    std::unique_lock<std::mutex> g(stopMu_);
    stopCv_.wait(g, [this] { return stopRequested_.load(); });
}

void Server::acceptLoop(int listenFd, bool control)
{
    while (!stopping_.load()) {
        int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (stopping_.load())
                break;
            // Other failures, such as running out of descriptors, can persist; the pause keeps the
            // loop from spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        std::lock_guard<std::mutex> g(connMu_);
        // Reap finished connections now and then.
        for (auto it = conns_.begin(); it != conns_.end();) {
            // A negative number marks a thread that has finished serving. It no longer needs
            // connMu_, so joining it under that lock cannot deadlock.
            if (it->first < 0) {
                it->second.join();
                it = conns_.erase(it);
            } else {
                ++it;
            }
        }
        // connMu_ is held until the thread object is stored, so even a connection that ends at
        // once finds its own entry.
        conns_.emplace_back(fd, std::thread());
        conns_.back().second = std::thread(&Server::serveConnection, this, fd, control);
    }
}

// Call with mu_ held: it reads the bench's time and writes the log.
void Server::refuse(int pid, const std::string &why)
{
    log_.add(bench_.nowUs(), pid, "refused: " + why);
    std::fprintf(stderr, "cardsim: refused a request from pid %d: %s\n", pid, why.c_str());
}

void Server::serveConnection(int fd, bool control)
{
    int pid = peerPid(fd);
    std::string file, cwd = processCwd(pid);
    std::vector<uint8_t> body, reply;
    wire::Reader reader;
    bool hello = false;
    while (!stopping_.load()) {
        uint16_t type = 0;
        std::string why;
        // Calls tend to come in bursts (a panel's timer tick): poll briefly
        // for the next one before sleeping on the socket.
        if (!reader.next(fd, type, body, hello && !control ? kRequestSpinUs : 0, &why)) {
            // An empty reason ends the connection without a log entry.
            if (!why.empty()) {
                std::lock_guard<std::mutex> g(mu_);
                refuse(pid, why);
            }
            break;
        }
        if (control) {
            if (type != wire::kControl) {
                std::lock_guard<std::mutex> g(mu_);
                refuse(pid, "control socket: message type " + std::to_string(type));
                break;
            }
            std::vector<std::string> args;
            std::string cur;
            // A zero byte ends each argument, so two in a row give an empty one. A last argument
            // without its zero byte is accepted below.
            for (uint8_t ch : body) {
                if (ch == 0) {
                    args.push_back(cur);
                    cur.clear();
                } else {
                    cur += static_cast<char>(ch);
                }
            }
            if (!cur.empty())
                args.push_back(cur);
            std::string out;
            int rc = this->control(args, out);
            std::vector<uint8_t> r;
            r.push_back(static_cast<uint8_t>(rc));
            r.insert(r.end(), out.begin(), out.end());
            if (!wire::sendMessage(fd, wire::kControl, r.data(), r.size()))
                break;
            // Checked after the reply is sent, so the client gets its answer before the connection
            // is cut. stop() joins this thread, which therefore cannot call it.
            if (!args.empty() && args[0] == "stop" && rc == 0) {
                // Leave the stop to the main thread, which owns the server.
                stopRequested_.store(true);
                stopCv_.notify_all();
            }
            continue;
        }
        if (type == wire::kHello) {
            // Byte 5 is the length of the name that starts at byte 6: a length of 3 needs at least
            // 9 bytes.
            if (body.size() < 6 || body.size() < 6u + body[5]) {
                std::lock_guard<std::mutex> g(mu_);
                refuse(pid, "malformed hello");
                break;
            }
            file.assign(reinterpret_cast<const char *>(body.data() + 6), body[5]);
            hello = true;
            continue;
        }
        if (!hello) {
            std::lock_guard<std::mutex> g(mu_);
            refuse(pid, "request before the connection introduced itself");
            break;
        }
        if (type == wire::kCall) {
            // The reply already carries its header, so writeAll sends it as it is; sendMessage
            // below gets only the payload.
            bool keep = handleCall(body.data(), body.size(), pid, file, cwd, reply);
            if (!wire::writeAll(fd, reply.data(), reply.size()) || !keep)
                break;
        } else if (type == wire::kWaitEvents) {
            waitEvents(pid, file, reply);
            if (!wire::sendMessage(fd, wire::kWaitEvents, reply.data(), reply.size()))
                break;
        } else {
            std::lock_guard<std::mutex> g(mu_);
            refuse(pid, "unknown message type " + std::to_string(type));
            break;
        }
    }
    // Another open connection from the same process keeps that process's state on the bench.
    bool others = false;
    {
        // Marked closed before the number can be reused by a new connection.
        std::lock_guard<std::mutex> g(connMu_);
        for (auto &c : conns_) {
            if (c.second.get_id() == std::this_thread::get_id())
                c.first = -1;
            else if (c.first >= 0 && peerPid(c.first) == pid)
                others = true;
        }
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
    if (!others && pid > 0 && !control && !stopping_.load()) {
        // The process is gone: its interrupt links go with it.
        std::lock_guard<std::mutex> b(mu_);
        bench_.dropClient(pid);
    }
}

// A message that does not decode is answered with a bad-request status and the connection stays
// open.
bool Server::handleCall(const uint8_t *p, size_t n, int pid, const std::string &file, const std::string &cwd,
                        std::vector<uint8_t> &reply)
{
    thread_local wire::Call call;
    std::string why;
    if (!call.decode(p, n, why)) {
        std::lock_guard<std::mutex> g(mu_);
        refuse(pid, why);
        statusOnlyReply(wire::kBadRequest, reply);
        return true;
    }
    Handler h = handlerFor(call.id);
    std::lock_guard<std::mutex> g(mu_);
    // Compared at the end, so events from the time step and from the handler both wake the
    // waiters.
    uint64_t serial = bench_.eventSerial;
    if (bench_.clockMode == ClockMode::Stepped) {
        // In stepped mode each decoded call moves time on before its handler runs, so a program
        // that polls sees time pass: with a quantum of 100, ten calls give 1000 µs.
        bench_.advanceBy(bench_.quantumUs);
        advanced();
    }
    int16_t st = wire::kNotModelled;
    if (h) {
        Caller who{pid, file, cwd};
        st = h(bench_, call, who);
    }
    call.encodeReply(st, reply);
    log_.addCall(bench_.nowUs(), pid, call, st);
    if (bench_.eventSerial != serial)
        eventsCv_.notify_all();
    return true;
}

// Replies after about 250 ms even without events, with a count of 0, so that the connection thread
// gets back to checking stopping_.
void Server::waitEvents(int pid, const std::string &file, std::vector<uint8_t> &reply)
{
    std::unique_lock<std::mutex> g(mu_);
    auto key = std::make_pair(pid, file);
    auto pending = [&] {
        // Looked up afresh at each check, because the wait releases mu_ and the client may be
        // dropped meanwhile.
        auto it = bench_.clients.find(key);
        return it != bench_.clients.end() && !it->second.pending.empty();
    };
    eventsCv_.wait_for(g, std::chrono::milliseconds(250), [&] { return stopping_.load() || pending(); });
    reply.clear();
    std::vector<Event> ev;
    if (auto it = bench_.clients.find(key); it != bench_.clients.end()) {
        ev.assign(it->second.pending.begin(), it->second.pending.end());
        it->second.pending.clear();
    }
    // Keeps a reply within 2 + 4096 * 6 = 24578 bytes. The pending list is already cleared, so
    // events past the limit are dropped.
    if (ev.size() > 4096)
        ev.resize(4096);
    wire::putU16(reply, static_cast<uint16_t>(ev.size()));
    for (const Event &e : ev) {
        wire::putU16(reply, static_cast<uint16_t>(std::get<0>(e)));
        wire::putU16(reply, static_cast<uint16_t>(std::get<1>(e)));
        wire::putU16(reply, static_cast<uint16_t>(std::get<2>(e)));
    }
}

void Server::syncDioClock()
{
    dio_.followRealTime(bench_.clockMode == ClockMode::Real ? realOrigin_ : j904::Host::kNoRealTime);
}

void Server::advanced()
{
    // The mode goes first, so that the cards make the step under the clock mode now in force.
    syncDioClock();
    dio_.advanceTo(bench_.nowUs());
}

void Server::notifyEvents()
{
    eventsCv_.notify_all();
}

void Server::clockLoop()
{
    while (!stopping_.load()) {
        // Sleeps without mu_, leaving it free for requests between turns.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        std::lock_guard<std::mutex> g(mu_);
        syncDioClock();
        if (bench_.clockMode != ClockMode::Real) {
            // Model time waits for the control client, but the digital-I/O
            // cards still react to their writes as they come.
            dio_.takeInWrites();
            continue;
        }
        uint64_t serial = bench_.eventSerial;
        // The target comes from the clock, not from counting turns, so a late turn catches up:
        // after a 3 ms delay, one step covers all 3000 µs.
        bench_.advanceTo(steadyUs() - realOrigin_);
        advanced();
        if (bench_.eventSerial != serial)
            eventsCv_.notify_all();
    }
}

} // namespace sim
