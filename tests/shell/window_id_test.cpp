// Window ids as a host writes them: leading zeros are padding, not digits
// that push the id past 32 bits.
#include <gtest/gtest.h>

#include "host_platform.h"

namespace velk {
namespace {

struct IdCase {
    const char* text;
    bool accepted;
    unsigned long id;
};

constexpr IdCase kPaddedIds[] = {
    {"0x00000000020", true, 0x20},
    {"0x0000000000000000ffffffff", true, 0xFFFFFFFF},
    {"000000000000032", true, 32},
    {"0x0000000000000", false, 0},
    {"00000000000000", false, 0},
    {"0x000000100000000", false, 0},
    {"0004294967296", false, 0},
};

TEST(WindowId, LeadingZerosArePadding)
{
    for (const IdCase& c : kPaddedIds) {
        unsigned long id = 0;
        EXPECT_EQ(parse_window_id(c.text, id), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(id, c.id) << c.text;
        }
    }
}

}  // namespace
}  // namespace velk
