// The configuration files as the main window uses them: the bus
// configuration of the current motion card (automatic per card and on
// demand, with its recent-path memory and messages).
#pragma once

#include <QString>

#include "state/bus_tables.h"

namespace shell {

using state::autoBusFileName;
using state::busConfig;
using state::loadBusDefaults;

// The automatic second-card file "auto_save_N750.cfg". The save writes only
// tables this run has taken in (loaded, defaulted, or worked on in a
// second-card window); a failed load falls back to the defaults with
// "File Loading Error!! Default Value Loaded!".
void saveSecondCardAutoFile();
void loadSecondCardAutoFile();
// The second-card tables written to or read from a chosen file, the path
// remembered as the second card's recent file. A save shows no message and a
// load only the file's own ("N750 Cfg File Version Error", "loading error");
// the callers add theirs. No defaults are loaded; false when the file was
// not written or not read.
bool SaveN750ConfigAs(const QString &path);
bool LoadN750ConfigFrom(const QString &path);
void loadSecondCardDefaults();

} // namespace shell
