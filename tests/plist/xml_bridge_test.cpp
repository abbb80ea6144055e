// The XML bridge: trees written to text and parsed back (every byte, white space, long names and texts,
// empty leaves against elements without children, nesting up to the cap), the written form, bad texts,
// and allocation failures walked through a whole parse and a whole write.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "DomDescribe.h"
#include "FailureWalk.h"
#include "LeakCheck.h"
#include "ObjRef.h"
#include "plist/DataObject.h"
#include "plist/StringObject.h"
#include "plist/TreeNode.h"
#include "plist/XmlBridge.h"
#include "plist/XmlNode.h"
#include "siblings/qmx/qmx.h"

namespace {

// Spec values describe trees, which Build turns into linked nodes under a document node. The tests
// write such a tree with PlistCreateXmlData, read the text back with PlistParseData, and compare
// both trees as the strings Describe makes of them. Two tests also hold the written bytes against
// those of PlistCreateXmlDataThroughDom. Objects a test owns sit in ObjRef holders or are released
// by hand, so that the fixture's leak check sees nothing left. The failure walks repeat one parse,
// write or append with failing allocations and accept a whole result or null.
class XmlBridgeTest : public LeakCheckedTest {};

// The length comes from the view, so the text needs no terminator and may be a part of a longer
// string.
ObjHeader* Str(std::string_view text) {
    return StrCreateWithBytes(ObjDefaultAllocator(), text.data(), static_cast<uint32_t>(text.size()),
                              StrSystemEncoding(), false);
}

// The buffer is sized by the string's length before the bytes are fetched, so this relies on one
// byte for each unit of length in the system encoding.
std::string BytesOf(const ObjHeader* string) {
    std::string bytes(StrGetLength(string), '\0');
    StrGetBytes(string, StrRange{0, static_cast<int32_t>(bytes.size())}, StrSystemEncoding(), 0, false,
                reinterpret_cast<uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), nullptr);
    return bytes;
}

// A tree as the tests write it down: an element with children, a text of a kind, or an instruction.
struct Spec {
    uint32_t kind;
    // The name for an element or an instruction, the content for a text.
    std::string value;
    // Read for elements only; Build ignores it for the other kinds.
    std::vector<Spec> children;
};

// Without children the element stays truly childless, which is written differently from an element
// holding an empty text.
Spec E(std::string name, std::vector<Spec> children = {}) { return {kXmlElement, std::move(name), std::move(children)}; }
// Also makes instructions, when kind is kXmlProcessingInstruction; text is then the instruction's
// name.
Spec T(std::string text, uint32_t kind = kXmlText) { return {kind, std::move(text), {}}; }
// There is one text child even when text is empty, so Leaf("string", "") and E("string") are
// different trees.
Spec Leaf(std::string name, std::string text, uint32_t kind = kXmlText) { return E(std::move(name), {T(std::move(text), kind)}); }

// Appends the described tree under parent; false when a node could not be made.
bool Build(ObjHeader* parent, const Spec& spec) {
    ObjRef value(Str(spec.value));
    if (!value.obj) {
        return false;
    }
    // Texts and instructions become a single node with no info passed. Instructions made here
    // therefore carry no data, and Describe may only print them with forCopy set.
    if (spec.kind != kXmlElement) {
        ObjRef xml(XmlNodeCreate(ObjDefaultAllocator(), spec.kind, value.obj, nullptr, 1));
        ObjRef node(xml.obj ? XmlTreeCreateWithNode(ObjDefaultAllocator(), xml.obj) : nullptr);
        return node.obj && TreeAppendChild(parent, node.obj);
    }
    ObjHeader* element = nullptr;
    // The element is appended without a text, as its children, texts included, are added one by
    // one below.
    if (!XmlTreeAppendElement(parent, &element, value.obj, nullptr, 0)) {
        return false;
    }
    // The append hands back a reference besides the parent's. This holder drops it on every way
    // out, while the parent keeps the element alive.
    ObjRef held(element);
    for (const Spec& child : spec.children) {
        // A failure leaves the children made so far in the tree; the caller gets rid of them by
        // releasing the whole tree.
        if (!Build(element, child)) {
            return false;
        }
    }
    return true;
}

