/*
 * Turns numbers into display text and typed text into numbers. Decimal output goes through
 * plain(), to which str() adds the leading blank. On the reading side val() falls back to 0, while
 * the optional-returning readers trim blanks and reject a text that does not parse whole; toInt()
 * builds on toReal().
 */
#include "numtext.h"

#include <cmath>
#include <cstdint>

namespace ui {

QString str(int64_t v)
{
    return v >= 0 ? QStringLiteral(" ") + QString::number(v) : QString::number(v);
}

QString str(double v)
{
    return v >= 0 ? QStringLiteral(" ") + plain(v) : plain(v);
}

QString plain(int64_t v)
{
    return QString::number(v);
}

QString plain(double v)
{
    // Going through an integer prints 2.0 as "2", and turns negative zero into "0".
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(static_cast<int64_t>(v));
    // Up to 15 significant digits, no exponent for ordinary magnitudes.
    QString s = QString::number(v, 'g', 15);
    if (s.startsWith(QLatin1String("0.")) || s.startsWith(QLatin1String("-0.")))
        return s;
    return s;
}

QString hex(int64_t v, int bits, int minDigits)
{
    // Shifting a 64-bit value by 64 is undefined, hence the separate full mask. With 16 bits, -1
    // becomes FFFF.
    uint64_t mask = bits >= 64 ? ~uint64_t(0) : ((uint64_t(1) << bits) - 1);
    return QString::number(static_cast<uint64_t>(v) & mask, 16).toUpper().rightJustified(minDigits, '0');
}

double truncTo(double v, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double scaled = v * scale;
    // 0.29 * 100 comes out just below 29; the nudge away from zero keeps it from being cut to 28.
    double cut = std::trunc(scaled + (scaled >= 0 ? 1e-7 : -1e-7));
    if (cut == 0)
        cut = 0; // no "-0"
    return cut / scale;
}

int64_t roundEven(double v)
{
    return static_cast<int64_t>(std::nearbyint(v));
}

double val(const QString &s)
{
    QString t = s.trimmed();
    int end = 0;
    if (end < t.size() && (t[end] == '-' || t[end] == '+'))
        ++end;
    while (end < t.size() && (t[end].isDigit() || t[end] == '.'))
        ++end;
    bool ok = false;
    double d = t.left(end).toDouble(&ok);
    return ok ? d : 0.0;
}

std::optional<double> toReal(const QString &s)
{
    const QString t = s.trimmed();
    bool ok = false;
    const double d = t.toDouble(&ok);
    // Qt also parses "inf" and "nan", which are turned away here.
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<int64_t> toInt(const QString &s, int bits)
{
    const std::optional<double> d = toReal(s);
    if (!d)
        return std::nullopt;
    const double r = std::nearbyint(*d);
    // The range applies after rounding: in 16 bits 32767.4 passes as 32767, while 32767.5 rounds
    // to 32768 and is refused.
    const double lo = -std::ldexp(1.0, bits - 1), hi = std::ldexp(1.0, bits - 1) - 1;
    if (r < lo || r > hi)
        return std::nullopt;
    return static_cast<int64_t>(r);
}

std::optional<int64_t> toWhole(const QString &s, int bits)
{
    const QString t = s.trimmed();
    const int digits = t.startsWith('+') || t.startsWith('-') ? 1 : 0;
    // INT64_MAX has 19 digits; toLongLong() catches what overflows within that length.
    if (t.size() <= digits || t.size() - digits > 19)
        return std::nullopt;
    for (int i = digits; i < t.size(); ++i)
        if (t[i] < '0' || t[i] > '9')
            return std::nullopt;
    bool ok = false;
    const int64_t v = t.toLongLong(&ok);
    const int64_t hi = bits >= 64 ? INT64_MAX : (int64_t(1) << (bits - 1)) - 1, lo = -hi - 1;
    if (!ok || v < lo || v > hi)
        return std::nullopt;
    return v;
}

std::optional<int64_t> toHex(const QString &s, int bits)
{
    const QString t = s.trimmed();
    if (t.isEmpty() || t.size() > bits / 4)
        return std::nullopt;
    bool ok = false;
    const uint64_t v = t.toULongLong(&ok, 16);
    if (!ok || t.startsWith('+') || t.startsWith('-'))
        return std::nullopt;
    // Subtracting twice the sign bit gives the negative value: 8000 in 16 bits is 32768 - 65536 =
    // -32768.
    const uint64_t sign = uint64_t(1) << (bits - 1);
    return static_cast<int64_t>(v & sign ? v - (sign << 1) : v);
}

} // namespace ui
