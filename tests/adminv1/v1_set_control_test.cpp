// Version-1 SetInfo and ControlInfo as a host calls them: settings written and read back, refusals of
// the device, job and printer control with the outcome the answer carries, the user check with and
// without a card unit, head cleaning filtered by the colour mask, and values of the wrong kind.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "AdminSessionFixture.h"

namespace {

using devsim::Op;
namespace V = devsim::V;
namespace methods = devsim::methods;

constexpr const char* kOutcome = "Quellan.ReultListOfControl";
constexpr uint32_t kUser = 42;
constexpr uint32_t kPassword = 1234;
constexpr uint32_t kCardUser = 7;
constexpr uint32_t kCardPassword = 555;

// The head-cleaning information {number, text, value, codes}: black, cyan, magenta, yellow, light cyan,
// light magenta and matt black (21, which no mask names).
devsim::Value HeadCleaning(std::string codes) {
    return V::rec({V::u8(1), V::text(0, "Head"), V::u8(1), V::bytes(codes)});
}
const std::string kSevenColours = std::string("\x01\x07\x08\x09\x0c\x0d\x15", 7);

// profileV1 with two users (one of them a card user), the card-user method and the head-cleaning
// information.
devsim::DeviceBuilder ControlledV1() {
    devsim::DeviceBuilder builder = devsim::profileV1();
    builder.user(kUser, kPassword)
        .user(kCardUser, kCardPassword, true)
        .method(101, 14849, methods::cardUsers({{"00000123", kCardUser}}))
        .attr(601, 2132, HeadCleaning(kSevenColours));
    return builder;
}

class V1SetControlTest : public AdminSessionTest {
protected:
    KRV_HANDLE OpenV1(devsim::DeviceBuilder builder = ControlledV1()) {
        device_ = &net().add(std::move(builder));
        const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
        log().clear();
        return handle;
    }
    KRV_STATUS SetInfo(KRV_HANDLE handle, KRV_TICKET request, KRV_TICKET* answer) {
        *answer = NewTicket();
        log().clear();
        return KRV_AdminSetInfo(handle, request, *answer);
    }
    KRV_STATUS ControlInfo(KRV_HANDLE handle, KRV_TICKET request, KRV_TICKET* answer) {
        *answer = NewTicket();
        log().clear();
        return KRV_AdminControlInfo(handle, request, *answer);
    }
    // GetInfo of text keys asked with "UNKNOWN".
    KRV_TICKET Read(KRV_HANDLE handle, std::initializer_list<const char*> keys) {
        KRV_TICKET answer = NewTicket();
        EXPECT_EQ(KRV_AdminGetInfo(handle, Request(keys), answer), 0);
        return answer;
    }
    static std::vector<devsim::LoggedCall> Calls(Op op) {
        return log().filter([op](const devsim::LoggedCall& call) { return call.op == op; });
    }
    // The device requests of the last call, the endpoint queries left out.
    static std::vector<Op> Ops() {
        std::vector<Op> ops;
        for (const devsim::LoggedCall& call : log().entries()) {
            if (call.op != Op::GetEPAddress) {
                ops.push_back(call.op);
            }
        }
        return ops;
    }
    static std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

    devsim::Device* device_ = nullptr;
};

TEST_F(V1SetControlTest, TheSixTextsAreWrittenWithCode3AndReadBack) {
    const KRV_HANDLE handle = OpenV1();
    const std::vector<std::pair<const char*, std::string>> texts = {
        {"Quellan.ManagerName", "Ann"},        {"Quellan.ManagerTelephoneNumber", "555-0100"},
        {"Quellan.ManagerComments", "ok"},     {"Quellan.DeviceName", "Lobby"},
        {"Quellan.DeviceMaker", "Maker"},      {"Quellan.DeviceLocations", "Floor 2"},
    };
    KRV_TICKET request = NewTicket();
    for (const auto& [key, text] : texts) {
        SetText(request, key, text.c_str());
    }
    KRV_TICKET answer = nullptr;
    ASSERT_EQ(SetInfo(handle, request, &answer), 0);
    EXPECT_TRUE(HoldsNoItem(answer));
    const std::vector<devsim::LoggedCall> sets = Calls(Op::Set);
    ASSERT_EQ(sets.size(), 6u);
    const uint16_t attributes[] = {1017, 1018, 1019, 1035, 1073, 1039};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(sets[i].attributes, std::vector<uint16_t>{attributes[i]});
        EXPECT_EQ(sets[i].bytes, Bytes(texts[i].second));
        EXPECT_EQ(device_->attribute(101, attributes[i])->code, 3);
    }
    const KRV_TICKET read = Read(handle, {"Quellan.ManagerName", "Quellan.ManagerTelephoneNumber",
                                          "Quellan.ManagerComments", "Quellan.DeviceName", "Quellan.DeviceMaker",
                                          "Quellan.DeviceLocations"});
    for (const auto& [key, text] : texts) {
        EXPECT_EQ(AnswerText(read, key), text) << key;
    }
}

