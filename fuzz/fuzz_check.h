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
#include <span>

namespace fuzz {

[[noreturn]] inline void fail(const char *file, int line, const char *what)
{
    std::printf("fuzz check failed at %s:%d: %s\n", file, line, what);
    std::fflush(stdout);
    std::abort();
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
