// The byte layout of printer addresses by kind: what the builders write and what the accessors read.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "KRVSRVC/PrinterAddressLayout.h"

namespace {

// Pins down the 54-byte form of a printer address from both sides: the raw bytes the builders
// write and the values the accessors read back. Kind and family come first, two bytes each with
// the low byte in front; what follows depends on the kind. Bytes and Expected bring both sides to
// full-length vectors, so one comparison also covers the unused tail, which has to be zero.
std::vector<uint8_t> Bytes(const PrinterAddress& address) {
    const uint8_t* bytes = addressBytes(address);
    return {bytes, bytes + kAddressSize};
}

// The expected 54 bytes: the given leading bytes, then zeros.
std::vector<uint8_t> Expected(std::vector<uint8_t> leading) {
    leading.resize(kAddressSize, 0);
    return leading;
}

struct LayoutCase {
    const char* what;
    PrinterAddress address;
    std::vector<uint8_t> leading;
};

TEST(PrinterAddressLayoutTest, BuildersWriteTheLayoutOfTheirKind) {
    // The LPR address starts as a plain IP address; only kind and port are then overwritten, and
    // bytes 2 and 3 must still hold the IP family.
    PrinterAddress lpr = addressMakeIp({10, 0, 0, 7});
    addressSetKind(lpr, KRV_ADDR_IP_LPR);
    // The port is stored high byte first: the expected 0x02, 0x03 reads as 0x0203 = 515. The
    // default 0xB9B9 looks the same in either order, so this case alone shows it.
    addressSetIpPort(lpr, kLprPort);
    PrinterAddress jobPort = addressMakePort(KRV_ADDR_IEEE1394, "MVK1394_1");
    addressSetKind(jobPort, KRV_ADDR_IEEE1394_JOB);
    // Kind and port value are all that set the job copy apart: 0x0101 against 0x0102, and 16
    // against 32.
    addressSetPortValue(jobPort, kPortValueJob);

    const LayoutCase cases[] = {
        {"IP, protocol", addressMakeIp({192, 168, 1, 20}),
         {0x11, 0x00, 0x02, 0x00, 0xB9, 0xB9, 192, 168, 1, 20}},
        {"IP, LPR", lpr, {0x06, 0x00, 0x02, 0x00, 0x02, 0x03, 10, 0, 0, 7}},
        {"IPX", addressMakeIpx(0x12345678, {1, 2, 3, 4, 5, 6}),
         {0xE8, 0x03, 0x06, 0x00, 0x78, 0x56, 0x34, 0x12, 1, 2, 3, 4, 5, 6, 0xB9, 0xB9}},
        {"local port", addressMakePort(KRV_ADDR_LOCAL_PORT, "LPT1:"),
         {0x0E, 0x01, 0x07, 0x97, 0x20, 0x00, 'L', 'P', 'T', '1', ':'}},
        {"IEEE 1394", addressMakePort(KRV_ADDR_IEEE1394, "MVK1394_1"),
         {0x02, 0x01, 0x77, 0x97, 0x20, 0x00, 'M', 'V', 'K', '1', '3', '9', '4', '_', '1'}},
        {"IEEE 1394, job copy", jobPort,
         {0x01, 0x01, 0x77, 0x97, 0x10, 0x00, 'M', 'V', 'K', '1', '3', '9', '4', '_', '1'}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Bytes(c.address), Expected(c.leading));
        // Compares the family stored in the bytes with the one derived from the kind, so a kind
        // changed without a fitting family fails here.
        EXPECT_EQ(addressFamily(c.address), addressFamilyOfKind(addressKind(c.address)));
    }
}

TEST(PrinterAddressLayoutTest, AccessorsReadWhatTheBuildersWrote) {
    const PrinterAddress ip = addressMakeIp({192, 168, 1, 20});
    EXPECT_EQ(addressKind(ip), KRV_ADDR_IP);
    EXPECT_EQ(addressIpPort(ip), 47545);
    EXPECT_EQ(addressIpv4(ip), (std::array<uint8_t, 4>{192, 168, 1, 20}));

    const PrinterAddress ipx = addressMakeIpx(0xA1B2C3D4, {9, 8, 7, 6, 5, 4});
    EXPECT_EQ(addressFamily(ipx), KRV_FAMILY_IPX);
    // Four different bytes, so a network number read in the wrong byte order cannot match.
    EXPECT_EQ(addressIpxNetwork(ipx), 0xA1B2C3D4u);
    EXPECT_EQ(addressIpxNode(ipx), (std::array<uint8_t, 6>{9, 8, 7, 6, 5, 4}));
    EXPECT_EQ(addressIpxSocket(ipx), 47545);

    const PrinterAddress port = addressMakePort(KRV_ADDR_LOCAL_PORT, "USB001");
    EXPECT_EQ(addressPortValue(port), 32);
    EXPECT_EQ(addressPortName(port), "USB001");

    EXPECT_EQ(addressFamilyOfKind(50689), 0) << "a kind outside the table has no family";
}

// A name has bytes 6 to 25 to itself. With all 20 in use no zero ends it there, so the reader has
// to stop by count.
TEST(PrinterAddressLayoutTest, PortNamesAreCutToTwentyCharacters) {
    const struct {
        std::string name;
        std::string stored;
    } cases[] = {
        {"", ""},
        {"USB0012345678901234", "USB0012345678901234"},            // 19
        {"USB00123456789012345", "USB00123456789012345"},          // exactly 20: no terminator inside
        {"USB00123456789012345678", "USB00123456789012345"},       // 23
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PrinterAddress address = addressMakePort(KRV_ADDR_LOCAL_PORT, c.name);
        EXPECT_EQ(addressPortName(address), c.stored);
        const uint8_t* bytes = addressBytes(address);
        EXPECT_EQ(std::memcmp(bytes + kAddressPortNameOffset, c.stored.data(), c.stored.size()), 0);
        // For the 23-character name this starts at 6 + 20 = 26 and fails if a cut character was
        // written past the field.
        for (size_t i = kAddressPortNameOffset + c.stored.size(); i < kAddressSize; ++i) {
            EXPECT_EQ(bytes[i], 0) << "byte " << i;
        }
    }
}

}  // namespace
