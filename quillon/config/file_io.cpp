#include "file_io.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon::config {
namespace {

std::string Why(const std::string &step, const std::string &path, int err)
{
    return step + " " + path + ": " + std::strerror(err);
}

// Writes all of data, resuming after partial writes and signals.
bool WriteAll(int fd, std::span<const std::uint8_t> data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = EIO; // no progress and no reason given
        if (n <= 0)
            return false;
        data = data.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

// Creates a new, uniquely named file beside the target; hidden and marked as
// temporary so that a crash leaves nothing that looks like a configuration.
int CreateTemporary(const std::filesystem::path &target, std::string &tmpPath)
{
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
    // Keep the name within the file system's limit for long target names.
    const std::string base = target.filename().string().substr(0, 200);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name =
            "." + base + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
        tmpPath = (dir / name).string();
        const int fd = ::open(tmpPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Makes the rename itself durable. A failure here does not undo the save.
void SyncDirectory(const std::filesystem::path &target)
{
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

FileResult ReplaceFile(const std::string &path, std::span<const std::uint8_t> data)
{
    std::string tmp;
    const int fd = CreateTemporary(path, tmp);
    if (fd < 0)
        return FileResult::Failure(Why("cannot create a temporary file beside", path, errno));

    // The user may have restricted who reads the file; the new one keeps that.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        (void)::fchmod(fd, old.st_mode & 07777);

    std::string failed;
    if (!WriteAll(fd, data))
        failed = "cannot write";
    else if (::fsync(fd) != 0)
        failed = "cannot sync";
    int err = errno;
    if (::close(fd) != 0 && failed.empty()) {
        failed = "cannot close";
        err = errno;
    }
    if (failed.empty() && ::rename(tmp.c_str(), path.c_str()) != 0) {
        failed = "cannot replace";
        err = errno;
    }
    if (!failed.empty()) {
        ::unlink(tmp.c_str());
        return FileResult::Failure(Why(failed, path, err));
    }
    SyncDirectory(path);
    return FileResult::Success();
}

FileResult ReadFileHead(const std::string &path, std::size_t limit, std::vector<std::uint8_t> &out)
{
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        const std::filesystem::path p(path);
        std::error_code ec;
        if (err == ENOENT && std::filesystem::is_directory(p.has_parent_path() ? p.parent_path() : ".", ec))
            return FileResult::Success();
        return FileResult::Failure(Why("cannot open", path, err));
    }
    out.resize(limit);
    std::size_t got = 0;
    while (got < limit) {
        const ssize_t n = ::read(fd, out.data() + got, limit - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            out.clear();
            return FileResult::Failure(Why("cannot read", path, err));
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.resize(got);
    return FileResult::Success();
}

FileResult CreateIfMissing(const std::string &path)
{
    // Read-only, as a file the user may only read must still count as there.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return FileResult::Failure(Why("cannot open", path, errno));
    ::close(fd);
    return FileResult::Success();
}

std::string WorkingDirFile(std::string_view name)
{
    const bool drivePath = name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
    if (!drivePath)
        return std::string(name);
    const std::size_t cut = name.find_last_of("\\/");
    return std::string(name.substr(cut == std::string_view::npos ? 2 : cut + 1));
}

} // namespace quillon::config
