// Descriptions of DOM trees for the tests' tables of texts and trees.
#include "DomDescribe.h"

#include "siblings/qmx/qmx.h"

// Works byte by byte, so a character of several bytes outside ASCII prints as several \xNN groups.
// A quote or backslash in the text gets a backslash before it, which keeps it apart from the
// closing quote: the bytes 41 22 0A print as "A\"\x0A".
std::string DescribeText(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (const char ch : bytes) {
        // Where char is signed, a byte from 0x80 up would be negative and index kHex out of range.
        // As unsigned, 0x83 gives the digits 8 and 3.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c >= 0x20 && c < 0x7F) {
            out += ch;
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out + "\"";
}

namespace {

// Copies nothing, so the view must not outlive the bytes jis_str returns.
std::string_view View(const qmx::Xstring& s) { return {s.jis_str(), s.length()}; }

// Declared ahead because Describe and DescribeChildren call each other.
void Describe(const qmx::Node* node, bool emptyTextAsNoChild, std::string& out);

void DescribeChildren(const qmx::Node* node, bool emptyTextAsNoChild, std::string& out) {
    const qmx::NodeList& children = node->getChildNodes();
    for (uint32_t i = 0; i < children.getLength(); ++i) {
        if (i > 0) {
            out += ' ';
        }
        Describe(children.item(i), emptyTextAsNoChild, out);
    }
}

void Describe(const qmx::Node* node, bool emptyTextAsNoChild, std::string& out) {
    // A node type without a case here adds nothing to out.
    switch (node->getNodeType()) {
        case qmx::DOCUMENT_NODE:
            DescribeChildren(node, emptyTextAsNoChild, out);
            break;
        case qmx::ELEMENT_NODE: {
            out += View(node->getNodeName());
            out += '(';
            const qmx::NodeList& children = node->getChildNodes();
            // True for one text child of length zero, not for an element with no children at all.
            // With the flag set such an element prints as a() instead of a("").
            const bool onlyEmptyText = children.getLength() == 1 &&
                                       children.item(0)->getNodeType() == qmx::TEXT_NODE &&
                                       children.item(0)->getNodeValue().length() == 0;
            if (!(emptyTextAsNoChild && onlyEmptyText)) {
                DescribeChildren(node, emptyTextAsNoChild, out);
            }
            out += ')';
            break;
        }
        case qmx::TEXT_NODE:
            out += DescribeText(View(node->getNodeValue()));
            break;
        case qmx::PROCESSING_INSTRUCTION_NODE:
            out += '?';
            out += View(node->getNodeName());
            out += '[';
            out += View(node->getNodeValue());
            out += ']';
            break;
    }
}

}  // namespace

// A null node gives an empty string, the same as a document without children.
std::string DescribeDom(const qmx::Node* node, bool emptyTextAsNoChild) {
    std::string out;
    if (node) {
        Describe(node, emptyTextAsNoChild, out);
    }
    return out;
}
