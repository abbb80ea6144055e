// The XML bridge: DOM documents to trees of tree nodes and XML nodes and back, and the parse and write of
// whole texts; the trees are read and built under ObjLock, the texts parsed and written without it. Names
// and texts reach the DOM whole, whatever their length; a leaf with an empty text and an element without
// children stay apart both ways, so every tree comes back as it went.
#include "plist/XmlBridge.h"

#include <cstring>
#include <string_view>

#include "plist/DataObject.h"
#include "plist/Lock.h"
#include "plist/StringObject.h"
#include "plist/TreeNode.h"
#include "plist/XmlNode.h"
#include "siblings/qmx/TextSink.h"
#include "siblings/qmx/qmx.h"

namespace {

constexpr char kInstructionTarget[] = "xml";
constexpr char kTreeInstructionData[] = "version=\"1.0\" encoding=\"UTF-8\"";
constexpr char kWrittenInstructionData[] = "version=\"1.0\"";
constexpr uint32_t kNodeVersion = 1;

// The container elements: they hold elements; every other element is a leaf holding at most one text.
constexpr const char* kContainerNames[] = {"xml", "plist", "dict", "array"};

bool IsContainerName(const qmx::Xstring& name) {
    for (const char* container : kContainerNames) {
        if (name.equals(container, std::strlen(container))) {
            return true;
        }
    }
    return false;
}

// Holds one reference and drops it at the end of the scope unless released to a caller.
class ObjRef {
public:
    explicit ObjRef(ObjHeader* obj = nullptr) : obj_(obj) {}
    ~ObjRef() { ObjRelease(obj_); }
    ObjRef(const ObjRef&) = delete;
    ObjRef& operator=(const ObjRef&) = delete;
    ObjHeader* get() const { return obj_; }
    void reset(ObjHeader* obj) {
        ObjRelease(obj_);
        obj_ = obj;
    }
    ObjHeader* release() {
        ObjHeader* obj = obj_;
        obj_ = nullptr;
        return obj;
    }

private:
    ObjHeader* obj_;
};

// The bytes of a string object as an Xstring; a null or non-string object gives an empty one. False when
// memory is exhausted. ObjLock is held.
bool ToXstring(const ObjHeader* string, qmx::Xstring* out) {
    const std::string_view text = StrTextUnlocked(string);
    if (text.empty()) {
        *out = qmx::Xstring();
        return true;
    }
    if (text.size() > INT32_MAX) {
        return false;
    }
    *out = qmx::Xstring(text.data(), text.size());
    return !out->bad();
}

ObjHeader* ToString(const qmx::Xstring& text) {
    if (text.length() > UINT32_MAX) {
        return nullptr;
    }
    return StrCreateWithBytes(ObjDefaultAllocator(), text.jis_str(), static_cast<uint32_t>(text.length()),
                              StrSystemEncoding(), false);
}

// A new tree node that takes over the reference to a new XML node, or null (the XML node freed) when it
// cannot be made or xml is null.
ObjHeader* TreeNodeHolding(ObjHeader* xml) {
    ObjHeader* tree = xml ? XmlTreeCreateAdopting(ObjDefaultAllocator(), xml) : nullptr;
    if (!tree) {
        ObjRelease(xml);
    }
    return tree;
}

// An XML node of the kind with (a copy of) the string in a new tree node; the caller owns it. Elements and
// texts share their tree node's block. Null when a node cannot be made.
ObjHeader* TreeNodeOf(uint32_t kind, const ObjHeader* string, const void* info) {
    if (kind == kXmlElement || kind == kXmlText || kind == kXmlSetterText) {
        return XmlTreeCreateJoined(ObjDefaultAllocator(), kind, const_cast<ObjHeader*>(string), false);
    }
    return TreeNodeHolding(XmlNodeCreate(ObjDefaultAllocator(), kind, string, info, kNodeVersion));
}

// Lets other threads at ObjLock now and then during a long conversion: every kYieldNodes nodes the lock is
// handed back and taken again. A caller that holds the lock itself keeps it all through.
class LockYield {
public:
    void Node() {
        if (++nodes_ % kYieldNodes == 0) {
            ObjLock().Unlock();
            ObjLock().Lock();
        }
    }

private:
    static constexpr uint32_t kYieldNodes = 4096;
    uint32_t nodes_ = 0;
};

// The element names met in one parse, each string made once and held by every element of that name.
class NameCache {
public:
    NameCache() = default;
    ~NameCache() {
        for (uint32_t i = 0; i < count_; ++i) {
            ObjRelease(names_[i]);
        }
    }
    NameCache(const NameCache&) = delete;
    NameCache& operator=(const NameCache&) = delete;

