// The session fixture itself: the installed printers give the addresses their ports resolve to, an open
// with no device behind the address fails as a host sees it and leaves nothing behind, and every request
// builder writes what the matching answer reader reads back through the exports.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AdminSessionFixture.h"
#include "KRVSRVC/PrinterAddressLayout.h"

namespace {

using AdminSessionFixtureTest = AdminSessionTest;

// Lets Join treat strings and numbers alike: for a std::string this overload is preferred to the
// template, which would not compile with std::to_string.
std::string Text(const std::string& text) { return text; }
template <class T>
std::string Text(T value) {
    return std::to_string(value);
}

// The elements of a list answer joined by commas; "<none>" when it could not be read.
template <class T>
std::string Join(const std::optional<std::vector<T>>& values) {
    // An unreadable list is kept apart from an empty one, which gives an empty text.
    if (!values) {
        return "<none>";
    }
    std::string out;
    for (const T& value : *values) {
        // Addresses are compared, not values, so an element equal to the first still gets its
        // comma: {1, 0, 1} gives "1,0,1".
        if (&value != &values->front()) {
            out.push_back(',');
        }
        out.append(Text(value));
    }
    return out;
}

// The counterpart of Join for a single number or truth value; a bool prints as 1 or 0.
template <class T>
std::string Show(const std::optional<T>& value) {
    return value ? std::to_string(*value) : "<none>";
}

TEST_F(AdminSessionFixtureTest, InstalledPrintersGiveTheAddressesOfTheirPorts) {
    const PrinterAddress* ip = Address(kIpPrinter);
    const PrinterAddress* usb = Address(kUsbPrinter);
    const PrinterAddress* firewire = Address(k1394Printer);
    // Stops here if a printer gave no address, as the pointers are dereferenced below.
    ASSERT_TRUE(ip && usb && firewire);
    EXPECT_EQ(addressKind(*ip), KRV_ADDR_IP);
    EXPECT_EQ(addressIpv4(*ip), (std::array<uint8_t, 4>{192, 0, 2, 11}));
    EXPECT_EQ(addressKind(*usb), KRV_ADDR_LOCAL_PORT);
    EXPECT_EQ(addressPortName(*usb), "USB001");
    EXPECT_EQ(addressKind(*firewire), KRV_ADDR_IEEE1394);
    EXPECT_EQ(addressPortName(*firewire), "MVK1394_1");

    // Printers added after the fixture's own must resolve as well, each to its own port and not to
    // that of an earlier printer.
    AddIpPrinter("Second", "192.0.2.21");
    AddPortPrinter("Parallel", "LPT1");
    const PrinterAddress* second = Address("Second");
    const PrinterAddress* parallel = Address("Parallel");
    ASSERT_TRUE(second && parallel);
    EXPECT_EQ(addressIpv4(*second), (std::array<uint8_t, 4>{192, 0, 2, 21}));
    EXPECT_EQ(addressPortName(*parallel), "LPT1");
}

TEST_F(AdminSessionFixtureTest, AnOpenWithNoDeviceBehindTheAddressFailsAndLeavesNothing) {
    // The network is empty: no device answers at any of the printers' addresses.
    for (const char* printer : {kIpPrinter, kUsbPrinter}) {
        SCOPED_TRACE(printer);
        // Any value but 0 would do: it shows that the failed open itself writes 0 to the handle.
        KRV_HANDLE handle = 77;
        EXPECT_EQ(Open(Address(printer), &handle, Request({"Quellan.ProtocolName"})), -23);
        EXPECT_EQ(handle, 0u);
    }
    KRV_TICKET answer = NewTicket();
    EXPECT_EQ(KRV_AdminGetInfo(1, Request({"Quellan.ProtocolName"}), answer), 10553) << "no session is open";
    // The refused call must leave the answer ticket as empty as it was made.
    EXPECT_TRUE(HoldsNoItem(answer));
}

// Each case writes to a ticket and reads the same ticket back, with no session or device between,
// so a mismatch lies in the builders, the readers or the ticket exports.
TEST_F(AdminSessionFixtureTest, RequestBuildersAndAnswerReadersAgree) {
    struct Case {
        const char* what;
        std::function<void(KRV_TICKET)> write;
        // Every reader's result is turned into text, so one comparison serves strings, numbers,
        // truth values and lists.
        std::function<std::string(KRV_TICKET)> read;
        std::string expected;
    };
    // The less obvious rows: a missing key or class reads as the text "<status -9589>"; an unknown
    // integer is the lowest 32-bit value, -2147483648; the hex text "4142" is the bytes 0x41 0x42,
    // "AB"; an empty element in a text list is kept, hence the two commas in "a,,b c"; and an
    // unknown tri-state reads as 0, just like false, so true, false, unknown gives "1,0,0".
    const std::vector<Case> cases = {
        {"text", [](KRV_TICKET t) { SetText(t, "K", "SimPrinter-1"); },
         [](KRV_TICKET t) { return AnswerText(t, "K"); }, "SimPrinter-1"},
        {"absent text", [](KRV_TICKET) {}, [](KRV_TICKET t) { return AnswerText(t, "K"); }, "<status -9589>"},
        {"SInt32", [](KRV_TICKET t) { SetSInt32(t, "K", -7); },
         [](KRV_TICKET t) { return Show(AnswerSInt32(t, "K")); }, "-7"},
        {"unknown text asks with UNKNOWN", [](KRV_TICKET t) { SetUnknown(t, "K", kUnknownCodeText); },
         [](KRV_TICKET t) { return AnswerText(t, "K"); }, "UNKNOWN"},
        {"unknown integer", [](KRV_TICKET t) { SetUnknown(t, "K", kUnknownCodeSInt32); },
         [](KRV_TICKET t) { return Show(AnswerSInt32(t, "K")); }, "-2147483648"},
        {"data from its hex text", [](KRV_TICKET t) { SetText(t, "K", "4142"); },
         [](KRV_TICKET t) { return AnswerData(t, "K").value_or("<none>"); }, "AB"},
        {"SInt32 list", [](KRV_TICKET t) { SetSInt32List(t, "K", {3, -1, 2}); },
         [](KRV_TICKET t) { return Join(AnswerSInt32List(t, "K")); }, "3,-1,2"},
        {"text list", [](KRV_TICKET t) { SetTextList(t, "K", {"a", "", "b c"}); },
         [](KRV_TICKET t) { return Join(AnswerTextList(t, "K")); }, "a,,b c"},
        {"tri-state list", [](KRV_TICKET t) { SetTriStateList(t, "K", {kTriTrue, kTriFalse, kTriUnknown}); },
         [](KRV_TICKET t) { return Join(AnswerBooleanList(t, "K")); }, "1,0,0"},
        {"class text and SInt32 side by side",
         [](KRV_TICKET t) {
             SetClassText(t, "C", "T", "x");
             // The second write goes into the class the first one made and must leave T in place;
             // the reader asks for both.
             SetClassSInt32(t, "C", "N", 12);
         },
         [](KRV_TICKET t) { return AnswerClassText(t, "C", "T") + "/" + Show(AnswerClassSInt32(t, "C", "N")); },
         "x/12"},
        {"class lists",
         [](KRV_TICKET t) {
             SetClassSInt32List(t, "C", "N", {1, 2});
             // The same for lists: writing T must not drop the N list already in the class.
             SetClassTextList(t, "C", "T", {"p", "q"});
         },
         [](KRV_TICKET t) {
             // A slash parts the two lists, because Join already uses the comma.
             return Join(AnswerClassSInt32List(t, "C", "N")) + "/" + Join(AnswerClassTextList(t, "C", "T"));
         },
         "1,2/p,q"},
        {"class unknown tri-state", [](KRV_TICKET t) { SetClassUnknown(t, "C", "B", kUnknownCodeTriState); },
         [](KRV_TICKET t) { return AnswerClassText(t, "C", "B") + "/" + Show(AnswerClassBoolean(t, "C", "B")); },
         "UNKNOWN/0"},
        {"absent class", [](KRV_TICKET) {}, [](KRV_TICKET t) { return AnswerClassText(t, "C", "T"); },
         "<status -9589>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new ticket for each case: the keys repeat, and a K or C left from an earlier row would
        // spoil the absent cases.
        KRV_TICKET ticket = NewTicket();
        c.write(ticket);
        EXPECT_EQ(c.read(ticket), c.expected);
    }
    // HoldsNoItem is tried both ways, on an empty ticket and on a written one; if it answered true
    // for both, the checks that a failed call left its answer empty would prove nothing.
    EXPECT_TRUE(HoldsNoItem(NewTicket()));
    KRV_TICKET written = NewTicket();
    SetText(written, "K", "v");
    EXPECT_FALSE(HoldsNoItem(written));
}

}  // namespace
