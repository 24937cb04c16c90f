/*
 * Keeps one program-wide set of tables for the second cards and moves it between a file, the
 * defaults and the hardware. A successful load and a reset to defaults both end in
 * ApplyN750Config, which sends the tables to the cards. The interrupt records belong to the global
 * AppState and go along with the tables in each save, load or reset. LoadN750AutoFile sets a held
 * mark, and HoldN750Tables loads the automatic file only while that mark is missing.
 */
#include "n750_tables.h"

#include <QFileInfo>
#include <QSettings>

#include "app_state.h"
#include "cardlib_calls.h"
#include "ui/dialogs.h"

namespace state {

namespace cfg = quillon::config;

cfg::N750Config &n750Config()
{
    static cfg::N750Config c;
    return c;
}

std::array<int16_t, cfg::kN750CardEntries> &N750EmgInverse()
{
    static std::array<int16_t, cfg::kN750CardEntries> t{};
    return t;
}

cfg::N750IntRecords n750IntRecords()
{
    AppState &s = app();
    return {s.AxisIntStatus, s.AxisIntCount, s.AxisIntEvents};
}

QString autoN750FileName()
{
    return QString::fromStdString(cfg::N750AutoSavePath());
}

void RememberN750AutoPath(const QString &path)
{
    QSettings s("Quillon", "Quillon");
    s.setValue("RecentFilePathsN750/0", path);
}

void LoadN750AutoFile()
{
    const QString path = autoN750FileName();
    RememberN750AutoPath(path);
    if (!QFileInfo::exists(path)) {
        // The file appears when these defaults are saved.
        LoadN750Defaults();
    } else if (ReadN750Config(path) != 0) {
        LoadN750Defaults();
        ui::msg("File Loading Error!! Default Value Loaded!");
    }
    // Set after a failed read too, so HoldN750Tables does not try the file again and overwrite
    // later changes to the tables.
    app().N750TablesHeld = kTrue;
}

void HoldN750Tables()
{
    if (!app().N750TablesHeld)
        LoadN750AutoFile();
}

int WriteN750Config(const QString &path)
{
    return cfg::SaveN750File(n750Config(), n750IntRecords(), path.toStdString()) ? 0 : -1;
}

int ReadN750Config(const QString &path)
{
    switch (cfg::ReadN750File(n750Config(), n750IntRecords(), path.toStdString())) {
    case cfg::N750Load::Ok:
        ApplyN750Config();
        return 0;
    case cfg::N750Load::WrongLength:
        ui::msg("N750 Cfg File Version Error");
        break;
    case cfg::N750Load::ReadError:
        break;
    }
    ui::msg("loading error");
    return -1;
}

void LoadN750Defaults()
{
    cfg::SetN750Defaults(n750Config(), n750IntRecords());
    ApplyN750Config();
}

void ApplyN750Config()
{
    using namespace cardlib;
    const AppState &s = app();
    const cfg::N750Config &c = n750Config();
    // The count is capped so that seq stays within the kSecondCards limit.
    const int cards = std::min<int>(s.N750CardCount, kSecondCards);
    for (int seq = 0; seq < cards; ++seq) {
        // The position in the opening order and the card number can differ; the number k addresses
        // both the routines and the tables.
        const int16_t k = s.N750CardNoBySeq[static_cast<size_t>(seq)];
        if (k < 0 || k >= kSecondCards)
            continue; // no table entries for such a card
        const size_t card = static_cast<size_t>(k);
        for (int16_t x = 0; x < 4; ++x) {
            // The per-axis tables are flat with four entries per card: axis 3 of card 2 is entry 3
            // + 4 * 2 = 11.
            const size_t i = static_cast<size_t>(x) + 4 * card;
            _n750_set_alm(k, x, c.N750AlmLogic[i], c.N750AlmMode[i]);
            _n750_set_inp(k, x, c.N750InpEnable[i], c.N750InpLogic[i]);
            _n750_set_ell(k, x, c.N750ElLogic[i]);
            _n750_set_org(k, x, c.N750OrgLogic[i]);
            _n750_set_ez(k, x, c.N750EzLogic[i]);
            _n750_set_ltc_logic(k, x, c.N750LtcLogic[i]);
            _n750_set_ltc_src(k, x, c.N750LtcSource[i]);
            _n750_set_erc(k, x, c.N750ErcWidth[i]);
            // The SD mode goes out 2 higher than it is stored: 0 is sent as 2 and 1 as 3.
            _n750_set_sd(k, x, c.N750SdEnable[i], c.N750SdLogic[i], static_cast<int16_t>(c.N750SdMode[i] + 2));
            _n750_set_pls_outmode(k, x, c.N750PulseOutMode[i]);
            _n750_set_pls_outwidth(k, x, c.N750PulseOutWidth[i]);
            _n750_set_feedback_src(k, x, c.N750FeedbackSource[i]);
            _n750_set_pls_iptmode(k, x, c.N750PulseInMode[i], c.N750PulseInDir[i]);
            _n750_set_pls_outfastmode(k, x, c.N750PulseOutFast[i]);
            _n750_set_move_ratio(k, x, c.N750MoveRatio[i]);
            // The speeds and the acceleration time are indexed by card, so its four axes share
            // them, while home mode and offset are per axis.
            _n750_home_config(k, x, c.N750HomeMode[i], c.N750HomeOffset[i], c.N750StartSpeed[card],
                              c.N750MaxSpeed[card], c.N750AccTime[card]);
            _n750_set_electronic_cam(k, x, c.N750CamA[i], c.N750CamB[i], 1);
            // The routine takes a 16-bit factor: a larger one goes as its low 16 bits.
            _n750_set_int_factor(k, x, static_cast<int16_t>(static_cast<uint16_t>(c.N750IntFactor[i] & 0xFFFF)));
            _n750_home_stop_mode(k, x, c.N750HomeStopMode[i]);
        }
    }
}

} // namespace state
