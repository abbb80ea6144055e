// Handles of the other kind: the administration exports given a job handle, and the job exports given a
// session handle, answer 10553 and change nothing, as for a list, an address, a closed or a foreign
// handle; the job and the sessions work on afterwards and the last KRV_Terminate leaves nothing behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AdminFixture.h"
#include "KRVSRVC/AdminExports.h"
#include "KRVSRVC/PrinterAddressLayout.h"
#include "KRVSRVC/SessionTable.h"
#include "ProcessResources.h"
#include "RecordingLpd.h"
#include "Settings.h"

namespace {

using Calls = std::vector<std::string>;

using HandleCall = HandleExport;

// Every export that takes an administration handle, and the dispatch the plug-ins call with one.
const std::vector<HandleCall>& AdminCalls() {
    static const std::vector<HandleCall> calls = [] {
        std::vector<HandleCall> all = HandleExports();
        all.push_back(
            {"EventDispatch", [](KRV_HANDLE h, KRV_TICKET, KRV_TICKET a) { return krvAdminEventDispatch(h, a); }});
        return all;
    }();
    return calls;
}

// Every export that takes a job handle.
const std::vector<HandleCall>& JobCalls() {
    static const std::vector<HandleCall> calls = {
        {"Send",
         [](KRV_HANDLE h, KRV_TICKET, KRV_TICKET) {
             const char data[] = "not for this handle";
             uint32_t length = sizeof data - 1;
             const KRV_STATUS result = KRV_JobSend(h, data, &length);
             return length == sizeof data - 1 ? result : KRV_STATUS{-999};  // the length is left alone
         }},
        {"Close", [](KRV_HANDLE h, KRV_TICKET, KRV_TICKET) { return KRV_JobClose(h, 0); }},
        {"Abort", [](KRV_HANDLE h, KRV_TICKET, KRV_TICKET) { return KRV_JobClose(h, 1); }},
    };
    return calls;
}

class AdminHandleKindsTest : public AdminTest {
protected:
    void TearDown() override {
        SetSetting("KRV_LPD_PORT", "");
        AdminTest::TearDown();
    }

    // An LPR job to the recording server, by way of a registered address of 127.0.0.1.
    KRV_HANDLE OpenJob(uint16_t port) {
        SetSetting("KRV_LPD_PORT", std::to_string(port));
        KRV_HANDLE job = 0;
        EXPECT_EQ(KRV_JobOpen(&job, Register(addressMakeIp({127, 0, 0, 1})), nullptr, nullptr), 0);
        EXPECT_NE(job, 0u);
        return job;
    }
};

TEST_F(AdminHandleKindsTest, EachExportRefusesHandlesOfEveryOtherKindAndChangesNothing) {
    RecordingLpd lpd;
    // Counted with the library stopped, as the last KRV_Terminate must leave it: the server's thread
    // and listener are there already.
    KRV_Terminate();
    const size_t threadsBefore = ProcessThreadCount();
    const size_t descriptorsBefore = ProcessDescriptorCount();
    ASSERT_EQ(KRV_Initialize(), 0);
    address_ = Register(addressMakePort(KRV_ADDR_IEEE1394, "MVK1394_1"));

    const KRV_HANDLE closedJob = OpenJob(lpd.Port());
    ASSERT_EQ(KRV_JobClose(closedJob, 0), 0);
    const KRV_HANDLE job = OpenJob(lpd.Port());
    const KRV_HANDLE session1 = Open();
    plugIns_.Answers(1).open = 15832;  // the device supports version 2
    const KRV_HANDLE session2 = Open();
    plugIns_.Answers(1).open = 0;
    const KRV_HANDLE closedSession = Open();
    ASSERT_EQ(KRV_AdminClose(closedSession), 0);
    KRV_SEARCHKEYLIST list = nullptr;
    ASSERT_EQ(KRV_SearchKeyListCreate(&list), 0);
    const std::string context1 = SessionContextName(session1);
    const std::string context2 = SessionContextName(session2);

    struct Case {
        const char* kind;
        KRV_HANDLE handle;
        bool session;   // an open session: the job exports' case only
        bool job;       // the open job: the administration exports' case only
    };
    const Case cases[] = {
        {"job", job, false, true},
        {"session of version 1", session1, true, false},
        {"session of version 2", session2, true, false},
        {"search-key list", reinterpret_cast<KRV_HANDLE>(list), false, false},
        {"printer address", reinterpret_cast<KRV_HANDLE>(address_), false, false},
        {"closed job", closedJob, false, false},
        {"closed session", closedSession, false, false},
        {"foreign, above both kinds", 0x30000001u, false, false},
        {"foreign, a job number not handed out", kJobHandleBase + 0xABCD, false, false},
        {"foreign, a session number not handed out", kAdminHandleBase + 0xABCD, false, false},
    };
    plugIns_.Reset();
    for (const Case& c : cases) {
        if (!c.session) {
            for (const HandleCall& e : AdminCalls()) {
                EXPECT_EQ(e.call(c.handle, request_, answer_), 10553) << "admin " << e.name << ", " << c.kind;
            }
        }
        if (!c.job) {
            for (const HandleCall& e : JobCalls()) {
                EXPECT_EQ(e.call(c.handle, request_, answer_), 10553) << "job " << e.name << ", " << c.kind;
            }
        }
    }
    EXPECT_TRUE(plugIns_.Calls().empty()) << "no plug-in entry was called";
    KRV_AdminEventCallBack stored = nullptr;
    EXPECT_TRUE(sessionLookup(job, nullptr, &stored, nullptr, nullptr, nullptr)) << "the job's record stays";
    EXPECT_EQ(stored, nullptr) << "no callback was stored in the job's record";

    // The job and both sessions work on.
    const std::string data = "%!PS\nshowpage\n";
    uint32_t length = static_cast<uint32_t>(data.size());
    EXPECT_EQ(KRV_JobSend(job, data.data(), &length), 0);
    EXPECT_EQ(length, data.size());
    EXPECT_EQ(KRV_JobClose(job, 0), 0);
    const std::string received = lpd.Received(1);
    EXPECT_EQ(received.substr(0, 4), "\x02lp\n");
    EXPECT_GE(received.size(), data.size());
    EXPECT_EQ(received.substr(received.size() - std::min(received.size(), data.size())), data);
    EXPECT_EQ(KRV_AdminGetInfo(session1, request_, answer_), 0);
    EXPECT_EQ(KRV_AdminGetInfo(session2, request_, answer_), 0);
    EXPECT_EQ(KRV_AdminClose(session1), 0);
    EXPECT_EQ(KRV_AdminClose(session2), 0);
    EXPECT_EQ(plugIns_.Calls(), (Calls{"v1 get " + context1, "v2 get " + context2, "v1 close " + context1,
                                       "v1 dispose " + context1, "v2 close " + context2, "v2 dispose " + context2}));
    KRV_SearchKeyListDispose(list);

    KRV_Terminate();
    EXPECT_EQ(ProcessThreadCount(), threadsBefore) << "threads outlive the last KRV_Terminate";
    EXPECT_EQ(ProcessDescriptorCount(), descriptorsBefore) << "descriptors outlive the last KRV_Terminate";
    EXPECT_EQ(lpd.Connections(), 2u);
}

}  // namespace
