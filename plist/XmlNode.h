// XML nodes: what a tree node of a ticket is (document, element, processing instruction, text) with its
// name or text. A node owns its string and, for a document or a processing instruction, the information
// block stored right after it. Every call takes ObjLock.
#pragma once

#include <cstdint>

#include "plist/ObjRuntime.h"

enum XmlNodeKind : uint32_t {
    kXmlDocument = 1,
    kXmlElement = 2,
    kXmlProcessingInstruction = 4,
    kXmlText = 6,
    kXmlSetterText = 7,  // the text of a value written by a string setter; written like kXmlText
};

// The information block of a document node: its source object (retained) and encoding code.
struct XmlDocumentInfo {
    ObjHeader* source;
    uint32_t encoding;
};

// The information block of a processing-instruction node: its data string (owned).
struct XmlInstructionInfo {
    ObjHeader* data;
};

// The layout behind an XML node (type id 14); the header's kind word holds the node version (1). Read it
// through the calls below.
struct XmlNode {
    ObjHeader header;
    uint32_t kind;
    ObjHeader* string;  // owned: the element name, the text or the instruction target; may be null
    // A document or a processing instruction keeps its information block right after the node, in the
    // node's own block; the kind says whether there is one, so the node holds no pointer to it.
};

// A new node with one reference, owned by the caller (ObjRelease). It stores a copy of the string (none
// when string is null or not a string; a constant string is stored as it is) and, for a document, the
// source object of info (an XmlDocumentInfo, retained) and its encoding; for a processing instruction a
// copy of the data string of info (an XmlInstructionInfo). info may be null. Null when memory is
// exhausted, a copy included.
ObjHeader* XmlNodeCreate(ObjAllocator allocator, uint32_t kind, const ObjHeader* string, const void* info,
                         uint32_t version);
// Makes the zero-filled block at xml an XML node of a kind without an information block that lives in the
// block of its tree node (XmlTreeCreateJoined): constant, version 1, holding string as XmlNodeCreate does
// (a copy; a constant string as it is) or, with share, retained (strings never change, so a string
// shared by many nodes serves as well as a copy each). False, holding nothing, for a kind with
// an information block or when the copy cannot be made. ObjLock is held.
bool XmlNodeInitJoined(ObjAllocator allocator, ObjHeader* xml, uint32_t kind, ObjHeader* string, bool share);
// The kind; 0 when not an XML node.
uint32_t XmlNodeGetKind(const ObjHeader* node);
// The node's string, without a reference: valid while the node lives; null when it has none.
ObjHeader* XmlNodeGetString(const ObjHeader* node);
// The kind and the string without taking ObjLock, for a caller that holds it.
uint32_t XmlNodeGetKindUnlocked(const ObjHeader* node);
ObjHeader* XmlNodeGetStringUnlocked(const ObjHeader* node);
// The node's information block (XmlDocumentInfo or XmlInstructionInfo by kind), owned by the node; null for
// the other kinds and when not an XML node.
const void* XmlNodeGetInfo(const ObjHeader* node);
// Copies an information block of the kind into destination, which the caller owns from then on: a document
// block retains the source object and copies the encoding; an instruction block gets a copy of the data
// string. False, writing nothing, for another kind, null arguments or when the copy cannot be made.
bool XmlNodeCopyInfo(ObjAllocator allocator, uint32_t kind, const void* source, void* destination);
