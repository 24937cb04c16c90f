// The trace's texts, in plain C++ (UTF-8): the columns of a call as the
// window shows them, and the filters over calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "trace_recorder.h"

namespace trace {

enum Column { ColNo, ColTime, ColRoutine, ColArgs, ColOuts, ColStatus, ColDuration, ColumnCount };

// The column titles, in order.
const char *columnTitle(int column);
// One cell of a call.
std::string cell(const Call &c, int column);

// In-values ("CardNo=0, RingNo=0") or out- and in-out values after the call.
std::string values(const Call &c, bool outs);
// "0 ERR_NoError", "7" (no name), "903 ERR_CantFindDLL (missing)".
std::string statusText(const Call &c);
bool failed(const Call &c);
// The value of an integer scalar, or nothing.
std::optional<int64_t> integerValue(const Call &c, int param);
// One element of a numeric kind.
std::string elementText(int kind, const unsigned char *p);
// A double written shortest, as it reads back exactly.
std::string number(double v);

// Which calls the view shows.
class Filter {
  public:
    enum class Status { All, Failed, Ok, Code };
    // routine: a glob when it holds '*', else a substring; any case.
    void setRoutine(const std::string &text);
    // Empty: every card; a number: that CardNo; anything else is invalid
    // and filters nothing.
    void setCard(const std::string &text);
    bool cardValid() const { return cardValid_; }
    // "All", "Failed", "OK" or a code.
    void setStatus(const std::string &text);

    bool matches(const Brief &b) const;
    bool matches(const Call &c) const { return matches(briefOf(c)); }

  private:
    bool routineMatches(const char *name) const;
    std::string routine_; // lower case
    bool glob_ = false;
    // Whether each routine of the description passes, worked out once per
    // text rather than once per call.
    std::vector<bool> routines_;
    std::optional<int64_t> card_;
    bool cardValid_ = true;
    Status status_ = Status::All;
    int code_ = 0;
};

// Whole-name glob with '*' (any run of characters), case-insensitive.
bool globMatch(const std::string &pattern, const std::string &name);

} // namespace trace
