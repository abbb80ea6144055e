// The ticket test fixture: the warm-up of the layout's constant texts and the short forms.
#include "TicketFixture.h"

#include <gtest/gtest.h>

#include "TreeDescribe.h"
#include "platform/heap.h"
#include "plist/ArrayObject.h"
#include "plist/DataObject.h"
#include "plist/DictObject.h"
#include "plist/NumberObject.h"
#include "plist/StringObject.h"
#include "plist/Ticket.h"
#include "plist/TicketItem.h"
#include "plist/TicketValues.h"
#include "plist/ValueUtil.h"

namespace {

// Prepares and cleans up ticket tests, and wraps the ticket calls so that tests can pass plain C
// strings. SetUp runs the engine once per process before the base class does its part, so that
// constants made on first use are not counted against a test. Strings from S and tickets given to
// Keep are collected in two lists, which TearDown empties before the base class finishes. The
// setters return the engine's status and leave it to the test to judge it.
ObjHeader* NewString(const std::string& bytes) {
    return StrCreateWithBytes(ObjDefaultAllocator(), bytes.data(), static_cast<uint32_t>(bytes.size()),
                              StrSystemEncoding(), false);
}

// Runs every path of the engine once, so that the constant strings it names exist before a test counts.
void WarmUp() {
    static bool done = false;
    if (done) {
        return;
    }
    // Set before the work, so the steps below run at most once per process; their statuses are not
    // looked at.
    done = true;
    ObjHeader* ticket = nullptr;
    ObjHeader* type = NewString("warm");
    TicketCreate(ObjDefaultAllocator(), type, &ticket);
    ObjHeader* key = NewString("warm.key");
    ObjHeader* text = NewString("warm");
    for (const char* name : {"string", "integer", "real", "data"}) {
        TicketReplaceItem(ticket, ObjConstString(kKrvAgent), key, ObjConstString(name), text, 1, 0);
    }
    for (const char* name : {"true", "false"}) {
        TicketReplaceItem(ticket, ObjConstString(kKrvAgent), key, nullptr, ObjConstString(name), 0, 2);
    }
    ObjHeader* array = ArrayCreateMutable(0, 0, &kObjArrayCallbacks);
    ObjHeader* dict = DictCreateMutable(0, 0, &kObjDictKeyCallbacks, &kObjDictValueCallbacks);
    const int32_t number = 1;
    ObjHeader* integer = NumCreate(0, 3, &number);
    const double fraction = 0.5;
    ObjHeader* real = NumCreate(0, 13, &fraction);
    ObjHeader* data = DataCreate(0, nullptr, 0);
    // The array takes one value of each type and then sits in the dict, so a single
    // DictWriteElements call writes a nested container with all of them.
    for (ObjHeader* value : {text, integer, real, data, BoolTrue(), BoolFalse()}) {
        ArrayAppend(array, value);
    }
    DictAddValue(dict, key, array);
    ObjHeader* element = nullptr;
    TicketReplaceContainerItem(ticket, ObjConstString(kKrvAgent), key, ObjConstString("dict"), 0, &element);
    DictWriteElements(element, dict);
    ObjHeader* copy = nullptr;
    TicketCopyMerged(ObjDefaultAllocator(), ticket, ticket, &copy);
    ObjHeader* value = nullptr;
    TicketFindItem(copy, key, &value, nullptr, nullptr, nullptr);
    // A container found by TicketFindItem belongs to the caller, so it is released apart from the
    // ticket it was read from.
    DictReleaseDeep(value, 1);
    ObjHeader* version = nullptr;
    TicketGetApiVersion(copy, &version);
    TicketDispose(copy);
    TicketDispose(ticket);
    for (ObjHeader* obj : {type, key, text, integer, real, data, array, dict}) {
        ObjRelease(obj);
    }
}

}  // namespace

void TicketTest::SetUp() {
    WarmUp();
    LeakCheckedTest::SetUp();
}

void TicketTest::TearDown() {
    // Disposal must not run with an allocation failure that a test left armed.
    platform::HeapFailOff();
    for (ObjHeader* ticket : tickets_) {
        TicketDispose(ticket);
    }
    tickets_.clear();
    for (ObjHeader* string : strings_) {
        ObjRelease(string);
    }
    strings_.clear();
    LeakCheckedTest::TearDown();
}

ObjHeader* TicketTest::S(const std::string& bytes) {
    ObjHeader* string = NewString(bytes);
    EXPECT_NE(string, nullptr);
    strings_.push_back(string);
    return string;
}

ObjHeader* TicketTest::C(const char* text) {
    const int64_t before = platform::HeapLiveBlocks();
    ObjHeader* string = ObjConstString(text);
    // A text used for the first time may add blocks that stay; one that exists already adds 0.
    AllowPermanentBlocks(platform::HeapLiveBlocks() - before);
    return string;
}

ObjHeader* TicketTest::Keep(ObjHeader* ticket) {
    // Null is passed through without being stored. A ticket may be kept only once, as TearDown
    // disposes of each stored pointer.
    if (ticket) {
        tickets_.push_back(ticket);
    }
    return ticket;
}

ObjHeader* TicketTest::NewTicket(const char* type) {
    ObjHeader* ticket = nullptr;
    EXPECT_EQ(TicketCreate(ObjDefaultAllocator(), type ? S(type) : nullptr, &ticket), kTicketOk);
    return Keep(ticket);
}

TicketStatus TicketTest::SetText(ObjHeader* ticket, const char* key, const std::string& text, const char* creator,
                                 const char* valueName, uint32_t kind) {
    return TicketReplaceItem(ticket, S(creator), S(key), S(valueName), S(text), 0, kind);
}

TicketStatus TicketTest::SetFlag(ObjHeader* ticket, const char* key, bool value, const char* creator) {
    // A flag has no value name: the word itself goes in as the text, together with kind 2.
    return TicketReplaceItem(ticket, S(creator), S(key), nullptr, S(value ? "true" : "false"), 0, 2);
}

TicketStatus TicketTest::SetContainer(ObjHeader* ticket, const char* key, ObjHeader* container,
                                      const char* creator) {
    const bool isArray = ObjGetTypeId(container) == ArrayTypeId();
    ObjHeader* element = nullptr;
    const TicketStatus status =
        TicketReplaceContainerItem(ticket, S(creator), S(key), S(isArray ? "array" : "dict"), 0, &element);
    if (status != kTicketOk) {
        return status;
    }
    // The item holds an empty element at this point; the values are written into it in a second
    // step, whose status becomes the result.
    return isArray ? ArrayWriteElements(element, container) : DictWriteElements(element, container);
}

std::string TicketTest::Text(ObjHeader* ticket, const char* key, TicketStatus* status) {
    ObjHeader* value = nullptr;
    const TicketStatus found = TicketFindItem(ticket, S(key), &value, nullptr, nullptr, nullptr);
    if (status) {
        *status = found;
    }
    // Lists and classes are built for the caller and are released here, while a string is read and
    // left alone. A container gives "" just like an empty string or a missing item; the status
    // tells a missing item from the other two.
    if (ObjGetTypeId(value) == ArrayTypeId()) {
        ArrayReleaseDeep(value);
        return "";
    }
    if (ObjGetTypeId(value) == DictTypeId()) {
        DictReleaseDeep(value, 1);
        return "";
    }
    return ObjGetTypeId(value) == StrTypeId() ? StringBytes(value) : std::string();
}
