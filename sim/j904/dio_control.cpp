// The control client's "dio" commands: look at and drive the J904 cards.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "host_impl.h"

namespace sim::j904 {

namespace {

const char *kHelp = R"(dio commands (INSTANCE is the driver instance number of the card):
  dio show                             every card: instance, card number, open, outputs, inputs, interrupts
  dio irq INSTANCE [CHANNEL]           the card interrupts on trigger channel CHANNEL (0..3, default 0)
  dio in INSTANCE LOW [HIGH]           set inputs 0..31 (and 32..63); enabled edges on 0..3 interrupt
  dio reg INSTANCE OFFSET              a register as the card holds it
  dio writes INSTANCE [N]              the last N register writes the card saw, in order: offset width value
  dio requests INSTANCE                the I/O-control codes the driver received, in order
  dio fault INSTANCE NAME VALUE        empty-window on|off, list-count N|off, pcr-refuse on|off, no-irq on|off
                                       (the next open of the card sees them)
)";

bool toU32(const std::string &s, uint32_t &v)
{
    if (s.empty())
        return false;
    char *end = nullptr;
    errno = 0;
    unsigned long long x = std::strtoull(s.c_str(), &end, 0);
    if (errno || *end || x > 0xFFFFFFFFull || s[0] == '-')
        return false;
    v = static_cast<uint32_t>(x);
    return true;
}

std::string hex(uint32_t v)
{
    char b[16];
    std::snprintf(b, sizeof b, "0x%08X", v);
    return b;
}

bool onOff(const std::string &s, bool &v)
{
    if (s != "on" && s != "off")
        return false;
    v = s == "on";
    return true;
}

} // namespace

int Host::Impl::control(const std::vector<std::string> &a, std::string &out)
{
    auto fail = [&](const std::string &m) {
        out = m + "\n";
        return 1;
    };
    if (a.size() < 2 || a[1] == "help")
        return out = kHelp, 0;
    std::lock_guard<std::mutex> g(mu);
    for (auto &[instance, card] : cards)
        card->drain(); // every answer includes the writes made so far
    const std::string &cmd = a[1];
    if (cmd == "show") {
        for (auto &[instance, card] : cards)
            out += "instance " + std::to_string(instance) + " card " + std::to_string(card->cardNo()) + " open " +
                   (owners.count(instance) ? "yes" : "no") + " outputs " + hex(card->reg(0x18)) + " inputs " +
                   hex(card->reg(0x10)) + " interrupts " + std::to_string(card->interrupts()) + "\n";
        return 0;
    }
    uint32_t inst = 0;
    if (a.size() < 3 || !toU32(a[2], inst))
        return fail("dio " + cmd + ": INSTANCE expected (see 'cardsim dio help')");
    auto it = cards.find(static_cast<int>(inst));
    if (it == cards.end())
        return fail("dio: no card with instance " + a[2]);
    CardModel &card = *it->second;
    uint32_t x = 0, y = 0;
    if (cmd == "irq") {
        if (a.size() > 3 && (!toU32(a[3], x) || x > 3))
            return fail("dio irq: CHANNEL must be 0..3");
        card.raiseInterrupt(static_cast<int>(x));
        return 0;
    }
    if (cmd == "in") {
        if (a.size() < 4 || !toU32(a[3], x) || (a.size() > 4 && !toU32(a[4], y)))
            return fail("dio in: LOW [HIGH] expected");
        card.setInputs(x, a.size() > 4 ? y : card.reg(0x14));
        return 0;
    }
    if (cmd == "reg") {
        if (a.size() < 4 || !toU32(a[3], x) || x % 4 || x >= CardModel::kWindowLength)
            return fail("dio reg: OFFSET must be a multiple of 4 below 0x100");
        return out = hex(card.reg(x)) + "\n", 0;
    }
    if (cmd == "writes") {
        if (a.size() > 3 && !toU32(a[3], x))
            return fail("dio writes: N must be a number");
        const auto &w = card.writes();
        size_t from = x && x < w.size() ? w.size() - x : 0;
        char line[64];
        for (size_t i = from; i < w.size(); ++i) {
            std::snprintf(line, sizeof line, "0x%02X %u 0x%08X\n", w[i].offset, w[i].width, w[i].value);
            out += line;
        }
        return 0;
    }
    if (cmd == "requests") {
        for (uint32_t code : card.requests())
            out += hex(code) + "\n";
        return 0;
    }
    if (cmd == "fault") {
        if (a.size() < 5)
            return fail("dio fault: INSTANCE NAME VALUE expected");
        Faults &f = card.faults();
        const std::string &name = a[3], &v = a[4];
        bool ok = name == "empty-window" ? onOff(v, f.emptyWindow)
                  : name == "pcr-refuse" ? onOff(v, f.pcrRefuse)
                  : name == "no-irq"     ? onOff(v, f.noIrq)
                                         : false;
        if (name == "list-count") {
            if (v == "off")
                f.listCount = -1, ok = true;
            else if ((ok = toU32(v, x) && x <= 255))
                f.listCount = static_cast<int>(x);
        }
        return ok ? 0 : fail("dio fault: unknown fault or value (see 'cardsim dio help')");
    }
    return fail("dio: unknown command '" + cmd + "' (see 'cardsim dio help')");
}

} // namespace sim::j904
