// The return-code tables: symbol name of each library status 0..1000, empty
// where the code has no name.
#pragma once

#include <QString>
#include <vector>

namespace state {

constexpr int kCodeTableSize = 1001;
std::vector<QString> motionCodeTable();
std::vector<QString> secondCardCodeTable();

} // namespace state
