// Helpers of the item tests: the ticket holder and fixture, descriptions of items and the warm-up of
// constant strings.
#include "ItemsFixture.h"

#include <cstring>

#include "plist/ArrayObject.h"
#include "plist/ClassValues.h"
#include "plist/DataObject.h"
#include "plist/StringObject.h"
#include "plist/Ticket.h"
#include "plist/TicketAnswers.h"
#include "plist/TicketItem.h"
#include "plist/TicketItems.h"
#include "plist/TrayBinTables.h"
#include "plist/TreeNode.h"
#include "plist/ValueUtil.h"
#include "plist/XmlNode.h"

// Makes tickets and strings for the item tests, turns stored values into text, and runs the item
// code once before a suite starts. A description begins at the ticket's tree: the entry of a key
// is looked up, the value element of its first item is picked out, and that subtree is written as
// text. The warm-up uses a ticket of its own, which goes at the end of the function while the
// constant strings stay.
TicketHolder::TicketHolder() {
    ObjHeader* type = ObjConstString("com.apple.print.JobTicket");
    // EXPECT_EQ rather than ASSERT_EQ, because a fatal assertion returns from the enclosing
    // function in a way a constructor does not allow.
    EXPECT_EQ(TicketCreate(ObjDefaultAllocator(), type, &ticket), 0);
}

TicketHolder::~TicketHolder() {
    if (ticket) {
        TicketDispose(ticket);
    }
}

ObjHeader* NewString(const char* text) { return StrCreateWithCString(ObjDefaultAllocator(), text, StrSystemEncoding()); }

std::vector<uint32_t> ValuesOf(Handle handle, uint32_t count) {
    std::vector<uint32_t> values(count);
    // The vector starts zero-filled, so a null handle with a count of 3 gives {0, 0, 0}. A handle
    // points to the pointer to its block, hence the one dereference before the copy.
    if (handle && count > 0) {
        std::memcpy(values.data(), *handle, count * sizeof(uint32_t));
    }
    return values;
}

std::string DescribeValue(ObjHeader* ticket, const char* key) {
    ObjRef keyString(NewString(key));
    ObjHeader* entry = TicketFindItemEntry(ticket, keyString.obj);
    if (!entry) {
        return "<none>";
    }
    // Child 3 of the entry holds its items; child 0 of those is the first item, and child 1 of
    // that is its value element.
    ObjHeader* items = TreeGetChildAt(entry, 3);
    return DescribeTree(TreeGetChildAt(TreeGetChildAt(items, 0), 1));
}

std::string DescribeTicket(ObjHeader* ticket) { return DescribeTree(TreeFindRoot(ticket)); }

void ItemsTest::SetUp() {
    LeakCheckedTest::SetUp();
    ASSERT_EQ(TicketCreate(ObjDefaultAllocator(), ObjConstString("com.apple.print.JobTicket"), &ticket), 0);
}

void ItemsTest::TearDown() {
    TicketDispose(ticket);
    LeakCheckedTest::TearDown();
}

// gtest calls this once per suite, before a fixture object exists, so the ticket member cannot be
// used here. Statuses are ignored: the calls matter for the strings they make, not for what they
// store.
void ItemsTest::SetUpTestSuite() {
    TicketHolder holder;
    ObjHeader* t = holder.ticket;
    ObjRef key(NewString("Warm.Key"));
    ObjRef classKey(NewString("Warm.Class"));
    ObjRef creator(NewString("Warm.Creator"));
    ObjRef text(NewString("text"));
    const int32_t numbers[] = {1};
    const TriState triStates[] = {kTriTrue, kTriFalse, kTriUnknown, kTriFailure};
    // The states are stored as different texts, so one state alone would leave the strings of the
    // others unmade.
    for (TriState value : triStates) {
        TicketSetTriBool(t, key.obj, value);
        TicketSet2ClassTriBool(t, classKey.obj, key.obj, value);
    }
    TicketItemSetBooleanFlag(t, creator.obj, key.obj, 1, 0);
    TicketItemSetBooleanFlag(t, creator.obj, key.obj, 0, 0);
    TicketItemSetReal(t, creator.obj, key.obj, 1.0, 0);
    TicketItemSetUInt32Array(t, creator.obj, key.obj, reinterpret_cast<const uint32_t*>(numbers), 1, 0);
    const char* const texts[] = {"a"};
    TicketItemSetCStringArray(t, creator.obj, key.obj, texts, 1, 0);
    TicketSetTriBoolArray(t, key.obj, triStates, 4);
    TicketSet2ClassSInt32Array(t, classKey.obj, key.obj, numbers, 1);
    // The codes are 1, 2, 4 and 8, and the same four with 256 added, for example 260 = 256 + 4.
    for (UnknownTypeCode code : {1u, 2u, 4u, 8u, 257u, 258u, 260u, 264u}) {
        TicketSetUnknown(t, key.obj, code);
        TicketSet2ClassUnknown(t, classKey.obj, key.obj, code);
    }
    ObjHeader* dict = nullptr;
    TicketGetClassOrNew(t, classKey.obj, &dict);
    TicketSetClass(t, dict, classKey.obj);
    DictReleaseDeep(dict, 0);

    TrayTable* trays = nullptr;
    TrayTableCreate(&trays, 1);
    TrayTableAddRow(trays, 0, nullptr, 1, 2, 3, 4, 5, 6, 7, 8, 1, 9, 10, 11, 12, 0x80000001u, 13, 14, nullptr);
    TrayTableWriteToTicket(trays, t);
    const uint32_t characteristics[] = {kBinStatic, kBinDynamic, 0};
    for (uint32_t characteristic : characteristics) {
        BinTable* bins = nullptr;
        BinTableCreate(&bins, 1, characteristic);
        BinTableAddRow(bins, 0, nullptr, 1, 2, 3, 4, 5, 6);
        BinTableWriteToTicket(bins, t);
    }
    // The names the descriptions and the engine look for.
    for (const char* name : {"key", "dict", "array", "string", "integer", "real", "data", "date", "true", "false"}) {
        // The result is dropped because a constant string stays alive for the process and is not
        // the caller's to release.
        ObjConstString(name);
    }
}
