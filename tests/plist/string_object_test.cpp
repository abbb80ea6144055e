// String and data objects: creation, the bounded copies out (C, Pascal, ranges), ordering, formatting
// limits, number readers, and allocation failures in every creator.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "FailureWalk.h"
#include "LeakCheck.h"
#include "ObjRef.h"
#include "plist/DataObject.h"
#include "plist/NumberObject.h"
#include "plist/StringObject.h"

namespace {

// The base class checks each test for objects left over, so whatever a creator returns has to be
// released before the test ends. Results go into an ObjRef for that; calls that must yield null
// are compared directly, since they leave nothing to release.
class StringObjectTest : public LeakCheckedTest {};

// Returns a new reference that the caller has to release, or null when text is null.
ObjHeader* Str(const char* text) { return StrCreateWithCString(ObjDefaultAllocator(), text, StrSystemEncoding()); }

TEST_F(StringObjectTest, CreatorsKeepBytesExactly) {
    // The array holds six bytes, a NUL, four letters and the literal's own terminator, so sizeof
    // sjis - 1 is 11. The letter t is no hex digit and therefore ends the \x00 escape.
    const char sjis[] = "\x83\x65\x83\x58\x83\x67\x00tail";  // Shift-JIS bytes and an embedded NUL
    ObjRef fromBytes(StrCreateWithBytes(ObjDefaultAllocator(), sjis, sizeof sjis - 1, StrSystemEncoding(), false));
    ASSERT_NE(fromBytes.obj, nullptr);
    EXPECT_EQ(StrGetLength(fromBytes.obj), sizeof sjis - 1);
    EXPECT_EQ(ObjGetTypeId(fromBytes.obj), StrTypeId());

    ObjRef fromC(Str(sjis));
    EXPECT_EQ(StrGetLength(fromC.obj), 6u) << "a C string ends at its NUL";

    // The first byte counts the text, so 3 takes a, b and c. The d lies beyond the count, and
    // including it would break the equality with "abc" below.
    const uint8_t pascal[] = {3, 'a', 'b', 'c', 'd'};
    ObjRef fromP(StrCreateWithPString(0, pascal, StrSystemEncoding()));
    ObjRef abc(Str("abc"));
    EXPECT_TRUE(ObjEqual(fromP.obj, abc.obj));

    ObjRef copy(StrCreateCopy(0, fromBytes.obj));
    EXPECT_NE(copy.obj, fromBytes.obj);
    EXPECT_TRUE(ObjEqual(copy.obj, fromBytes.obj)) << "distinct strings with the same bytes are equal";

    // A null pointer is accepted when the length is 0 and gives an empty string object, while null
    // with length 4 is refused further down.
    ObjRef empty(StrCreateWithBytes(0, nullptr, 0, 0, false));
    ASSERT_NE(empty.obj, nullptr);
    EXPECT_EQ(StrGetLength(empty.obj), 0u);

    EXPECT_EQ(Str(nullptr), nullptr);
    EXPECT_EQ(StrCreateWithPString(0, nullptr, 0), nullptr);
    EXPECT_EQ(StrCreateWithBytes(0, nullptr, 4, 0, false), nullptr);
    ObjRef data(DataCreate(0, reinterpret_cast<const uint8_t*>("abc"), 3));
    EXPECT_EQ(StrCreateCopy(0, data.obj), nullptr) << "a data object is not a string";
    EXPECT_FALSE(ObjEqual(data.obj, abc.obj)) << "same bytes, different kinds";
    EXPECT_EQ(StrSystemEncoding(), 0x500u);
}

TEST_F(StringObjectTest, CStringCopyNeedsRoomForTheTerminator) {
    ObjRef s(Str("hello"));
    char buffer[8];
    // The filler makes stray writes visible: a refused copy has to leave index 0 alone, and a
    // successful one may touch indexes 0 to 5 but not 6.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_FALSE(StrGetCString(s.obj, buffer, 5, 0)) << "exactly the length: no room for the NUL";
    EXPECT_EQ(buffer[0], '#') << "nothing written on failure";
    EXPECT_TRUE(StrGetCString(s.obj, buffer, 6, 0));
    EXPECT_STREQ(buffer, "hello");
    EXPECT_EQ(buffer[6], '#');
    EXPECT_FALSE(StrGetCString(s.obj, nullptr, 8, 0));
    // A negative size has to count as no room. Converted to unsigned it would look like a huge
    // buffer and pass the check.
    EXPECT_FALSE(StrGetCString(s.obj, buffer, -1, 0));
    EXPECT_FALSE(StrGetCString(nullptr, buffer, 8, 0));
}

TEST_F(StringObjectTest, PascalCopyCutsAndClampsTheLengthByte) {
    // Here size is the whole buffer with the length byte included. Unlike the C string copy, a
    // text that does not fit is cut and the call still succeeds; lengthByte is not looked at when
    // ok is false.
    struct Case {
        uint32_t length;
        int32_t size;
        bool ok;
        uint8_t lengthByte;
    };
    // With room for at least one byte, the expected length byte is the smallest of length, size -
    // 1 and 255. For 256 into 257 that is min(256, 256, 255) = 255, so one byte is dropped
    // although the buffer could hold it.
    constexpr Case kCases[] = {
        {10, 5, true, 4},       // cut to size - 1
        {10, 11, true, 10},     // fits
        {10, 10, true, 9},      // exactly the length: cut
        {10, 1, true, 0},       // room for the length byte only
        {10, 0, false, 0},      // no room at all
        {10, -3, false, 0},
        {300, 1000, true, 255},  // fits the buffer, but a length byte holds 255 at most
        {300, 280, true, 255},   // cut to size - 1 = 279, clamped to 255
        {256, 257, true, 255},
        {255, 256, true, 255},
        {0, 1, true, 0},
    };
    for (const Case& c : kCases) {
        std::vector<uint8_t> text(c.length);
        for (uint32_t i = 0; i < c.length; ++i) {
            // Letters never equal the filler 0xEE, so a copied byte cannot be mistaken for an
            // untouched one.
            text[i] = static_cast<uint8_t>('a' + i % 26);
        }
        // For length 0 the vector's data() may be null, which the creator accepts along with a
        // zero length.
        ObjRef s(StrCreateWithBytes(0, text.data(), c.length, 0, false));
        // The real buffer is larger than the largest size in the table, 1000, so the check behind
        // the copied bytes stays inside the vector.
        std::vector<uint8_t> buffer(1100, 0xEE);
        EXPECT_EQ(StrGetPString(s.obj, buffer.data(), c.size, 0), c.ok) << c.length << " into " << c.size;
        if (!c.ok) {
            EXPECT_EQ(buffer[0], 0xEE);
            continue;
        }
        EXPECT_EQ(buffer[0], c.lengthByte) << c.length << " into " << c.size;
        // The first test skips memcmp when nothing was copied, because text.data() may be null for
        // the empty text.
        EXPECT_TRUE(c.lengthByte == 0 || std::memcmp(buffer.data() + 1, text.data(), c.lengthByte) == 0);
        // For 10 into 5 this is buffer[5], the first byte past the size that was passed.
        EXPECT_EQ(buffer[1 + c.lengthByte], 0xEE) << "nothing after the copied bytes";
    }
    uint8_t buffer[4];
    EXPECT_FALSE(StrGetPString(nullptr, buffer, 4, 0));
}

TEST_F(StringObjectTest, RangeCopyRefusesRangesOutsideTheString) {
    ObjRef s(Str("0123456789"));
    struct Case {
        int32_t location;
        int32_t length;
        int32_t bufferSize;  // -1: no buffer
        int32_t count;       // also what lands in the used cell; -7 (untouched) when refused
        const char* bytes;
    };
    // The used cell starts at this value, which no count can equal. The return value is 0 both for
    // a refused range and for an empty one; the cell tells them apart, as {4, 0} stores 0 and {8,
    // 3} leaves -7.
    constexpr int32_t kRefused = -7;
    // A range is accepted when its location is from 0 to 9, its length is not negative and its end
    // is at most 10. So {9, 1} passes, but {10, 0} does not, although it is empty. For {2,
    // INT32_MAX} a 32-bit sum would wrap to -2147483647 and slip under the limit.
    constexpr Case kCases[] = {
        {0, 10, 16, 10, "0123456789"},
        {2, 3, 16, 3, "234"},
        {2, 3, 2, 2, "23"},  // limited to the buffer
        {2, 3, -1, 3, ""},   // no buffer: the range's count
        {9, 1, 16, 1, "9"},
        {4, 0, 16, 0, ""},
        {8, 3, 16, kRefused, ""},   // runs past the end
        {10, 0, 16, kRefused, ""},  // starts at the end
        {-1, 2, 16, kRefused, ""},
        {2, -1, 16, kRefused, ""},         // a negative length is refused
        {2, INT32_MAX, 16, kRefused, ""},  // the sum would wrap in 32 bits
        {INT32_MAX, INT32_MAX, 16, kRefused, ""},
    };
    for (const Case& c : kCases) {
        uint8_t buffer[16];
        std::memset(buffer, '#', sizeof buffer);
        int32_t used = kRefused;
        // The -1 in the table stands for a null target and is passed on as size 0; a truly
        // negative size is tested after the loop.
        uint8_t* target = c.bufferSize < 0 ? nullptr : buffer;
        const int32_t count = StrGetBytes(s.obj, StrRange{c.location, c.length}, 0, '?', false, target,
                                          c.bufferSize < 0 ? 0 : c.bufferSize, &used);
        EXPECT_EQ(count, c.count == kRefused ? 0 : c.count) << c.location << "," << c.length;
        EXPECT_EQ(used, c.count) << c.location << "," << c.length;
        EXPECT_EQ(std::memcmp(buffer, c.bytes, std::strlen(c.bytes)), 0) << c.location << "," << c.length;
        // The byte after the expected text must be untouched. For {2, 3} into a size of 2 this is
        // buffer[2], which shows that the third byte was held back.
        EXPECT_EQ(buffer[std::strlen(c.bytes)], '#');
    }
    uint8_t buffer[4];
    EXPECT_EQ(StrGetBytes(s.obj, StrRange{0, 2}, 0, 0, false, buffer, -1, nullptr), 0) << "negative buffer size";
    ObjRef empty(Str(""));
    EXPECT_EQ(StrGetBytes(empty.obj, StrRange{0, 0}, 0, 0, false, nullptr, 0, nullptr), 0);
}

TEST_F(StringObjectTest, CompareOrdersByLengthFirst) {
    struct Case {
        const char* a;
        const char* b;
        int32_t order;
    };
    // Length decides first, so "b" sorts before "aa". Equal lengths are ordered by unsigned bytes:
    // as signed chars 0xff would be -1 and sort before 0x01. The results are exactly -1, 0 or 1,
    // not just a sign.
    constexpr Case kCases[] = {
        {"b", "aa", -1}, {"aa", "b", 1}, {"abc", "abd", -1}, {"abd", "abc", 1},
        {"abc", "abc", 0}, {"", "", 0},  {"\xff", "\x01", 1}, {"", "a", -1},
    };
    for (const Case& c : kCases) {
        ObjRef a(Str(c.a));
        ObjRef b(Str(c.b));
        EXPECT_EQ(StrCompare(a.obj, b.obj, 0), c.order) << c.a << " vs " << c.b;
    }
    ObjRef a(Str("a"));
    EXPECT_EQ(StrCompare(nullptr, nullptr, 0), 0) << "non-strings count as empty";
    EXPECT_EQ(StrCompare(nullptr, a.obj, 0), -1);
}

// Copies through a buffer one byte longer than the string, for the terminator. The result is built
// with an explicit length, so embedded NULs survive.
std::string TextOf(const ObjHeader* s) {
    std::string text(StrGetLength(s), '\0');
    std::vector<char> buffer(text.size() + 1);
    EXPECT_TRUE(StrGetCString(s, buffer.data(), static_cast<int32_t>(buffer.size()), 0));
    return std::string(buffer.data(), text.size());
}

// StrCreateWithFormat without the compile-time format check, for the formats that check refuses.
ObjHeader* UncheckedFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The result waits in a local because va_end has to run in this function before it returns.
    ObjHeader* string = StrCreateWithFormatV(0, nullptr, format, args);
    va_end(args);
    return string;
}