// A document tree (instruction and root element) of the description; the caller owns it.
ObjHeader* DocumentOf(const Spec& root) {
    ObjHeader* tree = XmlDocumentTreeCreate();
    // The new tree already has its instruction as child 0, so the root element becomes child 1.
    // After a failed Build the partial tree is released here, and the caller sees either a whole
    // tree or null.
    if (tree && !Build(tree, root)) {
        ObjRelease(tree);
        return nullptr;
    }
    return tree;
}

// The tree in the notation of DescribeDom, texts followed by #kind. With forCopy, kinds 6 and 7 both print
// as 6 and instructions without their data, as a copy is compared with its original.
std::string Describe(const ObjHeader* node, bool forCopy) {
    const ObjHeader* xml = XmlTreeGetNode(node);
    const uint32_t kind = XmlNodeGetKind(xml);
    std::string children;
    // The children are described first, whatever the kind, and joined by single spaces: a dict
    // with childless b and c gives dict(b() c()).
    for (int32_t i = 0; i < TreeGetChildCount(node); ++i) {
        if (i > 0) {
            children += ' ';
        }
        children += Describe(TreeGetChildAt(node, static_cast<uint32_t>(i)), forCopy);
    }
    switch (kind) {
        // The document node adds nothing of its own, so the result starts with its first child,
        // usually the instruction.
        case kXmlDocument:
            return children;
        case kXmlElement:
            return BytesOf(XmlNodeGetString(xml)) + "(" + children + ")";
        case kXmlProcessingInstruction: {
            const auto* info = static_cast<const XmlInstructionInfo*>(XmlNodeGetInfo(xml));
            std::string text = "?";
            text += BytesOf(XmlNodeGetString(xml));
            // The info is read only on this path, because an instruction made by Build was given
            // none.
            if (!forCopy) {
                text += '[';
                text += BytesOf(info->data);
                text += ']';
            }
            return text;
        }
        // Every remaining kind is taken as a text. The written form does not record which text
        // kind it came from, so a setter text (7) comes back as 6, and forCopy evens that out.
        default:
            return DescribeText(BytesOf(XmlNodeGetString(xml))) + "#" +
                   std::to_string(forCopy && kind == kXmlSetterText ? kXmlText : kind);
    }
}

// The length is passed along because the bytes carry no terminator.
std::string TextOf(const ObjHeader* data) {
    return std::string(reinterpret_cast<const char*>(DataGetBytePtr(data)), DataGetLength(data));
}

ObjHeader* DataOf(std::string_view text) {
    return DataCreate(ObjDefaultAllocator(), reinterpret_cast<const uint8_t*>(text.data()),
                      static_cast<uint32_t>(text.size()));
}

// The data object is let go on return while the tree passes to the caller, so the tree has to
// outlive the bytes it was parsed from.
ObjHeader* Parse(std::string_view text) {
    ObjRef data(DataOf(text));
    return PlistParseData(ObjDefaultAllocator(), data.obj, nullptr, 0, 1);
}

std::string AllBytes() {
    std::string bytes;
    // The counter is an int because an 8-bit one would wrap at 0xFF and never end the loop. Zero
    // is left out.
    for (int c = 1; c <= 0xFF; ++c) {
        bytes += static_cast<char>(c);
    }
    return bytes;
}

Spec Nested(uint32_t depth) {
    // The innermost leaf counts as the first level, so the loop adds depth - 1 arrays: Nested(3)
    // is array(array(string("bottom"))). Depths 0 and 1 both give the leaf alone.
    Spec spec = Leaf("string", "bottom");
    for (uint32_t i = 1; i < depth; ++i) {
        spec = E("array", {spec});
    }
    return spec;
}

