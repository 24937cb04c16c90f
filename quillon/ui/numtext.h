// Number texts as the program shows them everywhere: decimal with the
// leading blank of a non-negative number, upper-case hexadecimal without
// prefix or leading zeros, and rounding of halves to even.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace ui {

// " 5", "-5": decimal with a blank in place of the sign of a non-negative number.
QString str(int64_t v);
QString str(double v);
// "5", "-5": decimal without the blank.
QString plain(int64_t v);
// Shortest decimal form of a fraction: "0.02", "2", "-1.5".
QString plain(double v);
// Upper-case hexadecimal without prefix; negative values show their
// two's-complement bits of the given width (8, 16 or 32), padded with
// leading zeros to at least minDigits.
QString hex(int64_t v, int bits = 32, int minDigits = 0);
// Cuts a value toward zero after the given number of decimals
// (9.99997 -> 9.9999, -0.00005 -> 0), forgiving the binary error of values
// such as 0.3 that have no exact double.
double truncTo(double v, int decimals);
// Rounds halves to even (2.5 -> 2, 3.5 -> 4), as integer conversions do.
int64_t roundEven(double v);
// Text to number the way a user's entry is read: leading blanks allowed,
// reads the leading number, 0 when there is none.
double val(const QString &s);

// Strict reading of what a user typed, for values that go to a card: the
// whole text must be a number (blanks around it allowed). Integers round
// halves to even and must fit a signed integer of the given width; nullopt
// for anything else ("12abc", "1e", "", 40000 into 16 bits).
std::optional<double> toReal(const QString &s);
std::optional<int64_t> toInt(const QString &s, int bits);
// A whole number as typed: optional sign and decimal digits only (blanks
// around allowed), fitting a signed integer of the given width; nullopt for
// a decimal point, an exponent or anything else ("1.5", "1e3", "2.0").
// For boxes whose value is a count, a code or a step, not a rounded amount.
std::optional<int64_t> toWhole(const QString &s, int bits);
// Hexadecimal digits only (no prefix), at most the given width; the bits
// come back as the signed value of that width ("FFFF" in 16 bits is -1).
std::optional<int64_t> toHex(const QString &s, int bits);

} // namespace ui
