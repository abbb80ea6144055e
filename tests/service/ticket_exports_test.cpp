// The ticket exports: text copy-out, the data-copy rule, tri-state bytes, "UNKNOWN" answers, argument
// checks, every initialisation state, and injected allocation failures.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "KRVSRVC/Frame.h"
#include "FailureWalk.h"
#include "ObjRef.h"
#include "TicketExportsFixture.h"
#include "TreeDescribe.h"
#include "platform/heap.h"
#include "plist/StringObject.h"
#include "plist/TicketAnswers.h"
#include "plist/TreeNode.h"

namespace {

// The value has to differ from the bytes a test expects to see written: it is not zero, not an
// ASCII letter and not among the bytes of kDataBytes. A stray zero fill or copy therefore always
// shows as a changed byte.
constexpr uint8_t kCanary = 0xCC;
// These bytes lie beyond the size an export is told about, so a terminator or clearing loop that
// runs past the end lands in memory the test owns and is reported instead of corrupting the heap.
constexpr size_t kCanaryBytes = 8;

// The letter depends on the position alone, so Letters(15) is exactly the start of Letters(40).
// That lets the table state a cut text as a shorter call, and a copy that begins at a shifted
// offset fails the comparison.
std::string Letters(size_t length) {
    std::string text(length, ' ');
    for (size_t i = 0; i < length; ++i) {
        text[i] = static_cast<char>('A' + i % 26);
    }
    return text;
}

// A caller's buffer of size bytes followed by canary bytes; every byte starts as the canary.
struct Buffer {
    // Size 0 still allocates the canary bytes, so data() is a usable non-null address. In the
    // size-zero test a refusal must then come from the size and not from a missing buffer.
    explicit Buffer(uint32_t size) : size(size), bytes(size + kCanaryBytes, static_cast<char>(kCanary)) {}
    char* data() { return bytes.data(); }
    // Looks at the whole vector, the caller's part as well as the canary tail. The cast matters
    // where char is signed: 0xCC would then read as -52 and never equal 204.
    bool Untouched() const {
        for (char c : bytes) {
            if (static_cast<uint8_t>(c) != kCanary) {
                return false;
            }
        }
        return true;
    }
    uint32_t size;
    std::vector<char> bytes;
};

// ---- Text copy-out

struct TextCase {
    const char* name;
    std::string text;
    uint32_t size;
    std::string expected;  // the bytes before the zeros
};

// Built once on first use and shared by the text paths. Expected texts follow from keeping one
// byte for the terminator: size 16 leaves 15 letters, 40 bytes need size 41, and size 40 keeps 39.
// The row with an inner NUL passes an explicit length, as a plain literal would already lose "cd".
const std::vector<TextCase>& TextCases() {
    static const std::vector<TextCase> cases = {
        {"40 bytes into 16", Letters(40), 16, Letters(15)},
        {"300 bytes into 1024, past a Pascal string's 255", Letters(300), 1024, Letters(300)},
        {"256 bytes, whose length byte would wrap to 0", Letters(256), 300, Letters(256)},
        {"size 1 gives an empty text", Letters(40), 1, ""},
        {"exact fit with the terminator", Letters(40), 41, Letters(40)},
        {"one byte short", Letters(40), 40, Letters(39)},
        {"empty text", "", 16, ""},
        {"a double-byte character is cut plainly", "ab\x82\xA0", 4, "ab\x82"},
        {"a NUL inside the text ends it", std::string("ab\0cd", 5), 16, "ab"},
    };
    return cases;
}

// One reader of a text value through an export, with the text put where that export reads it.
struct TextPath {
    const char* name;
    // Takes the base fixture because TicketTextTest is declared further down. The lambdas in
    // Paths() cast it back, which is valid only while the object passed in really is a
    // TicketTextTest.
    std::function<void(TicketExportsTest&, const std::string&)> put;
    std::function<KRV_STATUS(KRV_TICKET, char*, uint32_t)> read;
};

// Runs the same text cases through three exports: an item of the ticket, a value inside a class,
// and an element of a list. What the plain getter promises about cutting and clearing is thereby
// asked of the other two as well.
class TicketTextTest : public TicketExportsTest {
protected:
    // Writes into the ticket's tree directly instead of through KRV_TicketSetCString, whose const
    // char* argument would end at the first NUL. An ASSERT in here leaves this helper only; the
    // calling test goes on.
    void PutItem(const std::string& text) {
        ObjRef key(TextElement("Quellan.DeviceName"));
        ObjRef value(TextElement(text));
        ASSERT_EQ(TicketSetString(Ticket(), key.obj, value.obj), kTicketOk);
    }

