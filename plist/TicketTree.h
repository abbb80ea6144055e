// Element helpers of the ticket tree: depth-first and child searches for an element by name and text, the
// making of elements with an optional text, and the text of a leaf element.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plist/ObjRuntime.h"

// A name or text to look for: a string object, or bytes the caller holds (so that a search for a fixed
// name makes no object). Default-constructed or made from null, it matches nothing as a name and anything
// as a text. A string matches it when it has the same bytes.
class TreeText {
public:
    TreeText() = default;
    TreeText(std::nullptr_t) {}
    TreeText(const ObjHeader* string) : string_(string), given_(string != nullptr) {}
    TreeText(const char* bytes) : bytes_(bytes ? bytes : ""), given_(bytes != nullptr) {}
    TreeText(std::string_view bytes) : bytes_(bytes), given_(true) {}

    bool Given() const { return given_; }
    // Whether string is a string object with these bytes; false when nothing was given.
    bool Matches(const ObjHeader* string) const;
    // The same for a caller that holds ObjLock.
    bool MatchesUnlocked(const ObjHeader* string) const;

private:
    const ObjHeader* string_ = nullptr;
    std::string_view bytes_;
    bool given_ = false;
};

// The element names of the ticket layout that hold elements rather than text.
bool IsContainerName(const ObjHeader* name);

// The name of an element node (an XML node of kind 2); null for any other node. No reference.
ObjHeader* TreeElementName(const ObjHeader* node);
// Whether node is an element of that name.
bool TreeElementIs(const ObjHeader* node, TreeText name);

// The same three for a caller that holds ObjLock, the name given as bytes; TreeElementTextUnlocked is
// TreeGetElementText.
ObjHeader* TreeElementNameUnlocked(const ObjHeader* node);
bool TreeElementNamedUnlocked(const ObjHeader* node, std::string_view name);
ObjHeader* TreeElementTextUnlocked(const ObjHeader* node);

// Depth-first search below node for an element of the name whose first child's string equals text (any
// element of the name when no text is given). Children are visited in order; a match stops the search at
// its level and reports its parent and its position there, and, only when it is a child of node itself,
// the element through *found. A child that is not a match but has children is searched the same way. Once
// a match was found below, later siblings are still compared themselves (their subtrees are not searched),
// and a later match replaces the reported parent and position. A foundFlag of true returns true at once.
// Returns whether a match was found; outputs are written only for a match, and each may be null.
// Positions count from 0 in 32 bits.
bool TreeFindElement(ObjHeader* node, TreeText name, TreeText text, ObjHeader** parent, int32_t* position,
                     ObjHeader** found, bool foundFlag = false);
// The first child of node itself that is an element of the name (with the text, when given).
bool TreeFindChildElement(ObjHeader* node, TreeText name, TreeText text, ObjHeader** parent, int32_t* position,
                          ObjHeader** found);
// The same among node's children from position from on; the match without a reference (and its position
// through *position, when asked), or null.
ObjHeader* TreeFindChildElementFrom(ObjHeader* node, uint32_t from, TreeText name, TreeText text,
                                    int32_t* position);

// Makes an element (an XML node of kind 2) named by the string name and, when text is given, one text
// child of textKind (6 when 0 is given) holding a copy of text. With a parent the element is appended
// to it and *element (when asked) is the element without a reference, which the parent holds; without
// a parent *element receives the element with its one reference, for the caller to release or append.
// False, leaving nothing behind and *element null, when name or a given text is not a string, the parent
// cannot take the element, or memory is exhausted.
bool TreeAppendElement(ObjHeader* parent, ObjHeader** element, const ObjHeader* name, const ObjHeader* text,
                       uint32_t textKind);
// The same without a text: an empty element such as "true", "false" or "date". The flag is not used.
bool TreeAppendEmptyElement(ObjHeader* parent, ObjHeader** element, const ObjHeader* name, uint8_t flag);

// The string of node's first child (the text of a leaf element), without a reference; null when node is
// null, has no child, or is named "xml", "plist", "dict" or "array".
ObjHeader* TreeGetElementText(const ObjHeader* node);
