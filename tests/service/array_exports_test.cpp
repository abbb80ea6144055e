// The array exports: counts, the element readers with their cleared outs, elements of the wrong type,
// indexes at and past the count, and the "true" test of the boolean reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TicketExportsFixture.h"

namespace {

// A list of one element of each kind the readers tell apart, read back from the ticket.
class ArrayExportsTest : public TicketExportsTest {
protected:
    // The order must match the elements passed to SetList below, as the names serve as indexes
    // into that list. kCount stays last so that it equals the number of elements, here 6.
    enum Index : uint32_t { kText, kNumber, kData, kTrueText, kUpperTrue, kFalseText, kCount };

    // The base set-up goes first because it creates the ticket that SetList writes to.
    void SetUp() override {
        TicketExportsTest::SetUp();
        // SetList releases each new element after the write, so nothing is left to release here.
        SetList("Quellan.Mixed", {TextElement("Tray 1"), IntegerElement(-7), DataElement("\x01\x02"),
                                  TextElement("true"), TextElement("TRUE"), TextElement("false")});
        ASSERT_EQ(KRV_TicketGetArray(ticket_, "Quellan.Mixed", &array_), KRV_OK);
        ASSERT_EQ(KRV_ArrayGetCount(array_), static_cast<uint32_t>(kCount));
    }
    // The array handle is disposed first, since the base tear-down disposes the ticket and then
    // checks for leaks.
    void TearDown() override {
        KRV_ArrayDispose(array_);
        TicketExportsTest::TearDown();
    }

    KRV_ARRAY array_ = nullptr;
};

TEST_F(ArrayExportsTest, ElementsOfTheExpectedTypeAreRead) {
    char text[16];
    EXPECT_EQ(KRV_ArrayGetCString(array_, kText, text, sizeof text), KRV_OK);
    EXPECT_STREQ(text, "Tray 1");
    int32_t integer = 0;
    EXPECT_EQ(KRV_ArrayGetSInt32(array_, kNumber, &integer), KRV_OK);
    EXPECT_EQ(integer, -7);
    uint8_t bytes[4] = {};
    // Size works both ways: it goes in as the room in the buffer, 4, and comes back as the number
    // of bytes stored, 2.
    int32_t size = sizeof bytes;
    EXPECT_EQ(KRV_ArrayGetData(array_, kData, bytes, &size), KRV_OK);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[1], 0x02);
}

TEST_F(ArrayExportsTest, BooleanIsOneOnlyForTheTextTrue) {
    struct Case {
        uint32_t index;
        uint8_t expected;
    };
    // The match is exact and case counts, so "TRUE" gives 0. A number or data element also gives 0
    // with KRV_OK, not an error.
    constexpr Case kCases[] = {{kTrueText, 1}, {kUpperTrue, 0}, {kFalseText, 0}, {kText, 0}, {kNumber, 0}, {kData, 0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.index);
        // 0xAA is neither 0 nor 1, so a reader that left the flag unwritten would fail in every
        // case.
        uint8_t value = 0xAA;
        EXPECT_EQ(KRV_ArrayGetBoolean(array_, c.index, &value), KRV_OK);
        EXPECT_EQ(value, c.expected);
    }
}

TEST_F(ArrayExportsTest, ElementsOfAnotherTypeLeaveTheClearedValue) {
    // Each loop takes element kinds its reader does not accept. The answer is still KRV_OK, so a
    // caller cannot learn of the mismatch from the status; text and integer readers leave an empty
    // string or 0.
    for (uint32_t index : {kNumber, kData}) {
        SCOPED_TRACE(index);
        char text[8];
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(KRV_ArrayGetCString(array_, index, text, sizeof text), KRV_OK);
        EXPECT_EQ(text[0], 0);
    }
    for (uint32_t index : {kText, kData}) {
        SCOPED_TRACE(index);
        int32_t integer = 99;
        EXPECT_EQ(KRV_ArrayGetSInt32(array_, index, &integer), KRV_OK);
        EXPECT_EQ(integer, 0);
    }
    for (uint32_t index : {kText, kNumber}) {
        SCOPED_TRACE(index);
        uint8_t bytes[4] = {9, 9, 9, 9};
        // Unlike the other readers, the data reader clears nothing on a mismatch: size keeps the 4
        // it came in with and the buffer keeps its 9s.
        int32_t size = sizeof bytes;
        EXPECT_EQ(KRV_ArrayGetData(array_, index, bytes, &size), KRV_OK);
        EXPECT_EQ(size, 4) << "an element that is not data writes nothing";
        EXPECT_EQ(bytes[0], 9);
    }
}

