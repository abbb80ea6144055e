// Binding printer addresses through the wrapper: the protocol address built for every kind, the bind
// parameters, the transport check, unbinding, and the reply target.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DevsimFixture.h"
#include "FailureWalk.h"
#include "WrapXdmr/XdmrWrap.h"
#include "platform/bytes.h"
#include "siblings/krvrsc6/krvrsc6.h"

namespace {

using devsim::Op;

// All eight bytes differ, so an id stored in the wrong byte order or at a shifted offset cannot
// compare equal by chance.
constexpr uint64_t kOtherId = 0x1122334455667788ull;
constexpr char kLongName[] = "ABCDEFGHIJKLMNOPQRST";  // exactly the 20 characters a port name holds

// Every test here starts with the protocol stack already running. The devices are added before the
// start, and the ASSERT in SetUp keeps a test body from running against a wrapper that did not
// start.
class XdmrBindTest : public DevsimFixture {
protected:
    void SetUp() override {
        DevsimFixture::SetUp();
        net().add(devsim::profileV1().port("LPT1").port("IEEE1394-A").port(kLongName).other(kOtherId));
        addV2();
        ASSERT_EQ(xdmrLibInitialize(), 0);
    }

    // The id sits at byte 10 of the printer address but is expected at byte 16 of the protocol
    // address, so binding has to move it rather than copy the bytes across.
    static PrinterAddress otherAddress() {
        PrinterAddress address{};
        addressSetKind(address, kAddressKindOther);
        platform::StoreU64LE(addressBytes(address), 10, kOtherId);
        return address;
    }
    // The kind is set after the address is made, so the same network 0x50 and node can be bound
    // under either IPX kind.
    static PrinterAddress ipxAddress(uint16_t kind = KRV_ADDR_IPX) {
        PrinterAddress address = addressMakeIpx(0x50, {0x00, 0x00, 0x5E, 0x00, 0x00, 0x12});
        addressSetKind(address, kind);
        return address;
    }
};

// Reads up to the first zero byte, so the name has to be terminated inside the address: 20
// characters fill bytes 9 to 28 and the zero is at 29.
std::string NameAt9(const XDMR_ADDRESS& address) { return reinterpret_cast<const char*>(address.bytes + 9); }

uint16_t TypeOf(const XDMR_ADDRESS& address) { return platform::LoadU16LE(address.bytes, 0); }

// One row: the printer address to bind and what must come out. The meaning of byte 8 depends on
// the type: the first octet for IP (192), the first node byte for IPX, and a marker in front of
// the name for the port types. An empty portName is not compared.
struct KindCase {
    const char* name;
    PrinterAddress address;
    uint16_t type;
    uint8_t mark;          // byte 8
    std::string portName;  // at 9, for the port types
    uint32_t timeoutMs;
    uint8_t retries;
    uint32_t intervalMs;
};

// Each row is checked on both sides of the wrapper: the addresses handed back to the caller, and
// the bind call the simulated client recorded. The network kinds expect 10000 ms and 2 tries, the
// port kinds 20000 ms and 1.
TEST_F(XdmrBindTest, EveryKindBindsItsProtocolAddressWithItsParameters) {
    const std::vector<KindCase> cases = {
        {"IP", ipAddress("192.0.2.11"), 2, 192, "", 10000, 2, 500},
        {"IP for LPR at 515", ipAddress("192.0.2.11", KRV_ADDR_IP_LPR, 515), 2, 192, "", 10000, 2, 500},
        {"IPX", ipxAddress(), 3, 0x00, "", 10000, 2, 500},
        {"IPX 1256", ipxAddress(KRV_ADDR_IPX_ALT), 3, 0x00, "", 10000, 2, 500},
        {"usb in lower case", portAddress("usb001"), 15, 1, "usb001", 20000, 1, 500},
        {"parallel port", portAddress("LPT1"), 6, 0x20, "LPT1", 20000, 1, 500},
        {"IEEE 1394 for jobs", portAddress("IEEE1394-A", KRV_ADDR_IEEE1394_JOB), 16, 0x20, "IEEE1394-A", 20000, 1, 500},
        {"IEEE 1394", portAddress("IEEE1394-A", KRV_ADDR_IEEE1394), 17, 0x20, "IEEE1394-A", 20000, 1, 500},
        {"a 20-character name", portAddress(kLongName), 6, 0x20, kLongName, 20000, 1, 500},
        {"kind 50689", otherAddress(), 11, 0, "", 0, 1, 0},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, last(Op::Bind) could return the previous row's call when the current bind
        // never reached the client.
        log().clear();
        XDMR_ADDRESS protocol{};
        XDMR_ADDRESS copy{};
        uint64_t binding = 0;
        ASSERT_EQ(xdmrWrapBind(&c.address, &protocol, &copy, &binding), kXdmrSuccess);
        EXPECT_NE(binding, 0u);
        EXPECT_EQ(std::memcmp(&copy, &protocol, sizeof(protocol)), 0) << "the bound copy is the protocol address";
        const auto bind = log().last(Op::Bind);
        ASSERT_TRUE(bind.has_value());
        EXPECT_EQ(std::memcmp(bind->address.data(), protocol.bytes, 32), 0);
        EXPECT_EQ(TypeOf(protocol), c.type);
        EXPECT_EQ(protocol.bytes[8], c.mark);
        EXPECT_EQ(bind->timeoutMs, c.timeoutMs);
        EXPECT_EQ(bind->retries, c.retries);
        EXPECT_EQ(bind->intervalMs, c.intervalMs);
        EXPECT_EQ(bind->fromPrinterAddress, 1);
        // The layout after byte 8 follows the protocol type, not the printer address kind, so both
        // IP kinds share one branch and both IPX kinds another.
        switch (c.type) {
        case 2:
            EXPECT_EQ(std::vector<uint8_t>(protocol.bytes + 8, protocol.bytes + 12), (std::vector<uint8_t>{192, 0, 2, 11}));
            // The row made with port 515 must give 47545 as well.
            EXPECT_EQ(platform::LoadU16LE(protocol.bytes, 12), 47545) << "the address's own port is not used";
            break;
        case 3:
            // The six node bytes start at 8, so the third, 0x5E, is at 10 and the sixth, 0x12, at
            // 13. The network number follows at 14 and the port at 18.
            EXPECT_EQ(protocol.bytes[10], 0x5E);
            EXPECT_EQ(protocol.bytes[13], 0x12);
            EXPECT_EQ(platform::LoadU32LE(protocol.bytes, 14), 0x50u);
            EXPECT_EQ(platform::LoadU16LE(protocol.bytes, 18), 47545);
            break;
        case 15:
            EXPECT_EQ(NameAt9(protocol), c.portName);
            // For USB a second mark follows the 16 bytes at 9 to 24, so a short name such as
            // "usb001" ends in zeros well before it.
            EXPECT_EQ(protocol.bytes[25], 0x20);
            break;
        case 11:
            EXPECT_EQ(platform::LoadU32LE(protocol.bytes, 8), 0u);
            EXPECT_EQ(platform::LoadU64LE(protocol.bytes, 16), kOtherId);
            break;
        default:
            EXPECT_EQ(NameAt9(protocol), c.portName);
            // "LPT1" ends at byte 13, the 20-character name at byte 29.
            EXPECT_EQ(protocol.bytes[9 + c.portName.size()], 0) << "nothing copied past the 20-character field";
        }
        EXPECT_EQ(xdmrWrapUnbind(binding), kXdmrSuccess);
    }
}

// The name is copied from byte 9 and the mark is then found at 25, in place of the 17th character,
// '7'. The first 16 characters stay in front of it and "89X" behind it, at 26 to 28.
TEST_F(XdmrBindTest, AUsbNameOfTwentyCharactersKeepsTheMarkAt25) {
    const PrinterAddress address = portAddress("USB4567890123456789X");
    XDMR_ADDRESS protocol{};
    XDMR_ADDRESS copy{};
    uint64_t binding = 0;
    // No device has this port, so the client refuses the bind, yet the protocol address is still
    // filled in and can be examined.
    EXPECT_EQ(xdmrWrapBind(&address, &protocol, &copy, &binding), XDMR_NO_RESPONSE);
    EXPECT_EQ(binding, 0u);
    EXPECT_EQ(TypeOf(protocol), 15);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(protocol.bytes + 9), 16), "USB4567890123456");
    EXPECT_EQ(protocol.bytes[25], 0x20);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(protocol.bytes + 26)), "89X");
    EXPECT_EQ(protocol.bytes[30], 0);
    EXPECT_EQ(protocol.bytes[31], 0);
}

