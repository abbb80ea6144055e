// The bridge between XML text and trees of tree nodes and XML nodes, through the XML DOM of siblings/qmx.
// Tickets are copied this way: the whole tree is written to text in a data object, and the text is parsed
// into a new tree. The trees are read and built under ObjLock, which is handed back now and then during a
// long conversion so that other threads are not stalled; the DOM's own parse and write of the text run
// without it.
#pragma once

#include <cstdint>

#include "plist/ObjRuntime.h"

namespace qmx {
class Node;
class Document;
}  // namespace qmx

// The encoding code of a document node.
constexpr uint32_t kXmlDocumentEncoding = 0x08000100;

// Parses the XML text held in a data object (exactly its length of bytes: no terminator is needed) into a
// new document tree, which the caller owns and releases with ObjRelease. Only the data object is used;
// source, options and node version are ignored. Null for a null or non-data object, a text the DOM
// refuses, or when any node of the tree cannot be made (never a partial tree).
ObjHeader* PlistParseData(ObjAllocator allocator, const ObjHeader* data, const ObjHeader* source, uint32_t options,
                          uint32_t nodeVersion);
// Writes the tree through PlistCreateXmlDataUnlocked; ObjLock is taken while the tree is read.
ObjHeader* PlistCreateXmlData(ObjAllocator allocator, const ObjHeader* tree);
// Writes the children of the tree (a document tree: its processing instruction and the root element) as
// XML text into a new data object, which the caller owns. Null when the tree cannot be written (a name the
// DOM refuses, nesting deeper than the DOM's cap, an empty text) or memory is exhausted. The trees the
// system makes are written straight from the tree; any other goes through PlistCreateXmlDataThroughDom.
// Both give the same bytes.
ObjHeader* PlistCreateXmlDataUnlocked(ObjAllocator allocator, const ObjHeader* tree);
// The same write through a DOM made from the tree (XmlTreeToDom) and the DOM's writer.
ObjHeader* PlistCreateXmlDataThroughDom(ObjAllocator allocator, const ObjHeader* tree);

// What PlistCopyTree did: made the copy; failed to make it (memory is exhausted; nothing is left behind);
// or left a tree of another shape alone.
enum class PlistCopyResult { kCopied, kFailed, kOther };
// The tree that PlistParseData of the tree's text (PlistCreateXmlData) gives, made straight from the tree
// without writing or parsing the text, for the trees the system makes: an optional "xml" instruction and
// one element below the node, containers ("xml", "plist", "dict", "array") holding elements only, and
// leaves, whose copy holds the text of their first child as a text (kind 6), or no child. The copy is a
// new document tree in *copy, owned by the caller, sharing the tree's strings. Any other tree is kOther
// and *copy stays null: its copy goes through the text. Takes ObjLock.
PlistCopyResult PlistCopyTree(const ObjHeader* tree, ObjHeader** copy);

// A new document tree (document node: kind 1, version 1, encoding 0x08000100) holding one child, the
// processing instruction "xml" with the data "version=\"1.0\" encoding=\"UTF-8\"". The caller owns it.
// Null when the document cannot be made; without the instruction when only that cannot be made.
ObjHeader* XmlDocumentTreeCreate();
// Appends the tree form of a DOM document (its document element) or element to the parent tree node: an
// element without children stays without; one whose first child is a text becomes a leaf with that text
// (kind 6) and nothing more; any other has its element children converted in order. Other node types add
// nothing. False when a node cannot be made or the nesting passes the DOM's cap; what was made is then
// released and the parent is left as it was.
bool XmlTreeFromDomNode(const qmx::Node* domNode, ObjHeader* parent);
// Makes an element node named by the string name and, when text is a string, one text child of textKind
// (6 when 0 is given). It is appended to parent when one is given and handed out through element (one
// reference for the caller) when asked for, else released. False, with nothing appended or handed out,
// when a node cannot be made or the parent refuses the child.
bool XmlTreeAppendElement(ObjHeader* parent, ObjHeader** element, const ObjHeader* name, const ObjHeader* text,
                          uint32_t textKind);
// Appends the DOM form of the tree node's children to the DOM parent: a processing instruction to the
// document itself, with its target and the data "version=\"1.0\"" (the data in the tree is not used), texts
// as texts, every other node as an element of its name. "xml", "plist", "dict" and "array" hold converted children; any other element is
// a leaf: it gets the text of its first child (possibly empty), or no child when it has none. True when
// every child was converted.
bool XmlTreeToDom(const ObjHeader* tree, qmx::Document* document, qmx::Node* domParent);
