// The DOM's parser: one pass over a text of explicit length, with the open elements as its only stack,
// so its work is linear in the text and its stack use does not grow with the nesting. Structure is checked
// strictly; bytes are not: text bytes 0x80 to 0xFF and raw control bytes pass as they are.
//
// A parse makes a handful of heap blocks, not blocks per node: the document keeps one copy of the whole
// text, and every name, text and instruction of the tree lies in that copy, ended by a NUL written over
// the byte after it (a markup byte the parse has read already from the caller's text). A text that held
// references, CDATA or comments is decoded in place over its own bytes, which it never outgrows. The copy,
// the nodes and the child lists share one arena block sized from the text (a node and its list entry for
// each '<', and one more), and further blocks that grow geometrically only when that estimate falls
// short; a child list is laid out when its element closes, from the children the open elements gathered
// on one stack meanwhile. Blocks come from the kept ones of earlier parses before the heap is asked.
#include "siblings/qmx/qmx.h"

#include <array>
#include <cstring>
#include <new>

#include "platform/heap.h"
#include "siblings/qmx/DomArena.h"
#include "siblings/qmx/QmxChars.h"

namespace qmx {
namespace {

constexpr std::array<bool, 256> MakeNameTable() {
    std::array<bool, 256> table{};
    for (unsigned c = 0; c < 256; ++c) {
        table[c] = chars::IsNameByte(static_cast<unsigned char>(c));
    }
    return table;
}
constexpr std::array<bool, 256> kNameBytes = MakeNameTable();

// Arena blocks after the first, when its estimate falls short: each twice the last, up to the cap.
constexpr size_t kFirstArenaBlock = 4096;
constexpr size_t kLargestArenaBlock = size_t{1} << 20;

// The bytes of arena a node and its entry in its parent's child list take.
constexpr size_t kNodeBytes = ((sizeof(Node) + alignof(void*) - 1) & ~(alignof(void*) - 1)) + sizeof(Node*);

size_t CountMarkup(const unsigned char* text, size_t length) {
    size_t count = 0;
    for (size_t i = 0; i < length; ++i) {
        count += text[i] == '<';
    }
    return count;
}

}  // namespace

class DomBuilder {
public:
    DomBuilder(const char* text, size_t length, Document* document)
        : text_(reinterpret_cast<const unsigned char*>(text)), length_(length), document_(document) {
        open_[0] = {document, 0};
        nextBlock_ = kFirstArenaBlock;
    }

    ~DomBuilder() { platform::HeapFree(children_); }
    DomBuilder(const DomBuilder&) = delete;
    DomBuilder& operator=(const DomBuilder&) = delete;

    // True when the whole text was a well-formed document and every node of it was made.
    bool Run() {
        if (length_ == 0 || !CopyText()) {
            return false;
        }
        if (StartsWith("<?xml", 5) && (At(5, '?') || (pos_ + 5 < length_ && chars::IsSpace(text_[pos_ + 5])))) {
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
            } else if (depth_ == 0) {
                if (!chars::IsSpace(c)) {
                    return false;  // only white space lies outside the document element
                }
                ++pos_;
            } else if (c == '&') {
                if (!ParseReference()) {
                    return false;
                }
            } else {
                const size_t end = TextEnd(pos_);
                AppendText(pos_, text_ + pos_, end - pos_);
                pos_ = end;
            }
        }
        return depth_ == 0 && hasElement_ && LayOutChildren(open_[0]);
    }

private:
    // An element whose end tag is still to come; its children so far are on the stack from first on.
    struct Open {
        Node* node;
        size_t first;
    };

    bool At(size_t offset, unsigned char c) const { return pos_ + offset < length_ && text_[pos_ + offset] == c; }

    bool StartsWith(const char* prefix, size_t n) const {
        return length_ - pos_ >= n && std::memcmp(text_ + pos_, prefix, n) == 0;
    }

