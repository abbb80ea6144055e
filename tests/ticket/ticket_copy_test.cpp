// Copies through XML text: every value kind (Shift-JIS bytes, empty strings and data, nested lists and
// classes, a date inside a list) survives with the original disposed of first; the codes of a copy failing
// at each allocation; the text round trip; and the merge of one ticket into a copy of another.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "FailureWalk.h"
#include "TicketFixture.h"
#include "TreeDescribe.h"
#include "platform/heap.h"
#include "plist/ArrayObject.h"
#include "plist/DataObject.h"
#include "plist/DictObject.h"
#include "plist/NumberObject.h"
#include "plist/StringObject.h"
#include "plist/Ticket.h"
#include "plist/TicketItem.h"
#include "plist/TicketTree.h"
#include "plist/TicketValues.h"
#include "plist/TreeNode.h"
#include "plist/ValueUtil.h"
#include "plist/XmlBridge.h"
#include "plist/XmlNode.h"
#include "siblings/qmx/qmx.h"

namespace {

// Checks copies, text round trips and merges of tickets by comparing whole trees and by reading
// items back. FullTicket and ExpectFullContent belong together: what the one writes the other
// looks up by key and index, so a change to either needs the same change in the other.
// DescribeTree turns a tree into one string, which can outlive the tree it describes. Strings from
// S and tickets from NewTicket or given to Keep are released by the base fixture; other objects
// are released by the tests themselves, since the leak check at the end compares live counts.
class TicketCopyTest : public TicketTest {
protected:
    // A ticket holding an item of every kind; the caller disposes of it.
    ObjHeader* FullTicket() {
        ObjHeader* ticket = nullptr;
        // The checks here are EXPECT and not ASSERT because an ASSERT returns without a value,
        // which a function that returns a ticket does not allow.
        EXPECT_EQ(TicketCreate(ObjDefaultAllocator(), S(kTicketJobTicketType), &ticket), kTicketOk);
        // The bytes are not valid UTF-8, and the characters after them are markup in XML, so they
        // survive only if the writing escapes them and the parse restores them.
        EXPECT_EQ(SetText(ticket, "K.Sjis", "\x83\x65\x83\x58\x83\x67 <&>"), kTicketOk);
        EXPECT_EQ(SetText(ticket, "K.Empty", ""), kTicketOk);
        EXPECT_EQ(SetText(ticket, "K.Int", "-2147483648", kKrvAgent, "integer", 0), kTicketOk);
        EXPECT_EQ(SetText(ticket, "K.Real", "1.500000e+00", kKrvAgent, "real", 0), kTicketOk);
        // Data goes in as hex text: "00AB" stands for the two bytes 00 and AB.
        EXPECT_EQ(SetText(ticket, "K.Data", "00AB", kKrvAgent, "data", 0), kTicketOk);
        EXPECT_EQ(SetText(ticket, "K.NoData", "", kKrvAgent, "data", 0), kTicketOk);
        EXPECT_EQ(SetFlag(ticket, "K.True", true), kTicketOk);

        ObjHeader* list = ArrayCreateMutable(0, 0, &kObjArrayCallbacks);
        ObjHeader* inner = ArrayCreateMutable(0, 0, &kObjArrayCallbacks);
        ObjHeader* cls = DictCreateMutable(0, 0, &kObjDictKeyCallbacks, &kObjDictValueCallbacks);
        const int32_t seven = 7;
        ObjHeader* number = NumCreate(0, kNumSInt32, &seven);
        ObjHeader* empty = DataCreate(0, nullptr, 0);
        ArrayAppend(inner, S("nested"));
        DictAddValue(cls, S("c"), empty);
        DictAddValue(cls, S("d"), S(""));
        // The order is what ExpectFullContent relies on: the number is at index 0, the string at
        // 1, the inner list at 2, the class at 3 and false at 4.
        for (ObjHeader* value : {number, S("\x82\xA0"), inner, cls, BoolFalse()}) {
            ArrayAppend(list, value);
        }
        ObjHeader* element = nullptr;
        // The call puts an empty array element in the ticket and hands it out; ArrayWriteElements
        // then fills it from the list.
        EXPECT_EQ(TicketReplaceContainerItem(ticket, S(kKrvAgent), S("K.List"), S("array"), 0, &element),
                  kTicketOk);
        EXPECT_EQ(ArrayWriteElements(element, list), kTicketOk);
        // The date goes straight into the tree, since the list object has no date in it. The
        // element thus has six children, of which five read back as values.
        EXPECT_TRUE(TreeAppendEmptyElement(element, nullptr, S("date"), 0)) << "a date inside the list";
        EXPECT_EQ(SetContainer(ticket, "K.Class", cls), kTicketOk);
        // The ticket holds its own elements by now, so the objects they were written from can go.
        // The strings are not in this list because S leaves them to the fixture.
        for (ObjHeader* obj : {list, inner, cls, number, empty}) {
            ObjRelease(obj);
        }
        return ticket;
    }

