// The INI reader: sections and lines in file order, names without case, first match, values as written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "platform/ini.h"

namespace {

// Writes small INI files and reads them back, once as a whole list of sections and then by single
// lookups. The list keeps file order and the spelling of names, while lookups ignore case and stop
// at the first match.
TEST(IniTest, ReadsSectionsInFileOrderWithTheirLines) {
    TempFolder folder;
    const std::string path = folder.File("s.ini");
    // The text mixes both line endings and starts with a UTF-8 byte order mark. Its first line
    // stands before any section header, so it belongs to none of the three sections expected
    // below.
    WriteTextFile(folder.File("s.ini"),
                     "\xEF\xBB\xBF" "dropped=before any section\r\n"
                     "[Printer Office A]\r\n"
                     "; a comment\r\n"
                     "  Port = IP_10.0.0.1 ; kept\r\n"
                     "[Empty]\n"
                     "[port lpt1:]\n"
                     "Monitor=Local Port\n"
                     "no equals sign\n");
    std::vector<platform::IniSection> sections;
    ASSERT_TRUE(platform::IniReadFile(path.c_str(), sections));
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].name, "Printer Office A");
    ASSERT_EQ(sections[0].values.size(), 1u);
    EXPECT_EQ(sections[0].values[0].first, "Port");
    // Spaces around the name and the equals sign are dropped, but a semicolon inside a value does
    // not start a comment.
    EXPECT_EQ(sections[0].values[0].second, "IP_10.0.0.1 ; kept");
    EXPECT_TRUE(sections[1].values.empty());
    EXPECT_EQ(sections[2].name, "port lpt1:");
    EXPECT_EQ(sections[2].values[0].second, "Local Port");

    std::string value;
    EXPECT_TRUE(platform::IniReadString(path.c_str(), "PORT LPT1:", "monitor", value));
    EXPECT_EQ(value, "Local Port");
    EXPECT_FALSE(platform::IniReadString(path.c_str(), "Empty", "Port", value));
    EXPECT_FALSE(platform::IniReadString(folder.File("missing.ini").c_str(), "Empty", "Port", value));
    // The list still holds three sections here; a failed read must empty it.
    EXPECT_FALSE(platform::IniReadFile(nullptr, sections));
    EXPECT_TRUE(sections.empty());
}

TEST(IniTest, TheFirstMatchCountsAcrossSectionsOfOneName) {
    TempFolder folder;
    WriteTextFile(folder.File("s.ini"), "[A]\nk=1\nk=2\n[a]\nk=3\n[B]\nk=4\n");
    std::string value;
    ASSERT_TRUE(platform::IniReadString(folder.File("s.ini").c_str(), "a", "K", value));
    EXPECT_EQ(value, "1");
    WriteTextFile(folder.File("s.ini"), "[A]\n[B]\nk=4\n[a]\nk=3\n");
    // The first section of that name has no such key, so the search goes on to the later [a] and
    // gives 3, passing over the 4 in [B].
    ASSERT_TRUE(platform::IniReadString(folder.File("s.ini").c_str(), "a", "K", value));
    EXPECT_EQ(value, "3");
}

}  // namespace
