// The second cards' configuration tables of the whole program, their file
// with the user's messages, and how the tables program the opened cards.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "config/n750_config.h"

namespace state {

// The one instance of the tables; it holds the defaults from start-up.
quillon::config::N750Config &n750Config();
// The tables with the interrupt records of the global state.
quillon::config::N750IntRecords n750IntRecords();
// Per card, 1 while the interface dialog's "EMG Inverse" is ticked, else 0.
// Kept only while the program runs: the file has no place for it.
std::array<int16_t, quillon::config::kN750CardEntries> &N750EmgInverse();

// Saves the tables to `path`: 0, or -1 when the file was not written (the
// previous file is then unchanged).
int WriteN750Config(const QString &path);
// Loads `path` and programs the cards: 0, or -1 after "N750 Cfg File Version
// Error" (wrong length) and "loading error"; a refused file changes nothing.
int ReadN750Config(const QString &path);
// Every table to its default, then programs the cards.
void LoadN750Defaults();
// Programs every opened second card, axis by axis, from the tables.
void ApplyN750Config();

// "auto_save_N750.cfg" in the working directory.
QString autoN750FileName();

} // namespace state
