// A limit on the size of files this process writes, for tests of saves that
// fail half-way as on a full disk.
#pragma once

#include <csignal>

#include <sys/resource.h>

namespace quillon::config::test {

// Makes writes beyond `bytes` fail with EFBIG, as a full disk would, even for
// root. Restores the limit and SIGXFSZ's handling afterwards.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lowered = old_;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

  private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

} // namespace quillon::config::test
