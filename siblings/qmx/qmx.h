// The XML DOM the ticket bridge reads and writes tickets with: documents of element, text and
// processing-instruction nodes, a parser of texts of explicit length, a two-step writer (size, then text)
// and a one-pass writer into a text of its own. Text bytes pass through unchanged (8-bit device text
// included); nothing throws across this interface.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qmx {

// The deepest element nesting that parse accepts and write writes; the document element is at depth 1.
// It keeps every recursive walk over a parsed tree far inside the smallest thread stack in use.
constexpr uint32_t kMaxDepth = 256;

// A byte string, always followed by a NUL in memory (jis_str), and able to hold NUL bytes itself.
// Bytes are kept as given: Shift-JIS or any other 8-bit text. A string made by the caller owns its bytes;
// the names and values of nodes lie in memory of their document, and a copy of one owns its own. A copy
// whose memory could not be had is "bad": empty, and refused by every node creator.
class Xstring {
public:
    Xstring() noexcept = default;
    explicit Xstring(const char* text) noexcept;  // up to the NUL; null gives an empty string
    Xstring(const char* bytes, size_t length) noexcept;
    Xstring(const Xstring& other) noexcept;
    Xstring(Xstring&& other) noexcept;
    Xstring& operator=(const Xstring& other) noexcept;
    Xstring& operator=(Xstring&& other) noexcept;
    Xstring& operator=(const char* text) noexcept;
    ~Xstring();

    // The bytes, NUL-terminated; never null ("" when empty or bad).
    const char* jis_str() const noexcept { return bytes_ ? bytes_ : ""; }
    size_t length() const noexcept { return word_ & kMaxLength; }
    bool bad() const noexcept { return (word_ & kBad) != 0; }
    bool equals(const char* bytes, size_t length) const noexcept;

private:
    friend class Document;
    friend class DomBuilder;
    friend class DOMParser;
    // A string that takes over a run-time heap block holding length bytes and a NUL after them.
    static Xstring Adopt(char* bytes, size_t length) noexcept;
    void assign(const char* bytes, size_t length) noexcept;
    void clear() noexcept;

    // The length word: the length in the low bits, the two flags in the top ones, so that a string is
    // two words long and is set with two plain stores.
    static constexpr size_t kBad = size_t{1} << (sizeof(size_t) * 8 - 1);       // a copy failed
    static constexpr size_t kBorrowed = size_t{1} << (sizeof(size_t) * 8 - 2);  // bytes not owned
    static constexpr size_t kMaxLength = kBorrowed - 1;

    char* bytes_ = nullptr;
    size_t word_ = 0;
};

// Node types, numbered as in the W3C DOM.
enum NodeType : uint16_t {
    ELEMENT_NODE = 1,
    TEXT_NODE = 3,
    PROCESSING_INSTRUCTION_NODE = 7,
    DOCUMENT_NODE = 9,
};

class Node;
class Document;
class DOMParser;
class DomBuilder;

// The children of a node, in order. Valid as long as the document.
class NodeList {
public:
    uint32_t getLength() const noexcept { return count_; }
    // The child at the index; null when the index is not below the length.
    Node* item(uint32_t index) const noexcept { return index < count_ ? items_[index] : nullptr; }

private:
    friend class Node;
    friend class Document;
    friend class DomBuilder;
    NodeList() = default;
    ~NodeList();
    NodeList(const NodeList&) = delete;
    NodeList& operator=(const NodeList&) = delete;
    bool push(Node* node) noexcept;

    // A capacity of 0 with items means the array lies in the document's parse arena and is not freed here;
    // the first append to such a list moves it to a block of its own.
    Node** items_ = nullptr;
    uint32_t count_ = 0;
    uint32_t capacity_ = 0;
};

// A node of a document. Every node belongs to the document that made it and lives until that document
// is freed; callers hold plain pointers and never free nodes themselves.
class Node {
public:
    NodeType getNodeType() const noexcept { return type_; }
    // The element name or the processing-instruction target; empty for text and document nodes.
    const Xstring& getNodeName() const noexcept { return name_; }
    // The text of a text node or the data of a processing instruction; empty for the others.
    const Xstring& getNodeValue() const noexcept { return value_; }
    const NodeList& getChildNodes() const noexcept { return children_; }
    Node* getParentNode() const noexcept { return parent_; }
    Document* getOwnerDocument() const noexcept { return owner_; }