    void ExpectFullContent(ObjHeader* copy) {
        EXPECT_EQ(Text(copy, "K.Sjis"), "\x83\x65\x83\x58\x83\x67 <&>");
        // Text answers "" for an absent item too, so only the status tells an empty string from a
        // missing one. It starts as kTicketKeyNotFound so that the check below cannot pass on an
        // untouched variable.
        TicketStatus status = kTicketKeyNotFound;
        EXPECT_EQ(Text(copy, "K.Empty", &status), "");
        EXPECT_EQ(status, kTicketOk) << "an empty string reads back as an empty string";
        ObjHeader* value = nullptr;
        ASSERT_EQ(TicketFindItem(copy, S("K.Empty"), &value, nullptr, nullptr, nullptr), kTicketOk);
        EXPECT_EQ(ObjGetTypeId(value), StrTypeId());
        EXPECT_EQ(Text(copy, "K.Int"), "-2147483648");
        EXPECT_EQ(Text(copy, "K.Data"), "00AB");
        ASSERT_EQ(TicketFindItem(copy, S("K.NoData"), &value, nullptr, nullptr, nullptr), kTicketOk);
        ObjHeader* data = nullptr;
        // The item's value is hex text, and turning it into bytes makes a new data object that the
        // test has to release, even when it holds no bytes.
        ASSERT_EQ(HexTextToData(value, &data), kTicketOk) << "empty data reads back as empty data";
        EXPECT_EQ(DataGetLength(data), 0u);
        ObjRelease(data);
        EXPECT_EQ(Text(copy, "K.True"), "true");

        ASSERT_EQ(TicketFindItem(copy, S("K.List"), &value, nullptr, nullptr, nullptr), kTicketOk);
        ASSERT_EQ(ArrayGetCount(value), 5u) << "the date holds no value";
        int32_t number = 0;
        EXPECT_TRUE(NumGetValue(ArrayGetValueAt(value, 0), kNumSInt32, &number));
        EXPECT_EQ(number, 7);
        EXPECT_EQ(StringBytes(ArrayGetValueAt(value, 1)), "\x82\xA0");
        EXPECT_EQ(StringBytes(ArrayGetValueAt(ArrayGetValueAt(value, 2), 0)), "nested");
        ObjHeader* cls = ArrayGetValueAt(value, 3);
        EXPECT_EQ(DataGetLength(DictGetValue(cls, S("c"))), 0u);
        EXPECT_EQ(ObjGetTypeId(DictGetValue(cls, S("c"))), DataTypeId());
        EXPECT_EQ(StringBytes(DictGetValue(cls, S("d"))), "");
        EXPECT_EQ(ArrayGetValueAt(value, 4), BoolFalse());
        // A list or class read from a ticket belongs to the caller, who releases it together with
        // the containers inside it. The text values read above are not released.
        ArrayReleaseDeep(value);

        ASSERT_EQ(TicketFindItem(copy, S("K.Class"), &value, nullptr, nullptr, nullptr), kTicketOk);
        EXPECT_EQ(DictGetCount(value), 2);
        DictReleaseDeep(value, 1);
    }
};

TEST_F(TicketCopyTest, CopyHoldsEveryValueKindAfterTheOriginalIsGone) {
    ObjHeader* original = FullTicket();
    // Taken while the original still exists. The original holds setter texts (kind 7) and a copy
    // holds ordinary ones (kind 6), so without asCopied the two descriptions would differ.
    const std::string described = DescribeTree(TreeFindRoot(original), true);
    ObjHeader* copy = nullptr;
    ASSERT_EQ(TicketCopy(ObjDefaultAllocator(), original, &copy), kTicketOk);
    Keep(copy);
    EXPECT_NE(TreeFindRoot(copy), TreeFindRoot(original));
    // Disposing of the original before the copy is read shows up any node or text that the two
    // still share. The original is not given to Keep, as the fixture would then dispose of it a
    // second time.
    EXPECT_EQ(TicketDispose(original), kTicketOk);
    EXPECT_EQ(DescribeTree(TreeFindRoot(copy)), described) << "the same elements and texts, setter texts as texts";
    ExpectFullContent(copy);

    // A copy of a copy, and a copy taken from an inner node of the ticket.
    ObjHeader* entry = TicketFindItemEntry(copy, S("K.List"));
    // The entry is a node deep in the tree, yet the copy has to hold the whole ticket, not just
    // the part below that entry.
    ObjHeader* second = nullptr;
    ASSERT_EQ(TicketCopy(ObjDefaultAllocator(), entry, &second), kTicketOk);
    Keep(second);
    ExpectFullContent(second);
}

TEST_F(TicketCopyTest, BadArgumentsGiveMinus50) {
    ObjHeader* ticket = NewTicket();
    // Starts as a non-null object so that the null check after the first call proves that a
    // refused copy clears the result.
    ObjHeader* copy = BoolTrue();
    EXPECT_EQ(TicketCopy(ObjDefaultAllocator(), nullptr, &copy), kTicketBadParameter);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(TicketCopy(ObjDefaultAllocator(), S("not a ticket"), &copy), kTicketBadParameter);
    EXPECT_EQ(TicketCopy(ObjDefaultAllocator(), ticket, nullptr), kTicketBadParameter);
    EXPECT_EQ(TicketCopy(0, ticket, &copy), kTicketBadParameter) << "callers pass ObjDefaultAllocator()";
    EXPECT_EQ(copy, nullptr);
}

// A ticket of the system's own shape is copied straight from its tree: any node of the copy that cannot
// be made fails the copy as a failed parse does (-30884). A ticket holding a text where its written form
// cannot keep it is copied through that text: an allocation of the writing failing gives -108, one of the
// parse -30884. Neither leaves anything behind.
TEST_F(TicketCopyTest, FailedCopyGivesTheCodeOfTheFailedStepAndLeavesNothing) {
    ObjHeader* ticket = FullTicket();
    Keep(ticket);
    uint64_t failures = WalkAllocationFailures([&] {
        ObjRuntimeStop();  // nothing kept: every chunk of the copy comes from the heap
        ObjHeader* copy = nullptr;
        const TicketStatus status = TicketCopy(ObjDefaultAllocator(), ticket, &copy);
        // The result is set exactly when the status is kTicketOk, so a caller never gets half a
        // copy along with an error.
        EXPECT_EQ(copy != nullptr, status == kTicketOk);
        if (status != kTicketOk) {
            EXPECT_EQ(status, kTicketXmlNotParsable);
        }
        TicketDispose(copy);
        return status == kTicketOk;
    });
    // Guards against a walk that passes without testing anything: at least four runs must have
    // failed.
    EXPECT_GT(failures, 3u);

    // A text among the top dictionary's elements: written, and dropped by the parse.
    ObjHeader* other = FullTicket();
    Keep(other);
    ObjHeader* xml = XmlNodeCreate(ObjDefaultAllocator(), kXmlText, S("between"), nullptr, 1);
    // The tree node takes over the XML node, so only textNode is released below. If the XML node
    // could not be made, textNode stays null and the one assertion covers both steps.
    ObjHeader* textNode = xml ? XmlTreeCreateAdopting(ObjDefaultAllocator(), xml) : nullptr;
    ASSERT_NE(textNode, nullptr);
    ASSERT_TRUE(TreeAppendChild(other, textNode));
    // The ticket's tree keeps the node after the append, so the test gives up its own reference.
    ObjRelease(textNode);
    ObjHeader* copied = nullptr;
    ASSERT_EQ(TicketCopy(ObjDefaultAllocator(), other, &copied), kTicketOk);
    // Both tickets come from FullTicket and differ only in the added text. Once the parse has
    // dropped it, the copy must match what a copy of the plain ticket looks like.
    EXPECT_EQ(DescribeTree(TreeFindRoot(copied)), DescribeTree(TreeFindRoot(ticket), true)) << "the text is gone";
    TicketDispose(copied);

    // The straight copy's allocations come first and fail nothing (the copy goes on through the text),
    // then those of the writing, then those of the parse and its tree.
    uint64_t start = platform::HeapAllocationCount();
    ObjHeader* none = BoolTrue();
    // The straight copy refuses this tree with kOther, and the allocations it made before giving
    // up are the first stretch of every TicketCopy of the same ticket.
    ASSERT_EQ(PlistCopyTree(TreeFindRoot(other), &none), PlistCopyResult::kOther);
    EXPECT_EQ(none, nullptr);
    const uint64_t straight = platform::HeapAllocationCount() - start;
    start = platform::HeapAllocationCount();
    // Writing the tree on its own measures the second stretch; what a complete TicketCopy needs
    // beyond these two belongs to the parse.
    ObjHeader* text = PlistCreateXmlData(ObjDefaultAllocator(), TreeFindRoot(other));
    const uint64_t writing = platform::HeapAllocationCount() - start;
    ASSERT_NE(text, nullptr);
    ObjRelease(text);
    start = platform::HeapAllocationCount();
    ObjHeader* plain = nullptr;
    ASSERT_EQ(TicketCopy(ObjDefaultAllocator(), other, &plain), kTicketOk);
    const uint64_t all = platform::HeapAllocationCount() - start;
    TicketDispose(plain);

    uint64_t n = 0;
    bool sawWrite = false;
    bool sawParse = false;
    WalkAllocationFailures([&] {
        ++n;
        ObjHeader* copy = nullptr;
        const TicketStatus status = TicketCopy(ObjDefaultAllocator(), other, &copy);
        EXPECT_EQ(copy != nullptr, status == kTicketOk);
        // With straight = 2 and writing = 5, say, failing allocation 1 or 2 still gives kTicketOk,
        // 3 to 7 give kTicketOutOfMemory, and 8 onwards give kTicketXmlNotParsable.
        const TicketStatus expected = n <= straight             ? kTicketOk
                                      : n <= straight + writing ? kTicketOutOfMemory
                                                                : kTicketXmlNotParsable;
        // Past the last allocation of a complete copy nothing fails, and the choice above, which
        // knows no end to the parse, would wrongly expect an error.
        if (n <= all) {
            EXPECT_EQ(status, expected) << "allocation " << n;
        }
        sawWrite = sawWrite || status == kTicketOutOfMemory;
        sawParse = sawParse || status == kTicketXmlNotParsable;
        TicketDispose(copy);
        return status == kTicketOk;
    }, FailedRuns::kMaySucceed);
    // A failure in the straight part still ends in a good copy, hence kMaySucceed. The two flags
    // make sure that the walk went on beyond that part and reached both kinds of error.
    EXPECT_TRUE(sawWrite);
    EXPECT_TRUE(sawParse);
}

// Copies of one ticket after another reuse the chunks and arena blocks the last one gave up: the heap
// holds as many blocks after a thousand copies of a 200-item ticket as after the first, and a copy walked
// through every allocation failure fails cleanly both from a heap with nothing kept and with the blocks of
// a copy kept.
TEST_F(TicketCopyTest, RepeatedCopiesReuseWhatTheLastOneFreed) {
    // A ticket of count items of the usual mix: texts, integers, data and lists of four integers.
    auto itemsTicket = [&](int count) {
        ObjHeader* ticket = NewTicket();
        for (int i = 0; i < count; ++i) {
            const std::string key = "K.Item" + std::to_string(i);
            // The last digit of i picks the kind: 0 to 3 a text, 4 to 6 an integer, 7 and 8 data,
            // 9 a list. The 200 items are thus 80 texts, 60 integers, 40 data items and 20 lists.
            if (i % 10 < 4) {
                EXPECT_EQ(SetText(ticket, key.c_str(), "Device text " + std::to_string(i * 7)), kTicketOk);
            } else if (i % 10 < 7) {
                // The largest value is 196 * 104729 = 20526884, well within 32 bits.
                EXPECT_EQ(SetText(ticket, key.c_str(), std::to_string(i * 104729), kKrvAgent, "integer", 0),
                          kTicketOk);
            } else if (i % 10 < 9) {
                EXPECT_EQ(SetText(ticket, key.c_str(), "00FF10EF20DF30CF40BF50AF609F708F", kKrvAgent, "data", 0),
                          kTicketOk);
            } else {
                ObjHeader* list = ArrayCreateMutable(0, 0, &kObjArrayCallbacks);
                for (int32_t value : {1, 22, 333, 4444}) {
                    ObjHeader* number = NumCreate(0, kNumSInt32, &value);
                    ArrayAppend(list, number);
                    // The list keeps its own reference to the number, so the one from NumCreate is
                    // given up at once.
                    ObjRelease(number);
                }
                ObjHeader* element = nullptr;
                EXPECT_EQ(TicketReplaceContainerItem(ticket, S(kKrvAgent), S(key), S("array"), 0, &element),
                          kTicketOk);
                EXPECT_EQ(ArrayWriteElements(element, list), kTicketOk);
                ObjRelease(list);
            }
        }
        return ticket;
    };
    auto copyOnce = [](ObjHeader* ticket) {
        ObjHeader* copy = nullptr;
        const TicketStatus status = TicketCopy(ObjDefaultAllocator(), ticket, &copy);
        TicketDispose(copy);
        return status;
    };
    ObjHeader* large = itemsTicket(200);
    ASSERT_EQ(copyOnce(large), kTicketOk);
    // The base is taken after one copy, when the blocks that later copies can reuse are already
    // held. Held blocks include kept ones, which is why they outnumber the live blocks.
    const int64_t heldAfterFirst = platform::HeapHeldBlocks();
    EXPECT_GT(heldAfterFirst, platform::HeapLiveBlocks()) << "the first copy's blocks are kept";
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(copyOnce(large), kTicketOk);
    }
    // The counts must be equal, so even one block gained over the thousand copies fails the test.
    EXPECT_EQ(platform::HeapHeldBlocks(), heldAfterFirst);

