// Version-2 sessions as a host holds them: the fallback from the version-1 open, the status keys, the
// open's failures, the printer state's failure forms, and the plug-in's own entries.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "KRVSRVC/Status.h"
#include "Xdmr2Fixture.h"
#include "plist/Ticket.h"
#include "plist/TicketAnswers.h"
#include "plugin_v2/Xdmr2Entry.h"
#include "plist/ClassValues.h"
#include "plist/StringObject.h"
#include "platform/heap.h"
#include "siblings/krvtrn6/krvtrn6.h"

namespace {

using devsim::Op;

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST_F(Xdmr2Test, TheVersionOneOpenFallsBackAndEveryStatusKeyIsAnswered) {
    profileV2();
    for (const char* printer : {kV2Printer, kV2UsbPrinter}) {
        SCOPED_TRACE(printer);
        const PrinterAddress* address = Address(printer);
        log().clear();
        KRV_HANDLE handle = 0;
        ASSERT_EQ(Open(address, &handle), 0);
        EXPECT_EQ(log().ops(), (std::vector<Op>{Op::Bind, Op::Echo, Op::Echo, Op::Unbind, Op::Bind, Op::Echo, Op::Echo,
                                                Op::Get2, Op::Get2}));
        const auto gets = log().filter([](const devsim::LoggedCall& call) { return call.op == Op::Get2; });
        ASSERT_EQ(gets.size(), 2u);
        EXPECT_EQ(gets[0].handles, std::vector<uint32_t>{101});
        EXPECT_EQ(gets[0].attributes, std::vector<uint16_t>{1056});
        EXPECT_EQ(gets[1].handles, std::vector<uint32_t>{601});
        EXPECT_EQ(gets[1].attributes, std::vector<uint16_t>{282});

        log().clear();
        KRV_TICKET answer = NewTicket();
        EXPECT_EQ(KRV_AdminGetInfo(handle, Ask({{"Quellan.ProtocolName", kUnknownCodeText}}), answer), 0);
        EXPECT_EQ(AnswerText(answer, "Quellan.ProtocolName"), "XDMRv2.0");
        EXPECT_TRUE(log().ops().empty()) << "the protocol name asks nothing of the device";

        answer = NewTicket();
        EXPECT_EQ(KRV_AdminGetInfo(handle, Ask(StatusKeys()), answer), 0);
        EXPECT_EQ(AnswerText(answer, "Quellan.ComponentModel"), "SimPrinter-2");
        EXPECT_EQ(AnswerText(answer, "Quellan.ProtPluginName"), "Protocol_OpenXDMR");
        EXPECT_EQ(AnswerText(answer, "Quellan.PrinterOnline"), "true");
        EXPECT_EQ(AnswerSInt32(answer, "Quellan.PrinterDetailCode"), 2002);
        EXPECT_EQ(AnswerSInt32(answer, "Quellan.PrinterStateAndReason"), 196608) << "state 3, reason 0";
        EXPECT_EQ(AnswerText(answer, "Quellan.PrinterOnlineNotComm"), "true");
        EXPECT_EQ(AnswerSInt32(answer, "Quellan.PrinterDetailCodeNotComm"), 2002);
        EXPECT_EQ(AnswerSInt32List(answer, "Quellan.PrinterDetailCodeList"), (std::vector<int32_t>{1001, 2002}));
        EXPECT_EQ(AnswerSInt32(answer, "Quellan.PlexSupport"), 3);
        EXPECT_EQ(AnswerText(answer, "Quellan.SecuredSupport"), "true");
        EXPECT_EQ(AnswerText(answer, "Quellan.ManagementLevelSupport"), "true");
        EXPECT_EQ(AnswerSInt32(answer, "Quellan.BindingPrintSupport"), 3);

        answer = NewTicket();
        EXPECT_EQ(KRV_AdminGetInfo(handle, Request({"Other.Key"}), answer), 0);
        EXPECT_TRUE(HoldsNoItem(answer)) << "no key of the plug-in: an empty answer";
        EXPECT_EQ(KRV_AdminClose(handle), 0);
    }
}

TEST_F(Xdmr2Test, ModelNamesAreCutTo32AndAnEmptyOneIsUnknown) {
    struct Case {
        std::string model;
        std::string answered;
    };
    const Case cases[] = {
        {"", "UNKNOWN"},
        {std::string(40, 'M'), std::string(32, 'M')},
        {"SimPrinter-2", "SimPrinter-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answered);
        net().reset();
        net().add(devsim::profileV2().attr(101, 1056, devsim::V::text(0, c.model)));
        const KRV_HANDLE handle = OpenPrinter(kV2Printer);
        ASSERT_NE(handle, 0u);
        KRV_TICKET answer = NewTicket();
        EXPECT_EQ(KRV_AdminGetInfo(handle, Request({"Quellan.ComponentModel"}), answer), 0);
        EXPECT_EQ(AnswerText(answer, "Quellan.ComponentModel"), c.answered);
        EXPECT_EQ(AnswerText(answer, "Quellan.ProtPluginName"), "Protocol_OpenXDMR") << "written without being asked";
        EXPECT_EQ(KRV_AdminClose(handle), 0);
    }
}

TEST_F(Xdmr2Test, ARequestKeyOfAnotherKindEndsTheCall) {
    profileV2();
    const KRV_HANDLE handle = OpenPrinter(kV2Printer);
    ASSERT_NE(handle, 0u);
    struct Case {
        const char* key;
        bool endsCall;
    };
    // Integer lists where integers or tri-states are read: a single key, or the last key of its handler,
    // ends the call; an earlier key of a handler counts as absent.
    const Case cases[] = {
        {"Quellan.PlexSupport", true},
        {"Quellan.PrinterStateAndReason", true},
        {"Quellan.PrinterOnline", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        KRV_TICKET request = Ask({{"Quellan.ProtocolName", kUnknownCodeText}});
        SetSInt32List(request, c.key, {1});
        KRV_TICKET answer = NewTicket();
        const KRV_STATUS result = KRV_AdminGetInfo(handle, request, answer);
        if (c.endsCall) {
            EXPECT_EQ(result, -9591);
            EXPECT_EQ(AnswerSInt32(answer, "Quellan.BindingPrintSupport"), std::nullopt);
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(AnswerText(answer, "Quellan.PrinterOnline"), "<status -9589>") << "treated as absent";
        }
        EXPECT_EQ(AnswerText(answer, "Quellan.ProtocolName"), "XDMRv2.0") << "row 1 answered first";
    }
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(Xdmr2Test, EveryFailedOpenIsMinus23AndLeavesNothingBehind) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::vector<Op> ops;  // after the version-1 plug-in's Bind, Echo, Echo, Unbind
    };
    const std::vector<Op> probed = {Op::Bind, Op::Echo, Op::Echo, Op::Unbind};
    const std::vector<Case> cases = {
        {"the question echoed back",
         [] { profileV2().on(Op::Echo).nth(4).answer(Bytes("Support XDMR v2 Operations?")); }, probed},
        {"yes and more text", [] { profileV2().on(Op::Echo).nth(4).answer(Bytes("yes, and more")); }, probed},
        {"an empty answer", [] { profileV2().on(Op::Echo).nth(4).answer({}); }, probed},
        {"Echo byte 15", [] { profileV2().on(Op::Echo).nth(3).answer({15}); }, {Op::Bind, Op::Echo, Op::Unbind}},
        {"the model read answers 20", [] { profileV2().on(Op::Get2).object(101).status(20); },
         {Op::Bind, Op::Echo, Op::Echo, Op::Get2, Op::Unbind}},
        {"the state read answers 20", [] { profileV2().on(Op::Get2).object(601).status(20); },
         {Op::Bind, Op::Echo, Op::Echo, Op::Get2, Op::Get2, Op::Unbind}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net().reset();
        c.arrange();
        const PrinterAddress* address = Address(kV2Printer);
        log().clear();
        const int64_t blocks = platform::HeapLiveBlocks();
        KRV_HANDLE handle = 0;
        EXPECT_EQ(Open(address, &handle), -23);
        EXPECT_EQ(handle, 0u);
        std::vector<Op> ops = {Op::Bind, Op::Echo, Op::Echo, Op::Unbind};
        ops.insert(ops.end(), c.ops.begin(), c.ops.end());
        EXPECT_EQ(log().ops(), ops);
        EXPECT_EQ(net().counters().bindings, 0u);
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
    }
}

// The plug-in's entries on a context of their own, the way the service core calls them.
class Xdmr2EntryTest : public Xdmr2Test {
protected:
    // The class writers' constant strings live for the process: made once here, before any count.
    static void SetUpTestSuite() {
        Xdmr2Test::SetUpTestSuite();
        ASSERT_EQ(KRV_Initialize(), 0);
        KRV_TICKET ticket = nullptr;
        ASSERT_EQ(KRV_TicketCreate(&ticket), 0);
        ObjHeader* key = StrCreateWithCString(ObjDefaultAllocator(), "Warm.Key", StrSystemEncoding());
        const uint8_t bytes[16] = {};
        const uint8_t text[] = {1, 'w'};
        xdmr2SetClassTime(static_cast<ObjHeader*>(ticket), key, key, bytes);
        xdmr2SetClassPString(static_cast<ObjHeader*>(ticket), key, key, text);
        ObjRelease(key);
        KRV_TicketDispose(ticket);
        KRV_Terminate();
    }
    void TearDown() override {
        if (context_) {
            xdmr2PlugInTable.closeSession(context_);
            xdmr2PlugInTable.closeSecondSession(context_);
            xdmr2PlugInTable.disposeContext(context_);
        }
        Xdmr2Test::TearDown();
    }
    void* NewContext(KRV_TICKET openTicket = nullptr) {
        EXPECT_EQ(xdmr2PlugInTable.createContext(&context_, openTicket), 0);
        return context_;
    }
    Xdmr2Context* context() { return static_cast<Xdmr2Context*>(context_); }
    void* context_ = nullptr;
};

TEST_F(Xdmr2EntryTest, OpenCodesReachThePlugInAndTheOutValueStaysUnwritten) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        KRV_STATUS code;
    };
    const std::vector<Case> cases = {
        {"echoed back", [] { profileV2().on(Op::Echo).nth(2).answer(Bytes("Support XDMR v2 Operations?")); }, 15832},
        {"byte 15", [] { profileV2().on(Op::Echo).answer({15}); }, 15831},
        {"model 20", [] { profileV2().on(Op::Get2).object(101).status(20); }, 20},
        {"state 20", [] { profileV2().on(Op::Get2).object(601).status(20); }, 20},
        {"no device", [] {}, 10556},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net().reset();
        c.arrange();
        const PrinterAddress* address = Address(kV2Printer);
        NewContext();
        uint32_t out = 0xA5A5A5A5;
        const KRV_STATUS code = xdmr2PlugInTable.openSession(context_, nullptr, address, 2, &out);
        if (c.code == 10556) {
            EXPECT_NE(code, 0);
        } else {
            EXPECT_EQ(code, c.code);
        }
        EXPECT_EQ(out, 0xA5A5A5A5u);
        EXPECT_EQ(context()->session, nullptr);
        EXPECT_EQ(net().counters().bindings, 0u);
        xdmr2PlugInTable.disposeContext(context_);
        context_ = nullptr;
    }
}

TEST_F(Xdmr2EntryTest, BindOnlySessionsCloseTwiceAndAFailedOpenTouchesNoTicket) {
    profileV2();
    const PrinterAddress* address = Address(kV2Printer);
    NewContext();
    log().clear();
    ASSERT_EQ(xdmr2PlugInTable.openSecondSession(context_, nullptr, address, 2), 0);
    EXPECT_EQ(log().ops(), (std::vector<Op>{Op::Bind})) << "no Echo for a bind-only session";
    ASSERT_NE(context()->bindOnlySession, nullptr);
    EXPECT_EQ(context()->bindOnlySession->modelName[0], 0);
    EXPECT_EQ(context()->bindOnlySession->printerState, 0);
    EXPECT_EQ(context()->bindOnlySession->bindRecord->pluginContext, context_);
    EXPECT_EQ(context()->bindOnlySession->bindRecord->openKind, 3);
    int a = 0;
    int b = 0;
    EXPECT_EQ(xdmr2PlugInTable.checkSecondSession(context_, &a, &b), 0);
    EXPECT_EQ(xdmr2PlugInTable.closeSecondSession(context_), 0);
    EXPECT_EQ(xdmr2PlugInTable.closeSecondSession(context_), 15831);
    EXPECT_EQ(xdmr2PlugInTable.checkSecondSession(context_, &a, &b), 15831);
    EXPECT_EQ(xdmr2PlugInTable.closeSession(context_), 15831);
    EXPECT_EQ(net().counters().bindings, 0u);

    KRV_TICKET request = Ask(StatusKeys());
    KRV_TICKET answer = NewTicket();
    const std::string before = DescribeTicket(request);
    EXPECT_EQ(xdmr2PlugInTable.getInfo(context_, request, answer), 15831);
    EXPECT_EQ(DescribeTicket(request), before);
    EXPECT_TRUE(HoldsNoItem(answer));
    EXPECT_EQ(xdmr2PlugInTable.getInfo(context_, nullptr, answer), -50);
}

TEST_F(Xdmr2EntryTest, ContextsKeepTheirOpenTicketAndItsBufferSize) {
    NewContext();
    EXPECT_EQ(context()->openTicket, nullptr);
    EXPECT_EQ(context()->protBufferSize, 0u);
    xdmr2PlugInTable.disposeContext(context_);

    KRV_TICKET ticket = NewTicket();
    SetText(ticket, "Quellan.ProtBufferSize", "large");
    NewContext(ticket);
    EXPECT_NE(context()->openTicket, nullptr);
    EXPECT_EQ(context()->protBufferSize, 0u) << "a text that is no number";
    xdmr2PlugInTable.disposeContext(context_);

    ticket = NewTicket();
    SetText(ticket, "Quellan.ProtBufferSize", "4096");
    NewContext(ticket);
    EXPECT_EQ(context()->protBufferSize, 4096u);
    EXPECT_EQ(xdmr2PlugInTable.createContext(nullptr, ticket), -50);
}

TEST_F(Xdmr2EntryTest, AnIpTransportThatIsOffRefusesTheBinding) {
    profileV2();
    KRV_Terminate();
    AuTransTestSetOff(KRV_FAMILY_IPV4, true);
    ASSERT_EQ(KRV_Initialize(), 0);
    const PrinterAddress* address = Address(kV2Printer);
    NewContext();
    uint32_t out = 7;
    log().clear();
    EXPECT_EQ(xdmr2PlugInTable.openSession(context_, nullptr, address, 2, &out), 10556);
    EXPECT_EQ(out, 7u);
    KRV_HANDLE handle = 0;
    EXPECT_EQ(Open(address, &handle), -23);
    EXPECT_TRUE(log().ops().empty()) << "no Bind while the transport is off";
    xdmr2PlugInTable.disposeContext(context_);
    context_ = nullptr;
    KRV_Terminate();
    AuTransTestReset();
    ASSERT_EQ(KRV_Initialize(), 0);
}

TEST_F(Xdmr2EntryTest, TheClassWritersAnswer15851WhenTheirObjectCannotBeMade) {
    ObjHeader* classKey = StrCreateWithCString(ObjDefaultAllocator(), "Quellan.LogRecord", StrSystemEncoding());
    ObjHeader* key = StrCreateWithCString(ObjDefaultAllocator(), "Quellan.Time", StrSystemEncoding());
    ObjHeader* textKey = StrCreateWithCString(ObjDefaultAllocator(), "Quellan.Text", StrSystemEncoding());
    auto* answer = static_cast<ObjHeader*>(NewTicket());
    const uint8_t time[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // A text past the length a string keeps in its own block, so that its bytes are the first block made.
    const std::string textBytes(200, 't');
    uint8_t text[201] = {200};
    std::memcpy(text + 1, textBytes.data(), textBytes.size());
    {
        platform::HeapFailureScope failFirst(1);
        EXPECT_EQ(xdmr2SetClassTime(answer, classKey, key, time), 15851);
    }
    {
        platform::HeapFailureScope failFirst(1);
        EXPECT_EQ(xdmr2SetClassPString(answer, classKey, textKey, text), 15851);
    }
    EXPECT_TRUE(HoldsNoItem(answer)) << "nothing written";
    EXPECT_EQ(xdmr2SetClassTime(answer, classKey, key, time), 0);
    EXPECT_EQ(xdmr2SetClassPString(answer, classKey, textKey, text), 0);
    EXPECT_EQ(AnswerClassData(answer, "Quellan.LogRecord", "Quellan.Time"),
              std::string(reinterpret_cast<const char*>(time), sizeof time));
    EXPECT_EQ(AnswerClassText(answer, "Quellan.LogRecord", "Quellan.Text"), textBytes);
    ObjRelease(textKey);
    ObjRelease(key);
    ObjRelease(classKey);
}

TEST(Xdmr2Fold, BenignResultsFoldAwayOnTheirLowSixteenBits) {
    struct Case {
        intptr_t code;
        intptr_t folded;
    };
    const Case cases[] = {{7, 0},         {9, 0},       {65536 + 3, 0}, {-9589, 0},   {12, 15834},
                          {20, 20},       {15850, 15850}, {16003, 16003}, {-108, -108}, {-9591, -9591}};
    for (const Case& c : cases) {
        EXPECT_EQ(xdmr2NormalizeResult(c.code), c.folded) << c.code;
    }
    EXPECT_TRUE(xdmr2IsBenignResult(33));
    EXPECT_FALSE(xdmr2IsBenignResult(34));
}

TEST_F(Xdmr2Test, PrinterStateFailuresAnswerTheCacheOrTheFailureForms) {
    struct Case {
        uint16_t status;
        KRV_STATUS call;
        std::string online;
        std::optional<int32_t> detail;
        std::optional<int32_t> stateAndReason;
    };
    const Case cases[] = {
        {16003, 0, "true", 2002, 196608},
        {20, krvMapStatus(20), "FAILURE", 1003, -2147483647},
        {6, 0, "FAILURE", 1003, -2147483647},
        {12, krvMapStatus(15834), "FAILURE", 1003, -2147483647},
    };
    devsim::Device& dev = profileV2();
    const KRV_HANDLE handle = OpenPrinter(kV2Printer);
    ASSERT_NE(handle, 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // The device answers the status to the read and to its list-element fallback alike (20 ends the
        // read before any fallback).
        dev.on(Op::Get2).object(601).status(c.status);
        if (c.status != 20) {
            dev.on(Op::GetListElement).object(601).status(c.status);
        }
        KRV_TICKET answer = NewTicket();
        EXPECT_EQ(KRV_AdminGetInfo(handle,
                                   Ask({{"Quellan.PrinterOnline", kUnknownCodeTriState},
                                        {"Quellan.PrinterDetailCode", kUnknownCodeSInt32},
                                        {"Quellan.PrinterStateAndReason", kUnknownCodeSInt32}}),
                                   answer),
                  c.call);
        EXPECT_EQ(AnswerText(answer, "Quellan.PrinterOnline"), c.online);
        EXPECT_EQ(AnswerSInt32(answer, "Quellan.PrinterDetailCode"), c.detail);
        EXPECT_EQ(AnswerSInt32(answer, "Quellan.PrinterStateAndReason"), c.stateAndReason);
    }
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

}  // namespace
