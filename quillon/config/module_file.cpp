/*
 * Converts the expected-slave module list to and from its 96-byte image and moves that image
 * between memory and disk. Saving encodes the list first and hands the finished bytes to
 * ReplaceFile. Loading collects the full 96 bytes from a stream before decoding, so the caller's
 * list is assigned only once every position is known.
 */
#include "module_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "config/le_bytes.h"

namespace quillon::config {

std::vector<std::uint8_t> EncodeModuleList(const ModuleList &list)
{
    LeWriter w(kModuleFileSize);
    for (std::size_t i = 0; i < kModulePositions; ++i) {
        // Type and identity alternate, so position i starts at byte 8 × i: node 3 (i = 2) has its
        // type at 16 and its identity at 20.
        w.Put(list.deviceType[i]);
        w.Put(list.identity[i]);
    }
    return w.Take();
}

bool DecodeModuleList(std::span<const std::uint8_t> bytes, ModuleList &list)
{
    if (bytes.size() < kModuleFileSize)
        return false;
    // The length check has to come first, as first() requires that many bytes; anything after them
    // is ignored.
    LeReader r(bytes.first(kModuleFileSize));
    ModuleList read;
    for (std::size_t i = 0; i < kModulePositions; ++i) {
        read.deviceType[i] = r.Get<std::int32_t>();
        read.identity[i] = r.Get<std::int32_t>();
    }
    list = read;
    return true;
}

FileResult WriteModuleFile(const ModuleList &list, const std::string &path)
{
    return ReplaceFile(path, EncodeModuleList(list));
}

FileResult ReadModuleFile(ModuleList &list, const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return FileResult::Failure(path + ": " + std::strerror(errno));
    std::vector<std::uint8_t> bytes(kModuleFileSize);
    in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got < kModuleFileSize)
        return FileResult::Failure(path + ": " + std::to_string(got) + " of " + std::to_string(kModuleFileSize) +
                                   " bytes");
    DecodeModuleList(bytes, list);
    return FileResult::Success();
}

std::string ModuleFileName(int cardNo)
{
    return "card_" + std::to_string(cardNo) + "_module.cfg";
}

} // namespace quillon::config
