// The C-string, Pascal-string and hex utilities: Shift-JIS cuts with canaries after every destination,
// the bounded copies and compares, Pascal writers that stop at 255 bytes, and hex text in both forms.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "LeakCheck.h"
#include "platform/heap.h"
#include "plist/StrUtil.h"
#include "plist/StringObject.h"

namespace {

// A byte that a correct copy leaves standing after its terminator, so any change there shows a
// write past the end.
constexpr uint8_t kCanary = 0xCC;

class StrUtilTest : public LeakCheckedTest {};

// The bytes of a destination up to its NUL, and whether every byte after the NUL is still the canary.
struct Written {
    std::string text;
    bool canariesIntact;
};

// Call this only after something has written a terminator: strlen runs first and would leave a
// buffer that holds nothing but canaries.
Written Inspect(const std::array<char, 48>& buffer) {
    const size_t length = std::strlen(buffer.data());
    bool intact = true;
    for (size_t i = length + 1; i < buffer.size(); ++i) {
        intact = intact && static_cast<uint8_t>(buffer[i]) == kCanary;
    }
    return {std::string(buffer.data(), length), intact};
}

std::array<char, 48> Canaried() {
    std::array<char, 48> buffer;
    buffer.fill(static_cast<char>(kCanary));
    return buffer;
}

TEST_F(StrUtilTest, ShiftJisCopyNeverSplitsACharacter) {
    // With n = 3, the bytes ab leave room for one more, but 0x82 starts a pair, so a space fills
    // the place. The rows with 0x80, 0x9F, 0xA0, 0xDF, 0xE0, 0xFC and 0xFD test the edges of the
    // lead-byte ranges: a byte wrongly taken for a lead byte would turn into a space or be
    // dropped.
    const struct {
        const char* source;
        int32_t n;
        const char* expected;
    } cases[] = {
        {"ab\x82\xA0", 3, "ab "},                 // the double-byte character no longer fits: one space
        {"ab\x82\xA0", 4, "ab\x82\xA0"},          // it fits exactly
        {"ab\x82\xA0", 9, "ab\x82\xA0"},
        {"\x82\xA0", 1, " "},                     // a lead byte at the limit
        {"\x82\xA0x", 2, "\x82\xA0"},
        {"\x82\xA0xy", 3, "\x82\xA0x"},
        {"a\x82", 5, "a"},                        // a lead byte just before the terminator is dropped
        {"\x9F", 4, ""},
        {"\xE0\x40\xFC\xFC", 4, "\xE0\x40\xFC\xFC"},
        {"\xE0\x40\xFC\xFC", 3, "\xE0\x40 "},
        {"\x80\xA0\xDF\xFD", 4, "\x80\xA0\xDF\xFD"},  // single bytes between and after the lead ranges
        {"\x80\xA0\xDF\xFD", 2, "\x80\xA0"},
        {"\x9F\x40\x80", 3, "\x9F\x40\x80"},
        {"abc", 2, "ab"},
        {"abc", 0, ""},
        {"abc", -7, ""},
        {"", 4, ""},
    };
    for (const auto& c : cases) {
        std::array<char, 48> buffer = Canaried();
        EXPECT_EQ(CStrCopySjisN(buffer.data(), c.source, c.n), buffer.data());
        const Written written = Inspect(buffer);
        EXPECT_EQ(written.text, c.expected) << c.source << " n=" << c.n;
        EXPECT_TRUE(written.canariesIntact) << c.source << " n=" << c.n;
        // The limit counts text bytes without the terminator, so a destination needs n + 1 bytes.
        // A negative limit counts as 0 and still leaves an empty string.
        EXPECT_LE(written.text.size(), static_cast<size_t>(c.n < 0 ? 0 : c.n));
    }
    std::array<char, 48> buffer = Canaried();
    CStrCopyModeN(buffer.data(), "ab\x82\xA0", 3, 0);
    EXPECT_EQ(Inspect(buffer).text, "ab ");
    CStrCopyModeN(buffer.data(), "ab\x82\xA0", 3, 1);
    EXPECT_EQ(Inspect(buffer).text, "ab\x82") << "any other mode cuts plainly";
    EXPECT_EQ(CStrCopySjisN(nullptr, "a", 3), nullptr);
}

TEST_F(StrUtilTest, BoundedCopyZeroFillsAndTerminatesAfterN) {
    std::array<char, 48> buffer = Canaried();
    // The result is the destination plus n, not the end of the text. Here ab is padded with zeros
    // to four bytes and a terminator follows at index 4, so five bytes are written.
    EXPECT_EQ(CStrCopyN(buffer.data(), "ab", 4), buffer.data() + 4);
    EXPECT_EQ(std::memcmp(buffer.data(), "ab\0\0\0", 5), 0);
    EXPECT_EQ(static_cast<uint8_t>(buffer[5]), kCanary);

    buffer = Canaried();
    // The source is longer than the limit: three characters are kept and the terminator goes to
    // index 3.
    EXPECT_EQ(CStrCopyN(buffer.data(), "abcdef", 3), buffer.data() + 3);
    EXPECT_EQ(std::memcmp(buffer.data(), "abc\0", 4), 0);
    EXPECT_EQ(static_cast<uint8_t>(buffer[4]), kCanary);

    buffer = Canaried();
    // Even a limit of 0 writes the terminator, so the destination needs at least one byte.
    EXPECT_EQ(CStrCopyN(buffer.data(), "abc", 0), buffer.data());
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(static_cast<uint8_t>(buffer[1]), kCanary);

    buffer = Canaried();
    // Copy and append return the address of the terminator they wrote, not the start of the text.
    EXPECT_EQ(CStrCopy(buffer.data(), "xy"), buffer.data() + 2);
    EXPECT_EQ(CStrAppend(buffer.data(), "z"), buffer.data() + 3);
    // The limit counts the characters added, not the total: two of the five join the three already
    // there.
    EXPECT_EQ(CStrAppendN(buffer.data(), "12345", 2), buffer.data() + 5);
    EXPECT_EQ(Inspect(buffer).text, "xyz12");
    EXPECT_EQ(buffer[5], '\0');
    EXPECT_EQ(static_cast<uint8_t>(buffer[6]), kCanary);
    // With a null source, append still returns the end of the text, but copy returns the start of
    // the destination.
    EXPECT_EQ(CStrAppend(buffer.data(), nullptr), buffer.data() + 5);
    EXPECT_EQ(CStrCopy(buffer.data(), nullptr), buffer.data());
    EXPECT_EQ(CStrLength(nullptr), 0u);
    EXPECT_EQ(CStrLength("abc"), 3u);
}

TEST_F(StrUtilTest, ComparesAndSearches) {
    // The result is the difference of the first two bytes that differ, the terminator included: ab
    // against abc gives 0 - 99. Bytes are signed, so 0x82 is -126 and the last row gives -191,
    // where unsigned bytes would give 65. A null on either side gives -1, so the sign does not
    // tell which one was null.
    const struct {
        const char* a;
        const char* b;
        int16_t expected;
    } compares[] = {
        {"abc", "abc", 0},     {nullptr, "a", -1},   {"a", nullptr, -1}, {"abc", "abd", -1},
        {"b", "a", 1},         {"ab", "abc", -'c'},  {"", "", 0},
        {"\x82", "A", -126 - 65},  // signed 8-bit bytes
    };
    for (const auto& c : compares) {
        EXPECT_EQ(CStrCompare(c.a, c.b), c.expected) << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
    }
    EXPECT_EQ(CStrCompareN("abcx", "abcy", 3), 0);
    EXPECT_EQ(CStrCompareN("abcx", "abcy", 4), -1);
    // The compare ends at the shared terminator and does not read on to the tenth byte.
    EXPECT_EQ(CStrCompareN("ab", "ab", 10), 0);
    // A count of 0 gives -1, not equality; MemCompare below does the same.
    EXPECT_EQ(CStrCompareN("a", "a", 0), -1);

    const char* haystack = "find the needle";
    // The needle starts after the nine characters of "find the ".
    EXPECT_EQ(CStrFind(haystack, "needle"), haystack + 9);
    EXPECT_EQ(CStrFind(haystack, ""), haystack);
    EXPECT_EQ(CStrFind(haystack, "pin"), nullptr);
    EXPECT_EQ(CStrFind("", "a"), nullptr);
    EXPECT_EQ(CStrFind(nullptr, "a"), nullptr);

    const uint8_t x[] = {1, 0x80};
    const uint8_t y[] = {1, 0x7F};
    // Bytes are unsigned here, so 0x80 is above 0x7F, and the result is just 1, 0 or -1.
    // CStrCompare differs on both points.
    EXPECT_EQ(MemCompare(x, y, 2), 1);
    EXPECT_EQ(MemCompare(y, x, 2), -1);
    EXPECT_EQ(MemCompare(x, x, 2), 0);
    EXPECT_EQ(MemCompare(x, y, 0), -1);
    EXPECT_EQ(MemCompare(nullptr, y, 2), -1);

    std::array<uint8_t, 4> block{1, 2, 3, 4};
    // The value comes before the count. Three bytes become 9, the next call clears the first of
    // them, and the fourth keeps its 4.
    MemFill(block.data(), 9, 3);
    MemZero(block.data(), 1);
    EXPECT_EQ(block, (std::array<uint8_t, 4>{0, 9, 9, 4}));
    MemFill(nullptr, 1, 3);
    // Only has to return: taken as an unsigned length, -1 would be an enormous count.
    MemZero(block.data(), -1);
}

// A Pascal buffer of 256 bytes followed by canaries.
struct PBuffer {
    // A length byte and at most 255 characters fill 256 bytes, which leaves 44 canaries behind the
    // longest string.
    std::array<uint8_t, 300> bytes;
    PBuffer() { bytes.fill(kCanary); }
    uint8_t* data() { return bytes.data(); }
    // Takes the length from the first byte, so a NUL inside the text does not cut it short.
    std::string text() const { return std::string(reinterpret_cast<const char*>(bytes.data() + 1), bytes[0]); }
    // The argument is the index of the first byte that must be untouched, which is one more than
    // the text length after an exact write.
    bool tailIntact(size_t from) const {
        for (size_t i = from; i < bytes.size(); ++i) {
            if (bytes[i] != kCanary) {
                return false;
            }
        }
        return true;
    }
};

TEST_F(StrUtilTest, PascalWritersStopAt255Bytes) {
    const std::string long300(300, 'L');
    PBuffer p;
    // The count returned includes the length byte: 255 characters give 256, and the three of abc
    // below give 4.
    EXPECT_EQ(CStrToPStr(long300.c_str(), p.data()), 256);
    EXPECT_EQ(p.text(), std::string(255, 'L'));
    EXPECT_TRUE(p.tailIntact(256));

    PBuffer q;
    EXPECT_EQ(CStrToPStr("abc", q.data()), 4);
    EXPECT_EQ(CStrAppendToPStr("de", q.data()), 6);
    EXPECT_EQ(q.text(), "abcde");
    // Five characters are already there, so 250 of the 300 fit.
    EXPECT_EQ(CStrAppendToPStr(long300.c_str(), q.data()), 256);
    EXPECT_EQ(q.text(), "abcde" + std::string(250, 'L'));
    EXPECT_TRUE(q.tailIntact(256));

    PBuffer r;
    CStrToPStr(std::string(200, 'a').c_str(), r.data());
    PBuffer s;
    CStrToPStr(std::string(100, 'b').c_str(), s.data());
    // Argument order differs between these calls. This one and PStrCopy take the destination first
    // and return it; the counted forms and the CStr ones take the source first and return a byte
    // count.
    EXPECT_EQ(PStrAppend(r.data(), s.data()), r.data());
    EXPECT_EQ(r.text(), std::string(200, 'a') + std::string(55, 'b'));
    EXPECT_TRUE(r.tailIntact(256));
    // The destination is already full, so nothing can be added; the count is still the total size
    // and not what this call appended.
    EXPECT_EQ(PStrAppendCounted(s.data(), r.data()), 256);

    PBuffer t;
    EXPECT_EQ(PStrCopyCounted(s.data(), t.data()), 101);
    EXPECT_EQ(t.text(), std::string(100, 'b'));
    // Only the length byte and 100 characters may be written, not a whole 256-byte buffer.
    EXPECT_TRUE(t.tailIntact(101));
    EXPECT_EQ(PStrCopy(t.data(), nullptr), t.data());
    EXPECT_EQ(PStrCopyCounted(nullptr, t.data()), 0);
    EXPECT_EQ(CStrToPStr(nullptr, t.data()), 0);

    // The text and its terminator fill indexes 0 to 300, so index 301 is the first canary.
    std::array<uint8_t, 320> inPlace;
    inPlace.fill(kCanary);
    std::memcpy(inPlace.data(), long300.c_str(), 301);
    // The text moves up one place to make room for the length byte, and of the 300 characters 255
    // remain.
    EXPECT_EQ(CStrToPStrInPlace(inPlace.data()), inPlace.data());
    EXPECT_EQ(inPlace[0], 255);
    EXPECT_EQ(inPlace[255], 'L');
    EXPECT_EQ(inPlace[301], kCanary);
    std::memcpy(inPlace.data(), "\x03xyz", 4);
    // Both forms of xyz take four bytes: the length byte goes, the text moves down one place and a
    // terminator takes the freed end. The call after this one reverses it exactly.
    EXPECT_STREQ(reinterpret_cast<const char*>(PStrToCStrInPlace(inPlace.data())), "xyz");
    EXPECT_EQ(CStrToPStrInPlace(inPlace.data()), inPlace.data());
    EXPECT_EQ(std::memcmp(inPlace.data(), "\x03xyz", 4), 0);
}

TEST_F(StrUtilTest, PascalComparesLengthFirst) {
    // The literal is split because a hex escape takes in every hex digit that follows; written as
    // one piece, the a, b and c would become part of it.
    const uint8_t abc[] = "\x03" "abc";
    const uint8_t abcd[] = "\x04" "abcd";
    const uint8_t abd[] = "\x03" "abd";
    const uint8_t high[] = "\x03" "ab\x80";
    // Lengths are compared before any characters, so a shorter string sorts first whatever it
    // contains.
    EXPECT_EQ(PStrCompare(abc, abcd), -1);
    EXPECT_EQ(PStrCompare(abcd, abc), 1);
    EXPECT_EQ(PStrCompare(abc, abd), 'c' - 'd');
    // 0x80 counts as 128, giving 128 - 99 = 29. CStrCompare would see it as negative and turn the
    // order round.
    EXPECT_EQ(PStrCompare(high, abc), 0x80 - 'c') << "unsigned bytes";
    EXPECT_EQ(PStrCompare(abc, abc), 0);
    // A null gives 0, the same answer as for equal strings.
    EXPECT_EQ(PStrCompare(nullptr, abc), 0);
    EXPECT_EQ(PStrCompareBytes(abc, abcd), -1);
}

TEST_F(StrUtilTest, PascalNumbers) {
    // The value is read as a signed number and handed over unsigned, so -1 arrives as 0xFFFFFFFF.
    // Eleven nines stop at the signed maximum. The row with length 5 and a NUL after its first
    // digit gives 1, because the NUL ends the number before the count does.
    const struct {
        const char* text;
        uint32_t value;
    } reads[] = {
        {"\x02" "42", 42},          {"\x03" " 42", 42},       {"\x02" "-1", 0xFFFFFFFFu},
        {"\x05" "12abc", 12},       {"\x00", 0},              {"\x03" "abc", 0},
        {"\x0B" "99999999999", 2147483647u},                  {"\x05" "1\0" "234", 1},
        {"\x03" "777" "999", 777},  // only the length byte's count is read
    };
    for (const auto& c : reads) {
        uint32_t value = 99;
        PStrToInt(reinterpret_cast<const uint8_t*>(c.text), &value);
        EXPECT_EQ(value, c.value) << c.text + 1;
    }
    uint32_t value = 99;
    // A null string still sets the value, replacing 99 with 0, so the caller does not go on with
    // an old number.
    PStrToInt(nullptr, &value);
    EXPECT_EQ(value, 0u);
    PStrToInt(reinterpret_cast<const uint8_t*>("\x01" "5"), nullptr);

    // The argument is written as a signed number, so 0xFFFFFFFF becomes -1.
    const struct {
        uint32_t value;
        const char* text;
    } writes[] = {{0, "0"}, {0xFFFFFFFFu, "-1"}, {0x80000000u, "-2147483648"}, {2147483647u, "2147483647"}};
    for (const auto& c : writes) {
        PBuffer p;
        IntToPStr(c.value, p.data());
        EXPECT_EQ(p.text(), c.text);
        // Nothing follows the digits: a Pascal string has no terminator, and the next byte must
        // still be a canary.
        EXPECT_TRUE(p.tailIntact(1 + p.bytes[0]));
    }
    IntToPStr(1, nullptr);
}

TEST_F(StrUtilTest, HexTextInBothForms) {
    // Characters that are not hex digits are skipped, and digits pair up across them: A B gives
    // 0xAB. A last digit without a partner becomes the high half of a byte, so ABC ends in 0xC0.
    const struct {
        const char* text;
        std::vector<uint8_t> bytes;  // what is written, the trailing cleared or half byte included
    } cases[] = {
        {"0aFf", {0x0A, 0xFF, 0x00}},
        {"A B", {0xAB, 0x00}},
        {"ABC", {0xAB, 0xC0}},
        {"", {0x00}},
        {"xyz-", {0x00}},
        {"de:ad:be:ef", {0xDE, 0xAD, 0xBE, 0xEF, 0x00}},
    };
    for (const auto& c : cases) {
        std::array<uint8_t, 16> out;
        out.fill(kCanary);
        EXPECT_EQ(HexStrToBytes(c.text, out.data()), 0);
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + c.bytes.size()), c.bytes) << c.text;
        // After an even number of digits one cleared byte follows the data; after an odd number
        // the half byte is the last one written. The output thus needs half the digit count,
        // rounded down, plus one.
        EXPECT_EQ(out[c.bytes.size()], kCanary) << c.text;
    }
    EXPECT_EQ(HexStrToBytes(nullptr, nullptr), -50);
    EXPECT_EQ(HexStrToBytes("AB", nullptr), -50);

    const struct {
        const char* text;
        int32_t capacity;
        int16_t status;
        // What must be in the output even when the call is refused: bytes that fitted before the
        // limit was reached stay written.
        std::vector<uint8_t> bytes;
    } bounded[] = {
        {"0aFf", 3, 0, {0x0A, 0xFF, 0x00}},
        {"0aFf", 2, 0, {0x0A, 0xFF}},    // exactly the bytes: the cleared byte after them has no room
        {"0aFf", 1, -50, {0x0A}},        // the second byte does not fit
        {"ABC", 2, 0, {0xAB, 0xC0}},
        {"ABC", 1, -50, {0xAB}},
        {"", 1, 0, {0x00}},
        {"AB", 0, -50, {}},
    };
    for (const auto& c : bounded) {
        std::array<uint8_t, 16> out;
        out.fill(kCanary);
        EXPECT_EQ(HexStrToBytesN(c.text, out.data(), c.capacity), c.status) << c.text << " " << c.capacity;
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + c.bytes.size()), c.bytes) << c.text;
        // Checks the limit itself, since the first byte past the expected ones must be unchanged
        // even when more digits were waiting.
        EXPECT_EQ(out[c.bytes.size()], kCanary) << c.text << " " << c.capacity;
    }
}

