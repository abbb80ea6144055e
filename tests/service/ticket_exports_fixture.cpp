// The fixture of the ticket and array export tests.
#include "TicketExportsFixture.h"

#include "ObjRef.h"
#include "plist/ArrayObject.h"
#include "plist/ClassValues.h"
#include "plist/DataObject.h"
#include "plist/NumberObject.h"
#include "plist/StringObject.h"
#include "plist/TicketAnswers.h"

namespace {

// Makes the strings, numbers, data and arrays that the tests put into a ticket, and writes them
// with the engine's TicketSet functions instead of the KRV_ exports. The element makers return an
// object whose reference the caller owns; the list setters gather such elements in a retaining
// array, hand the array to the ticket and then give up the caller's references. The setters write
// into Ticket(), so they need a live ticket. SetUpTestSuite stands apart: it calls the exports
// once on a ticket of its own.
ObjHeader* MakeKey(const char* text) {
    return StrCreateWithCString(ObjDefaultAllocator(), text, StrSystemEncoding());
}

// A retaining array of the elements; the elements keep the caller's reference as well.
ObjHeader* MakeList(std::initializer_list<ObjHeader*> elements) {
    ObjHeader* array = ArrayCreateMutable(ObjDefaultAllocator(), 0, &kObjArrayCallbacks);
    for (ObjHeader* element : elements) {
        EXPECT_TRUE(ArrayAppend(array, element));
    }
    return array;
}

void ReleaseAll(std::initializer_list<ObjHeader*> elements) {
    for (ObjHeader* element : elements) {
        ObjRelease(element);
    }
}

}  // namespace

// The length is passed along, so a NUL inside the text stays in the string: five bytes of "ab\0cd"
// stay five, where MakeKey would stop at two.
ObjHeader* TextElement(const std::string& text) {
    return StrCreateWithBytes(ObjDefaultAllocator(), text.data(), static_cast<uint32_t>(text.size()),
                              StrSystemEncoding(), false);
}

ObjHeader* IntegerElement(int32_t value) { return NumCreate(ObjDefaultAllocator(), kNumSInt32, &value); }

ObjHeader* DataElement(const std::string& bytes) {
    return DataCreate(ObjDefaultAllocator(), reinterpret_cast<const uint8_t*>(bytes.data()),
                      static_cast<uint32_t>(bytes.size()));
}

// Runs once before the first test, so whatever the exports make on first use and keep already
// exists when a test compares live objects and blocks. Only the creation is checked; the other
// statuses are ignored.
void TicketExportsTest::SetUpTestSuite() {
    KRV_TICKET ticket = nullptr;
    ASSERT_EQ(KRV_TicketCreate(&ticket), KRV_OK);
    const int32_t values[] = {1, 2};
    const uint8_t bytes[] = {0xAB};
    // "true" serves both the text read and the Boolean read below, and fits the eight-byte buffer
    // with its terminator.
    KRV_TicketSetCString(ticket, "Text", "true");
    KRV_TicketSetSInt32(ticket, "Integer", 1);
    KRV_TicketSetData(ticket, "Data", bytes, 1);
    KRV_TicketSetSInt32Array(ticket, "List", values, 2);
    // The last four codes are the first four plus 256, the bit that asks for a list.
    for (uint32_t code : {1u, 2u, 4u, 8u, 257u, 258u, 260u, 264u}) {
        KRV_TicketSetAttribute(ticket, "Unknown", code);
        KRV_TicketSet2ClassAttribute(ticket, "Class", "Unknown", code);
    }
    char text[8];
    int32_t integer = 0;
    uint8_t flag = 0;
    int32_t size = sizeof text;
    KRV_ARRAY array = nullptr;
    KRV_TicketGetCString(ticket, "Text", text, sizeof text);
    KRV_TicketGetSInt32(ticket, "Integer", &integer);
    KRV_TicketGetBoolean(ticket, "Text", &flag);
    KRV_TicketGetData(ticket, "Data", text, &size);
    KRV_TicketGetArray(ticket, "List", &array);
    KRV_ArrayGetBoolean(array, 0, &flag);
    KRV_ArrayDispose(array);
    KRV_TicketGet2ClassCString(ticket, "Class", "Unknown", text, sizeof text);
    KRV_TicketGet2ClassSInt32(ticket, "Class", "Unknown", &integer);
    KRV_TicketGet2ClassBoolean(ticket, "Class", "Unknown", &flag);
    KRV_TicketGet2ClassData(ticket, "Class", "Unknown", text, &size);
    KRV_TicketGet2ClassArray(ticket, "Class", "Unknown", &array);
    KRV_ArrayDispose(array);
    KRV_TicketDispose(ticket);
}

// Takes over one reference of each element, so a fresh TextElement(...) can be passed directly and
// must not be used afterwards.
void TicketExportsTest::SetList(const char* key, std::initializer_list<ObjHeader*> elements) {
    ObjRef keyString(MakeKey(key));
    ObjRef array(MakeList(elements));
    ASSERT_EQ(TicketSetArray(Ticket(), keyString.obj, array.obj), kTicketOk);
    // Only now may these references go: the array has retained the elements.
    ReleaseAll(elements);
}

void TicketExportsTest::SetClassText(const char* classKey, const char* key, const std::string& text) {
    ObjRef classString(MakeKey(classKey));
    ObjRef keyString(MakeKey(key));
    ObjRef value(TextElement(text));
    ASSERT_EQ(TicketSet2ClassString(Ticket(), classString.obj, keyString.obj, value.obj), kTicketOk);
}

void TicketExportsTest::SetClassData(const char* classKey, const char* key, const std::string& bytes) {
    ObjRef classString(MakeKey(classKey));
    ObjRef keyString(MakeKey(key));
    ObjRef value(DataElement(bytes));
    ASSERT_EQ(TicketSet2ClassData(Ticket(), classString.obj, keyString.obj, value.obj), kTicketOk);
}

void TicketExportsTest::SetClassList(const char* classKey, const char* key,
                                     std::initializer_list<ObjHeader*> elements) {
    ObjRef classString(MakeKey(classKey));
    ObjRef keyString(MakeKey(key));
    ObjRef array(MakeList(elements));
    ASSERT_EQ(TicketSet2ClassArray(Ticket(), classString.obj, keyString.obj, array.obj), kTicketOk);
    ReleaseAll(elements);
}
