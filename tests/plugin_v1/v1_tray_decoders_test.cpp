// The version-1 list decoders on byte vectors: every tray, bin, unit, finisher, finishing and list-object
// answer whose count or length passes its bytes gives 9 without a read past them (each answer lies in
// a block of exactly its size, for the address sanitizer), the rows read before it keep their values,
// and the row getters' bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plist/MemHandle.h"
#include "plugin_v1/Xdmr1DeviceLists.h"
#include "plugin_v1/Xdmr1Requests.h"
#include "plugin_v1/Xdmr1Session.h"
#include "plugin_v1/Xdmr1TraysBins.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The bytes in a heap block of exactly their size.
class Exact {
public:
    // The block is at least one byte long while size_ keeps the true length, so an empty answer
    // still gives an empty span. The copy is skipped for an empty vector, whose data() may be
    // null.
    explicit Exact(const Bytes& bytes) : size_(bytes.size()), block_(new uint8_t[bytes.empty() ? 1 : bytes.size()]) {
        if (!bytes.empty()) {
            std::memcpy(block_.get(), bytes.data(), bytes.size());
        }
    }
    // The span borrows the block, so the Exact must outlive each use of it; the tests keep it in a
    // named local for that reason.
    std::span<const uint8_t> span() const { return {block_.get(), size_}; }

private:
    size_t size_;
    std::unique_ptr<uint8_t[]> block_;
};

// Joins the parts in order with nothing between them. A braced part is a list of byte values, so
// {3} is the single byte 3 and not three bytes.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}
// Low byte first: 2150 is 0x0866 and becomes 66 08.
Bytes Id(uint16_t id) { return {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)}; }
// One length byte, then the characters, with no terminator. The length is cut to eight bits, so a
// text must stay within 255 characters: 256 would be written as length 0.
Bytes Pascal(const std::string& text) {
    Bytes out;
    out.reserve(1 + text.size());
    out.push_back(static_cast<uint8_t>(text.size()));
    for (const char c : text) {
        out.push_back(static_cast<uint8_t>(c));
    }
    return out;
}
// The parentheses matter: Bytes{n, 0} would be a vector of two bytes, not n zeros.
Bytes Zeros(size_t n) { return Bytes(n, 0); }

// One 2150 entry: number, code 0, name, type 2, one alias byte, orientation 1, capacity 250.
Bytes Tray2150(uint8_t number, const std::string& name) {
    // With the name "A" this is 3 + 2 + 4 + 4 = 13 bytes. In {2, 1, 7, 1} the first 1 counts the
    // alias bytes, 7 is the alias byte itself and the last 1 is the orientation; the capacity is a
    // little-endian u32.
    return Concat({{number, 0, 0}, Pascal(name), {2, 1, 7, 1}, {250, 0, 0, 0}});
}

