// The library status names, without Qt: the call trace's core reads them too.
#include "code_names.h"

#include <cstring>

#include "frame/status.h"

namespace state {

namespace {

// One row of a name table. The names are string literals, so a pointer handed out by the lookups
// stays valid for the whole run and must be neither freed nor written to.
struct CodeEntry {
    int code;
    const char *name;
};

// Codes that are not listed, such as 1, 2, 4 and 10, have no name, and the lookup gives nullptr
// for them. Some names stand under two codes, for example ERR_BufferFull at 127 and 315 and
// ERR_GetDLLPath at 60 and 334, so a name cannot be turned back into one code. Each code has one
// row; a second row with the same code would never be reached. A row for a code above 1000 would
// be found here but would not appear in the vector of motionCodeTable, which ends at 1000.
const CodeEntry kMotionCodes[] = {
    {0, "ERR_NoError"},
    {3, "ERR_CardNoError"},
    {5, "ERR_bootmodeErr"},
    {6, "ERR_downloadcode"},
    {7, "ERR_downloadinit"},
    {8, "ERR_PCI_boot_first"},
    {9, "ERR_FeedRate_updata"},
    {11, "ERR_AxisNoError"},
    {12, "ERR_IPO_First"},
    {13, "ERR_Target_reach"},
    {14, "ERR_Servo_on_first"},
    {15, "ERR_MPG_Mode"},
    {16, "ERR_PDO_TG"},
    {17, "ERR_ConfigFileOpenError"},
    {18, "ERR_Ctrl_value"},
    {21, "ERR_SpeedLimitError"},
    {24, "ERR_channel_no"},
    {25, "ERR_start_ring_first"},
    {26, "ERR_NodeIDError"},
    {27, "ERR_MailBoxErr"},
    {28, "ERR_SdoData"},
    {29, "ERR_IOCTL"},
    {30, "ERR_SdoSvonFirst"},
    {31, "ERR_SlotIDError"},
    {32, "ERR_PDO_First"},
    {33, "ERR_Protocal_build"},
    {34, "ERR_Maching_TimeOut"},
    {35, "ERR_Maching_NG"},
    {36, "ERR_Group_Num"},
    {37, "ERR_Master_Alarm"},
    {38, "ERR_Alarm_reset"},
    {50, "ERR_NonSupport_CardVer"},
    {51, "ERR_Compare_Source"},
    {52, "ERR_Compare_Direction"},
    {60, "ERR_GetDLLPath"},
    {61, "ERR_GetDLLVersion"},
    {70, "ERR_4PXSTOP_Timeout"},
    {71, "ERR_ServoSTOP_Timeout"},
    {72, "ERR_4PXSTOP_status"},
    {73, "ERR_4PXHoming_err"},
    {74, "ERR_4PXSdo_trans"},
    {75, "ERR_Nl_Port"},
    {112, "ERR_RangeError"},
    {114, "ERR_MotionBusy"},
    {116, "ERR_SpeedError"},
    {117, "ERR_AccTimeError"},
    {124, "ERR_PitchZero"},
    {127, "ERR_BufferFull"},
    {128, "ERR_PathError"},
    {130, "ERR_NoSupportMode"},
    {132, "ERR_FeedHold_support"},
    {133, "ERR_SDStop_On"},
    {134, "ERR_VelChange_supper"},
    {135, "ERR_Command_set"},
    {136, "ERR_sdo_message_choke"},
    {137, "ERR_VelChange_buff_feedhold"},
    {138, "ERR_VelChange_sync_move"},
    {139, "ERR_VelChange_SD_On"},
    {140, "ERR_P_Change_Mode"},
    {141, "ERR_BufferLength"},
    {142, "ERR_2segMove_Dist"},
    {143, "ERR_CenterMatch"},
    {144, "ERR_EndMatch"},
    {145, "ERR_AngleCalcu"},
    {146, "ERR_RedCalcu"},
    {147, "ERR_GearSetting"},
    {148, "ERR_CamTable"},
    {149, "ERR_AxesNum"},
    {150, "ERR_SpiralPos"},
    {151, "ERR_SpeedMode_Slave"},
    {152, "ERR_SpeedMode_SlaveSet"},
    {154, "ERR_Backlash_step"},
    {155, "ERR_Backlash_status"},
    {201, "Compare_Cards_Not_Equal"},
    {202, "Compare_Nodes_Not_Equal"},
    {203, "Compare_Node_ID_Not_Equal"},
    {204, "Compare_Node_Device_Type_Not_Equal"},
    {205, "Compare_Node_Identity_Object_Not_Equal"},
    {206, "Compare_File_Path_NULL"},
    {207, "Compare_File_Open_Fail"},
    {208, "Compare_File_Not_Exist"},
    {301, "ERR_NoCardFound"},
    {302, "ERR_CardInitial"},
    {303, "ERR_MemoryAccess_Failed"},
    {304, "ERR_MemoryOutOfRange"},
    {305, "ERR_UartTxIsBusy"},
    {306, "ERR_UartRxError"},
    {307, "ERR_UartRxIsNotReady"},
    {308, "ERR_NotSupportFunc"},
    {309, "ERR_NoNodeFound"},
    {310, "ERR_APIInputError"},
    {311, "ERR_SDOFailed"},
    {312, "ERR_SDOBusy"},
    {313, "ERR_APITypeErr"},
    {314, "ERR_ScaleFailed"},
    {315, "ERR_BufferFull"},
    {316, "ERR_ConnectErr"},
    {317, "ERR_MBWordChFailed"},
    {318, "ERR_MailBoxFailed"},
    {319, "ERR_CantResetCard"},
    {320, "ERR_PDOFailed"},
    {321, "ERR_MBCmding"},
    {322, "ERR_SVOFF"},
    {323, "ERR_DriverError"},
    {324, "ERR_ConnReset_Failed"},
    {325, "ERR_SlotIDError"},
    {326, "ERR_UartData_NoMatch"},
    {327, "ERR_SVON"},
    {328, "ERR_Mpg_Already_On"},
    {329, "ERR_MpgNumber_Over"},
    {330, "ERR_Mpg_Data_Failed"},
    {331, "ERR_DDA_Buffer_Full"},
    {334, "ERR_GetDLLPath"},
    {335, "ERR_GetDLLVersion"},
    {336, "Compare_File_Open_Fail"},
    {337, "Compare_File_Not_Exist"},
    {338, "Compare_Cards_Not_Equal"},
    {339, "Compare_File_Path_NULL"},
    {340, "Compare_Node_ID_Not_Equal"},
    {341, "Compare_Node_Device_Type_Not_Equal"},
    {342, "Compare_Node_Identity_Object_Not_Equal"},
    {343, "Compare_Nodes_Not_Equal"},
    {345, "ERR_SDORetTimeOut"},
    {346, "ERR_Uart_Connect_Fail"},
    {399, "ERR_UseGetError"},
    {901, "ERR_SameCardNumber"},
    {902, "ERR_CardType"},
    {903, "ERR_CantFindDLL"},
    {904, "ERR_SerchErrorCode"},
};

// These cards need their own table because the same number can mean something else: 9 is
// ERR_bootrunErr here and ERR_FeedRate_updata above, while ERR_FeedRate_updata is 59 here.
// Likewise 50 is ERR_GetDLLPath here and ERR_NonSupport_CardVer above. Other codes, such as 112
// and 127, agree in both tables, so a lookup in the wrong one can go unnoticed until a differing
// code comes up.
const CodeEntry kSecondCodes[] = {
    {0, "ERR_NoError"},
    {1, "ERR_EventAlreadyEnable"},
    {2, "ERR_EventNotEnableYet"},
    {3, "ERR_CardNoError"},
    {4, "ERR_LinkIntError"},
    {5, "ERR_bootmodeErr"},
    {6, "ERR_downloadcode"},
    {7, "ERR_downloadinit"},
    {8, "ERR_PCI_boot_first"},
    {9, "ERR_bootrunErr"},
    {10, "ERR_ERCValueErr"},
    {11, "ERR_AxisNoError"},
    {12, "ERR_LTCSRCError"},
    {13, "ERR_CompareSrcError"},
    {14, "ERR_CompareCHError"},
    {15, "ERR_LTC_POSError"},
    {16, "ERR_DDAFileOpenError"},
    {17, "ERR_ConfigFileOpenError"},
    {18, "ERR_ElectCam_Para"},
    {19, "ERR_MonitorType"},
    {20, "ERR_SupperModeError"},
    {21, "ERR_SpeedLimitError"},
    {22, "ERR_CmpIntCountError"},
    {24, "ERR_CamTableLength"},
    {25, "ERR_IndexError"},
    {26, "ERR_AlreadyInitCard"},
    {27, "ERR_DSPMialBoxHold"},
    {28, "ERR_PCWriteDataErr"},
    {29, "ERR_IOCTL"},
    {30, "ERR_CardTypeErr"},
    {50, "ERR_GetDLLPath"},
    {51, "ERR_GetDLLVersion"},
    {55, "ERR_CompareTableNum"},
    {59, "ERR_FeedRate_updata"},
    {101, "ERR_BoardNoInit"},
    {102, "ERR_InvalidBoardNumber"},
    {103, "ERR_InitializedBoardNumber"},
    {104, "ERR_BaseAddressError"},
    {105, "ERR_BaseAddressConflict"},
    {106, "ERR_DuplicateBoardSetting"},
    {107, "ERR_DuplicateIrqSetting"},
    {108, "ERR_EncNoError"},
    {109, "ERR_ModuleNoError"},
    {110, "ERR_TimerValueError"},
    {111, "ERR_EnableError"},
    {112, "ERR_RangeError"},
    {113, "ERR_MemAllocError"},
    {114, "ERR_MotionBusy"},
    {115, "ERR_MotionNotStart"},
    {116, "ERR_SpeedError"},
    {117, "ERR_AccTimeError"},
    {118, "ERR_IOAlarmError"},
    {119, "ERR_OpenFileFail"},
    {120, "ERR_MemAllocateError"},
    {121, "ERR_MemNotFree"},
    {122, "ERR_OutputFileNotClose"},
    {123, "ERR_MoveAxisNotMatch"},
    {124, "ERR_PitchZero"},
    {125, "ERR_TimeOutError"},
    {126, "ERR_PCIBiosNotExist"},
    {127, "ERR_BufferFull"},
    {128, "ERR_PathError"},
    {129, "ERR_ReachSWLimit"},
    {130, "ERR_NoSupportMode"},
    {131, "ERR_Axis_Correlation"},
    {132, "ERR_FeedHold_support"},
    {133, "ERR_SDStop_On"},
    {134, "ERR_VelChange_supper"},
    {135, "ERR_Command_set"},
    {136, "ERR_sdo_message_choke"},
    {137, "ERR_VelChange_buff_feedhold"},
    {138, "ERR_VelChange_sync_move"},
    {139, "ERR_VelChange_SD_On"},
    {140, "ERR_P_Change_Mode"},
    {141, "ERR_BufferLength"},
    {142, "ERR_2segMove_Dist"},
    {143, "ERR_CenterMatch"},
    {144, "ERR_EndMatch"},
    {145, "ERR_AngleCalcu"},
    {146, "ERR_RedCalcu"},
    {147, "ERR_GearSetting"},
    {148, "ERR_CamTable"},
    {149, "ERR_AxesNum"},
    {150, "ERR_SpiralPos"},
    {151, "ERR_SpeedMode_Slave"},
    {152, "ERR_SpeedMode_SlaveSet"},
    {153, "ERR_VelChange_high"},
    {154, "ERR_Backlash_step"},
    {155, "ERR_Backlash_status"},
};

// The digital-I/O library's codes, named after its own status list.
const CodeEntry kDioCodes[] = {
    {tallix::kOk, "OK"},
    {tallix::kOpenFailed, "OpenFailed"},
    {tallix::kBadCardNumber, "BadCardNumber"},
    {tallix::kNoDevice, "NoDevice"},
    {tallix::kPortReadFailed, "PortReadFailed"},
    {tallix::kPortWriteFailed, "PortWriteFailed"},
    {tallix::kReadFailed, "ReadFailed"},
    {tallix::kWriteFailed, "WriteFailed"},
    {tallix::kOutOfRange, "OutOfRange"},
    {tallix::kNoModuleInfo, "NoModuleInfo"},
};

// Takes the table by reference to an array, so the compiler deduces its length N and a new row
// needs no count to be kept in step. With a plain pointer the length would be lost and the range
// loop would not compile.
template <size_t N> const char *find(const CodeEntry (&t)[N], int code)
{
    // The rows are tried from top to bottom, so the result does not depend on the tables being
    // sorted. Code 13 gives ERR_Target_reach from kMotionCodes but ERR_CompareSrcError from
    // kSecondCodes.
    for (const CodeEntry &e : t)
        if (e.code == code)
            return e.name;
    // Callers have to test for this before they make a string of the result, as fill in
    // code_tables.cpp does.
    return nullptr;
}

} // namespace

// Also handed to fill as a function pointer, so its signature has to stay in step with the
// parameter there.
const char *motionCodeName(int code)
{
    return find(kMotionCodes, code);
}
// Follows the same signature rule as motionCodeName. Its table ends at 155, so larger codes give
// nullptr.
const char *secondCardCodeName(int code)
{
    return find(kSecondCodes, code);
}
// The rows of this table take their numbers from the constants in frame/status.h, so a number
// changed there is followed here without an edit, unlike the literal codes of the other two
// tables.
const char *dioCodeName(int code)
{
    return find(kDioCodes, code);
}

// The file name must be a valid C string, since strcmp reads it without a null test. The
// comparison is exact, including upper and lower case. The same code can give different names: 9
// with "PCI_n750" is ERR_bootrunErr, and 9 with "PCI_RVK" is ERR_FeedRate_updata.
const char *statusName(const char *file, int code)
{
    if (std::strcmp(file, "PCI_n750") == 0)
        return secondCardCodeName(code);
    if (std::strcmp(file, "TALLIX") == 0)
        return dioCodeName(code);
    // This is the fallback for every other file name, so a misspelt or new library name gets the
    // motion names and not nullptr. A library with codes of its own needs its own test above this
    // line.
    return motionCodeName(code);
}

} // namespace state
