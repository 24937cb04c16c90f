// The application's global state: one instance for the whole run, read and
// written directly by the main window and the panels on the UI thread. Flags
// are 16-bit, -1 true and 0 false. What interrupt callbacks write from the
// libraries' threads is atomic.
#pragma once

#include <QString>
#include <array>
#include <atomic>
#include <cstdint>

#include "state/dio_interrupt.h"

namespace state {

constexpr int16_t kTrue = -1;
constexpr int16_t kFalse = 0;
constexpr int kMaxCards = 32;
constexpr int kNodes = 12;
constexpr int kSecondCards = 16;
constexpr int kDioCards = 16;

// Per card a table of 12 nodes, indexed [node - 1][card].
template <class T> using NodeByCard = std::array<std::array<T, kMaxCards>, kNodes>;

// The variants a motion card's version code puts it in.
enum Variant { K01, K02, L01, L02, W01, W01High, W02, VariantCount };

// Panel kinds whose open count per card is limited to 12.
enum PanelKind {
    KindServo,
    KindVR,
    KindQolt,
    KindDio,
    Kind4PX,
    Kind4AI,
    Kind4AO,
    Kind32Q,
    Kind64Q,
    KindHX1SR,
    KindHX1PZ,
    PanelKindCount
};

struct ErrorLogState {
    QString pending;
    int16_t pendingFlag = kFalse;
    int lineCount = 0;
};

// What the single-axis panels remember per node id for the whole run,
// shared by every card: the last values entered in each operating mode and
// the direction of the last jog.
struct ServoModeValues {
    int32_t distance = 0, startVel = 0, maxVel = 0;
    double tacc = 0, tdec = 0;
};
struct ServoNodeMemory {
    std::array<ServoModeValues, 5> modes{}; // by mode; Torque (3) uses torque and slope
    int32_t torque = 0, slope = 0;
    int16_t lastJogMinus = 0; // 0 after plus, 1 after minus
};

struct AppState {
    int16_t CurrentCardNo = 0;
    int16_t CurrentNodeId = 0;
    int16_t CurrentSlotId = 0;
    int16_t CurrentCardVersion = 0;
    int16_t W01Mode = kFalse;
    int16_t CardCount = 0;
    std::array<int16_t, kMaxCards> CardNoBySeq{};
    std::array<int16_t, VariantCount> VariantCounts{};
    int16_t MotionCardsFound = 0;
    int16_t CardsReady = kFalse;
    int16_t SlavesScanned = kFalse;
    int16_t N750CardCount = 0;
    std::array<int16_t, kSecondCards> N750CardNoBySeq{};
    int16_t CurrentN750CardNo = 0;
    int16_t N750Ready = kFalse;
    uint8_t J904CardCount = 0;
    int16_t CurrentJ904CardNo = 0;
    std::array<std::array<int32_t, 4>, kMaxCards> NodeTable{};
    std::array<int16_t, kMaxCards> DeviceTable{};
    std::array<int16_t, 128> NodeIdTable{};
    NodeByCard<int16_t> AxisNodes{}, MotionNodes{}, ServoNodes{};
    std::array<int16_t, kMaxCards> AxisNodeCount{}, MotionNodeCount{}, ServoNodeCount{};
    NodeByCard<int16_t> NodePresent{};
    NodeByCard<int16_t> PanelOpen{};
    std::array<std::array<int16_t, kMaxCards>, PanelKindCount> PanelKindCounts{};
    std::array<int16_t, 4> PanelIoSetup{};
    // SelectedKind: the last tree click chose a motion card, a second card or a digital-I/O card.
    struct {
        int16_t motion = kFalse, second = kFalse, dio = kFalse;
    } SelectedKind;
    int16_t RescanDelayPending = kFalse;
    int16_t ServoParamWindowOpen = kFalse;
    int16_t TaskTimeCode = 2;
    ErrorLogState ErrorLog, N750ErrorLog;
    int16_t PlotWindowOpen = kFalse, GroupWindowOpen = kFalse, CompareWindowOpen = kFalse;
    int16_t CircleTestFlag = 0;
    std::array<double, 15> MultiAxisTestParams{};
    std::array<int32_t, 401> RepeatCounts{};
    int16_t EngineeringMode = kFalse;
    int16_t ParameterNodeId = 0;
    NodeByCard<int16_t> DriverSettingOpen{};
    int16_t PulseAxisPanel = kFalse; // the next frmServo serves a pulse-module axis
    int16_t SearchedOnce = kFalse;
    // Open counters of the per-card windows: the multi-axis panels, the FIFO
    // counter and the CANopen window of each motion card.
    std::array<int16_t, kMaxCards> MultiAxisOpen{}, FifoCounterOpen{}, CanOpenOpen{};
    // The flags of each second card's four windows and each digital-I/O
    // card's three windows.
    std::array<std::array<int16_t, 4>, kSecondCards> N750PanelFlags{};
    std::array<std::array<int16_t, 3>, kDioCards> J904PanelFlags{};
    // The card whose bus configuration the tables hold (loaded in this run,
    // or saved or loaded by the user); -1 before any. Automatic saves write
    // only that card's file, so a file is never replaced by tables that were
    // never loaded.
    int16_t BusConfigCard = -1;
    // The second-card tables were loaded (or defaulted) in this run: only then
    // do automatic saves write them. A second-card window opening on tables
    // not yet held loads them from the automatic file first.
    int16_t N750TablesHeld = kFalse;
    std::array<ServoNodeMemory, kNodes> ServoMemory{}; // by node id - 1
    // The expected slave list ("Device Selection"), by position 0..11 for nodes 1..12.
    std::array<int32_t, kNodes> ExpectedDeviceType{}, ExpectedIdentity{};
    int16_t ExpectedCount = 0;

    // Written by the interrupt callbacks on the libraries' threads.
    std::array<std::atomic<int32_t>, 192> NodeIntStatus{}, NodeIntEvents{}, NodeIntCount{};
    std::array<std::atomic<int32_t>, 64> AxisIntStatus{}, AxisIntEvents{}, AxisIntCount{};
    // Counted by DioInterruptCallback per interrupt input 0..3 (wrapping, 0..65535).
    DioCallbackCounts &CallbackCounts = dioCallbackCounts();
};

AppState &app();
// Back to the state of a fresh start (tests run many starts in one process).
void resetApp();

} // namespace state
