// The three ways to reach a card: the register window (bounds and
// alignment), port I/O, and PCI configuration with its port fallback; and
// what the device makes of odd driver replies.
#include <algorithm>
#include <cctype>
#include <vector>

#include "bench.h"

namespace {

struct WindowCase {
    const char *what;
    uint32_t offset;
    uint32_t length; // bytes; 4 = dword, 2 = word, else a block
    bool ok;
};

// The window is 0x100 bytes long, so a dword at 0xFC ends exactly at its end (0xFC + 4 = 0x100)
// and passes. The wrapping block would end at 0x10 in 32-bit arithmetic (0xFFFFFFF0 + 0x20), which
// a plain comparison of the end with the size would let through. An empty block is refused
// although its offset is inside.
const WindowCase kWindowCases[] = {
    {"dword at 0", 0, 4, true},
    {"last dword", 0xFC, 4, true},
    {"dword misaligned", 0x02, 4, false},
    {"dword at the end", 0x100, 4, false},
    {"dword far beyond", 0xFFFFFFFC, 4, false},
    {"last word", 0xFE, 2, true},
    {"word at an odd offset", 0x11, 2, false},
    {"word at the end", 0x100, 2, false},
    {"whole window", 0, 0x100, true},
    {"one byte more", 0, 0x101, false},
    {"block ending exactly at the end", 0xF3, 0x0D, true},
    {"block one byte past the end", 0xF3, 0x0E, false},
    {"block whose end wraps around", 0xFFFFFFF0, 0x20, false},
    {"empty block", 0x10, 0, false},
};

} // namespace

class WindowAccess : public BenchTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(WindowAccess, ReadsAndWritesOnlyWhollyInsideTheWindow)
{
    const WindowCase &c = GetParam();
    startBench(R"([{"instance": 0, "card_no": 0}])");
    openExpecting(1);
    // Counted after the open, so that only the case's own accesses can change the number.
    size_t writesBefore = lines({"dio", "writes", "0"}).size();
    // At least one byte, so that the empty block still passes a real pointer: its refusal must
    // come from the length, not from a null buffer, which has its own code, 14.
    std::vector<uint8_t> buf(std::max<uint32_t>(c.length, 1), 0x5A);
    uint16_t rd, wr;
    if (c.length == 4) {
        uint32_t v;
        rd = _TALLIX_memory_read_dword(0, 0, c.offset, &v);
        wr = _TALLIX_memory_write_dword(0, 0, c.offset, 0x11223344);
    } else if (c.length == 2) {
        uint16_t v;
        rd = _TALLIX_memory_read_word(0, 0, c.offset, &v);
        wr = _TALLIX_memory_write_word(0, 0, c.offset, 0x5566);
    } else {
        rd = _TALLIX_memory_read_data(0, 0, c.offset, buf.data(), c.length);
        wr = _TALLIX_memory_write_data(0, 0, c.offset, buf.data(), c.length);
    }
    // The code tells the direction of a refused access: 6 for a read, 7 for a write.
    EXPECT_EQ(rd, c.ok ? 0 : 6);
    EXPECT_EQ(wr, c.ok ? 0 : 7);
    size_t writesAfter = lines({"dio", "writes", "0"}).size();
    if (c.ok)
        EXPECT_GT(writesAfter, writesBefore);
    else
        EXPECT_EQ(writesAfter, writesBefore) << "a refused access reached the card";
}