    // A walk makes a whole copy for each allocation it fails, so a small ticket keeps it short.
    // Ten items still cover every kind, the list being item 9.
    ObjHeader* small = itemsTicket(10);
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "blocks kept" : "nothing kept");
        WalkAllocationFailures([&] {
            // Both the object runtime and qmx hold on to blocks, and both must give them up before
            // each run. Otherwise a copy would be served from kept blocks and make fewer
            // allocations that can fail.
            if (!kept) {
                ObjRuntimeStop();
                qmx::ReleaseKeptBlocks();
            }
            return copyOnce(small) == kTicketOk;
        });
    }
}

TEST_F(TicketCopyTest, XmlTextRoundTripAndItsCodes) {
    ObjHeader* ticket = FullTicket();
    Keep(ticket);
    ObjHeader* text = nullptr;
    ASSERT_EQ(TicketToXmlData(ticket, &text), kTicketOk);
    ObjHeader* parsed = nullptr;
    ASSERT_EQ(TicketFromXmlData(ObjDefaultAllocator(), text, &parsed, 1), kTicketOk);
    Keep(parsed);
    EXPECT_EQ(DescribeTree(TreeFindRoot(parsed)), DescribeTree(TreeFindRoot(ticket), true));
    // The same text with a last argument of 0 is refused, and the result is cleared. Nothing is
    // lost by that, since Keep already has the ticket that parsed pointed to.
    EXPECT_EQ(TicketFromXmlData(ObjDefaultAllocator(), text, &parsed, 0), kTicketBadParameter);
    EXPECT_EQ(parsed, nullptr);
    EXPECT_EQ(TicketFromXmlData(0, text, &parsed, 1), kTicketBadParameter);
    EXPECT_EQ(TicketFromXmlData(ObjDefaultAllocator(), nullptr, &parsed, 1), kTicketBadParameter);
    ObjRelease(text);
    // After the release, text still holds the old pointer, so the null check proves that the
    // failing call cleared it.
    EXPECT_EQ(TicketToXmlData(nullptr, &text), kTicketBadParameter);
    EXPECT_EQ(text, nullptr);

    struct Case {
        const char* text;
        TicketStatus status;
    };
    // The first two texts are not well-formed XML. The next two are, but one has no plist element
    // and the other has an empty one, which gives a code of its own. The last is the smallest text
    // here that is accepted.
    const Case cases[] = {
        {"<plist><dict>", kTicketXmlNotParsable},
        {"not xml", kTicketXmlNotParsable},
        {"<?xml version=\"1.0\"?><dict><key>k</key></dict>", kTicketNoPlist},
        {"<?xml version=\"1.0\"?><plist/>", kTicketNoPlist},
        {"<?xml version=\"1.0\"?><plist><dict><key>k</key><string>v</string></dict></plist>", kTicketOk},
    };
    for (const Case& c : cases) {
        // The length leaves out the closing null, so the parser sees exactly the characters of the
        // case.
        ObjHeader* data = DataCreate(0, reinterpret_cast<const uint8_t*>(c.text), static_cast<uint32_t>(strlen(c.text)));
        ObjHeader* result = nullptr;
        EXPECT_EQ(TicketFromXmlData(ObjDefaultAllocator(), data, &result, 1), c.status) << c.text;
        EXPECT_EQ(result != nullptr, c.status == kTicketOk);
        TicketDispose(result);
        ObjRelease(data);
    }
}