TEST_F(XmlBridgeTest, TreesComeBackFromTheirText) {
    // The first root gathers the contents that are easily lost or changed on the way. The second
    // puts plist around kMaxDepth - 1 levels, so it is exactly kMaxDepth elements deep and must
    // still come back.
    const Spec roots[] = {
        E("plist", {E("dict", {
            Leaf("key", "bytes"), Leaf("string", AllBytes(), kXmlSetterText),
            Leaf("key", "white"), Leaf("string", " \t \n "),
            Leaf("key", "lines"), Leaf("string", "a\r\nb\rc\n"),
            Leaf("key", "markup"), Leaf("string", "&<>\"'&amp;"),
            Leaf("key", "sjis"), Leaf("string", "\x93\xFA\x96\x7B\x8C\xEA"),
            Leaf("key", std::string(300, 'k')), Leaf(std::string(300, 'n'), std::string(300, 't')),
            Leaf("key", "long"), Leaf("data", std::string(100000, '7')),
            Leaf("key", "empty"), Leaf("string", ""),
            Leaf("key", "date"), E("date"), E("true"),
            Leaf("key", "none"), E("array"), E("dict"),
            Leaf("key", "list"), E("array", {Leaf("integer", "1"), Leaf("string", "", kXmlSetterText), E("dict")}),
            Leaf("key", "text in a container"), E("dict", {T("abc")}),
            Leaf("key", "empty text in a container"), E("array", {T("")}),
        })}),
        E("plist", {Nested(qmx::kMaxDepth - 1)}),
    };
    for (const Spec& root : roots) {
        ObjRef tree(DocumentOf(root));
        ASSERT_NE(tree.obj, nullptr);
        ObjRef text(PlistCreateXmlData(ObjDefaultAllocator(), tree.obj));
        ASSERT_NE(text.obj, nullptr);
        // The same tree goes through the second writer as well; both must agree to the byte.
        ObjRef throughDom(PlistCreateXmlDataThroughDom(ObjDefaultAllocator(), tree.obj));
        ASSERT_NE(throughDom.obj, nullptr);
        EXPECT_EQ(TextOf(text.obj), TextOf(throughDom.obj));
        ObjRef copy(PlistParseData(ObjDefaultAllocator(), text.obj, nullptr, 0, 1));
        // The message is cut to 300 characters, as one of the texts holds a run of 100000 digits.
        ASSERT_NE(copy.obj, nullptr) << TextOf(text.obj).substr(0, 300);
        // The comparison uses forCopy because the parse gives plain texts where the tree had
        // setter texts, and instruction data is not carried over.
        EXPECT_EQ(Describe(copy.obj, true), Describe(tree.obj, true));
        // The instruction of a parsed tree carries the tree's own data, whatever was written.
        EXPECT_EQ(Describe(TreeGetChildAt(copy.obj, 0), false), "?xml[version=\"1.0\" encoding=\"UTF-8\"]");
        EXPECT_EQ(XmlNodeGetKind(XmlTreeGetNode(copy.obj)), kXmlDocument);
        const auto* info = static_cast<const XmlDocumentInfo*>(XmlNodeGetInfo(XmlTreeGetNode(copy.obj)));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->encoding, kXmlDocumentEncoding);
    }
}

// A parse shares the string of a text that comes back among its text nodes: many texts, most of them
// repeated, others met once and crowding the repeated ones out of the parse's table of texts, still come
// back byte for byte, and the copy outlives both the text and the tree it was parsed from.
TEST_F(XmlBridgeTest, RepeatedTextsComeBackWhateverTheirOrder) {
    std::vector<Spec> entries;
    for (int i = 0; i < 1500; ++i) {
        entries.push_back(Leaf("key", i % 3 == 0 ? "shared key" : "key " + std::to_string(i)));
        entries.push_back(Leaf("string", i % 2 == 0 ? std::string(i % 7, 'v') : "once " + std::to_string(i * 7919)));
        entries.push_back(Leaf("integer", std::to_string(i % 5)));
    }
    ObjRef tree(DocumentOf(E("plist", {E("dict", entries)})));
    ASSERT_NE(tree.obj, nullptr);
    ObjHeader* copy = nullptr;
    {
        ObjRef text(PlistCreateXmlData(ObjDefaultAllocator(), tree.obj));
        ASSERT_NE(text.obj, nullptr);
        copy = PlistParseData(ObjDefaultAllocator(), text.obj, nullptr, 0, 1);
    }
    ObjRef held(copy);
    ASSERT_NE(copy, nullptr);
    const std::string expected = Describe(tree.obj, true);
    ObjRelease(tree.obj);
    tree.obj = nullptr;
    EXPECT_EQ(Describe(copy, true), expected);
}

