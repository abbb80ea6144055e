// The version-2 job records: the packed date before and after the local turn, the decoding of job,
// document and binder attributes, the readers of whole answers, and the list operations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AnswerBytes.h"
#include "LeakCheck.h"
#include "platform/timeclock.h"
#include "plugin_v2/Xdmr2JobRecords.h"

namespace {

TEST(Xdmr2JobRecords, ThePackedDateBeforeAndAfterTheLocalTurn) {
    const ExactAnswer packed(AnswerBytes().Date(2006, 12, 5, 2, 13, 45, 30, 500));
    platform::LocalTime t{};
    EXPECT_EQ(xdmr2DecodeDateTime(packed.data(), &t, false), packed.data() + 8);
    const platform::LocalTime asCame{2006, 12, 2, 5, 13, 45, 30, 500};
    EXPECT_EQ(std::memcmp(&t, &asCame, sizeof t), 0);
    EXPECT_EQ(xdmr2DecodeDateTime(packed.data(), nullptr, true), packed.data() + 8);
    EXPECT_EQ(xdmr2DecodeDateTime(nullptr, &t, true), nullptr);

    // A fixed zone through the test clock, so both targets turn alike; the day of week follows the day.
    struct Zone {
        int32_t minutes;
        platform::LocalTime local;
    };
    const Zone zones[] = {
        {540, {2006, 12, 2, 5, 22, 45, 30, 500}},
        {-840, {2006, 12, 1, 4, 23, 45, 30, 500}},
        {660, {2006, 12, 3, 6, 0, 45, 30, 500}},
    };
    platform::TestClockSet(0, platform::LocalTime{});
    for (const Zone& zone : zones) {
        SCOPED_TRACE(zone.minutes);
        platform::TestClockSetZone(zone.minutes);
        EXPECT_EQ(xdmr2DecodeLocalDateTime(packed.data(), &t), packed.data() + 8);
        EXPECT_EQ(std::memcmp(&t, &zone.local, sizeof t), 0) << t.day << " " << t.hour << " (" << t.dayOfWeek << ")";
        platform::LocalTime flagged{};
        xdmr2DecodeDateTime(packed.data(), &flagged, true);
        EXPECT_EQ(std::memcmp(&flagged, &zone.local, sizeof t), 0);
    }
    // A value that names no date keeps its fields as they came.
    const ExactAnswer noDate(AnswerBytes().Date(2006, 13, 5, 2, 13, 45, 30, 500));
    xdmr2DecodeLocalDateTime(noDate.data(), &t);
    EXPECT_EQ(t.month, 13);
    EXPECT_EQ(t.hour, 13);
    platform::TestClockOff();
}

}  // namespace
