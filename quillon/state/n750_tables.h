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
// Remembers `path` as the automatic file's recent path ("RecentFilePathsN750/0").
void RememberN750AutoPath(const QString &path);
// Takes the automatic file into the tables and marks them held: a missing
// file gives the defaults silently (a fresh machine has none yet), one that
// cannot be read gives them with "File Loading Error!! Default Value Loaded!".
void LoadN750AutoFile();
// For a second-card window about to work on the tables: when this run has
// not taken them in yet (initialisation stopped before its load), the
// automatic file first, so that the next automatic save writes back what
// the file held rather than the start-up defaults. Then they are held.
void HoldN750Tables();

} // namespace state