// A document node with the described children and no instruction of its own; the caller owns it.
ObjHeader* BareDocumentOf(const std::vector<Spec>& children) {
    const XmlDocumentInfo info{nullptr, kXmlDocumentEncoding};
    ObjRef xml(XmlNodeCreate(ObjDefaultAllocator(), kXmlDocument, nullptr, &info, 1));
    ObjHeader* tree = xml.obj ? XmlTreeCreateWithNode(ObjDefaultAllocator(), xml.obj) : nullptr;
    // If no tree could be made, the loop builds nothing and null is returned at the end.
    for (const Spec& child : children) {
        if (tree && !Build(tree, child)) {
            ObjRelease(tree);
            return nullptr;
        }
    }
    return tree;
}

// Documents of every shape, those the system makes and those it never makes (instructions and texts
// where the text cannot hold them, names it refuses, nesting about the cap).
std::vector<std::vector<Spec>> EveryShape() {
    const Spec instruction = T("xml", kXmlProcessingInstruction);
    return {
        {},
        {instruction},
        {E("plist")},
        {T("pi", kXmlProcessingInstruction), E("plist", {Leaf("string", "v")})},
        {T("a b", kXmlProcessingInstruction), E("plist")},
        {instruction, T("other", kXmlProcessingInstruction), E("plist")},
        {instruction, E("plist"), T("late", kXmlProcessingInstruction)},
        {instruction, E("a"), E("b")},
        {instruction, T("text at the top")},
        {instruction, E("plist", {instruction})},
        {instruction, E("plist", {E("dict", {T("pi", kXmlProcessingInstruction)})})},
        {instruction, E("plist", {E("")})},
        {instruction, E("plist", {E("a b")})},
        {instruction, E("plist", {Leaf("", "x")})},
        {instruction, E("plist", {E("leaf", {E("inner", {T("deeper")})})})},
        {instruction, E("plist", {E("leaf", {T(""), T("second")})})},
        {instruction, E("plist", {E("leaf", {T("a&b<c>\"\x01\t\r\n", kXmlSetterText)})})},
        {instruction, E("dict", {T("a&b<c>\x1F"), E("array", {T("")}), T("after")})},
        {instruction, E("plist", {Nested(qmx::kMaxDepth - 10)})},
        {instruction, E("plist", {Nested(qmx::kMaxDepth - 8)})},
        {instruction, E("plist", {Nested(qmx::kMaxDepth - 7)})},
        {instruction, E("plist", {Nested(qmx::kMaxDepth)})},
        {instruction, E("plist", {E("dict", {Leaf("key", "k"), Nested(qmx::kMaxDepth - 3)})})},
        {E("plist", {E("dict", {Leaf("key", "k"), Leaf("string", "v", kXmlSetterText), E("date"), E("array")})})},
        {T("XML", kXmlProcessingInstruction), E("plist")},
        {T("xml", kXmlText), E("plist")},
        {instruction, E("plist", {E("dict", {E("key", {E("inner", {T("deeper")}), T("second")}), E("string", {T("")})})})},
        {instruction, E("plist", {E("array", {E("dict", {T("text after nothing")}), Leaf("key", "k")})})},
        {instruction, E("plist", {E("array", {Leaf("key", "k"), T("text between"), Leaf("key", "l")})})},
        {instruction, E("plist", {E("dict", {Leaf("key", "\x01&<>\r\n \x82\xA0"), Leaf("data", AllBytes())})})},
    };
}