    // Each put writes to a fixed key, and the tests call it again and again on one ticket. They
    // depend on a later put replacing the earlier text, otherwise the second case would read back
    // the first one's value.
    std::vector<TextPath> Paths() {
        return {
            {"KRV_TicketGetCString", [](TicketExportsTest& t, const std::string& text) {
                 static_cast<TicketTextTest&>(t).PutItem(text);
             },
             [](KRV_TICKET ticket, char* buffer, uint32_t size) {
                 return KRV_TicketGetCString(ticket, "Quellan.DeviceName", buffer, size);
             }},
            {"KRV_TicketGet2ClassCString",
             [](TicketExportsTest& t, const std::string& text) {
                 static_cast<TicketTextTest&>(t).SetClassText("Quellan.TrayInfo", "Quellan.TrayName", text);
             },
             [](KRV_TICKET ticket, char* buffer, uint32_t size) {
                 return KRV_TicketGet2ClassCString(ticket, "Quellan.TrayInfo", "Quellan.TrayName", buffer, size);
             }},
            {"KRV_ArrayGetCString",
             [](TicketExportsTest& t, const std::string& text) {
                 static_cast<TicketTextTest&>(t).SetList("Quellan.Names", {TextElement(text)});
             },
             [](KRV_TICKET ticket, char* buffer, uint32_t size) {
                 KRV_ARRAY array = nullptr;
                 if (KRV_TicketGetArray(ticket, "Quellan.Names", &array) != KRV_OK) {
                     // A marker that no test here expects, so failing to fetch the list cannot be
                     // mistaken for an answer of KRV_ArrayGetCString.
                     return static_cast<KRV_STATUS>(-1000);
                 }
                 // The status is held in a local so that the list is disposed whether the read
                 // succeeded or was refused, as it is when the size is 0.
                 const KRV_STATUS status = KRV_ArrayGetCString(array, 0, buffer, size);
                 KRV_ArrayDispose(array);
                 return status;
             }},
        };
    }
};

// Three paths times nine texts give 27 combinations. The trace names both, since the assertions
// are shared by all of them.
TEST_F(TicketTextTest, CopiesTheTextCutToTheBufferAndTerminated) {
    for (const TextPath& path : Paths()) {
        for (const TextCase& c : TextCases()) {
            SCOPED_TRACE(std::string(path.name) + ": " + c.name);
            path.put(*this, c.text);
            Buffer buffer(c.size);
            ASSERT_EQ(path.read(ticket_, buffer.data(), c.size), KRV_OK);
            // Compares by count and not as a C string, so a zero written too early is a mismatch
            // and does not shorten the comparison.
            EXPECT_EQ(std::string(buffer.data(), c.expected.size()), c.expected);
            // One terminator is not enough: the rest of the stated size must be zero too. With 40
            // letters and size 16 that is byte 15 alone; with the empty text it is all 16 bytes.
            for (uint32_t i = static_cast<uint32_t>(c.expected.size()); i < c.size; ++i) {
                ASSERT_EQ(buffer.bytes[i], 0) << "byte " << i << " of the buffer is not cleared";
            }
            for (size_t i = c.size; i < buffer.bytes.size(); ++i) {
                ASSERT_EQ(static_cast<uint8_t>(buffer.bytes[i]), kCanary) << "written past the buffer at " << i;
            }
        }
    }
}

TEST_F(TicketTextTest, SizeZeroIsRefusedAndWritesNothing) {
    for (const TextPath& path : Paths()) {
        SCOPED_TRACE(path.name);
        path.put(*this, "Office printer");
        Buffer buffer(0);
        // A size of 0 has no room even for a terminator, so it is an argument error. Size 1, by
        // contrast, succeeds with an empty text.
        EXPECT_EQ(path.read(ticket_, buffer.data(), 0), KRV_ERR_BAD_ARGUMENT);
        EXPECT_TRUE(buffer.Untouched());
    }
}

// A successful read clears the unused part of the buffer, so this pins the order of work inside
// the exports: nothing may be cleared until the lookup has succeeded. An absent class and an
// absent key within a class give the same -9589, while a value of the wrong kind gives -9591.
TEST_F(TicketTextTest, FailureOfTheBackEndLeavesTheBufferUntouched) {
    const int32_t values[] = {1};
    ASSERT_EQ(KRV_TicketSetSInt32Array(ticket_, "Quellan.List", values, 1), KRV_OK);
    SetClassText("Quellan.TrayInfo", "Quellan.TrayName", "Tray 1");
    struct Case {
        const char* name;
        std::function<KRV_STATUS(char*)> read;
        KRV_STATUS expected;
    };
    const Case cases[] = {
        {"absent key", [&](char* b) { return KRV_TicketGetCString(ticket_, "Quellan.Absent", b, 16); }, -9589},
        {"a list read as text", [&](char* b) { return KRV_TicketGetCString(ticket_, "Quellan.List", b, 16); },
         -9591},
        {"absent class",
         [&](char* b) { return KRV_TicketGet2ClassCString(ticket_, "Quellan.Absent", "Quellan.TrayName", b, 16); },
         -9589},
        {"absent key in the class",
         [&](char* b) { return KRV_TicketGet2ClassCString(ticket_, "Quellan.TrayInfo", "Quellan.Absent", b, 16); },
         -9589},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Buffer buffer(16);
        EXPECT_EQ(c.read(buffer.data()), c.expected);
        EXPECT_TRUE(buffer.Untouched());
    }
}

// The class getter differs from the plain one here. KRV_TicketGetCString answers -9591 for a list,
// whereas this export answers KRV_OK and hands back 16 zero bytes, so its callers cannot tell a
// value of another kind from an empty text by the status.
TEST_F(TicketTextTest, AClassValueOfAnotherKindGivesAnEmptyText) {
    SetClassList("Quellan.TrayInfo", "Quellan.TrayLevel", {IntegerElement(3)});
    Buffer buffer(16);
    EXPECT_EQ(KRV_TicketGet2ClassCString(ticket_, "Quellan.TrayInfo", "Quellan.TrayLevel", buffer.data(), 16),
              KRV_OK);
    EXPECT_EQ(std::string(buffer.data(), 16), std::string(16, '\0'));
}

// ---- The data-copy rule

struct DataCase {
    const char* name;
    // False passes a null buffer, which turns the call into a question about the size.
    bool buffer;
    bool sizeGiven;
    // Doubles as the expected value when no size pointer is given, because the local variable then
    // stays out of the export's reach.
    int32_t sizeOnEntry;
    KRV_STATUS result;
    // Compared only when sizeGiven is true.
    int32_t sizeAfter;
    bool copied;
};

// Also serves as the explicit length of kDataBytes. The first byte is zero, so a string built from
// the bare literal would be empty; the zero also exposes a copy that stops at a NUL as text does.
constexpr int32_t kDataLength = 5;
const std::string kDataBytes("\x00\xAB\x10\xFF\x7F", kDataLength);

// The size pointer is both input and output. Without a buffer the length is reported and the size
// on entry is ignored, even 100. With a buffer the entry value is its capacity: 4 is too small for
// 5 bytes and answers -1, yet the size still becomes 5, so a caller can retry. A size of -1 must
// count as too small; read as unsigned it would be 4294967295 and let the copy through.
constexpr DataCase kDataCases[] = {
    {"no size pointer, a buffer", true, false, 0, -1, 0, false},
    {"no size pointer, no buffer", false, false, 0, KRV_OK, 0, false},
    {"asking for the size", false, true, 0, KRV_OK, kDataLength, false},
    {"asking with a size that would fit", false, true, 100, KRV_OK, kDataLength, false},
    {"a buffer one byte too small", true, true, kDataLength - 1, -1, kDataLength, false},
    {"a negative size", true, true, -1, -1, kDataLength, false},
    {"an exact fit", true, true, kDataLength, KRV_OK, kDataLength, true},
    {"a larger buffer", true, true, 64, KRV_OK, kDataLength, true},
};

struct DataPath {
    const char* name;
    std::function<KRV_STATUS(KRV_TICKET, void*, int32_t*)> read;
};

// Holds the same five bytes in three places, so that one table of rules can be checked against the
// plain, class and list getters without knowing which one is being called.
class TicketDataTest : public TicketExportsTest {
protected:
    // Overriding replaces the base SetUp, so it has to be called explicitly, and first, before
    // ticket_ is used. The values are written once for the whole test because reading does not
    // change them.
    void SetUp() override {
        TicketExportsTest::SetUp();
        ASSERT_EQ(KRV_TicketSetData(ticket_, "Quellan.JobLogNameByData", kDataBytes.data(), kDataLength), KRV_OK);
        SetClassData("Quellan.JobLog", "Quellan.JobLogNameByData", kDataBytes);
        SetList("Quellan.JobLogNames", {DataElement(kDataBytes)});
    }

