// The last KRV_Terminate's sweep of the session table: every session is closed and disposed through the
// plug-in of its version, in rising handle number; a record of another version and job records are
// removed too; an earlier KRV_Terminate leaves them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AdminFixture.h"
#include "KRVSRVC/JobConnection.h"
#include "KRVSRVC/PrinterAddressLayout.h"
#include "KRVSRVC/SessionTable.h"
#include "TempFolder.h"

namespace {

using Calls = std::vector<std::string>;

class AdminSweepTest : public AdminTest {};

TEST_F(AdminSweepTest, LastTerminateClosesEverySessionAndRemovesEveryRecord) {
    PrinterAddress* ip = Register(addressMakeIp({10, 0, 0, 7}));
    struct Session {
        KRV_HANDLE handle;
        int version;
        std::string context;
    };
    std::vector<Session> sessions;
    for (int version : {1, 2, 1}) {
        plugIns_.Answers(1).open = version == 2 ? 15832 : 0;  // version 2: the device supports it
        const KRV_HANDLE handle = Open(ip);
        sessions.push_back({handle, version, SessionContextName(handle)});
    }
    plugIns_.Answers(1).open = 0;
    int otherContext = 0;
    std::vector<uintptr_t> others(3);
    ASSERT_TRUE(sessionAddAdmin(&otherContext, 7, &others[0])) << "a version no plug-in serves";
    // Two real job connections, to a local port that is a plain file, so the sweep closes real paths.
    TempFolder ports;
    WriteTextFile(ports.File("LPT1"), "");
    SetSetting("KRV_LOCAL_PORT_DIR", ports.Path().string());
    for (size_t i = 1; i < others.size(); ++i) {
        JobConnection* connection = nullptr;
        ASSERT_EQ(jobOpenConnection(&connection, addressMakePort(270, "LPT1"), nullptr), KRV_OK);
        ASSERT_TRUE(sessionAddJob(connection, 0, &others[i]));
    }
    SetSetting("KRV_LOCAL_PORT_DIR", "");

    ASSERT_EQ(KRV_Initialize(), 0);
    KRV_Terminate();
    const size_t callsBefore = plugIns_.Calls().size();
    for (const Session& session : sessions) {
        uint32_t version = 0;
        EXPECT_TRUE(sessionLookup(session.handle, nullptr, nullptr, nullptr, nullptr, &version));
        EXPECT_EQ(version, static_cast<uint32_t>(session.version));
    }
    for (uintptr_t handle : others) {
        EXPECT_TRUE(sessionLookup(handle, nullptr, nullptr, nullptr, nullptr, nullptr)) << "not the last terminate";
    }

    KRV_Terminate();
    std::sort(sessions.begin(), sessions.end(), [](const Session& a, const Session& b) { return a.handle < b.handle; });
    Calls expected;
    for (const Session& session : sessions) {
        std::string plugIn = "v";
        plugIn += std::to_string(session.version);
        expected.push_back(plugIn + " close " + session.context);
        expected.push_back(plugIn + " dispose " + session.context);
    }
    const Calls calls = plugIns_.Calls();
    EXPECT_EQ(Calls(calls.begin() + static_cast<std::ptrdiff_t>(callsBefore), calls.end()), expected);
    EXPECT_EQ(plugIns_.LiveContexts(), 0);
    for (const Session& session : sessions) {
        EXPECT_FALSE(sessionLookup(session.handle, nullptr, nullptr, nullptr, nullptr, nullptr));
    }
    for (uintptr_t handle : others) {
        EXPECT_FALSE(sessionLookup(handle, nullptr, nullptr, nullptr, nullptr, nullptr)) << std::hex << handle;
    }
}

}  // namespace
