#include "bus_files.h"

#include <QAction>
#include <QSettings>

#include "main_window.h"
#include "ui/dialogs.h"

namespace shell {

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

void saveSecondCardAutoFile() {}
void loadSecondCardAutoFile() {}

static void rememberPath(const QString &path)
{
    QSettings s("Quillon", "Quillon");
    s.setValue("RecentFilePaths/0", path);
}

bool MainWindow::SaveBusConfigAs(const QString &path)
{
    rememberPath(path);
    cfg::FileResult r = cfg::WriteBusConfig(busConfig(), path.toStdString());
    if (!r) {
        ui::msg("Error Saving Config!! File Name:" + path);
        return false;
    }
    return true;
}

bool MainWindow::LoadBusConfigFrom(const QString &path)
{
    rememberPath(path);
    cfg::FileResult r = cfg::ReadBusConfig(busConfig(), path.toStdString());
    if (!r) {
        loadBusDefaults();
        ui::msg("File Loading Error!! Default Value Loaded!");
        return false;
    }
    app().MultiAxisTestParams[12] = busConfig().MultiAxisTestParam12;
    return true;
}

void MainWindow::initMenuChecks()
{
    const cfg::BusConfig &c = busConfig();
    menuItem("manu_hw_TaskTime_1ms")->setChecked(c.TaskTimeSelection == 0);
    menuItem("manu_hw_TaskTime_15ms")->setChecked(c.TaskTimeSelection == 1);
    const char *const items[] = {"manu_hw_innerIPO", "manu_hw_fr_protocal", "manu_hw_CMP", "manu_hw_bufferstyle"};
    for (int i = 0; i < 4; ++i)
        menuItem(items[i])->setChecked(c.MenuChecks[static_cast<size_t>(i)] != 0);
}

} // namespace shell
