// Little-endian encoding of the fixed-width values our binary files hold,
// independent of the host's byte order. Doubles travel as their IEEE 754 bits.
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

namespace quillon::config {

template <typename T>
concept LeValue = std::same_as<T, std::int16_t> || std::same_as<T, std::int32_t> || std::same_as<T, double>;

// The unsigned integer holding a value's bits.
template <LeValue T>
using LeBits = typename std::conditional_t<std::is_floating_point_v<T>, std::type_identity<std::uint64_t>,
                                           std::make_unsigned<T>>::type;

// Appends values to a growing byte buffer.
class LeWriter {
  public:
    explicit LeWriter(std::size_t expectedSize) { bytes_.reserve(expectedSize); }

    template <LeValue T> void Put(T value)
    {
        const auto bits = std::bit_cast<LeBits<T>>(value);
        for (std::size_t k = 0; k < sizeof(T); ++k)
            bytes_.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
    }

    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

  private:
    std::vector<std::uint8_t> bytes_;
};

// Reads values in sequence. Bytes past the end of the input read as zero: a
// short file loads with its missing fields 0, as saved files always have.
class LeReader {
  public:
    explicit LeReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    template <LeValue T> T Get()
    {
        LeBits<T> bits = 0;
        for (std::size_t k = 0; k < sizeof(T); ++k, ++pos_) {
            const LeBits<T> byte = pos_ < bytes_.size() ? bytes_[pos_] : 0;
            bits = static_cast<LeBits<T>>(bits | (byte << (8 * k)));
        }
        return std::bit_cast<T>(bits);
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

} // namespace quillon::config
