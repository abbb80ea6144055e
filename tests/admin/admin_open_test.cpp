// KRV_AdminOpen through recording plug-in tables: which plug-in serves the session, the calls made on the
// way, and what a failed open leaves (nothing).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "AdminFixture.h"
#include "KRVSRVC/SessionTable.h"
#include "platform/heap.h"
#include "FailureWalk.h"

namespace {

using Calls = std::vector<std::string>;

// One way through KRV_AdminOpen: what the two plug-ins answer, and the result and calls that must
// follow.
struct OpenPath {
    const char* name;
    RecordingPlugIns::Results version1;
    RecordingPlugIns::Results version2;
    // What KRV_AdminOpen answers, after mapping; not the plug-in's raw code.
    KRV_STATUS result;
    int version;  // of the open session; 0 when the open fails
    // The whole record up to the end of the open; for a successful path the test appends the later
    // calls.
    Calls calls;
};

// Entries other than create and open keep answering 0, so dispose and close succeed on each path.
RecordingPlugIns::Results Answering(KRV_STATUS create, KRV_STATUS open) {
    RecordingPlugIns::Results results;
    results.create = create;
    results.open = open;
    return results;
}

// A failed version-1 create ends the open with its mapped code: -108 stays, -50 becomes 10553,
// 0x8001 becomes 16115. Code 15832 from the version-1 open leads on to version 2, once the first
// context is disposed. The other failures listed, from either open or the version-2 create, all
// answer -23. When that create fails, dispose is still called, with null.
const OpenPath kOpenPaths[] = {
    {"version 1 opens", Answering(0, 0), Answering(0, 0), 0, 1, {"v1 create -> #1", "v1 open #1 bind 2"}},
    {"version 2 supported",
     Answering(0, 15832),
     Answering(0, 0),
     0,
     2,
     {"v1 create -> #1", "v1 open #1 bind 2", "v1 dispose #1", "v2 create -> #2", "v2 open #2 bind 2"}},
    {"version-1 create out of memory", Answering(-108, 0), Answering(0, 0), -108, 0, {"v1 create fails"}},
    {"version-1 create bad parameter", Answering(-50, 0), Answering(0, 0), 10553, 0, {"v1 create fails"}},
    {"version-1 create communication", Answering(0x8001, 0), Answering(0, 0), 16115, 0, {"v1 create fails"}},
    {"version-1 open refused",
     Answering(0, 10556),
     Answering(0, 0),
     -23,
     0,
     {"v1 create -> #1", "v1 open #1 bind 2", "v1 dispose #1"}},
    {"version-1 open fails with a mapped code",
     Answering(0, 0x8001),
     Answering(0, 0),
     -23,
     0,
     {"v1 create -> #1", "v1 open #1 bind 2", "v1 dispose #1"}},
    {"version-2 create fails",
     Answering(0, 15832),
     Answering(-108, 0),
     -23,
     0,
     {"v1 create -> #1", "v1 open #1 bind 2", "v1 dispose #1", "v2 create fails", "v2 dispose null"}},
    {"version-2 open fails",
     Answering(0, 15832),
     Answering(0, 15832),
     -23,
     0,
     {"v1 create -> #1", "v1 open #1 bind 2", "v1 dispose #1", "v2 create -> #2", "v2 open #2 bind 2",
      "v2 dispose #2"}},
};

class AdminOpenTest : public AdminTest {};

TEST_F(AdminOpenTest, OpenPathsCallThePlugInsInOrderAndLeaveNothingOnFailure) {
    for (const OpenPath& path : kOpenPaths) {
        SCOPED_TRACE(path.name);
        // A new one for each path, so the count of open handles belongs to this path alone.
        ExclusiveStandIn standIn;
        // Restarts the numbering, so each path's first context is #1 as its expected calls say. It
        // also clears the answers, so they are set after it.
        plugIns_.Reset();
        plugIns_.Answers(1) = path.version1;
        plugIns_.Answers(2) = path.version2;

        // Not 0 beforehand, so the check for 0 after a failure shows that the open itself wrote
        // it.
        KRV_HANDLE handle = 99;
        EXPECT_EQ(KRV_AdminOpen(&handle, address_, openTicket_), path.result);
        EXPECT_EQ(plugIns_.Calls(), path.calls);
        if (path.version == 0) {
            EXPECT_EQ(handle, 0u);
            EXPECT_EQ(plugIns_.LiveContexts(), 0);
            EXPECT_EQ(standIn.OpenHandles(), 0u) << "the exclusive handle is closed after a failed open";
            continue;
        }
        // The plug-in got the open ticket and a copy of the address, not the host's block.
        EXPECT_EQ(plugIns_.LastOpenTicket(), openTicket_);
        // Only the pointers are compared; the contents are checked through the bytes saved during
        // the open.
        EXPECT_NE(plugIns_.LastOpenAddressPointer(), address_);
        const PrinterAddress seen = plugIns_.LastOpenAddress();
        EXPECT_EQ(std::memcmp(&seen, address_, sizeof seen), 0);

        uint32_t version = 0;
        uintptr_t exclusive = 0;
        // The nulls are for session fields this check doesn't need.
        ASSERT_TRUE(sessionLookup(handle, nullptr, nullptr, nullptr, &exclusive, &version));
        EXPECT_EQ(version, static_cast<uint32_t>(path.version));
        EXPECT_NE(exclusive, 0u);
        EXPECT_EQ(standIn.OpenHandles(), 1u);

        // Later calls reach the table of the session's version.
        std::string v = "v";  // appended: g++ 12 warns wrongly on a literal + std::string at -O2
        v += std::to_string(path.version);
        v += ' ';
        // Taken while the session is open, because after the close the handle finds no context.
        // For version 2 it's "#2", as #1 was used up by version 1.
        const std::string context = SessionContextName(handle);
        EXPECT_EQ(KRV_AdminGetInfo(handle, request_, answer_), 0);
        EXPECT_EQ(KRV_AdminClose(handle), 0);
        // The recorder wasn't reset after the open, so its lines are still in front: a version-2
        // path ends in "v2 get #2", "v2 close #2", "v2 dispose #2".
        Calls expected = path.calls;
        expected.insert(expected.end(), {v + "get " + context, v + "close " + context, v + "dispose " + context});
        EXPECT_EQ(plugIns_.Calls(), expected);
        EXPECT_EQ(plugIns_.LiveContexts(), 0);
        EXPECT_EQ(standIn.OpenHandles(), 0u);
    }
}

TEST_F(AdminOpenTest, AFullSessionTableClosesTheNewSessionAndAnswersNoMemory) {
    ExclusiveStandIn standIn;
    int filler = 0;
    std::vector<uintptr_t> fillers;
    // Adds sessions until the table refuses one; the handle of the refused try isn't kept.
    for (uintptr_t h = 0; sessionAddAdmin(&filler, 1, &h);) {
        fillers.push_back(h);
    }
    KRV_HANDLE handle = 99;
    EXPECT_EQ(KRV_AdminOpen(&handle, address_, openTicket_), 10554);
    EXPECT_EQ(handle, 0u);
    // The plug-in's open had succeeded, so the session is closed before it's disposed; a failed
    // open, as in the table above, gets the dispose without a close.
    EXPECT_EQ(plugIns_.Calls(), (Calls{"v1 create -> #1", "v1 open #1 bind 2", "v1 close #1", "v1 dispose #1"}));
    EXPECT_EQ(plugIns_.LiveContexts(), 0);
    EXPECT_EQ(standIn.OpenHandles(), 0u);
    for (uintptr_t h : fillers) {
        // Taken out of the table directly. KRV_AdminClose would hand the int to the recording
        // entries, which would read it as a context and free it.
        sessionRemove(h);
    }
}

TEST_F(AdminOpenTest, ArgumentsAndUnregisteredAddressesAreRefused) {
    KRV_HANDLE handle = 99;
    EXPECT_EQ(KRV_AdminOpen(nullptr, address_, openTicket_), 10553);
    EXPECT_EQ(KRV_AdminOpen(&handle, nullptr, openTicket_), 10553);
    // Same contents as the registered address but another place in memory: the refusal shows that
    // the pointer is looked up, not the bytes.
    PrinterAddress unregistered = *address_;
    EXPECT_EQ(KRV_AdminOpen(&handle, &unregistered, openTicket_), 10553);
    EXPECT_EQ(handle, 0u);
    EXPECT_TRUE(plugIns_.Calls().empty());
}

TEST_F(AdminOpenTest, AllocationFailuresGiveNoMemoryOrThePlugInsCodeAndLeaveNothing) {
    // Made once outside the lambda, so its construction isn't among the steps made to fail.
    ExclusiveStandIn standIn;
    WalkAllocationFailures([&] {
        KRV_HANDLE handle = 0;
        const KRV_STATUS result = KRV_AdminOpen(&handle, address_, openTicket_);
        if (result == 0) {
            // The body can run repeatedly, so a successful open is closed again to leave nothing
            // for the checks below or the next round.
            EXPECT_EQ(KRV_AdminClose(handle), 0);
        } else {
            // -108 is what the recording create answers when its block can't be had; 10554 is the
            // library's own code for no memory.
            EXPECT_TRUE(result == 10554 || result == -108) << result;
            EXPECT_EQ(handle, 0u);
        }
        EXPECT_EQ(plugIns_.LiveContexts(), 0);
        EXPECT_EQ(standIn.OpenHandles(), 0u);
        // True reports that the open got through without a failure.
        return result == 0;
    });
}

}  // namespace