TEST_F(XmlBridgeTest, TheWriteGivesTheBytesOfTheDomWriteForEveryShape) {
    const std::vector<std::vector<Spec>> documents = EveryShape();
    for (size_t i = 0; i < documents.size(); ++i) {
        ObjRef tree(BareDocumentOf(documents[i]));
        ASSERT_NE(tree.obj, nullptr) << i;
        ObjRef text(PlistCreateXmlData(ObjDefaultAllocator(), tree.obj));
        ObjRef throughDom(PlistCreateXmlDataThroughDom(ObjDefaultAllocator(), tree.obj));
        ASSERT_EQ(text.obj == nullptr, throughDom.obj == nullptr) << i;
        if (text.obj) {
            EXPECT_EQ(TextOf(text.obj), TextOf(throughDom.obj)) << i;
        }
    }
}

// A copy made straight from a tree is the tree its text parses into, node for node, kinds included; the
// shapes whose text would change them go through the text instead (kOther), and the system's own shapes
// never do.
TEST_F(XmlBridgeTest, TheCopyStraightFromATreeIsTheTreeItsTextParsesInto) {
    const std::vector<std::vector<Spec>> documents = EveryShape();
    size_t straight = 0;
    for (size_t i = 0; i < documents.size(); ++i) {
        ObjRef tree(BareDocumentOf(documents[i]));
        ASSERT_NE(tree.obj, nullptr) << i;
        ObjRef text(PlistCreateXmlData(ObjDefaultAllocator(), tree.obj));
        ObjRef parsed(text.obj ? PlistParseData(ObjDefaultAllocator(), text.obj, nullptr, 0, 1) : nullptr);
        ObjHeader* copy = BoolTrue();
        const PlistCopyResult result = PlistCopyTree(tree.obj, &copy);
        ObjRef held(copy);
        ASSERT_NE(result, PlistCopyResult::kFailed) << i;
        if (result == PlistCopyResult::kOther) {
            EXPECT_EQ(copy, nullptr) << i;
            continue;
        }
        ++straight;
        ASSERT_NE(parsed.obj, nullptr) << i << ": copied straight, but its text does not parse";
        EXPECT_EQ(Describe(copy, false), Describe(parsed.obj, false)) << i;
        EXPECT_EQ(XmlNodeGetKind(XmlTreeGetNode(copy)), kXmlDocument) << i;
    }
    EXPECT_GE(straight, 8u);

    // The system's trees, and one that outlives the tree it was copied from.
    const Spec ticketLike = E("plist", {E("dict", {Leaf("key", "k"), E("dict", {Leaf("key", "creator"),
                              Leaf("string", "agent"), Leaf("key", "items"), E("array", {E("dict", {Leaf("key", "k"),
                              Leaf("string", "v", kXmlSetterText), Leaf("key", "date"), E("date")})})})})});
    ObjRef tree(DocumentOf(ticketLike));
    ASSERT_NE(tree.obj, nullptr);
    const std::string expected = Describe(tree.obj, true);
    ObjHeader* copy = nullptr;
    ASSERT_EQ(PlistCopyTree(tree.obj, &copy), PlistCopyResult::kCopied);
    ObjRef held(copy);
    ObjRelease(tree.obj);
    tree.obj = nullptr;
    EXPECT_EQ(Describe(copy, true), expected);
    EXPECT_EQ(Describe(TreeGetChildAt(copy, 1), false), Describe(TreeGetChildAt(copy, 1), true))
        << "setter texts come back as texts";
    EXPECT_EQ(Describe(TreeGetChildAt(copy, 0), false), "?xml[version=\"1.0\" encoding=\"UTF-8\"]");
}

