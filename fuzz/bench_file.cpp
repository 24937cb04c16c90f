// The bench file reader: JSON text, any content, loaded into a bench that
// holds the default bench, as `cardsim load` and `load-json` do.
//
// A refused file leaves the bench as it was. An accepted one is a bench the
// daemon can serve: its digital-I/O cards' own entries (wiring, identities,
// faults) build their card models, and loading it again gives the same bench.
#include <nlohmann/json.hpp>
#include <string>

#include "bench.h"
#include "card_model.h"
#include "fuzz_check.h"

namespace {

std::string snapshot(const sim::Bench &b)
{
    std::string s = b.describe().dump();
    for (const sim::DioCard &d : b.dioCards)
        s += "|" + std::to_string(d.instance) + ":" + std::to_string(d.cardNo) + ":" + d.config;
    s += "|" + std::to_string(static_cast<int>(b.clockMode)) + ":" + std::to_string(b.quantumUs);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const sim::Bench pristine;
    static const std::string pristineState = snapshot(pristine);
    sim::Bench bench = pristine;
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(data, data + size);
    } catch (const std::exception &) {
        return 0; // not JSON: the bench never sees it
    }
    try {
        bench.load(j);
    } catch (const std::exception &e) {
        FUZZ_CHECK(*e.what() != '\0');
        FUZZ_CHECK(snapshot(bench) == pristineState);
        return 0;
    }
    for (const sim::DioCard &d : bench.dioCards) {
        try {
            sim::j904::CardModel card(d);
        } catch (const std::exception &e) {
            std::printf("digital-I/O card %d of an accepted bench cannot be served: %s\n", d.instance, e.what());
            FUZZ_CHECK(!"an accepted bench's digital-I/O card builds its model");
        }
    }
    sim::Bench again = pristine;
    again.load(j);
    FUZZ_CHECK(snapshot(again) == snapshot(bench));
    return 0;
}
