/*
 * Makes the texts shown for a recorded call and decides which calls pass a filter. cell picks the
 * text of one column; values joins the parameters of one direction, with valueText writing each of
 * them, and elementText and number do the single elements. Filter takes its three texts through
 * setters that parse them once, and matches then tests a Brief against all three conditions. The
 * routine text is checked against the whole description in advance, so matching a described
 * routine is one lookup.
 */
#include "trace_format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "state/code_names.h"

namespace trace {

namespace {

// Indexed by Column, so the titles must keep the order of that enum.
const char *const kTitles[ColumnCount] = {"No.",        "Time (s)", "Routine",      "Arguments",
                                          "Out-values", "Status",   "Duration (µs)"};

std::string lower(std::string s)
{
    for (char &ch : s)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

} // namespace

std::string elementText(int kind, const unsigned char *p)
{
    if (kind != CARDAPI_F64)
        return std::to_string(integerAt(kind, p));
    double v;
    std::memcpy(&v, p, sizeof v);
    return number(v);
}

namespace {

std::string valueText(const cardapi_param &p, const Value &v)
{
    // A null argument reads "null", which keeps it apart from an empty array "[]" or an empty
    // string.
    if (v.full == kNull)
        return "null";
    if (cardapi_is_callback(p.kind)) {
        void *fn;
        std::memcpy(&fn, v.data, sizeof fn);
        return fn ? "callback" : "null";
    }
    if (p.kind == CARDAPI_STR || p.kind == CARDAPI_TEXT) {
        // The length has to be given, since the kept bytes carry no terminator.
        std::string s = "\"" + std::string(reinterpret_cast<const char *>(v.data), v.kept) + "\"";
        if (v.full > v.kept)
            s += "…(" + std::to_string(v.full) + ")";
        return s;
    }
    if (!p.is_array)
        return elementText(p.kind, v.data);
    const size_t size = static_cast<size_t>(cardapi_elem_size(p.kind));
    std::string s = "[";
    for (uint32_t i = 0; i < v.kept; ++i) {
        if (i)
            s += ' ';
        s += elementText(p.kind, v.data + i * size);
    }
    // Five elements of which three were kept read "[1 2 3 …(5)]".
    if (v.full > v.kept)
        s += " …(" + std::to_string(v.full) + ")";
    return s + "]";
}

} // namespace

std::string number(double v)
{
    char b[32];
    // Without a format, to_chars writes the shortest text that reads back to the same double: 2.5
    // gives "2.5" and 3.0 gives "3". The longest one fits in 32 bytes.
    auto [end, ec] = std::to_chars(b, b + sizeof b, v);
    return ec == std::errc() ? std::string(b, end) : std::string("?");
}

const char *columnTitle(int column)
{
    return column >= 0 && column < ColumnCount ? kTitles[column] : "";
}

std::string values(const Call &c, bool outs)
{
    std::string s;
    if (outs && c.missing)
        return s; // nothing ran, nothing came back
    for (int k = 0; k < c.routine->nparams; ++k) {
        const cardapi_param &p = c.routine->params[k];
        // In-out parameters are not CARDAPI_IN, so they appear with the out-values and not among
        // the arguments.
        if ((p.dir != CARDAPI_IN) != outs)
            continue;
        if (!s.empty())
            s += ", ";
        s += p.name;
        s += '=';
        s += valueText(p, c.values[static_cast<size_t>(k)]);
    }
    return s;
}

std::string statusText(const Call &c)
{
    // A missing routine has this fixed text whatever status was recorded with it.
    if (c.missing)
        return std::to_string(cardlib::kCantFindLibrary) + " ERR_CantFindDLL (missing)";
    std::string s = std::to_string(c.status);
    // The name is looked up for the routine's file; without one the bare number stays.
    if (const char *n = state::statusName(c.routine->file, c.status))
        s += std::string(" ") + n;
    return s;
}

bool failed(const Call &c)
{
    return c.missing || c.status != 0;
}

std::optional<int64_t> integerValue(const Call &c, int param)
{
    // Takes -1 as well, the mark of an array without a length parameter.
    if (param < 0 || param >= c.routine->nparams)
        return std::nullopt;
    return scalarInteger(c.routine->params[param], c.values[static_cast<size_t>(param)]);
}

std::string cell(const Call &c, int column)
{
    char b[48];
    switch (column) {
    case ColNo:
        return std::to_string(c.seq + 1);
    case ColTime:
        // A call that began before the trace has no start time to show, and for the same reason no
        // duration below.
        if (c.startedBefore)
            return "before";
        // 1500 ms are shown as "1.500000".
        std::snprintf(b, sizeof b, "%.6f", c.startMs / 1000.0);
        return b;
    case ColRoutine:
        return c.routine->name;
    case ColArgs:
        return values(c, false);
    case ColOuts:
        return values(c, true);
    case ColStatus:
        return statusText(c);
    case ColDuration:
        if (c.startedBefore)
            return "unknown";
        std::snprintf(b, sizeof b, "%.1f", c.durationUs);
        return b;
    default:
        return {};
    }
}

bool globMatch(const std::string &pattern, const std::string &name)
{
    // Iterative match with one back-track point per '*'.
    size_t p = 0, n = 0, star = std::string::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] != '*' &&
            std::tolower(static_cast<unsigned char>(pattern[p])) == std::tolower(static_cast<unsigned char>(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star starts out as an empty run; mark remembers where in the name that run ends.
            star = p++;
            mark = n;
        } else if (star != std::string::npos) {
            // On a mismatch the latest star takes one more character and the rest of the pattern
            // is tried again from there. Earlier stars need no second try.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    // Stars left at the end match an empty run.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

void Filter::setRoutine(const std::string &text)
{
    // routine_ and glob_ must be set before the loop below, because routineMatches reads both.
    routine_ = lower(text);
    glob_ = routine_.find('*') != std::string::npos;
    // Stays empty for an empty text; matches tests routine_ first and then never indexes it.
    routines_.clear();
    if (!routine_.empty())
        for (int i = 0; i < cardapi_routine_count; ++i)
            routines_.push_back(routineMatches(cardapi_routines[i].name));
}

bool Filter::routineMatches(const char *name) const
{
    return glob_ ? globMatch(routine_, name) : lower(name).find(routine_) != std::string::npos;
}

void Filter::setCard(const std::string &text)
{
    // Reset first, so an invalid text leaves no card behind and every card passes.
    card_.reset();
    cardValid_ = true;
    if (text.empty())
        return;
    int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text has to be the number: "12a" and " 3" are both invalid.
    if (ec == std::errc() && end == text.data() + text.size())
        card_ = v;
    else
        cardValid_ = false;
}

void Filter::setStatus(const std::string &text)
{
    const std::string t = lower(text);
    if (t.empty() || t == "all") {
        status_ = Status::All;
    } else if (t == "failed") {
        status_ = Status::Failed;
    } else if (t == "ok") {
        status_ = Status::Ok;
    } else {
        int v = 0;
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        // A code that does not read as a number filters nothing.
        status_ = ec == std::errc() && end == t.data() + t.size() ? Status::Code : Status::All;
        code_ = v;
    }
}

bool Filter::matches(const Brief &c) const
{
    if (!routine_.empty()) {
        // A routine of the description is looked up; another (a test's) matched.
        const bool described = std::less_equal<>()(cardapi_routines, c.routine) &&
                               std::less<>()(c.routine, cardapi_routines + cardapi_routine_count);
        if (described ? !routines_[static_cast<size_t>(c.routine - cardapi_routines)]
                      : !routineMatches(c.routine->name))
            return false;
    }
    if (card_) {
        // first is empty when the first argument was null or is not an integer scalar, and an
        // empty value never equals the wanted card.
        if (c.routine->nparams == 0 || std::strcmp(c.routine->params[0].name, "CardNo") != 0 || c.first != card_)
            return false;
    }
    const bool failed = c.missing || c.status != 0;
    switch (status_) {
    case Status::All:
        return true;
    case Status::Failed:
        return failed;
    case Status::Ok:
        return !failed;
    case Status::Code:
        // A missing call is found under the code its status text shows, not under the recorded
        // status.
        return (c.missing ? cardlib::kCantFindLibrary : c.status) == code_;
    }
    return true;
}

} // namespace trace