TEST_F(XdmrBindTest, UnknownKindsAndMissingArgumentsAreRefusedBeforeTheClient) {
    PrinterAddress unknown = ipAddress("192.0.2.11");
    addressSetKind(unknown, 99);
    const PrinterAddress ip = ipAddress("192.0.2.11");
    XDMR_ADDRESS protocol{};
    XDMR_ADDRESS copy{};
    // Starts at a value other than 0 to show that a refused bind clears the caller's handle.
    uint64_t binding = 7;
    EXPECT_EQ(xdmrWrapBind(&unknown, &protocol, &copy, &binding), kXdmrBadArgument);
    EXPECT_EQ(binding, 0u);
    // With no printer address the protocol address is taken as given, and type 0 has no row of
    // parameters.
    EXPECT_EQ(xdmrWrapBind(nullptr, &protocol, &copy, &binding), kXdmrBadArgument) << "a zero protocol address";
    EXPECT_EQ(xdmrWrapBind(&ip, nullptr, &copy, &binding), kXdmrBadArgument);
    EXPECT_EQ(xdmrWrapBind(&ip, &protocol, &copy, nullptr), kXdmrBadArgument);
    EXPECT_EQ(XdmrWrapClass::GetInstance()->CheckAddressKind(nullptr), kXdmrBadArgument);
    EXPECT_EQ(log().count(Op::Bind), 0u);
}