TEST_F(XmlBridgeTest, AllocationFailuresInAStraightCopyLeaveNothing) {
    ObjRef tree(DocumentOf(E("plist", {E("dict", {Leaf("key", "k"), Leaf("string", std::string(400, 'v')),
                                                  E("array", {Leaf("integer", "1"), E("date")}), E("key", {E("x")})})})));
    ASSERT_NE(tree.obj, nullptr);
    const uint64_t allocations = WalkAllocationFailures([&] {
        TakeChunksFromTheHeap();  // every chunk of the copy comes from the heap
        ObjHeader* copy = nullptr;
        const PlistCopyResult result = PlistCopyTree(tree.obj, &copy);
        EXPECT_NE(result, PlistCopyResult::kOther);
        EXPECT_EQ(copy != nullptr, result == PlistCopyResult::kCopied);
        if (copy) {
            EXPECT_EQ(Describe(copy, true), "?xml plist(dict(key(\"k\"#6) string(\"" + std::string(400, 'v') +
                                                "\"#6) array(integer(\"1\"#6) date()) key(\"x\"#6)))");
        }
        ObjRelease(copy);
        return copy != nullptr;
    });
    EXPECT_GE(allocations, 2u) << "the chunks of the document's nodes and of the copied ones";
}

TEST_F(XmlBridgeTest, WrittenFormKeepsEmptyTextsApartFromNoChild) {
    ObjRef tree(DocumentOf(E("plist", {E("dict", {Leaf("key", "k"), Leaf("string", ""), Leaf("key", "d"), E("date"),
                                                  E("true"), E("array"), Leaf("integer", "0", kXmlSetterText)})})));
    ASSERT_NE(tree.obj, nullptr);
    ObjRef text(PlistCreateXmlData(ObjDefaultAllocator(), tree.obj));
    ASSERT_NE(text.obj, nullptr);
    // The declaration is written without an encoding, and the setter text is written like any
    // other.
    EXPECT_EQ(TextOf(text.obj),
              "<?xml version=\"1.0\"?><plist><dict><key>k</key><string></string><key>d</key><date/><true/>"
              "<array/><integer>0</integer></dict></plist>");

    ObjRef copy(PlistParseData(ObjDefaultAllocator(), text.obj, nullptr, 0, 1));
    ASSERT_NE(copy.obj, nullptr);
    // The encoding in the instruction does not come from the text, which names none, and the
    // integer's kind 7 has become 6.
    EXPECT_EQ(Describe(copy.obj, false),
              "?xml[version=\"1.0\" encoding=\"UTF-8\"] plist(dict(key(\"k\"#6) string(\"\"#6) key(\"d\"#6) date() "
              "true() array() integer(\"0\"#6)))");
}

TEST_F(XmlBridgeTest, ParsedTextsGiveTheBridgesTree) {
    // In these cases the first child decides. Where it is a text, the element keeps that text and
    // loses the rest, as the dict after the line break shows; where it is an element, later texts
    // are dropped, as the x between b and c. Inner instructions vanish, the named Shift_JIS
    // encoding leaves the bytes as they are, and a text without a declaration still gives a tree
    // with an instruction.
    const struct {
        const char* text;
        const char* tree;
    } cases[] = {
        // A mixed element is a leaf with its first text; white space between elements is such a text.
        {"<plist><a>t<b/>u</a></plist>", "?xml plist(a(\"t\"#6))"},
        {"<plist>\n  <dict/>\n</plist>", "?xml plist(\"\\x0A  \"#6)"},
        {"<plist><dict><b/>x<c/></dict></plist>", "?xml plist(dict(b() c()))"},
        {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><plist><?p d?><k>&#1;\x82\xA0</k></plist>",
         "?xml plist(k(\"\\x01\\x82\\xA0\"#6))"},
    };
    for (const auto& c : cases) {
        ObjRef tree(Parse(c.text));
        ASSERT_NE(tree.obj, nullptr) << c.text;
        EXPECT_EQ(Describe(tree.obj, true), c.tree) << c.text;
    }
}

