// "PCI_Card Reset(&R)" and the shut-down sequence.
#include <QAction>

#include "bus_files.h"
#include "cardlib_calls.h"
#include "error_list_form.h"
#include "main_window.h"
#include "ui/form_timer.h"

namespace shell {

void MainWindow::UnloadNodePanels()
{
    for (const char *kind : {"frmServo", "frmDriverSetting", "frmDio", "frm32Q", "frm64Q", "frmHXIO", "frm4PX",
                             "frm4AI", "frm4AO", "frmServo2"})
        panels_.unloadAll(kind);
    for (int i = 0; kResetSingles[i]; ++i)
        if (!QString(kResetSingles[i]).startsWith("frm_N750_")) // these go with the second cards
            panels_.unloadAll(kResetSingles[i]);
    motionErrors().unload();
}

void MainWindow::resetAllCards()
{
    AppState &s = app();
    s.CardsReady = kFalse;
    timer1_->setEnabled(false);
    UnloadNodePanels();
    // The per-node V_R and QOLT panels are unloaded as well: reset clears their
    // open flags, and a panel left open without its flag could be opened twice.
    for (const char *kind : {"frm_V_R", "frm_RVK_QOLT_Card", "frm_N750_Maindisplay", "frm_N750_Config_InterfaceIO",
                             "frm_N750_Config_PulseIO", "frm_N750_Config_Interrupt", "frm_TALLIX",
                             "frm_TALLIX_Interrupt", "frm_TALLIX_MPG"})
        panels_.unloadAll(kind);
    for (int i = 0; kResetSingles[i]; ++i)
        if (QString(kResetSingles[i]).startsWith("frm_N750_"))
            panels_.unloadAll(kResetSingles[i]);
    secondCardErrors().unload();
    for (int i = 2; i <= 5; ++i)
        tools_[static_cast<size_t>(i)]->setEnabled(false);
    ClearResourceTree();
    s.SlavesScanned = kFalse;
    for (int k = 0; k < std::min<int>(s.CardCount, kMaxCards); ++k) {
        int16_t card = 0;
        cardlib::_RVK_01_get_CardNo_seq(static_cast<int16_t>(k), &card);
        if (card >= 0 && card < kMaxCards)
            for (auto &row : s.PanelOpen)
                row[static_cast<size_t>(card)] = kFalse;
        cardlib::_RVK_01_reset_card(card);
    }
    if (s.N750CardCount > 0)
        for (auto &flags : s.N750PanelFlags)
            flags.fill(0);
    for (int k = 0; k < std::min<int>(s.N750CardCount, kSecondCards); ++k) {
        int16_t card = 0;
        cardlib::_n750_get_cardno(static_cast<int16_t>(k), &card);
        cardlib::_n750_reset_card(card);
    }
    s.N750Ready = kFalse;
    if (s.CardCount > 0)
        saveAutoBusConfig();
    if (s.N750CardCount > 0)
        saveSecondCardAutoFile();
}

void MainWindow::shutDown()
{
    if (shutDown_)
        return;
    shutDown_ = true;
    AppState &s = app();
    // Every step runs even when a library is missing.
    ui::runAction([this] { resetAllCards(); });
    if (s.CardCount != 0)
        ui::runAction([] { cardlib::_RVK_01_close(); });
    for (int k = 0; k < std::min<int>(s.N750CardCount, kSecondCards); ++k)
        ui::runAction([&] { cardlib::_n750_close(s.N750CardNoBySeq[static_cast<size_t>(k)]); });
    if (s.J904CardCount != 0)
        ui::runAction([] { cardlib::_TALLIX_close(); });
    panels_.unloadAll("frm_ApiTrace"); // after the closing calls, which it still shows
}

} // namespace shell