TEST_F(TicketCopyTest, MergeWritesTheSecondTicketsItemsIntoACopy) {
    ObjHeader* first = NewTicket("First.Type");
    ASSERT_EQ(SetText(first, "K.Both", "first", "Creator.First"), kTicketOk);
    ASSERT_EQ(SetText(first, "K.OnlyFirst", "kept", "Creator.First"), kTicketOk);
    ObjHeader* nested = nullptr;
    // A nested class is a key element followed by a dict element, side by side in the ticket. The
    // items of the class then go into that dict, not into the ticket.
    ASSERT_TRUE(TreeAppendElement(first, nullptr, C("key"), S("Nest"), 0));
    ASSERT_TRUE(TreeAppendElement(first, &nested, C("dict"), nullptr, 0));
    ASSERT_EQ(TicketAddItemEntry(nested, S("Creator.First"), S("K.Old"), S("string"), S("o"), 0, 7), kTicketOk);
    // Both tickets are described before the merge and compared at the end of the test, because a
    // merge into a copy must change neither of its inputs.
    const std::string firstBefore = DescribeTree(TreeFindRoot(first));

    ObjHeader* second = NewTicket("Second.Type");
    ASSERT_EQ(SetText(second, "K.Both", "second", "Creator.Second"), kTicketOk);
    ASSERT_EQ(SetText(second, "K.Count", "5", "Creator.Second", "integer", 0), kTicketOk);
    ASSERT_EQ(SetFlag(second, "K.Flag", true, "Creator.Second"), kTicketOk);
    ObjHeader* list = ArrayCreateMutable(0, 0, &kObjArrayCallbacks);
    ArrayAppend(list, S("x"));
    ArrayAppend(list, S("y"));
    ASSERT_EQ(SetContainer(second, "K.List", list, "Creator.Second"), kTicketOk);
    ObjRelease(list);
    ASSERT_TRUE(TreeAppendElement(second, nullptr, C("key"), S("Nest"), 0));
    ASSERT_TRUE(TreeAppendElement(second, &nested, C("dict"), nullptr, 0));
    ASSERT_EQ(TicketAddItemEntry(nested, S("Creator.Second"), S("K.New"), S("string"), S("n"), 0, 7), kTicketOk);
    // This key has a plain string as its value, with no creator or item array around it, so the
    // merge cannot treat it as an item.
    ASSERT_TRUE(TreeAppendElement(second, nullptr, C("key"), S("K.Leaf"), 0));
    ASSERT_TRUE(TreeAppendElement(second, nullptr, C("string"), S("outside any entry"), 0));
    const std::string secondBefore = DescribeTree(TreeFindRoot(second));

    ObjHeader* merged = nullptr;
    ASSERT_EQ(TicketCopyMerged(ObjDefaultAllocator(), first, second, &merged), kTicketOk);
    Keep(merged);
    ObjHeader* type = nullptr;
    ASSERT_EQ(TicketGetType(merged, &type), kTicketOk);
    EXPECT_EQ(StringBytes(type), "First.Type") << "header pairs are not merged";
    EXPECT_EQ(Text(merged, "K.Both"), "second");
    // An entry's children are the creator key, the creator string, the item array key and the
    // array, so index 1 is the creator's text.
    EXPECT_EQ(StringBytes(TreeGetElementText(TreeGetChildAt(TicketFindItemEntry(merged, S("K.Both")), 1))),
              "Creator.First")
        << "the entry keeps its creator";
    ObjHeader* value = nullptr;
    ObjHeader* client = nullptr;
    ObjHeader* typeName = nullptr;
    uint32_t kind = 0;
    ASSERT_EQ(TicketFindItem(merged, S("K.Both"), &value, &client, nullptr, nullptr), kTicketOk);
    // The entry still names the first ticket's creator, while the client comes from the ticket
    // that wrote the value last.
    EXPECT_EQ(StringBytes(client), "Creator.Second");
    EXPECT_EQ(Text(merged, "K.OnlyFirst"), "kept");
    ASSERT_EQ(TicketFindItem(merged, S("K.Count"), &value, &client, &typeName, &kind), kTicketOk);
    EXPECT_EQ(StringBytes(value), "5");
    EXPECT_EQ(StringBytes(typeName), "integer");
    EXPECT_EQ(StringBytes(TreeGetElementText(TreeGetChildAt(TicketFindItemEntry(merged, S("K.Count")), 1))),
              "Creator.Second")
        << "a new entry takes the item's client as creator";
    ASSERT_EQ(TicketFindItem(merged, S("K.Flag"), &value, nullptr, nullptr, &kind), kTicketOk);
    EXPECT_EQ(StringBytes(value), "true");
    EXPECT_EQ(kind, 2u);
    ASSERT_EQ(TicketFindItem(merged, S("K.List"), &value, nullptr, nullptr, nullptr), kTicketOk);
    ASSERT_EQ(ArrayGetCount(value), 2u);
    EXPECT_EQ(StringBytes(ArrayGetValueAt(value, 1)), "y");
    ArrayReleaseDeep(value);
    EXPECT_EQ(Text(merged, "K.New"), "n") << "a nested class is merged in place of the old one";
    // Starts as kTicketOk so that the check fails if Text does not set it. The old class held
    // K.Old, and a merge item by item would have kept it.
    TicketStatus status = kTicketOk;
    Text(merged, "K.Old", &status);
    EXPECT_EQ(status, kTicketKeyNotFound);
    status = kTicketOk;
    TicketFindKeyValue(merged, "K.Leaf", &value);
    EXPECT_EQ(TicketFindKeyValue(merged, "K.Leaf", &value), kTicketKeyNotFound)
        << "a leaf outside an entry is not turned into an empty class";

    EXPECT_EQ(DescribeTree(TreeFindRoot(first)), firstBefore);
    EXPECT_EQ(DescribeTree(TreeFindRoot(second)), secondBefore);

    // The valueless type key of a ticket without type does not shift the pairs after it.
    ObjHeader* untyped = NewTicket(nullptr);
    ASSERT_EQ(SetText(untyped, "K.Untyped", "u", "Creator.Untyped"), kTicketOk);
    ObjHeader* fromUntyped = nullptr;
    ASSERT_EQ(TicketCopyMerged(ObjDefaultAllocator(), first, untyped, &fromUntyped), kTicketOk);
    Keep(fromUntyped);
    EXPECT_EQ(Text(fromUntyped, "K.Untyped"), "u");
    // The merged ticket is already with Keep, so clearing the variable leaks nothing.
    EXPECT_EQ(TicketCopyMerged(ObjDefaultAllocator(), first, nullptr, &merged), kTicketBadParameter);
    EXPECT_EQ(merged, nullptr);
    EXPECT_EQ(TicketMerge(first, nullptr), kTicketBadParameter);
}