TEST_F(XmlBridgeTest, BadTextsGiveNullQuickly) {
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    for (int i = 1; i < 10; ++i) {
        laughs += "<!ENTITY lol" + std::to_string(i) + " \"" + std::string(10, '&') + "\">";
    }
    laughs += "]><lolz>&lol9;</lolz>";
    std::string nested;
    // Start and end tags match in number and name, so the depth is the one reason to refuse this
    // text.
    for (int i = 0; i < 100000; ++i) {
        nested += "<array>";
    }
    for (int i = 0; i < 100000; ++i) {
        nested += "</array>";
    }
    // The last text is given its length, 7 + 1 + 4 = 12 bytes, because a plain literal would end
    // at the zero byte. The reference 256 is the first value that does not fit in a byte.
    const std::string texts[] = {
        "", "<plist><dict>", "<plist><dict></plist></dict>", "<plist></dict>", "<!DOCTYPE plist><plist/>",
        "<!ENTITY e \"x\"><plist/>", "<plist>&e;</plist>", "<plist>&#256;</plist>", laughs, nested,
        std::string("<plist>\0</pl", 12),
    };
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& text : texts) {
        EXPECT_EQ(Parse(text), nullptr) << text.substr(0, 60);
    }
    // A fixed seed makes each run try the same 2000 texts, so a failure can be repeated.
    uint32_t seed = 99;
    for (int round = 0; round < 2000; ++round) {
        std::string text = "<plist><dict><key>k</key><string>v</string></dict></plist>";
        for (int k = 0; k < 4; ++k) {
            // Unsigned arithmetic wraps by definition, which this generator depends on; a signed
            // seed would overflow.
            seed = seed * 1103515245u + 12345u;
            // One number gives both the position and the new byte, the latter from its top eight
            // bits. The remainder keeps the position inside the text, so its length stays the
            // same.
            text[(seed >> 8) % text.size()] = static_cast<char>(seed >> 24);
        }
        ObjRelease(Parse(text));  // refused or parsed, never a crash or a leak
    }
    // The limit covers the table and the random rounds together.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    ObjRef string(Str("<plist/>"));
    EXPECT_EQ(PlistParseData(ObjDefaultAllocator(), nullptr, nullptr, 0, 1), nullptr);
    EXPECT_EQ(PlistParseData(ObjDefaultAllocator(), string.obj, nullptr, 0, 1), nullptr) << "not a data object";
}

TEST_F(XmlBridgeTest, TheParseReadsExactlyTheDataLength) {
    // The data object holds no terminator; the sanitizers catch any read past its bytes.
    const std::string text = "<plist><string>v</string></plist>";
    ObjRef tree(Parse(text));
    ASSERT_NE(tree.obj, nullptr);
    EXPECT_EQ(Describe(tree.obj, true), "?xml plist(string(\"v\"#6))");
    EXPECT_EQ(Parse(std::string_view(text).substr(0, text.size() - 1)), nullptr) << "cut inside the end tag";
}

TEST_F(XmlBridgeTest, NestingPastTheCapIsRefusedOnWrite) {
    // With the plist counted, this tree is kMaxDepth deep and the next kMaxDepth + 1. Both can be
    // built, as the cap is applied by the write and not by the tree.
    ObjRef atCap(DocumentOf(E("plist", {Nested(qmx::kMaxDepth - 1)})));
    ObjRef pastCap(DocumentOf(E("plist", {Nested(qmx::kMaxDepth)})));
    ASSERT_NE(atCap.obj, nullptr);
    ASSERT_NE(pastCap.obj, nullptr);
    ObjRef text(PlistCreateXmlData(ObjDefaultAllocator(), atCap.obj));
    EXPECT_NE(text.obj, nullptr);
    EXPECT_EQ(PlistCreateXmlData(ObjDefaultAllocator(), pastCap.obj), nullptr);
}

TEST_F(XmlBridgeTest, TreesTheDomCannotHoldAreNotWritten) {
    // A tree takes any string as an element name; the space only matters once the tree is to be
    // written.
    ObjRef badName(DocumentOf(E("plist", {Leaf("a b", "x")})));
    ASSERT_NE(badName.obj, nullptr);
    EXPECT_EQ(PlistCreateXmlData(ObjDefaultAllocator(), badName.obj), nullptr);
    // A new document tree holds just its instruction, and that alone can be written although there
    // is no root element.
    ObjRef empty(XmlDocumentTreeCreate());
    ASSERT_NE(empty.obj, nullptr);
    ObjRef instructionOnly(PlistCreateXmlData(ObjDefaultAllocator(), empty.obj));
    EXPECT_EQ(TextOf(instructionOnly.obj), "<?xml version=\"1.0\"?>");
    EXPECT_EQ(PlistCreateXmlData(ObjDefaultAllocator(), nullptr), nullptr) << "no tree: an empty text";
    EXPECT_FALSE(XmlTreeToDom(empty.obj, nullptr, nullptr));
}