    // The offset of the next occurrence of the n-byte marker at or after from; length_ when there is none.
    size_t Find(size_t from, const char* marker, size_t n) const {
        while (from < length_ && length_ - from >= n) {
            const void* hit = std::memchr(text_ + from, marker[0], length_ - from - (n - 1));
            if (!hit) {
                break;
            }
            const size_t at = static_cast<size_t>(static_cast<const unsigned char*>(hit) - text_);
            if (std::memcmp(text_ + at, marker, n) == 0) {
                return at;
            }
            from = at + 1;
        }
        return length_;
    }

    // The end of the plain text run at from: the next '<' or '&', or the end of the text.
    size_t TextEnd(size_t from) const {
        const auto* lt = static_cast<const unsigned char*>(std::memchr(text_ + from, '<', length_ - from));
        const size_t stop = lt ? static_cast<size_t>(lt - text_) : length_;
        const auto* amp = static_cast<const unsigned char*>(std::memchr(text_ + from, '&', stop - from));
        return amp ? static_cast<size_t>(amp - text_) : stop;
    }

    size_t NameEnd(size_t from) const {
        while (from < length_ && kNameBytes[text_[from]]) {
            ++from;
        }
        return from;
    }

    // Whether the text from start to end is the name (compared in place: names are short).
    bool SameName(const Xstring& name, size_t start, size_t end) const {
        if (name.length() != end - start) {
            return false;
        }
        const char* bytes = name.bytes_;
        for (size_t i = 0; i < end - start; ++i) {
            if (bytes[i] != static_cast<char>(text_[start + i])) {
                return false;
            }
        }
        return true;
    }

    void SkipSpace() {
        while (pos_ < length_ && chars::IsSpace(text_[pos_])) {
            ++pos_;
        }
    }

    // The document's copy of the text, at the start of the first arena block, whose rest is the room
    // estimated for the nodes and their child lists.
    bool CopyText() {
        if (length_ > Xstring::kMaxLength) {
            return false;
        }
        const size_t textBytes = (length_ + 1 + alignof(void*) - 1) & ~(alignof(void*) - 1);
        const size_t nodes = CountMarkup(text_, length_) + 1;  // at most length_ / 2 + 1
        void* block = NewBlock(textBytes + nodes * kNodeBytes);
        if (!block) {
            return false;
        }
        store_ = static_cast<char*>(block);
        std::memcpy(store_, text_, length_);
        store_[length_] = '\0';
        next_ = store_ + textBytes;
        end_ = next_ + nodes * kNodeBytes;
        return true;
    }

    // A block of the given size linked into the document's arena list; null when memory is exhausted.
    // Its bytes are not zero-filled: every node, list and text is written whole before it is read.
    void* NewBlock(size_t size) {
        arena::BlockHead* block = arena::Take(size);
        if (!block) {
            return nullptr;
        }
        block->next = static_cast<arena::BlockHead*>(document_->arenaHead_);
        document_->arenaHead_ = block;
        return block + 1;
    }

    // Bytes of the arena, aligned for pointers.
    void* Allocate(size_t size) {
        size = (size + alignof(void*) - 1) & ~(alignof(void*) - 1);
        if (static_cast<size_t>(end_ - next_) < size) {
            const size_t blockSize = size > nextBlock_ ? size : nextBlock_;
            void* block = NewBlock(blockSize);
            if (!block) {
                return nullptr;
            }
            next_ = static_cast<char*>(block);
            end_ = next_ + blockSize;
            if (nextBlock_ < kLargestArenaBlock) {
                nextBlock_ *= 2;
            }
        }
        void* memory = next_;
        next_ += size;
        return memory;
    }

    Node* NewNode(NodeType type) {
        void* memory = Allocate(sizeof(Node));
        if (!memory) {
            return nullptr;
        }
        Node* node = new (memory) Node(type, document_);
        node->inArena_ = true;
        return node;
    }

    // Makes the empty string hold bytes of the text store from offset for length, ended by a NUL over
    // the byte after them.
    void Store(Xstring& string, size_t offset, size_t length) {
        store_[offset + length] = '\0';
        string.bytes_ = store_ + offset;
        string.word_ = length | Xstring::kBorrowed;
    }

