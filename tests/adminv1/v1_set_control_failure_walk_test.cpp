// Allocation failures walked through one SetInfo and one ControlInfo of every key of a version-1 device:
// each failing run answers -108 or 15851 (or the wrapper's out-of-memory, or an outcome of -108 in the
// answer), and nothing is left behind.
#include <gtest/gtest.h>

#include <set>

#include "AdminSessionFixture.h"
#include "FailureWalk.h"

namespace {

constexpr const char* kOutcome = "Quellan.ReultListOfControl";

class V1SetControlFailureTest : public AdminSessionTest {
protected:
    KRV_HANDLE Prepare() {
        devsim::DeviceBuilder builder = devsim::profileV1();
        builder.user(42, 1234)
            .attr(601, 2132,
                  devsim::V::rec({devsim::V::u8(1), devsim::V::text(0, "Head"), devsim::V::u8(1),
                                  devsim::V::bytes(std::string("\x01\x07\x08", 3))}));
        device_ = &net().add(builder);
        return OpenPrinter(kIpPrinter);
    }
    // One call with a fresh answer: its result, and the outcome the answer holds (if any).
    template <class Call>
    KRV_STATUS Once(Call&& call, std::optional<std::vector<int32_t>>* outcome) {
        KRV_TICKET answer = nullptr;
        const KRV_STATUS created = KRV_TicketCreate(&answer);
        if (created != 0) {
            return created;
        }
        const KRV_STATUS result = call(answer);
        if (outcome) {
            *outcome = AnswerSInt32List(answer, kOutcome);
        }
        KRV_TicketDispose(answer);
        return result;
    }
    static bool OutOfMemory(KRV_STATUS result) {
        // 10554: the answer ticket itself could not be made; -32759: the wrapper's own out-of-memory.
        return result == -108 || result == 15851 || result == 10554 || result == -32759;
    }

    devsim::Device* device_ = nullptr;
};

TEST_F(V1SetControlFailureTest, SetInfoOfEveryKeyWithoutMemory) {
    const KRV_HANDLE handle = Prepare();
    ASSERT_NE(handle, 0u);
    KRV_TICKET request = NewTicket();
    for (const char* key : {"Quellan.ManagerName", "Quellan.ManagerTelephoneNumber", "Quellan.ManagerComments",
                            "Quellan.DeviceName", "Quellan.DeviceMaker", "Quellan.DeviceLocations"}) {
        SetText(request, key, "text");
    }
    for (const char* key : {"Quellan.BlackCalibration", "Quellan.CyanCalibration", "Quellan.MagentaCalibration",
                            "Quellan.YellowCalibration", "Quellan.LightCyanCalibration",
                            "Quellan.LightMagentaCalibration"}) {
        SetSInt32(request, key, 3);
    }
    SetSInt32List(request, "Quellan.PrintAdjustment", {1, 2});
    SetSInt32List(request, "Quellan.ZKEDetailMedia", {3});
    SetSInt32List(request, "Quellan.PaperAmount", {1, 2});
    const auto setInfo = [&](KRV_TICKET answer) { return KRV_AdminSetInfo(handle, request, answer); };
    ASSERT_EQ(Once(setInfo, nullptr), 0);
    std::set<KRV_STATUS> seen;
    const uint64_t allocations = WalkAllocationFailures([&] {
        const KRV_STATUS result = Once(setInfo, nullptr);
        EXPECT_TRUE(result == 0 || OutOfMemory(result)) << result;
        seen.insert(result);
        return result == 0;
    }, FailedRuns::kMaySucceed);
    EXPECT_GE(allocations, 15u) << "a key string for every key at least";
    EXPECT_TRUE(seen.count(-108));
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1SetControlFailureTest, ControlInfoOfEveryKeyWithoutMemory) {
    const KRV_HANDLE handle = Prepare();
    ASSERT_NE(handle, 0u);
    const uint32_t job = device_->addJob({});
    KRV_TICKET request = NewTicket();
    SetSInt32(request, "Quellan.CancelJob", 0x7777);
    SetSInt32(request, "Quellan.Delete", 0x7778);
    SetSInt32(request, "Quellan.PauseJob", static_cast<int32_t>(job));
    SetSInt32(request, "Quellan.ResumeJob", static_cast<int32_t>(job));
    SetSInt32(request, "Quellan.StoreJobPrint", 5);
    SetText(request, "Quellan.CheckUserID", "42");
    SetText(request, "Quellan.CheckUserPassword", "1234");
    SetSInt32(request, "Quellan.PrinterDisable", 1);
    SetSInt32(request, "Quellan.PrinterEnable", 1);
    SetSInt32(request, "Quellan.HeadCleaningNumber", 3);
    SetSInt32(request, "Quellan.TestPrint", 1);
    SetSInt32(request, "Quellan.DeviceReset", 1);
    const auto controlInfo = [&](KRV_TICKET answer) { return KRV_AdminControlInfo(handle, request, answer); };
    std::optional<std::vector<int32_t>> outcome;
    ASSERT_EQ(Once(controlInfo, &outcome), 0);
    ASSERT_EQ(outcome, std::vector<int32_t>{0});
    std::set<KRV_STATUS> seen;
    WalkAllocationFailures([&] {
        const KRV_STATUS result = Once(controlInfo, &outcome);
        EXPECT_TRUE(result == 0 || OutOfMemory(result)) << result;
        seen.insert(result);
        // A run that ended well answered the last outcome: Reset's 0, or -108 where an operation's own
        // block could not be had and the dispatch went on to the end. (The test's own reading of the
        // answer runs under the failure too, and may find nothing.)
        if (result == 0 && outcome) {
            EXPECT_TRUE(outcome == std::vector<int32_t>{0} || outcome == std::vector<int32_t>{-108});
        }
        return result == 0 && outcome == std::vector<int32_t>{0};
    }, FailedRuns::kMaySucceed);
    EXPECT_TRUE(seen.count(-108));
    EXPECT_TRUE(device_->state().online());
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

}  // namespace
