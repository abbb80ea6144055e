// Log writing, allocation, the platform query and the IPX endpoint hook of the system library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "LeakCheck.h"
#include "TempFolder.h"
#include "siblings/krvrsc6/krvrsc6.h"

namespace {

// Calls the log writer, the allocator, the platform query and the IPX hook directly and checks
// their results. The log writer and the query return 0 on success and a negative value on failure,
// while the allocator reports failure with null. Log tests read the written file back line by
// line. The platform test changes an environment variable of the whole process and puts it back at
// its end.
class RscLogTest : public LeakCheckedTest {};

TEST_F(RscLogTest, AppendsOneLinePerCall) {
    TempFolder folder;
    const std::string path = folder.File("out.log");
    EXPECT_EQ(RscWriteLog("Event", "Data Error", "(2024/01/02 03:04:05:006)", path.c_str()), 0);
    // A null or empty argument leaves its place empty but keeps the separators: this line ends in
    // a space, and the next has two spaces after its colon.
    EXPECT_EQ(RscWriteLog("Discover", "(stamp)", nullptr, path.c_str()), 0);
    EXPECT_EQ(RscWriteLog("Xdmr Result", nullptr, "", path.c_str()), 0);
    const std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Event: Data Error (2024/01/02 03:04:05:006)");
    EXPECT_EQ(lines[1], "Discover: (stamp) ");
    EXPECT_EQ(lines[2], "Xdmr Result:  ");
}

TEST_F(RscLogTest, MissingArgumentsOrAnUnwritablePathFail) {
    TempFolder folder;
    const std::string path = folder.File("out.log");
    EXPECT_LT(RscWriteLog(nullptr, "a", "b", path.c_str()), 0);
    EXPECT_LT(RscWriteLog("Event", "a", "b", nullptr), 0);
    EXPECT_LT(RscWriteLog("Event", "a", "b", ""), 0);
    EXPECT_LT(RscWriteLog("Event", "a", "b", folder.File("missing-folder/out.log").c_str()), 0);
    // The call without a first argument did name this path, so a refused call must leave no line
    // in it.
    EXPECT_TRUE(ReadLines(path).empty());
}

TEST_F(RscLogTest, AllocGivesZeroFilledBlocksAndFailsWhenMemoryIsExhausted) {
    auto* block = static_cast<unsigned char*>(RscAlloc(1, 64));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(block[i], 0);
    }
    RscFree(block);
    RscFree(nullptr);
    // The number says which allocation from here on fails, so the very next one does. The scope is
    // opened after the successful allocation above for that reason.
    platform::HeapFailureScope failure(1);
    EXPECT_EQ(RscAlloc(1, 64), nullptr);
}

TEST(RscPlatform, ReportsThePlatformKind) {
    uint32_t kind = 0;
    uint32_t major = 0;
    uint32_t minor = 0;
    EXPECT_LT(RscGetPlatform(nullptr, &major, &minor), 0);
#if defined(_WIN32)
    ASSERT_EQ(RscGetPlatform(&kind, &major, &minor), 0);
    EXPECT_EQ(kind, 2u);
    EXPECT_GE(major, 5u);
#else
    // The kind is a setting on Linux, 2 by default; a value that is no number makes the query fail.
    const char* saved = std::getenv("KRV_PLATFORM_KIND");
    // Copied before the variable is changed, since the pointer from getenv may not outlive a
    // setenv or unsetenv. Afterwards the pointer only tells whether the variable was set.
    const std::string savedValue = saved ? saved : "";
    unsetenv("KRV_PLATFORM_KIND");
    ASSERT_EQ(RscGetPlatform(&kind, &major, &minor), 0);
    EXPECT_EQ(kind, 2u);
    EXPECT_GE(major, 2u);
    // The version outputs may be left out; the kind may not, as the first call shows.
    ASSERT_EQ(RscGetPlatform(&kind, nullptr, nullptr), 0);
    setenv("KRV_PLATFORM_KIND", "1", 1);
    ASSERT_EQ(RscGetPlatform(&kind, &major, &minor), 0);
    EXPECT_EQ(kind, 1u);
    // An empty value is not the same as an unset one: it fails instead of giving 2. The last value
    // does not fit 32 bits.
    for (const char* bad : {"", "two", "2x", "-1", "99999999999"}) {
        setenv("KRV_PLATFORM_KIND", bad, 1);
        EXPECT_LT(RscGetPlatform(&kind, &major, &minor), 0) << bad;
    }
    if (saved) {
        setenv("KRV_PLATFORM_KIND", savedValue.c_str(), 1);
    } else {
        unsetenv("KRV_PLATFORM_KIND");
    }
#endif
}

TEST(RscIpxEndpointHook, CountsItsCallsAndKeepsTheValue) {
    // The count belongs to the process and may not start at 0, so the test checks the difference.
    const uint32_t before = RscIpxEndpointHookCalls();
    RscIpxEndpointHook(300);
    EXPECT_EQ(RscIpxEndpointHookCalls(), before + 1);
    EXPECT_EQ(RscIpxEndpointHookLastValue(), 300u);
}

}  // namespace