TEST_F(StrUtilTest, StringObjectToPascal) {
    const struct {
        std::string text;
        // Counts the length byte too: 255 leaves room for 254 characters, and 1 gives an empty
        // string that still counts as success.
        int32_t capacity;
        // Chooses how the text is cut, not how the string was made, which is with 0x500 in every
        // row. With capacity 4 there is room for three characters: encoding 0 puts a space where
        // the pair does not fit, and 0x500 keeps its first byte.
        StrEncoding encoding;
        bool result;
        // For the empty string the result is false, yet the length byte must be 0: left as the
        // canary, it would make the text 204 characters long.
        std::string expected;
    } cases[] = {
        {std::string(300, 'x'), 255, 0x500, true, std::string(254, 'x')},
        {std::string(300, 'x'), 400, 0x500, true, std::string(255, 'x')},  // never more than a length byte counts
        {"abc", 10, 0x500, true, "abc"},
        {"abc", 1, 0x500, true, ""},
        {"ab\x82\xA0", 4, 0, true, "ab "},           // Shift-JIS-aware for encoding 0
        {"ab\x82\xA0", 4, 0x500, true, "ab\x82"},     // plain for the system encoding
        {"abc\x82", 10, 0, true, "abc "},             // a lone lead byte at the end becomes a space
        {std::string("a\0b", 3), 10, 0x500, true, "a"},  // the text ends at a NUL byte
        {"", 10, 0x500, false, ""},
    };
    for (const auto& c : cases) {
        // Passes the byte count, so a NUL inside the text becomes part of the string object and it
        // is StrToPStr that has to stop there.
        ObjHeader* string = StrCreateWithBytes(ObjDefaultAllocator(), c.text.data(),
                                               static_cast<uint32_t>(c.text.size()), 0x500, false);
        ASSERT_NE(string, nullptr);
        PBuffer p;
        EXPECT_EQ(StrToPStr(string, p.data(), c.capacity, c.encoding), c.result) << c.text.size();
        EXPECT_EQ(p.text(), c.expected) << c.text.size() << " " << c.capacity;
        EXPECT_TRUE(p.tailIntact(static_cast<size_t>(c.capacity) + 1)) << c.capacity;
        ObjRelease(string);
    }

    ObjHeader* string = StrCreateWithCString(ObjDefaultAllocator(), "abc", 0x500);
    ASSERT_NE(string, nullptr);
    PBuffer p;
    EXPECT_FALSE(StrToPStr(string, p.data(), 0, 0x500));
    EXPECT_FALSE(StrToPStr(string, p.data(), -3, 0x500));
    EXPECT_TRUE(p.tailIntact(0)) << "a capacity below 1 writes nothing";
    EXPECT_FALSE(StrToPStr(nullptr, p.data(), 10, 0x500));
    EXPECT_FALSE(StrToPStr(string, nullptr, 10, 0x500));
    {
        // The string was made before this scope, so the failure can only hit an allocation inside
        // StrToPStr.
        platform::HeapFailureScope failure(1);
        EXPECT_FALSE(StrToPStr(string, p.data(), 10, 0x500)) << "the work copy cannot be made";
    }
    // The canary in the length byte has been replaced by 0, so a caller that ignores the false
    // result reads an empty string.
    EXPECT_EQ(p.bytes[0], 0);
    ObjRelease(string);
}

}  // namespace