TEST_F(StringObjectTest, FormatHasTheLimitsOfItsBuffers) {
    {
        // INT_MIN has no positive counterpart in int, so negating it before printing digits would
        // overflow.
        ObjRef s(StrCreateWithFormat(0, nullptr, "%d", INT_MIN));
        EXPECT_EQ(TextOf(s.obj), "-2147483648");
    }
    {
        ObjRef s(StrCreateWithFormat(0, nullptr, "%u|%e", 4294967295u, 1.5));
        EXPECT_EQ(TextOf(s.obj), "4294967295|1.500000e+00");
    }
    EXPECT_EQ(UncheckedFormat(""), nullptr) << "empty format";
    EXPECT_EQ(UncheckedFormat(nullptr), nullptr);
    // The format is valid, but its output has no bytes, and that gives null instead of an empty
    // string object.
    EXPECT_EQ(StrCreateWithFormat(0, nullptr, "%s", ""), nullptr) << "empty output";
    {
        // In standard printf %n stores through a pointer argument, and the argument here is the
        // integer 1. Treating it as plain text means that the argument is never used.
        ObjRef s(UncheckedFormat("%n%d", 1));
        EXPECT_EQ(TextOf(s.obj), "%n%d") << "%n is no conversion: the rest comes as written";
    }

    // A format of 399 bytes is used whole and one of 400 is refused outright; it is not shortened
    // as overlong output is.
    const std::string longest(399, 'f');
    ObjRef at399(UncheckedFormat(longest.c_str()));
    EXPECT_EQ(StrGetLength(at399.obj), 399u);
    const std::string tooLong(400, 'f');
    EXPECT_EQ(UncheckedFormat(tooLong.c_str()), nullptr);

    // The full output would be 2004 bytes. The first 1023 all come from the first argument, so
    // nothing of "tail" appears.
    const std::string wide(2000, 'w');
    ObjRef cut(StrCreateWithFormat(0, nullptr, "%s%s", wide.c_str(), "tail"));
    EXPECT_EQ(TextOf(cut.obj), std::string(1023, 'w')) << "output cut at 1023 bytes";
}

