// The clock (system and test clock) and the host executable's path (real and test path).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "platform/module.h"
#include "platform/timeclock.h"

namespace {

// Checks the platform clock and the host executable's path, first as the system answers them and
// then with a test value in their place. The real local time is only checked for field ranges, and
// two tick readings may be equal because both calls can fall in one millisecond. A test value
// outlives the call that sets it, so the tests that set one also take it away before they end.
TEST(Clock, SystemClockGivesAPlausibleLocalTimeAndAMonotonicTick) {
    const platform::LocalTime now = platform::LocalTimeNow();
    EXPECT_GE(now.year, 2000);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_GE(now.day, 1);
    EXPECT_LE(now.day, 31);
    EXPECT_LE(now.hour, 23);
    EXPECT_LE(now.minute, 59);
    EXPECT_LE(now.second, 59);
    EXPECT_LE(now.milliseconds, 999);
    const uint64_t first = platform::TickMs();
    EXPECT_GE(platform::TickMs(), first);
}

TEST(Clock, TestClockStandsInForBothAndGoesAway) {
    // A year long past, so that the system clock never answers it.
    const platform::LocalTime fixed{1999, 12, 5, 31, 23, 59, 58, 999};
    // One call sets both the tick and the local time. Advancing by 250 moves the tick from 1000 to
    // 1250 but leaves the local time alone: its milliseconds are still 999 afterwards, where a
    // moving clock would have carried over to 249.
    platform::TestClockSet(1000, fixed);
    EXPECT_EQ(platform::TickMs(), 1000u);
    platform::TestClockAdvance(250);
    EXPECT_EQ(platform::TickMs(), 1250u);
    const platform::LocalTime now = platform::LocalTimeNow();
    EXPECT_EQ(now.year, 1999);
    EXPECT_EQ(now.milliseconds, 999);
    platform::TestClockOff();
    EXPECT_NE(platform::LocalTimeNow().year, 1999);
}

std::string Lower(std::string text) {
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can become.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The real path names this test executable, as a full path with the system's separators.
TEST(HostExecutable, RealPathNamesThisProgram) {
    std::string path;
    ASSERT_TRUE(platform::HostExecutablePath(path));
    const std::string name = Lower(std::filesystem::path(path).filename().string());
    EXPECT_TRUE(name == "test_platform" || name == "test_platform.exe") << path;
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
#if defined(_WIN32)
    EXPECT_NE(path.find('\\'), std::string::npos) << path;
    EXPECT_TRUE(platform::IsPathSeparator('\\'));
#else
    EXPECT_EQ(path.front(), '/');
    EXPECT_FALSE(platform::IsPathSeparator('\\'));
#endif
    EXPECT_TRUE(platform::IsPathSeparator('/'));
}

TEST(HostExecutable, TestPathStandsInUntilCleared) {
    platform::SetHostExecutablePathForTest("/some/where/host");
    std::string path;
    ASSERT_TRUE(platform::HostExecutablePath(path));
    EXPECT_EQ(path, "/some/where/host");
    platform::SetHostExecutablePathForTest("");
    EXPECT_FALSE(platform::HostExecutablePath(path));
    // Null removes the test path, so the next call answers with the real one again.
    platform::SetHostExecutablePathForTest(nullptr);
    ASSERT_TRUE(platform::HostExecutablePath(path));
    EXPECT_NE(path, "/some/where/host");
}

}  // namespace
