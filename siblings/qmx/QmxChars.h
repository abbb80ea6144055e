// Byte classes shared by the DOM's node creators, its parser and its writer, so that every name and
// processing instruction the DOM accepts is written in a form its parser reads back.
#pragma once

#include <cstddef>

namespace qmx::chars {

constexpr bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A byte that may appear in an element name or processing-instruction target. Bytes 0x80 to 0xFF are
// name bytes, so Shift-JIS names pass.
constexpr bool IsNameByte(unsigned char c) {
    if (c <= 0x20) {
        return false;
    }
    switch (c) {
        case '<': case '>': case '/': case '=': case '&': case '"': case '\'': case '?': case '!':
            return false;
        default:
            return true;
    }
}

inline bool IsName(const char* bytes, size_t length) {
    if (length == 0) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        if (!IsNameByte(static_cast<unsigned char>(bytes[i]))) {
            return false;
        }
    }
    return true;
}

// The target "xml" in any case: reserved for the declaration at the very start of a text.
inline bool IsXmlTarget(const char* bytes, size_t length) {
    return length == 3 && (bytes[0] | 0x20) == 'x' && (bytes[1] | 0x20) == 'm' && (bytes[2] | 0x20) == 'l';
}

}  // namespace qmx::chars
