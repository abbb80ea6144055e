// Descriptions of trees of tree nodes and XML nodes for tests.
#include "TreeDescribe.h"

#include "DomDescribe.h"
#include "plist/StringObject.h"
#include "plist/TreeNode.h"
#include "plist/XmlNode.h"

// Turns a tree into text by recursion: the children of a node are described first, then wrapped as
// the kind of its XML node asks. Strings come out as bytes in the system encoding, so two trees
// can be compared with a plain string comparison. The tree is read without being changed or
// released.
std::string StringBytes(const ObjHeader* string) {
    std::string bytes(StrGetLength(string), '\0');
    if (!bytes.empty()) {
        StrGetBytes(string, {0, static_cast<int32_t>(bytes.size())}, StrSystemEncoding(), 0, false,
                    reinterpret_cast<uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), nullptr);
    }
    return bytes;
}

std::string DescribeTree(const ObjHeader* node, bool asCopied) {
    const ObjHeader* xml = XmlTreeGetNode(node);
    const uint32_t kind = XmlNodeGetKind(xml);
    std::string children;
    uint32_t index = 0;
    // The index is raised before the next fetch and the first null child ends the loop, so a node
    // without children leaves the text empty.
    for (ObjHeader* child = TreeGetChildAt(node, 0); child; child = TreeGetChildAt(node, ++index)) {
        if (index > 0) {
            children += ' ';
        }
        children += DescribeTree(child, asCopied);
    }
    std::string out;
    switch (kind) {
        case kXmlDocument:
            return children;
        case kXmlElement:
            out = StringBytes(XmlNodeGetString(xml));
            out += '(';
            out += children;
            out += ')';
            return out;
        case kXmlProcessingInstruction: {
            const auto* info = static_cast<const XmlInstructionInfo*>(XmlNodeGetInfo(xml));
            out.push_back('?');
            out += StringBytes(XmlNodeGetString(xml));
            out += '[';
            out += StringBytes(info ? info->data : nullptr);
            out += ']';
            return out;
        }
        default:
            out = DescribeText(StringBytes(XmlNodeGetString(xml)));
            out += '#';
            // Lets the description of an original equal that of its parsed copy; other kinds keep
            // their own number.
            out += std::to_string(asCopied && kind == kXmlSetterText ? kXmlText : kind);
            return out;
    }
}
