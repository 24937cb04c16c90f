#include "j904_host.h"

namespace sim::j904 {

struct Host::Impl {
};

Host::Host() : impl_(std::make_unique<Impl>()) {}
Host::~Host() { stop(); }

bool Host::start(const std::string &, const std::vector<DioCard> &, std::string &) { return true; }
void Host::stop() {}
void Host::reload(const std::vector<DioCard> &) {}
void Host::advanceTo(int64_t) {}

int Host::control(const std::vector<std::string> &, std::string &out)
{
    out = "dio: the digital-I/O card model is not available\n";
    return 1;
}

} // namespace sim::j904
