// Element helpers of the ticket tree: searches by element name and text, element making, leaf texts.
// Each search holds ObjLock once and walks the children along their sibling chain; every search is
// read-only.
#include "plist/TicketTree.h"

#include <algorithm>

#include "plist/Lock.h"
#include "plist/StringObject.h"
#include "plist/TreeNode.h"
#include "plist/XmlBridge.h"
#include "plist/XmlNode.h"

namespace {

// These names are compared byte for byte, so "Dict" would not count as a container.
constexpr std::string_view kContainerNames[] = {"xml", "plist", "dict", "array"};

// Anything but a string object counts as no container. The type is checked first because the bytes
// may only be read from a string.
bool IsContainerNameUnlocked(const ObjHeader* name) {
    if (ObjGetTypeIdUnlocked(name) != kObjTypeString) {
        return false;
    }
    const std::string_view bytes = StrTextUnlocked(name);
    return std::any_of(std::begin(kContainerNames), std::end(kContainerNames),
                       [bytes](std::string_view container) { return bytes == container; });
}

// Only the first child is looked at, and its kind is not checked: if it is an element, its name is
// what gets compared. A childless node passes null down the chain.
ObjHeader* FirstChildString(const ObjHeader* node) {
    return XmlNodeGetStringUnlocked(XmlTreeGetNodeUnlocked(TreeFirstChildUnlocked(node)));
}

// An element of the name whose first child's string equals the text, when a text is given.
bool IsMatch(const ObjHeader* child, const TreeText& name, const TreeText& text) {
    TreeCountVisits(1);
    return name.MatchesUnlocked(TreeElementNameUnlocked(child)) &&
           (!text.Given() || text.MatchesUnlocked(FirstChildString(child)));
}

// The depth-first search of TreeFindElement; ObjLock is held.
bool Search(ObjHeader* node, const TreeText& name, const TreeText& text, ObjHeader** parent, int32_t* position,
            ObjHeader** found, bool foundFlag, bool outermost) {
    // True here means a match was already found, in an earlier sibling's subtree or by the
    // caller's word, so this subtree is skipped and no output is written.
    if (foundFlag) {
        return true;
    }
    int32_t index = 0;
    for (ObjHeader* child = TreeFirstChildUnlocked(node); child; child = TreeNextSiblingUnlocked(child), ++index) {
        if (IsMatch(child, name, text)) {
            // These outputs may already hold a deeper match and are then overwritten. Searching
            // for "key" in children dict{key}, key first reports the dict with position 0, then
            // node with position 1.
            if (parent) {
                *parent = node;
            }
            if (position) {
                *position = index;
            }
            // A match further down returns true but leaves *found as it was, so the caller must
            // preset it and reach such an element through *parent and *position.
            if (outermost && found) {
                *found = child;
            }
            return true;
        }
        // The result is kept rather than returned, so the loop goes on comparing later siblings
        // while their own subtrees are cut off by the flag.
        if (TreeFirstChildUnlocked(child)) {
            foundFlag = Search(child, name, text, parent, position, found, foundFlag, false);
        }
    }
    return foundFlag;
}

}  // namespace

bool TreeText::Matches(const ObjHeader* string) const {
    ScopedLock guard(&ObjLock());
    return MatchesUnlocked(string);
}

bool TreeText::MatchesUnlocked(const ObjHeader* string) const {
    if (!given_ || ObjGetTypeIdUnlocked(string) != kObjTypeString) {
        return false;
    }
    if (string_) {
        // The constructor takes an object of any type, so the sought one is checked too; if it is
        // no string, nothing matches.
        return ObjGetTypeIdUnlocked(string_) == kObjTypeString && StrTextUnlocked(string) == StrTextUnlocked(string_);
    }
    return StrTextUnlocked(string) == bytes_;
}

bool IsContainerName(const ObjHeader* name) {
    ScopedLock guard(&ObjLock());
    return IsContainerNameUnlocked(name);
}

ObjHeader* TreeElementNameUnlocked(const ObjHeader* node) {
    const ObjHeader* xml = XmlTreeGetNodeUnlocked(node);
    // A text node also carries a string, so without the kind check its text would pass for an
    // element name.
    return XmlNodeGetKindUnlocked(xml) == kXmlElement ? XmlNodeGetStringUnlocked(xml) : nullptr;
}

bool TreeElementNamedUnlocked(const ObjHeader* node, std::string_view name) {
    const ObjHeader* string = TreeElementNameUnlocked(node);
    return ObjGetTypeIdUnlocked(string) == kObjTypeString && StrTextUnlocked(string) == name;
}

ObjHeader* TreeElementTextUnlocked(const ObjHeader* node) {
    const ObjHeader* first = TreeFirstChildUnlocked(node);
    // The first child of a container is normally an element, whose string is its name: without
    // this check a dict starting with a key would yield "key" as its text.
    if (!first || IsContainerNameUnlocked(XmlNodeGetStringUnlocked(XmlTreeGetNodeUnlocked(node)))) {
        return nullptr;
    }
    return XmlNodeGetStringUnlocked(XmlTreeGetNodeUnlocked(first));
}

ObjHeader* TreeElementName(const ObjHeader* node) {
    ScopedLock guard(&ObjLock());
    return TreeElementNameUnlocked(node);
}

// The value conversion calls this while it already holds ObjLock, so the lock must allow the same
// thread to enter again.
bool TreeElementIs(const ObjHeader* node, TreeText name) {
    ScopedLock guard(&ObjLock());
    return name.MatchesUnlocked(TreeElementNameUnlocked(node));
}

bool TreeFindElement(ObjHeader* node, TreeText name, TreeText text, ObjHeader** parent, int32_t* position,
                     ObjHeader** found, bool foundFlag) {
    ScopedLock guard(&ObjLock());
    return Search(node, name, text, parent, position, found, foundFlag, true);
}

bool TreeFindChildElement(ObjHeader* node, TreeText name, TreeText text, ObjHeader** parent, int32_t* position,
                          ObjHeader** found) {
    int32_t index = 0;
    // The lock is taken inside this call. The match carries no reference and lasts only as long as
    // the tree holds it.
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
    ScopedLock guard(&ObjLock());
    ObjHeader* child = TreeFirstChildUnlocked(node);
    // A start beyond the last child leaves child null, and the search ends without a match.
    for (uint32_t i = 0; child && i < from; ++i) {
        child = TreeNextSiblingUnlocked(child);
    }
    // Counting continues in from, so the reported position is relative to node, not to the start:
    // with from 2, a match on the second child compared gives 3. Passing that position plus one
    // resumes the search behind it.
    for (; child; child = TreeNextSiblingUnlocked(child), ++from) {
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
    // Cleared before any check, so that every failure return leaves null here.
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
    ScopedLock guard(&ObjLock());
    return TreeElementTextUnlocked(node);
}