    // Appends a node of the same document that has no parent yet and returns it. Null, with nothing
    // changed, when the child is refused: null, of another document, already placed, a document, this
    // node or one of its ancestors; when this node is a text or processing instruction; when a document
    // would get a text or a second element; when an "xml" declaration would not be the document's first
    // child; or when memory is exhausted.
    Node* appendChild(Node* child) noexcept;

protected:
    Node(NodeType type, Document* owner) noexcept : type_(type), owner_(owner) {}
    ~Node() = default;

private:
    friend class Document;
    friend class DOMParser;
    friend class DomBuilder;

    NodeType type_;
    bool inArena_ = false;  // made by the parser in the document's arena: not freed one by one
    Document* owner_;
    Node* parent_ = nullptr;
    // Nodes made one by one: the document's list of them. Arena nodes: the list of those whose children
    // moved to a block of their own, which the document frees.
    Node* nextOwned_ = nullptr;
    Xstring name_;
    Xstring value_;
    NodeList children_;
};

// A document: the owner of its nodes. It holds processing instructions and at most one element, the
// document element. Made by DOMParser::parse or DOMParser::createDocument, freed by DOMParser::free.
class Document : public Node {
public:
    // The element child of the document; null when it has none yet.
    Node* getDocumentElement() const noexcept;
    // New nodes of this document, not yet placed. Null for a bad or invalid string or when memory is
    // exhausted. An element name or target is at least one byte and holds no white space, control byte
    // or any of < > / = & " ' ? !. Processing-instruction data must not contain "?>" nor start with
    // white space.
    Node* createElement(const Xstring& name) noexcept;
    Node* createTextNode(const Xstring& data) noexcept;
    Node* createProcessingInstruction(const Xstring& target, const Xstring& data) noexcept;

private:
    friend class DOMParser;
    friend class DomBuilder;
    friend class Node;
    Document() noexcept : Node(DOCUMENT_NODE, this) {}
    ~Document();
    Node* makeNode(NodeType type, const Xstring& name, const Xstring& value) noexcept;

    Node* ownedHead_ = nullptr;
    Node* spilledHead_ = nullptr;  // arena nodes whose child lists moved to blocks of their own
    void* arenaHead_ = nullptr;    // the parse's blocks (text store, nodes and child lists), newest first
};

// Parses, creates, writes and frees documents. It keeps no state between calls.
class DOMParser {
public:
    // Parses length bytes of XML text (no terminator needed). Returns a new document, or null when the text
    // is not well-formed, uses what this DOM refuses (DOCTYPE and other declarations, attributes,
    // references above 0xFF, unknown entities), nests deeper than kMaxDepth, or memory is exhausted.
    // Text keeps its bytes as they are; white-space texts are kept; an element written with a start and
    // an end tag and nothing between them gets one empty text child, one written as "<x/>" gets none.
    Document* parse(const char* text, size_t length) noexcept;
    // A new empty document; null when memory is exhausted.
    Document* createDocument() noexcept;
    // Writes the document as XML text, without white space between nodes and without a terminator.
    // With a null buffer it stores the size the text needs in *length; with a buffer it writes the text
    // when *length is at least that size and stores the size written. False for a null document or
    // length, nesting deeper than kMaxDepth, or a buffer too small.
    bool write(const Document* document, char* buffer, size_t* length) noexcept;
    // Writes the same text in one walk into a text of its own, grown as it is written, and stores it in
    // *text (which owns it, with the NUL every Xstring has after its bytes). False, with *text left as it
    // was, for a null document or text, nesting deeper than kMaxDepth, or memory exhausted.
    bool writeText(const Document* document, Xstring* text) noexcept;
    // Frees a document with every node it made; null is ignored.
    void free(Document* document) noexcept;
};

// Gives back to the heap the arena blocks kept for later parses (at the last stop of the library).
void ReleaseKeptBlocks() noexcept;

}  // namespace qmx
