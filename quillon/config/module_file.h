// The expected-slave module file: 12 positions (nodes 1..12), each a
// little-endian int32 device type (0 = empty) and int32 identity object,
// 96 bytes in all. Plain functions over bytes and paths, no Qt.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "config/file_io.h"

namespace quillon::config {

constexpr std::size_t kModulePositions = 12;
constexpr std::size_t kModuleFileSize = kModulePositions * 8;

struct ModuleList {
    std::array<std::int32_t, kModulePositions> deviceType{};
    std::array<std::int32_t, kModulePositions> identity{};

    bool operator==(const ModuleList &) const = default;
};

std::vector<std::uint8_t> EncodeModuleList(const ModuleList &list);
// Fills `list` from the first 96 bytes; false (and `list` unchanged) when
// fewer bytes are given.
bool DecodeModuleList(std::span<const std::uint8_t> bytes, ModuleList &list);

// Replaces the file; after a failure the previous file is still there.
[[nodiscard]] FileResult WriteModuleFile(const ModuleList &list, const std::string &path);
// Reads all 96 bytes before taking any: a missing, unreadable or short file
// fails and leaves `list` unchanged. Nothing is created.
[[nodiscard]] FileResult ReadModuleFile(ModuleList &list, const std::string &path);

// "card_" + card number + "_module.cfg".
std::string ModuleFileName(int cardNo);

} // namespace quillon::config
