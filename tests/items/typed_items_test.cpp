// Typed item values under any creator: what each setter writes, how each getter reads texts and
// containers, the split between -9589 and -9591, and setters that run out of memory.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ItemsFixture.h"
#include "plist/ArrayObject.h"
#include "plist/DataObject.h"
#include "plist/DictObject.h"
#include "plist/NumberObject.h"
#include "plist/StringObject.h"
#include "plist/TicketItem.h"
#include "plist/TicketItems.h"
#include "plist/ValueUtil.h"
#include "plist/XmlNode.h"

namespace {

// Drives the typed setters and getters on one key and compares the stored element as text, or the
// value read back. A setter picks the element's name and turns the value into text; the getters
// parse that text again, so many of them also accept an element of another name, such as an
// integer held in a string element. WriteRaw goes around the setters to plant elements that they
// would not write themselves. Since the tests reuse the key, each write replaces the item that the
// step before it left there.
class TypedItemsTest : public ItemsTest {
protected:
    ObjRef creator{NewString("Test.creator")};
    ObjRef key{NewString("Quellan.TestKey")};

    // Writes an item whose value element is named name and holds text (none for null), as another program
    // might have written it.
    void WriteRaw(const char* name, const char* text, uint32_t textKind = kXmlText) {
        ObjRef nameString(NewString(name));
        // No text and an empty text are different things: a string element with "" reads as an
        // empty text with status 0, while one without any text answers -9591.
        ObjRef textString(text ? NewString(text) : nullptr);
        // A failing ASSERT leaves only this helper and not the test that called it, so the checks
        // after the call would still run.
        ASSERT_EQ(TicketReplaceItem(ticket, creator.obj, key.obj, nameString.obj, textString.obj, 0, textKind), 0);
    }

    std::string Value() { return DescribeValue(ticket, "Quellan.TestKey"); }

