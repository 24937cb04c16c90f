// The configuration files as the main window uses them: the bus
// configuration of the current motion card (automatic per card and on
// demand, with its recent-path memory and messages).
#pragma once

#include <QString>

#include "config/bus_config.h"

namespace shell {

// The bus configuration tables of the whole program.
quillon::config::BusConfig &busConfig();

// The defaults of "Load Default": the tables, the stored multi-axis test
// parameter 12, and the program-wide values that go with them.
void loadBusDefaults();

// "auto_save" + card number + ".cfg" in the working directory.
QString autoBusFileName(int card);

// The automatic second-card file "auto_save_N750.cfg"; the second-card
// tables arrive with their own windows, until then nothing is written.
void saveSecondCardAutoFile();
void loadSecondCardAutoFile();

} // namespace shell
