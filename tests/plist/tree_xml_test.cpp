// Tree nodes and XML nodes: the child chain, detaching, refusing cycles, freeing whole trees (deep ones
// too), the XML node kinds with their information blocks, and allocation failures in the creators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FailureWalk.h"
#include "LeakCheck.h"
#include "ObjRef.h"
#include "plist/StringObject.h"
#include "plist/TreeNode.h"
#include "plist/XmlNode.h"

namespace {

// The leak check of the base class covers each test. Pointers from AddElement are borrowed from
// the tree, and releasing the root is normally what frees them.
class TreeXmlTest : public LeakCheckedTest {};

// The caller owns the returned reference.
ObjHeader* Str(const char* text) { return StrCreateWithCString(ObjDefaultAllocator(), text, StrSystemEncoding()); }

// A tree node carrying a new XML node of the kind and text, as the system builds them; the tree node holds
// the only reference to the XML node.
ObjHeader* Node(uint32_t kind, const char* text) {
    ObjRef string(text ? Str(text) : nullptr);
    // A failed string has to stop the creation here. Null is a valid string argument for an XML
    // node, so going on would build a node without text and hide the failed allocation.
    if (text && !string.obj) {
        return nullptr;
    }
    ObjRef xml(XmlNodeCreate(ObjDefaultAllocator(), kind, string.obj, nullptr, 1));
    // The tree node takes its own reference, which brings the XML node to 2, and the ObjRef gives
    // one back on return. If the tree node cannot be created, the ObjRef's reference was the last
    // and the XML node goes with it.
    return xml.obj ? XmlTreeCreateWithNode(ObjDefaultAllocator(), xml.obj) : nullptr;
}

ObjHeader* Element(const char* name) { return Node(kXmlElement, name); }

// Appends a new element under parent and returns it; the parent holds the only reference.
ObjHeader* AddElement(ObjHeader* parent, const char* name) {
    ObjHeader* child = Element(name);
    EXPECT_TRUE(TreeAppendChild(parent, child));
    // Creation gives one reference and the append adds another, so this release leaves the
    // parent's. A caller that wants the child to outlive its place in the tree has to retain it
    // first.
    ObjRelease(child);
    return child;
}

// Goes from the tree node to its XML node and on to that node's string. Names may have up to 63
// bytes; a longer one is not copied, and the zeroed buffer then gives an empty name.
std::string NameOf(const ObjHeader* node) {
    const ObjHeader* name = XmlNodeGetString(XmlTreeGetNode(node));
    char buffer[64] = {};
    StrGetCString(name, buffer, sizeof buffer, 0);
    return buffer;
}

TEST_F(TreeXmlTest, ChildrenFormAChainInAppendOrder) {
    ObjRef root(Element("dict"));
    ObjHeader* a = AddElement(root.obj, "a");
    ObjHeader* b = AddElement(root.obj, "b");
    ObjHeader* c = AddElement(root.obj, "c");
    EXPECT_EQ(TreeGetChildCount(root.obj), 3);
    EXPECT_EQ(TreeGetChildAt(root.obj, 0), a);
    EXPECT_EQ(TreeGetChildAt(root.obj, 2), c);
    EXPECT_EQ(TreeGetChildAt(root.obj, 3), nullptr) << "index equal to the count";
    // As a signed number this index is -1, which would pass a check that only compares it with the
    // count from above.
    EXPECT_EQ(TreeGetChildAt(root.obj, 0xFFFFFFFF), nullptr);
    EXPECT_EQ(NameOf(b), "b");
    EXPECT_EQ(ObjGetRetainCount(b), 1) << "the parent's reference";
    ObjHeader* leaf = AddElement(b, "leaf");
    // The leaf is two levels down, so the search has to climb past its direct parent.
    EXPECT_EQ(TreeFindRoot(leaf), root.obj);
    EXPECT_EQ(TreeFindRoot(root.obj), root.obj) << "a root is its own root";
    EXPECT_EQ(TreeGetChildCount(leaf), 0);
}

TEST_F(TreeXmlTest, AppendRefusesLinkedNodesAndCycles) {
    // The tree is root, middle, leaf in one line, with other standing alone.
    ObjRef root(Element("plist"));
    ObjHeader* middle = AddElement(root.obj, "dict");
    ObjHeader* leaf = AddElement(middle, "key");
    ObjRef other(Element("other"));
    EXPECT_FALSE(TreeAppendChild(other.obj, leaf)) << "a node with a parent is not linked twice";
    // The root has no parent, so the rule against linking a node twice does not catch these three
    // cases. They need a walk from the new parent up through its ancestors. A cycle would leave
    // that walk without an end and keep the reference counts from reaching zero.
    EXPECT_FALSE(TreeAppendChild(root.obj, root.obj)) << "a node under itself";
    EXPECT_FALSE(TreeAppendChild(leaf, root.obj)) << "the root under its own grandchild";
    EXPECT_FALSE(TreeAppendChild(middle, root.obj)) << "the root under its child";
    EXPECT_EQ(TreeGetChildCount(leaf), 0);
    EXPECT_EQ(TreeGetChildCount(middle), 1);
    // A refused append must not take a reference, or the root would never be freed.
    EXPECT_EQ(ObjGetRetainCount(root.obj), 1);
    ObjRef notTree(Str("string"));
    // Both arguments have to be tree nodes; a string is refused as child and as parent.
    EXPECT_FALSE(TreeAppendChild(root.obj, notTree.obj));
    EXPECT_FALSE(TreeAppendChild(notTree.obj, other.obj));
    EXPECT_TRUE(TreeAppendChild(leaf, other.obj)) << "a detached root may go anywhere";
    EXPECT_EQ(TreeFindRoot(other.obj), root.obj);
}

TEST_F(TreeXmlTest, RemovingDetachesAndDropsTheParentsReference) {
    ObjRef root(Element("array"));
    ObjHeader* first = AddElement(root.obj, "1");
    ObjHeader* middle = AddElement(root.obj, "2");
    ObjHeader* last = AddElement(root.obj, "3");
    // The parent holds the only reference, so without this retain the removal would free the node
    // before it can be examined.
    ObjRetain(middle);
    TreeRemove(middle);
    EXPECT_EQ(ObjGetRetainCount(middle), 1) << "only the caller's reference is left";
    EXPECT_EQ(TreeFindRoot(middle), middle) << "no parent link left";
    EXPECT_EQ(TreeGetChildCount(root.obj), 2);
    EXPECT_EQ(TreeGetChildAt(root.obj, 1), last) << "the neighbours are linked";
    // Without a parent there is no parent's reference to drop. Releasing anyway would take the
    // caller's last one.
    TreeRemove(middle);  // parentless: nothing
    EXPECT_EQ(ObjGetRetainCount(middle), 1);
    EXPECT_TRUE(TreeAppendChild(root.obj, middle)) << "a detached node can be linked again";
    // The append raised the count to 2, and this hands the node back to the parent alone. It now
    // stands after last, at index 2, since an append goes to the end.
    ObjRelease(middle);
    EXPECT_EQ(TreeGetChildAt(root.obj, 2), middle);

    TreeRemove(first);  // frees it: nobody else held it
    EXPECT_EQ(TreeGetChildAt(root.obj, 0), last);
    TreeRemove(last);
    TreeRemove(middle);
    EXPECT_EQ(TreeGetChildCount(root.obj), 0) << "the only child removed";

    // One child is also held by the test and the other by the parent alone. Removing all children
    // has to free the second and clear the links of the first, not just drop the references.
    ObjRef kept(Element("kept"));
    AddElement(root.obj, "gone");
    TreeAppendChild(root.obj, kept.obj);
    TreeRemoveAllChildren(root.obj);
    EXPECT_EQ(TreeGetChildCount(root.obj), 0);
    EXPECT_EQ(ObjGetRetainCount(kept.obj), 1);
    EXPECT_EQ(TreeFindRoot(kept.obj), kept.obj);
}

// The names of a node's children, by the sibling walk and by index, which must agree with the count.
std::string ChildNames(const ObjHeader* node) {
    // Walking by sibling links ends at a null link, while the indexed pass ends at the stored
    // count. Comparing the two reveals a chain that is longer or shorter than the count says.
    std::string walked;
    for (ObjHeader* child = TreeGetFirstChild(node); child; child = TreeGetNextSibling(child)) {
        walked += NameOf(child);
    }
    std::string indexed;
    for (int32_t i = 0; i < TreeGetChildCount(node); ++i) {
        indexed += NameOf(TreeGetChildAt(node, static_cast<uint32_t>(i)));
    }
    EXPECT_EQ(walked, indexed);
    return walked;
}

TEST_F(TreeXmlTest, EveryWayOfDetachingKeepsTheChainCountAndLastChildForTheNextAppend) {
    // The detach step is a plain function pointer, so the lambdas in the table cannot capture
    // anything and get the root as their argument.
    struct Case {
        const char* what;
        void (*detach)(ObjHeader* root);
        const char* left;  // the children after the detach and one more append of "z"
    };
    // Each case starts with a, b, c and d. Removing index 2 takes c out, and appending z then
    // gives "abdz". Starting at index 4, the count itself, removes nothing.
    const Case cases[] = {
        {"first removed", [](ObjHeader* root) { TreeRemove(TreeGetChildAt(root, 0)); }, "bcdz"},
        {"middle removed", [](ObjHeader* root) { TreeRemove(TreeGetChildAt(root, 2)); }, "abdz"},
        {"last removed", [](ObjHeader* root) { TreeRemove(TreeGetChildAt(root, 3)); }, "abcz"},
        {"last two removed",
         [](ObjHeader* root) {
             // The higher index goes first. Removing index 2 first would move d down to 2 and
             // leave nothing at index 3.
             TreeRemove(TreeGetChildAt(root, 3));
             TreeRemove(TreeGetChildAt(root, 2));
         },
         "abz"},
        {"all removed", [](ObjHeader* root) { TreeRemoveAllChildren(root); }, "z"},
        {"from 1 on", [](ObjHeader* root) { TreeRemoveChildrenFrom(root, 1); }, "az"},
        {"from 3 on", [](ObjHeader* root) { TreeRemoveChildrenFrom(root, 3); }, "abcz"},
        {"from the count on", [](ObjHeader* root) { TreeRemoveChildrenFrom(root, 4); }, "abcdz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjRef root(Element("dict"));
        for (const char* name : {"a", "b", "c", "d"}) {
            AddElement(root.obj, name);
        }
        c.detach(root.obj);
        // This append is the probe. If the parent still remembered a removed node as its last
        // child, z would be linked behind that node and be missing from the chain.
        AddElement(root.obj, "z");
        EXPECT_EQ(ChildNames(root.obj), c.left);
        // There is at least one child at this point, because z was just added, so the subtraction
        // cannot go below zero.
        const auto last = static_cast<uint32_t>(TreeGetChildCount(root.obj) - 1);
        EXPECT_EQ(TreeGetNextSibling(TreeGetChildAt(root.obj, last)), nullptr);
    }
}

TEST_F(TreeXmlTest, ReleasingTheRootFreesTheWholeTree) {
    // The root is kept as a plain pointer because its release is the step under test.
    ObjHeader* root = Node(kXmlDocument, nullptr);
    AddElement(root, "xml");
    ObjHeader* plist = AddElement(root, "plist");
    ObjHeader* dict = AddElement(plist, "dict");
    for (int i = 0; i < 10; ++i) {
        // The inner call returns the new key, which becomes the parent of the text element. Ten
        // rounds add 20 nodes.
        AddElement(AddElement(dict, "key"), "text");
    }
    ObjHeader* survivor = AddElement(dict, "array");
    AddElement(survivor, "child");
    // This has to come before the root is released, as the tree holds the only other reference.
    ObjRetain(survivor);
    ObjRelease(root);  // the fixture checks that every other node and XML node is gone
    // The former parent is freed by now, so the survivor's parent link must have been cleared;
    // otherwise this search would follow it into freed memory.
    EXPECT_EQ(TreeFindRoot(survivor), survivor) << "a node held elsewhere survives detached";
    EXPECT_EQ(TreeGetChildCount(survivor), 1) << "with its own children";
    ObjRelease(survivor);
}

TEST_F(TreeXmlTest, DeepAndWideTreesAreFreedWithoutRecursion) {
    // Built from the leaf up, so that each append checks a short ancestor chain.
    const TreeContext bare{0, nullptr, 0, 0};
    // The context carries no info object, so the test creates tree nodes and nothing else.
    ObjHeader* top = TreeCreate(0, &bare);
    for (int depth = 0; depth < 100000; ++depth) {
        ObjHeader* parent = TreeCreate(0, &bare);
        // The new parent has no ancestors, so each check is short. Growing the chain downwards
        // would climb the whole depth each time, about 5 billion steps for 100000 levels.
        ASSERT_TRUE(TreeAppendChild(parent, top));
        ObjRelease(top);
        top = parent;
    }
    // The siblings sit beside the deep chain under the same top node, so a single release has to
    // cope with depth and width at once.
    for (int i = 0; i < 5000; ++i) {
        ObjHeader* child = TreeCreate(0, &bare);
        TreeAppendChild(top, child);
        ObjRelease(child);
    }
    EXPECT_EQ(TreeGetChildCount(top), 5001);
    // This one release frees 105001 nodes: the 100001 of the chain and the 5000 added siblings. A
    // nested call per level would need 100000 stack frames.
    ObjRelease(top);
}

TEST_F(TreeXmlTest, TreeCreateKeepsTheContextsFlags) {
    ObjRef info(Str("info"));
    // With the last two fields zero the tree node stores the info pointer without a reference, so
    // the info object has to outlive it.
    const TreeContext borrow{0, info.obj, 0, 0};
    ObjHeader* plain = TreeCreate(0, &borrow);
    EXPECT_EQ(ObjGetRetainCount(info.obj), 1) << "not retained";
    TreeContext read{};
    TreeGetContext(plain, &read);
    EXPECT_EQ(read.info, info.obj);
    EXPECT_EQ(read.version, 0u);
    ObjRelease(plain);
    EXPECT_EQ(ObjGetRetainCount(info.obj), 1) << "not released";

    // This creator does take a reference and gives it back when the tree node is freed. A string
    // serves as the node here, so the kind of the object is not checked.
    ObjHeader* owning = XmlTreeCreateWithNode(0, info.obj);
    EXPECT_EQ(ObjGetRetainCount(info.obj), 2);
    EXPECT_EQ(XmlTreeGetNode(owning), info.obj);
    ObjRelease(owning);
    EXPECT_EQ(ObjGetRetainCount(info.obj), 1);
    EXPECT_EQ(TreeCreate(0, nullptr), nullptr);
    // On an object that is no tree node the readers give neutral answers: no XML node, the object
    // itself as its root, and no children.
    EXPECT_EQ(XmlTreeGetNode(info.obj), nullptr);
    EXPECT_EQ(TreeFindRoot(info.obj), info.obj);
    EXPECT_EQ(TreeGetChildCount(info.obj), 0);
}

TEST_F(TreeXmlTest, XmlNodesOwnCopiesOfTheirStringsAndInformation) {
    ObjRef name(Str("plist"));
    ObjRef element(XmlNodeCreate(0, kXmlElement, name.obj, nullptr, 1));
    EXPECT_EQ(XmlNodeGetKind(element.obj), static_cast<uint32_t>(kXmlElement));
    EXPECT_NE(XmlNodeGetString(element.obj), name.obj) << "a copy";
    EXPECT_TRUE(ObjEqual(XmlNodeGetString(element.obj), name.obj));
    // This is the version passed as the last argument, a different value from the XML kind that
    // XmlNodeGetKind returns.
    EXPECT_EQ(element.obj->kind, 1u) << "the version in the header's kind word";
    EXPECT_EQ(XmlNodeGetInfo(element.obj), nullptr);

    ObjRef source(Str("source"));
    // The node stores its own information block but shares the source string by reference. A
    // processing instruction behaves differently and copies its data string.
    const XmlDocumentInfo docInfo{source.obj, 0x08000100};
    ObjRef document(XmlNodeCreate(0, kXmlDocument, nullptr, &docInfo, 1));
    const auto* storedDoc = static_cast<const XmlDocumentInfo*>(XmlNodeGetInfo(document.obj));
    ASSERT_NE(storedDoc, nullptr);
    EXPECT_EQ(storedDoc->source, source.obj);
    EXPECT_EQ(storedDoc->encoding, 0x08000100u);
    EXPECT_EQ(ObjGetRetainCount(source.obj), 2) << "the document retains its source";
    EXPECT_EQ(XmlNodeGetString(document.obj), nullptr);

    ObjRef target(Str("xml"));
    ObjRef data(Str("version=\"1.0\" encoding=\"UTF-8\""));
    const XmlInstructionInfo piInfo{data.obj};
    ObjRef instruction(XmlNodeCreate(0, kXmlProcessingInstruction, target.obj, &piInfo, 1));
    const auto* storedPi = static_cast<const XmlInstructionInfo*>(XmlNodeGetInfo(instruction.obj));
    ASSERT_NE(storedPi, nullptr);
    EXPECT_NE(storedPi->data, data.obj);
    EXPECT_TRUE(ObjEqual(storedPi->data, data.obj));

    // The copied information owns what it points to: a new string for an instruction, one more
    // reference for a document source. That is why both are released by hand.
    XmlInstructionInfo copied{};
    EXPECT_TRUE(XmlNodeCopyInfo(0, kXmlProcessingInstruction, storedPi, &copied));
    EXPECT_TRUE(ObjEqual(copied.data, data.obj));
    ObjRelease(copied.data);
    XmlDocumentInfo copiedDoc{};
    EXPECT_TRUE(XmlNodeCopyInfo(0, kXmlDocument, storedDoc, &copiedDoc));
    // The three references belong to the test's ObjRef, the document and copiedDoc.
    EXPECT_EQ(ObjGetRetainCount(source.obj), 3);
    ObjRelease(copiedDoc.source);
    // Elements have no information to copy, and a missing source block is refused as well.
    EXPECT_FALSE(XmlNodeCopyInfo(0, kXmlElement, storedDoc, &copiedDoc));
    EXPECT_FALSE(XmlNodeCopyInfo(0, kXmlDocument, nullptr, &copiedDoc));

    // An instruction created without information still gets a block, with null data, whereas an
    // element has none at all.
    ObjRef bare(XmlNodeCreate(0, kXmlProcessingInstruction, nullptr, nullptr, 1));
    ASSERT_NE(bare.obj, nullptr);
    EXPECT_EQ(static_cast<const XmlInstructionInfo*>(XmlNodeGetInfo(bare.obj))->data, nullptr);
    // An argument of the wrong kind does not make the creation fail; the node is made without a
    // string.
    ObjRef notString(XmlNodeCreate(0, kXmlText, element.obj, nullptr, 1));
    EXPECT_EQ(XmlNodeGetString(notString.obj), nullptr) << "a string argument of another kind is none";
    EXPECT_EQ(XmlNodeGetKind(name.obj), 0u);
    EXPECT_EQ(XmlNodeGetString(nullptr), nullptr);
    EXPECT_FALSE(ObjEqual(element.obj, notString.obj)) << "XML nodes are equal only to themselves";
}

TEST_F(TreeXmlTest, AllocationFailuresInCreatorsLeaveNothing) {
    ObjRef name(Str("element"));
    ObjRef data(Str("data"));
    ObjRef source(Str("source"));
    const XmlInstructionInfo piInfo{data.obj};
    const XmlDocumentInfo docInfo{source.obj, 0};
    const auto made = [](ObjHeader* obj) {
        ObjRelease(obj);
        return obj != nullptr;
    };
    // Objects come from chunks that other objects may already have made, and short strings keep their
    // bytes in their own block: a creator makes at least the blocks of its long strings' bytes (none
    // here) and at most one block per object besides.
    const auto expectBetween = [](uint64_t made, uint64_t least, uint64_t most) {
        EXPECT_GE(made, least);
        EXPECT_LE(made, most);
    };
    expectBetween(WalkAllocationFailures([&] { return made(XmlNodeCreate(0, kXmlElement, name.obj, nullptr, 1)); }),
                  0u, 3u);
    expectBetween(WalkAllocationFailures(
                      [&] { return made(XmlNodeCreate(0, kXmlProcessingInstruction, name.obj, &piInfo, 1)); }),
                  0u, 5u);
    expectBetween(WalkAllocationFailures([&] { return made(XmlNodeCreate(0, kXmlDocument, nullptr, &docInfo, 1)); }),
                  0u, 1u);
    expectBetween(WalkAllocationFailures([&] { return made(Element("tree")); }), 0u, 6u);
    WalkAllocationFailures([&] {
        ObjHeader* root = Element("plist");
        if (!root) {
            return false;
        }
        bool whole = true;
        for (const char* childName : {"dict", "key", "string"}) {
            ObjHeader* child = Element(childName);
            whole = child && TreeAppendChild(root, child) && whole;
            ObjRelease(child);
        }
        ObjRelease(root);
        return whole;
    });
    EXPECT_EQ(ObjGetRetainCount(source.obj), 1);
}

}  // namespace
