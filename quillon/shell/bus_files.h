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
// second-card window) and is false only when such tables could not be
// written; a missing file loads the defaults silently, an unreadable one
// falls back to them with "File Loading Error!! Default Value Loaded!".
bool saveSecondCardAutoFile();
void loadSecondCardAutoFile();
// The second-card tables written to or read from a file. A failed write
// says "Error Saving Config!! File Name:" + path; a load shows only the
// file's own messages ("N750 Cfg File Version Error", "loading error") and
// loads no defaults. False when the file was not written or not read.
bool WriteN750File(const QString &path);
bool ReadN750File(const QString &path);
// The same, remembering the path as the automatic file's recent path.
bool SaveN750ConfigAs(const QString &path);
bool LoadN750ConfigFrom(const QString &path);
void rememberN750Path(const QString &path);
void loadSecondCardDefaults();

} // namespace shell
