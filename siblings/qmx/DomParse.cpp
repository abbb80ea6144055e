// The DOM's parser: one pass over a text of explicit length, with the open elements as its only stack,
// so its work is linear in the text and its stack use does not grow with the nesting. Structure is checked
// strictly; bytes are not: text bytes 0x80 to 0xFF and raw control bytes pass as they are.
#include "siblings/qmx/qmx.h"

#include <cstring>

#include "platform/heap.h"
#include "siblings/qmx/QmxChars.h"

namespace qmx {
namespace {

// A growable byte run on the run-time heap: the text gathered between two pieces of markup.
class ByteBuffer {
public:
    ByteBuffer() = default;
    ~ByteBuffer() { platform::HeapFree(bytes_); }
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    bool Append(const unsigned char* bytes, size_t count) {
        if (count == 0) {
            return true;
        }
        if (count > capacity_ - size_) {
            if (count > SIZE_MAX / 2 - size_) {
                return false;
            }
            size_t grown = capacity_ == 0 ? 64 : capacity_;
            while (grown - size_ < count) {
                grown *= 2;
            }
            void* resized = platform::HeapResize(bytes_, grown);
            if (!resized) {
                return false;
            }
            bytes_ = static_cast<unsigned char*>(resized);
            capacity_ = grown;
        }
        std::memcpy(bytes_ + size_, bytes, count);
        size_ += count;
        return true;
    }
    const char* Data() const { return reinterpret_cast<const char*>(bytes_); }
    size_t Size() const { return size_; }
    void Clear() { size_ = 0; }

private:
    unsigned char* bytes_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

class Parser {
public:
    Parser(const char* text, size_t length, Document* document)
        : text_(reinterpret_cast<const unsigned char*>(text)), length_(length), document_(document),
          current_(document) {}

    // True when the whole text was a well-formed document and every node of it was made.
    bool Run() {
        if (StartsWith("<?xml") && (At(5, '?') || (pos_ + 5 < length_ && chars::IsSpace(text_[pos_ + 5])))) {
            if (!ParseProcessingInstruction(true)) {
                return false;
            }
        }
        while (pos_ < length_) {
            const unsigned char c = text_[pos_];
            if (c == '<') {
                if (!ParseMarkup()) {
                    return false;
                }
            } else if (current_ == document_) {
                if (!chars::IsSpace(c)) {
                    return false;  // only white space lies outside the document element
                }
                ++pos_;
            } else if (c == '&') {
                if (!ParseReference()) {
                    return false;
                }
            } else {
                size_t end = pos_;
                while (end < length_ && text_[end] != '<' && text_[end] != '&') {
                    ++end;
                }
                if (!text_buffer_.Append(text_ + pos_, end - pos_)) {
                    return false;
                }
                pos_ = end;
            }
        }
        return current_ == document_ && document_->getDocumentElement() != nullptr;
    }

private:
    bool At(size_t offset, unsigned char c) const { return pos_ + offset < length_ && text_[pos_ + offset] == c; }

    bool StartsWith(const char* prefix) const {
        const size_t n = std::strlen(prefix);
        return length_ - pos_ >= n && std::memcmp(text_ + pos_, prefix, n) == 0;
    }

    // The offset of the next occurrence of the marker at or after from; length_ when there is none.
    size_t Find(size_t from, const char* marker) const {
        const size_t n = std::strlen(marker);
        for (size_t i = from; i < length_ && length_ - i >= n; ++i) {
            if (text_[i] == static_cast<unsigned char>(marker[0]) && std::memcmp(text_ + i, marker, n) == 0) {
                return i;
            }
        }
        return length_;
    }

    size_t NameEnd(size_t from) const {
        while (from < length_ && chars::IsNameByte(text_[from])) {
            ++from;
        }
        return from;
    }

    void SkipSpace() {
        while (pos_ < length_ && chars::IsSpace(text_[pos_])) {
            ++pos_;
        }
    }

    const char* Chars(size_t at) const { return reinterpret_cast<const char*>(text_ + at); }

    bool ParseMarkup() {
        if (StartsWith("<!--")) {
            // A comment is dropped; it does not split the text around it.
            const size_t end = Find(pos_ + 4, "-->");
            if (end == length_) {
                return false;
            }
            pos_ = end + 3;
            return true;
        }
        if (StartsWith("<![CDATA[")) {
            if (current_ == document_) {
                return false;
            }
            const size_t start = pos_ + 9;
            const size_t end = Find(start, "]]>");
            if (end == length_ || !text_buffer_.Append(text_ + start, end - start)) {
                return false;
            }
            pos_ = end + 3;
            return true;
        }
        if (StartsWith("<!")) {
            return false;  // DOCTYPE, entity and every other declaration are refused
        }
        if (StartsWith("<?")) {
            return ParseProcessingInstruction(false);
        }
        if (StartsWith("</")) {
            return ParseEndTag();
        }
        return ParseStartTag();
    }

