// The symbol names of the library status codes, in plain C++: nullptr where
// a code has no name.
#pragma once

namespace state {

const char *motionCodeName(int code);
const char *secondCardCodeName(int code);
const char *dioCodeName(int code);
// The name of a status of a routine from a library file ("PCI_RVK",
// "PCI_n750", "TALLIX", ...): each file answers from its own table.
const char *statusName(const char *libraryFile, int code);

} // namespace state
