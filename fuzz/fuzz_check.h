// What every fuzz target shares: a check that fails the run with a message
// (on standard output, which the runs keep while they close the noisy
// standard error of the code under test), and a reader that takes values
// from the front of an input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace fuzz {

[[noreturn]] inline void fail(const char *file, int line, const char *what)
{
    std::printf("fuzz check failed at %s:%d: %s\n", file, line, what);
    std::fflush(stdout);
    std::abort();
}

// A new private directory under base (e.g. "/tmp/fuzz-control"), removed
// when the run ends normally; a run that fails leaves it for a look.
inline std::string scratchDir(const std::string &base)
{
    static std::vector<std::string> made;
    std::string pattern = base + "-XXXXXX";
    std::vector<char> d(pattern.begin(), pattern.end());
    d.push_back(0);
    if (!::mkdtemp(d.data()))
        return {};
    if (made.empty())
        std::atexit([] {
            std::error_code ec;
            for (const std::string &dir : made)
                std::filesystem::remove_all(dir, ec);
        });
    made.emplace_back(d.data());
    return made.back();
}

// Takes fixed-width values off the front of the input; past its end they
// read as zero, so every input means something.
class Input {
  public:
    Input(const uint8_t *data, size_t size) : data_(data), size_(size) {}

    template <class T> T take()
    {
        T v{};
        size_t n = sizeof v < size_ - pos_ ? sizeof v : size_ - pos_;
        if (n)
            std::memcpy(&v, data_ + pos_, n);
        pos_ += n;
        return v;
    }
    std::span<const uint8_t> rest() const { return {data_ + pos_, size_ - pos_}; }

  private:
    const uint8_t *data_;
    size_t size_;
    size_t pos_ = 0;
};

} // namespace fuzz

// Fails the run unless cond holds.
#define FUZZ_CHECK(cond)                                                                                               \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            ::fuzz::fail(__FILE__, __LINE__, #cond);                                                                   \
    } while (0)