    bool ParseProcessingInstruction(bool declaration) {
        const size_t nameStart = pos_ + 2;
        const size_t nameEnd = NameEnd(nameStart);
        if (nameEnd == nameStart || chars::IsXmlTarget(Chars(nameStart), nameEnd - nameStart) != declaration) {
            return false;  // "xml" is the declaration, and only at the very start
        }
        pos_ = nameEnd;
        size_t dataStart = pos_;
        size_t dataEnd = pos_;
        if (!StartsWith("?>")) {
            if (pos_ >= length_ || !chars::IsSpace(text_[pos_])) {
                return false;
            }
            SkipSpace();
            dataStart = pos_;
            dataEnd = Find(pos_, "?>");
            if (dataEnd == length_) {
                return false;
            }
        }
        pos_ = dataEnd + 2;
        if (!FlushText()) {
            return false;
        }
        Node* node = document_->createProcessingInstruction(Xstring(Chars(nameStart), nameEnd - nameStart),
                                                            Xstring(Chars(dataStart), dataEnd - dataStart));
        return node && current_->appendChild(node);
    }

    bool ParseStartTag() {
        const size_t nameStart = pos_ + 1;
        const size_t nameEnd = NameEnd(nameStart);
        if (nameEnd == nameStart) {
            return false;
        }
        pos_ = nameEnd;
        SkipSpace();
        bool empty = false;
        if (StartsWith("/>")) {
            empty = true;
            pos_ += 2;
        } else if (At(0, '>')) {
            pos_ += 1;
        } else {
            return false;  // attributes are refused, as is anything else in a tag
        }
        if (depth_ >= kMaxDepth || !FlushText()) {
            return false;
        }
        Node* element = document_->createElement(Xstring(Chars(nameStart), nameEnd - nameStart));
        if (!element || !current_->appendChild(element)) {
            return false;  // also a second document element
        }
        if (!empty) {
            current_ = element;
            ++depth_;
        }
        return true;
    }

    bool ParseEndTag() {
        const size_t nameStart = pos_ + 2;
        const size_t nameEnd = NameEnd(nameStart);
        pos_ = nameEnd;
        SkipSpace();
        if (!At(0, '>') || current_ == document_ ||
            !current_->getNodeName().equals(Chars(nameStart), nameEnd - nameStart)) {
            return false;
        }
        ++pos_;
        if (!FlushText()) {
            return false;
        }
        if (current_->getChildNodes().getLength() == 0) {
            // A start and an end tag with nothing between: an element with an empty text, which
            // "<x/>" (no child at all) is not.
            Node* text = document_->createTextNode(Xstring());
            if (!text || !current_->appendChild(text)) {
                return false;
            }
        }
        current_ = current_->getParentNode();
        --depth_;
        return true;
    }

    // A character or entity reference: the five predefined entities and numeric references up to 0xFF,
    // each giving one byte. Anything else refuses the document.
    bool ParseReference() {
        ++pos_;
        unsigned char byte = 0;
        if (At(0, '#')) {
            ++pos_;
            const bool hex = At(0, 'x');
            if (hex) {
                ++pos_;
            }
            unsigned value = 0;
            size_t digits = 0;
            for (; pos_ < length_ && text_[pos_] != ';'; ++pos_, ++digits) {
                const unsigned char c = text_[pos_];
                unsigned digit = 0;
                if (c >= '0' && c <= '9') {
                    digit = c - '0';
                } else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
                    digit = (c | 0x20) - 'a' + 10;
                } else {
                    return false;
                }
                value = value * (hex ? 16 : 10) + digit;
                if (value > 0xFF) {
                    return false;  // this DOM holds bytes, not wider characters
                }
            }
            if (pos_ >= length_ || digits == 0) {
                return false;
            }
            byte = static_cast<unsigned char>(value);
        } else {
            struct Entity {
                const char* name;
                unsigned char byte;
            };
            static constexpr Entity kEntities[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
            size_t end = pos_;
            while (end < length_ && end - pos_ <= 4 && text_[end] != ';') {
                ++end;
            }
            bool known = false;
            for (const Entity& entity : kEntities) {
                if (end - pos_ == std::strlen(entity.name) && std::memcmp(text_ + pos_, entity.name, end - pos_) == 0) {
                    byte = entity.byte;
                    known = true;
                }
            }
            if (!known || end >= length_) {
                return false;
            }
            pos_ = end;
        }
        ++pos_;  // the ';'
        return text_buffer_.Append(&byte, 1);
    }

    // Makes the text gathered so far into a text node of the current element.
    bool FlushText() {
        if (text_buffer_.Size() == 0) {
            return true;
        }
        Node* text = document_->createTextNode(Xstring(text_buffer_.Data(), text_buffer_.Size()));
        text_buffer_.Clear();
        return text && current_->appendChild(text);
    }

    const unsigned char* text_;
    size_t length_;
    size_t pos_ = 0;
    Document* document_;
    Node* current_;
    uint32_t depth_ = 0;
    ByteBuffer text_buffer_;
};

}  // namespace

Document* DOMParser::parse(const char* text, size_t length) noexcept {
    if (!text && length > 0) {
        return nullptr;
    }
    Document* document = createDocument();
    if (!document) {
        return nullptr;
    }
    Parser parser(text ? text : "", length, document);
    if (!parser.Run()) {
        free(document);
        return nullptr;
    }
    return document;
}

}  // namespace qmx
