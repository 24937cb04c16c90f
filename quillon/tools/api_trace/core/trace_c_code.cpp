/*
 * Turns recorded calls into one C block that makes the same calls again. cCode writes the frame
 * and the shared rc, and callCode adds each call in order: declarations for what needs a variable,
 * the call itself, and a comment with the traced status and out-values. Arguments that fit in the
 * call are written in place by literal and quoted. Values come from the recorder's copies, so
 * strings and arrays that were cut there are cut here too, with a comment that says so.
 */
#include "trace_c_code.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "trace_format.h"

namespace trace {

namespace {

const char *cType(int kind)
{
    switch (kind) {
    case CARDAPI_U8:
        return "uint8_t";
    case CARDAPI_I16:
        return "int16_t";
    case CARDAPI_U16:
        return "uint16_t";
    case CARDAPI_I32:
        return "int32_t";
    case CARDAPI_U32:
        return "uint32_t";
    case CARDAPI_F64:
        return "double";
    default:
        return "char";
    }
}

// One element as a C literal of its kind.
std::string literal(int kind, const unsigned char *p)
{
    // elementText gives the digits; the rest adds what C needs to read them back with the right
    // type.
    std::string s = elementText(kind, p);
    // C reads -2147483648 as minus applied to 2147483648, which does not fit an int, so the
    // smallest value is written as a sum.
    if (kind == CARDAPI_I32 && s == "-2147483648")
        return "(-2147483647 - 1)";
    if (kind == CARDAPI_U32)
        return s + "u";
    if (kind != CARDAPI_F64)
        return s;
    if (s == "nan" || s == "-nan")
        return "0.0 /* not a number */";
    // 1e999 is beyond the range of a double, so it becomes infinity with IEEE arithmetic.
    if (s == "inf" || s == "-inf")
        return s[0] == '-' ? "-1e999" : "1e999";
    // number writes 3.0 as "3", which C would take for an int. Text with a point or an exponent is
    // already a double.
    if (s.find_first_of(".e") == std::string::npos)
        s += ".0";
    return s;
}

std::string quoted(const unsigned char *p, uint32_t n)
{
    std::string s = "\"";
    char b[8];
    for (uint32_t i = 0; i < n; ++i) {
        const unsigned char ch = p[i];
        if (ch == '"' || ch == '\\') {
            s += '\\';
            // The question mark is escaped too, so that two of them in a row cannot begin a
            // trigraph.
            s += static_cast<char>(ch);
        } else if (ch < 0x20 || ch >= 0x7f || ch == '?') {
            // Octal with three digits, so a following digit never joins it.
            std::snprintf(b, sizeof b, "\\%03o", ch);
            s += b;
        } else {
            s += static_cast<char>(ch);
        }
    }
    return s + "\"";
}

// A comment's text never ends the comment early.
std::string commentSafe(std::string s)
{
    for (size_t i = 0; (i = s.find("*/", i)) != std::string::npos;)
        s.replace(i, 2, "* /");
    return s;
}

// The C text of one call, indented one level.
void callCode(const Call &c, std::string &out)
{
    // Declarations go straight to out while the argument list gathers in args, so every variable
    // stands before the call that uses it.
    const cardapi_routine &r = *c.routine;
    // The calls share one block, so variable names carry the call's number to stay distinct.
    // Sequence number 0 gives "_1", the same number as the No. column.
    const std::string suffix = "_" + std::to_string(c.seq + 1);
    std::string args;
    for (int k = 0; k < r.nparams; ++k) {
        const cardapi_param &p = r.params[k];
        const Value &v = c.values[static_cast<size_t>(k)];
        const std::string var = p.name + suffix;
        if (k)
            args += ", ";
        if (v.full == kNull) {
            args += "0";
            continue;
        }
        if (cardapi_is_callback(p.kind)) {
            // The recorded address means nothing in another program; it only tells a null callback
            // from a set one, which is replaced by a named function.
            void *fn;
            std::memcpy(&fn, v.data, sizeof fn);
            args += !fn ? "0" : p.kind == CARDAPI_CB ? "trace_callback" : "trace_card_callback";
        } else if (p.kind == CARDAPI_STR) {
            args += quoted(v.data, v.kept);
            if (v.full > v.kept)
                args += " /* cut at " + std::to_string(v.kept) + " of " + std::to_string(v.full) + " bytes */";
        } else if (p.kind == CARDAPI_TEXT) {
            // The buffer at the size the call passed.
            std::string size = "1";
            if (p.len_param >= 0) {
                // A length that was passed as null has no integer value, and the size then stays
                // at 1. Otherwise a recorded 32 with len_add 0 gives a buffer of 32.
                if (auto n = integerValue(c, p.len_param))
                    size = std::to_string(std::max<int64_t>(1, *n + p.len_add));
            } else {
                size = std::to_string(std::max(1, p.fixed_len));
            }
            out += "    char " + var + "[" + size + "];\n";
            args += var;
        } else if (!p.is_array) {
            // Inputs go into the call as literals; the other scalars need a variable whose address
            // can be passed.
            if (p.dir == CARDAPI_IN) {
                args += literal(p.kind, v.data);
            } else {
                out += std::string("    ") + cType(p.kind) + " " + var;
                out += p.dir == CARDAPI_INOUT ? " = " + literal(p.kind, v.data) + ";\n" : ";\n";
                args += "&" + var;
            }
        } else {
            const size_t size = static_cast<size_t>(cardapi_elem_size(p.kind));
            const uint32_t length = std::max<uint32_t>(1, v.full); // C has no empty arrays
            out += std::string("    ") + cType(p.kind) + " " + var + "[" + std::to_string(length) + "]";
            if (p.dir == CARDAPI_OUT) {
                out += ";\n";
            } else {
                out += " = {";
                // Runs once even when nothing was kept, to write a single 0 in place of empty
                // braces.
                for (uint32_t i = 0; i < std::max<uint32_t>(1, v.kept); ++i) {
                    if (i)
                        out += ", ";
                    out += v.kept ? literal(p.kind, v.data + i * size) : "0";
                }
                out += "};";
                // C sets the elements without an initialiser to zero, so the array keeps its full
                // length although only the kept values are listed.
                if (v.full > v.kept)
                    out += " /* cut at " + std::to_string(v.kept) + " of " + std::to_string(v.full) +
                           " values: the rest are zeros */";
                out += "\n";
            }
            args += var;
        }
    }
    out += r.returns_void ? "    " : "    rc = ";
    out += std::string(r.name) + "(" + args + ");\n";
    std::string traced = "traced: " + statusText(c);
    const std::string outs = values(c, true);
    if (!outs.empty())
        traced += "; " + outs;
    out += "    /* " + commentSafe(traced) + " */\n";
}

} // namespace

std::string cCode(const std::vector<Call> &calls)
{
    std::string out = "{\n"
                      "    /* Calls traced by Quillon. This block compiles inside any function of a C file\n"
                      "     * that includes \"cardapi/cardapi.h\" (and \"tallix.h\" for _TALLIX_ calls) and\n"
                      "     * declares void trace_callback(int16_t card, int16_t source);\n"
                      "     * (and void trace_card_callback(uint32_t card_no); for _TALLIX_link_interrupt) */\n"
                      "    int rc = 0;\n";
    for (const Call &c : calls)
        callCode(c, out);
    // Uses rc once, so that a block of void routines alone does not draw a warning about it.
    out += "    (void)rc;\n}\n";
    return out;
}

} // namespace trace
