#include "j904_host.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "abi/j904_endpoint.h"
#include "host_impl.h"

namespace sim::j904 {

namespace {

int listenSeqpacket(const std::string &path, std::string &why)
{
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    if (path.size() >= sizeof a.sun_path) {
        why = "j904: endpoint path too long: " + path;
        return -1;
    }
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        why = std::string("j904: socket: ") + std::strerror(errno);
        return -1;
    }
    ::unlink(path.c_str());
    // Created 0600 from the start, like the daemon's other sockets.
    mode_t old = ::umask(0177);
    int rc = ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::umask(old);
    if (rc != 0 || ::listen(fd, 16) != 0) {
        why = "j904: cannot listen on " + path + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

bool Host::Impl::open(const std::string &runDir, const std::vector<DioCard> &list, std::string &why)
{
    dir = runDir;
    std::map<int, std::unique_ptr<CardModel>> made;
    for (const DioCard &d : list) {
        try {
            auto m = std::make_unique<CardModel>(d);
            if (!m->create(why))
                return false;
            made[d.instance] = std::move(m);
        } catch (const std::exception &e) {
            why = "j904: dio card instance " + std::to_string(d.instance) + ": " + e.what();
            return false;
        }
    }
    wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        why = std::string("j904: eventfd: ") + std::strerror(errno);
        return false;
    }
    for (auto &[instance, card] : made) {
        (void)card;
        for (bool event : {false, true}) {
            std::string object = event ? "Global\\TALLIXWEvt" + std::to_string(instance) + "E0"
                                       : "\\\\.\\TALLIXW" + std::to_string(instance);
            Listener l{-1, instance, event, dir + "/" + j904abi::endpointName(object)};
            l.fd = listenSeqpacket(l.path, why);
            if (l.fd < 0)
                return false;
            listeners.push_back(l);
        }
    }
    {
        std::lock_guard<std::mutex> g(mu);
        cards = std::move(made);
        owners.clear();
        for (auto &[instance, card] : cards)
            card->wantStamps(realOrigin.load(std::memory_order_relaxed) != Host::kNoRealTime);
    }
    stopping.store(false);
    loop = std::thread(&Impl::run, this);
    return true;
}

void Host::Impl::close()
{
    stopping.store(true);
    if (wakeFd >= 0) {
        uint64_t one = 1;
        if (::write(wakeFd, &one, sizeof one) < 0) {
            // The loop also ends on its next wake-up.
        }
    }
    if (loop.joinable())
        loop.join();
    for (Connection &c : connections)
        ::close(c.fd);
    connections.clear();
    for (Listener &l : listeners) {
        ::close(l.fd);
        ::unlink(l.path.c_str());
    }
    listeners.clear();
    if (wakeFd >= 0)
        ::close(wakeFd);
    wakeFd = -1;
    std::lock_guard<std::mutex> g(mu);
    cards.clear();
    owners.clear();
}

Host::Host() : impl_(std::make_unique<Impl>()) {}
Host::~Host()
{
    stop();
}

bool Host::start(const std::string &dir, const std::vector<DioCard> &cards, std::string &why)
{
    stop();
    if (impl_->open(dir, cards, why))
        return true;
    impl_->close();
    return false;
}

void Host::stop()
{
    impl_->close();
}

void Host::reload(const std::vector<DioCard> &cards)
{
    // A new bench is a new set of cards: every handle of the old one is gone.
    std::string dir = impl_->dir, why;
    stop();
    if (!dir.empty() && !start(dir, cards, why))
        std::fprintf(stderr, "cardsim: the digital-I/O cards of the new bench are not served: %s\n", why.c_str());
}

// The writes made so far happened before this step's end.
void Host::advanceTo(int64_t modelUs)
{
    std::lock_guard<std::mutex> g(impl_->mu);
    // On the real clock each write counts from when it was made (its stamp),
    // even when this thread was kept from running for a while: never before
    // it was made, never after. A manual clock stands still between steps,
    // so writes before this step are seen at its start.
    int64_t origin = impl_->realOrigin.load(std::memory_order_relaxed);
    for (auto &[instance, card] : impl_->cards)
        card->step(modelUs, origin == kNoRealTime ? CardModel::kUnstamped : origin);
}

void Host::takeInWrites()
{
    std::lock_guard<std::mutex> g(impl_->mu);
    for (auto &[instance, card] : impl_->cards)
        card->drain();
}

void Host::followRealTime(int64_t originUs)
{
    if (impl_->realOrigin.exchange(originUs, std::memory_order_relaxed) == originUs)
        return;
    std::lock_guard<std::mutex> g(impl_->mu);
    for (auto &[instance, card] : impl_->cards)
        card->wantStamps(originUs != kNoRealTime);
}

int Host::control(const std::vector<std::string> &args, std::string &out)
{
    return impl_->control(args, out);
}

} // namespace sim::j904
