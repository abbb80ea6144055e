// The ticket layout: creation with and without a type, the example ticket element by element, the header
// readers, the "plist" root (an empty one is no ticket), disposal from any node, and creation failing at
// each allocation without leaving anything behind.
#include <gtest/gtest.h>

#include <set>

#include "FailureWalk.h"
#include "TicketFixture.h"
#include "TreeDescribe.h"
#include "plist/StringObject.h"
#include "plist/Ticket.h"
#include "plist/TicketItem.h"
#include "plist/TreeNode.h"
#include "plist/XmlNode.h"

namespace {

class TicketLayoutTest : public TicketTest {};

constexpr char kInstruction[] = "?xml[version=\"1.0\" encoding=\"UTF-8\"]";
constexpr char kHeaders[] =
    "key(\"com.apple.print.ticket.APIVersion\"#6) string(\"00.20\"#6) "
    "key(\"com.apple.print.ticket.privateLock\"#6) string(\"false\"#6) key(\"com.apple.print.ticket.type\"#6)";

TEST_F(TicketLayoutTest, ExampleTicketElementByElement) {
    ObjHeader* ticket = NewTicket(kTicketJobTicketType);
    ASSERT_EQ(SetText(ticket, "Quellan.DeviceName", "LP-S9000"), kTicketOk);

    ObjHeader* root = TreeFindRoot(ticket);
    const std::string expected = std::string(kInstruction) + " plist(dict(" + kHeaders +
                                 " string(\"com.apple.print.JobTicket\"#6) key(\"Quellan.DeviceName\"#6) dict("
                                 "key(\"com.apple.print.ticket.creator\"#6) string(\"Quellan.krvagent\"#6) "
                                 "key(\"com.apple.print.ticket.itemArray\"#6) array(dict("
                                 "key(\"Quellan.DeviceName\"#6) string(\"LP-S9000\"#7) "
                                 "key(\"com.apple.print.ticket.client\"#6) string(\"Quellan.krvagent\"#6) "
                                 "key(\"com.apple.print.ticket.modDate\"#6) date() "
                                 "key(\"com.apple.print.ticket.stateFlag\"#6) integer(\"0\"#6))))))";
    EXPECT_EQ(DescribeTree(root), expected);

    // The ticket is the top "dict"; the root is the document node with its encoding.
    ObjHeader* plist = TreeGetChildAt(root, 1);
    EXPECT_EQ(TreeGetChildAt(plist, 0), ticket);
    const ObjHeader* document = XmlTreeGetNode(root);
    EXPECT_EQ(XmlNodeGetKind(document), kXmlDocument);
    EXPECT_EQ(document->kind, 1u) << "node version";
    const auto* info = static_cast<const XmlDocumentInfo*>(XmlNodeGetInfo(document));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->encoding, 0x08000100u);
    EXPECT_EQ(info->source, nullptr);
}

TEST_F(TicketLayoutTest, HeadersWithAndWithoutType) {
    ObjHeader* typed = NewTicket("com.apple.print.JobTicket");
    EXPECT_EQ(TreeGetChildCount(typed), 6);
    ObjHeader* untyped = NewTicket(nullptr);
    EXPECT_EQ(DescribeTree(untyped), std::string("dict(") + kHeaders + ")")
        << "without a type the type key stays and its value is left out";

    ObjHeader* text = nullptr;
    EXPECT_EQ(TicketGetType(typed, &text), kTicketOk);
    EXPECT_EQ(StringBytes(text), "com.apple.print.JobTicket");
    EXPECT_EQ(TicketGetApiVersion(typed, &text), kTicketOk);
    EXPECT_EQ(StringBytes(text), "00.20");
    EXPECT_EQ(TicketGetType(untyped, &text), kTicketTypeWithoutValue);
    EXPECT_EQ(text, nullptr);
    // An item after the valueless type key is not taken for the type.
    ASSERT_EQ(SetText(untyped, "Quellan.DeviceName", "x"), kTicketOk);
    EXPECT_EQ(TicketGetType(untyped, &text), kTicketTypeWithoutValue);
    EXPECT_EQ(TicketGetApiVersion(untyped, &text), kTicketOk);

    // A dictionary without the header keys, and null arguments.
    ObjHeader* bare = nullptr;
    ASSERT_TRUE(TreeAppendElement(nullptr, &bare, C("dict"), nullptr, 0));
    EXPECT_EQ(TicketGetType(bare, &text), kTicketKeyNotFound);
    EXPECT_EQ(TicketGetApiVersion(bare, &text), kTicketKeyNotFound);
    ObjRelease(bare);
    EXPECT_EQ(TicketGetType(nullptr, &text), kTicketBadParameter);
    EXPECT_EQ(TicketGetType(typed, nullptr), kTicketBadParameter);
    EXPECT_EQ(TicketCreate(ObjDefaultAllocator(), nullptr, nullptr), kTicketBadParameter);
    ObjHeader* none = nullptr;
    EXPECT_EQ(TicketCreate(ObjDefaultAllocator(), BoolTrue(), &none), kTicketBadParameter) << "a type is a string";
    EXPECT_EQ(none, nullptr);
}

