// A caller's argument list for a routine, as a stand-in library receives it
// from an application: one buffer per argument, sized from the routine's
// description. Shared by the call and reply targets.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cardapi/desc.h"

namespace fuzz {

class CallerArgs {
  public:
    explicit CallerArgs(const cardapi_routine &r) : r_(r), bytes_(r.nparams), ptrs_(r.nparams, nullptr) {}

    // Gives argument k room for count elements (no pointer when count is 0).
    void allocate(int k, uint32_t count)
    {
        const cardapi_param &p = r_.params[k];
        size_t n = p.kind == CARDAPI_STR ? count + 1 : size_t(count) * size_t(cardapi_elem_size(p.kind));
        // A callback argument is the handler itself (none for a count of 0),
        // of either kind.
        const bool handler = cardapi_is_callback(p.kind);
        bytes_[k].assign(handler ? sizeof(void *) : n, 0);
        if (p.kind == CARDAPI_CB) {
            cardapi_callback cb = count ? &callback : nullptr;
            std::memcpy(bytes_[k].data(), &cb, sizeof cb);
        } else if (handler) {
            cardapi_card_callback cb = count ? &cardCallback : nullptr;
            std::memcpy(bytes_[k].data(), &cb, sizeof cb);
        }
        ptrs_[k] = count || handler ? bytes_[k].data() : nullptr;
    }
    // Element i of an integer argument of any width, or a double's bits.
    void put(int k, uint32_t i, int64_t v)
    {
        int w = cardapi_elem_size(r_.params[k].kind);
        std::memcpy(bytes_[k].data() + size_t(i) * size_t(w), &v, size_t(w)); // little-endian host
    }
    void putF(int k, uint32_t i, double v) { std::memcpy(bytes_[k].data() + size_t(i) * 8, &v, 8); }
    void putText(int k, const std::string &s)
    {
        bytes_[k].assign(s.begin(), s.end());
        bytes_[k].push_back(0);
        ptrs_[k] = bytes_[k].data();
    }
    const std::vector<uint8_t> &bytes(int k) const { return bytes_[k]; }
    std::vector<uint8_t> &bytes(int k) { return bytes_[k]; }
    void *const *ptrs() const { return ptrs_.data(); }

  private:
    static void callback(int16_t, int16_t) {}
    static void cardCallback(uint32_t) {}
    const cardapi_routine &r_;
    std::vector<std::vector<uint8_t>> bytes_;
    std::vector<void *> ptrs_;
};

} // namespace fuzz
