// Element helpers of the ticket tree: searches by element name and text, element making, leaf texts.
// Children are reached through the tree-node calls; every search is read-only.
#include "plist/TicketTree.h"

#include <algorithm>

#include "plist/StringObject.h"
#include "plist/TreeNode.h"
#include "plist/XmlBridge.h"
#include "plist/XmlNode.h"

namespace {

// Strings are compared with fixed bytes in pieces of this size, so no copy of either is made.
constexpr int32_t kCompareChunk = 64;

constexpr std::string_view kContainerNames[] = {"xml", "plist", "dict", "array"};

bool StrHasBytes(const ObjHeader* string, std::string_view bytes) {
    if (ObjGetTypeId(string) != StrTypeId() || StrGetLength(string) != bytes.size()) {
        return false;
    }
    uint8_t chunk[kCompareChunk];
    for (size_t done = 0; done < bytes.size();) {
        const auto count = static_cast<int32_t>(std::min<size_t>(bytes.size() - done, kCompareChunk));
        const StrRange range{static_cast<int32_t>(done), count};
        if (StrGetBytes(string, range, StrSystemEncoding(), 0, false, chunk, count, nullptr) != count ||
            bytes.substr(done, count) != std::string_view(reinterpret_cast<const char*>(chunk), count)) {
            return false;
        }
        done += count;
    }
    return true;
}

// An element of the name whose first child's string equals the text, when a text is given.
bool IsMatch(const ObjHeader* child, const TreeText& name, const TreeText& text) {
    return TreeElementIs(child, name) &&
           (!text.Given() || text.Matches(XmlNodeGetString(XmlTreeGetNode(TreeGetChildAt(child, 0)))));
}

bool Search(ObjHeader* node, const TreeText& name, const TreeText& text, ObjHeader** parent, int32_t* position,
            ObjHeader** found, bool foundFlag, bool outermost) {
    if (foundFlag) {
        return true;
    }
    int32_t index = 0;
    for (ObjHeader* child = TreeGetChildAt(node, 0); child; child = TreeGetChildAt(node, ++index)) {
        if (IsMatch(child, name, text)) {
            if (parent) {
                *parent = node;
            }
            if (position) {
                *position = index;
            }
            if (outermost && found) {
                *found = child;
            }
            return true;
        }
        if (TreeGetChildAt(child, 0)) {
            foundFlag = Search(child, name, text, parent, position, found, foundFlag, false);
        }
    }
    return foundFlag;
}

}  // namespace

bool TreeText::Matches(const ObjHeader* string) const {
    if (!given_ || ObjGetTypeId(string) != StrTypeId()) {
        return false;
    }
    return string_ ? StrCompare(string, string_, 0) == 0 && ObjGetTypeId(string_) == StrTypeId()
                   : StrHasBytes(string, bytes_);
}

bool IsContainerName(const ObjHeader* name) {
    return std::any_of(std::begin(kContainerNames), std::end(kContainerNames),
                       [name](std::string_view container) { return StrHasBytes(name, container); });
}

ObjHeader* TreeElementName(const ObjHeader* node) {
    const ObjHeader* xml = XmlTreeGetNode(node);
    return XmlNodeGetKind(xml) == kXmlElement ? XmlNodeGetString(xml) : nullptr;
}

bool TreeElementIs(const ObjHeader* node, TreeText name) { return name.Matches(TreeElementName(node)); }

bool TreeFindElement(ObjHeader* node, TreeText name, TreeText text, ObjHeader** parent, int32_t* position,
                     ObjHeader** found, bool foundFlag) {
    return Search(node, name, text, parent, position, found, foundFlag, true);
}

bool TreeFindChildElement(ObjHeader* node, TreeText name, TreeText text, ObjHeader** parent, int32_t* position,
                          ObjHeader** found) {
    int32_t index = 0;
    ObjHeader* match = TreeFindChildElementFrom(node, 0, name, text, &index);
    if (!match) {
        return false;
    }
    if (parent) {
        *parent = node;
    }
    if (position) {
        *position = index;
    }
    if (found) {
        *found = match;
    }
    return true;
}

ObjHeader* TreeFindChildElementFrom(ObjHeader* node, uint32_t from, TreeText name, TreeText text,
                                    int32_t* position) {
    for (ObjHeader* child = TreeGetChildAt(node, from); child; child = TreeGetChildAt(node, ++from)) {
        if (IsMatch(child, name, text)) {
            if (position) {
                *position = static_cast<int32_t>(from);
            }
            return child;
        }
    }
    return nullptr;
}

bool TreeAppendElement(ObjHeader* parent, ObjHeader** element, const ObjHeader* name, const ObjHeader* text,
                       uint32_t textKind) {
    if (element) {
        *element = nullptr;
    }
    if (ObjGetTypeId(name) != StrTypeId() || (text && ObjGetTypeId(text) != StrTypeId())) {
        return false;
    }
    ObjHeader* made = nullptr;
    if (!XmlTreeAppendElement(parent, &made, name, text, textKind)) {
        return false;
    }
    if (parent || !element) {
        ObjRelease(made);  // a parent holds the element; without parent or taker it is freed
    }
    if (element) {
        *element = made;
    }
    return true;
}

bool TreeAppendEmptyElement(ObjHeader* parent, ObjHeader** element, const ObjHeader* name, uint8_t) {
    return TreeAppendElement(parent, element, name, nullptr, 0);
}

ObjHeader* TreeGetElementText(const ObjHeader* node) {
    ObjHeader* first = TreeGetChildAt(node, 0);
    if (!first || IsContainerName(XmlNodeGetString(XmlTreeGetNode(node)))) {
        return nullptr;
    }
    return XmlNodeGetString(XmlTreeGetNode(first));
}