    // Appends the node to the open element (or the document) as its last child.
    bool Place(Node* node) {
        Open& open = open_[depth_];
        if (node->type_ == ELEMENT_NODE && depth_ == 0) {
            if (hasElement_) {
                return false;  // a second document element
            }
            hasElement_ = true;
        }
        if (childCount_ - open.first == UINT32_MAX) {
            return false;
        }
        if (childCount_ == childCapacity_) {
            const size_t grown = childCapacity_ == 0 ? 256 : childCapacity_ * 2;
            void* children = platform::HeapResize(children_, sizeof(Node*) * grown);
            if (!children) {
                return false;
            }
            children_ = static_cast<Node**>(children);
            childCapacity_ = grown;
        }
        node->parent_ = open.node;
        children_[childCount_++] = node;
        return true;
    }

    // Gives the element its child list, in the arena, from the children it gathered while it was open.
    bool LayOutChildren(const Open& open) {
        const size_t count = childCount_ - open.first;
        if (count == 0) {
            return true;
        }
        auto** items = static_cast<Node**>(Allocate(sizeof(Node*) * count));
        if (!items) {
            return false;
        }
        std::memcpy(items, children_ + open.first, sizeof(Node*) * count);
        open.node->children_.items_ = items;
        open.node->children_.count_ = static_cast<uint32_t>(count);
        childCount_ = open.first;
        return true;
    }

    bool ParseMarkup() {
        if (pos_ + 1 >= length_) {
            return false;
        }
        switch (text_[pos_ + 1]) {
            case '!':
                if (StartsWith("<!--", 4)) {
                    // A comment is dropped; it does not split the text around it.
                    const size_t end = Find(pos_ + 4, "-->", 3);
                    if (end == length_) {
                        return false;
                    }
                    pos_ = end + 3;
                    return true;
                }
                if (StartsWith("<![CDATA[", 9)) {
                    if (depth_ == 0) {
                        return false;
                    }
                    const size_t start = pos_ + 9;
                    const size_t end = Find(start, "]]>", 3);
                    if (end == length_) {
                        return false;
                    }
                    AppendText(pos_, text_ + start, end - start);
                    pos_ = end + 3;
                    return true;
                }
                return false;  // DOCTYPE, entity and every other declaration are refused
            case '?':
                return ParseProcessingInstruction(false);
            case '/':
                return ParseEndTag();
            default:
                return ParseStartTag();
        }
    }

    bool ParseProcessingInstruction(bool declaration) {
        const size_t nameStart = pos_ + 2;
        const size_t nameEnd = NameEnd(nameStart);
        if (nameEnd == nameStart ||
            chars::IsXmlTarget(reinterpret_cast<const char*>(text_ + nameStart), nameEnd - nameStart) != declaration) {
            return false;  // "xml" is the declaration, and only at the very start
        }
        pos_ = nameEnd;
        size_t dataStart = pos_;
        size_t dataEnd = pos_;
        if (!StartsWith("?>", 2)) {
            if (pos_ >= length_ || !chars::IsSpace(text_[pos_])) {
                return false;
            }
            SkipSpace();
            dataStart = pos_;
            dataEnd = Find(pos_, "?>", 2);
            if (dataEnd == length_) {
                return false;
            }
        }
        pos_ = dataEnd + 2;
        if (!FlushText()) {
            return false;
        }
        Node* node = NewNode(PROCESSING_INSTRUCTION_NODE);
        if (!node) {
            return false;
        }
        Store(node->name_, nameStart, nameEnd - nameStart);
        if (dataEnd > dataStart) {
            Store(node->value_, dataStart, dataEnd - dataStart);
        }
        return Place(node);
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
        if (At(0, '>')) {
            pos_ += 1;
        } else if (StartsWith("/>", 2)) {
            empty = true;
            pos_ += 2;
        } else {
            return false;  // attributes are refused, as is anything else in a tag
        }
        if (depth_ >= kMaxDepth || !FlushText()) {
            return false;
        }
        Node* element = NewNode(ELEMENT_NODE);
        if (!element) {
            return false;
        }
        Store(element->name_, nameStart, nameEnd - nameStart);
        if (!Place(element)) {
            return false;
        }
        if (!empty) {
            open_[++depth_] = {element, childCount_};
        }
        return true;
    }

