/* A card library that does nothing, so that the trace benchmark measures the
 * binding and the recorder rather than the bench's round trip. */
#include "cardapi/cardapi.h"

/* Default visibility keeps a function in the library's dynamic symbol table even when the build
   hides symbols by default, so it can be looked up by name. */
#define EXPORT __attribute__((visibility("default")))

/* The results are derived from the arguments: card 0, node 3, slot 0 gives 3 and 0. Both pointers
   are written without a test and must be valid. */
EXPORT int16_t _RVK_01_get_devicetype(int16_t CardNo, int16_t NodeID, int16_t SlotID, int32_t *DeviceType,
                                      int32_t *IdentityObject)
{
    *DeviceType = CardNo + NodeID;
    *IdentityObject = SlotID;
    return 0;
}

/* The casts to void only quiet warnings about unused parameters. The arrays are not read, so their
   contents and AxisCount have no effect here. */
EXPORT int16_t _RVK_01_start_v3_msbrline_move(int16_t CardNo, int16_t AxisCount, const int16_t *NodeIDs,
                                              const int16_t *SlotIDs, int16_t ArcBit, const int32_t *TargetPoint1,
                                              const int32_t *TargetPoint2, int16_t Mode, double Parameter,
                                              double SpdRatio, double Angle, double Angle2, int32_t StrVel,
                                              int32_t MaxVel, int32_t EndVel, double Tacc, double Tdec, int16_t Curve,
                                              int16_t Absolute)
{
    (void)CardNo, (void)AxisCount, (void)NodeIDs, (void)SlotIDs, (void)ArcBit, (void)TargetPoint1;
    (void)TargetPoint2, (void)Mode, (void)Parameter, (void)SpdRatio, (void)Angle, (void)Angle2, (void)StrVel;
    (void)MaxVel, (void)EndVel, (void)Tacc, (void)Tdec, (void)Curve, (void)Absolute;
    return 0;
}
