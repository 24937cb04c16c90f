/*
 * Sorts motion card version codes into variants, and gives the texts and yes/no tests that the
 * shell derives from them. Each function works from its own ranges, so a new version code has to
 * be checked against all of them.
 */
#include "card_family.h"

namespace state {

int variantOf(int v)
{
    if (v >= 96 && v <= 105)
        return K01;
    if (v >= 106 && v <= 111)
        return K02;
    if (v >= 112 && v <= 121)
        return L01;
    if (v >= 122 && v <= 127)
        return L02;
    if (v >= 128 && v <= 137)
        return W01;
    if (v >= 138 && v <= 143)
        return W02;
    if (v >= 144 && v <= 159)
        return W01High;
    return -1;
}

QString variantText(int variant)
{
    switch (variant) {
    case K01:
        return "PCI-RVK-K01 CardID";
    case K02:
        return "PCI-RVK-K02 CardID";
    case L01:
        return "PCI-RVK-L01 CardID";
    case L02:
        return "PCI-RVK-L02 CardID";
    case W01:
    case W01High:
        return "PCI-RVK-W01 CardID";
    case W02:
        return "PCI-RVK-W02 CardID";
    default:
        return QString();
    }
}

bool familyK(int v)
{
    return (v >= 96 && v <= 127) || v > 137;
}
// Differs from familyK in one code: 127 is left out here.
bool familyKPrime(int v)
{
    return (v >= 96 && v <= 126) || v > 137;
}
QString familyText(int v)
{
    return familyK(v) ? "K01/K02/L01/L02/W02" : "W01";
}
// True for everything outside the two ranges, including codes variantOf does not know, such as 0.
bool w01Mode(int v)
{
    return !((v >= 96 && v <= 127) || (v >= 138 && v <= 143));
}

} // namespace state
