// The plug-ins' result folding and the sign widening of 16-bit statuses, as tables of codes.
#include <gtest/gtest.h>

#include <cstdint>

#include "KRVSRVC/Status.h"
#include "plugin_common/Fold.h"

namespace {

TEST(FoldResult, BenignProtocolResultsAndAnAbsentKeyBecomeZeroAndTwelveIsHandedOn) {
    struct Case {
        intptr_t code;
        intptr_t folded;
    };
    const Case cases[] = {
        {0, 0},         {1, 0},          {7, 0},         {9, 0},           {11, 0},     {13, 0},
        {19, 0},        {21, 0},         {33, 0},        {65536 + 3, 0},   {-9589, 0},  {12, 15834},
        {20, 20},       {34, 34},        {15831, 15831}, {15832, 15832},   {16003, 16003},
        {-50, -50},     {-108, -108},    {-9591, -9591}, {65536 + 12, 65536 + 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(plugin::FoldResult(c.code), c.folded);
        EXPECT_EQ(plugin::IsBenignResult(c.code), c.folded == 0 && c.code != -9589);
    }
}

TEST(WidenStatus, SixteenBitStatusesKeepTheirSignUpToTheHost) {
    struct Case {
        uint16_t status;
        intptr_t widened;
        intptr_t host;  // after folding and the service core's mapping
    };
    const Case cases[] = {
        {0xFFCE, -50, 10553},
        {0xFF94, -108, -108},
        {0x8009, -32759, -32759},
        {20, 20, 16115},
        {2, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(plugin::WidenStatus(c.status), c.widened);
        EXPECT_EQ(krvMapStatus(plugin::FoldResult(plugin::WidenStatus(c.status))), c.host);
    }
}

}  // namespace
