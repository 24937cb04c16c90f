/*
 * Finds the kind of a slave by scanning a constant table for its device type and identity. The
 * returned pointer leads into that table, so it stays valid for the whole run and is not to be
 * freed.
 */
#include "slave_kinds.h"

#include <iterator>

namespace state {

namespace {

constexpr unsigned kServoLists = ListAxis | ListMotion | ListServo;

// Each device type has one row at present. If a type gets several, a row with kAnyIdentity must
// come after the specific ones or it hides them. Labels start with a space because they follow the
// family text, and lists of 0 put a slave in no node list.
const SlaveKind kKinds[] = {
    {0x04020192, 0x6000, " Servo T2 Slave:", 3, 4, kServoLists},
    {0x06020192, 0x6030, " Servo V Slave:", 3, 4, kServoLists},
    {0x16020192, kAnyIdentity, " Servo VW Slave:", 3, 4, kServoLists},
    {0x08020192, 0x6040, " Servo T2R Slave:", 3, 4, kServoLists},
    {0x09020192, 0x6050, " Servo X Slave:", 3, 4, kServoLists},
    {0x06520192, kAnyIdentity, " Servo V_R Slave:", 3, 4, ListMotion},
    {0x00400191, kAnyIdentity, " Servo RVK_QOLT Slave:", 3, 4, ListMotion},
    {0x07020192, 0x6000, " Servo T3F Slave:", 3, 4, kServoLists},
    {0x05020192, 0x6070, " Servo U2 Slave:", 3, 4, kServoLists},
    {0x04110191, 0x1000, " NL-32R DIO Slave:", 5, 6, 0},
    {0x04120191, 0x1000, " NL-32S DIO Slave:", 5, 6, 0},
    {0x04130191, 0x1000, " NL-32Q Slave:", 5, 6, 0},
    {0x08110191, 0x1000, " NL-64R DIO Slave:", 5, 6, 0},
    {0x08120191, 0x1000, " NL-64S DIO Slave:", 5, 6, 0},
    {0x08140191, 0x1000, " NL-4AI Slave:", 5, 6, 0},
    {0x08180191, 0x1000, " NL-4AO Slave:", 5, 6, 0},
    {0x08330191, 0x1000, " NL-64Q Slave:", 5, 6, 0},
    {0x14100191, 0x1000, " NL-4PX Mode2 Slave:", 3, 4, ListAxis | ListMotion},
    {0x1C100191, 0x1000, " NL-4PX Mode1 Slave:", 3, 4, ListMotion},
    {0x08230191, 0x2000, " HX1SR Slave:", 5, 6, 0},
    {0x11200191, 0x2000, " HX1PY Slave:", 5, 6, ListAxis | ListMotion},
    {0x21200191, 0x2000, " HX1PZ Slave:", 5, 6, 0},
    {0x11210191, 0x2000, " HX1PW Slave:", 5, 6, ListAxis | ListMotion},
};

} // namespace

const SlaveKind *findSlaveKind(uint32_t deviceType, uint32_t identity)
{
    // Both parts must fit: 0x04020192 with 0x6000 is the T2 row, but with 0x6030 it gives nullptr.
    for (const SlaveKind &k : kKinds)
        if (k.deviceType == deviceType && (k.identity == kAnyIdentity || k.identity == identity))
            return &k;
    return nullptr;
}

} // namespace state