    // The string of the name, without a reference: the cache's, or one that *extra holds when the cache is
    // full. Null when memory is exhausted.
    ObjHeader* Get(const qmx::Xstring& name, ObjRef* extra) {
        const std::string_view bytes(name.jis_str(), name.length());
        for (uint32_t i = 0; i < count_; ++i) {
            if (texts_[i] == bytes) {
                return names_[i];
            }
        }
        ObjHeader* made = ToString(name);
        if (made && count_ < kNames) {
            texts_[count_] = StrTextUnlocked(made);
            names_[count_++] = made;
        } else if (made) {
            extra->reset(made);
        }
        return made;
    }

private:
    static constexpr uint32_t kNames = 32;
    ObjHeader* names_[kNames] = {};
    std::string_view texts_[kNames];  // the bytes of each name, valid while the cache holds it
    uint32_t count_ = 0;
};

// A tree node joined with a new XML node of the kind (element or text) that shares string; the caller
// owns it.
ObjHeader* SharingTreeNodeOf(uint32_t kind, ObjHeader* string) {
    return XmlTreeCreateJoined(ObjDefaultAllocator(), kind, string, true);
}

// The texts met in one parse by their bytes, so that a text that comes back (the keys and creators every
// item of a ticket repeats) is made once and held by every text node of those bytes: strings never change,
// so a shared one serves as well as one each. A table of the last text seen per hash slot.
class TextCache {
public:
    TextCache() = default;
    ~TextCache() {
        for (ObjHeader* text : texts_) {
            ObjRelease(text);
        }
    }
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The string of the text, without a reference: the cache's (which keeps it until the end of the parse
    // or until another text takes its slot). Null when memory is exhausted.
    ObjHeader* Get(const qmx::Xstring& text, ObjRef* extra) {
        const std::string_view bytes(text.jis_str(), text.length());
        ObjHeader*& slot = texts_[SlotOf(bytes)];
        if (slot && StrTextUnlocked(slot) == bytes) {
            return slot;
        }
        ObjHeader* made = ToString(text);
        if (!made) {
            return nullptr;
        }
        extra->reset(slot);  // the text it replaces lives on in the nodes that hold it
        slot = made;
        return made;
    }

private:
    static constexpr size_t kSlots = 128;
    // A hash of the length and the first and last eight bytes, which tell apart the texts of a ticket.
    static size_t SlotOf(std::string_view bytes) {
        uint64_t head = 0;
        uint64_t tail = 0;
        const size_t part = bytes.size() < sizeof head ? bytes.size() : sizeof head;
        if (part > 0) {
            std::memcpy(&head, bytes.data(), part);
            std::memcpy(&tail, bytes.data() + bytes.size() - part, part);
        }
        constexpr uint64_t kMix = 0x9E3779B97F4A7C15u;
        uint64_t hash = (bytes.size() * kMix) ^ head;
        hash = (hash * kMix) ^ tail;
        hash *= kMix;
        return static_cast<size_t>(hash >> 57) % kSlots;
    }
    ObjHeader* texts_[kSlots] = {};
};

struct ParseState {
    NameCache names;
    TextCache texts;
    LockYield yield;
};

bool FromDomNode(const qmx::Node* node, ObjHeader* parent, uint32_t depth, ParseState& state) {
    if (node && node->getNodeType() == qmx::DOCUMENT_NODE) {
        node = static_cast<const qmx::Document*>(node)->getDocumentElement();
    }
    if (!node || node->getNodeType() != qmx::ELEMENT_NODE) {
        return true;  // nothing to add
    }
    if (depth > qmx::kMaxDepth) {
        return false;
    }
    state.yield.Node();
    ObjRef extraName;
    ObjHeader* name = state.names.Get(node->getNodeName(), &extraName);
    if (!name) {
        return false;
    }
    // Built detached and appended whole, so a failure half-way leaves the parent as it was.
    ObjRef element(SharingTreeNodeOf(kXmlElement, name));
    if (!element.get()) {
        return false;
    }
    const qmx::NodeList& children = node->getChildNodes();
    const qmx::Node* first = children.item(0);
    if (first && first->getNodeType() == qmx::TEXT_NODE) {
        ObjRef replaced;
        ObjHeader* text = state.texts.Get(first->getNodeValue(), &replaced);
        ObjRef textNode(text ? SharingTreeNodeOf(kXmlText, text) : nullptr);
        return textNode.get() && TreeAppendChild(element.get(), textNode.get()) &&
               TreeAppendChild(parent, element.get());
    }
    for (uint32_t i = 0; i < children.getLength(); ++i) {
        if (!FromDomNode(children.item(i), element.get(), depth + 1, state)) {
            return false;
        }
    }
    return TreeAppendChild(parent, element.get());
}

// The element names met in one write, each made into an Xstring once.
class XnameCache {
public:
    // The Xstring of the string's bytes: the cache's, or *extra when the cache is full. Null when memory is
    // exhausted. ObjLock is held.
    const qmx::Xstring* Get(const ObjHeader* string, qmx::Xstring* extra) {
        const std::string_view bytes = StrTextUnlocked(string);
        for (uint32_t i = 0; i < count_; ++i) {
            if (std::string_view(names_[i].jis_str(), names_[i].length()) == bytes) {
                return &names_[i];
            }
        }
        qmx::Xstring* slot = count_ < kNames ? &names_[count_] : extra;
        if (!ToXstring(string, slot)) {
            return nullptr;
        }
        count_ += slot == extra ? 0 : 1;
        return slot;
    }

private:
    static constexpr uint32_t kNames = 32;
    qmx::Xstring names_[kNames];
    uint32_t count_ = 0;
};

struct WriteState {
    XnameCache names;
    LockYield yield;
};

bool ToDom(const ObjHeader* tree, qmx::Document* document, qmx::Node* domParent, uint32_t depth,
           WriteState& state) {
    if (depth > qmx::kMaxDepth) {
        return false;
    }
    for (ObjHeader* child = TreeFirstChildUnlocked(tree); child; child = TreeNextSiblingUnlocked(child)) {
        state.yield.Node();
        TreeCountVisits(1);
        const ObjHeader* xml = XmlTreeGetNodeUnlocked(child);
        const uint32_t kind = XmlNodeGetKindUnlocked(xml);
        const ObjHeader* string = XmlNodeGetStringUnlocked(xml);
        qmx::Xstring own;
        const qmx::Xstring* cached = nullptr;
        if (kind == kXmlProcessingInstruction || kind == kXmlText || kind == kXmlSetterText) {
            if (!ToXstring(string, &own)) {
                return false;
            }
        } else if (!(cached = state.names.Get(string, &own))) {
            return false;
        }
        const qmx::Xstring& name = cached ? *cached : own;
        if (kind == kXmlProcessingInstruction) {
            qmx::Node* instruction =
                document->createProcessingInstruction(name, qmx::Xstring(kWrittenInstructionData));
            if (!instruction || !document->appendChild(instruction)) {
                return false;
            }
            continue;
        }
        if (kind == kXmlText || kind == kXmlSetterText) {
            qmx::Node* text = document->createTextNode(name);
            if (!text || !domParent->appendChild(text)) {
                return false;
            }
            continue;
        }
        qmx::Node* element = document->createElement(name);
        if (!element || !domParent->appendChild(element)) {
            return false;
        }
        if (IsContainerName(name)) {
            if (!ToDom(child, document, element, depth + 1, state)) {
                return false;
            }
            continue;
        }
        // A leaf: the text of its first child, an empty one included; no child stays no child.
        ObjHeader* first = TreeFirstChildUnlocked(child);
        if (!first) {
            continue;
        }
        qmx::Xstring value;
        if (!ToXstring(XmlNodeGetStringUnlocked(XmlTreeGetNodeUnlocked(first)), &value)) {
            return false;
        }
        qmx::Node* text = document->createTextNode(value);
        if (!text || !element->appendChild(text)) {
            return false;
        }
    }
    return true;
}

// The text straight from the tree: the bytes the DOM writer gives for the DOM that ToDom would make, without
// making that DOM. It takes the shapes the system's trees have (an optional instruction first, then one
// element; containers of elements and texts; leaves); any other shape (an instruction or a text where the
// DOM would refuse or move it, a name the DOM refuses, deep nesting, huge strings) is kOther, and the
// write then goes through the DOM, which gives such trees their result.
enum class DirectResult { kWritten, kFailed, kOther };

// Nesting past this goes through the DOM, whose walks decide exactly where the cap lies.
constexpr uint32_t kDirectMaxDepth = qmx::kMaxDepth - 8;

// An element name the direct forms take at this depth; the DOM decides about any other.
bool IsDirectElement(std::string_view name, uint32_t depth) {
    return depth <= kDirectMaxDepth && name.size() <= INT32_MAX && qmx::text::IsNodeName(name.data(), name.size());
}

bool IsContainerBytes(std::string_view name) {
    for (const char* container : kContainerNames) {
        if (name == container) {
            return true;
        }
    }
    return false;
}

struct DirectState {
    qmx::text::Sink& sink;
    LockYield yield;
};

DirectResult WriteDirect(const ObjHeader* tree, uint32_t depth, DirectState& state) {
    qmx::text::Sink& sink = state.sink;
    const bool top = depth == 1;
    bool elementWritten = false;
    bool first = true;
    for (ObjHeader* child = TreeFirstChildUnlocked(tree); child; child = TreeNextSiblingUnlocked(child)) {
        state.yield.Node();
        TreeCountVisits(1);
        const ObjHeader* xml = XmlTreeGetNodeUnlocked(child);
        const uint32_t kind = XmlNodeGetKindUnlocked(xml);
        const std::string_view name = StrTextUnlocked(XmlNodeGetStringUnlocked(xml));
        const bool wasFirst = first;
        first = false;
        if (name.size() > INT32_MAX) {
            return DirectResult::kOther;
        }
        if (kind == kXmlProcessingInstruction) {
            if (!top || !wasFirst || !qmx::text::IsNodeName(name.data(), name.size())) {
                return DirectResult::kOther;
            }
            sink.PutTag("<?", 2, name.data(), name.size(), " ", 1);
            sink.Put(kWrittenInstructionData, sizeof kWrittenInstructionData - 1);
            sink.Put("?>", 2);
            continue;
        }
        if (kind == kXmlText || kind == kXmlSetterText) {
            if (top) {
                return DirectResult::kOther;
            }
            sink.PutEscapedText(name.data(), name.size());
            continue;
        }
        if ((top && elementWritten) || !IsDirectElement(name, depth)) {
            return DirectResult::kOther;
        }
        elementWritten = true;
        ObjHeader* firstChild = TreeFirstChildUnlocked(child);
        if (!firstChild) {
            sink.PutTag("<", 1, name.data(), name.size(), "/>", 2);
            continue;
        }
        sink.PutTag("<", 1, name.data(), name.size(), ">", 1);
        if (IsContainerBytes(name)) {
            const DirectResult inner = WriteDirect(child, depth + 1, state);
            if (inner != DirectResult::kWritten) {
                return inner;
            }
        } else {
            // A leaf: the text of its first child, an empty one included.
            const std::string_view text = StrTextUnlocked(XmlNodeGetStringUnlocked(XmlTreeGetNodeUnlocked(firstChild)));
            if (text.size() > INT32_MAX) {
                return DirectResult::kOther;
            }
            sink.PutEscapedText(text.data(), text.size());
        }
        sink.PutTag("</", 2, name.data(), name.size(), ">", 1);
    }
    return sink.Failed() ? DirectResult::kFailed : DirectResult::kWritten;
}

// The copy straight from a tree: the tree that parsing its text would give, made without the text, for
// the shapes whose way through the text is plain: an optional "xml" instruction, then one element; below
// it containers of elements only, and leaves. The copy shares the tree's strings (strings never change);
// its elements are elements and its texts kind 6, as a parse makes them. Any other shape is kOther and is
// copied through the text, which gives such trees their result.
struct CopyState {
    LockYield yield;
    bool failed = false;  // a node of the copy could not be made
};

bool IsElementKind(uint32_t kind) {
    return kind != kXmlProcessingInstruction && kind != kXmlText && kind != kXmlSetterText;
}

// Copies the element below parent, while no node of the copy has failed; false when it is of another
// shape. After a failure the walk goes on making nothing, so that a tree of another shape still goes
// through the text and only a tree that could be copied straight reports the exhausted memory.
bool CopyElement(const ObjHeader* source, ObjHeader* parent, uint32_t depth, CopyState& state) {
    state.yield.Node();
    TreeCountVisits(1);
    const ObjHeader* xml = XmlTreeGetNodeUnlocked(source);
    ObjHeader* name = XmlNodeGetStringUnlocked(xml);
    const std::string_view bytes = StrTextUnlocked(name);
    if (!IsElementKind(XmlNodeGetKindUnlocked(xml)) || !IsDirectElement(bytes, depth)) {
        return false;
    }
    ObjRef element(state.failed ? nullptr : SharingTreeNodeOf(kXmlElement, name));
    state.failed = state.failed || !element.get();
    ObjHeader* first = TreeFirstChildUnlocked(source);
    if (first && IsContainerBytes(bytes)) {
        for (ObjHeader* child = first; child; child = TreeNextSiblingUnlocked(child)) {
            if (!CopyElement(child, element.get(), depth + 1, state)) {
                return false;
            }
        }
    } else if (first) {
        // A leaf: the text of its first child, an empty one included, whatever that child is.
        ObjHeader* text = XmlNodeGetStringUnlocked(XmlTreeGetNodeUnlocked(first));
        if (StrTextUnlocked(text).size() > INT32_MAX) {
            return false;
        }
        if (!state.failed) {
            ObjRef empty;
            if (!text) {
                empty.reset(StrCreateWithBytes(ObjDefaultAllocator(), "", 0, StrSystemEncoding(), false));
                text = empty.get();
            }
            ObjRef textNode(text ? SharingTreeNodeOf(kXmlText, text) : nullptr);
            state.failed = !textNode.get() || !TreeAppendChild(element.get(), textNode.get());
        }
    }
    state.failed = state.failed || !TreeAppendChild(parent, element.get());
    return true;
}

// The bytes of a sink in a new data object; null when there are none or memory is exhausted.
ObjHeader* DataOfText(ObjAllocator allocator, const char* text, size_t length) {
    if (length == 0 || length > UINT32_MAX) {
        return nullptr;
    }
    ObjRef data(DataCreateMutable(allocator, static_cast<uint32_t>(length)));
    uint8_t* bytes = DataGetMutableBytePtr(data.get());
    if (!bytes) {
        return nullptr;
    }
    std::memcpy(bytes, text, length);
    return data.release();
}

// A data object that takes over the sink's block; null when the text is empty or memory is exhausted (the
// sink then frees the block).
ObjHeader* DataOfSink(ObjAllocator allocator, qmx::text::Sink& sink) {
    const size_t length = sink.Size();
    const size_t capacity = sink.Capacity();
    if (length == 0 || capacity > UINT32_MAX) {
        return nullptr;
    }
    auto* bytes = reinterpret_cast<uint8_t*>(const_cast<char*>(sink.Bytes()));
    ObjHeader* data = DataCreateAdopting(allocator, bytes, static_cast<uint32_t>(length), static_cast<uint32_t>(capacity));
    if (data) {
        sink.Detach();  // the object owns the block now
    }
    return data;
}

// Frees a DOM document at the end of a scope.
class DocumentHolder {
public:
    DocumentHolder(qmx::DOMParser& parser, qmx::Document* document) : parser_(parser), document_(document) {}
    ~DocumentHolder() { parser_.free(document_); }
    DocumentHolder(const DocumentHolder&) = delete;
    DocumentHolder& operator=(const DocumentHolder&) = delete;
    qmx::Document* get() const { return document_; }

private:
    qmx::DOMParser& parser_;
    qmx::Document* document_;
};

}  // namespace

