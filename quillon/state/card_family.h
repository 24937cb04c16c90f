// What a motion card's version code says about it.
#pragma once

#include <QString>

#include "app_state.h"

namespace state {

// The variant of a version code, or -1 for a code outside every range.
int variantOf(int version);
// The tree text of a variant ("PCI-RVK-K01 CardID").
QString variantText(int variant);
// Family "K01/K02/L01/L02/W02" (96..127 or above 137) or "W01".
bool familyK(int version);
// The narrower family used by several tools: 96..126 or above 137.
bool familyKPrime(int version);
QString familyText(int version);
// W01Mode for a selected card: its version lies neither in 96..127 nor in 138..143.
bool w01Mode(int version);

} // namespace state
