// Version-2 keys answered by device methods and ListEx, through the exports: consumables, adjustments,
// disks, fonts, word lists and the affiliate's data, against what devsim's methods hold, and the
// answers a device that misbehaves gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FailureWalk.h"
#include "Xdmr2Fixture.h"
#include "platform/heap.h"
#include "plist/MemHandle.h"
#include "plist/Ticket.h"
#include "plugin_common/TicketKeys.h"

namespace {

using devsim::Op;

// Asks for keys through the KRV_ exports and compares the answer ticket with what the simulated
// device's methods hold. OpenV2 has to come first, because it sets the device that device() hands
// out and that tests give faulty answers. The log of device calls is shared by a whole test, so a
// test that checks which methods were asked clears it just before the request, as GetInfo does.
class Xdmr2MethodKeysTest : public Xdmr2Test {
protected:
    // The element names of the list and data answers are constant strings made once for the process:
    // made here, by one answer of each form, before any count.
    static void SetUpTestSuite() {
        // The base suite is set up first, before any ticket is made here.
        Xdmr2Test::SetUpTestSuite();
        ObjHeader* ticket = nullptr;
        if (TicketCreate(ObjDefaultAllocator(), nullptr, &ticket) != 0) {
            // Without a ticket the warming is skipped and no test fails here. The strings would
            // then be made during a test and could disturb its counts.
            return;
        }
        static constexpr uint8_t kBytes[] = {1, 2};
        // A Pascal text: the length 1, then the character.
        static constexpr uint8_t kText[] = {1, 'a'};
        const uint8_t* texts[] = {kText};
        const char* names[] = {"a"};
        const int32_t values[] = {1};
        const uint16_t words[] = {1};
        plugin::WriteData(ticket, plugin::kProtocolCreator, "Warm.Data", kBytes, sizeof(kBytes));
        plugin::WritePascalTextArray(ticket, plugin::kProtocolCreator, "Warm.Texts", texts, 1);
        plugin::WriteTextArray(ticket, nullptr, "Warm.Names", names, 1);
        plugin::WriteSInt32Array(ticket, "Warm.Values", values, 1);
        plugin::WriteWordDataArray(ticket, "Warm.Words", words, 1);
        // The ticket and its items go again. Only the strings made along the way stay, which is
        // what the later block counts need.
        TicketDispose(ticket);
    }
    KRV_HANDLE OpenV2() {
        device_ = &profileV2();
        return OpenPrinter(kV2Printer);
    }
    // Valid only after OpenV2, since the pointer is null until then.
    devsim::Device& device() { return *device_; }
    // The methods the device was asked, in order.
    static std::vector<uint16_t> Methods() {
        // Covers the calls logged since the log was last cleared, repeats included, so a second
        // ask of the same method shows as a second entry.
        std::vector<uint16_t> methods;
        for (const devsim::LoggedCall& call : log().filter([](const devsim::LoggedCall& c) {
                 return c.op == Op::ExecuteMethod;
             })) {
            methods.push_back(call.method);
        }
        return methods;
    }
    // One GetInfo of the keys: its status, the answer in *answer.
    KRV_STATUS GetInfo(KRV_HANDLE handle, const std::vector<AskedKey>& keys, KRV_TICKET* answer) {
        *answer = NewTicket();
        // Cleared right before the call, so Methods() afterwards lists what this request alone
        // caused. The answer ticket is new each time and carries no item over from an earlier
        // call.
        log().clear();
        return KRV_AdminGetInfo(handle, Ask(keys), *answer);
    }

private:
    devsim::Device* device_ = nullptr;
};

// Builds a method answer: a count byte, then that many 16-bit words, low byte first, with the
// values 0, 1, 2 and so on. Words(40) is 81 bytes long and its last word is 39.
std::vector<uint8_t> Words(uint8_t count) {
    std::vector<uint8_t> bytes{count};
    for (uint8_t i = 0; i < count; ++i) {
        bytes.insert(bytes.end(), {i, 0});
    }
    return bytes;
}

TEST_F(Xdmr2MethodKeysTest, EveryKeyIsAnsweredFromTheDevicesMethods) {
    const KRV_HANDLE handle = OpenV2();
    ASSERT_NE(handle, 0u);
    KRV_TICKET answer = NewTicket();
    ASSERT_EQ(KRV_AdminGetInfo(handle,
                               Ask({{"Quellan.BlackRank", kUnknownCodeSInt32},
                                    {"Quellan.YellowRank", kUnknownCodeSInt32},
                                    {"Quellan.LightCyanRank", kUnknownCodeSInt32},
                                    {"Quellan.VioletRank", kUnknownCodeSInt32},
                                    {"Quellan.InkTankMaxAmount", kUnknownCodeSInt32List},
                                    {"Quellan.PaperAmount", kUnknownCodeSInt32List},
                                    {"Quellan.BlackCalibration", kUnknownCodeSInt32},
                                    {"Quellan.PrintAdjustment", kUnknownCodeSInt32List},
                                    {"Quellan.ZKEDetailMedia", kUnknownCodeSInt32List},
                                    {"Quellan.PartsLevel", kUnknownCodeSInt32List},
                                    {"Quellan.PrinterFontListForKVRD", kUnknownCodeTextList},
                                    {"Quellan.StatusPrintStrings", kUnknownCodeTextList},
                                    {"Quellan.StatusPrintStringsUser", kUnknownCodeTextList},
                                    {"Quellan.MediaEditorHeadInfo", kUnknownCodeData},
                                    {"Quellan.ZentaiChoseiData", kUnknownCodeDataList}}),
                               answer),
              0);
    // The ranks come big-endian from the device and are sign-extended; light cyan is not among them.
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.BlackRank"), 11);
    // The negative rank is what proves the sign extension. Widened without its sign, the value
    // would come out as a large positive number.
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.YellowRank"), -2);
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.VioletRank"), 16);
    // The key was asked, yet the call above still returned 0: a value the device lacks leaves its
    // key out and does not fail the others.
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.LightCyanRank"), std::nullopt);
    EXPECT_EQ(AnswerSInt32List(answer, "Quellan.InkTankMaxAmount"), (std::vector<int32_t>{1, 700, 7, 350}));
    // The middle value is 131572 and needs more than 16 bits. Keeping only the low half would give
    // 500.
    EXPECT_EQ(AnswerSInt32List(answer, "Quellan.PaperAmount"), (std::vector<int32_t>{5000, 2 * 65536 + 500, 1}));
    // Black asked alone: every colour the device holds is answered.
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.BlackCalibration"), 40);
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.CyanCalibration"), 10);
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.MagentaCalibration"), 20);
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.YellowCalibration"), 30);
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.LightCyanCalibration"), std::nullopt);
    EXPECT_EQ(AnswerSInt32List(answer, "Quellan.PrintAdjustment"), (std::vector<int32_t>{3, 1, 4}));
    EXPECT_EQ(AnswerSInt32List(answer, "Quellan.ZKEDetailMedia"), (std::vector<int32_t>{2, 7}));
    // 70000 is also beyond 16 bits, so a level cut to a word would show up as 4464.
    EXPECT_EQ(AnswerSInt32List(answer, "Quellan.PartsLevel"), (std::vector<int32_t>{70000, 3, 4}));
    // Two font pages; "Mincho-Bold" is not one the key names.
    EXPECT_EQ(AnswerTextList(answer, "Quellan.PrinterFontListForKVRD"),
              (std::vector<std::string>{"Mincho-Medium", "Gothic-Medium", "RoundGothic-Light", "Kaisho-Medium"}));
    EXPECT_EQ(AnswerTextList(answer, "Quellan.StatusPrintStrings"),
              (std::vector<std::string>{"Status page", "Status page 2"}));
    EXPECT_EQ(AnswerTextList(answer, "Quellan.StatusPrintStringsUser"),
              (std::vector<std::string>{"User page", "User page 2"}));
    EXPECT_EQ(AnswerData(answer, "Quellan.MediaEditorHeadInfo"), std::string(40, '\x5A'));
    EXPECT_NE(DescribeTicket(answer).find("Hovrin.protocol"), std::string::npos);
    const std::string described = DescribeTicket(answer);
    // Only the presence of the data list is checked here, by its name in the ticket's description,
    // not its bytes.
    EXPECT_NE(described.find("ZentaiChoseiData"), std::string::npos) << described;
    const std::vector<uint16_t> methods = Methods();
    // One call for each of the two font pages. The other methods are not counted, as the request
    // mixes many keys.
    EXPECT_EQ(std::count(methods.begin(), methods.end(), uint16_t{148}), 2);
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(Xdmr2MethodKeysTest, CalibrationInformationKeepsTheRequestsOtherEntries) {
    const KRV_HANDLE handle = OpenV2();
    ASSERT_NE(handle, 0u);
    static constexpr char kClass[] = "Quellan.CalibrationInfo";
    KRV_TICKET request = NewTicket();
    // The key is a class with entries of its own. This one has nothing to do with calibration and
    // has to come through into the answer beside the entries the device fills in.
    SetClassText(request, kClass, "Quellan.Other", "kept");
    KRV_TICKET answer = NewTicket();
    ASSERT_EQ(KRV_AdminGetInfo(handle, request, answer), 0);
    EXPECT_EQ(AnswerClassText(answer, kClass, "Quellan.Other"), "kept");
    EXPECT_EQ(AnswerClassSInt32(answer, kClass, "Quellan.CalibrationInfoMode"), 2);
    // The count matches the length of every list below: element 0 of each belongs to the first
    // calibration, element 1 to the second.
    EXPECT_EQ(AnswerClassSInt32(answer, kClass, "Quellan.CalibrationInfoCount"), 2);
    EXPECT_EQ(AnswerClassSInt32List(answer, kClass, "Quellan.CalibrationInfoListID"), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kClass, "Quellan.CalibrationInfoType"), (std::vector<int32_t>{3, 4}));
    // The two bytes of each value differ, so a wrong byte order would show: 0x0102 would turn into
    // 0x0201.
    EXPECT_EQ(AnswerClassSInt32List(answer, kClass, "Quellan.CalibrationInfoMediumTypeEx"),
              (std::vector<int32_t>{0x0102, 0x0304}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kClass, "Quellan.CalibrationInfoCalibrated"),
              (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kClass, "Quellan.CalibrationInfoModeEx"), (std::vector<int32_t>{5, 6}));
    // The dates as they came from the device (not turned into local time), as SYSTEMTIME fields.
    const std::string described = DescribeTicket(answer);
    EXPECT_NE(described.find("CalibrationInfoDateTimes"), std::string::npos) << described;
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(Xdmr2MethodKeysTest, TheDiskKeysAnswerTheirStatusAndValue) {
    const KRV_HANDLE handle = OpenV2();
    ASSERT_NE(handle, 0u);
    struct Case {
        const char* key;
        int32_t value;
    };
    // The format starts a progress of 0 that the next ask reports at 50; the quick format answers the
    // request's byte.
    const Case cases[] = {
        {"Quellan.CheckDisk", 1},
        {"Quellan.NormalFormat", 0},
        {"Quellan.NormalFormatProgress", 0},
        {"Quellan.NormalFormatProgress", 50},
        {"Quellan.QuickFormat", 6},
    };
    // The order of the cases matters. The device remembers the format started by the second case,
    // and the same progress key then gives 0 on the first ask and 50 on the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        KRV_TICKET request = Ask({});
        // The value 6 is put in the request for every key, but only the quick format hands it
        // back. The others answer with what the device reports.
        SetSInt32(request, c.key, 6);
        KRV_TICKET answer = NewTicket();
        ASSERT_EQ(KRV_AdminGetInfo(handle, request, answer), 0);
        EXPECT_EQ(AnswerSInt32(answer, c.key), c.value);
        // The outcome of the operation travels in a list under a key of its own, apart from the
        // value, and is 0 for each of these cases.
        EXPECT_EQ(AnswerSInt32List(answer, "Quellan.ReultListOfControl"), std::vector<int32_t>{0});
    }
    // A progress the device refuses with a benign 7: progress 200, status 0.
    device().on(Op::ExecuteMethod).method(16398).status(7);
    KRV_TICKET answer = NewTicket();
    ASSERT_EQ(KRV_AdminGetInfo(handle, Ask({{"Quellan.NormalFormatProgress", kUnknownCodeSInt32}}), answer), 0);
    // The device's 7 does not reach the caller as a status: the call returns 0 and the result list
    // holds 0. Only the 200, which differs from the 0 and 50 seen above, tells the refusal apart.
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.NormalFormatProgress"), 200);
    EXPECT_EQ(AnswerSInt32List(answer, "Quellan.ReultListOfControl"), std::vector<int32_t>{0});
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(Xdmr2MethodKeysTest, DevicesThatReportMoreOrLessThanTheyHold) {
    const KRV_HANDLE handle = OpenV2();
    ASSERT_NE(handle, 0u);
    KRV_TICKET answer = nullptr;
    // 40 adjustment values do not fit the first room of 32: asked again, 40 answered.
    device().on(Op::ExecuteMethod).method(16389).times(2).answer(Words(40));
    ASSERT_EQ(GetInfo(handle, {{"Quellan.PrintAdjustment", kUnknownCodeSInt32List}}, &answer), 0);
    // The getter writes no value when the count exceeds the room, but it does report the count.
    // The key therefore asks once more with room for 40, which makes two calls of the same method.
    EXPECT_EQ(Methods(), (std::vector<uint16_t>{16389, 16389}));
    const auto forty = AnswerSInt32List(answer, "Quellan.PrintAdjustment");
    // Has to stop the test on failure, because the next lines look into the optional.
    ASSERT_TRUE(forty.has_value());
    EXPECT_EQ(forty->size(), 40u);
    EXPECT_EQ(forty->back(), 39);
    // Asked again with room for 40, the device reports 50: the key is left out.
    device().on(Op::ExecuteMethod).method(16389).times(1).answer(Words(40));
    // Two answers of one use each, taken in turn: 40 for the first ask, 50 for the second. The
    // count has outgrown the room again, and the key is dropped instead of answered in part.
    device().on(Op::ExecuteMethod).method(16389).times(1).answer(Words(50));
    ASSERT_EQ(GetInfo(handle, {{"Quellan.PrintAdjustment", kUnknownCodeSInt32List}}, &answer), 0);
    EXPECT_EQ(AnswerSInt32List(answer, "Quellan.PrintAdjustment"), std::nullopt);

    // Counts past the answer's bytes: keys left out, nothing read past them.
    struct Short {
        const char* key;
        UnknownTypeCode code;
        uint16_t method;
        std::vector<uint8_t> bytes;
    };
    // Each answer promises more than it carries. The print adjustment says 3 words and holds one,
    // and the font page gives a text length of 40 with a single letter behind it. Trusting such a
    // number would mean reading beyond the buffer.
    const Short shorts[] = {
        {"Quellan.BlackRank", kUnknownCodeSInt32, 16386, {5, 1, 0}},
        {"Quellan.InkTankMaxAmount", kUnknownCodeSInt32List, 16402, {2, 1, 0, 7}},
        {"Quellan.PrintAdjustment", kUnknownCodeSInt32List, 16389, {3, 1, 0}},
        {"Quellan.PaperAmount", kUnknownCodeSInt32List, 16391, {0, 0, 0, 1}},
        {"Quellan.PartsLevel", kUnknownCodeSInt32List, 16393, {1, 2, 3}},
        {"Quellan.ZentaiChoseiData", kUnknownCodeDataList, 16405, {0, 9, 0, 1}},
        {"Quellan.PrinterFontListForKVRD", kUnknownCodeTextList, 148, {0, 0, 0, 3, 0, 0, 0, 40, 'K'}},
    };
    for (const Short& c : shorts) {
        SCOPED_TRACE(c.key);
        device().on(Op::ExecuteMethod).method(c.method).answer(c.bytes);
        const KRV_STATUS status = GetInfo(handle, {{c.key, c.code}}, &answer);
        // Either status will do. What matters is the answer ticket, which may not hold a value
        // made from bytes the device never sent.
        EXPECT_TRUE(status == 0 || status == 0x8009) << status;
        if (c.method == 148) {
            // The font list still answers its base names.
            EXPECT_EQ(AnswerTextList(answer, c.key), (std::vector<std::string>{"Mincho-Medium", "Gothic-Medium"}));
        } else {
            EXPECT_TRUE(HoldsNoItem(answer)) << DescribeTicket(answer);
        }
    }
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(Xdmr2MethodKeysTest, ListingsThatNeverEndAndKeysThatAreNotAsked) {
    const KRV_HANDLE handle = OpenV2();
    ASSERT_NE(handle, 0u);
    KRV_TICKET answer = nullptr;
    // A font page that repeats its continuation ends the listing: the names found so far are answered.
    const std::vector<uint8_t> page{1,   0,   0,   1,   0,   0,   0,   13,  'K', 'a', 'i',
                                    's', 'h', 'o', '-', 'M', 'e', 'd', 'i', 'u', 'm'};
    // The same page is given for every ask, so the device itself never ends the listing. The stop
    // has to come from the key's own code.
    device().on(Op::ExecuteMethod).method(148).always().answer(page);
    ASSERT_EQ(GetInfo(handle, {{"Quellan.PrinterFontListForKVRD", kUnknownCodeTextList}}, &answer), 0);
    // Two calls: the first page, then the repeat that ends the listing. The name on the page was
    // received twice and is answered once.
    EXPECT_EQ(Methods(), (std::vector<uint16_t>{148, 148}));
    EXPECT_EQ(AnswerTextList(answer, "Quellan.PrinterFontListForKVRD"),
              (std::vector<std::string>{"Mincho-Medium", "Gothic-Medium", "Kaisho-Medium"}));
    // An answer set with always() does not run out, so it is removed before the other keys are
    // tried.
    device().faults().clear();

    // TargetCharacter needs both medium types: without the second nothing is asked.
    KRV_TICKET request = Ask({{"Quellan.TargetCharacter", kUnknownCodeDataList}});
    SetSInt32(request, "Quellan.TargetCharacterMediumType", 2);
    answer = NewTicket();
    log().clear();
    ASSERT_EQ(KRV_AdminGetInfo(handle, request, answer), 0);
    // The missing medium type is noticed before the device is involved, and the request still
    // returns 0 with an empty answer.
    EXPECT_TRUE(Methods().empty());
    EXPECT_TRUE(HoldsNoItem(answer));
    // The same request, now complete. The answer ticket can be used again because the first try
    // put nothing in it.
    SetSInt32(request, "Quellan.TargetCharacterMediumTypeEx", 0x0102);
    log().clear();
    ASSERT_EQ(KRV_AdminGetInfo(handle, request, answer), 0);
    EXPECT_EQ(Methods(), std::vector<uint16_t>{16406});
    EXPECT_NE(DescribeTicket(answer).find("TargetCharacter"), std::string::npos);

    // ListEx: the device's 12 ends the print strings with 15834.
    device().on(Op::ListEx).status(12);
    // Unlike a short method answer, which only leaves its key out, an error from ListEx becomes
    // the result of the whole call.
    EXPECT_EQ(GetInfo(handle, {{"Quellan.JobLogStrings", kUnknownCodeTextList}}, &answer), 15834);
    // A listing that failed must not stay open at the device.
    EXPECT_EQ(device().openListings(), 0u);
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(Xdmr2MethodKeysTest, EveryMethodKeyWithoutMemory) {
    const KRV_HANDLE handle = OpenV2();
    ASSERT_NE(handle, 0u);
    // One request with nearly every kind of method key, so a single walk over the allocations
    // passes through the code of all of them.
    KRV_TICKET request = Ask({{"Quellan.BlackRank", kUnknownCodeSInt32},
                              {"Quellan.InkTankMaxAmount", kUnknownCodeSInt32List},
                              {"Quellan.PaperAmount", kUnknownCodeSInt32List},
                              {"Quellan.BlackCalibration", kUnknownCodeSInt32},
                              {"Quellan.PrintAdjustment", kUnknownCodeSInt32List},
                              {"Quellan.ZKEDetailMedia", kUnknownCodeSInt32List},
                              {"Quellan.PartsLevel", kUnknownCodeSInt32List},
                              {"Quellan.CheckDisk", kUnknownCodeSInt32},
                              {"Quellan.NormalFormatProgress", kUnknownCodeSInt32},
                              {"Quellan.PrinterFontListForKVRD", kUnknownCodeTextList},
                              {"Quellan.StatusPrintStrings", kUnknownCodeTextList},
                              {"Quellan.MediaEditorInfo", kUnknownCodeData},
                              {"Quellan.ZentaiChoseiData", kUnknownCodeDataList}});
    // Added as a value because the quick format works with the number in the request.
    SetSInt32(request, "Quellan.QuickFormat", 1);
    SetClassText(request, "Quellan.CalibrationInfo", "Quellan.Other", "kept");
    const auto once = [&] { return GetInfoOnce(handle, request); };
    const devsim::Counters oneBinding = OneBinding();
    // One run with memory available, to show that the request succeeds by itself. A failure seen
    // in the walk then comes from the missing memory.
    EXPECT_EQ(once(), 0);
    const uint64_t allocations = WalkAllocationFailures(
        [&] {
            const KRV_STATUS result = once();
            // 10554: the answer ticket itself could not be made; -32759: the wrapper's own out-of-memory.
            EXPECT_TRUE(result == 0 || result == -108 || result == 15851 || result == 10554 || result == -32759)
                << result;
            // Checked after every run, failed or not: the client's counters have to return to
            // those of one bound session, so each answer taken from the device was given back.
            EXPECT_EQ(net().counters(), oneBinding) << "the client holds no answer";
            // A run with a failed allocation can still end in 0, when the loss only costs a key.
            // The walk is told so by kMaySucceed and may not take a 0 as proof that nothing
            // failed.
            return result == 0;
        },
        FailedRuns::kMaySucceed);
    EXPECT_GE(allocations, 14u) << "an answer item for every key at least";

    // Taken with the session open and no answer held, so it is the level each round below has to
    // return to.
    const int64_t blocks = platform::HeapLiveBlocks();
    for (unsigned n = 1; n <= 20; ++n) {
        SCOPED_TRACE("client allocation " + std::to_string(n) + " fails");
        // This fails the nth allocation inside the simulated client, not in the heap of the walk
        // above.
        net().failAlloc(n);
        const KRV_STATUS result = once();
        // Switched off before anything is checked, so the failure cannot spill into later calls.
        net().failAlloc(0);
        // A 0 is expected as well, for instance when n is beyond the number of allocations the
        // request makes.
        EXPECT_TRUE(result == 0 || result == -32759) << result;
        EXPECT_EQ(net().counters(), oneBinding);
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
    }
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

}  // namespace