struct GivenCase {
    uint16_t type;
    uint32_t retry;
    uint32_t timeoutMs;
    uint8_t retries;
};

// The retry flag matters only for types 1 and 4 here: 1 gives two tries, 0 gives one. The port
// types get a single try with either value.
TEST_F(XdmrBindTest, GivenProtocolAddressesBindUnchangedWithTheirRows) {
    const std::vector<GivenCase> cases = {
        {1, 1, 10000, 2}, {1, 0, 10000, 1}, {4, 1, 10000, 2}, {4, 0, 10000, 1}, {6, 1, 20000, 1},
        {6, 0, 20000, 1}, {15, 1, 20000, 1}, {16, 0, 20000, 1}, {17, 1, 20000, 1},
    };
    XdmrWrapClass* object = XdmrWrapClass::GetInstance();
    for (const GivenCase& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " retry " + std::to_string(c.retry));
        XDMR_ADDRESS given{};
        platform::StoreU16LE(given.bytes, 0, c.type);
        uint64_t binding = 0;
        // The status is not checked, because an address holding nothing but its type need not
        // match a device. The row is about the parameters that reach the client.
        object->Bind(nullptr, &given, nullptr, &binding, c.retry);
        const auto bind = log().last(Op::Bind);
        ASSERT_TRUE(bind.has_value());
        EXPECT_EQ(bind->addressType(), c.type);
        EXPECT_EQ(bind->timeoutMs, c.timeoutMs);
        EXPECT_EQ(bind->retries, c.retries);
        EXPECT_EQ(bind->intervalMs, 500u);
        EXPECT_EQ(bind->fromPrinterAddress, 0);
        log().clear();
    }
    // A type the table has no row for is refused; so is a printer address bound without the further pointer.
    XDMR_ADDRESS given{};
    // Type 2 is what an IP printer address turns into, but it is not accepted when given directly.
    platform::StoreU16LE(given.bytes, 0, 2);
    uint64_t binding = 0;
    EXPECT_EQ(object->Bind(nullptr, &given, nullptr, &binding, 1), kXdmrBadArgument);
    const PrinterAddress ip = ipAddress("192.0.2.11");
    EXPECT_EQ(object->Bind(&ip, &given, nullptr, &binding, 1), kXdmrBadArgument);
    EXPECT_EQ(log().count(Op::Bind), 0u);
}

