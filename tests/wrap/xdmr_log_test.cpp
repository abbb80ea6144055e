// The wrapper's debug log: the switch file beside the host executable, what each category writes and
// in which order, long messages, threads, path limits; and the wrapper's allocator.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "LeakCheck.h"
#include "TempFolder.h"
#include "WrapXdmr/ProtocolXDMRLibrary.h"
#include "WrapXdmr/XdmrWrapUtil.h"
#include "platform/module.h"
#include "platform/thread.h"
#include "platform/timeclock.h"

namespace {

constexpr platform::LocalTime kNow{2024, 3, 2, 5, 7, 8, 9, 45};
constexpr char kStamp[] = "(2024/03/05 07:08:09:045)";

// Every test runs as if the host executable were in a folder of its own, at a fixed local time.
class XdmrLogTest : public LeakCheckedTest {
protected:
    void SetUp() override {
        LeakCheckedTest::SetUp();
        hostPath_ = folder_.File("host.exe");
        platform::SetHostExecutablePathForTest(hostPath_.c_str());
        platform::TestClockSet(0, kNow);
    }
    void TearDown() override {
        platform::SetHostExecutablePathForTest("");
        xdmrLogSwitch();
        platform::SetHostExecutablePathForTest(nullptr);
        platform::TestClockOff();
        LeakCheckedTest::TearDown();
    }

    void WriteSettings(const std::string& text) { WriteTextFile(folder_.File("PXdmr.ini"), text); }
    std::vector<std::string> LogLines() const { return ReadLines(folder_.File("PXdmr.Log")); }

    TempFolder folder_;
    std::string hostPath_;
};

TEST_F(XdmrLogTest, OnlyLogEqualToOneSwitchesTheLogOn) {
    struct Case {
        const char* settings;  // null: no settings file
        bool on;
    };
    const Case cases[] = {
        {nullptr, false},
        {"[Log]\nLog=2\n", false},
        {"[Log]\nLog=0\n", false},
        {"[Log]\nLog=-1\n", false},
        {"[Log]\nLog=yes\n", false},
        {"[Other]\nLog=1\n", false},
        {"[Log]\nLog=1\n", true},
    };
    for (const Case& c : cases) {
        std::remove(folder_.File("PXdmr.ini").c_str());
        std::remove(folder_.File("PXdmr.Log").c_str());
        if (c.settings) {
            WriteSettings(c.settings);
        }
        xdmrLogSwitch();
        EXPECT_EQ(xdmrLogIsOn(), c.on) << (c.settings ? c.settings : "no file");
        XDMR_LOG(0, kXdmrLogBufferSize, "probe");
        EXPECT_EQ(LogLines().size(), c.on ? 1u : 0u) << (c.settings ? c.settings : "no file");
    }
}

TEST_F(XdmrLogTest, CategoryZeroWritesTheStampFirstTheOthersTheMessageFirst) {
    WriteSettings("[Log]\nLog=1\n");
    xdmrLogSwitch();
    XDMR_LOG(0, kXdmrLogDiscover, "%s(%dms)", "IP", 120);
    XDMR_LOG(0, kXdmrLogBufferSize, "********** Buffer Over Size:%d <CheckSize:%d PacketSize:%d> ********** %s(%d)",
             4000, 0, 2048, "xdmrWrapList", 5);
    XDMR_LOG(0, kXdmrLogTrace, ">>>>> XdmrLock");
    XDMR_LOG(0, kXdmrLogDump, "found %d", 1);
    XDMR_LOG(0, 13, "no such category");
    XDMR_LOG(7, kXdmrLogXdmrResult, "xdmrWrapListJobAttributes(%s)", xdmrFormatU16First(4));
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string("Discover: ") + kStamp + " IP(120ms)");
    EXPECT_EQ(lines[1], std::string("Buffer Size: ********** Buffer Over Size:4000 <CheckSize:0 PacketSize:2048> "
                                    "********** xdmrWrapList(5) ") + kStamp);
    EXPECT_EQ(lines[2], std::string("Xdmr Result: xdmrWrapListJobAttributes(4) ") + kStamp);
}

TEST_F(XdmrLogTest, EveryWrittenCategoryHasItsName) {
    const char* const names[] = {
        "Discover",           "Event",           "Memory leaked",     "XdmrToGlue Attribute",
        "GlueToXdmr Attribute", "GlueToXdmr Method", "Attribute Size", "Buffer Size",
        "XdmrApi Operation",  "Xdmr Result",     "Xdmr Wrapper",
    };
    WriteSettings("[Log]\nLog=1\n");
    xdmrLogSwitch();
    for (uint32_t category = 0; category < 13; ++category) {
        EXPECT_STREQ(xdmrLogCategoryName(category), category < 11 ? names[category] : nullptr) << category;
        XDMR_LOG(0, category, "m%u", category);
    }
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], std::string("Discover: ") + kStamp + " m0");
    for (uint32_t category = 1; category < 11; ++category) {
        EXPECT_EQ(lines[category], std::string(names[category]) + ": m" + std::to_string(category) + " " + kStamp);
    }
}

