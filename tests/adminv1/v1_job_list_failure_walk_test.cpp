// Allocation failures walked through the job-list keys of a version-1 device: the device's print jobs,
// one job from the device and the stored jobs of a box. Each failing run answers -108 or 15851 (or the
// export's own codes), the cache read after it is empty or whole, and nothing is left.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "AdminSessionFixture.h"
#include "FailureWalk.h"
#include "plist/ClassValues.h"
#include "plist/StringObject.h"
#include "plist/Ticket.h"

namespace {

using devsim::Op;
namespace V = devsim::V;

bool Allowed(KRV_STATUS result) {
    // 10554: a ticket of the test's could not be made; -32759: the wrapper's own out-of-memory.
    return result == 0 || result == -108 || result == 15851 || result == 10554 || result == -32759;
}

class V1JobListFailureTest : public AdminSessionTest {
protected:
    static void SetUpTestSuite() {
        AdminSessionTest::SetUpTestSuite();
        ObjHeader* ticket = nullptr;
        if (TicketCreate(ObjDefaultAllocator(), nullptr, &ticket) != 0) {
            return;
        }
        ObjHeader* classKey = StrCreateWithCString(ObjDefaultAllocator(), "Warm.Class", StrSystemEncoding());
        ObjHeader* key = StrCreateWithCString(ObjDefaultAllocator(), "Warm", StrSystemEncoding());
        for (UnknownTypeCode code : {kUnknownCodeTextList, kUnknownCodeSInt32List, kUnknownCodeDataList}) {
            TicketSet2ClassUnknown(ticket, classKey, key, code);
        }
        ObjRelease(classKey);
        ObjRelease(key);
        TicketDispose(ticket);
    }
    KRV_TICKET Ask(const char* key) {
        KRV_TICKET ticket = NewTicket();
        SetClassUnknown(ticket, key, "JobHandleCount", kUnknownCodeSInt32);
        SetClassUnknown(ticket, key, "JobName", kUnknownCodeTextList);
        SetClassUnknown(ticket, key, "JobTimeData", kUnknownCodeDataList);
        SetClassUnknown(ticket, key, "DocumentCopy", kUnknownCodeSInt32List);
        SetClassUnknown(ticket, key, "BinderCopy", kUnknownCodeSInt32List);
        return ticket;
    }
    // GetInfo on an answer of its own, disposed; the count answered in *count when asked.
    static KRV_STATUS GetInfoOnce(KRV_HANDLE handle, KRV_TICKET request, std::optional<int32_t>* count = nullptr,
                                  const char* key = nullptr) {
        KRV_TICKET answer = nullptr;
        const KRV_STATUS created = KRV_TicketCreate(&answer);
        if (created != 0) {
            return created;
        }
        const KRV_STATUS result = KRV_AdminGetInfo(handle, request, answer);
        if (count) {
            *count = AnswerClassSInt32(answer, key, "JobHandleCount");
        }
        KRV_TicketDispose(answer);
        return result;
    }
};

TEST_F(V1JobListFailureTest, TheDevicesJobListAndOneJobWithoutMemory) {
    devsim::Device& device = addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    KRV_TICKET list = Ask("Quellan.JobList");
    KRV_TICKET cached = Ask("Quellan.JobListNotComm");
    KRV_TICKET empty = Ask("Quellan.JobList");
    std::vector<uint32_t> jobs;
    // Each run starts and ends with an empty cache: the jobs are put on the device for the run only.
    const auto run = [&] {
        jobs.clear();
        for (int i = 0; i < 3; ++i) {
            jobs.push_back(device.addJob({}));
        }
        const KRV_STATUS result = GetInfoOnce(handle, list);
        EXPECT_TRUE(Allowed(result)) << result;
        std::optional<int32_t> count;
        if (GetInfoOnce(handle, cached, &count, "Quellan.JobListNotComm") == 0 && count) {
            // Whole, or empty after a failed refresh; fewer when the wrapper skipped a batch it could not
            // read and answered the others.
            EXPECT_LE(*count, 3) << "the cache: " << *count;
        }
        for (uint32_t job : jobs) {
            device.state().removeJob(job);
        }
        // Twice, so that the cache is emptied even when the failing allocation is the first one's.
        GetInfoOnce(handle, empty);
        GetInfoOnce(handle, empty);
        return result == 0;
    };
    ASSERT_TRUE(run());
    WalkAllocationFailures(run, FailedRuns::kMaySucceed);
    std::set<KRV_STATUS> seen;

    // One job from the device.
    const uint32_t job = device.addJob({});
    KRV_TICKET one = Ask("Quellan.JobAttrFromPrn");
    SetClassSInt32List(one, "Quellan.JobAttrFromPrn", "JobHandle", {static_cast<int32_t>(job)});
    ASSERT_EQ(GetInfoOnce(handle, one), 0);
    WalkAllocationFailures(
        [&] {
            const KRV_STATUS result = GetInfoOnce(handle, one);
            EXPECT_TRUE(Allowed(result)) << result;
            seen.insert(result);
            return result == 0;
        },
        FailedRuns::kMaySucceed);
    EXPECT_TRUE(seen.count(-108) || seen.count(15851));
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1JobListFailureTest, TheStoredJobsOfABoxWithoutMemory) {
    devsim::Device& device = net().add(devsim::profileV1()
                                           .attr(501, 209, V::byteFlags({{3, 1}}))
                                           .attr(101, 1002, V::flagged({{1002, 1}}))
                                           .attr(101, 1001, V::flagged({{82, 1}, {7, 1}, {69, 1}}))
                                           .attr(501, 220, V::flagged({{1, 1}}))
                                           .object(4033, 1002)
                                           .fileBox(0x5001, 7, "box", 1234));
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    KRV_TICKET list = Ask("Quellan.StoreJobList");
    SetClassSInt32(list, "Quellan.StoreJobList", "FileBoxHandle", 7);
    SetClassSInt32(list, "Quellan.StoreJobList", "FileBoxPassword", 1234);
    std::vector<uint32_t> jobs;
    std::set<KRV_STATUS> seen;
    const auto run = [&] {
        jobs.clear();
        for (int i = 0; i < 2; ++i) {
            jobs.push_back(device.addStoredJob(0x5001, {}));
        }
        const KRV_STATUS result = GetInfoOnce(handle, list);
        EXPECT_TRUE(Allowed(result)) << result;
        seen.insert(result);
        for (uint32_t job : jobs) {
            device.state().removeJob(job);
        }
        GetInfoOnce(handle, list);
        GetInfoOnce(handle, list);
        return result == 0;
    };
    ASSERT_TRUE(run());
    WalkAllocationFailures(run, FailedRuns::kMaySucceed);
    EXPECT_TRUE(seen.count(-108) || seen.count(15851));
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

}  // namespace
