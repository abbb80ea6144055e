// The INI reader: sections and lines in file order, names without case, first match, values as written.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "FailingNew.h"
#include "TempFolder.h"
#include "platform/ini.h"

namespace {

// One file holds the edge cases together: a byte order mark, a line before any section, CRLF and
// LF endings, a comment, an empty section and a line without an equals sign.
TEST(IniTest, ReadsSectionsInFileOrderWithTheirLines) {
    TempFolder folder;
    const std::string path = folder.File("s.ini");
    // The byte order mark is a literal of its own because a hex escape takes every hex digit that
    // follows: joined to "dropped", the d would become part of \xBF.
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
    // The comment line adds no entry, so Port is the one value here. The ASSERT also guards the
    // indexing below.
    ASSERT_EQ(sections[0].values.size(), 1u);
    EXPECT_EQ(sections[0].values[0].first, "Port");
    // Blanks around the name and the equals sign go, but a semicolon after a value starts no
    // comment and stays in the text.
    EXPECT_EQ(sections[0].values[0].second, "IP_10.0.0.1 ; kept");
    // A section without lines is still listed, so it keeps its place in the order.
    EXPECT_TRUE(sections[1].values.empty());
    EXPECT_EQ(sections[2].name, "port lpt1:");
    EXPECT_EQ(sections[2].values[0].second, "Local Port");

    std::string value;
    EXPECT_TRUE(platform::IniReadString(path.c_str(), "PORT LPT1:", "monitor", value));
    EXPECT_EQ(value, "Local Port");
    EXPECT_FALSE(platform::IniReadString(path.c_str(), "Empty", "Port", value));
    EXPECT_FALSE(platform::IniReadString(folder.File("missing.ini").c_str(), "Empty", "Port", value));
    // The vector still holds the three sections of the first read, so finding it empty shows that
    // a failed read clears its output.
    EXPECT_FALSE(platform::IniReadFile(nullptr, sections));
    EXPECT_TRUE(sections.empty());
}

TEST(IniTest, TheFirstMatchCountsAcrossSectionsOfOneName) {
    TempFolder folder;
    WriteTextFile(folder.File("s.ini"), "[A]\nk=1\nk=2\n[a]\nk=3\n[B]\nk=4\n");
    std::string value;
    ASSERT_TRUE(platform::IniReadString(folder.File("s.ini").c_str(), "a", "K", value));
    EXPECT_EQ(value, "1");
    // The first [A] has no k, so the search goes on past [B], whose k=4 belongs to another name,
    // and takes 3 from [a].
    WriteTextFile(folder.File("s.ini"), "[A]\n[B]\nk=4\n[a]\nk=3\n");
    ASSERT_TRUE(platform::IniReadString(folder.File("s.ini").c_str(), "a", "K", value));
    EXPECT_EQ(value, "3");
}

// A NUL byte ends the text of its line but not the line: an over-long line stays one line, skipped whole,
// however early its NUL comes, so the bytes past its first 1023 never become lines of their own.
TEST(IniTest, ANulByteEndsTheTextOfItsLineButNotTheLine) {
    // Built by count, since a "\0" literal would convert to an empty string.
    const std::string nul(1, '\0');
    struct Case {
        const char* what;
        std::string line;
        std::vector<std::pair<std::string, std::string>> values;  // of section Real, after Port=LPT1:
    };
    // The cuts of this padding put the hidden text right after byte 1023: 3 + 1 + 1019 in the
    // first case, 1 + 1 + 1021 in the second. A reader that split the line there would see a
    // section or a value.
    const std::string pad(1100, 'x');
    const Case cases[] = {
        {"an over-long comment hiding a section", "; c" + nul + pad.substr(0, 1019) + "[Printer Ghost]", {}},
        {"an over-long comment hiding a value", ";" + nul + pad.substr(0, 1021) + "Port=COM9:", {}},
        {"an over-long value line", "Driver=" + nul + pad, {}},
        {"a short line", "Driver=Ink" + nul + "[Printer Ghost]", {{"Driver", "Ink"}}},
    };
    TempFolder folder;
    const std::string path = folder.File("s.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteTextFile(path, "[Printer Real]\nPort=LPT1:\n" + c.line + "\n");
        std::vector<platform::IniSection> sections;
        ASSERT_EQ(platform::IniReadFileChecked(path.c_str(), sections), platform::IniRead::kRead);
        // A second section would mean that the text behind the NUL was parsed as a line.
        ASSERT_EQ(sections.size(), 1u);
        std::vector<std::pair<std::string, std::string>> expected = {{"Port", "LPT1:"}};
        expected.insert(expected.end(), c.values.begin(), c.values.end());
        EXPECT_EQ(sections[0].values, expected);
    }
}

// A file that cannot be read whole is a failed read, told apart from a file that is not there.
TEST(IniTest, AFileWithoutEndOrOverTheBoundIsAFailedRead) {
    TempFolder folder;
    const std::string large = folder.File("large.ini");
    {
        const std::string line = "[Printer P]\nPort=LPT1:\n";
        std::string text;
        // Ends 1 to 23 bytes over the bound, as the repeated line has 23 bytes. The content is
        // well formed, so only the size can fail the read.
        while (text.size() <= platform::kIniMaxFileBytes) {
            text += line;
        }
        WriteTextFile(large, text);
    }
    struct Case {
        std::string path;
        platform::IniRead read;
    };
    std::vector<Case> cases = {{large, platform::IniRead::kFailed},
                               {folder.File("missing.ini"), platform::IniRead::kNoFile},
                               {"", platform::IniRead::kNoFile}};
#if !defined(_WIN32)
    // This device never reaches an end of file, so the read must stop by the count of bytes it has
    // taken.
    cases.push_back({"/dev/zero", platform::IniRead::kFailed});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto start = std::chrono::steady_clock::now();
        std::vector<platform::IniSection> sections;
        EXPECT_EQ(platform::IniReadFileChecked(c.path.c_str(), sections), c.read);
        EXPECT_TRUE(sections.empty());
        std::string value;
        // No case has a section of this name, so in the large file the lookup cannot end early at
        // a match.
        EXPECT_FALSE(platform::IniReadString(c.path.c_str(), "Printer Q", "Port", value));
        // The limit covers both reads of the case, so an endless one shows up as a failure.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    }
}

// Memory that runs out while a file is read fails the read and leaves the file closed.
TEST(IniTest, AFailedAllocationFailsTheReadAndClosesTheFile) {
    TempFolder folder;
    const std::string path = folder.File("s.ini");
    WriteTextFile(path, "[Printer Office A]\nPort=IP_10.0.0.1\nDriver=Laser\n[Port IP_10.0.0.1]\nDescription=Standard TCP/IP Port\n");
    // Either outcome is accepted while allocations fail; the lambda returns true only for a read
    // that got through.
    EXPECT_GT(failing_new::WalkNewFailures([&] {
                  std::vector<platform::IniSection> sections;
                  const platform::IniRead read = platform::IniReadFileChecked(path.c_str(), sections);
                  EXPECT_TRUE(read == platform::IniRead::kRead || read == platform::IniRead::kNoMemory) << int(read);
                  // Both sections or none: a read that ran out of memory must not hand over the
                  // part it had parsed.
                  EXPECT_EQ(sections.size(), read == platform::IniRead::kRead ? 2u : 0u);
                  return read == platform::IniRead::kRead;
              }),
              0u);
    // The key is in the file, so a false result here comes from a failed allocation, and the value
    // must then be empty.
    EXPECT_GT(failing_new::WalkNewFailures([&] {
                  std::string value;
                  const bool found = platform::IniReadString(path.c_str(), "Port IP_10.0.0.1", "Description", value);
                  EXPECT_EQ(value, found ? "Standard TCP/IP Port" : "");
                  return found;
              }),
              0u);
}

}  // namespace