TEST_F(XdmrLogTest, TheSwitchIsReadAgainAtEveryProtocolStart) {
    WriteSettings("[Log]\nLog=1\n");
    ASSERT_EQ(xdmrLibInitialize(), 0);
    EXPECT_TRUE(xdmrLogIsOn());
    xdmrLibTerminate();
    WriteSettings("[Log]\nLog=2\n");
    ASSERT_EQ(xdmrLibInitialize(), 0);
    EXPECT_FALSE(xdmrLogIsOn());
    xdmrLibTerminate();
    WriteSettings("[Log]\nLog=1\n");
    ASSERT_EQ(xdmrLibInitialize(), 0);
    EXPECT_TRUE(xdmrLogIsOn());
    xdmrLibTerminate();
}

TEST_F(XdmrLogTest, AMessageLongerThanTheBufferIsCut) {
    WriteSettings("[Log]\nLog=1\n");
    xdmrLogSwitch();
    const std::string longText(3000, 'x');
    XDMR_LOG(0, kXdmrLogEvent, "%s", longText.c_str());
    XDMR_LOG(0, kXdmrLogDiscover, "%s", longText.c_str());
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 2u);
    const std::string cut(kXdmrLogMessageBytes - 1, 'x');
    EXPECT_EQ(lines[0], "Event: " + cut + " " + kStamp);
    EXPECT_EQ(lines[1], std::string("Discover: ") + kStamp + " " + cut);
}

// Paths of 261 bytes: a folder whose settings path would not fit leaves the log off; one that fits exactly
// works.
TEST_F(XdmrLogTest, PathsThatDoNotFitLeaveTheLogOff) {
    // A folder path of n characters, its separator included, and a file name.
    const auto host = [](size_t folderLength, const char* name) {
        std::string path(folderLength, 'a');
        path.front() = '/';
        path.back() = '/';
        return path.append(name);
    };
    const std::string offCases[] = {
        "",                          // no executable path
        "host.exe",                  // no folder
        host(252, "bbbbbbbb"),       // 260 characters
        host(256, "b"),              // a folder of 256 leaves no room for "PXdmr.ini"
        host(252, "b"),              // a folder of 252: one byte short
    };
    for (const std::string& path : offCases) {
        WriteSettings("[Log]\nLog=1\n");
        platform::SetHostExecutablePathForTest(hostPath_.c_str());
        xdmrLogSwitch();
        ASSERT_TRUE(xdmrLogIsOn());
        platform::SetHostExecutablePathForTest(path.c_str());
        xdmrLogSwitch();
        EXPECT_FALSE(xdmrLogIsOn()) << path.size();
        XDMR_LOG(0, kXdmrLogEvent, "never written");
    }
}

#if !defined(_WIN32)
// The limits with real folders (Linux, where a folder path may be this long): a folder of 251 characters
// with its separator takes the 9-character file names in exactly 260; one more does not.
TEST_F(XdmrLogTest, FolderAtThePathLimitStillLogs) {
    const size_t base = folder_.Path().string().size() + 1;
    for (const size_t folderLength : {size_t{251}, size_t{252}}) {
        const std::filesystem::path deep = folder_.Path() / std::string(folderLength - base - 1, 'd');
        std::filesystem::create_directories(deep);
        WriteTextFile((deep / "PXdmr.ini").string(), "[Log]\nLog=1\n");
        const std::string host = (deep / "h").string();
        ASSERT_EQ((deep.string() + "/").size(), folderLength);
        platform::SetHostExecutablePathForTest(host.c_str());
        xdmrLogSwitch();
        EXPECT_EQ(xdmrLogIsOn(), folderLength == 251) << folderLength;
        XDMR_LOG(0, kXdmrLogEvent, "edge");
        EXPECT_EQ(ReadLines((deep / "PXdmr.Log").string()).size(), folderLength == 251 ? 1u : 0u);
        std::filesystem::remove_all(deep);
    }
}
#endif

// Eight threads at once: every line is whole and each thread's lines come in its order.
struct Writer {
    int index = 0;
    platform::Thread thread;
};

void WriteLines(void* argument) {
    const int index = static_cast<Writer*>(argument)->index;
    for (int n = 0; n < 100; ++n) {
        XDMR_LOG(0, kXdmrLogXdmrWrapper, "thread %d line %03d %s", index, n, "................................");
    }
}

// Starts each writer on its own thread, numbered from 0; false when a thread cannot start.
template <size_t N>
bool StartWriters(Writer (&writers)[N]) {
    for (size_t i = 0; i < N; ++i) {
        writers[i].index = static_cast<int>(i);
        if (!writers[i].thread.Start(WriteLines, &writers[i])) {
            return false;
        }
    }
    return true;
}

template <size_t N>
void JoinWriters(Writer (&writers)[N]) {
    for (Writer& writer : writers) {
        writer.thread.Join();
    }
}