TEST_F(StringObjectTest, NumberReadersFollowAtoiAndAtof) {
    struct Case {
        const char* text;
        int32_t integer;
        double real;
    };
    // The integer reader stops at the first character that cannot continue an integer, so
    // "1.500000e+00" gives 1. Values outside 32 bits stick to the nearest limit, a case in which C
    // leaves atoi undefined, while the double reader keeps the value.
    constexpr Case kCases[] = {
        {"  42abc", 42, 42.0},       {"-7.9", -7, -7.9},       {"", 0, 0.0},
        {"x1", 0, 0.0},              {"1.500000e+00", 1, 1.5}, {"99999999999", INT32_MAX, 99999999999.0},
        {"-99999999999", INT32_MIN, -99999999999.0},
    };
    for (const Case& c : kCases) {
        ObjRef s(Str(c.text));
        EXPECT_EQ(StrGetIntValue(s.obj), c.integer) << c.text;
        EXPECT_EQ(StrGetDoubleValue(s.obj), c.real) << c.text;
    }
    // The literal is split because \034 would be read as a single octal escape. The five bytes are
    // 1, 2, NUL, 3 and 4, and reading stops at the NUL.
    ObjRef withNul(StrCreateWithBytes(0, "12\0" "34", 5, 0, false));
    EXPECT_EQ(StrGetIntValue(withNul.obj), 12);
    EXPECT_EQ(StrGetIntValue(nullptr), 0);
    EXPECT_EQ(StrGetDoubleValue(nullptr), 0.0);
}

