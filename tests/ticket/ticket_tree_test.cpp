// Element helpers: the depth-first search with its overwrite rule (a later, shallower match replaces the
// reported parent and position; the node only for a match among the start's own children), the child
// search, element making with its ownership and text kinds, and leaf texts.
#include <gtest/gtest.h>

#include "TicketFixture.h"
#include "TreeDescribe.h"
#include "plist/TicketTree.h"
#include "plist/TreeNode.h"
#include "plist/XmlNode.h"

namespace {

class TicketTreeTest : public TicketTest {
protected:
    // A detached element of the name with an optional text; the test releases it.
    ObjHeader* Element(const char* name, const char* text = nullptr) {
        ObjHeader* element = nullptr;
        EXPECT_TRUE(TreeAppendElement(nullptr, &element, C(name), text ? S(text) : nullptr, 0));
        return element;
    }
    // Appends children to parent, handing their references to it.
    void Add(ObjHeader* parent, std::initializer_list<ObjHeader*> children) {
        for (ObjHeader* child : children) {
            EXPECT_TRUE(TreeAppendChild(parent, child));
            ObjRelease(child);
        }
    }
    ObjHeader* Dict(std::initializer_list<ObjHeader*> children) {
        ObjHeader* dict = Element("dict");
        Add(dict, children);
        return dict;
    }

    struct Result {
        bool found = false;
        ObjHeader* parent = nullptr;
        int32_t position = -1;
        ObjHeader* node = nullptr;
    };
    Result Find(ObjHeader* root, const char* text) {
        Result r;
        r.found = TreeFindElement(root, "key", text, &r.parent, &r.position, &r.node);
        return r;
    }
};

TEST_F(TicketTreeTest, LaterShallowerMatchReplacesTheReportedParent) {
    // root: dict(key x) key y key x: the match inside the first child is found first, then the later
    // top-level one replaces it and is reported with its node.
    ObjHeader* root = Dict({Dict({Element("key", "x")}), Element("key", "y"), Element("key", "x")});
    Result r = Find(root, "x");
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.parent, root);
    EXPECT_EQ(r.position, 2);
    EXPECT_EQ(r.node, TreeGetChildAt(root, 2));
    ObjRelease(root);

    // root: dict(dict(key x)) dict(key x): the later match is deeper than the first one's level and is not
    // searched; a match below the start's own children reports no node.
    root = Dict({Dict({Dict({Element("string", "s"), Element("key", "x")})}), Dict({Element("key", "x")})});
    r = Find(root, "x");
    EXPECT_TRUE(r.found);
    ObjHeader* inner = TreeGetChildAt(TreeGetChildAt(root, 0), 0);
    EXPECT_EQ(r.parent, inner);
    EXPECT_EQ(r.position, 1);
    EXPECT_EQ(r.node, nullptr);
    ObjRelease(root);

    // A match stops the search at its level: the first of two siblings.
    root = Dict({Dict({Element("key", "x"), Element("key", "x")}), Element("string", "x")});
    r = Find(root, "x");
    EXPECT_EQ(r.parent, TreeGetChildAt(root, 0));
    EXPECT_EQ(r.position, 0);
    ObjRelease(root);
}