ObjHeader* PlistParseData(ObjAllocator, const ObjHeader* data, const ObjHeader*, uint32_t, uint32_t) {
    const char* bytes = nullptr;
    uint32_t length = 0;
    {
        ScopedLock guard(&ObjLock());
        if (ObjGetTypeIdUnlocked(data) != kObjTypeData) {
            return nullptr;
        }
        bytes = reinterpret_cast<const char*>(DataGetBytePtr(data));
        length = DataGetLength(data);
    }
    // The text is the caller's and the DOM is this call's own: the parse needs no object lock.
    qmx::DOMParser parser;
    DocumentHolder document(parser, parser.parse(bytes, length));
    if (!document.get()) {
        return nullptr;
    }
    ObjRef tree(XmlDocumentTreeCreate());
    // A tree without its instruction would be a shortened tree: the parse fails instead.
    if (!tree.get() || TreeGetChildCount(tree.get()) != 1 || !XmlTreeFromDomNode(document.get(), tree.get())) {
        return nullptr;
    }
    return tree.release();
}

ObjHeader* PlistCreateXmlData(ObjAllocator allocator, const ObjHeader* tree) {
    // The tree is read under ObjLock (XmlTreeToDom); the DOM and the new data object belong to this call
    // alone, so the text is written without the lock.
    return PlistCreateXmlDataUnlocked(allocator, tree);
}