    std::string GetText() {
        ObjHeader* text = nullptr;
        const int32_t status = TicketItemGetString(ticket, nullptr, nullptr, key.obj, &text);
        // TicketItemGetString hands out a reference, which is held here until the bytes are copied
        // into the result. On failure text is still null and the status goes into the result, so a
        // mismatch shows the code.
        ObjRef held(text);
        return status == 0 ? StringBytes(text) : "status " + std::to_string(status);
    }
};

TEST_F(TypedItemsTest, SettersWriteTheirValueElements) {
    const uint8_t bytes[] = {0x00, 0xAB, 0x7F};
    const uint8_t pascal[] = {3, 'a', 'b', 'c'};
    const int32_t signedValues[] = {-1, 0, 7};
    const uint32_t unsignedValues[] = {0xFFFFFFFFu, 3};
    const char* const texts[] = {"x", ""};
    ObjRef text(NewString("hello"));
    // Short names for the lambdas below. They are borrowed pointers, kept alive by the fixture's
    // members.
    ObjHeader* t = ticket;
    ObjHeader* c = creator.obj;
    ObjHeader* k = key.obj;
    struct Case {
        const char* what;
        std::function<int32_t()> write;
        const char* expected;
    };
    // Pairs where the stored form is easy to get wrong: 0xFFFFFFFF has to come out as 4294967295
    // and not as -1, and the flag 2 is stored as false, so a flag is not simply tested for being
    // nonzero. Null pointers are valid for the data and the list as long as the length is 0. An
    // empty text in a list still makes an element.
    const Case cases[] = {
        {"C string", [&] { return TicketItemSetCString(t, c, k, "c", 0); }, "string(\"c\"#7)"},
        {"empty C string", [&] { return TicketItemSetCString(t, c, k, "", 0); }, "string(\"\"#7)"},
        {"SInt32", [&] { return TicketItemSetSInt32(t, c, k, INT32_MIN, 0); }, "integer(\"-2147483648\"#6)"},
        {"UInt32", [&] { return TicketItemSetUInt32(t, c, k, 0xFFFFFFFFu, 0); }, "integer(\"4294967295\"#6)"},
        {"real", [&] { return TicketItemSetReal(t, c, k, 1.5, 0); }, "real(\"1.500000e+00\"#6)"},
        {"boolean flag 1", [&] { return TicketItemSetBooleanFlag(t, c, k, 1, 0); }, "true()"},
        {"boolean flag 2", [&] { return TicketItemSetBooleanFlag(t, c, k, 2, 0); }, "false()"},
        {"true object", [&] { return TicketItemSetBoolean(t, c, k, BoolTrue(), 0); }, "true()"},
        {"false object", [&] { return TicketItemSetBoolean(t, c, k, BoolFalse(), 0); }, "false()"},
        {"empty data", [&] { return TicketItemSetDataBytes(t, c, k, nullptr, 0, 0); }, "data(\"\"#6)"},
        {"data", [&] { return TicketItemSetDataBytes(t, c, k, bytes, 3, 0); }, "data(\"00AB7F\"#6)"},
        {"Pascal string", [&] { return TicketItemSetPString(t, c, k, pascal, 0); }, "string(\"abc\"#7)"},
        {"string", [&] { return TicketItemSetString(t, c, k, text.obj, 0); }, "string(\"hello\"#7)"},
        {"SInt32 list", [&] { return TicketItemSetSInt32Array(t, c, k, signedValues, 3, 0); },
         "array(integer(\"-1\"#6) integer(\"0\"#6) integer(\"7\"#6))"},
        {"UInt32 list", [&] { return TicketItemSetUInt32Array(t, c, k, unsignedValues, 2, 0); },
         "array(integer(\"4294967295\"#6) integer(\"3\"#6))"},
        {"text list", [&] { return TicketItemSetCStringArray(t, c, k, texts, 2, 0); },
         "array(string(\"x\"#7) string(\"\"#7))"},
        {"empty list", [&] { return TicketItemSetSInt32Array(t, c, k, nullptr, 0, 0); }, "array()"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        // Expectations instead of assertions, so one failing setter does not hide the rows after
        // it.
        EXPECT_EQ(row.write(), 0);
        EXPECT_EQ(Value(), row.expected);
    }
}

TEST_F(TypedItemsTest, NumbersAreWrittenByTheirOwnType) {
    struct Case {
        NumberType type;
        double value;
        const char* expected;
    };
    // The number's declared type decides the element, not its value. The types up to 32 bits,
    // kNumChar, kNumLong and kNumIndex give an integer element, while kNumSInt64, kNumLongLong and
    // the floating types give a real. The 5 stored as kNumSInt64 is therefore written as
    // 5.000000e+00.
    const Case cases[] = {
        {kNumSInt8, -3, "integer(\"-3\"#6)"},     {kNumSInt16, 300, "integer(\"300\"#6)"},
        {kNumSInt32, -70000, "integer(\"-70000\"#6)"}, {kNumChar, 65, "integer(\"65\"#6)"},
        {kNumLong, 9, "integer(\"9\"#6)"},        {kNumIndex, 14, "integer(\"14\"#6)"},
        {kNumSInt64, 5, "real(\"5.000000e+00\"#6)"}, {kNumFloat32, 0.5, "real(\"5.000000e-01\"#6)"},
        {kNumDouble, 2.5, "real(\"2.500000e+00\"#6)"}, {kNumLongLong, -1, "real(\"-1.000000e+00\"#6)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Every C representation is prepared from the same double, and only the one that belongs
        // to the row's type is used.
        int32_t i32 = static_cast<int32_t>(c.value);
        int8_t i8 = static_cast<int8_t>(i32);
        int16_t i16 = static_cast<int16_t>(i32);
        int64_t i64 = static_cast<int64_t>(c.value);
        float f = static_cast<float>(c.value);
        double d = c.value;
        // Indexed by the result of NumTypeCType, so the order of the pointers has to follow its
        // numbering. Slot 0 is null and stands for no type.
        const void* values[] = {nullptr, &i8, &i16, &i32, &i64, &f, &d};
        ObjRef number(NumCreate(ObjDefaultAllocator(), c.type, values[NumTypeCType(c.type)]));
        EXPECT_EQ(TicketItemSetNumber(ticket, creator.obj, key.obj, number.obj, 0), 0);
        EXPECT_EQ(Value(), c.expected);
    }
    // A number of no known type writes nothing.
    int32_t raw = 1;
    ObjRef odd(NumCreate(ObjDefaultAllocator(), 15, &raw));
    // A second key, because the first still holds the item of the last row and could not show that
    // nothing was written.
    ObjRef otherKey(NewString("Quellan.Other"));
    // Answers 0 even though nothing is stored, so the status alone does not prove that an item
    // exists.
    EXPECT_EQ(TicketItemSetNumber(ticket, creator.obj, otherKey.obj, odd.obj, 0), 0);
    EXPECT_EQ(DescribeValue(ticket, "Quellan.Other"), "<none>");
    EXPECT_EQ(TicketItemSetNumber(ticket, creator.obj, otherKey.obj, key.obj, 0), -50) << "not a number";
}

TEST_F(TypedItemsTest, EveryTextElementReadsAsText) {
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    };
    // The text comes back as it is stored: data gives its hex digits and not the bytes, and a date
    // is not checked for being a complete one.
    const Case cases[] = {
        {"string", "s", "s"},  {"integer", "12", "12"}, {"real", "1.5", "1.5"}, {"data", "00FF", "00FF"},
        {"date", "2024", "2024"}, {"string", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRaw(c.name, c.text);
        EXPECT_EQ(GetText(), c.expected);
    }
    // The name also serves as the text argument; with kind 2 the element itself stays empty, so
    // the reader has to answer with the element's name.
    for (const char* name : {"true", "false"}) {
        WriteRaw(name, name, 2);
        EXPECT_EQ(GetText(), name) << "an empty boolean element reads as its name";
    }
}

TEST_F(TypedItemsTest, MissingKeysAndOtherKindsLeaveTheOutsAlone) {
    // A real object serves as the marker, so an out that was replaced, or set to null, differs
    // from it.
    ObjHeader* sentinel = BoolTrue();
    struct Reads {
        int32_t string, sint32, uint32, real, data, bytes, boolean, flag, array, dict;
    };
    // Runs the ten getters on one key and collects their statuses, checking on the way that failed
    // reads leave their outs alone. The callers use it only with items that no getter but the
    // array one can read.
    auto readAll = [&](ObjHeader* k) {
        // Shared by the string, data and boolean reads. One check after all of them is enough,
        // since none of the three may write to it.
        ObjHeader* out = sentinel;
        int32_t i = 77;
        uint32_t u = 77;
        double r = 7.5;
        uint32_t length = 5;
        uint8_t flag = 9;
        Reads reads{};
        reads.string = TicketItemGetString(ticket, nullptr, nullptr, k, &out);
        reads.sint32 = TicketItemGetSInt32(ticket, nullptr, nullptr, k, &i);
        reads.uint32 = TicketItemGetUInt32(ticket, nullptr, nullptr, k, &u);
        reads.real = TicketItemGetReal(ticket, nullptr, nullptr, k, &r);
        reads.data = TicketItemGetData(ticket, nullptr, nullptr, k, &out);
        // A null buffer asks only for the length, which has to stay 5 when the read fails.
        reads.bytes = TicketItemGetDataBytes(ticket, nullptr, nullptr, k, nullptr, &length);
        reads.boolean = TicketItemGetBoolean(ticket, nullptr, nullptr, k, &out);
        reads.flag = TicketItemGetBooleanFlag(ticket, nullptr, nullptr, k, &flag);
        EXPECT_EQ(out, sentinel);
        EXPECT_EQ(i, 77);
        EXPECT_EQ(u, 77u);
        EXPECT_EQ(r, 7.5);
        EXPECT_EQ(length, 5u);
        EXPECT_EQ(flag, 9);
        // Placed after the checks above because this read may replace out. A list that was read
        // has to be released, and the marker put back, before the dictionary read uses the same
        // variable.
        reads.array = TicketItemGetArray(ticket, nullptr, nullptr, k, &out);
        if (reads.array == 0) {
            ArrayReleaseDeep(out);  // the one read that may succeed here
            out = sentinel;
        }
        reads.dict = TicketItemGetDict(ticket, nullptr, nullptr, k, &out);
        EXPECT_EQ(out, sentinel);
        return reads;
    };

    ObjRef absent(NewString("Quellan.Absent"));
    Reads reads = readAll(absent.obj);
    for (int32_t status : {reads.string, reads.sint32, reads.uint32, reads.real, reads.data, reads.bytes, reads.boolean,
                           reads.flag, reads.array, reads.dict}) {
        // Nothing is stored under this key, so each getter answers the same whatever type it asks
        // for.
        EXPECT_EQ(status, -9589);
    }

    // A text element without text: the value is missing.
    WriteRaw("string", nullptr);
    reads = readAll(key.obj);
    for (int32_t status : {reads.string, reads.sint32, reads.uint32, reads.real, reads.data, reads.bytes, reads.boolean,
                           reads.flag, reads.array, reads.dict}) {
        // The key exists here, which moves the answer from -9589 to -9591, for the container
        // getters as well.
        EXPECT_EQ(status, -9591);
    }

    // A value element of no known kind counts as no value.
    WriteRaw("banana", "1");
    reads = readAll(key.obj);
    // A caller cannot tell an unknown element from an absent key by the status.
    EXPECT_EQ(reads.string, -9589);
    EXPECT_EQ(reads.array, -9589);

    // A list is not a text and not a class; a text is not a list.
    const int32_t values[] = {1};
    ASSERT_EQ(TicketItemSetSInt32Array(ticket, creator.obj, key.obj, values, 1, 0), 0);
    reads = readAll(key.obj);
    // The array read succeeds on this item, which is why readAll releases its result.
    EXPECT_EQ(reads.string, -9591);
    EXPECT_EQ(reads.sint32, -9591);
    EXPECT_EQ(reads.dict, -9591);
    ASSERT_EQ(TicketItemSetSInt32(ticket, creator.obj, key.obj, 1, 0), 0);
    ObjHeader* out = sentinel;
    EXPECT_EQ(TicketItemGetArray(ticket, nullptr, nullptr, key.obj, &out), -9591);
    EXPECT_EQ(TicketItemGetDict(ticket, nullptr, nullptr, key.obj, &out), -9591);
    EXPECT_EQ(out, sentinel);

    // Ticket, key and out are left null one at a time. The two null arguments before the key are
    // accepted, as the successful reads in the other tests show.
    EXPECT_EQ(TicketItemGetString(nullptr, nullptr, nullptr, key.obj, &out), -50);
    EXPECT_EQ(TicketItemGetString(ticket, nullptr, nullptr, nullptr, &out), -50);
    EXPECT_EQ(TicketItemGetString(ticket, nullptr, nullptr, key.obj, nullptr), -50);
}

TEST_F(TypedItemsTest, IntegerReadersOfTheSameTexts) {
    // The 63 bytes the unsigned reader looks at of a long text of ones.
    uint32_t ones = 0;
    // Unsigned arithmetic wraps modulo 2^32, as the reader's own sum does, so the expected value
    // is computed here instead of being written out.
    for (int i = 0; i < 63; ++i) {
        ones = ones * 10 + 1;
    }
    const std::string seventyOnes(70, '1');
    struct Case {
        const char* text;
        int32_t sint32;
        uint32_t uint32;
    };
    // The signed reader stops at the first character that is no digit and clamps to the 32-bit
    // range. The unsigned one reads on and counts such a character as a zero digit: "12a" is 12 *
    // 10 + 0 = 120, and "-5" is 0 * 10 + 5 = 5. It does not clamp: 99999999999 less 23 * 2^32
    // leaves 1215752191.
    const Case cases[] = {
        {"123", 123, 123},
        {"12a", 12, 120},
        {"-5", -5, 5},
        {"12ab", 12, 1200},
        {" 42", 42, 42},
        {"99999999999", INT32_MAX, 1215752191u},  // the digit sum is taken modulo 2^32
        {"-99999999999", INT32_MIN, 1215752191u},
        {"", 0, 0},
        {seventyOnes.c_str(), INT32_MAX, ones},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteRaw("string", c.text);
        int32_t sint32 = 0;
        uint32_t uint32 = 0;
        // Both readers see the same stored item and both answer 0 for every row, so trailing
        // letters, overflow and an empty text are not reported as errors.
        EXPECT_EQ(TicketItemGetSInt32(ticket, nullptr, nullptr, key.obj, &sint32), 0);
        EXPECT_EQ(TicketItemGetUInt32(ticket, nullptr, nullptr, key.obj, &uint32), 0);
        EXPECT_EQ(sint32, c.sint32);
        EXPECT_EQ(uint32, c.uint32);
    }
    WriteRaw("true", "true", 2);
    int32_t value = 9;
    EXPECT_EQ(TicketItemGetSInt32(ticket, nullptr, nullptr, key.obj, &value), 0);
    // The text has no digit at its start, so the number is 0 and not 1, and the status still says
    // success.
    EXPECT_EQ(value, 0) << "an empty true element reads as the text true";
    // -2.75 is exact in binary and fits the six decimals of the written text, so the comparison
    // may ask for equality.
    ASSERT_EQ(TicketItemSetReal(ticket, creator.obj, key.obj, -2.75, 0), 0);
    double real = 0;
    EXPECT_EQ(TicketItemGetReal(ticket, nullptr, nullptr, key.obj, &real), 0);
    EXPECT_EQ(real, -2.75);
}

TEST_F(TypedItemsTest, DataIsUpperCaseHexBothWays) {
    const uint8_t bytes[] = {0x00, 0xAB};
    ASSERT_EQ(TicketItemSetDataBytes(ticket, creator.obj, key.obj, bytes, 2, 0), 0);
    EXPECT_EQ(Value(), "data(\"00AB\"#6)");
    ObjHeader* data = nullptr;
    ASSERT_EQ(TicketItemGetData(ticket, nullptr, nullptr, key.obj, &data), 0);
    ObjRef held(data);
    // An assertion, because the memcmp below would otherwise read past the end of a shorter
    // object.
    ASSERT_EQ(DataGetLength(data), 2u);
    EXPECT_EQ(std::memcmp(DataGetBytePtr(data), bytes, 2), 0);

    // The same bytes through a data object, and read back into a buffer.
    ObjRef object(DataCreate(ObjDefaultAllocator(), bytes, 2));
    ASSERT_EQ(TicketItemSetDataObject(ticket, creator.obj, key.obj, object.obj, 0), 0);
    uint32_t length = 0;
    // With a null buffer nothing is copied and length receives the full size, so a caller can ask
    // for the size before providing a buffer.
    EXPECT_EQ(TicketItemGetDataBytes(ticket, nullptr, nullptr, key.obj, nullptr, &length), 0);
    EXPECT_EQ(length, 2u);
    uint8_t buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    // On entry length is the room in the buffer, on return the number of bytes copied. Too little
    // room cuts the data short and still answers 0, so a returned length equal to the room may
    // mean that more bytes exist.
    length = 1;
    EXPECT_EQ(TicketItemGetDataBytes(ticket, nullptr, nullptr, key.obj, buffer, &length), 0);
    EXPECT_EQ(length, 1u);
    EXPECT_EQ(buffer[0], 0x00);
    EXPECT_EQ(buffer[1], 0xEE) << "no more than the given length is copied";
    // With more room than needed, length drops to the true size and the bytes behind it keep their
    // 0xEE.
    length = 4;
    EXPECT_EQ(TicketItemGetDataBytes(ticket, nullptr, nullptr, key.obj, buffer, &length), 0);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(buffer[1], 0xAB);
    EXPECT_EQ(buffer[2], 0xEE);

    // Lower-case digits are read with the upper-case arithmetic: "ab" is 42 * 16 + 43, modulo 256.
    WriteRaw("data", "00ab");
    ASSERT_EQ(TicketItemGetData(ticket, nullptr, nullptr, key.obj, &data), 0);
    // A holder of its own: data now points to a second object, while held still owns the first.
    ObjRef lower(data);
    ASSERT_EQ(DataGetLength(data), 2u);
    EXPECT_EQ(DataGetBytePtr(data)[0], 0x00);
    // The digit 'a' counts as 97 - 65 + 10 = 42 and 'b' as 43. The sum 42 * 16 + 43 is 715, and
    // 715 - 2 * 256 = 203, which is 0xCB.
    EXPECT_EQ(DataGetBytePtr(data)[1], 0xCB);
}

TEST_F(TypedItemsTest, BooleanReaders) {
    struct Case {
        const char* name;
        const char* text;
        uint32_t kind;
        uint8_t flag;
    };
    // Only an exact "true" gives 1. "TRUE" and an integer 1 read as false with status 0, so an
    // unrecognised text is not reported, unlike in the tri-state reader, which answers 0x80000001
    // for it.
    const Case cases[] = {
        {"true", "true", 2, 1}, {"false", "false", 2, 0}, {"string", "true", kXmlText, 1}, {"string", "TRUE", kXmlText, 0},
        {"integer", "1", kXmlText, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.text);
        WriteRaw(c.name, c.text, c.kind);
        // Neither 0 nor 1, so a flag that the getter left unwritten would fail the comparison.
        uint8_t flag = 7;
        ObjHeader* boolean = nullptr;
        EXPECT_EQ(TicketItemGetBooleanFlag(ticket, nullptr, nullptr, key.obj, &flag), 0);
        EXPECT_EQ(TicketItemGetBoolean(ticket, nullptr, nullptr, key.obj, &boolean), 0);
        EXPECT_EQ(flag, c.flag);
        // Compared by address: the getter answers with the shared true and false objects and not
        // with new ones.
        EXPECT_EQ(boolean, c.flag ? BoolTrue() : BoolFalse());
        // The getter hands out a reference even to a shared object, so it is given back like any
        // other.
        ObjRelease(boolean);
    }
}

TEST_F(TypedItemsTest, PascalAndCReadersRefuseWhatDoesNotFit) {
    ASSERT_EQ(TicketItemSetCString(ticket, creator.obj, key.obj, "abcd", 0), 0);
    uint8_t pascal[8] = {};
    // Four characters need five bytes here, one for the length in front. With room for four the
    // getter refuses the text instead of shortening it, unlike TicketItemGetDataBytes, and leaves
    // the length byte at 0.
    EXPECT_EQ(TicketItemGetPString(ticket, nullptr, nullptr, key.obj, pascal, 4), -9591);
    EXPECT_EQ(pascal[0], 0);
    EXPECT_EQ(TicketItemGetPString(ticket, nullptr, nullptr, key.obj, pascal, 5), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pascal + 1), pascal[0]), "abcd");
    char text[8] = {};
    // The C string needs the same five bytes, here because of the terminator at its end.
    EXPECT_EQ(TicketItemGetCString(ticket, nullptr, nullptr, key.obj, text, 4), -9591);
    EXPECT_EQ(text[0], '\0');
    EXPECT_EQ(TicketItemGetCString(ticket, nullptr, nullptr, key.obj, text, 5), 0);
    EXPECT_STREQ(text, "abcd");

    // 300 characters would fit the 512-byte buffer, but the single length byte cannot express more
    // than 255, so the size of the buffer does not help.
    const std::string longText(300, 'x');
    ASSERT_EQ(TicketItemSetCString(ticket, creator.obj, key.obj, longText.c_str(), 0), 0);
    uint8_t big[512] = {};
    EXPECT_EQ(TicketItemGetPString(ticket, nullptr, nullptr, key.obj, big, sizeof big), -9591)
        << "a Pascal string holds 255 bytes";
}

TEST_F(TypedItemsTest, ListsAndClassesReadBackAsContainers) {
    ObjRef empty(ArrayCreateMutable(ObjDefaultAllocator(), 0, &kObjArrayCallbacks));
    ASSERT_EQ(TicketItemSetArray(ticket, creator.obj, key.obj, empty.obj, 0), 0);
    EXPECT_EQ(Value(), "array()");
    ObjHeader* array = nullptr;
    // An empty list is a value and not an absent one: the read succeeds and hands out an array
    // with no elements.
    ASSERT_EQ(TicketItemGetArray(ticket, nullptr, nullptr, key.obj, &array), 0);
    EXPECT_EQ(ArrayGetCount(array), 0u);
    // The array read from the ticket belongs to the test and is released together with its
    // elements.
    ArrayReleaseDeep(array);

    ObjRef list(ArrayCreateMutable(ObjDefaultAllocator(), 0, &kObjArrayCallbacks));
    ObjRef text(NewString("t"));
    int32_t seven = 7;
    ObjRef number(NumCreate(ObjDefaultAllocator(), kNumSInt32, &seven));
    ArrayAppend(list.obj, text.obj);
    // The null sits between two real elements, so the expected text also shows that the later one
    // moves up: three appended entries become a list of two.
    ArrayAppend(list.obj, nullptr);
    ArrayAppend(list.obj, number.obj);
    ASSERT_EQ(TicketItemSetArray(ticket, creator.obj, key.obj, list.obj, 0), 0);
    EXPECT_EQ(Value(), "array(string(\"t\"#7) integer(\"7\"#6))") << "null elements are left out";

    ObjRef dict(DictCreateMutable(ObjDefaultAllocator(), 0, &kObjDictKeyCallbacks, &kObjDictValueCallbacks));
    ObjRef first(NewString("first"));
    DictSetValue(dict.obj, first.obj, number.obj);
    ASSERT_EQ(TicketItemSetDict(ticket, creator.obj, key.obj, dict.obj, 0), 0);
    // A dictionary entry is stored as two neighbouring elements, the key and then its value.
    EXPECT_EQ(Value(), "dict(key(\"first\"#6) integer(\"7\"#6))");
    ObjHeader* read = nullptr;
    ASSERT_EQ(TicketItemGetDict(ticket, nullptr, nullptr, key.obj, &read), 0);
    int32_t value = 0;
    // Looks the value up with the test's own key object, so the dictionary has to find it by the
    // key's characters.
    EXPECT_TRUE(NumGetValue(DictGetValue(read, first.obj), kNumSInt32, &value));
    EXPECT_EQ(value, 7);
    DictReleaseDeep(read, 1);

    // The type of the value is checked before the ticket is touched, so the dictionary written
    // above is still there after both refusals.
    EXPECT_EQ(TicketItemSetArray(ticket, creator.obj, key.obj, dict.obj, 0), -50);
    EXPECT_EQ(TicketItemSetDict(ticket, creator.obj, key.obj, list.obj, 0), -50);
    EXPECT_EQ(Value(), "dict(key(\"first\"#6) integer(\"7\"#6))") << "a refused value changes nothing";
}

TEST_F(TypedItemsTest, RefusedArgumentsChangeNothing) {
    ASSERT_EQ(TicketItemSetSInt32(ticket, creator.obj, key.obj, 5, 0), 0);
    // The whole ticket is captured once and compared after all the calls, so a change anywhere in
    // it shows, not just one to this key.
    const std::string before = DescribeTicket(ticket);
    const char* const withNull[] = {"a", nullptr};
    // The first text is valid and the null comes second, so a refusal must not leave a list with
    // "a" alone in it.
    EXPECT_EQ(TicketItemSetCStringArray(ticket, creator.obj, key.obj, withNull, 2, 0), -50);
    // Null is refused because the count is 1; the same pointer with a count of 0 writes an empty
    // list.
    EXPECT_EQ(TicketItemSetSInt32Array(ticket, creator.obj, key.obj, nullptr, 1, 0), -50);
    EXPECT_EQ(TicketItemSetDataBytes(ticket, creator.obj, key.obj, nullptr, 1, 0), -50);
    EXPECT_EQ(TicketItemSetString(ticket, creator.obj, key.obj, nullptr, 0), -50);
    EXPECT_EQ(TicketItemSetString(ticket, nullptr, key.obj, key.obj, 0), -50);
    EXPECT_EQ(TicketItemSetSInt32(nullptr, creator.obj, key.obj, 1, 0), -50);
    EXPECT_EQ(TicketItemSetSInt32(ticket, creator.obj, nullptr, 1, 0), -50);
    EXPECT_EQ(TicketItemSetCString(ticket, creator.obj, key.obj, nullptr, 0), -50);
    // The key is a string object and stands in for data of the wrong type.
    EXPECT_EQ(TicketItemSetDataObject(ticket, creator.obj, key.obj, key.obj, 0), -50);
    EXPECT_EQ(DescribeTicket(ticket), before);
}

// A setter that runs out of memory answers -108 and leaves the item it would have replaced.
TEST_F(TypedItemsTest, SettersThatRunOutOfMemoryLeaveTheTicketAsItWas) {
    const int32_t values[] = {1, 2, 3};
    const char* const texts[] = {"a", "b"};
    const uint8_t bytes[] = {1, 2, 3};
    ObjHeader* c = creator.obj;
    ObjHeader* k = key.obj;
    struct Case {
        // The writer takes the ticket as a parameter, because WalkWriteFailures supplies the one
        // to write to; the fixture's ticket is not used in this test.
        const char* what;
        std::function<int32_t(ObjHeader*)> write;
    };
    const Case cases[] = {
        {"SInt32", [&](ObjHeader* t) { return TicketItemSetSInt32(t, c, k, -9, 0); }},
        {"real", [&](ObjHeader* t) { return TicketItemSetReal(t, c, k, 0.25, 0); }},
        {"C string", [&](ObjHeader* t) { return TicketItemSetCString(t, c, k, "new", 0); }},
        {"boolean", [&](ObjHeader* t) { return TicketItemSetBooleanFlag(t, c, k, 1, 0); }},
        {"data", [&](ObjHeader* t) { return TicketItemSetDataBytes(t, c, k, bytes, 3, 0); }},
        {"SInt32 list", [&](ObjHeader* t) { return TicketItemSetSInt32Array(t, c, k, values, 3, 0); }},
        {"text list", [&](ObjHeader* t) { return TicketItemSetCStringArray(t, c, k, texts, 2, 0); }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        // Once for a first write of the key and once for a replacement, where the old value must
        // outlive a failed setter.
        for (bool existing : {false, true}) {
            WalkWriteFailures(
                [&](ObjHeader* t) {
                    if (existing) {
                        // "old" differs from what each setter writes, so a kept item can be told
                        // from a replaced one.
                        ASSERT_EQ(TicketItemSetCString(t, c, k, "old", 0), 0);
                    }
                },
                row.write);
        }
    }
}

}  // namespace
