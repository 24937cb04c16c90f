#include "bus_files.h"

#include <QAction>
#include <QFileInfo>
#include <QSettings>

#include "main_window.h"
#include "state/n750_tables.h"
#include "ui/dialogs.h"

namespace shell {

namespace cfg = quillon::config;

// The automatic file is written only from tables this run took in: read
// from a file, the defaults, or a second-card window the user worked in.
// Otherwise a run whose second cards never loaded would replace a good file.
bool saveSecondCardAutoFile()
{
    return !app().N750TablesHeld || SaveN750ConfigAs(state::autoN750FileName());
}

void loadSecondCardAutoFile()
{
    state::LoadN750AutoFile();
}

void rememberN750Path(const QString &path)
{
    state::RememberN750AutoPath(path);
}

bool WriteN750File(const QString &path)
{
    if (state::WriteN750Config(path) == 0)
        return true;
    ui::msg("Error Saving Config!! File Name:" + path);
    return false;
}

bool ReadN750File(const QString &path)
{
    if (state::ReadN750Config(path) != 0)
        return false;
    app().N750TablesHeld = kTrue;
    return true;
}

bool SaveN750ConfigAs(const QString &path)
{
    rememberN750Path(path);
    return WriteN750File(path);
}

bool LoadN750ConfigFrom(const QString &path)
{
    rememberN750Path(path);
    return ReadN750File(path);
}

void loadSecondCardDefaults()
{
    state::LoadN750Defaults();
    app().N750TablesHeld = kTrue;
}

static void rememberPath(const QString &path)
{
    QSettings s("Quillon", "Quillon");
    s.setValue("RecentFilePaths/0", path);
}

bool MainWindow::SaveBusConfigAs(const QString &path)
{
    app().BusConfigCard = app().CurrentCardNo; // the user keeps these tables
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
    app().BusConfigCard = app().CurrentCardNo;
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

void MainWindow::saveAutoBusConfig()
{
    const AppState &s = app();
    // Tables that were never loaded for this card would replace its file with zeros.
    if (s.BusConfigCard == s.CurrentCardNo)
        SaveBusConfigAs(autoBusFileName(s.CurrentCardNo));
}

void MainWindow::loadAutoBusConfig(int card)
{
    const QString path = autoBusFileName(card);
    if (!QFileInfo::exists(path)) {
        // A card without a file of its own starts from the defaults; the
        // file appears when they are saved.
        rememberPath(path);
        loadBusDefaults();
    } else {
        LoadBusConfigFrom(path);
    }
    app().BusConfigCard = static_cast<int16_t>(card);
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