ObjHeader* PlistCreateXmlDataUnlocked(ObjAllocator allocator, const ObjHeader* tree) {
    {
        qmx::text::Sink sink(qmx::text::Sink::Mode::kGrowing, nullptr, 0);
        DirectResult result = DirectResult::kOther;
        {
            ScopedLock guard(&ObjLock());
            DirectState state{sink, {}};
            result = WriteDirect(tree, 1, state);
        }
        if (result == DirectResult::kFailed) {
            return nullptr;
        }
        if (result == DirectResult::kWritten) {
            return DataOfSink(allocator, sink);
        }
    }
    return PlistCreateXmlDataThroughDom(allocator, tree);
}

ObjHeader* PlistCreateXmlDataThroughDom(ObjAllocator allocator, const ObjHeader* tree) {
    qmx::DOMParser parser;
    DocumentHolder document(parser, parser.createDocument());
    if (!document.get() || !XmlTreeToDom(tree, document.get(), document.get())) {
        return nullptr;
    }
    // One walk of the DOM into a text of its own, then its bytes into the data object.
    qmx::Xstring text;
    if (!parser.writeText(document.get(), &text)) {
        return nullptr;
    }
    return DataOfText(allocator, text.jis_str(), text.length());
}

PlistCopyResult PlistCopyTree(const ObjHeader* tree, ObjHeader** copy) {
    ScopedLock guard(&ObjLock());
    *copy = nullptr;
    const ObjHeader* child = TreeFirstChildUnlocked(tree);
    const ObjHeader* xml = XmlTreeGetNodeUnlocked(child);
    if (child && XmlNodeGetKindUnlocked(xml) == kXmlProcessingInstruction) {
        if (StrTextUnlocked(XmlNodeGetStringUnlocked(xml)) != kInstructionTarget) {
            return PlistCopyResult::kOther;  // another target reads back as another kind of instruction
        }
        child = TreeNextSiblingUnlocked(child);
    }
    // One element and nothing after it; a tree without one has no text that parses.
    if (!child || !IsElementKind(XmlNodeGetKindUnlocked(XmlTreeGetNodeUnlocked(child))) ||
        TreeNextSiblingUnlocked(child)) {
        return PlistCopyResult::kOther;
    }
    ObjRef made(XmlDocumentTreeCreate());
    CopyState state;
    state.failed = !made.get() || TreeChildCountUnlocked(made.get()) != 1;
    if (!CopyElement(child, made.get(), 1, state)) {
        return PlistCopyResult::kOther;
    }
    if (state.failed) {
        return PlistCopyResult::kFailed;
    }
    *copy = made.release();
    return PlistCopyResult::kCopied;
}