// A gtest name may not hold spaces, so only letters and digits are kept: "last dword" becomes
// "lastdword". Rows must still differ after that, since gtest wants unique names.
INSTANTIATE_TEST_SUITE_P(Bounds, WindowAccess, ::testing::ValuesIn(kWindowCases), [](const auto &info) {
    std::string name;
    for (const char *p = info.param.what; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
});

TEST_F(BenchTest, BlockWriteReachesTheCardByteForByte)
{
    startBench(R"([{"instance": 0, "card_no": 0}])");
    openExpecting(1);
    const uint8_t data[7] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
    // Seven bytes from 0xC1 end at 0xC7: three go into the upper bytes of the dword at 0xC0, four
    // fill the dword at 0xC4. Both the ragged start and the aligned part are covered.
    ASSERT_EQ(_TALLIX_memory_write_data(0, 0, 0xC1, data, sizeof data), 0);
    // The low byte, at 0xC0 itself, was not part of the write and must still read 0.
    EXPECT_EQ(cardRegister(0, 0xC0), 0x03020100u);
    EXPECT_EQ(cardRegister(0, 0xC4), 0x07060504u);
    uint8_t back[7] = {};
    ASSERT_EQ(_TALLIX_memory_read_data(0, 0, 0xC1, back, sizeof back), 0);
    EXPECT_TRUE(std::equal(std::begin(data), std::end(data), back));
    EXPECT_EQ(_TALLIX_memory_read_data(0, 0, 0, nullptr, 4), 14); // a null buffer is an argument
    EXPECT_EQ(_TALLIX_memory_read_dword(0, 1, 0, nullptr), 14);
}

TEST_F(BenchTest, EmptyRegisterWindowListFailsEveryRegisterRead)
{
    startBench(R"([{"instance": 0, "card_no": 0, "faults": {"empty_window": true}}])");
    openExpecting(1); // the device opens; its registers cannot be reached
    uint16_t card = 0;
    EXPECT_EQ(_TALLIX_get_card_no(0, &card), 6);
    uint16_t id;
    EXPECT_EQ(_TALLIX_get_hardware_id(0, &id), 3); // no card number was learnt
    // Without its card number the card cannot be addressed at all.
    uint32_t pcr = 0;
    EXPECT_EQ(_TALLIX_pcr_read(0, 0x3C, &pcr), 3);
}

TEST_F(BenchTest, ListCountAboveTenIsTreatedAsTen)
{
    startBench(R"([{"instance": 0, "card_no": 0, "faults": {"list_count": 200}}])");
    openExpecting(1);
    uint32_t v = 0;
    // Windows count from 0, so 9 is the last of ten; 10 is refused with 6 although the driver's
    // list claims 200.
    EXPECT_EQ(_TALLIX_memory_read_dword(0, 9, 0, &v), 0);
    EXPECT_EQ(v >> 28, 0u);
    EXPECT_EQ(_TALLIX_memory_read_dword(0, 10, 0, &v), 6);
}

TEST_F(BenchTest, ConfigurationReadsNeedAnAlignedOffsetInsideTheSpace)
{
    startBench(R"([{"instance": 1, "card_no": 0}])");
    openExpecting(1);
    uint32_t v = 0;
    ASSERT_EQ(_TALLIX_pcr_read(0, 0x3C, &v), 0);
    EXPECT_EQ(v & 0xFFFF, 0x0111u); // line 17, pin INTA
    ASSERT_EQ(_TALLIX_pcr_read(0, 0x00, &v), 0);
    // The upper half of the first configuration dword is the PCI device ID.
    EXPECT_EQ(v >> 16, 0x0904u);
    // Taken after the good reads, so that the four refused calls below must leave it unchanged.
    size_t requests = lines({"dio", "requests", "1"}).size();
    // 0x3E lies inside the space but is no multiple of 4; 0x100 is aligned but is the first offset
    // past the 256 bytes. Reads are refused with 4, writes with 5.
    EXPECT_EQ(_TALLIX_pcr_read(0, 0x3E, &v), 4);
    EXPECT_EQ(_TALLIX_pcr_read(0, 0x100, &v), 4);
    EXPECT_EQ(_TALLIX_pcr_write(0, 0x3D, 1), 5);
    EXPECT_EQ(_TALLIX_pcr_write(0, 0x104, 1), 5); // would reach another function's space
    EXPECT_EQ(lines({"dio", "requests", "1"}).size(), requests) << "a refused offset reached the driver";
}

TEST_F(BenchTest, RefusedConfigurationRequestFallsBackToTheConfigurationPorts)
{
    startBench(R"([{"instance": 0, "card_no": 0, "faults": {"pcr_refuse": true}}])");
    openExpecting(1);
    uint32_t v = 0;
    ASSERT_EQ(_TALLIX_pcr_read(0, 0x3C, &v), 0);
    EXPECT_EQ(v & 0xFFFF, 0x0110u);
    ASSERT_EQ(_TALLIX_pcr_write(0, 0x3C, 0x0000012B), 0);
    ASSERT_EQ(_TALLIX_pcr_read(0, 0x3C, &v), 0);
    EXPECT_EQ(v & 0xFF, 0x2Bu);
    auto r = lines({"dio", "requests", "0"});
    // Keeps r.end() - 3 below inside the vector.
    ASSERT_GE(r.size(), 3u);
    EXPECT_EQ((std::vector<std::string>(r.end() - 3, r.end())),
              (std::vector<std::string>{"0x80006058", "0x8000A054", "0x80006048"}));
}

TEST_F(BenchTest, PortsReachTheCardsIoSpaceOnly)
{
    startBench(R"([{"instance": 0, "card_no": 0}])");
    openExpecting(1);
    uint32_t bar1 = 0;
    ASSERT_EQ(_TALLIX_pcr_read(0, 0x14, &bar1), 0);
    // Bit 0 of a base address register only marks it as I/O space, so it is masked off to get the
    // port base.
    uint16_t io = static_cast<uint16_t>(bar1 & ~1u);
    ASSERT_EQ(_TALLIX_port_io_write_dword(0, io, 4, 0xCAFEF00D), 0);
    uint8_t b = 0;
    uint16_t w = 0;
    uint32_t d = 0;
    // The dword lies in little-endian order from offset 4 as 0D F0 FE CA, so the byte at 5 is 0xF0
    // and the word at 6 is 0xCAFE.
    ASSERT_EQ(_TALLIX_port_io_read_byte(0, io, 5, &b), 0);
    EXPECT_EQ(b, 0xF0);
    ASSERT_EQ(_TALLIX_port_io_read_word(0, io, 6, &w), 0);
    EXPECT_EQ(w, 0xCAFE);
    ASSERT_EQ(_TALLIX_port_io_read_dword(0, io, 4, &d), 0);
    EXPECT_EQ(d, 0xCAFEF00Du);
    // Base 0 plus offset io adds up to a port of the card, yet the call is refused: the base
    // itself has to be right.
    EXPECT_EQ(_TALLIX_port_io_read_byte(0, 0, io, &b), 4);     // port base 0
    EXPECT_EQ(_TALLIX_port_io_read_dword(0, io, 0x3E, &d), 4); // runs past the space
    EXPECT_EQ(_TALLIX_port_io_write_byte(0, 0x80, 0, 1), 5);   // not the card's
}
