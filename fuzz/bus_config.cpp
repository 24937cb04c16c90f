// The bus configuration file reader: a file of any length and content, read
// as the program reads "auto_save<card>.cfg".
//
// Every file loads (short ones with the rest zero, long ones cut at the
// layout's end) without reading past its end; entry 400 of a per-entry table
// is not part of the file and keeps its value. Saved again, the configuration
// gives the file's own bytes, except that each record's copy of a whole table
// becomes the last record's copy, the one that was kept.
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "config/bus_config.h"
#include "fuzz_check.h"

namespace qc = quillon::config;

namespace {

// The whole tables' bytes within a record.
constexpr size_t kWholeBegin = 124, kWholeEnd = 4134;

const std::string &scratchDir()
{
    static const std::string dir = [] {
        std::string made = fuzz::scratchDir("/dev/shm/fuzz-bus-config"); // memory, where there is one
        if (made.empty())
            made = fuzz::scratchDir("/tmp/fuzz-bus-config");
        FUZZ_CHECK(!made.empty());
        return made;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The file: exactly the input's bytes, in memory.
    int fd = ::memfd_create("auto_save0.cfg", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(size == 0 || ::write(fd, data, size) == static_cast<ssize_t>(size));
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    static auto *config = new qc::BusConfig;
    config->PtpDistance[400] = 4242;
    config->LineAccTime[400] = 0.25;
    qc::FileResult read = qc::ReadBusConfig(*config, path);
    ::close(fd);
    FUZZ_CHECK(read.ok);
    FUZZ_CHECK(config->PtpDistance[400] == 4242 && config->LineAccTime[400] == 0.25);

    // What saving it again must give.
    std::vector<uint8_t> expected(data, data + std::min(size, qc::kBusConfigFileSize));
    expected.resize(qc::kBusConfigFileSize, 0);
    const uint8_t *last = expected.data() + (qc::kSavedEntries - 1) * qc::kBusRecordSize;
    for (size_t r = 0; r + 1 < qc::kSavedEntries; ++r)
        std::copy(last + kWholeBegin, last + kWholeEnd, expected.begin() + r * qc::kBusRecordSize + kWholeBegin);

    const std::string saved = scratchDir() + "/auto_save0.cfg";
    FUZZ_CHECK(qc::WriteBusConfig(*config, saved).ok);
    std::vector<uint8_t> again;
    FUZZ_CHECK(qc::ReadFileHead(saved, qc::kBusConfigFileSize + 1, again).ok);
    FUZZ_CHECK(again == expected);
    return 0;
}
