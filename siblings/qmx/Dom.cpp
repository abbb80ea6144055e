// The DOM's strings, nodes and documents. A document owns every node it makes and frees them together:
// nodes made one by one, and the arena blocks a parse placed its nodes, lists and texts in. All memory
// comes from the run-time heap, so an exhausted heap ends as a null result, never a throw.
#include "siblings/qmx/qmx.h"

#include <cstring>
#include <new>

#include "platform/heap.h"
#include "platform/poison.h"
#include "platform/sync.h"
#include "siblings/qmx/DomArena.h"
#include "siblings/qmx/QmxChars.h"

namespace qmx {

// ---- Arena blocks kept for reuse

namespace {

constexpr size_t kKeptArenaBytes = platform::kKeptArenaBytes;

// The kept blocks, newest first, linked through their heads; the rest of each stays poisoned.
struct KeptArena {
    platform::RecursiveMutex lock;
    arena::BlockHead* head = nullptr;
    size_t bytes = 0;
};

KeptArena& Kept() {
    static KeptArena kept;
    return kept;
}

void FreeBlock(arena::BlockHead* block) {
    platform::Unpoison(block, sizeof(arena::BlockHead) + block->size);
    platform::HeapFree(block);
}

}  // namespace

arena::BlockHead* arena::Take(size_t size) noexcept {
    KeptArena& kept = Kept();
    kept.lock.Lock();
    // The smallest kept block that holds size bytes without wasting more than a quarter of it.
    BlockHead** best = nullptr;
    for (BlockHead** at = &kept.head; *at; at = &(*at)->next) {
        const size_t have = (*at)->size;
        if (have >= size && have - size <= have / 4 && (!best || have < (*best)->size)) {
            best = at;
        }
    }
    BlockHead* block = nullptr;
    if (best) {
        block = *best;
        *best = block->next;
        kept.bytes -= block->size;
        platform::HeapNoteKept(-1);
    }
    kept.lock.Unlock();
    if (block) {
        platform::Unpoison(block + 1, block->size);
        return block;
    }
    if (size > SIZE_MAX - sizeof(BlockHead)) {
        return nullptr;
    }
    block = static_cast<BlockHead*>(platform::HeapAllocZeroed(sizeof(BlockHead) + size));
    if (block) {
        block->size = size;
    }
    return block;
}

void arena::Give(BlockHead* block) noexcept {
    KeptArena& kept = Kept();
    kept.lock.Lock();
    // The oldest blocks go first when this one would pass the bound.
    while (kept.head && kept.bytes + block->size > kKeptArenaBytes) {
        BlockHead** last = &kept.head;
        while ((*last)->next) {
            last = &(*last)->next;
        }
        BlockHead* oldest = *last;
        *last = nullptr;
        kept.bytes -= oldest->size;
        platform::HeapNoteKept(-1);
        FreeBlock(oldest);
    }
    const bool keep = block->size <= kKeptArenaBytes;
    if (keep) {
        platform::Poison(block + 1, block->size);
        block->next = kept.head;
        kept.head = block;
        kept.bytes += block->size;
        platform::HeapNoteKept(1);
    }
    kept.lock.Unlock();
    if (!keep) {
        FreeBlock(block);
    }
}

void ReleaseKeptBlocks() noexcept {
    KeptArena& kept = Kept();
    kept.lock.Lock();
    arena::BlockHead* block = kept.head;
    kept.head = nullptr;
    for (arena::BlockHead* at = block; at; at = at->next) {
        kept.bytes -= at->size;
        platform::HeapNoteKept(-1);
    }
    kept.lock.Unlock();
    while (block) {
        arena::BlockHead* next = block->next;
        FreeBlock(block);
        block = next;
    }
}

// ---- Xstring

static_assert(sizeof(Xstring) == 2 * sizeof(void*), "a string is a pointer and a length word");

Xstring::Xstring(const char* text) noexcept {
    if (text) {
        assign(text, std::strlen(text));
    }
}

Xstring::Xstring(const char* bytes, size_t length) noexcept {
    if (bytes || length == 0) {
        assign(bytes, length);
    } else {
        word_ = kBad;
    }
}

Xstring::Xstring(const Xstring& other) noexcept {
    if (other.bad()) {
        word_ = kBad;
    } else {
        assign(other.bytes_, other.length());
    }
}

Xstring::Xstring(Xstring&& other) noexcept : bytes_(other.bytes_), word_(other.word_) {
    other.bytes_ = nullptr;
    other.word_ = 0;
}

Xstring& Xstring::operator=(const Xstring& other) noexcept {
    if (this != &other) {
        Xstring copy(other);
        *this = static_cast<Xstring&&>(copy);
    }
    return *this;
}

Xstring& Xstring::operator=(Xstring&& other) noexcept {
    if (this != &other) {
        clear();
        bytes_ = other.bytes_;
        word_ = other.word_;
        other.bytes_ = nullptr;
        other.word_ = 0;
    }
    return *this;
}

Xstring& Xstring::operator=(const char* text) noexcept {
    Xstring copy(text);
    *this = static_cast<Xstring&&>(copy);
    return *this;
}

Xstring::~Xstring() { clear(); }

Xstring Xstring::Adopt(char* bytes, size_t length) noexcept {
    Xstring text;
    text.bytes_ = bytes;
    text.word_ = length;
    return text;
}

bool Xstring::equals(const char* bytes, size_t length) const noexcept {
    return length == this->length() && (length == 0 || std::memcmp(bytes_, bytes, length) == 0);
}

void Xstring::assign(const char* bytes, size_t length) noexcept {
    clear();
    if (length == 0) {
        return;
    }
    if (length > kMaxLength) {
        word_ = kBad;
        return;
    }
    // Zero-filled, so the byte after the text is the NUL that jis_str promises.
    auto* copy = static_cast<char*>(platform::HeapAllocZeroed(length + 1));
    if (!copy) {
        word_ = kBad;
        return;
    }
    std::memcpy(copy, bytes, length);
    bytes_ = copy;
    word_ = length;
}

void Xstring::clear() noexcept {
    if ((word_ & kBorrowed) == 0) {
        platform::HeapFree(bytes_);
    }
    bytes_ = nullptr;
    word_ = 0;
}

// ---- NodeList

NodeList::~NodeList() {
    if (capacity_ != 0) {
        platform::HeapFree(items_);
    }
}

bool NodeList::push(Node* node) noexcept {
    if (count_ >= capacity_) {
        if (count_ > UINT32_MAX / 2) {
            return false;
        }
        uint32_t grown = capacity_ == 0 ? 4 : capacity_ * 2;
        if (grown <= count_) {
            grown = count_ * 2;  // a list in the arena, full at its parsed length
        }
        const size_t bytes = sizeof(Node*) * static_cast<size_t>(grown);
        void* items = nullptr;
        if (capacity_ != 0) {
            items = platform::HeapResize(items_, bytes);
        } else {
            items = platform::HeapResize(nullptr, bytes);
            if (items && count_ != 0) {
                std::memcpy(items, items_, sizeof(Node*) * static_cast<size_t>(count_));
            }
        }
        if (!items) {
            return false;
        }
        items_ = static_cast<Node**>(items);
        capacity_ = grown;
    }
    items_[count_++] = node;
    return true;
}

// ---- Node

Node* Node::appendChild(Node* child) noexcept {
    if (!child || child->owner_ != owner_ || child->parent_ || child->type_ == DOCUMENT_NODE) {
        return nullptr;
    }
    if (type_ != ELEMENT_NODE && type_ != DOCUMENT_NODE) {
        return nullptr;
    }
    for (const Node* up = this; up; up = up->parent_) {
        if (up == child) {
            return nullptr;
        }
    }
    if (type_ == DOCUMENT_NODE) {
        if (child->type_ == TEXT_NODE) {
            return nullptr;
        }
        if (child->type_ == ELEMENT_NODE && owner_->getDocumentElement()) {
            return nullptr;
        }
    }
    if (child->type_ == PROCESSING_INSTRUCTION_NODE &&
        chars::IsXmlTarget(child->name_.jis_str(), child->name_.length()) &&
        (type_ != DOCUMENT_NODE || children_.getLength() != 0)) {
        return nullptr;  // the declaration is only ever the first thing of a text
    }
    const bool firstOwnList = inArena_ && children_.capacity_ == 0;
    if (!children_.push(child)) {
        return nullptr;
    }
    if (firstOwnList) {
        // The document frees this list; the arena node itself is freed with its block.
        nextOwned_ = owner_->spilledHead_;
        owner_->spilledHead_ = this;
    }
    child->parent_ = this;
    return child;
}

// ---- Document

Document::~Document() {
    Node* node = ownedHead_;
    while (node) {
        Node* next = node->nextOwned_;
        node->~Node();
        platform::HeapFree(node);
        node = next;
    }
    for (Node* spilled = spilledHead_; spilled; spilled = spilled->nextOwned_) {
        spilled->children_.~NodeList();
    }
    auto* block = static_cast<arena::BlockHead*>(arenaHead_);
    while (block) {
        arena::BlockHead* next = block->next;
        arena::Give(block);
        block = next;
    }
}

Node* Document::getDocumentElement() const noexcept {
    const NodeList& children = getChildNodes();
    for (uint32_t i = 0; i < children.getLength(); ++i) {
        if (children.item(i)->getNodeType() == ELEMENT_NODE) {
            return children.item(i);
        }
    }
    return nullptr;
}

// One block holds the node and the bytes of its name and value, each followed by its NUL; the node's
// strings refer to those bytes.
Node* Document::makeNode(NodeType type, const Xstring& name, const Xstring& value) noexcept {
    if (name.bad() || value.bad() || name.length() > Xstring::kMaxLength / 4 ||
        value.length() > Xstring::kMaxLength / 4) {
        return nullptr;
    }
    const size_t nameBytes = name.length() == 0 ? 0 : name.length() + 1;
    const size_t valueBytes = value.length() == 0 ? 0 : value.length() + 1;
    void* memory = platform::HeapAllocZeroed(sizeof(Node) + nameBytes + valueBytes);
    if (!memory) {
        return nullptr;
    }
    Node* node = new (memory) Node(type, this);
    char* bytes = static_cast<char*>(memory) + sizeof(Node);
    if (nameBytes != 0) {
        std::memcpy(bytes, name.jis_str(), name.length());  // the NUL after it is the zero fill
        node->name_.bytes_ = bytes;
        node->name_.word_ = name.length() | Xstring::kBorrowed;
    }
    if (valueBytes != 0) {
        std::memcpy(bytes + nameBytes, value.jis_str(), value.length());
        node->value_.bytes_ = bytes + nameBytes;
        node->value_.word_ = value.length() | Xstring::kBorrowed;
    }
    node->nextOwned_ = ownedHead_;
    ownedHead_ = node;
    return node;
}

Node* Document::createElement(const Xstring& name) noexcept {
    if (name.bad() || !chars::IsName(name.jis_str(), name.length())) {
        return nullptr;
    }
    return makeNode(ELEMENT_NODE, name, Xstring());
}

Node* Document::createTextNode(const Xstring& data) noexcept {
    if (data.bad()) {
        return nullptr;
    }
    return makeNode(TEXT_NODE, Xstring(), data);
}

Node* Document::createProcessingInstruction(const Xstring& target, const Xstring& data) noexcept {
    if (target.bad() || data.bad() || !chars::IsName(target.jis_str(), target.length())) {
        return nullptr;
    }
    const char* bytes = data.jis_str();
    const size_t length = data.length();
    if (length > 0 && chars::IsSpace(static_cast<unsigned char>(bytes[0]))) {
        return nullptr;
    }
    for (size_t i = 0; i + 1 < length; ++i) {
        if (bytes[i] == '?' && bytes[i + 1] == '>') {
            return nullptr;
        }
    }
    return makeNode(PROCESSING_INSTRUCTION_NODE, target, data);
}

// ---- DOMParser: creation and freeing (parse and write have files of their own)

Document* DOMParser::createDocument() noexcept {
    void* memory = platform::HeapAllocZeroed(sizeof(Document));
    if (!memory) {
        return nullptr;
    }
    return new (memory) Document();
}

void DOMParser::free(Document* document) noexcept {
    if (!document) {
        return;
    }
    document->~Document();
    platform::HeapFree(document);
}

}  // namespace qmx