TEST_F(StringObjectTest, DataObjectsCopyTheirBytes) {
    // The leading zero and the 0xFF show that the bytes are handled by length and not as text.
    const uint8_t bytes[] = {0, 1, 2, 0xFF};
    ObjRef data(DataCreate(0, bytes, sizeof bytes));
    ASSERT_NE(data.obj, nullptr);
    EXPECT_EQ(ObjGetTypeId(data.obj), DataTypeId());
    EXPECT_EQ(DataGetLength(data.obj), 4u);
    // The object has storage of its own, so it does not depend on the caller's array.
    EXPECT_NE(DataGetBytePtr(data.obj), bytes);
    EXPECT_EQ(std::memcmp(DataGetBytePtr(data.obj), bytes, 4), 0);

    ObjRef copy(DataCreateCopy(0, data.obj));
    EXPECT_TRUE(ObjEqual(copy.obj, data.obj));
    EXPECT_NE(DataGetBytePtr(copy.obj), DataGetBytePtr(data.obj));

    ObjRef empty(DataCreate(0, nullptr, 0));
    ASSERT_NE(empty.obj, nullptr);
    EXPECT_EQ(DataGetLength(empty.obj), 0u);
    EXPECT_EQ(DataGetBytePtr(empty.obj), nullptr) << "an empty data object has no bytes";

    // The length is set at creation and the bytes are filled in afterwards. The result equals a
    // data object created from the same bytes, so mutability plays no part in equality.
    ObjRef mutableData(DataCreateMutable(0, 3));
    ASSERT_NE(DataGetMutableBytePtr(mutableData.obj), nullptr);
    std::memcpy(DataGetMutableBytePtr(mutableData.obj), "xyz", 3);
    ObjRef xyz(DataCreate(0, reinterpret_cast<const uint8_t*>("xyz"), 3));
    EXPECT_TRUE(ObjEqual(mutableData.obj, xyz.obj));
    EXPECT_FALSE(ObjEqual(data.obj, xyz.obj));

    EXPECT_EQ(DataCreate(0, nullptr, 2), nullptr);
    ObjRef s(Str("abc"));
    EXPECT_EQ(DataCreateCopy(0, s.obj), nullptr);
    // The data readers answer 0 and null for an object of another kind.
    EXPECT_EQ(DataGetLength(s.obj), 0u);
    EXPECT_EQ(DataGetBytePtr(s.obj), nullptr);
}