TEST_F(TicketCopyTest, FindKeyValueAndSmallHelpers) {
    ObjHeader* ticket = NewTicket();
    ASSERT_EQ(SetText(ticket, "K.Item", "v"), kTicketOk);
    ObjHeader* value = nullptr;
    ASSERT_EQ(TicketFindKeyValue(ticket, "com.apple.print.ticket.privateLock", &value), kTicketOk);
    EXPECT_EQ(StringBytes(TreeGetElementText(value)), "false");
    ASSERT_EQ(TicketFindKeyValue(ticket, S("K.Item"), &value), kTicketOk);
    // The key K.Item occurs twice, once before the entry and once inside it before the text. An
    // entry as the value shows that the outer key was found.
    EXPECT_TRUE(TreeIsItemEntry(value)) << "the first match is the top-level key";
    EXPECT_EQ(TicketFindKeyValue(ticket, "absent", &value), kTicketKeyNotFound);
    EXPECT_EQ(TicketFindKeyValue(ticket, "com.apple.print.ticket.stateFlag", &value), kTicketOk);
    EXPECT_EQ(StringBytes(TreeGetElementText(value)), "0");
    ASSERT_TRUE(TreeAppendElement(ticket, nullptr, C("key"), S("K.Last"), 0));
    // A key that ends the ticket has no element after it. That gets its own code, apart from that
    // of a key that is not there at all.
    EXPECT_EQ(TicketFindKeyValue(ticket, "K.Last", &value), kTicketKeyWithoutValue);
    EXPECT_EQ(TicketFindKeyValue(nullptr, "K.Last", &value), kTicketBadParameter);

    EXPECT_EQ(TicketParseFailure(), kTicketXmlNotParsable);
    EXPECT_TRUE(TreeIsNotItemEntry(ticket));
    // Null is no node, so it answers false here: the function is not the plain opposite of
    // TreeIsItemEntry for every argument.
    EXPECT_FALSE(TreeIsNotItemEntry(nullptr));
    EXPECT_FALSE(TreeIsNotItemEntry(TicketFindItemEntry(ticket, S("K.Item"))));
    ObjHeader* child = nullptr;
    // With a null parent the element is made on its own and belongs to the caller, which is why
    // the test releases it after the ticket has linked it.
    ASSERT_TRUE(TreeAppendElement(nullptr, &child, C("key"), nullptr, 0));
    EXPECT_EQ(TicketAppendChild(ticket, child), kTicketOk);
    EXPECT_EQ(TicketAppendChild(ticket, child), kTicketBadParameter) << "a node is linked once";
    ObjRelease(child);
}