// A table test: each case pairs an answer with the decoder that must refuse it. Two cases are
// refused for their attribute id instead of their length: the 2151 answer holds a whole entry but
// is decoded as 2150, and id 4 belongs to no list.
TEST(Xdmr1TrayDecoders, CountsAndLengthsPastTheBytesGiveNineWithoutARead) {
    struct Case {
        const char* what;
        Bytes answer;
        std::function<intptr_t(std::span<const uint8_t>)> decode;
    };
    // Scratch rows shared by the cases through references. What a refused answer leaves in them is
    // not checked here but in the next test.
    Xdmr1TrayRow trays[3];
    Xdmr1BinRow bins[3];
    // Makes a decoder bound to one attribute id. The id is captured by value because the parameter
    // is gone by the time the inner lambda runs; the rows outlive it and are captured by
    // reference.
    const auto trayRows = [&](uint16_t id) {
        return [&, id](std::span<const uint8_t> a) { return xdmr1DecodeTrayRows(a, id, trays); };
    };
    // The media decoders work on rows that already have numbers. Row 0 is set to 1 before each
    // call, the same value as the byte after the count in the three media answers, whatever an
    // earlier case left in the shared row.
    const auto trayMedia = [&](uint16_t id) {
        return [&, id](std::span<const uint8_t> a) {
            trays[0].trayNumber = 1;
            return xdmr1DecodeTrayMedia(a, id, trays);
        };
    };
    const Case cases[] = {
        {"2150: three entries counted, one sent", Concat({Id(2150), {3}, Tray2150(1, "A")}), trayRows(2150)},
        {"2150: a name past the bytes", Concat({Id(2150), {1, 1, 0, 0, 40}, {'A', 'B'}}), trayRows(2150)},
        {"2150: an alias run past the bytes", Concat({Id(2150), {1, 1, 0, 0}, Pascal("A"), {2, 200, 1}}),
         trayRows(2150)},
        {"2150: another attribute", Concat({Id(2151), {1}, Tray2150(1, "A")}), trayRows(2150)},
        {"2085: type 2 without its 41 bytes", Concat({Id(2085), {1, 1}, Pascal("A"), {2}, Zeros(30)}), trayRows(2085)},
        {"2152: two entries counted, one sent", Concat({Id(2152), {2, 1}, Zeros(17)}), trayMedia(2152)},
        {"2086: kind 2 with a 32-byte entry", Concat({Id(2086), {1, 1, 0, 0, 2}, Zeros(28)}), trayMedia(2086)},
        {"2216: an entry cut short", Concat({Id(2216), {1, 1, 1, 1}}), trayMedia(2216)},
        {"2153: a name past the bytes",
         Concat({Id(2153), {1, 1, 0, 0, 9, 'a'}}), [&](std::span<const uint8_t> a) { return xdmr1DecodeBinRows(a, 2153, bins); }},
        {"2088: an alias run past the bytes", Concat({Id(2088), {1, 1}, Pascal("B"), {1, 5, 0, 0, 9}}),
         [&](std::span<const uint8_t> a) { return xdmr1DecodeBinRows(a, 2088, bins); }},
        {"2154: two entries counted, one sent", Concat({Id(2154), {2, 1, 20, 0}}),
         [&](std::span<const uint8_t> a) { return xdmr1DecodeBinLingers(a, bins); }},
        {"2088's largest number: an entry cut short", Concat({Id(2088), {2, 7}, Pascal("B"), {1, 5, 0, 0, 0, 0}}),
         [](std::span<const uint8_t> a) {
             uint8_t largest = 0;
             return xdmr1DecodeLargestBinNumber(a, &largest);
         }},
        {"2163: a second block past the bytes",
         Concat({Id(2163), {1, 0, 0, 0}, Pascal("P"), {6}, Zeros(16), {0, 30, 1}}), [](std::span<const uint8_t> a) {
             uint8_t punch = 7;
             uint8_t binCount = 0;
             return xdmr1DecodePunchType(a, &punch, &binCount);
         }},
        {"2163: a name past the bytes", Concat({Id(2163), {1, 0, 0, 0, 200}, Zeros(20)}), [](std::span<const uint8_t> a) {
             // The name length says 200 and 20 bytes follow it.
             uint8_t present = 0;
             return xdmr1DecodeInserter(a, &present);
         }},
        {"2131: a name past the bytes", Concat({Id(2131), {0, 0, 0, 20, 'F'}}), [](std::span<const uint8_t> a) {
             // Room for the length byte and the 255 characters that one byte can count at most.
             uint8_t name[256];
             uint8_t type = 0;
             uint8_t binCount = 0;
             return xdmr1DecodeFinisher(a, name, &type, &binCount);
         }},
        {"2159: two entries counted, one sent", Concat({Id(2159), {2, 12}, Zeros(20)}), [](std::span<const uint8_t> a) {
             uint32_t bits = 0;
             return xdmr1DecodeUnitCodes(a, &bits);
         }},
        {"2125: a count past the bytes", Concat({Id(2125), {3, 1, 1}}), [](std::span<const uint8_t> a) {
             uint32_t bits = 0;
             return xdmr1DecodeOptionCodes(a, &bits);
         }},
        {"2054: a u16 count past the bytes", Concat({Id(2054), {0, 1, 12, 0, 0, 0, 1}}), [](std::span<const uint8_t> a) {
             // The count bytes 0, 1 are 256 in little-endian order, with five bytes behind them.
             // Read as a single byte the count would be 0 and the answer would look empty.
             uint32_t bits = 0;
             return xdmr1DecodeFinishing(a, false, &bits);
         }},
        {"1050: a name past the bytes", Concat({Id(1050), {1, 0, 4, 0, 0, 50}}), [](std::span<const uint8_t> a) {
             // The length byte 50 is the last byte of the answer, so the name has no bytes at all.
             bool unitCodes = false;
             return xdmr1DecodeUnitCodeChoice(a, &unitCodes);
         }},
        {"11608: a block past the bytes", Concat({{1, 0, 0, 0}, Id(11608), {1, 9, 2, 'y', 'y', 8, 40, 'm'}}),
         [](std::span<const uint8_t> a) { return xdmr1ForEachListObject(a, 1, 1, [](const Xdmr1ListValues&) {}); }},
        {"10601: a name past the bytes", Concat({{1, 0, 0, 0}, Id(10601), {0, 0, 9, 'a'}}),
         [](std::span<const uint8_t> a) { return xdmr1ForEachListObject(a, 1, 1, [](const Xdmr1ListValues&) {}); }},
        {"two objects counted, one sent", Concat({{1, 0, 0, 0}, Id(10617), {1, 0}}),
         [](std::span<const uint8_t> a) { return xdmr1ForEachListObject(a, 2, 1, [](const Xdmr1ListValues&) {}); }},
        {"an attribute of no list", Concat({{1, 0, 0, 0}, Id(4), {0, 0}}),
         [](std::span<const uint8_t> a) { return xdmr1ForEachListObject(a, 1, 1, [](const Xdmr1ListValues&) {}); }},
        {"the named setting's text past the bytes", Concat({{1}, Pascal("N"), Pascal(""), {1, 0, 9, 'S'}}),
         [](std::span<const uint8_t> a) {
             uint8_t kind = 0;
             uint16_t value = 0;
             uint8_t text[256];
             return static_cast<intptr_t>(
                 xdmr1DecodeNamedSetting(a.data(), static_cast<uint32_t>(a.size()), &kind, &value, text));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so the block ends at that answer's last byte and the sanitizer
        // reports a read one byte further.
        const Exact answer(c.answer);
        EXPECT_EQ(c.decode(answer.span()), 9);
    }
}

TEST(Xdmr1TrayDecoders, RowsReadBeforeAShortEntryKeepTheirValues) {
    // Three entries counted, two sent whole at 18 bytes each, and the third cut after two bytes,
    // inside its three-byte number and code.
    const Exact answer(Concat({Id(2150), {3}, Tray2150(1, "Tray 1"), Tray2150(2, "Tray 2"), {3, 0}}));
    Xdmr1TrayRow rows[3];
    EXPECT_EQ(xdmr1DecodeTrayRows(answer.span(), 2150, rows), 9);
    EXPECT_EQ(rows[0].trayNumber, 1);
    EXPECT_EQ(rows[1].trayNumber, 2);
    // trayName keeps the Pascal form: the length in byte 0 and the text from byte 1, so the length
    // has to be passed to the string.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rows[1].trayName + 1), rows[1].trayName[0]), "Tray 2");
    EXPECT_EQ(rows[1].trayAlias[0], 7);
    EXPECT_EQ(rows[1].trayAlias[1], 101) << "the alias bytes not sent keep their default";
    // The third entry's number byte, 3, was in the answer, yet the row shows 0: a row takes
    // nothing from an entry that is cut short.
    EXPECT_EQ(rows[2].trayNumber, 0) << "the short entry left at its defaults";
    // This 2 is the row's default, since the answer ends before the third entry's type byte.
    EXPECT_EQ(rows[2].trayType, 2);
    EXPECT_EQ(rows[2].mediumColor, 255);
}

TEST(Xdmr1TrayDecoders, TheRowGettersBounds) {
    Xdmr1Session session{};
    // A row list is one block: a head that starts with the u32 row count, then the rows. This one
    // has room for two cleared tray rows.
    Handle list = HandleNewClear(static_cast<uint32_t>(kXdmr1RowListHead + 2 * sizeof(Xdmr1TrayRow)));
    ASSERT_NE(list, nullptr);
    const uint32_t two = 2;
    // A Handle points to the block's pointer, so *list is the block and its first four bytes are
    // the count.
    std::memcpy(*list, &two, sizeof two);
    Xdmr1TrayRow row{};
    // The caller states the row size before the call, and any other value is refused with -50.
    row.size = sizeof row;
    // Indexes start at 0, so 1 is the last of two rows. The stored row is all zeros, but the next
    // check shows that the caller still finds its size set afterwards and can use the row again.
    EXPECT_EQ(xdmr1GetTrayRow(&session, list, 1, &row), 0);
    EXPECT_EQ(row.size, sizeof row);
    EXPECT_EQ(xdmr1GetTrayRow(&session, list, 2, &row), -50) << "at the count";
    row.size = sizeof row - 1;
    EXPECT_EQ(xdmr1GetTrayRow(&session, list, 0, &row), -50) << "another size";
    row.size = sizeof row;
    EXPECT_EQ(xdmr1GetTrayRow(nullptr, list, 0, &row), -50);
    EXPECT_EQ(xdmr1GetTrayRow(&session, list, 0, nullptr), -50);
    Xdmr1BinRow bin{};
    bin.size = sizeof bin;
    EXPECT_EQ(xdmr1GetBinRow(&session, list, 0, &bin), 0) << "a list of two bins fits in the same bytes";
    // A count that passes the handle's bytes is refused rather than read past.
    const uint32_t many = 1000;
    // Index 5 is below the count of 1000, so a check against the count alone would let it through;
    // the block's own size, two rows, has to refuse it.
    std::memcpy(*list, &many, sizeof many);
    EXPECT_EQ(xdmr1GetTrayRow(&session, list, 5, &row), -50);
    HandleDispose(list);

    uint8_t punch = 0;
    uint8_t bins = 0;
    // The result type is wider than the status, so -50 must keep its sign. punch starts at 0,
    // which shows that the 7 below was written by the call even though the session is null.
    EXPECT_EQ(xdmr1GetPunchType(nullptr, &punch, &bins), -50) << "widened with its sign";
    EXPECT_EQ(punch, 7);
}

}  // namespace