TEST_F(XmlBridgeTest, AppendElementMakesWholeElementsOrNone) {
    ObjRef parent(DocumentOf(E("plist")));
    ASSERT_NE(parent.obj, nullptr);
    ObjHeader* plist = TreeGetChildAt(parent.obj, 1);
    ObjRef name(Str("string"));
    ObjRef text(Str("v"));
    ObjHeader* element = nullptr;
    EXPECT_TRUE(XmlTreeAppendElement(plist, &element, name.obj, text.obj, 0));
    ObjRef held(element);
    EXPECT_EQ(ObjGetRetainCount(element), 2) << "the parent's reference and the caller's";
    EXPECT_TRUE(XmlTreeAppendElement(plist, nullptr, name.obj, text.obj, kXmlSetterText));
    EXPECT_TRUE(XmlTreeAppendElement(plist, nullptr, name.obj, nullptr, 0));
    EXPECT_EQ(Describe(plist, false), "plist(string(\"v\"#6) string(\"v\"#7) string())");
    ObjHeader* refused = text.obj;
    EXPECT_FALSE(XmlTreeAppendElement(name.obj, &refused, name.obj, text.obj, 0)) << "a string is no parent";
    EXPECT_EQ(refused, nullptr);

    const uint64_t allocations = WalkAllocationFailures([&] {
        ObjRuntimeStop();  // nothing kept: a chunk the nodes need comes from the heap
        ObjHeader* made = nullptr;
        const bool ok = XmlTreeAppendElement(nullptr, &made, name.obj, text.obj, 0);
        EXPECT_EQ(ok, made != nullptr);
        ObjRelease(made);
        return ok;
    });
    EXPECT_LE(allocations, 1u) << "at most a chunk for the two nodes, which hold the name and the text as they are";
}

TEST_F(XmlBridgeTest, AllocationFailuresInAParseGiveNullNeverAShortTree) {
    ObjRef text(DataOf("<?xml version=\"1.0\"?><plist><dict><key>k</key><string>v</string><key>e</key>"
                       "<string></string><array><integer>1</integer><date/></array></dict></plist>"));
    const std::string expected = "?xml plist(dict(key(\"k\"#6) string(\"v\"#6) key(\"e\"#6) string(\"\"#6) "
                                 "array(integer(\"1\"#6) date())))";
    const uint64_t allocations = WalkAllocationFailures([&] {
        ObjRuntimeStop();  // nothing kept: every chunk of the tree comes from the heap
        ObjHeader* tree = PlistParseData(ObjDefaultAllocator(), text.obj, nullptr, 0, 1);
        if (tree) {
            EXPECT_EQ(Describe(tree, true), expected);
        }
        ObjRelease(tree);
        return tree != nullptr;
    });
    EXPECT_GT(allocations, 5u);
}

TEST_F(XmlBridgeTest, AllocationFailuresInAWriteGiveNull) {
    ObjRef tree(DocumentOf(E("plist", {E("dict", {Leaf("key", "k"), Leaf("string", std::string(400, 'v')),
                                                  E("array", {Leaf("integer", "1"), E("date")})})})));
    ASSERT_NE(tree.obj, nullptr);
    // The reference is written before any allocation is made to fail, so every text from the walk
    // is measured against a whole one.
    ObjRef reference(PlistCreateXmlData(ObjDefaultAllocator(), tree.obj));
    ASSERT_NE(reference.obj, nullptr);
    const uint64_t allocations = WalkAllocationFailures([&] {
        ObjHeader* text = PlistCreateXmlData(ObjDefaultAllocator(), tree.obj);
        if (text) {
            EXPECT_EQ(TextOf(text), TextOf(reference.obj));
        }
        ObjRelease(text);
        return text != nullptr;
    });
    EXPECT_GT(allocations, 2u);
}

}  // namespace