// The same kind of address gets 2 tries through xdmrWrapBind, so the 1 here comes from the flag.
TEST_F(XdmrBindTest, RetryFlagZeroTriesNetworkAddressesOnce) {
    XdmrWrapClass* object = XdmrWrapClass::GetInstance();
    const PrinterAddress ip = ipAddress("192.0.2.11");
    XDMR_ADDRESS protocol{};
    XDMR_ADDRESS copy{};
    uint64_t binding = 0;
    ASSERT_EQ(object->Bind(&ip, &protocol, &copy, &binding, 0), kXdmrSuccess);
    EXPECT_EQ(log().last(Op::Bind)->retries, 1);
    EXPECT_EQ(object->Unbind(binding), kXdmrSuccess);
}

TEST_F(XdmrBindTest, UnbindingTwiceAndARefusedBindLeaveNoBinding) {
    const PrinterAddress ip = ipAddress("192.0.2.11");
    XDMR_ADDRESS protocol{};
    XDMR_ADDRESS copy{};
    uint64_t binding = 0;
    ASSERT_EQ(xdmrWrapBind(&ip, &protocol, &copy, &binding), kXdmrSuccess);
    EXPECT_EQ(xdmrWrapUnbind(binding), kXdmrSuccess);
    EXPECT_EQ(xdmrWrapUnbind(binding), kXdmrBadArgument);
    EXPECT_EQ(xdmrWrapUnbind(0), kXdmrBadArgument);

    // The client reports a failure but hands out a handle: the wrapper unbinds it.
    net().device(0)->on(Op::Bind).statusWithData(16001);
    log().clear();
    // The earlier bind filled the copy, and its byte 0 would be 2, the low byte of the IP type.
    // Clearing it first lets the check below show that the failed bind wrote nothing there.
    copy = XDMR_ADDRESS{};
    EXPECT_EQ(xdmrWrapBind(&ip, &protocol, &copy, &binding), 16001);
    EXPECT_EQ(binding, 0u);
    EXPECT_EQ(log().ops(), (std::vector<Op>{Op::Bind, Op::Unbind}));
    EXPECT_EQ(copy.bytes[0], 0) << "no copy on failure";
    EXPECT_EQ(net().counters().bindings, 0);
}

TEST_F(XdmrBindTest, NoDeviceAtTheAddressAnswersTheClientsStatus) {
    XdmrStatus status = 0;
    EXPECT_EQ(wrapBind(ipAddress("192.0.2.99"), &status), 0u);
    EXPECT_EQ(status, XDMR_NO_RESPONSE);
}

// The client has already handed out a handle when the wrapper fails to record it. An unrecorded
// handle could not be unbound later, so it has to be given back at once.
TEST_F(XdmrBindTest, AnArrayThatCannotGrowUnbindsTheNewHandle) {
    log().clear();
    XdmrStatus status = 0;
    {
        // Fails the next allocation. The scope closes before the checks, which allocate themselves
        // when they build their lists.
        platform::HeapFailureScope failNext(1);
        EXPECT_EQ(wrapBind(ipAddress("192.0.2.11"), &status), 0u);
    }
    EXPECT_EQ(status, kXdmrNotStarted);
    EXPECT_EQ(log().ops(), (std::vector<Op>{Op::Bind, Op::Unbind}));
    EXPECT_EQ(net().counters().bindings, 0);
}

