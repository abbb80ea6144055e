// Version-1 administration sessions as a host holds them: the open's requests, the protocol name and
// component model, the open's failures as the host sees them, and what every failed or closed session
// leaves behind (nothing).
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "AdminSessionFixture.h"
#include "SearchRun.h"
#include "WrapXdmr/ProtocolXDMRLibrary.h"

namespace {

using devsim::Op;

constexpr char kQuestion[] = "Support XDMR v2 Operations?";

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

class V1SessionTest : public AdminSessionTest {
public:
    // What the client and the wrapper hold, and the heap: all must be back after a failed open.
    struct Held {
        devsim::Counters counters;
        uint64_t boundHandles;
        int64_t blocks;
        int64_t objects;
        bool operator==(const Held&) const = default;
    };

protected:
    static Held Now() {
        const XdmrWrapClass* object = XdmrWrapClass::GetInstance();
        return {net().counters(), object ? uint64_t{object->boundHandles.count} : 0u, platform::HeapLiveBlocks(),
                ObjLiveCount()};
    }
};

void PrintTo(const V1SessionTest::Held& held, std::ostream* out) {
    *out << "bound handles " << held.boundHandles << ", blocks " << held.blocks << ", objects " << held.objects
         << ", client ";
    devsim::PrintTo(held.counters, out);
}

TEST_F(V1SessionTest, ASessionOpensAnswersItsNamesAndCloses) {
    struct Case {
        const char* printer;
        uint32_t bindTimeoutMs;
        uint8_t bindRetries;
    };
    const Case cases[] = {{kIpPrinter, 10000, 2}, {kUsbPrinter, 20000, 1}};
    addV1();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer);
        const PrinterAddress* address = Address(c.printer);
        log().clear();
        KRV_HANDLE handle = 0;
        ASSERT_EQ(Open(address, &handle), 0);
        EXPECT_EQ(log().ops(), (std::vector<Op>{Op::Bind, Op::Echo, Op::Echo, Op::ListAttributes, Op::ListAttributes,
                                                Op::ListAttributes, Op::ListAttributes}));
        const auto calls = log().filter([](const devsim::LoggedCall& call) { return call.op != Op::GetEPAddress; });
        ASSERT_EQ(calls.size(), 7u);
        EXPECT_EQ(calls[0].timeoutMs, c.bindTimeoutMs);
        EXPECT_EQ(calls[0].retries, c.bindRetries);
        EXPECT_EQ(calls[0].intervalMs, 500u);
        EXPECT_TRUE(calls[1].bytes.empty()) << "the empty Echo";
        EXPECT_EQ(calls[2].bytes, Bytes(kQuestion)) << "27 bytes, without the terminating zero";
        EXPECT_EQ(calls[3].object, 101u);
        EXPECT_EQ(calls[3].attributes, std::vector<uint16_t>{1056});
        // The state read: the state attributes the device lists, then 219 and the panel texts of 126.
        const std::pair<uint32_t, uint16_t> stateReads[] = {{101, 1003}, {101, 219}, {601, 126}};
        for (size_t i = 0; i < std::size(stateReads); ++i) {
            EXPECT_EQ(calls[4 + i].object, stateReads[i].first);
            EXPECT_EQ(calls[4 + i].attributes, std::vector<uint16_t>{stateReads[i].second});
        }

        log().clear();
        KRV_TICKET answer = NewTicket();
        EXPECT_EQ(KRV_AdminGetInfo(handle, Request({"Quellan.ProtocolName"}), answer), 0);
        EXPECT_EQ(AnswerText(answer, "Quellan.ProtocolName"), "XDMRv1.0");
        EXPECT_EQ(AnswerText(answer, "Quellan.ComponentModel"), "<status -9589>");
        EXPECT_TRUE(log().ops().empty()) << "the protocol name asks nothing of the device";

