// The second cards' configuration: per axis (axis + 4 × card, 64 entries)
// the interface, pulse, homing, cam and interrupt settings, per card (16
// entries) the compare settings and the display panel's move fields, and per
// axis the panel's distance, output states and interrupt record. Plain C++,
// no Qt: the file reader is a function over bytes.
//
// File: 64 axis records of 60 bytes, 16 card records of 118 bytes, then 64
// state records of 26 bytes, 7 392 bytes in all; little-endian, no header.
// Field order and offsets are listed in n750_config.cpp.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "file_io.h"

namespace quillon::config {

constexpr std::size_t kN750AxisEntries = 64;
constexpr std::size_t kN750CardEntries = 16;
constexpr std::size_t kN750AxisRecordSize = 60;
constexpr std::size_t kN750CardRecordSize = 118;
constexpr std::size_t kN750StateRecordSize = 26;
constexpr std::size_t kN750ConfigFileSize = kN750AxisEntries * kN750AxisRecordSize +
                                            kN750CardEntries * kN750CardRecordSize +
                                            kN750AxisEntries * kN750StateRecordSize; // 7 392

template <typename T> using N750AxisTable = std::array<T, kN750AxisEntries>;
template <typename T> using N750CardTable = std::array<T, kN750CardEntries>;
// The interrupt records are written by the card library's callback thread.
using N750IntTable = std::array<std::atomic<std::int32_t>, kN750AxisEntries>;

// The tables under the program's names. A new instance holds the defaults.
struct N750Config {
    N750Config();

    // Axis settings (the configuration dialogs and the display panel).
    N750AxisTable<std::int16_t> N750AlmLogic, N750AlmMode, N750InpLogic, N750InpEnable, N750ElLogic, N750OrgLogic,
        N750EzLogic, N750LtcLogic, N750LtcSource, N750ErcWidth, N750SdLogic, N750SdEnable, N750SdMode,
        N750PulseOutWidth, N750PulseOutMode, N750FeedbackSource, N750PulseInMode, N750PulseInDir, N750PulseOutFast;
    N750AxisTable<double> N750MoveRatio;
    N750AxisTable<std::int32_t> N750HomeOffset;
    N750AxisTable<std::int16_t> N750HomeMode, N750CamA, N750CamB;
    N750AxisTable<std::int32_t> N750IntFactor;

    // Card settings: compare function and the display panel's move fields.
    N750CardTable<std::int16_t> N750CmpChannel, N750CmpSourceAxis, N750CmpOutput, N750CmpPulseWidth;
    N750CardTable<std::int32_t> N750CmpValue1, N750CmpValue2, N750CmpValue3, N750StartSpeed, N750MaxSpeed;
    N750CardTable<double> N750AccTime, N750DecTime;
    N750CardTable<std::int32_t> N750Line2X, N750Line2Y, N750Line3X, N750Line3Y, N750Line3Z;
    N750CardTable<double> N750ArcAngle;
    N750CardTable<std::int32_t> N750ArcCenterX, N750ArcCenterY, N750ArcEndX, N750ArcEndY, N750Arc3Dir;
    N750CardTable<std::int32_t> N750HeliCenterX, N750HeliCenterY, N750HeliDepth, N750HeliPitch, N750HeliDir;
    N750CardTable<std::int16_t> N750CardSpare1, N750CardSpare2, N750CardSpare3;

    // Axis state (the display panel and the interface dialog).
    N750AxisTable<std::int32_t> N750AxisDistance;
    N750AxisTable<std::int16_t> N750ServoOn, N750RalmOn, N750ErcOut, N750InterfaceCheck, N750HomeStopMode;
};

// The three interrupt records the file keeps beside the tables; they live in
// the program's global state.
struct N750IntRecords {
    N750IntTable &status;
    N750IntTable &count;
    N750IntTable &events;
};

// Every table and interrupt record back to its default.
void SetN750Defaults(N750Config &config, N750IntRecords records);

// The file's bytes for these tables (always kN750ConfigFileSize).
std::vector<std::uint8_t> EncodeN750File(const N750Config &config, N750IntRecords records);

enum class N750Load { Ok, WrongLength, ReadError };

// Takes a whole file's bytes. Anything but exactly kN750ConfigFileSize bytes
// is refused with WrongLength and leaves the tables and records as they were.
N750Load DecodeN750File(std::span<const std::uint8_t> bytes, N750Config &config, N750IntRecords records);

// Saves the tables; the file is replaced whole, so after a failure the
// previous file is still there.
[[nodiscard]] FileResult SaveN750File(const N750Config &config, N750IntRecords records, const std::string &path);

// Reads the file whole, checks it, and only then changes the tables. A path
// that does not exist reads as an empty file (refused as too short) and is
// not created; the automatic load looks for the file first and takes the
// defaults without a message when there is none.
N750Load ReadN750File(N750Config &config, N750IntRecords records, const std::string &path);

// "auto_save_N750.cfg" in the working directory.
std::string N750AutoSavePath();

} // namespace quillon::config