// The texts of a random ticket: pairs drawn from a few keys, so that keys repeat, in every shape a merge
// meets (entries, nested classes, leaves, a key followed by a key, a key ending the ticket).
std::string RandomTicketText(std::mt19937& random) {
    static const char* const kKeys[] = {"A", "B", "C", "D", "E"};
    const auto key = [&] { return std::string(kKeys[random() % 5]); };
    // One value marks all parts of an entry: 17 gives the creator cr.17, the text 17 and the
    // client cl.17. A wrongly merged part can then be traced to the entry it came from.
    const auto entry = [](const std::string& k, const std::string& value) {
        return "<key>" + k + "</key><dict><key>com.apple.print.ticket.creator</key><string>cr." + value +
               "</string><key>com.apple.print.ticket.itemArray</key><array><dict><key>" + k + "</key><string>" +
               value + "</string><key>com.apple.print.ticket.client</key><string>cl." + value +
               "</string><key>com.apple.print.ticket.modDate</key><date/><key>com.apple.print.ticket.stateFlag"
               "</key><integer>0</integer></dict></array></dict>";
    };
    // A std::function, because the lambda has to call itself for nested classes and can do so only
    // through a declared name.
    std::function<std::string(int)> pairs = [&](int depth) {
        std::string text;
        const int count = static_cast<int>(random() % 7);
        for (int i = 0; i < count; ++i) {
            const std::string value = std::to_string(random() % 1000);
            switch (random() % 6) {
                case 0:
                case 1: text += entry(key(), value); break;
                // Classes nest at most three deep: at depth 3 this case adds nothing, which also
                // bounds the recursion.
                case 2: text += depth < 3 ? "<key>" + key() + "</key><dict>" + pairs(depth + 1) + "</dict>" : ""; break;
                case 3: text += "<key>" + key() + "</key><string>" + value + "</string>"; break;
                // Two keys in a row, the first without a value: code that steps through the
                // children two at a time would take the second key for a value.
                case 4: text += "<key>" + key() + "</key><key>" + key() + "</key>"; break;
                default: text += "<key>" + key() + "</key><dict><key>x</key><string>1</string><key>y</key>"
                                 "<string>2</string></dict>"; break;  // four children: passes for an entry
            }
        }
        return text;
    };
    std::string body = pairs(0);
    // One ticket in four ends with a key that has no value.
    if (random() % 4 == 0) {
        body += "<key>" + key() + "</key>";
    }
    return "<?xml version=\"1.0\"?><plist><dict><key>com.apple.print.ticket.APIVersion</key><string>00.20</string>" +
           body + "</dict></plist>";
}

