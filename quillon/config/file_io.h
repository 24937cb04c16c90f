// File access shared by the configuration files: a save that never destroys
// the previous file, a bounded read, and the program's fixed file names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::config {

// Outcome of a file operation. The user sees the program's fixed messages;
// `error` says what failed and why, for logs and tests.
struct FileResult {
    bool ok = false;
    std::string error;

    explicit operator bool() const noexcept { return ok; }
    static FileResult Success() { return {true, {}}; }
    static FileResult Failure(std::string why) { return {false, std::move(why)}; }
};

// Replaces the file at `path` with `data`. The bytes go to a temporary file
// in the same folder, are synced, and are renamed over `path`, so after any
// failure `path` still holds its previous contents and no temporary remains.
// An existing file keeps its permission bits.
[[nodiscard]] FileResult ReplaceFile(const std::string &path, std::span<const std::uint8_t> data);

// Reads at most `limit` bytes from the start of `path` into `out`. A file
// missing from a folder that exists reads as no bytes (a new configuration
// loads as zeros); reading never creates it, so a mistyped path leaves
// nothing behind. A missing folder is a failure.
[[nodiscard]] FileResult ReadFileHead(const std::string &path, std::size_t limit, std::vector<std::uint8_t> &out);

// Creates `path` empty when it does not exist; an existing file is left as it is.
[[nodiscard]] FileResult CreateIfMissing(const std::string &path);

// A fixed file name of the program, relative to the working directory. A
// Windows drive path ("c:\poslog 0.txt") keeps only its base name, so the
// file lands in the working directory here too.
std::string WorkingDirFile(std::string_view name);

} // namespace quillon::config
