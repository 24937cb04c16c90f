#include "bus_tables.h"

#include "app_state.h"

namespace state {

namespace cfg = quillon::config;

cfg::BusConfig &busConfig()
{
    static cfg::BusConfig c; // about 95 KB: never on the stack
    return c;
}

QString autoBusFileName(int card)
{
    return QString::fromStdString(cfg::BusAutoSavePath(card));
}

void loadBusDefaults()
{
    cfg::LoadBusDefaults(busConfig());
    AppState &s = app();
    s.CurrentNodeId = 0;
    s.PanelIoSetup[0] = s.PanelIoSetup[1] = 0; // input and output points
    // Fields of the multi-axis panel; field 12 is the stored one.
    s.MultiAxisTestParams = {3, 2, 25000, 25000, 50000, 50000, 180.0, 0, 500000, 0, 0.1, 0.1, 0, 3, 0};
}

} // namespace state
