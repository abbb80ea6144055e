// A one-line description of a DOM tree for tests: element name(children), text "bytes", processing
// instruction ?target[data]; children separated by one space. Bytes outside 0x20-0x7E print as \xNN.
#pragma once

#include <string>
#include <string_view>

namespace qmx {
class Node;
}

// The description of a node and everything below it; a document gives its children.
// With emptyTextAsNoChild, an element whose only child is an empty text prints as one without children
// (the form XML libraries without empty text nodes give).
std::string DescribeDom(const qmx::Node* node, bool emptyTextAsNoChild = false);
// A text as DescribeDom prints it, quotes included.
std::string DescribeText(std::string_view bytes);
