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

// The automatic second-card file "auto_save_N750.cfg"; the second-card
// tables arrive with their own windows, until then nothing is written.
void saveSecondCardAutoFile();
void loadSecondCardAutoFile();
// The second-card tables written to or read from a chosen file. They show
// no message (the callers' texts differ) and load no defaults; false when
// the file was not written or not read.
bool SaveN750ConfigAs(const QString &path);
bool LoadN750ConfigFrom(const QString &path);
void loadSecondCardDefaults();

} // namespace shell