TEST_F(TicketLayoutTest, PlistRootIsTheFirstChildOfPlist) {
    ObjHeader* ticket = NewTicket();
    ObjHeader* found = nullptr;
    EXPECT_EQ(TicketGetPlistRoot(TreeFindRoot(ticket), &found), kTicketOk);
    EXPECT_EQ(found, ticket);
    EXPECT_EQ(TicketGetPlistRoot(ticket, &found), kTicketNoPlist) << "below the ticket there is no plist";
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(TicketGetPlistRoot(ticket, nullptr), kTicketBadParameter);

    // A "plist" without a child is no ticket: 20100, not success with nothing.
    ObjHeader* tree = nullptr;
    ASSERT_TRUE(TreeAppendElement(nullptr, &tree, C("dict"), nullptr, 0));
    ASSERT_TRUE(TreeAppendElement(tree, nullptr, C("plist"), nullptr, 0));
    found = ticket;
    EXPECT_EQ(TicketGetPlistRoot(tree, &found), kTicketNoPlist);
    EXPECT_EQ(found, nullptr);
    ObjRelease(tree);
    EXPECT_EQ(TicketGetPlistRoot(nullptr, &found), kTicketNoPlist);
}

TEST_F(TicketLayoutTest, DisposeFromAnyNodeFreesTheWholeTicket) {
    for (int pick = 0; pick < 4; ++pick) {
        ObjHeader* ticket = nullptr;
        ASSERT_EQ(TicketCreate(ObjDefaultAllocator(), S("t"), &ticket), kTicketOk);
        ASSERT_EQ(SetText(ticket, "Quellan.Key", "v"), kTicketOk);
        ObjHeader* entry = TicketFindItemEntry(ticket, S("Quellan.Key"));
        ObjHeader* nodes[] = {ticket, TreeFindRoot(ticket), entry, TreeGetChildAt(TreeGetChildAt(entry, 3), 0)};
        EXPECT_EQ(TicketDispose(nodes[pick]), kTicketOk);
    }
    EXPECT_EQ(TicketDispose(nullptr), kTicketOk);
    ObjHeader* string = S("not a tree");
    EXPECT_EQ(TicketDispose(string), kTicketOk);
    EXPECT_EQ(ObjGetRetainCount(string), 1) << "only tree nodes are released";
}

TEST_F(TicketLayoutTest, CreationFailingAtEachAllocationLeavesNothing) {
    ObjHeader* type = S(kTicketJobTicketType);
    std::set<TicketStatus> codes;
    WalkAllocationFailures([&] {
        ObjRuntimeStop();  // nothing kept: the chunks of the ticket's nodes come from the heap
        ObjHeader* ticket = nullptr;
        const TicketStatus status = TicketCreate(ObjDefaultAllocator(), type, &ticket);
        codes.insert(status);
        EXPECT_EQ(ticket != nullptr, status == kTicketOk);
        if (status == kTicketOk) {
            EXPECT_EQ(TreeGetChildCount(ticket), 6) << "a ticket reported made is whole";
        }
        TicketDispose(ticket);
        return status == kTicketOk;
    });
    // The document node, its tree node, then everything else. The tree node comes from the chunk the
    // document node was cut from unless that one was full, so its own failure (-30891) may not be reached.
    EXPECT_TRUE(codes.count(kTicketOk) && codes.count(kTicketOutOfMemory));
    codes.erase(kTicketNodeNotBuildable);
    EXPECT_EQ(codes, (std::set<TicketStatus>{kTicketOk, kTicketOutOfMemory}));
}

}  // namespace
