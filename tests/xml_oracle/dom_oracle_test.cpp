// Our DOM held against pugixml (Linux only): what our writer writes, pugixml reads to the same tree, and
// what pugixml writes, our parser reads to the same tree. The one normalisation: pugixml makes no empty
// text nodes, so on its side an element with one empty text and an element with no child compare equal.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "DomDescribe.h"
#include "LeakCheck.h"
#include "siblings/qmx/qmx.h"

namespace {

// A tree as both libraries build it: an element with children, or a text.
struct Spec {
    bool isText = false;
    std::string value;  // element name or text
    std::vector<Spec> children;
};

Spec Text(std::string text) { return {true, std::move(text), {}}; }
Spec Element(std::string name, std::vector<Spec> children = {}) { return {false, std::move(name), std::move(children)}; }
// Puts a text child in even when the text is empty, so Leaf("x", "") is a different tree from
// Element("x"), which has no child.
Spec Leaf(std::string name, std::string text) { return Element(std::move(name), {Text(std::move(text))}); }

// Writes a tree as one string, name(child child), for both sides to be compared. With
// emptyTextAsNoChild set, Leaf("string", "") comes out as string(), the same as an element without
// children.
std::string Describe(const Spec& spec, bool emptyTextAsNoChild) {
    if (spec.isText) {
        return DescribeText(spec.value);
    }
    std::string out = spec.value + "(";
    // Only a lone empty text is folded away; an empty text beside other children would still be
    // written.
    const bool onlyEmptyText = spec.children.size() == 1 && spec.children[0].isText && spec.children[0].value.empty();
    if (!(emptyTextAsNoChild && onlyEmptyText)) {
        for (size_t i = 0; i < spec.children.size(); ++i) {
            if (i > 0) {
                out += ' ';
            }
            out += Describe(spec.children[i], emptyTextAsNoChild);
        }
    }
    return out + ")";
}

// Has to produce the same format as the Spec version, character by character. Nodes other than
// plain text are taken for elements.
std::string Describe(const pugi::xml_node& node) {
    if (node.type() == pugi::node_pcdata) {
        return DescribeText(node.value());
    }
    std::string out = std::string(node.name()) + "(";
    bool first = true;
    for (const pugi::xml_node& child : node.children()) {
        if (!first) {
            out += ' ';
        }
        out += Describe(child);
        first = false;
    }
    return out + ")";
}

// Each child is complete before it is attached to its parent. Null means that a node could not be
// made or attached, and the test stops on it.
qmx::Node* BuildDom(qmx::Document* document, const Spec& spec) {
    if (spec.isText) {
        return document->createTextNode(qmx::Xstring(spec.value.data(), spec.value.size()));
    }
    qmx::Node* element = document->createElement(qmx::Xstring(spec.value.data(), spec.value.size()));
    for (const Spec& child : spec.children) {
        if (!element || !element->appendChild(BuildDom(document, child))) {
            return nullptr;
        }
    }
    return element;
}

// set_value takes a C string and stops at the first zero byte, so trees for this side must not
// hold one.
void BuildPugi(pugi::xml_node parent, const Spec& spec) {
    if (spec.isText) {
        parent.append_child(pugi::node_pcdata).set_value(spec.value.c_str());
        return;
    }
    pugi::xml_node element = parent.append_child(spec.value.c_str());
    for (const Spec& child : spec.children) {
        BuildPugi(element, child);
    }
}

// Byte 0 is left out: XML has no way to write it, and it would cut the text short in BuildPugi.
std::string AllBytes() {
    std::string bytes;
    for (int c = 1; c <= 0xFF; ++c) {
        bytes += static_cast<char>(c);
    }
    return bytes;
}

std::vector<Spec> OracleTrees() {
    std::vector<Spec> trees;
    // The texts hit the places where XML rewrites or drops characters: raw carriage returns are
    // normalised to line feeds on reading, blank text may be dropped, and markup and ]]> need
    // escaping.
    trees.push_back(Element("plist", {Element("dict", {
        Leaf("key", "bytes"), Leaf("string", AllBytes()),
        Leaf("key", "white"), Leaf("string", " \t\n \r "),
        Leaf("key", "lines"), Leaf("string", "a\r\nb\rc\nd"),
        Leaf("key", "markup"), Leaf("string", "&<>\"'&amp;]]>"),
        Leaf("key", "sjis"), Leaf("string", "\x93\xFA\x96\x7B\x8C\xEA\x82\xA0"),
        Leaf("key", "empty"), Leaf("string", ""),
        Leaf("key", "date"), Element("date"),
        Leaf("key", "true"), Element("true"),
        Leaf("key", "none"), Element("array"),
        Leaf("key", "nested"), Element("array", {Element("dict"), Element("array", {Leaf("integer", "1")})}),
        Leaf("key", "long"), Leaf("data", std::string(100000, 'A')),
    })}));
    trees.push_back(Element("a", {Text("t"), Element("b"), Text(" "), Leaf("c", "u"), Text("\n")}));
    Spec deep = Leaf("e", "bottom");
    // Starts from one element and wraps it kMaxDepth - 1 times, so kMaxDepth elements are nested:
    // with a limit of 3, two rounds would give three levels.
    for (uint32_t depth = 1; depth < qmx::kMaxDepth; ++depth) {
        deep = Element("e", {deep});
    }
    trees.push_back(deep);
    return trees;
}

class DomOracleTest : public LeakCheckedTest {
protected:
    qmx::DOMParser parser_;
};

TEST_F(DomOracleTest, PugixmlReadsWhatWeWrite) {
    for (const Spec& spec : OracleTrees()) {
        qmx::Document* document = parser_.createDocument();
        ASSERT_NE(document, nullptr);
        ASSERT_NE(document->appendChild(
                      document->createProcessingInstruction(qmx::Xstring("xml"), qmx::Xstring("version=\"1.0\""))),
                  nullptr);
        ASSERT_NE(document->appendChild(BuildDom(document, spec)), nullptr);
        size_t size = 0;
        // The first call, with no buffer, only reports the size; the second fills a string of that
        // size.
        ASSERT_TRUE(parser_.write(document, nullptr, &size));
        std::string text(size, '\0');
        ASSERT_TRUE(parser_.write(document, text.data(), &size));
        parser_.free(document);

        pugi::xml_document oracle;
        // By default pugixml drops text made of white space alone, so parse_ws_pcdata is needed
        // for the blank texts. Naming the encoding keeps it from guessing one from the bytes.
        const pugi::xml_parse_result result = oracle.load_buffer(
            text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
        ASSERT_TRUE(result) << result.description();
        EXPECT_EQ(Describe(oracle.document_element()), Describe(spec, true));
    }
}

TEST_F(DomOracleTest, WeReadWhatPugixmlWrites) {
    for (const Spec& spec : OracleTrees()) {
        pugi::xml_document oracle;
        BuildPugi(oracle, spec);
        struct StringWriter : pugi::xml_writer {
            std::string text;
            // pugixml may hand the output over in several pieces, so they are appended.
            void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
        } writer;
        // format_raw adds no indentation or line breaks, which would otherwise stand between the
        // elements as extra white space.
        oracle.save(writer, "", pugi::format_raw, pugi::encoding_utf8);

        qmx::Document* document = parser_.parse(writer.text.data(), writer.text.size());
        ASSERT_NE(document, nullptr) << writer.text.substr(0, 200);
        // pugixml writes an empty text node it holds as "<x></x>", so here the trees match exactly.
        EXPECT_EQ(DescribeDom(document->getDocumentElement()), Describe(spec, false));
        parser_.free(document);
    }
}

}  // namespace