TEST_F(XdmrBindTest, PrepareReplyTargetTellsTheSystemLibraryOfIpxEndpoints) {
    const uint64_t ipBinding = wrapBind(ipAddress("192.0.2.12"));
    const uint64_t ipxBinding = wrapBind(ipxAddress());
    ASSERT_NE(ipBinding, 0u);
    ASSERT_NE(ipxBinding, 0u);
    XdmrWrapClass* object = XdmrWrapClass::GetInstance();
    const uint32_t control[2] = {0, 0};
    XdmrReplyTarget target;
    // The fill makes the null and zero checks below meaningful: those fields must have been
    // written by the call.
    std::memset(&target, 0xAB, sizeof(target));

    // The hook's counter is compared by difference, so calls counted before this point do not
    // matter.
    const uint32_t before = RscIpxEndpointHookCalls();
    EXPECT_EQ(object->PrepareReplyTarget(ipBinding, control, &target), kXdmrSuccess);
    EXPECT_EQ(RscIpxEndpointHookCalls(), before);
    EXPECT_EQ(target.kind, XDMR_REPLY_TARGET_KIND);
    EXPECT_EQ(target.callback, nullptr);
    EXPECT_EQ(target.context, nullptr);
    EXPECT_EQ(target.reserved, 0u);
    EXPECT_EQ(object->PrepareReplyTarget(ipxBinding, control, &target), kXdmrSuccess);
    EXPECT_EQ(RscIpxEndpointHookCalls(), before + 1);
    EXPECT_EQ(RscIpxEndpointHookLastValue(), 300u);
    // Both successful calls asked the client for the endpoint address; only the IPX one went on to
    // the hook.
    EXPECT_EQ(log().count(Op::GetEPAddress), 2u);

    EXPECT_EQ(object->PrepareReplyTarget(0, control, &target), kXdmrBadArgument);
    EXPECT_EQ(object->PrepareReplyTarget(ipBinding, nullptr, &target), kXdmrBadArgument);
    EXPECT_EQ(object->PrepareReplyTarget(ipBinding, control, nullptr), kXdmrBadArgument);
    EXPECT_EQ(xdmrWrapUnbind(ipBinding), kXdmrSuccess);
    EXPECT_EQ(xdmrWrapUnbind(ipxBinding), kXdmrSuccess);
}

// With the IPX transport unavailable its addresses fail the kind check and never reach the client.
class XdmrTransportOffTest : public DevsimFixture {};

// Uses a fixture that does not start the library in SetUp, because the transport has to be
// switched off before the start that tries it.
TEST_F(XdmrTransportOffTest, AnIpxBindWithoutItsTransportAnswers2) {
    addV2();
    AuTransTestSetOff(KRV_FAMILY_IPX, true);
    ASSERT_EQ(xdmrLibInitialize(), 0);
    PrinterAddress ipx = addressMakeIpx(0x50, {0x00, 0x00, 0x5E, 0x00, 0x00, 0x12});
    XDMR_ADDRESS protocol{};
    XDMR_ADDRESS copy{};
    uint64_t binding = 0;
    EXPECT_EQ(XdmrWrapClass::GetInstance()->CheckAddressKind(&ipx), kXdmrTransportNotActive);
    EXPECT_EQ(xdmrWrapBind(&ipx, &protocol, &copy, &binding), kXdmrTransportNotActive);
    EXPECT_EQ(log().count(Op::Bind), 0u);
    ASSERT_EQ(xdmrLibTerminate(), 0);
    // The family that never started is never shut down.
    uint32_t calls[16];
    const size_t n = AuTransTestCalls(calls, 16);
    // Family 6 appears once, as an attempted start with no matching stop: five starts and four
    // stops, nine calls in all.
    EXPECT_EQ(std::vector<uint32_t>(calls, calls + n),
              (std::vector<uint32_t>{2, 6, 0x9707, 0x9777, 0x9A21, 0x9A21 | kAuTransStopMark, 0x9707 | kAuTransStopMark,
                                     0x9777 | kAuTransStopMark, 2 | kAuTransStopMark}));
}

// Entries may be separated by commas or semicolons, padded with blanks, and written as decimal,
// hexadecimal or a name in either case. An entry must match whole: "ip" is not "ipx", and "0x"
// without digits does not count as 0.
TEST(AuTransFamilyListed, ReadsNumbersAndNames) {
    struct Case {
        const char* text;
        uint32_t family;
        bool listed;
    };
    const Case cases[] = {
        {"6", 6, true},         {"ipx", 6, true},          {"IPX", 6, true},      {"2, 0x9A21", 0x9A21, true},
        {"local;1394", 0x9777, true}, {"local", 0x9707, true}, {"ip", 6, false}, {"", 2, false},
        {"0x", 0, false},       {"six,7x", 6, false},     {" 2 ", 2, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AuTransFamilyListed(c.text, c.family), c.listed) << c.text << " / " << c.family;
    }
    EXPECT_FALSE(AuTransFamilyListed(nullptr, 2));
}

}  // namespace