        answer = NewTicket();
        EXPECT_EQ(KRV_AdminGetInfo(handle, Request({"Quellan.ComponentModel"}), answer), 0);
        EXPECT_EQ(AnswerText(answer, "Quellan.ComponentModel"), "SimPrinter-1");

        answer = NewTicket();
        EXPECT_EQ(KRV_AdminGetInfo(handle, Request({"Other.Key"}), answer), 0);
        EXPECT_TRUE(HoldsNoItem(answer)) << "no key of the plug-in: an empty answer";

        EXPECT_EQ(KRV_AdminClose(handle), 0);
        EXPECT_EQ(KRV_AdminGetInfo(handle, Request({"Quellan.ProtocolName"}), NewTicket()), 10553);
    }
}

TEST_F(V1SessionTest, AnEmptyModelNameIsAnsweredUnknownAndAClientErrorKeepsItsSign) {
    net().add(devsim::profileV1().attr(101, 1056, devsim::V::text(0, "")));
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    KRV_TICKET answer = NewTicket();
    EXPECT_EQ(KRV_AdminGetInfo(handle, Request({"Quellan.ComponentModel"}), answer), 0);
    EXPECT_EQ(AnswerText(answer, "Quellan.ComponentModel"), "UNKNOWN");

    // The client's 0x8009 (no memory for the answer) reaches the host as -32759, not as 32777.
    net().failAlloc(1);
    answer = NewTicket();
    EXPECT_EQ(KRV_AdminGetInfo(handle, Request({"Quellan.ProtocolName", "Quellan.ComponentModel"}), answer),
              -32759);
    EXPECT_EQ(AnswerText(answer, "Quellan.ProtocolName"), "XDMRv1.0") << "row 1 answered before row 2 failed";
    net().failAlloc(0);
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1SessionTest, AHostWithoutTheTestApiFindsAndAdministersTheBuiltInPrinter) {
    net().useSetting();
    KRV_Terminate();
    BuiltInPrintersSetting builtIn;
    ASSERT_EQ(KRV_Initialize(), 0);
    KRV_PRINTERLIST list = nullptr;
    ASSERT_EQ(SearchOnClock("TCPIP", "SimPrinter", &list), 0);
    PrinterAddress* address = PrinterListAddressOf(list, "SimPrinter-1 (192.0.2.11)");
    KRV_PrinterListDispose(list);
    ASSERT_NE(address, nullptr) << "SimPrinter-1 was not found";
    KRV_HANDLE handle = 0;
    EXPECT_EQ(KRV_AdminOpen(&handle, address, nullptr), 0);
    KRV_PrinterAddressDispose(address);
    KRV_TICKET answer = NewTicket();
    EXPECT_EQ(KRV_AdminGetInfo(handle, Request({"Quellan.ProtocolName"}), answer), 0);
    EXPECT_EQ(AnswerText(answer, "Quellan.ProtocolName"), "XDMRv1.0");
    EXPECT_EQ(KRV_AdminClose(handle), 0);
    KRV_Terminate();
    builtIn.Restore();
    ASSERT_EQ(KRV_Initialize(), 0);
}