TEST_F(XdmrLogTest, ThreadsLoggingAtOnceLeaveOnlyWholeLines) {
    WriteSettings("[Log]\nLog=1\n");
    xdmrLogSwitch();
    Writer writers[8];
    ASSERT_TRUE(StartWriters(writers));
    JoinWriters(writers);
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 800u);
    int next[8] = {};
    for (const std::string& line : lines) {
        int index = -1;
        int n = -1;
        char tail[64] = {};
        ASSERT_EQ(std::sscanf(line.c_str(), "Xdmr Wrapper: thread %d line %d %63[^\n]", &index, &n, tail), 3) << line;
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 8);
        EXPECT_EQ(n, next[index]++) << line;
        EXPECT_EQ(std::string(tail), std::string("................................ ") + kStamp) << line;
    }
}

// A protocol start reads the switch again while other threads write messages: the paths stay whole, so
// every line lands in the one log file (and the race detector sees no rewrite under a reader).
class XdmrLogThreads : public XdmrLogTest {};

TEST_F(XdmrLogThreads, StartsWhileOthersLogKeepEveryLineWhole) {
    WriteSettings("[Log]\nLog=1\n");
    xdmrLogSwitch();
    Writer writers[4];
    ASSERT_TRUE(StartWriters(writers));
    for (int start = 0; start < 200; ++start) {
        xdmrLogSwitch();
    }
    JoinWriters(writers);
    const std::vector<std::string> lines = LogLines();
    EXPECT_EQ(lines.size(), 400u);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.rfind("Xdmr Wrapper: thread ", 0), 0u) << line;
    }
}

// Stamps and number texts belong to the thread that made them: another thread's newer ones do not
// replace them.
struct Interleave {
    platform::Event stampTaken{false};
    platform::Event otherDone{false};
};

void StampAndFormatLater(void* argument) {
    auto* interleave = static_cast<Interleave*>(argument);
    interleave->stampTaken.Wait(platform::kWaitForever);
    platform::TestClockSet(0, platform::LocalTime{2030, 1, 2, 1, 1, 1, 1, 1});
    xdmrLogStamp(__FILE__, __LINE__);
    xdmrFormatU8(99);
    xdmrFormatU16Fourth(65535);
    interleave->otherDone.Set();
}

TEST_F(XdmrLogTest, StampsAndNumberTextsArePerThread) {
    WriteSettings("[Log]\nLog=1\n");
    xdmrLogSwitch();
    Interleave interleave;
    platform::Thread other;
    ASSERT_TRUE(other.Start(StampAndFormatLater, &interleave));
    xdmrLogStamp(__FILE__, __LINE__);
    const char* u8 = xdmrFormatU8(7);
    const char* u16a = xdmrFormatU16First(1);
    const char* u16b = xdmrFormatU16Second(22);
    const char* u16c = xdmrFormatU16Third(333);
    const char* u16d = xdmrFormatU16Fourth(4444);
    interleave.stampTaken.Set();
    ASSERT_TRUE(interleave.otherDone.Wait(30000));
    other.Join();
    xdmrLog(0, kXdmrLogEvent, "%s %s %s %s %s", u8, u16a, u16b, u16c, u16d);
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::string("Event: 7 1 22 333 4444 ") + kStamp);
    EXPECT_STREQ(xdmrFormatU8(255), "255");
    EXPECT_STREQ(xdmrFormatU16Third(65535), "65535");
}

class XdmrAllocTest : public LeakCheckedTest {};

TEST_F(XdmrAllocTest, GivesZeroFilledBlocksAndNullForSizeZeroOrNoMemory) {
    EXPECT_EQ(XDMR_ALLOC(0), nullptr);
    auto* block = static_cast<unsigned char*>(XDMR_ALLOC(300));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(block[i], 0) << i;
    }
    EXPECT_EQ(xdmrFree(block), 1);
    EXPECT_EQ(xdmrFree(nullptr), 0);
    platform::HeapFailureScope failure(1);
    EXPECT_EQ(XDMR_ALLOC(16), nullptr);
}

// The real host executable: the files are looked for beside this test program.
TEST(XdmrLogRealHost, FilesSitBesideTheHostExecutable) {
    platform::SetHostExecutablePathForTest(nullptr);
    std::string host;
    ASSERT_TRUE(platform::HostExecutablePath(host));
    const std::filesystem::path folder = std::filesystem::path(host).parent_path();
    const std::string settings = (folder / "PXdmr.ini").string();
    const std::string log = (folder / "PXdmr.Log").string();
    WriteTextFile(settings, "[Log]\nLog=1\n");
    xdmrLogSwitch();
    const bool on = xdmrLogIsOn();
    const std::string marker = "real host " + std::to_string(KRV_TEST_PID);
    XDMR_LOG(0, kXdmrLogXdmrWrapper, "%s", marker.c_str());
    std::remove(settings.c_str());
    xdmrLogSwitch();
    bool found = false;
    for (const std::string& line : ReadLines(log)) {
        found = found || line.find(marker) != std::string::npos;
    }
    std::remove(log.c_str());
    EXPECT_TRUE(on);
    EXPECT_TRUE(found) << log;
    EXPECT_FALSE(xdmrLogIsOn());
}

}  // namespace
