// Life cycle of the motion cards and their rings, the slaves' message
// exchange, the status values and the second cards, through the stand-in
// libraries against an in-process daemon.
#include <array>
#include <cstdint>

#include "bench_fixture.h"

namespace simtest {
namespace {

using Codes = std::array<int16_t, 16>;

// These tests take the cards through open, boot, bus initialisation and ring start, and check
// which status each call returns when an earlier step has not been done. Tests that need running
// rings from the start call bootAll; the others make the calls one by one to look at the states in
// between. Control commands set values on the simulated cards and move model time forward, so
// counters and queues can be compared with exact numbers. Slave objects are read in two steps, a
// request and then the collection of its answer.
Codes busCodes()
{
    Codes c;
    // The prefill makes an entry the library did not write show up as -1 instead of passing for a
    // 0.
    c.fill(-1);
    EXPECT_EQ(_RVK_01_get_cardtype_errorcode(c.data()), 0);
    return c;
}

TEST_F(BenchTest, CardsBootInitialiseTheBusAndStartTheirRings)
{
    int16_t count = -1;
    ASSERT_EQ(_RVK_01_open(&count), 0);
    EXPECT_EQ(count, 2);
    int16_t card = -1, running = -1, version = -1;
    EXPECT_EQ(_RVK_01_get_CardNo_seq(1, &card), 0);
    EXPECT_EQ(card, 1);
    // Sequence numbers start at 0, so with two cards 2 is the first one past the end.
    EXPECT_EQ(_RVK_01_get_CardNo_seq(2, &card), sim::kCardNoError);
    EXPECT_EQ(_RVK_01_check_card_running(0, &running), 0);
    EXPECT_EQ(running, 0);

    // Nothing on the bus before the cards run: 904 with "boot first" per card.
    EXPECT_EQ(_RVK_01_initial_bus2(), sim::kSearchErrorCode);
    // The two cards report 8 each, and the other fourteen entries must have been written as 0.
    EXPECT_EQ(busCodes(), (Codes{8, 8}));
    EXPECT_EQ(_RVK_01_start_ring(0, 0), sim::kPciBootFirst);

    EXPECT_EQ(_RVK_01_pci_initial(0), 0);
    EXPECT_EQ(_RVK_01_pci_initial(1), 0);
    EXPECT_EQ(_RVK_01_pci_initial(7), sim::kCardNoError);
    EXPECT_EQ(_RVK_01_check_card_running(1, &running), 0);
    EXPECT_EQ(running, 1);
    EXPECT_EQ(_RVK_01_initial_bus2(), 0);
    // Codes{} is sixteen zeros, so both cards' earlier 8 must be gone.
    EXPECT_EQ(busCodes(), Codes{});
    EXPECT_EQ(_RVK_01_get_card_version(0, &version), 0);
    EXPECT_EQ(version, 100);
    EXPECT_EQ(_RVK_01_get_card_version(1, &version), 0);
    EXPECT_EQ(version, 130);

    int32_t type = 0, identity = 0, mask = -1;
    // Boot and bus initialisation are done by now, yet node queries are still refused until the
    // ring runs.
    EXPECT_EQ(_RVK_01_get_devicetype(0, 1, 0, &type, &identity), sim::kStartRingFirst);
    EXPECT_EQ(_RVK_01_get_node_table(0, &mask), sim::kStartRingFirst);
    ASSERT_EQ(_RVK_01_start_ring(0, 0), 0);
    ASSERT_EQ(_RVK_01_start_ring(1, 0), 0);

    EXPECT_EQ(_RVK_01_get_node_table(0, &mask), 0);
    // Node n is bit n - 1, so nodes 1, 3 and 4 give 1 + 4 + 8 = 0b1101.
    EXPECT_EQ(mask, 0b1101); // nodes 1, 3, 4
    EXPECT_EQ(_RVK_01_get_node_table(1, &mask), 0);
    // Nodes 2 and 12 are bits 1 and 11: 0x002 + 0x800 = 0x802.
    EXPECT_EQ(mask, 0x802); // nodes 2, 12
    int16_t table = 0;
    // The same mask as the node table, here in a 16-bit word.
    EXPECT_EQ(_RVK_01_get_device_table(1, &table), 0);
    EXPECT_EQ(table, 0x802);

    EXPECT_EQ(_RVK_01_get_devicetype(0, 1, 0, &type, &identity), 0);
    EXPECT_EQ(static_cast<uint32_t>(type), 0x04020192u);
    EXPECT_EQ(identity, 0x6000);
    EXPECT_EQ(_RVK_01_get_devicetype(1, 2, 0, &type, &identity), 0);
    EXPECT_EQ(static_cast<uint32_t>(type), 0x08140191u);
    int16_t sv = 0;
    EXPECT_EQ(_RVK_01_get_slave_version(0, 1, 0, &sv), 0);
    EXPECT_EQ(sv, 2);

    // Addressing errors: absent node (remembered as the last error node),
    // node and slot out of range, unknown card.
    int16_t lastNode = 0;
    // Node 2 is a valid number with no slave behind it on card 0, while 13 is no valid number at
    // all; the two cases return different codes.
    EXPECT_EQ(_RVK_01_get_devicetype(0, 2, 0, &type, &identity), sim::kNoNodeFound);
    EXPECT_EQ(_RVK_01_get_last_error_node_no(0, &lastNode), 0);
    EXPECT_EQ(lastNode, 2);
    EXPECT_EQ(_RVK_01_get_devicetype(0, 13, 0, &type, &identity), sim::kNodeIdError);
    EXPECT_EQ(_RVK_01_get_devicetype(0, 1, 4, &type, &identity), sim::kSlotIdError);
    EXPECT_EQ(_RVK_01_get_devicetype(5, 1, 0, &type, &identity), sim::kCardNoError);
}

TEST_F(BenchTest, CloseAndReopenKeepTheCardsBootedAndResetStopsTheRing)
{
    bootAll();
    // A nonzero word, so that the 0 read after the reset differs from what was last written.
    ASSERT_EQ(_RVK_01_set_dio_output_DW(0, 0x0F0F), 0);
    ASSERT_EQ(_RVK_01_close(), 0);
    int16_t running = -1, count = 0;
    EXPECT_EQ(_RVK_01_check_card_running(0, &running), sim::kCardNoError) << "closed cards answer nothing";
    // With no card open, a second close gets the same code as an unknown card number.
    EXPECT_EQ(_RVK_01_close(), sim::kCardNoError);

    ASSERT_EQ(_RVK_01_open(&count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(_RVK_01_check_card_running(0, &running), 0);
    EXPECT_EQ(running, 1) << "a reopened card keeps its boot";
    int32_t mask = 0;
    EXPECT_EQ(_RVK_01_get_node_table(0, &mask), sim::kStartRingFirst) << "close stops the rings";
    // The ring starts again without another pci_initial or initial_bus2.
    EXPECT_EQ(_RVK_01_start_ring(0, 0), 0);
    EXPECT_EQ(_RVK_01_get_node_table(0, &mask), 0);
    EXPECT_EQ(mask, 0b1101);

    // Unlike the close above, a reset leaves the card open: the outputs and the running state can
    // be read at once, and only the ring has to be started again.
    ASSERT_EQ(_RVK_01_reset_card(0), 0);
    EXPECT_EQ(_RVK_01_get_node_table(0, &mask), sim::kStartRingFirst);
    int32_t dio = -1;
    EXPECT_EQ(_RVK_01_get_dio_output_DW(0, &dio), 0);
    EXPECT_EQ(dio, 0) << "reset clears the outputs";
    EXPECT_EQ(_RVK_01_check_card_running(0, &running), 0);
    EXPECT_EQ(running, 1);
    EXPECT_EQ(_RVK_01_start_ring(0, 0), 0);
}

struct Message {
    int16_t type = 0, length = 0;
    int32_t value = 0;
    std::array<int16_t, 4> d{};
};

// Sends the read request, then collects the answer into m. The first nonzero status is returned,
// and if the request itself fails m keeps its old contents, so callers check the status before
// they look at m.
int16_t readObject(int16_t card, int16_t node, int16_t index, Message &m)
{
    int16_t st = _RVK_01_send_message(card, node, 0, index, 0, 0x40, 0, 0, 0, 0);
    if (st)
        return st;
    return _RVK_01_get_message(card, node, 0, index, 0, &m.type, &m.value, &m.length, &m.d[0], &m.d[1], &m.d[2],
                               &m.d[3]);
}

TEST_F(BenchTest, SlavesAnswerTheMessageExchange)
{
    bootAll();
    Message m;
    // The coupler on node 3: its socket number, no module fault, its module version.
    ASSERT_EQ(readObject(0, 3, 0x623F, m), 0);
    EXPECT_EQ(m.type, 0x4B);
    EXPECT_EQ(m.d, (std::array<int16_t, 4>{2, 0, 0, 0}));
    // The value joins the first two words, the first one being the low half: 2 and 0 give 2.
    EXPECT_EQ(m.value, 2);
    ASSERT_EQ(readObject(0, 3, 0x623E, m), 0);
    EXPECT_EQ(m.d, (std::array<int16_t, 4>{0, 0, 0, 0}));
    ASSERT_EQ(readObject(0, 3, 0x2000, m), 0);
    EXPECT_EQ(m.d[0], 7);
    ASSERT_EQ(readObject(0, 1, 0x2000, m), 0);
    EXPECT_EQ(m.d[0], 2) << "the module version defaults to the slave's version";

    // A written object reads back, both words making up the value.
    ASSERT_EQ(_RVK_01_send_message(0, 1, 0, 0x3000, 1, 0x23, 0x1234, -2, 5, 6), 0);
    ASSERT_EQ(readObject(0, 1, 0x3000, m), 0);
    EXPECT_EQ(m.d, (std::array<int16_t, 4>{0x1234, -2, 5, 6}));
    // -2 is 0xFFFE as a 16-bit word and forms the high half above 0x1234. The words 5 and 6 come
    // back in d but are not part of the value.
    EXPECT_EQ(m.value, static_cast<int32_t>(0xFFFE1234u));
    EXPECT_EQ(m.length, 4);

    // An answer is there only for the object asked for, and only once.
    EXPECT_EQ(_RVK_01_get_message(0, 1, 0, 0x3000, 0, &m.type, &m.value, &m.length, &m.d[0], &m.d[1], &m.d[2], &m.d[3]),
              311);
    // This answer is left uncollected on purpose: asking for 0x2000 while the one for 0x623F waits
    // must not hand over the wrong object.
    ASSERT_EQ(_RVK_01_send_message(0, 1, 0, 0x623F, 0, 0x40, 0, 0, 0, 0), 0);
    EXPECT_EQ(_RVK_01_get_message(0, 1, 0, 0x2000, 0, &m.type, &m.value, &m.length, &m.d[0], &m.d[1], &m.d[2], &m.d[3]),
              311);
    EXPECT_EQ(readObject(0, 2, 0x2000, m), sim::kNoNodeFound);
}

TEST_F(BenchTest, StatusValuesFollowTheCards)
{
    int32_t v = -1;
    int16_t s = -1;
    int16_t count = 0;
    // Booted step by step instead of with bootAll, because the connect status has to be read
    // before the ring starts.
    ASSERT_EQ(_RVK_01_open(&count), 0);
    ASSERT_EQ(_RVK_01_pci_initial(0), 0);
    ASSERT_EQ(_RVK_01_pci_initial(1), 0);
    ASSERT_EQ(_RVK_01_initial_bus2(), 0);
    EXPECT_EQ(_RVK_01_get_master_connect_status(0, &s), 0);
    EXPECT_EQ(s, 0) << "not connected before the ring runs";
    ASSERT_EQ(_RVK_01_start_ring(0, 0), 0);
    ASSERT_EQ(_RVK_01_start_ring(1, 0), 0);
    EXPECT_EQ(_RVK_01_get_master_connect_status(0, &s), 0);
    EXPECT_EQ(s, 1);

    // The top bit is set, so the word has to survive as a negative int32_t.
    EXPECT_EQ(_RVK_01_set_dio_output_DW(0, static_cast<int32_t>(0x80001234u)), 0);
    EXPECT_EQ(_RVK_01_get_dio_output_DW(0, &v), 0);
    EXPECT_EQ(v, static_cast<int32_t>(0x80001234u));
    EXPECT_EQ(_RVK_01_get_dio_output_DW(1, &v), 0);
    EXPECT_EQ(v, 0) << "each card has its own outputs";
    EXPECT_EQ(_RVK_01_get_dio_input_DW(0, &v), 0);
    EXPECT_EQ(v, 0x55);
    EXPECT_EQ(_RVK_01_get_cycle_time(1, &v), 0);
    // In microseconds, twice the cycle time of card 0; the counter check further down relies on
    // it.
    EXPECT_EQ(v, 2000);

    ctl({"set", "card", "0", "alarm", "7"});
    // 70000 does not fit in 16 bits, so a counter cut to one word would show here.
    ctl({"set", "card", "0", "sdo_retry", "70000"});
    ctl({"set", "card", "0", "mailbox", "3"});
    EXPECT_EQ(_RVK_01_master_alm_code(0, &s), 0);
    EXPECT_EQ(s, 7);
    // Only the alarm is cleared; the retry count and the mailbox errors read afterwards keep their
    // values.
    EXPECT_EQ(_RVK_01_set_ralm_servo_all(0), 0);
    EXPECT_EQ(_RVK_01_master_alm_code(0, &s), 0);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(_RVK_01_get_sdo_retry_history(0, &v), 0);
    EXPECT_EQ(v, 70000);
    EXPECT_EQ(_RVK_01_get_mailbox_Error(0, &v), 0);
    EXPECT_EQ(v, 3);

    // The DSP counters count bus cycles at each card's own task time:
    // 20 ms are 20 cycles of card 0 and 10 of card 1 (2 ms).
    ctl({"advance", "20ms"});
    std::array<int32_t, 4> d0{}, d1{};
    EXPECT_EQ(_RVK_01_get_dsp_intext4cnt(0, &d0[0], &d0[1], &d0[2], &d0[3]), 0);
    EXPECT_EQ(_RVK_01_get_dsp_intext4cnt(1, &d1[0], &d1[1], &d1[2], &d1[3]), 0);
    EXPECT_EQ(d0, (std::array<int32_t, 4>{1000, 1000, 1100, 1150}));
    // Half of card 0's first counter: 10 cycles against 20, at 50 counts per cycle on both cards.
    EXPECT_EQ(d1[0], 500);

    // The DDA stream: data waits while the mode is off, then one set goes per cycle.
    std::array<int32_t, 12> pos{};
    for (int i = 0; i < 5; ++i) {
        pos[0] = i;
        ASSERT_EQ(_RVK_01_set_dda_data(0, pos.data()), 0);
    }
    ctl({"advance", "3ms"});
    EXPECT_EQ(_RVK_01_get_dda_cnt(0, &s), 0);
    // Three cycles have passed and all five sets are still there, since the mode is off.
    EXPECT_EQ(s, 5);
    ASSERT_EQ(_RVK_01_enable_dda_mode(0, 1), 0);
    ctl({"advance", "3ms"});
    EXPECT_EQ(_RVK_01_get_dda_cnt(0, &s), 0);
    // Card 0 runs a 1 ms cycle, so 3 ms take three of the five sets and leave 2.
    EXPECT_EQ(s, 2);
    int16_t st = 0;
    // Two sets are still buffered, so 98 more fit and the next one is refused. The limit of 200
    // ends the loop even if no call ever fails, and the check on st then reports it.
    for (int i = 0; i < 200 && st == 0; ++i)
        st = _RVK_01_set_dda_data(0, pos.data());
    EXPECT_EQ(st, 331) << "the DDA buffer is bounded";
    EXPECT_EQ(_RVK_01_get_dda_cnt(0, &s), 0);
    EXPECT_EQ(s, 100);

    // Queued moves make the command FIFO; the first leaves it at the next cycle.
    ASSERT_EQ(_RVK_01_ipo_set_svon(0, 1, 0, 1), 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(_RVK_01_start_tr_move(0, 1, 0, 100, 0, 1000, 0.01, 0.01), 0);
    EXPECT_EQ(_RVK_01_get_cmd_fifo_length(0, &s), 0);
    // No model time has passed since the moves were queued, so none has left the FIFO yet.
    EXPECT_EQ(s, 3);
    ctl({"advance", "1ms"});
    EXPECT_EQ(_RVK_01_get_cmd_fifo_length(0, &s), 0);
    EXPECT_EQ(s, 2);
}

TEST_F(BenchTest, LimitBitsClearOnlyTheirOwnBit)
{
    bootAll();
    ctl({"set", "slave", "0", "4", "status", "0x1C001"}); // bits 16, 15, 14 and 0
    int32_t bits = 0;
    ASSERT_EQ(_RVK_01_nl_4px_set_MEL_polarity(0, 4, 0, 1), 0);
    ASSERT_EQ(_RVK_01_motion_status(0, 4, 0, &bits), 0);
    // Setting the MEL polarity clears bit 15 only: 0x1C001 - 0x8000 = 0x14001. The mask keeps
    // other status bits of the axis out of the comparison.
    EXPECT_EQ(bits & 0x1C001, 0x14001);
    ASSERT_EQ(_RVK_01_nl_4px_set_PEL_polarity(0, 4, 0, 1), 0);
    ASSERT_EQ(_RVK_01_motion_status(0, 4, 0, &bits), 0);
    // The PEL call takes away bit 14, 0x14001 - 0x4000 = 0x10001, and bit 15 stays cleared from
    // the call before.
    EXPECT_EQ(bits & 0x1C001, 0x10001) << "the axis's own bits stay as they are";
}

TEST_F(BenchTest, InterruptStatusAndCountsPerNodeAndAxis)
{
    bootAll();
    int16_t count = 0;
    // The axis cards belong to a second library with its own open call.
    ASSERT_EQ(_n750_open(&count), 0);
    ctl({"irq", "0", "3", "0x40"});
    ctl({"irq", "0", "3", "0x41"});
    ctl({"irq-axis", "3", "2", "9"});
    int32_t v = -1;
    EXPECT_EQ(_RVK_01_get_int_status(0, 3, &v), 0);
    EXPECT_EQ(v, 0x41);
    EXPECT_EQ(_RVK_01_get_int_count(0, 3, &v), 0);
    // Both interrupts count, although there is only one status word to read.
    EXPECT_EQ(v, 2);
    EXPECT_EQ(_RVK_01_get_int_count(0, 1, &v), 0);
    // Node 1 had no interrupt, so counts are not shared between the nodes of a card.
    EXPECT_EQ(v, 0);
    EXPECT_EQ(_RVK_01_get_int_count(0, 13, &v), sim::kNodeIdError);
    EXPECT_EQ(_n750_get_int_status(3, 2, &v), 0);
    EXPECT_EQ(v, 9);
    EXPECT_EQ(_n750_get_int_count(3, 2, &v), 0);
    EXPECT_EQ(v, 1);
    // An axis out of range has its own code here, different from the node error of the motion
    // cards.
    EXPECT_EQ(_n750_get_int_count(3, 4, &v), sim::kN750AxisNoError);
}

TEST_F(BenchTest, SecondCardsOpenInitialiseAndClose)
{
    int16_t count = -1, no = -1, version = 0;
    ASSERT_EQ(_n750_open(&count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(_n750_get_cardno(1, &no), 0);
    // The second card in sequence has number 3, so a sequence number must not be used as a card
    // number.
    EXPECT_EQ(no, 3);
    EXPECT_EQ(_n750_initial_card(0), 0);
    EXPECT_EQ(_n750_get_cardVer(3, &version), 0);
    EXPECT_EQ(version, 310);
    EXPECT_EQ(_n750_initial_card(5), sim::kCardNoError);

    // 26: already initialised (by another program), usable all the same.
    ctl({"set", "n750", "3", "initial_status", "26"});
    // The code is nonzero although the card can be used, so a caller cannot treat every nonzero
    // status as a failure; the reset that follows succeeds.
    EXPECT_EQ(_n750_initial_card(3), sim::kN750AlreadyInit);
    EXPECT_EQ(_n750_reset_card(3), 0);
    // This close takes a card number and closes that card alone, unlike the motion library's,
    // which takes none.
    EXPECT_EQ(_n750_close(0), 0);
    EXPECT_EQ(_n750_get_cardVer(3, &version), 0) << "card 3 is still open";
    EXPECT_EQ(_n750_close(3), 0);
    EXPECT_EQ(_n750_get_cardVer(3, &version), sim::kCardNoError);

    // Card 3 is renumbered to 0 while both cards are closed, so the next open meets two cards with
    // the same number. It fails but still reports a count of 2.
    ctl({"set", "n750", "3", "card_no", "0"});
    EXPECT_EQ(_n750_open(&count), sim::kN750Duplicate);
    EXPECT_EQ(count, 2);
}

} // namespace
} // namespace simtest
