// The bus configuration: the last-entered motion parameters of every axis,
// their defaults, and the binary file that keeps them between runs.
//
// Tables are indexed card × 12 + node id (single-axis and pulse-module panels)
// or by card number (multi-axis panel). Each has 401 entries; the file, the
// loader and the defaults cover entries 0..399, except that three tables are
// stored whole (entry 400 included) inside every record.
//
// File: 400 records of 4 238 bytes, one per entry, then a 14-byte trailer with
// the global values; little-endian, no header, no padding. Field order and
// offsets are listed in bus_config.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "file_io.h"

namespace quillon::config {

constexpr std::size_t kAxisTableSize = 401;
constexpr std::size_t kSavedEntries = 400;
constexpr std::size_t kBusRecordSize = 4238;
constexpr std::size_t kBusTrailerSize = 14;
constexpr std::size_t kBusConfigFileSize = kSavedEntries * kBusRecordSize + kBusTrailerSize; // 1 695 214

template <typename T> using AxisTable = std::array<T, kAxisTableSize>;

// Indices into BusConfig::MenuChecks, in file order.
enum MenuCheck : std::size_t { kInnerIpo = 0, kProtocol = 1, kPositionCompare = 2, kBufferStyle = 3 };

// Everything the file holds. Plain members under the program's names, so the
// shell can keep one instance inside its global state. Large (about 95 KB):
// keep it in static or heap storage, not on the stack.
struct BusConfig {
    // Single-axis panel.
    AxisTable<std::int32_t> PtpDistance{}, PtpStartSpeed{}, PtpMaxSpeed{};
    AxisTable<double> PtpAccTime{}, PtpDecTime{};
    AxisTable<std::int16_t> PtpMode{}, TorqueValue{}, TorqueSlope{};

    // Multi-axis panel; the pulse-module panel shares the Line, Circle, Arc and Heli tables.
    AxisTable<std::int32_t> LineDistX{}, LineDistY{}, LineDistZ{}, LineStartSpeed{}, LineMaxSpeed{};
    AxisTable<double> LineAccTime{}, LineDecTime{};
    AxisTable<std::int32_t> CircleCenterX{}, CircleCenterY{}, CircleAngle{};
    AxisTable<std::int32_t> ArcStartSpeed{}, ArcMaxSpeed{};
    AxisTable<double> ArcAccTime{}, ArcDecTime{};
    AxisTable<std::int32_t> Circle2EndX{}, Circle2EndY{};
    AxisTable<std::int16_t> Circle2Angle{};                     // stored whole in every record
    AxisTable<std::int32_t> Circle3CenterX{}, Circle3CenterY{}; // stored whole in every record
    AxisTable<std::int32_t> Circle3EndX{}, Circle3EndY{};
    AxisTable<std::int16_t> Circle3Dir{};
    AxisTable<std::int32_t> HeliCenterX{}, HeliCenterY{}, HeliDepth{}, HeliPitch{};
    AxisTable<std::int16_t> HeliDir{};
    AxisTable<std::int32_t> HeliStartSpeed{}, HeliMaxSpeed{};
    AxisTable<double> HeliAccTime{}, HeliDecTime{};
    AxisTable<std::int32_t> SpiralCenterX{}, SpiralCenterY{}, SpiralInterval{}, SpiralAngle{};
    AxisTable<std::int32_t> Spiral2EndX{}, Spiral2EndY{};
    AxisTable<std::int16_t> SpiralSpare{}, Spiral2Circles{};
    AxisTable<std::int32_t> RLinePos1X{}, RLinePos1Y{}, RLinePos1Z{}, RLinePos2X{}, RLinePos2Y{}, RLinePos2Z{};
    AxisTable<std::int16_t> RLineMode{};
    AxisTable<double> RLineParam{};

    // Globals kept in the file's trailer.
    std::int16_t TaskTimeSelection = 0;       // 0: "0.5ms" marked at start-up, 1: "1ms"
    std::array<std::int16_t, 4> MenuChecks{}; // indexed by MenuCheck
    std::int32_t MultiAxisTestParam12 = 0;    // field 12 of the multi-axis test parameters
};

// Sets entries 0..399 of every table to its default: 0, except LineAccTime and
// LineDecTime = 0.1 s. Entry 400 is left alone (also of the three whole-stored
// tables). MultiAxisTestParam12 becomes 0; TaskTimeSelection and MenuChecks
// are kept. The other values "Load Default" resets (CurrentNodeId,
// PanelIoSetup, the other multi-axis test parameters) live in the shell.
void LoadBusDefaults(BusConfig &config);

// Saves the configuration. The previous file at `path` survives any failure.
[[nodiscard]] FileResult WriteBusConfig(const BusConfig &config, const std::string &path);

// Loads the configuration. The file's length is not checked: bytes it lacks
// read as 0, bytes beyond the layout are ignored, and a path that does not
// exist is created empty and loads as all zeros, successfully. On failure
// (cannot open or read) `config` is unchanged.
[[nodiscard]] FileResult ReadBusConfig(BusConfig &config, const std::string &path);

// "auto_save" + card number + ".cfg", in the working directory: the file a
// card's configuration is saved to and loaded from automatically.
std::string BusAutoSavePath(int cardNo);

} // namespace quillon::config