TEST_F(V1SetControlTest, ARefusedTextEndsItsHandler) {
    struct Case {
        const char* what;
        uint16_t refusal;
        KRV_STATUS result;
        std::vector<uint16_t> sent;
    };
    const Case cases[] = {
        // 12 reaches the host as 15834 and ends SetInfo: the third manager text and the device texts
        // are not sent.
        {"refused with 12", 12, 15834, {1017, 1018}},
        // A benign refusal ends the manager texts only; the device texts follow.
        {"refused with 9", 9, 0, {1017, 1018, 1035}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net().reset();
        const KRV_HANDLE handle = OpenV1();
        device_->on(Op::Set).nth(2).status(c.refusal);
        KRV_TICKET request = NewTicket();
        SetText(request, "Quellan.ManagerName", "a");
        SetText(request, "Quellan.ManagerTelephoneNumber", "b");
        SetText(request, "Quellan.ManagerComments", "c");
        SetText(request, "Quellan.DeviceName", "d");
        KRV_TICKET answer = nullptr;
        EXPECT_EQ(SetInfo(handle, request, &answer), c.result);
        std::vector<uint16_t> sent;
        for (const devsim::LoggedCall& call : Calls(Op::Set)) {
            sent.push_back(call.attributes.at(0));
        }
        EXPECT_EQ(sent, c.sent);
        KRV_AdminClose(handle);
    }
}

TEST_F(V1SetControlTest, CalibrationAdjustmentsAndPaperAmountAreStoredAsSent) {
    const KRV_HANDLE handle = OpenV1();
    KRV_TICKET answer = nullptr;

    // Cyan alone: one 16388 carrying {1 entry, colour 7, 99}, in the device's byte order.
    KRV_TICKET cyan = NewTicket();
    SetSInt32(cyan, "Quellan.CyanCalibration", 99);
    ASSERT_EQ(SetInfo(handle, cyan, &answer), 0);
    ASSERT_EQ(Calls(Op::ExecuteMethod).size(), 1u);
    EXPECT_EQ(Calls(Op::ExecuteMethod)[0].method, 16388);
    EXPECT_EQ(Calls(Op::ExecuteMethod)[0].bytes, (std::vector<uint8_t>{1, 7, 0, 99}));
    KRV_TICKET read = Read(handle, {"Quellan.BlackCalibration"});
    EXPECT_EQ(AnswerSInt32(read, "Quellan.CyanCalibration"), 99);
    EXPECT_EQ(AnswerSInt32(read, "Quellan.BlackCalibration"), 40);

    KRV_TICKET adjust = NewTicket();
    SetSInt32List(adjust, "Quellan.PrintAdjustment", {5, 0x10006, 7});
    ASSERT_EQ(SetInfo(handle, adjust, &answer), 0);
    EXPECT_EQ(Calls(Op::ExecuteMethod).at(0).bytes, (std::vector<uint8_t>{3, 5, 0, 6, 0, 7, 0}));
    KRV_TICKET askAdjust = NewTicket();
    SetUnknown(askAdjust, "Quellan.PrintAdjustment", kUnknownCodeSInt32List);
    read = NewTicket();
    ASSERT_EQ(KRV_AdminGetInfo(handle, askAdjust, read), 0);
    EXPECT_EQ(AnswerSInt32List(read, "Quellan.PrintAdjustment"), (std::vector<int32_t>{5, 6, 7}));

    // One element sends nothing; two send the first whole and the second split.
    KRV_TICKET one = NewTicket();
    SetSInt32List(one, "Quellan.PaperAmount", {100});
    ASSERT_EQ(SetInfo(handle, one, &answer), 0);
    EXPECT_TRUE(Ops().empty());
    KRV_TICKET two = NewTicket();
    SetSInt32List(two, "Quellan.PaperAmount", {0x01020304, 0x00050006});
    ASSERT_EQ(SetInfo(handle, two, &answer), 0);
    EXPECT_EQ(device_->state().stored(601, 16391), (std::vector<uint8_t>{1, 2, 3, 4, 0, 1, 0, 6, 1}));
    KRV_TICKET small = NewTicket();
    SetSInt32List(small, "Quellan.PaperAmount", {9, 0x0000FFFF});
    ASSERT_EQ(SetInfo(handle, small, &answer), 0);
    EXPECT_EQ(device_->state().stored(601, 16391), (std::vector<uint8_t>{0, 0, 0, 9, 0, 0, 0xFF, 0xFF, 1}));
}

TEST_F(V1SetControlTest, JobAndPrinterControlAnswerTheirOutcome) {
    const KRV_HANDLE handle = OpenV1();
    const uint32_t job = device_->addJob({});
    const uint32_t stored = device_->addStoredJob(0, {});
    struct Step {
        const char* key;
        int32_t value;
        KRV_STATUS result;
        std::vector<int32_t> outcome;
        std::vector<Op> ops;
    };
    const Step steps[] = {
        {"Quellan.CancelJob", 0x7777, 0, {8}, {Op::CancelJob}},
        {"Quellan.PauseJob", static_cast<int32_t>(job), 0, {0}, {Op::PauseJob}},
        {"Quellan.ResumeJob", static_cast<int32_t>(job), 0, {0}, {Op::ResumeJob}},
        {"Quellan.Delete", static_cast<int32_t>(stored), 0, {0}, {Op::Delete}},
        // The version-1 wrapper does not carry ExecuteFile: only the store options are read (once).
        {"Quellan.StoreJobPrint", 5, 0, {7}, {Op::ListAttributes}},
        {"Quellan.TestPrint", 2, 0, {0}, {Op::ExecuteMethod}},
        {"Quellan.DeviceReset", 3, 0, {0}, {Op::Reset}},
        {"Quellan.PrinterDisable", 0, 0, {0}, {Op::Disable}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        KRV_TICKET request = NewTicket();
        SetSInt32(request, step.key, step.value);
        KRV_TICKET answer = nullptr;
        EXPECT_EQ(ControlInfo(handle, request, &answer), step.result);
        EXPECT_EQ(AnswerSInt32List(answer, kOutcome), step.outcome);
        EXPECT_EQ(Ops(), step.ops);
        if (std::string(step.key) == "Quellan.PauseJob") {
            EXPECT_EQ(device_->state().jobState(job), devsim::kJobPaused);
        }
        if (std::string(step.key) == "Quellan.ResumeJob") {
            EXPECT_EQ(device_->state().jobState(job), devsim::kJobProcessing);
        }
    }
    EXPECT_FALSE(device_->state().jobState(stored).has_value());
    EXPECT_EQ(Calls(Op::Disable).size(), 1u);
    EXPECT_EQ(device_->state().lastReset(), 3);
    EXPECT_EQ(AnswerText(Read(handle, {"Quellan.PrinterOnline"}), "Quellan.PrinterOnline"), "false");
}

TEST_F(V1SetControlTest, TestPrintSendsItsByteAndAResetIsRecorded) {
    const KRV_HANDLE handle = OpenV1();
    KRV_TICKET request = NewTicket();
    SetSInt32(request, "Quellan.TestPrint", 0x102);
    SetSInt32(request, "Quellan.DeviceReset", 3);
    KRV_TICKET answer = nullptr;
    ASSERT_EQ(ControlInfo(handle, request, &answer), 0);
    const std::vector<devsim::LoggedCall> methods = Calls(Op::ExecuteMethod);
    ASSERT_EQ(methods.size(), 1u);
    EXPECT_EQ(methods[0].object, 601u);
    EXPECT_EQ(methods[0].method, 103);
    EXPECT_EQ(methods[0].bytes, std::vector<uint8_t>{2});
    EXPECT_EQ(device_->state().lastReset(), 3);
}

TEST_F(V1SetControlTest, ARefusedDisableEndsControlInfoAfterItsOutcome) {
    const KRV_HANDLE handle = OpenV1();
    device_->on(Op::Disable).status(20);
    KRV_TICKET request = NewTicket();
    SetSInt32(request, "Quellan.PrinterDisable", 1);
    SetSInt32(request, "Quellan.PrinterEnable", 1);
    KRV_TICKET answer = nullptr;
    EXPECT_EQ(ControlInfo(handle, request, &answer), KRV_ERR_COMMUNICATION);
    EXPECT_EQ(AnswerSInt32List(answer, kOutcome), std::vector<int32_t>{20});
    EXPECT_EQ(Ops(), std::vector<Op>{Op::Disable});
    EXPECT_TRUE(device_->state().online());

    // A benign refusal is answered and the dispatch goes on to Enable, whose outcome replaces it.
    device_->on(Op::Disable).status(7);
    EXPECT_EQ(ControlInfo(handle, request, &answer), 0);
    EXPECT_EQ(Ops(), (std::vector<Op>{Op::Disable, Op::Enable}));
    EXPECT_EQ(AnswerSInt32List(answer, kOutcome), std::vector<int32_t>{0});
}

TEST_F(V1SetControlTest, TheUserCheckWithAndWithoutACardUnit) {
    const KRV_HANDLE handle = OpenV1();
    struct Case {
        const char* what;
        const char* id;
        const char* password;
        std::optional<TriState> card;
        int32_t outcome;
        std::vector<Op> ops;
    };
    const std::string digits = std::to_string(kUser);
    const std::string password = std::to_string(kPassword);
    const std::string cardPassword = std::to_string(kCardPassword);
    const Case cases[] = {
        {"known user", digits.c_str(), password.c_str(), std::nullopt, 0, {Op::CheckUserPassword}},
        {"card unit false", digits.c_str(), password.c_str(), kTriFalse, 0, {Op::CheckUserPassword}},
        {"wrong password", digits.c_str(), "1", std::nullopt, 22, {Op::CheckUserPassword}},
        {"unknown user", "43", password.c_str(), std::nullopt, 22, {Op::CheckUserPassword}},
        {"not a digit", "4x2", password.c_str(), std::nullopt, 22, {}},
        {"empty id", "", password.c_str(), std::nullopt, 22, {}},
        {"eleven digits", "10000000042", password.c_str(), std::nullopt, 22, {}},
        {"past 32 bits", "4294967338", password.c_str(), std::nullopt, 22, {}},
        {"password not digits", digits.c_str(), "12a4", std::nullopt, 22, {}},
        {"empty password", digits.c_str(), "", std::nullopt, 22, {}},
        {"password past 32 bits", digits.c_str(), "4294968530", std::nullopt, 22, {}},
        {"card", "123", cardPassword.c_str(), kTriTrue, 0, {Op::ExecuteMethod, Op::CheckUserPassword}},
        {"card, wrong password", "123", "1", kTriTrue, 22, {Op::ExecuteMethod, Op::CheckUserPassword}},
        {"unknown card", "124", cardPassword.c_str(), kTriTrue, 22, {Op::ExecuteMethod}},
        {"card id past 8", "000000123", cardPassword.c_str(), kTriTrue, 22, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KRV_TICKET request = NewTicket();
        SetText(request, "Quellan.CheckUserID", c.id);
        SetText(request, "Quellan.CheckUserPassword", c.password);
        if (c.card) {
            SetText(request, "Quellan.CardUnitExist", *c.card == kTriTrue ? "true" : "false");
        }
        KRV_TICKET answer = nullptr;
        EXPECT_EQ(ControlInfo(handle, request, &answer), 0);
        EXPECT_EQ(AnswerSInt32List(answer, kOutcome), std::vector<int32_t>{c.outcome});
        EXPECT_EQ(Ops(), c.ops);
        if (c.card == kTriTrue && !c.ops.empty()) {
            // {10 zero bytes, the id padded to 8}; the user number the device gave is written back.
            std::vector<uint8_t> sent(10, 0);
            sent.push_back(8);
            for (char ch : std::string("00000123")) {
                sent.push_back(static_cast<uint8_t>(ch));
            }
            const std::vector<devsim::LoggedCall> method = Calls(Op::ExecuteMethod);
            EXPECT_EQ(method.at(0).method, 14849);
            EXPECT_EQ(method.at(0).object, 101u);
            if (c.outcome != 22 || c.ops.size() == 2) {
                EXPECT_EQ(method.at(0).bytes, sent);
            }
            if (c.ops.size() == 2) {
                EXPECT_EQ(AnswerText(answer, "Quellan.CheckUserID"), std::to_string(kCardUser));
                EXPECT_EQ(Calls(Op::CheckUserPassword).at(0).object, kCardUser);
            }
        }
    }
    // Without the password the handler is silent.
    KRV_TICKET lone = NewTicket();
    SetText(lone, "Quellan.CheckUserID", digits.c_str());
    KRV_TICKET answer = nullptr;
    EXPECT_EQ(ControlInfo(handle, lone, &answer), 0);
    EXPECT_TRUE(HoldsNoItem(answer));
    EXPECT_TRUE(Ops().empty());
}

TEST_F(V1SetControlTest, HeadCleaningKeepsTheColoursOfTheMask) {
    struct Case {
        const char* key;
        int32_t value;
        uint8_t kind;
        std::vector<uint8_t> codes;
    };
    const Case cases[] = {
        {"Quellan.HeadCleaningNumber", 3, 3, {1, 7, 8, 9, 12, 13}},
        {"Quellan.QLNHeadCleaningColorNormal", 5, 1, {1, 8}},
        {"Quellan.QLNHeadCleaningColorSpecial", 0x30, 2, {12, 13}},
        {"Quellan.QLNHeadCleaningColorNormal", 0x100, 1, {}},
    };
    const KRV_HANDLE handle = OpenV1();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        KRV_TICKET request = NewTicket();
        SetSInt32(request, c.key, c.value);
        KRV_TICKET answer = nullptr;
        EXPECT_EQ(ControlInfo(handle, request, &answer), 0);
        EXPECT_EQ(AnswerSInt32List(answer, kOutcome), std::vector<int32_t>{0});
        const std::vector<devsim::LoggedCall> methods = Calls(Op::ExecuteMethod);
        ASSERT_EQ(methods.size(), 1u);
        EXPECT_EQ(methods[0].method, 104);
        EXPECT_EQ(methods[0].cls, c.kind);
        EXPECT_EQ(methods[0].bytes, c.codes);
    }
}

TEST_F(V1SetControlTest, HeadCleaningInformationThatCannotBeReadSendsNothing) {
    // A device that answers it has no such attribute, and one whose information is not of its layout.
    for (bool malformed : {false, true}) {
        SCOPED_TRACE(malformed ? "malformed" : "absent");
        net().reset();
        devsim::DeviceBuilder builder = ControlledV1();
        if (malformed) {
            builder.attr(601, 2132, devsim::Bad::list(2, V::u8(1)));
        }
        const KRV_HANDLE handle = OpenV1(builder);
        if (!malformed) {
            device_->on(Op::ListAttributes).object(601).status(9);
        }
        KRV_TICKET request = NewTicket();
        SetSInt32(request, "Quellan.HeadCleaningNumber", 3);
        KRV_TICKET answer = nullptr;
        EXPECT_EQ(ControlInfo(handle, request, &answer), 0);
        EXPECT_TRUE(HoldsNoItem(answer));
        EXPECT_EQ(Ops(), std::vector<Op>{Op::ListAttributes});
        KRV_AdminClose(handle);
    }
}

TEST_F(V1SetControlTest, AValueOfAnotherKindEndsTheDispatch) {
    const KRV_HANDLE handle = OpenV1();
    KRV_TICKET request = NewTicket();
    SetSInt32List(request, "Quellan.CancelJob", {1, 2});
    SetSInt32(request, "Quellan.TestPrint", 1);
    KRV_TICKET answer = nullptr;
    EXPECT_EQ(ControlInfo(handle, request, &answer), -9591);
    EXPECT_TRUE(Ops().empty());
    KRV_TICKET settings = NewTicket();
    SetSInt32List(settings, "Quellan.BlackCalibration", {1});
    EXPECT_EQ(SetInfo(handle, settings, &answer), -9591);
    EXPECT_TRUE(Ops().empty());
}

}  // namespace