TEST_F(TicketTreeTest, SearchTestsNameTextAndTheFoundFlag) {
    ObjHeader* root = Dict({Element("string", "x"), Element("key", "xy"), Element("key"), Element("key", "x")});
    Result r = Find(root, "x");
    EXPECT_EQ(r.position, 3) << "name and whole text must match";
    r = Result();
    r.found = TreeFindElement(root, "key", nullptr, &r.parent, &r.position, &r.node);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.position, 1) << "without a text any element of the name matches";
    r = Result();
    r.found = TreeFindElement(root, "key", S("x"), &r.parent, &r.position, &r.node);
    EXPECT_EQ(r.position, 3) << "a string object as text";

    r = Find(root, "absent");
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.parent, nullptr);
    EXPECT_EQ(r.position, -1) << "outputs are written only for a match";

    r = Result();
    EXPECT_TRUE(TreeFindElement(root, "key", "absent", &r.parent, &r.position, &r.node, true));
    EXPECT_EQ(r.parent, nullptr) << "a set found flag returns at once";
    EXPECT_FALSE(TreeFindElement(nullptr, "key", "x", nullptr, nullptr, nullptr));
    EXPECT_FALSE(TreeFindElement(root, nullptr, nullptr, nullptr, nullptr, nullptr)) << "no name matches nothing";

    // The child search looks only at the node's own children.
    ObjHeader* outer = Dict({Dict({Element("key", "deep")}), Element("key", "top")});
    int32_t position = -1;
    ObjHeader* found = nullptr;
    EXPECT_FALSE(TreeFindChildElement(outer, "key", "deep", nullptr, &position, &found));
    EXPECT_TRUE(TreeFindChildElement(outer, "key", "top", nullptr, &position, &found));
    EXPECT_EQ(position, 1);
    EXPECT_EQ(found, TreeGetChildAt(outer, 1));
    EXPECT_EQ(TreeFindChildElementFrom(root, 2, "key", nullptr, &position), TreeGetChildAt(root, 2));
    EXPECT_EQ(position, 2);
    ObjRelease(outer);
    ObjRelease(root);
}

TEST_F(TicketTreeTest, AppendElementOwnershipAndTextKinds) {
    ObjHeader* parent = Element("array");
    ObjHeader* child = nullptr;
    ASSERT_TRUE(TreeAppendElement(parent, &child, C("string"), S("v"), 7));
    EXPECT_EQ(ObjGetRetainCount(child), 1) << "with a parent the element is handed out without a reference";
    EXPECT_EQ(XmlNodeGetKind(XmlTreeGetNode(TreeGetChildAt(child, 0))), kXmlSetterText);
    ASSERT_TRUE(TreeAppendElement(parent, nullptr, C("integer"), S("1"), 0));
    ASSERT_TRUE(TreeAppendEmptyElement(parent, nullptr, C("true"), 0));
    EXPECT_EQ(DescribeTree(parent), "array(string(\"v\"#7) integer(\"1\"#6) true())");

    EXPECT_FALSE(TreeAppendElement(parent, &child, nullptr, nullptr, 0)) << "a name is required";
    EXPECT_EQ(child, nullptr);
    EXPECT_FALSE(TreeAppendElement(parent, nullptr, C("string"), BoolTrue(), 0)) << "a text is a string";
    EXPECT_FALSE(TreeAppendElement(parent, nullptr, BoolTrue(), nullptr, 0));
    EXPECT_EQ(TreeGetChildCount(parent), 3) << "refused elements are not appended";
    ObjRelease(parent);

    ObjHeader* detached = nullptr;
    ASSERT_TRUE(TreeAppendElement(nullptr, &detached, C("key"), S("k"), 0));
    EXPECT_EQ(ObjGetRetainCount(detached), 1);
    EXPECT_EQ(TreeFindRoot(detached), detached);
    ObjRelease(detached);
}

TEST_F(TicketTreeTest, ElementTextIsTheFirstChildsStringOfALeaf) {
    ObjHeader* leaf = Element("string", "text");
    EXPECT_EQ(StringBytes(TreeGetElementText(leaf)), "text");
    ObjHeader* empty = Element("date");
    EXPECT_EQ(TreeGetElementText(empty), nullptr);
    EXPECT_EQ(TreeGetElementText(nullptr), nullptr);
    for (const char* container : {"xml", "plist", "dict", "array"}) {
        ObjHeader* element = Element(container);
        Add(element, {Element("key", "inner")});
        EXPECT_EQ(TreeGetElementText(element), nullptr) << container;
        ObjRelease(element);
    }
    ObjRelease(leaf);
    ObjRelease(empty);
}

}  // namespace