TEST_F(V1SessionTest, EveryFailedOpenIsMinus23AndLeavesNothingBehind) {
    // An open that succeeds: the model, the state attributes the device lists, 219 and 126.
    const std::vector<Op> kOpened = {Op::Bind,           Op::Echo,           Op::Echo,          Op::ListAttributes,
                                     Op::ListAttributes, Op::ListAttributes, Op::ListAttributes};
    struct Case {
        const char* what;
        std::function<void(V1SessionTest&)> build;
        KRV_STATUS result;
        std::vector<Op> ops;
    };
    const std::vector<Case> cases = {
        {"a version-2 device that denies version 2 to the version-2 plug-in: both unbind",
         [](V1SessionTest&) { net().add(devsim::profileV2().ip("192.0.2.11")).on(Op::Echo).nth(4).answer(Bytes("no")); },
         -23, {Op::Bind, Op::Echo, Op::Echo, Op::Unbind, Op::Bind, Op::Echo, Op::Echo, Op::Unbind}},
        {"not the protocol: Echo byte 15", [](V1SessionTest&) { net().add(devsim::profileV1().notProtocol()); },
         -23, {Op::Bind, Op::Echo, Op::Unbind}},
        {"no device", [](V1SessionTest&) {}, -23, {Op::Bind}},
        {"the IP transport off",
         [](V1SessionTest&) {
             addV1();
             KRV_Terminate();
             AuTransTestSetOff(KRV_FAMILY_IPV4, true);
             ASSERT_EQ(KRV_Initialize(), 0);
         },
         -23, {}},
        {"an empty answer to the empty Echo",
         [](V1SessionTest&) { addV1().on(Op::Echo).answer({}); }, -23, {Op::Bind, Op::Echo, Op::Unbind}},
        {"the empty Echo fails", [](V1SessionTest&) { addV1().on(Op::Echo).status(20); }, -23,
         {Op::Bind, Op::Echo, Op::Unbind}},
        {"the question's Echo fails", [](V1SessionTest&) { addV1().on(Op::Echo).nth(2).status(20); }, -23,
         {Op::Bind, Op::Echo, Op::Echo, Op::Unbind}},
        {"yes from a version-1 device, which echoes the question back to the version-2 plug-in",
         [](V1SessionTest&) { addV1().on(Op::Echo).nth(2).answer(Bytes("yes")); }, -23,
         {Op::Bind, Op::Echo, Op::Echo, Op::Unbind, Op::Bind, Op::Echo, Op::Echo, Op::Unbind}},
        {"yes followed by more text opens as version 1",
         [](V1SessionTest&) { addV1().on(Op::Echo).nth(2).answer(Bytes("yes, and more")); }, 0, kOpened},
        {"a 40-byte answer that starts with yes",
         [](V1SessionTest&) { addV1().on(Op::Echo).nth(2).answer(Bytes("yes," + std::string(36, 'x'))); }, 0,
         kOpened},
        {"the model read fails", [](V1SessionTest&) { addV1().on(Op::ListAttributes).status(20); }, -23,
         {Op::Bind, Op::Echo, Op::Echo, Op::ListAttributes, Op::Unbind}},
        {"the state read fails", [](V1SessionTest&) { addV1().on(Op::ListAttributes).attr(219).status(20); }, -23,
         {Op::Bind, Op::Echo, Op::Echo, Op::ListAttributes, Op::ListAttributes, Op::ListAttributes, Op::Unbind}},
        {"the panel texts cannot be read", [](V1SessionTest&) { addV1().on(Op::ListAttributes).attr(126).status(6); },
         -23,
         {Op::Bind, Op::Echo, Op::Echo, Op::ListAttributes, Op::ListAttributes, Op::ListAttributes,
          Op::ListAttributes, Op::Unbind}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last stop frees every registered address: each case starts the library afresh.
        KRV_Terminate();
        ASSERT_TRUE(net().reset());
        AuTransTestReset();
        ASSERT_EQ(KRV_Initialize(), 0);
        c.build(*this);
        const PrinterAddress* address = Address(kIpPrinter);
        log().clear();
        const Held before = Now();
        KRV_HANDLE handle = 77;
        EXPECT_EQ(Open(address, &handle), c.result);
        EXPECT_EQ(log().ops(), c.ops);
        if (c.result == 0) {
            EXPECT_EQ(KRV_AdminClose(handle), 0);
        } else {
            EXPECT_EQ(handle, 0u);
        }
        EXPECT_EQ(Now(), before);
    }
}

TEST_F(V1SessionTest, ACloseAfterTheProtocolStoppedStillFreesTheSession) {
    addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    xdmrLibTerminate();  // unbinds every handle: the session's unbinding then answers 11
    EXPECT_EQ(KRV_AdminClose(handle), 0);
    EXPECT_EQ(KRV_AdminClose(handle), 10553);
    // The tear-down finds every block, object and handle back.
}

}  // namespace
