// The version-2 job-list and calibration-list keys against a device that misbehaves and without memory:
// malformed and lying answers give 9 (the key left out) and nothing read past; allocation failures
// walked through JobList, JobAttrFromPrn and CalibrationHandleList (the heap, then the client's
// arenas) answer -108 or the wrapper's 0x8009, write nothing and leave no record or handle behind.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "FailureWalk.h"
#include "platform/heap.h"
#include "V2JobLists.h"

namespace {

using devsim::Op;
namespace V = devsim::V;
namespace Bad = devsim::Bad;

bool Allowed(KRV_STATUS result) {
    // 10554: a ticket of the test's could not be made; -32759: the wrapper's own out-of-memory.
    return result == 0 || result == -108 || result == 10554 || result == -32759;
}

using V2JobListsFailureTest = V2JobListsTest;

TEST_F(V2JobListsFailureTest, MalformedAndLyingAnswersLeaveTheKeyOut) {
    devsim::Device& device = profileV2();
    const uint32_t job = device.addJob({});
    const KRV_HANDLE handle = OpenPrinter(kV2Printer);
    ASSERT_NE(handle, 0u);
    const std::vector<ColumnAsk> columns = {{"JobHandleCount", kUnknownCodeSInt32},
                                            {"JobName", kUnknownCodeTextList},
                                            {"DocumentCopy", kUnknownCodeSInt32List}};
    struct Case {
        const char* what;
        std::function<void()> fault;
    };
    const Case cases[] = {
        {"a name of another shape", [&] { device.state().put(job, 4, Bad::uint(7)); }},
        {"a handle list of another shape", [&] { device.state().put(job, 2018, Bad::octets(3)); }},
        {"a state without its detail list", [&] { device.state().put(job, 283, Bad::rec({Bad::uint(1)})); }},
        {"an answer length short by 5",
         [&] { device.on(Op::Get2).object(job).lieLength(devsim::Field::DataLength, -5); }},
        {"a partial read", [&] { device.on(Op::Get2).object(job).statusWithData(33); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.fault();
        KRV_TICKET answer = nullptr;
        const KRV_STATUS result = GetInfo(handle, AskColumns(kJobList, columns), &answer);
        EXPECT_EQ(result, 0) << "9 and the wrapper's refusals are benign";
        const auto count = AnswerClassSInt32(answer, kJobList, "JobHandleCount");
        // Either the key is left out, or (the partial read) the list the device answered is whole.
        if (count) {
            EXPECT_EQ(AnswerClassTextList(answer, kJobList, "JobName")->size(), static_cast<size_t>(*count));
        }
        device.faults().clear();
        device.state().put(job, 4, V::text(0, "job"));
        device.state().put(job, 2018, V::list16({V::u32(job + 1)}));
        device.state().put(job, 283, V::rec({V::u8(4), V::u8(0), V::u8(4), V::list8({}), V::u32(0), V::attrs({})}));
    }
    // The calibration rows: a halftone list of another shape.
    device.state().put(0x03F20001, 11613, Bad::list(3, Bad::uint(1)));
    KRV_TICKET answer = nullptr;
    EXPECT_EQ(GetInfo(handle, AskColumns(kCalibration, EveryCalibrationColumn()), &answer), 0);
    EXPECT_FALSE(AnswerClassSInt32(answer, kCalibration, "CalibrationHandleCount").has_value());
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V2JobListsFailureTest, WithoutMemory) {
    devsim::Device& device = profileV2();
    devsim::JobSpec spec;
    spec.name = "walk";
    spec.documents = {{2, 2, 1, 1}, {1, 0, 1, 2}};
    const uint32_t job = device.addJob(spec);
    device.addJob({});
    const KRV_HANDLE handle = OpenPrinter(kV2Printer);
    ASSERT_NE(handle, 0u);
    KRV_TICKET list = AskColumns(kJobList, EveryJobColumn());
    KRV_TICKET one = AskColumns(kJobAttrFromPrn, EveryJobColumn());
    SetClassSInt32List(one, kJobAttrFromPrn, "JobHandle", {static_cast<int32_t>(job)});
    KRV_TICKET calibration = AskColumns(kCalibration, EveryCalibrationColumn());
    KRV_TICKET count = AskColumns(kJobList, {{"JobHandleCount", kUnknownCodeSInt32}});
    ASSERT_EQ(GetInfoOnce(handle, list), 0);
    ASSERT_EQ(GetInfoOnce(handle, calibration), 0);
    // Every run starts and ends with an empty cache and no calibration list: listings that fail empty
    // both, twice, so that they are emptied also when the failing allocation is the first one's.
    const auto empty = [&] {
        device.on(Op::ListObjects2).status(7).always();
        for (int i = 0; i < 2; ++i) {
            GetInfoOnce(handle, count);
            GetInfoOnce(handle, calibration);
        }
        device.faults().clear();
    };
    empty();
    for (KRV_TICKET request : {list, one, calibration}) {
        const char* key = request == list ? kJobList : request == one ? kJobAttrFromPrn : kCalibration;
        const char* countKey = request == calibration ? "CalibrationHandleCount" : "JobHandleCount";
        const int32_t full = request == one ? 1 : 2;
        std::set<KRV_STATUS> seen;
        const auto run = [&] {
            int32_t rows = full;
            KRV_TICKET answer = nullptr;
            if (KRV_TicketCreate(&answer) != 0) {
                return false;
            }
            const KRV_STATUS result = KRV_AdminGetInfo(handle, request, answer);
            // The checks and the emptying run with no failure to come.
            platform::HeapFailOff();
            EXPECT_TRUE(Allowed(result)) << result;
            // Nothing, or a whole list: never a column short of a row. (A batch the wrapper could not
            // convert is skipped by the request layer, as a device's skipped object is.)
            if (!HoldsNoItem(answer) && request != one) {
                const int32_t listed = AnswerClassSInt32(answer, key, countKey).value_or(-1);
                EXPECT_GE(listed, 1);
                EXPECT_LE(listed, rows);
                rows = listed;
                const auto handles =
                    AnswerClassSInt32List(answer, key, request == calibration ? "CalibrationHandle" : "JobHandle");
                EXPECT_EQ(handles ? handles->size() : 0u, static_cast<size_t>(rows)) << key << " " << result;
            }
            seen.insert(result);
            KRV_TicketDispose(answer);
            empty();
            return result == 0;
        };
        // The heap, then the client's arenas.
        WalkAllocationFailures(run, FailedRuns::kMaySucceed);
        for (unsigned n = 1; n < 12; ++n) {
            net().failAlloc(n);
            run();
            net().failAlloc(0);
        }
        EXPECT_TRUE(seen.count(-108) || seen.count(-32759)) << key;
    }
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

}  // namespace