    // Can be static, unlike the text paths, since the lambdas work on the ticket they are handed
    // and never write to the fixture.
    static std::vector<DataPath> Paths() {
        return {
            {"KRV_TicketGetData",
             [](KRV_TICKET t, void* b, int32_t* s) { return KRV_TicketGetData(t, "Quellan.JobLogNameByData", b, s); }},
            {"KRV_TicketGet2ClassData",
             [](KRV_TICKET t, void* b, int32_t* s) {
                 return KRV_TicketGet2ClassData(t, "Quellan.JobLog", "Quellan.JobLogNameByData", b, s);
             }},
            {"KRV_ArrayGetData",
             [](KRV_TICKET t, void* b, int32_t* s) {
                 KRV_ARRAY array = nullptr;
                 if (KRV_TicketGetArray(t, "Quellan.JobLogNames", &array) != KRV_OK) {
                     return static_cast<KRV_STATUS>(-1000);
                 }
                 const KRV_STATUS status = KRV_ArrayGetData(array, 0, b, s);
                 KRV_ArrayDispose(array);
                 return status;
             }},
        };
    }
};

TEST_F(TicketDataTest, FollowsTheDataCopyRule) {
    for (const DataPath& path : Paths()) {
        for (const DataCase& c : kDataCases) {
            SCOPED_TRACE(std::string(path.name) + ": " + c.name);
            // Always 64 bytes, whatever size the case claims. A wrongly permitted copy, for
            // instance with the size -1, stays within the vector and is caught by Untouched().
            Buffer buffer(64);
            int32_t size = c.sizeOnEntry;
            EXPECT_EQ(path.read(ticket_, c.buffer ? buffer.data() : nullptr, c.sizeGiven ? &size : nullptr), c.result);
            EXPECT_EQ(size, c.sizeGiven ? c.sizeAfter : c.sizeOnEntry);
            if (c.copied) {
                EXPECT_EQ(std::string(buffer.data(), kDataLength), kDataBytes);
                // Data is copied without a terminator and without clearing the remainder. Even
                // with a capacity of 64, byte 5 keeps its canary, which is the opposite of what
                // the text exports do.
                EXPECT_EQ(static_cast<uint8_t>(buffer.bytes[kDataLength]), kCanary);
            } else {
                EXPECT_TRUE(buffer.Untouched());
            }
        }
    }
}

TEST_F(TicketDataTest, EmptyDataHasSizeZero) {
    // Supplies a real address. A null data pointer is an argument error in its own right, and this
    // test is about the length 0.
    const char unused = 0;
    ASSERT_EQ(KRV_TicketSetData(ticket_, "Quellan.Empty", &unused, 0), KRV_OK);
    Buffer buffer(8);
    // Starts above zero so that the reported length 0 is visibly written by the call.
    int32_t size = 8;
    EXPECT_EQ(KRV_TicketGetData(ticket_, "Quellan.Empty", buffer.data(), &size), KRV_OK);
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(buffer.Untouched());
}

// The size changes only once a value has been found: a buffer that is too small gets the true
// length, but a failed lookup must leave the caller's 16 in place.
TEST_F(TicketDataTest, FailureOfTheBackEndLeavesSizeAndBufferUntouched) {
    ASSERT_EQ(KRV_TicketSetSInt32(ticket_, "Quellan.Number", 7), KRV_OK);
    struct Case {
        const char* name;
        std::function<KRV_STATUS(void*, int32_t*)> read;
        KRV_STATUS expected;
    };
    const Case cases[] = {
        {"absent key", [&](void* b, int32_t* s) { return KRV_TicketGetData(ticket_, "Quellan.Absent", b, s); }, -9589},
        {"absent class",
         [&](void* b, int32_t* s) { return KRV_TicketGet2ClassData(ticket_, "Quellan.Absent", "Quellan.X", b, s); },
         -9589},
        {"absent key in the class",
         [&](void* b, int32_t* s) { return KRV_TicketGet2ClassData(ticket_, "Quellan.JobLog", "Quellan.X", b, s); },
         -9589},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Buffer buffer(16);
        int32_t size = 16;
        EXPECT_EQ(c.read(buffer.data(), &size), c.expected);
        EXPECT_EQ(size, 16);
        EXPECT_TRUE(buffer.Untouched());
    }
}

// ---- Tri-states, integers, lists and "UNKNOWN" answers

TEST_F(TicketExportsTest, BooleanStoresTheLowByteOfTheTriState) {
    struct Case {
        const char* text;
        uint8_t expected;
    };
    // "UNKNOWN" is 0x80000000 and "FAILURE" (like any other text) 0x80000001: their low bytes are 0 and 1.
    constexpr Case kCases[] = {{"true", 1}, {"false", 0}, {"UNKNOWN", 0}, {"FAILURE", 1}, {"maybe", 1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(KRV_TicketSetCString(ticket_, "Quellan.Flag", c.text), KRV_OK);
        SetClassText("Quellan.Flags", "Quellan.Flag", c.text);
        // Neither 0 nor 1, so a call that answers KRV_OK without storing anything is noticed. It
        // is set again before the class read, or the plain read's result would pass for the second
        // one.
        uint8_t value = 0xAA;
        EXPECT_EQ(KRV_TicketGetBoolean(ticket_, "Quellan.Flag", &value), KRV_OK);
        EXPECT_EQ(value, c.expected);
        value = 0xAA;
        EXPECT_EQ(KRV_TicketGet2ClassBoolean(ticket_, "Quellan.Flags", "Quellan.Flag", &value), KRV_OK);
        EXPECT_EQ(value, c.expected);
    }
    uint8_t value = 0xAA;
    EXPECT_EQ(KRV_TicketGetBoolean(ticket_, "Quellan.Absent", &value), -9589);
    EXPECT_EQ(value, 0xAA) << "a failed read leaves the byte as it was";
    EXPECT_EQ(KRV_TicketGet2ClassBoolean(ticket_, "Quellan.Flags", "Quellan.Absent", &value), -9589);
    EXPECT_EQ(value, 0xAA);
}

TEST_F(TicketExportsTest, IntegersAndIntegerListsReadBack) {
    // INT32_MIN must survive as an ordinary number although it is also what an "UNKNOWN" integer
    // reads as. The value alone therefore does not tell a caller which of the two was stored.
    for (int32_t v : {0, 2048, -1, INT32_MIN, INT32_MAX}) {
        ASSERT_EQ(KRV_TicketSetSInt32(ticket_, "Quellan.ProtBufferSize", v), KRV_OK);
        int32_t read = 0;
        EXPECT_EQ(KRV_TicketGetSInt32(ticket_, "Quellan.ProtBufferSize", &read), KRV_OK);
        EXPECT_EQ(read, v);
    }
    // An arbitrary start value that must still be there after the absent key is refused.
    int32_t read = 77;
    EXPECT_EQ(KRV_TicketGetSInt32(ticket_, "Quellan.Absent", &read), -9589);
    EXPECT_EQ(read, 77);

    const int32_t values[] = {0, 15834, -1};
    ASSERT_EQ(KRV_TicketSetSInt32Array(ticket_, "Quellan.ReultListOfControl", values, 3), KRV_OK);
    KRV_ARRAY array = nullptr;
    ASSERT_EQ(KRV_TicketGetArray(ticket_, "Quellan.ReultListOfControl", &array), KRV_OK);
    ASSERT_EQ(KRV_ArrayGetCount(array), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        // The start value 1 is not among the stored elements 0, 15834 and -1, so an element that
        // was never written cannot match.
        int32_t element = 1;
        EXPECT_EQ(KRV_ArrayGetSInt32(array, i, &element), KRV_OK);
        EXPECT_EQ(element, values[i]);
    }
    KRV_ArrayDispose(array);
}

// An empty list is not storable through this export. The read afterwards must say the key is
// absent (-9589); an empty list left behind would answer KRV_OK instead.
TEST_F(TicketExportsTest, IntegerListOfCountZeroIsRefusedAndWritesNothing) {
    const int32_t values[] = {1};
    EXPECT_EQ(KRV_TicketSetSInt32Array(ticket_, "Quellan.List", values, 0), KRV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(KRV_TicketSetSInt32Array(ticket_, "Quellan.List", nullptr, 1), KRV_ERR_BAD_ARGUMENT);
    KRV_ARRAY array = nullptr;
    EXPECT_EQ(KRV_TicketGetArray(ticket_, "Quellan.List", &array), -9589);
    EXPECT_EQ(array, nullptr);
}

TEST_F(TicketExportsTest, UnknownAnswersOfEachType) {
    // The code selects the kind of "UNKNOWN" that is stored: 1 a text, 2 an integer, 8 data. With
    // 256 added it becomes a list of one such element, so 258 holds an integer and 257 a text. A
    // code outside this set, such as 3 or 0, is refused before anything is written.
    ASSERT_EQ(KRV_TicketSetAttribute(ticket_, "Quellan.Text", 1), KRV_OK);
    ASSERT_EQ(KRV_TicketSetAttribute(ticket_, "Quellan.Integer", 2), KRV_OK);
    ASSERT_EQ(KRV_TicketSetAttribute(ticket_, "Quellan.Data", 8), KRV_OK);
    ASSERT_EQ(KRV_TicketSetAttribute(ticket_, "Quellan.Integers", 258), KRV_OK);
    EXPECT_EQ(KRV_TicketSetAttribute(ticket_, "Quellan.Bad", 3), KRV_ERR_BAD_ARGUMENT);

    char text[16];
    EXPECT_EQ(KRV_TicketGetCString(ticket_, "Quellan.Text", text, sizeof text), KRV_OK);
    EXPECT_STREQ(text, "UNKNOWN");
    int32_t integer = 0;
    EXPECT_EQ(KRV_TicketGetSInt32(ticket_, "Quellan.Integer", &integer), KRV_OK);
    EXPECT_EQ(integer, INT32_MIN);
    // States the capacity of text, which is reused as the data buffer. Unknown data has no bytes,
    // so the size drops from 16 to 0.
    int32_t size = 16;
    EXPECT_EQ(KRV_TicketGetData(ticket_, "Quellan.Data", text, &size), KRV_OK);
    EXPECT_EQ(size, 0);
    KRV_ARRAY array = nullptr;
    ASSERT_EQ(KRV_TicketGetArray(ticket_, "Quellan.Integers", &array), KRV_OK);
    ASSERT_EQ(KRV_ArrayGetCount(array), 1u);
    EXPECT_EQ(KRV_ArrayGetSInt32(array, 0, &integer), KRV_OK);
    EXPECT_EQ(integer, INT32_MIN);
    KRV_ArrayDispose(array);
    EXPECT_EQ(KRV_TicketGetSInt32(ticket_, "Quellan.Bad", &integer), -9589) << "an unknown code writes nothing";

    ASSERT_EQ(KRV_TicketSet2ClassAttribute(ticket_, "Quellan.TrayInfo", "Quellan.TrayName", 1), KRV_OK);
    ASSERT_EQ(KRV_TicketSet2ClassAttribute(ticket_, "Quellan.TrayInfo", "Quellan.TrayLevel", 2), KRV_OK);
    ASSERT_EQ(KRV_TicketSet2ClassAttribute(ticket_, "Quellan.TrayInfo", "Quellan.TrayMedia", 257), KRV_OK);
    EXPECT_EQ(KRV_TicketSet2ClassAttribute(ticket_, "Quellan.TrayInfo", "Quellan.Bad", 0), KRV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(KRV_TicketGet2ClassCString(ticket_, "Quellan.TrayInfo", "Quellan.TrayName", text, sizeof text), KRV_OK);
    EXPECT_STREQ(text, "UNKNOWN");
    EXPECT_EQ(KRV_TicketGet2ClassSInt32(ticket_, "Quellan.TrayInfo", "Quellan.TrayLevel", &integer), KRV_OK);
    EXPECT_EQ(integer, INT32_MIN);
    ASSERT_EQ(KRV_TicketGet2ClassArray(ticket_, "Quellan.TrayInfo", "Quellan.TrayMedia", &array), KRV_OK);
    ASSERT_EQ(KRV_ArrayGetCount(array), 1u);
    EXPECT_EQ(KRV_ArrayGetCString(array, 0, text, sizeof text), KRV_OK);
    EXPECT_STREQ(text, "UNKNOWN");
    KRV_ArrayDispose(array);
    // Begins with a non-null handle to show that a failed lookup resets it to null. This differs
    // from a key that cannot be allocated, where the handle is left as the caller had it.
    array = &integer;
    EXPECT_EQ(KRV_TicketGet2ClassArray(ticket_, "Quellan.TrayInfo", "Quellan.Absent", &array), -9589);
    EXPECT_EQ(array, nullptr);
}

// ---- Arguments and initialisation states

TEST_F(TicketExportsTest, MissingArgumentsAnswer10553) {
    char text[8];
    int32_t integer = 0;
    uint8_t flag = 0;
    int32_t size = 8;
    KRV_ARRAY array = nullptr;
    const int32_t values[] = {1};
    KRV_TICKET t = ticket_;
    // The keys "K" and "C" do not exist in the ticket, so a getter that skipped its check would
    // answer -9589 instead of 10553. A null buffer or null size for the data getters is missing
    // from the list on purpose of the data-copy rule, under which both are legal questions.
    const std::vector<std::function<KRV_STATUS()>> calls = {
        [&] { return KRV_TicketCreate(nullptr); },
        [&] { return KRV_TicketSetAttribute(nullptr, "K", 1); },
        [&] { return KRV_TicketSetAttribute(t, nullptr, 1); },
        [&] { return KRV_TicketSetCString(nullptr, "K", "v"); },
        [&] { return KRV_TicketSetCString(t, nullptr, "v"); },
        [&] { return KRV_TicketSetCString(t, "K", nullptr); },
        [&] { return KRV_TicketSetSInt32(nullptr, "K", 1); },
        [&] { return KRV_TicketSetSInt32(t, nullptr, 1); },
        [&] { return KRV_TicketSetData(nullptr, "K", text, 1); },
        [&] { return KRV_TicketSetData(t, nullptr, text, 1); },
        [&] { return KRV_TicketSetData(t, "K", nullptr, 1); },
        [&] { return KRV_TicketSetSInt32Array(nullptr, "K", values, 1); },
        [&] { return KRV_TicketSetSInt32Array(t, nullptr, values, 1); },
        // The empty key: the getters refuse it, so the setters do too.
        [&] { return KRV_TicketSetAttribute(t, "", 1); },
        [&] { return KRV_TicketSetCString(t, "", "v"); },
        [&] { return KRV_TicketSetSInt32(t, "", 1); },
        [&] { return KRV_TicketSetData(t, "", text, 1); },
        [&] { return KRV_TicketSetSInt32Array(t, "", values, 1); },
        [&] { return KRV_TicketSet2ClassAttribute(t, "", "K", 1); },
        [&] { return KRV_TicketGetCString(t, "", text, 8); },
        [&] { return KRV_TicketGetSInt32(t, "", &integer); },
        [&] { return KRV_TicketGet2ClassSInt32(t, "", "K", &integer); },
        [&] { return KRV_TicketGetCString(nullptr, "K", text, 8); },
        [&] { return KRV_TicketGetCString(t, nullptr, text, 8); },
        [&] { return KRV_TicketGetCString(t, "K", nullptr, 8); },
        [&] { return KRV_TicketGetSInt32(nullptr, "K", &integer); },
        [&] { return KRV_TicketGetSInt32(t, nullptr, &integer); },
        [&] { return KRV_TicketGetSInt32(t, "K", nullptr); },
        [&] { return KRV_TicketGetBoolean(nullptr, "K", &flag); },
        [&] { return KRV_TicketGetBoolean(t, nullptr, &flag); },
        [&] { return KRV_TicketGetBoolean(t, "K", nullptr); },
        [&] { return KRV_TicketGetData(nullptr, "K", text, &size); },
        [&] { return KRV_TicketGetData(t, nullptr, text, &size); },
        [&] { return KRV_TicketGetArray(nullptr, "K", &array); },
        [&] { return KRV_TicketGetArray(t, nullptr, &array); },
        [&] { return KRV_TicketGetArray(t, "K", nullptr); },
        [&] { return KRV_TicketSet2ClassAttribute(nullptr, "C", "K", 1); },
        [&] { return KRV_TicketSet2ClassAttribute(t, nullptr, "K", 1); },
        [&] { return KRV_TicketSet2ClassAttribute(t, "C", nullptr, 1); },
        [&] { return KRV_TicketGet2ClassCString(nullptr, "C", "K", text, 8); },
        [&] { return KRV_TicketGet2ClassCString(t, nullptr, "K", text, 8); },
        [&] { return KRV_TicketGet2ClassCString(t, "C", nullptr, text, 8); },
        [&] { return KRV_TicketGet2ClassCString(t, "C", "K", nullptr, 8); },
        [&] { return KRV_TicketGet2ClassSInt32(nullptr, "C", "K", &integer); },
        [&] { return KRV_TicketGet2ClassSInt32(t, nullptr, "K", &integer); },
        [&] { return KRV_TicketGet2ClassSInt32(t, "C", nullptr, &integer); },
        [&] { return KRV_TicketGet2ClassSInt32(t, "C", "K", nullptr); },
        [&] { return KRV_TicketGet2ClassBoolean(nullptr, "C", "K", &flag); },
        [&] { return KRV_TicketGet2ClassBoolean(t, nullptr, "K", &flag); },
        [&] { return KRV_TicketGet2ClassBoolean(t, "C", nullptr, &flag); },
        [&] { return KRV_TicketGet2ClassBoolean(t, "C", "K", nullptr); },
        [&] { return KRV_TicketGet2ClassData(nullptr, "C", "K", text, &size); },
        [&] { return KRV_TicketGet2ClassData(t, nullptr, "K", text, &size); },
        [&] { return KRV_TicketGet2ClassData(t, "C", nullptr, text, &size); },
        [&] { return KRV_TicketGet2ClassArray(nullptr, "C", "K", &array); },
        [&] { return KRV_TicketGet2ClassArray(t, nullptr, "K", &array); },
        [&] { return KRV_TicketGet2ClassArray(t, "C", nullptr, &array); },
        [&] { return KRV_TicketGet2ClassArray(t, "C", "K", nullptr); },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        // The lambdas carry no names, so the index is what leads back to the failing line.
        // Inserting a call shifts the numbers after it.
        EXPECT_EQ(calls[i](), KRV_ERR_BAD_ARGUMENT) << "call " << i;
    }
    // Disposing null must be a harmless no-op. ReadOneElementList relies on that when its read has
    // failed.
    KRV_TicketDispose(nullptr);
    KRV_ArrayDispose(nullptr);
    EXPECT_EQ(KRV_TicketGetCString(t, "K", text, 8), -9589) << "nothing was written into the ticket";
    // Keys and values are separate children of the dictionary, so three header entries count as
    // six. The count also catches items stored under an empty key, which the lookup of "K" above
    // would not find.
    EXPECT_EQ(TreeGetChildCount(Ticket()), 6) << "the ticket holds its header alone";
}

TEST_F(TicketExportsTest, CreateMakesAnEmptyJobTicket) {
    // Pins the three header entries and their order exactly. Adding one changes this text and the
    // child count of 6 in the argument test.
    EXPECT_EQ(DescribeTree(Ticket()),
              "dict(key(\"com.apple.print.ticket.APIVersion\"#6) string(\"00.20\"#6) "
              "key(\"com.apple.print.ticket.privateLock\"#6) string(\"false\"#6) "
              "key(\"com.apple.print.ticket.type\"#6) string(\"com.apple.print.JobTicket\"#6))");
}

// Builds, reads and disposes a ticket through the exports alone.
void ExpectTicketRoundTrip() {
    KRV_TICKET ticket = nullptr;
    // Without a ticket the remaining calls mean nothing, so this one ends the function. The later
    // checks are EXPECTs, which carry on after a failure so that KRV_TicketDispose is still
    // reached.
    ASSERT_EQ(KRV_TicketCreate(&ticket), KRV_OK);
    const int32_t values[] = {4, 5};
    EXPECT_EQ(KRV_TicketSetCString(ticket, "Quellan.DeviceName", "Office printer"), KRV_OK);
    EXPECT_EQ(KRV_TicketSetSInt32(ticket, "Quellan.ProtBufferSize", 2048), KRV_OK);
    EXPECT_EQ(KRV_TicketSetData(ticket, "Quellan.Bytes", "\x01\x02", 2), KRV_OK);
    EXPECT_EQ(KRV_TicketSetSInt32Array(ticket, "Quellan.List", values, 2), KRV_OK);
    EXPECT_EQ(KRV_TicketSet2ClassAttribute(ticket, "Quellan.TrayInfo", "Quellan.TrayLevel", 2), KRV_OK);
    char text[32];
    EXPECT_EQ(KRV_TicketGetCString(ticket, "Quellan.DeviceName", text, sizeof text), KRV_OK);
    EXPECT_STREQ(text, "Office printer");
    int32_t integer = 0;
    EXPECT_EQ(KRV_TicketGetSInt32(ticket, "Quellan.ProtBufferSize", &integer), KRV_OK);
    EXPECT_EQ(integer, 2048);
    int32_t size = sizeof text;
    EXPECT_EQ(KRV_TicketGetData(ticket, "Quellan.Bytes", text, &size), KRV_OK);
    EXPECT_EQ(size, 2);
    KRV_ARRAY array = nullptr;
    EXPECT_EQ(KRV_TicketGetArray(ticket, "Quellan.List", &array), KRV_OK);
    EXPECT_EQ(KRV_ArrayGetCount(array), 2u);
    KRV_ArrayDispose(array);
    EXPECT_EQ(KRV_TicketGet2ClassSInt32(ticket, "Quellan.TrayInfo", "Quellan.TrayLevel", &integer), KRV_OK);
    EXPECT_EQ(integer, INT32_MIN);
    KRV_TicketDispose(ticket);
}

TEST_F(TicketExportsTest, TicketsWorkInEveryInitialisationState) {
    // The initialised state outlives a single ticket, so the first round trip proves its point
    // only if nothing earlier in the process left the library started.
    ASSERT_FALSE(krvIsInitialized());
    {
        // The enclosing block limits the trace to this round trip; otherwise its label would also
        // be attached to failures in the later states.
        SCOPED_TRACE("before KRV_Initialize");
        ExpectTicketRoundTrip();
    }
    // A ticket made before start-up outlives start and stop.
    ASSERT_EQ(KRV_TicketSetCString(ticket_, "Quellan.DeviceName", "kept"), KRV_OK);
    ASSERT_EQ(KRV_Initialize(), KRV_OK);
    {
        SCOPED_TRACE("initialised");
        ExpectTicketRoundTrip();
    }
    // The single KRV_Initialize above must be undone by this single call, as the next assertion
    // confirms. It also returns the library to the state this test itself demands at its start.
    KRV_Terminate();
    ASSERT_FALSE(krvIsInitialized());
    {
        SCOPED_TRACE("after KRV_Terminate");
        ExpectTicketRoundTrip();
    }
    char text[8];
    EXPECT_EQ(KRV_TicketGetCString(ticket_, "Quellan.DeviceName", text, sizeof text), KRV_OK);
    EXPECT_STREQ(text, "kept");
}

// ---- Allocation failures

// The allocations that making one key string takes.
uint64_t AllocationsOfAString(const char* text) {
    // The difference counts allocations made, not blocks still held, so releasing the string
    // before the second reading does not reduce it. The result is used as an offset to step over
    // the creation of one key.
    const uint64_t before = platform::HeapAllocationCount();
    ObjRelease(StrCreateWithCString(ObjDefaultAllocator(), text, StrSystemEncoding()));
    return platform::HeapAllocationCount() - before;
}

TEST_F(TicketExportsTest, KeyOrValueThatCannotBeMadeAnswers10554AndChangesNothing) {
    // Keys past the length a string keeps in its own block, so that each takes a block of the heap.
    const std::string longKey = "Quellan.Key" + std::string(100, 'k');
    // Both names come to 111 characters, 11 plus 100. If one is changed the other must follow,
    // because a single measured count stands for the class key as well as the key.
    const std::string longClass = "Quellan.Cls" + std::string(100, 'k');
    const char* const keyText = longKey.c_str();
    const char* const classText = longClass.c_str();
    const uint64_t key = AllocationsOfAString(keyText);
    // With a count of 0, key + 1 would be 1 and the cases aimed at the value or the second key
    // would repeat the first one.
    ASSERT_GT(key, 0u);
    const int32_t values[] = {1};
    // The outputs below hold recognisable values and are shared by the whole table. They are
    // checked once at the end, since no case may write to them.
    char text[8] = "canary";
    int32_t integer = 77;
    uint8_t flag = 0xAA;
    int32_t size = 8;
    KRV_ARRAY array = &integer;
    KRV_TICKET t = ticket_;
    struct Case {
        const char* name;
        // Counted from 1 within the call. 1 breaks the first key; key + 1 lets that key be
        // completed and breaks the next allocation. If a key takes two allocations, the third is
        // the one that fails.
        uint64_t failingAllocation;
        std::function<KRV_STATUS()> call;
    };
    // Class keys and keys have the same length, so each takes as many allocations as the other.
    const std::vector<Case> cases = {
        {"SetAttribute key", 1, [&] { return KRV_TicketSetAttribute(t, keyText, 1); }},
        {"SetCString key", 1, [&] { return KRV_TicketSetCString(t, keyText, keyText); }},
        {"SetCString value", key + 1, [&] { return KRV_TicketSetCString(t, keyText, keyText); }},
        {"SetSInt32 key", 1, [&] { return KRV_TicketSetSInt32(t, keyText, 1); }},
        {"SetData key", 1, [&] { return KRV_TicketSetData(t, keyText, "ab", 2); }},
        {"SetData copy", key + 1, [&] { return KRV_TicketSetData(t, keyText, "ab", 2); }},
        {"SetSInt32Array key", 1, [&] { return KRV_TicketSetSInt32Array(t, keyText, values, 1); }},
        {"GetCString key", 1, [&] { return KRV_TicketGetCString(t, keyText, text, 8); }},
        {"GetSInt32 key", 1, [&] { return KRV_TicketGetSInt32(t, keyText, &integer); }},
        {"GetBoolean key", 1, [&] { return KRV_TicketGetBoolean(t, keyText, &flag); }},
        {"GetData key", 1, [&] { return KRV_TicketGetData(t, keyText, text, &size); }},
        {"GetArray key", 1, [&] { return KRV_TicketGetArray(t, keyText, &array); }},
        {"Set2ClassAttribute class key", 1, [&] { return KRV_TicketSet2ClassAttribute(t, classText, keyText, 1); }},
        {"Set2ClassAttribute key", key + 1,
         [&] { return KRV_TicketSet2ClassAttribute(t, classText, keyText, 1); }},
        {"Get2ClassCString class key", 1,
         [&] { return KRV_TicketGet2ClassCString(t, classText, keyText, text, 8); }},
        {"Get2ClassCString key", key + 1,
         [&] { return KRV_TicketGet2ClassCString(t, classText, keyText, text, 8); }},
        {"Get2ClassSInt32 key", key + 1,
         [&] { return KRV_TicketGet2ClassSInt32(t, classText, keyText, &integer); }},
        {"Get2ClassBoolean key", key + 1,
         [&] { return KRV_TicketGet2ClassBoolean(t, classText, keyText, &flag); }},
        {"Get2ClassData key", key + 1,
         [&] { return KRV_TicketGet2ClassData(t, classText, keyText, text, &size); }},
        {"Get2ClassArray key", key + 1,
         [&] { return KRV_TicketGet2ClassArray(t, classText, keyText, &array); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, so a leak is reported under the case that caused it. In the
        // key + 1 cases the finished first key must be released on the way out, or both counts
        // would be higher afterwards.
        const int64_t objects = ObjLiveCount();
        const int64_t blocks = platform::HeapLiveBlocks();
        {
            // The block ends the injected failure right after the call, so it cannot reach the
            // checks that follow.
            platform::HeapFailureScope fail(c.failingAllocation);
            EXPECT_EQ(c.call(), KRV_ERR_NO_MEMORY);
        }
        EXPECT_EQ(ObjLiveCount(), objects);
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
    }
    EXPECT_STREQ(text, "canary");
    EXPECT_EQ(integer, 77);
    EXPECT_EQ(flag, 0xAA);
    EXPECT_EQ(size, 8);
    // The handle is still the caller's own value: when the key cannot be made, the export returns
    // before it resets the output, unlike a lookup that finds nothing.
    EXPECT_EQ(array, &integer);
    EXPECT_EQ(KRV_TicketGetCString(t, keyText, text, 8), -9589) << "nothing was written into the ticket";
}

// Walks an allocation failure through op, which checks every result it got and returns whether all of them
// succeeded; a run may succeed despite the failure, as the engine's fallbacks may.
template <class Op>
void FailEachAllocationOf(Op&& op) {
    EXPECT_GT(WalkAllocationFailures(op, FailedRuns::kMaySucceed), 0u);
}

// Which status appears depends on where the failure strikes, so both count. krvMapStatus passes
// -108 through unchanged, which is why the engine's code can reach a caller as it is.
bool IsOutOfMemory(KRV_STATUS status) { return status == KRV_ERR_NO_MEMORY || status == -108; }

// One setter of the whole-ticket walk and the read that shows what it wrote: 0 with the value when the
// setter succeeded, the key's absence (-9589) when it failed.
struct SetterCase {
    const char* name;
    std::function<KRV_STATUS(KRV_TICKET)> set;
    // Checks the value itself with an EXPECT and returns just the status, so its callers need only
    // judge whether the read succeeded.
    std::function<KRV_STATUS(KRV_TICKET)> readBack;
};

// The number of elements expected is the count argument: 2 for the integer list, 1 for an
// "UNKNOWN" list.
KRV_STATUS ReadOneElementList(KRV_TICKET t, const char* key, uint32_t count) {
    KRV_ARRAY array = nullptr;
    const KRV_STATUS status = KRV_TicketGetArray(t, key, &array);
    // The count is compared only after a successful read. On failure the handle is null, and the
    // dispose below accepts that.
    EXPECT_TRUE(status != KRV_OK || KRV_ArrayGetCount(array) == count);
    KRV_ArrayDispose(array);
    return status;
}

// Each entry has a key of its own because they are all applied to one ticket. With a shared key, a
// later setter could hide that an earlier one had failed.
const std::vector<SetterCase>& SetterCases() {
    // Static storage lets the lambda use the array without capturing it, and keeps it alive for as
    // long as the table itself.
    static const int32_t kValues[] = {1, 2};
    static const std::vector<SetterCase> cases = {
        {"SetCString", [](KRV_TICKET t) { return KRV_TicketSetCString(t, "Quellan.DeviceName", "Office printer"); },
         [](KRV_TICKET t) {
             char text[32] = "";
             const KRV_STATUS status = KRV_TicketGetCString(t, "Quellan.DeviceName", text, sizeof text);
             EXPECT_TRUE(status != KRV_OK || std::string(text) == "Office printer") << text;
             return status;
         }},
        {"SetSInt32", [](KRV_TICKET t) { return KRV_TicketSetSInt32(t, "Quellan.ProtBufferSize", 2048); },
         [](KRV_TICKET t) {
             int32_t value = 0;
             const KRV_STATUS status = KRV_TicketGetSInt32(t, "Quellan.ProtBufferSize", &value);
             EXPECT_TRUE(status != KRV_OK || value == 2048) << value;
             return status;
         }},
        {"SetData", [](KRV_TICKET t) { return KRV_TicketSetData(t, "Quellan.Bytes", "\x01\x02", 2); },
         [](KRV_TICKET t) {
             char bytes[4] = {};
             int32_t size = sizeof bytes;
             const KRV_STATUS status = KRV_TicketGetData(t, "Quellan.Bytes", bytes, &size);
             EXPECT_TRUE(status != KRV_OK || (size == 2 && bytes[0] == 1 && bytes[1] == 2));
             return status;
         }},
        {"SetSInt32Array", [](KRV_TICKET t) { return KRV_TicketSetSInt32Array(t, "Quellan.List", kValues, 2); },
         [](KRV_TICKET t) { return ReadOneElementList(t, "Quellan.List", 2); }},
        {"SetAttribute 257", [](KRV_TICKET t) { return KRV_TicketSetAttribute(t, "Quellan.Names", 257); },
         [](KRV_TICKET t) { return ReadOneElementList(t, "Quellan.Names", 1); }},
        {"Set2ClassAttribute",
         [](KRV_TICKET t) { return KRV_TicketSet2ClassAttribute(t, "Quellan.TrayInfo", "Quellan.TrayLevel", 2); },
         [](KRV_TICKET t) {
             int32_t value = 0;
             const KRV_STATUS status = KRV_TicketGet2ClassSInt32(t, "Quellan.TrayInfo", "Quellan.TrayLevel", &value);
             EXPECT_TRUE(status != KRV_OK || value == INT32_MIN) << value;
             return status;
         }},
    };
    return cases;
}

// Every allocation of building and disposing a ticket may fail: a failure is answered 10554 (a key or value
// of the exports) or -108 (the engine) and leaves its item out; a success has written its item.
TEST_F(TicketExportsTest, AllocationFailuresWhileBuildingATicketLeakNothing) {
    FailEachAllocationOf([] {
        KRV_TICKET ticket = nullptr;
        const KRV_STATUS created = KRV_TicketCreate(&ticket);
        if (created != KRV_OK) {
            // Creation has one more permitted answer, -30891, which the setters are not allowed to
            // give. Whatever the status, the handle must stay null, so there is nothing to dispose
            // before returning.
            EXPECT_TRUE(IsOutOfMemory(created) || created == -30891) << created;
            EXPECT_EQ(ticket, nullptr);
            return false;
        }
        std::vector<KRV_STATUS> results;
        for (const SetterCase& c : SetterCases()) {
            results.push_back(c.set(ticket));
        }
        // Has to come before the reads. A failure still pending could strike a getter, and an item
        // that was written would then look as if it were lost.
        platform::HeapFailOff();
        bool succeeded = true;
        for (size_t i = 0; i < results.size(); ++i) {
            SCOPED_TRACE(SetterCases()[i].name);
            const KRV_STATUS read = SetterCases()[i].readBack(ticket);
            if (results[i] == KRV_OK) {
                EXPECT_EQ(read, KRV_OK) << "a setter reported success without writing its item";
            } else {
                // A failed setter must be fully absent, with no half-written value. For the class
                // setter an absent class and an absent key both read as -9589, so either one
                // satisfies the check.
                EXPECT_TRUE(IsOutOfMemory(results[i])) << results[i];
                EXPECT_EQ(read, -9589) << "a failed setter left something behind";
                succeeded = false;
            }
        }
        KRV_TicketDispose(ticket);
        return succeeded;
    });
}

// Every allocation of reading may fail: a failure is answered 10554 or -108; a success gives the value
// that is there.
TEST_F(TicketExportsTest, AllocationFailuresWhileReadingLeakNothing) {
    // The ticket is filled before the walk begins, so the injected failures fall on the reads. The
    // same ticket then serves all runs, as reading leaves it unchanged.
    for (const SetterCase& c : SetterCases()) {
        ASSERT_EQ(c.set(ticket_), KRV_OK) << c.name;
    }
    // The text "true" is read twice below, once as text and once as a Boolean that must give 1.
    SetClassText("Quellan.TrayInfo", "Quellan.TrayName", "true");
    SetClassData("Quellan.TrayInfo", "Quellan.TrayBytes", "\x03");
    SetClassList("Quellan.TrayInfo", "Quellan.TrayList", {IntegerElement(3)});
    FailEachAllocationOf([&] {
        bool succeeded = true;
        // Its arguments are evaluated before the status is looked at, so the value comparison runs
        // after a failed read too. That is why the outputs below are initialised before their
        // calls.
        auto check = [&](KRV_STATUS status, bool valueRight) {
            if (status == KRV_OK) {
                EXPECT_TRUE(valueRight);
            } else {
                EXPECT_TRUE(IsOutOfMemory(status)) << status;
                succeeded = false;
            }
        };
        for (const SetterCase& c : SetterCases()) {
            SCOPED_TRACE(c.name);
            const KRV_STATUS status = c.readBack(ticket_);
            // Passes true because readBack has already compared the value.
            check(status, true);
        }
        uint8_t flag = 0xAA;
        KRV_STATUS status = KRV_TicketGetBoolean(ticket_, "Quellan.DeviceName", &flag);
        check(status, flag == 1);  // "Office printer" is neither of the four tri-state texts
        char text[8] = "x";
        status = KRV_TicketGet2ClassCString(ticket_, "Quellan.TrayInfo", "Quellan.TrayName", text, sizeof text);
        check(status, std::string(text) == "true");
        // Reset because the previous Boolean read left 1 here, the very value expected next.
        flag = 0xAA;
        status = KRV_TicketGet2ClassBoolean(ticket_, "Quellan.TrayInfo", "Quellan.TrayName", &flag);
        check(status, flag == 1);
        // Set to the capacity 8 just before the call, which replaces it with the length 1. The
        // buffer still begins with the "t" of "true", so finding 3 there proves that the data was
        // copied.
        int32_t size = sizeof text;
        status = KRV_TicketGet2ClassData(ticket_, "Quellan.TrayInfo", "Quellan.TrayBytes", text, &size);
        check(status, size == 1 && text[0] == 3);
        KRV_ARRAY array = nullptr;
        status = KRV_TicketGet2ClassArray(ticket_, "Quellan.TrayInfo", "Quellan.TrayList", &array);
        // After a failed read the handle is null and KRV_ArrayGetCount is still called with it, so
        // this line needs the count of a null handle to be answerable.
        check(status, KRV_ArrayGetCount(array) == 1);
        KRV_ArrayDispose(array);
        return succeeded;
    });
}

}  // namespace
