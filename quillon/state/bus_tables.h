// The bus configuration tables of the whole program, as the panels read and
// write them, and what "Load Default" puts into them.
#pragma once

#include <QString>

#include "config/bus_config.h"

namespace state {

// The one instance of the tables (about 95 KB, static storage).
quillon::config::BusConfig &busConfig();

// The defaults of "Load Default": the tables, the stored multi-axis test
// parameter 12, and the program-wide values that go with them.
void loadBusDefaults();

// "auto_save" + card number + ".cfg" in the working directory.
QString autoBusFileName(int card);

} // namespace state
