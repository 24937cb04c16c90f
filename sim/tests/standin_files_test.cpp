// The stand-in library files: each loads on its own (a missing one fails only
// its own load), exports exactly its table's routines and nothing of the
// forwarding machinery, and answers as a PC without cards when no daemon runs.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "cardapi/desc.h"

namespace {

namespace fs = std::filesystem;

const char *const kFiles[] = {"PCI_RVK", "PCI_RVK_01", "PCI_RVK_W01", "PCI_N720", "PCI_n750"};

std::string libName(const std::string &file)
{
    return "lib" + file + ".so";
}

class StandInFiles : public ::testing::Test {
  protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/cardsim-files-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // An empty run directory: no daemon.
        fs::create_directory(dir_ + "/run");
        ::setenv("CARDSIM_DIR", (dir_ + "/run").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string dir_;
};

TEST_F(StandInFiles, EachLoadsAloneAndExportsItsOwnRoutines)
{
    for (const char *file : kFiles) {
        SCOPED_TRACE(file);
        // A search directory holding this one file only.
        std::string only = dir_ + "/" + file;
        fs::create_directory(only);
        fs::copy_file(fs::path(CARDSIM_BIN_DIR) / libName(file), fs::path(only) / libName(file));
        for (const char *other : kFiles) {
            std::string path = only + "/" + libName(other);
            void *h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (std::string(other) != file) {
                EXPECT_EQ(h, nullptr) << "a missing file fails its own load: " << other;
                if (h)
                    ::dlclose(h);
                continue;
            }
            ASSERT_NE(h, nullptr) << ::dlerror();
            int own = 0;
            for (int id = 0; id < cardapi_routine_count; ++id) {
                const cardapi_routine &r = cardapi_routines[id];
                bool mine = std::string(r.file) == file;
                EXPECT_EQ(::dlsym(h, r.name) != nullptr, mine) << r.name;
                own += mine;
            }
            for (const char *internal : {"cardsim_forward", "cardsim_library_file", "cardapi_routines"})
                EXPECT_EQ(::dlsym(h, internal), nullptr) << internal << " stays inside the library";
            // With no daemon, an open routine finds no cards and fails nothing.
            std::string open = std::string(file) == "PCI_n750" ? "_n750_open" : "_RVK_01_open";
            if (auto fn = reinterpret_cast<int16_t (*)(int16_t *)>(::dlsym(h, open.c_str()))) {
                int16_t count = 5;
                EXPECT_EQ(fn(&count), 0);
                EXPECT_EQ(count, 0);
            }
            ::dlclose(h);
        }
    }
}

} // namespace