TEST_F(TicketCopyTest, MergeThroughTheKeyTableGivesWhatTheScanGives) {
    const auto parse = [&](const std::string& text) {
        ObjHeader* data = DataCreate(ObjDefaultAllocator(), reinterpret_cast<const uint8_t*>(text.data()),
                                     static_cast<uint32_t>(text.size()));
        ObjHeader* ticket = nullptr;
        EXPECT_EQ(TicketFromXmlData(ObjDefaultAllocator(), data, &ticket, 1), kTicketOk) << text;
        ObjRelease(data);
        // Keep holds each ticket until the end of the test, so up to 900 trees are alive at once
        // over the 300 seeds.
        return Keep(ticket);
    };
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        // The seed alone decides both texts, so a failing pair can be made again from the number
        // in the trace.
        std::mt19937 random(seed);
        const std::string destinationText = RandomTicketText(random);
        const std::string sourceText = RandomTicketText(random);
        // A merge changes its destination, so each way gets its own tree parsed from the same
        // text. They share the source, so neither merge may change it.
        ObjHeader* byTable = parse(destinationText);
        ObjHeader* byScan = parse(destinationText);
        ObjHeader* source = parse(sourceText);
        ASSERT_TRUE(byTable && byScan && source);
        // The status codes must agree as well as the trees, so a pair that one way refuses must be
        // refused by the other with the same code.
        EXPECT_EQ(TicketMerge(byTable, source), TicketMergeByScan(byScan, source));
        EXPECT_EQ(DescribeTree(TreeFindRoot(byTable)), DescribeTree(TreeFindRoot(byScan)))
            << destinationText << "\n" << sourceText;
    }
}

}  // namespace