ObjHeader* XmlDocumentTreeCreate() {
    ScopedLock guard(&ObjLock());
    const XmlDocumentInfo documentInfo{nullptr, kXmlDocumentEncoding};
    ObjRef tree(TreeNodeOf(kXmlDocument, nullptr, &documentInfo));
    if (!tree.get()) {
        return nullptr;
    }
    ObjRef target(StrCreateWithCString(ObjDefaultAllocator(), kInstructionTarget, StrSystemEncoding()));
    ObjRef data(StrCreateWithCString(ObjDefaultAllocator(), kTreeInstructionData, StrSystemEncoding()));
    if (target.get() && data.get()) {
        const XmlInstructionInfo instructionInfo{data.get()};
        ObjRef instruction(TreeNodeOf(kXmlProcessingInstruction, target.get(), &instructionInfo));
        TreeAppendChild(tree.get(), instruction.get());
    }
    return tree.release();
}

bool XmlTreeFromDomNode(const qmx::Node* domNode, ObjHeader* parent) {
    ScopedLock guard(&ObjLock());
    ParseState state;
    return FromDomNode(domNode, parent, 1, state);
}

bool XmlTreeAppendElement(ObjHeader* parent, ObjHeader** element, const ObjHeader* name, const ObjHeader* text,
                          uint32_t textKind) {
    ScopedLock guard(&ObjLock());
    if (element) {
        *element = nullptr;
    }
    ObjRef made(TreeNodeOf(kXmlElement, name, nullptr));
    if (!made.get()) {
        return false;
    }
    if (ObjGetTypeIdUnlocked(text) == kObjTypeString) {
        ObjRef textNode(TreeNodeOf(textKind == 0 ? kXmlText : textKind, text, nullptr));
        if (!textNode.get() || !TreeAppendChild(made.get(), textNode.get())) {
            return false;
        }
    }
    if (parent && !TreeAppendChild(parent, made.get())) {
        return false;
    }
    if (element) {
        *element = made.release();
    }
    return true;
}

bool XmlTreeToDom(const ObjHeader* tree, qmx::Document* document, qmx::Node* domParent) {
    if (!document || !domParent) {
        return false;
    }
    ScopedLock guard(&ObjLock());
    WriteState state;
    return ToDom(tree, document, domParent, 1, state);
}
