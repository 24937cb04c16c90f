/*
 * Turns the name lookups into vectors indexed directly by status code, asking once for each code
 * from 0 to 1000 and leaving a null QString where there is no name.
 */
#include "code_tables.h"

#include "code_names.h"

namespace state {

namespace {

std::vector<QString> fill(const char *(*name)(int))
{
    std::vector<QString> v(kCodeTableSize);
    for (int c = 0; c < kCodeTableSize; ++c)
        if (const char *n = name(c))
            v[static_cast<size_t>(c)] = QString::fromLatin1(n);
    return v;
}
} // namespace

std::vector<QString> motionCodeTable()
{
    return fill(motionCodeName);
}
std::vector<QString> secondCardCodeTable()
{
    return fill(secondCardCodeName);
}

} // namespace state