TEST_F(StringObjectTest, ByteHelpersCompareStringsAndData) {
    ObjRef a(Str("same"));
    ObjRef b(Str("same"));
    ObjRef c(Str("diff"));
    ObjRef d(DataCreate(0, reinterpret_cast<const uint8_t*>("same"), 4));
    EXPECT_TRUE(ObjBytesEqual(a.obj, b.obj));
    EXPECT_FALSE(ObjBytesEqual(a.obj, c.obj));
    // Both objects hold the same four bytes, so the false result comes from the difference in
    // kind.
    EXPECT_FALSE(ObjBytesEqual(a.obj, d.obj));
    EXPECT_FALSE(ObjBytesEqual(a.obj, nullptr));
    EXPECT_TRUE(ObjBytesEqualUnchecked(a.obj, b.obj));
    EXPECT_EQ(ObjGetLengthUnlocked(d.obj), 4u);
    EXPECT_EQ(ObjGetLengthUnlocked(nullptr), 0u);
}

// An object's own block comes from a chunk that other objects may already have made, so a creator makes
// between its payload's blocks (most - 1) and those plus a chunk (most).
void ExpectAllocations(uint64_t made, uint64_t most) {
    // The caller has to pass at least 1, because most - 1 is unsigned and would wrap for 0. A
    // limit of 2 allows 1 or 2 allocations, and a limit of 1 allows 0 or 1.
    EXPECT_GE(made, most - 1);
    EXPECT_LE(made, most);
}

TEST_F(StringObjectTest, AllocationFailuresInCreatorsLeaveNothing) {
    const uint8_t bytes[] = {1, 2, 3};
    ObjRef source(Str("source"));
    ObjRef sourceData(DataCreate(0, bytes, 3));
    const auto made = [](ObjHeader* obj) {
        ObjRelease(obj);
        return obj != nullptr;
    };
    // A short text lies in its string's own block; a long one has a block of its own besides.
    ExpectAllocations(WalkAllocationFailures([&] { return made(Str("text")); }), 1u);
    ExpectAllocations(WalkAllocationFailures([&] { return made(StrCreateCopy(0, source.obj)); }), 1u);
    ExpectAllocations(WalkAllocationFailures([&] { return made(StrCreateWithFormat(0, nullptr, "%d", 5)); }), 1u);
    const std::string longText(200, 'l');
    ObjRef longSource(Str(longText.c_str()));
    ExpectAllocations(WalkAllocationFailures([&] { return made(Str(longText.c_str())); }), 2u);
    ExpectAllocations(WalkAllocationFailures([&] { return made(StrCreateCopy(0, longSource.obj)); }), 2u);
    ExpectAllocations(WalkAllocationFailures([&] { return made(Str("")); }), 1u);
    ExpectAllocations(WalkAllocationFailures([&] { return made(DataCreate(0, bytes, 3)); }), 2u);
    ExpectAllocations(WalkAllocationFailures([&] { return made(DataCreateCopy(0, sourceData.obj)); }), 2u);
    ExpectAllocations(WalkAllocationFailures([&] { return made(DataCreateMutable(0, 10)); }), 2u);
    const int32_t value = 5;
    ExpectAllocations(WalkAllocationFailures([&] { return made(NumCreate(0, kNumSInt32, &value)); }), 1u);
}

}  // namespace
