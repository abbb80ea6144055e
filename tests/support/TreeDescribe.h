// A one-line description of a tree of tree nodes and XML nodes for tests, in the notation of DescribeDom:
// element name(children), text "bytes"#kind, processing instruction ?target[data]; a document gives its
// children. Children are separated by one space.
#pragma once

#include <string>

#include "plist/ObjRuntime.h"

// With asCopied, setter texts (kind 7) print as ordinary texts (kind 6), as a copied tree has them.
std::string DescribeTree(const ObjHeader* node, bool asCopied = false);
// The bytes of a string object.
std::string StringBytes(const ObjHeader* string);