TEST_F(ArrayExportsTest, IndexAtOrPastTheCountAnswers10553WithTheValueCleared) {
    // 6 is the first index past the end and 7 the next. 0x80000000 and 0xFFFFFFFF would be
    // negative as signed numbers, and adding 1 to the last wraps to 0, so a signed or wrapping
    // range check would let them through.
    for (uint32_t index : {static_cast<uint32_t>(kCount), static_cast<uint32_t>(kCount) + 1, 0x80000000u,
                           0xFFFFFFFFu}) {
        SCOPED_TRACE(index);
        char text[8] = "x";
        // A bad index is an error, unlike a wrong type, yet the text, integer and boolean outs are
        // cleared all the same.
        EXPECT_EQ(KRV_ArrayGetCString(array_, index, text, sizeof text), KRV_ERR_BAD_ARGUMENT);
        EXPECT_EQ(text[0], 0);
        int32_t integer = 99;
        EXPECT_EQ(KRV_ArrayGetSInt32(array_, index, &integer), KRV_ERR_BAD_ARGUMENT);
        EXPECT_EQ(integer, 0);
        uint8_t flag = 0xAA;
        EXPECT_EQ(KRV_ArrayGetBoolean(array_, index, &flag), KRV_ERR_BAD_ARGUMENT);
        EXPECT_EQ(flag, 0);
        uint8_t bytes[4] = {9};
        int32_t size = sizeof bytes;
        EXPECT_EQ(KRV_ArrayGetData(array_, index, bytes, &size), KRV_ERR_BAD_ARGUMENT);
        EXPECT_EQ(size, 4);
        EXPECT_EQ(bytes[0], 9);
    }
}

TEST_F(ArrayExportsTest, MissingArgumentsAnswer10553) {
    char text[8] = "x";
    int32_t integer = 99;
    uint8_t flag = 0xAA;
    int32_t size = 4;
    // The count has no status to return, so a null array gives the same 0 as an empty list.
    EXPECT_EQ(KRV_ArrayGetCount(nullptr), 0u);
    EXPECT_EQ(KRV_ArrayGetCString(nullptr, 0, text, sizeof text), KRV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(text[0], 0) << "the buffer is cleared first";
    EXPECT_EQ(KRV_ArrayGetCString(array_, kText, nullptr, 8), KRV_ERR_BAD_ARGUMENT);
    // The out value is cleared even though the array is null, so a refused call does not leave the
    // old 99 behind.
    EXPECT_EQ(KRV_ArrayGetSInt32(nullptr, 0, &integer), KRV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(integer, 0);
    EXPECT_EQ(KRV_ArrayGetSInt32(array_, kNumber, nullptr), KRV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(KRV_ArrayGetBoolean(nullptr, 0, &flag), KRV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(flag, 0);
    // The index is a good one, so the null out pointer is the sole reason for the refusal.
    EXPECT_EQ(KRV_ArrayGetBoolean(array_, kTrueText, nullptr), KRV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(KRV_ArrayGetData(nullptr, 0, text, &size), KRV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(size, 4);
}

TEST_F(ArrayExportsTest, EmptyListHasNoElements) {
    SetList("Quellan.Empty", {});
    KRV_ARRAY empty = nullptr;
    // An empty list is still found and yields a handle of its own, which has to be disposed like
    // any other.
    ASSERT_EQ(KRV_TicketGetArray(ticket_, "Quellan.Empty", &empty), KRV_OK);
    EXPECT_EQ(KRV_ArrayGetCount(empty), 0u);
    int32_t integer = 99;
    // With a count of 0, index 0 is already at the count, so it is refused and the value cleared.
    EXPECT_EQ(KRV_ArrayGetSInt32(empty, 0, &integer), KRV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(integer, 0);
    KRV_ArrayDispose(empty);
}

}  // namespace