    bool ParseEndTag() {
        const size_t nameStart = pos_ + 2;
        const size_t nameEnd = NameEnd(nameStart);
        pos_ = nameEnd;
        SkipSpace();
        if (!At(0, '>') || depth_ == 0 || !SameName(open_[depth_].node->name_, nameStart, nameEnd)) {
            return false;
        }
        ++pos_;
        if (!FlushText()) {
            return false;
        }
        if (childCount_ == open_[depth_].first) {
            // A start and an end tag with nothing between: an element with an empty text, which
            // "<x/>" (no child at all) is not.
            Node* text = NewNode(TEXT_NODE);
            if (!text || !Place(text)) {
                return false;
            }
        }
        if (!LayOutChildren(open_[depth_])) {
            return false;
        }
        --depth_;
        return true;
    }

    // A character or entity reference: the five predefined entities and numeric references up to 0xFF,
    // each giving one byte. Anything else refuses the document.
    bool ParseReference() {
        const size_t at = pos_;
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
                size_t length;
                unsigned char byte;
            };
            static constexpr Entity kEntities[] = {
                {"amp", 3, '&'}, {"lt", 2, '<'}, {"gt", 2, '>'}, {"quot", 4, '"'}, {"apos", 4, '\''}};
            size_t end = pos_;
            while (end < length_ && end - pos_ <= 4 && text_[end] != ';') {
                ++end;
            }
            bool known = false;
            for (const Entity& entity : kEntities) {
                if (end - pos_ == entity.length && std::memcmp(text_ + pos_, entity.name, entity.length) == 0) {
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
        AppendText(at, &byte, 1);
        return true;
    }

    // Adds bytes to the text gathered since the last piece of markup. The piece began at offset from of
    // the text; the gathered text lies in the store from the start of its first piece, and never reaches
    // past the piece being read, so writing it over the store's copy overwrites only what has been read.
    void AppendText(size_t from, const unsigned char* bytes, size_t count) {
        if (textEnd_ == textStart_) {
            textStart_ = textEnd_ = from;
        }
        if (bytes != text_ + textEnd_) {
            std::memcpy(store_ + textEnd_, bytes, count);
        }
        textEnd_ += count;
    }

    // Makes the text gathered so far into a text node of the current element.
    bool FlushText() {
        if (textEnd_ == textStart_) {
            return true;
        }
        Node* text = NewNode(TEXT_NODE);
        if (!text) {
            return false;
        }
        Store(text->value_, textStart_, textEnd_ - textStart_);
        textStart_ = textEnd_;
        return Place(text);
    }

    const unsigned char* text_;
    size_t length_;
    size_t pos_ = 0;
    Document* document_;
    char* store_ = nullptr;
    char* next_ = nullptr;  // the free part of the newest arena block
    char* end_ = nullptr;
    size_t nextBlock_;
    size_t textStart_ = 0;  // the gathered text, as offsets into the store
    size_t textEnd_ = 0;
    Node** children_ = nullptr;  // the children of the open elements, each element's after its parent's
    size_t childCount_ = 0;
    size_t childCapacity_ = 0;
    bool hasElement_ = false;
    uint32_t depth_ = 0;  // open elements; open_[0] is the document
    Open open_[kMaxDepth + 1];
};

Document* DOMParser::parse(const char* text, size_t length) noexcept {
    if (!text && length > 0) {
        return nullptr;
    }
    Document* document = createDocument();
    if (!document) {
        return nullptr;
    }
    DomBuilder builder(text ? text : "", length, document);
    if (!builder.Run()) {
        free(document);
        return nullptr;
    }
    return document;
}

}  // namespace qmx
