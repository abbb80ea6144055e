// Settings of the system library: integers from an INI file, and the default for everything else.
#include <gtest/gtest.h>

#include <string>

#include "TempFolder.h"
#include "siblings/krvrsc6/krvrsc6.h"

namespace {

// Writes short INI texts to a file and checks the integer read from them. None of the texts holds
// -77, so that result can only be the default. The cases fix the rules: names match in any letter
// case and with blanks around them, the first match wins, and the value must be a whole decimal
// number that fits 32 bits.
TEST(RscGetProfileInt, ReadsTheValueOrGivesTheDefault) {
    struct Case {
        const char* text;
        int32_t expected;  // section "Log", key "Log", default -77
    };
    const std::string longLine = "; " + std::string(3000, 'x') + "\n";
    // The limits are exact: 2147483647 is read, while 2147483648 gives the default and is not cut
    // down to fit. The lowest value is written as -2147483647 - 1 because 2147483648 is too large
    // for an int before the minus sign applies.
    const Case cases[] = {
        {"[Log]\nLog=1\n", 1},
        {"[Log]\r\nLog=1\r\n", 1},
        {"\xEF\xBB\xBF[Log]\nLog=2", 2},
        {"  [ log ]  \n  LOG  =  3  \n", 3},
        {"[Log]\nLog=-4\n", -4},
        {"[Log]\nLog=+5\n", 5},
        {"[Log]\nLog=6 ; on\n", 6},
        {"[Log]\nLog=2147483647\n", 2147483647},
        {"[Log]\nLog=-2147483648\n", -2147483647 - 1},
        {"; [Log]\n[Other]\nLog=8\n[Log]\nLog=9\n", 9},
        {"[Log]\nLog=10\nLog=11\n[Log]\nLog=12\n", 10},
        {"[Log]\nOther=1\n\n;Log=13\nLog = 14\n", 14},
        // Missing section, key or number: the default.
        {"", -77},
        {"[Other]\nLog=1\n", -77},
        {"[Log]\nLevel=1\n", -77},
        {"Log=1\n[Log]\n", -77},
        {"[Log]\nLog\n", -77},
        {"[Log]\nLog=\n", -77},
        {"[Log]\nLog=abc\n", -77},
        {"[Log]\nLog=12abc\n", -77},
        {"[Log]\nLog=1.5\n", -77},
        {"[Log]\nLog=0x10\n", -77},
        {"[Log]\nLog=- 1\n", -77},
        {"[Log]\nLog=+-1\n", -77},
        {"[Log]\nLog=2147483648\n", -77},
        {"[Log\nLog=1\n", -77},
    };
    TempFolder folder;
    const std::string path = folder.File("settings.ini");
    for (const Case& c : cases) {
        // The same path is rewritten for each case, so a value remembered from an earlier call
        // would fail the next one.
        WriteTextFile(path, c.text);
        EXPECT_EQ(RscGetProfileInt("Log", "Log", -77, path.c_str()), c.expected) << c.text;
    }
    // A line too long for the reader is skipped whole; the lines after it still count.
    WriteTextFile(path, "[Log]\n" + longLine + "Log=15\n");
    EXPECT_EQ(RscGetProfileInt("Log", "Log", -77, path.c_str()), 15);
    // Here the long line holds the key itself. It does not count as the first match, so the 16
    // after it is found.
    WriteTextFile(path, "[Log]\nLog=" + std::string(3000, '1') + "\nLog=16\n");
    EXPECT_EQ(RscGetProfileInt("Log", "Log", -77, path.c_str()), 16);
}

TEST(RscGetProfileInt, MissingFileOrArgumentsGiveTheDefault) {
    TempFolder folder;
    const std::string missing = folder.File("absent.ini");
    EXPECT_EQ(RscGetProfileInt("Log", "Log", 0, missing.c_str()), 0);
    // A second default shows that the result is the caller's number and not a fixed 0.
    EXPECT_EQ(RscGetProfileInt("Log", "Log", 42, missing.c_str()), 42);
    const std::string path = folder.File("settings.ini");
    // The file holds 1 and the calls below pass 3, so a 3 means that the file's value was not
    // used.
    WriteTextFile(path, "[Log]\nLog=1\n");
    EXPECT_EQ(RscGetProfileInt(nullptr, "Log", 3, path.c_str()), 3);
    EXPECT_EQ(RscGetProfileInt("Log", nullptr, 3, path.c_str()), 3);
    EXPECT_EQ(RscGetProfileInt("Log", "Log", 3, nullptr), 3);
    EXPECT_EQ(RscGetProfileInt("Log", "Log", 3, ""), 3);
    // A folder is not a settings file.
    EXPECT_EQ(RscGetProfileInt("Log", "Log", 3, folder.Path().string().c_str()), 3);
}

}  // namespace
