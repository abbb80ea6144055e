// Job tickets as a whole: creation with the header pairs, disposal, the copy through XML text, the header
// readers and the merge of one ticket into another.
#include "plist/Ticket.h"

#include <functional>
#include <new>
#include <string_view>
#include <unordered_map>

#include "platform/heap.h"
#include "plist/ArrayObject.h"
#include "plist/DictObject.h"
#include "plist/Lock.h"
#include "plist/StringObject.h"
#include "plist/TicketItem.h"
#include "plist/TicketValues.h"
#include "plist/TreeNode.h"
#include "plist/XmlBridge.h"
#include "plist/XmlNode.h"

namespace {

constexpr uint32_t kXmlNodeVersion = 1;
constexpr char kInstructionTarget[] = "xml";
constexpr char kInstructionData[] = "version=\"1.0\" encoding=\"UTF-8\"";
// Header pairs that a merge leaves as the destination has them.
constexpr std::string_view kHeaderKeys[] = {kTicketApiVersionKey, kTicketPrivateLockKey, kTicketTypeKey};

bool IsTree(const ObjHeader* obj) { return ObjGetTypeId(obj) == kObjTypeTree; }

// Appends a "key" element with a fixed key text and, when text is given, a "string" element holding it.
bool AppendHeaderPair(ObjHeader* parent, const char* key, const ObjHeader* text) {
    ObjHeader* keyText = ObjConstString(key);
    return keyText && TreeAppendElement(parent, nullptr, ObjConstString("key"), keyText, kXmlText) &&
           (!text || TreeAppendElement(parent, nullptr, ObjConstString("string"), text, kXmlText));
}

bool AppendFixedPair(ObjHeader* parent, const char* key, const char* text) {
    ObjHeader* value = ObjConstString(text);
    return value && AppendHeaderPair(parent, key, value);
}

// The document node's tree with the processing instruction, "plist", its "dict" and the header pairs.
TicketStatus BuildTicketTree(ObjAllocator allocator, const ObjHeader* type, ObjHeader** root) {
    const XmlDocumentInfo documentInfo{nullptr, kXmlDocumentEncoding};
    ObjHeader* document = XmlNodeCreate(allocator, kXmlDocument, nullptr, &documentInfo, kXmlNodeVersion);
    if (!document) {
        return kTicketOutOfMemory;
    }
    ObjHeader* tree = XmlTreeCreateWithNode(allocator, document);
    ObjRelease(document);  // the tree node holds it
    if (!tree) {
        return kTicketNodeNotBuildable;
    }
    const XmlInstructionInfo instructionInfo{ObjConstString(kInstructionData)};
    ObjHeader* target = ObjConstString(kInstructionTarget);
    ObjHeader* instruction = instructionInfo.data && target
                                 ? XmlNodeCreate(allocator, kXmlProcessingInstruction, target, &instructionInfo,
                                                 kXmlNodeVersion)
                                 : nullptr;
    ObjHeader* instructionTree = instruction ? XmlTreeCreateWithNode(allocator, instruction) : nullptr;
    ObjRelease(instruction);
    const bool linked = instructionTree && TreeAppendChild(tree, instructionTree);
    ObjRelease(instructionTree);

    ObjHeader* plist = nullptr;
    ObjHeader* dict = nullptr;
    const bool complete = linked && TreeAppendElement(tree, &plist, ObjConstString("plist"), nullptr, 0) &&
                          TreeAppendElement(plist, &dict, ObjConstString("dict"), nullptr, 0) &&
                          AppendFixedPair(dict, kTicketApiVersionKey, kTicketApiVersion) &&
                          AppendFixedPair(dict, kTicketPrivateLockKey, kTicketPrivateLock) &&
                          AppendHeaderPair(dict, kTicketTypeKey, type);
    if (!complete) {
        ObjRelease(tree);
        return kTicketOutOfMemory;
    }
    *root = tree;
    return kTicketOk;
}

bool IsHeaderKey(const ObjHeader* text) {
    for (std::string_view key : kHeaderKeys) {
        if (TreeText(key).Matches(text)) {
            return true;
        }
    }
    return false;
}

// Writes the source entry's item of key into destination: in place of the items of destEntry when it is
// an entry, else as a new entry.
TicketStatus MergeEntry(ObjHeader* destination, ObjHeader* destEntry, ObjHeader* sourceEntry, const ObjHeader* key) {
    ObjHeader* value = nullptr;
    ObjHeader* client = nullptr;
    ObjHeader* typeName = nullptr;
    uint32_t kind = kXmlText;
    const TicketStatus read = TicketReadItemValue(sourceEntry, key, &value, &client, &typeName, &kind);
    if (read != kTicketOk) {
        return read == kTicketKeyNotFound ? kTicketOk : read;  // an entry without a readable item adds nothing
    }
    ObjHeader* entry = TreeIsItemEntry(destEntry) ? destEntry : nullptr;
    const bool isArray = ObjGetTypeId(value) == ArrayTypeId();
    if (!isArray && ObjGetTypeId(value) != DictTypeId()) {
        return TicketPutItem(destination, entry, client, key, typeName, value, 0, kind, nullptr);
    }
    ObjHeader* containerName = ObjConstString(isArray ? "array" : "dict");
    ObjHeader* element = nullptr;
    TicketStatus status = containerName ? TicketPutItem(destination, entry, client, key, containerName, nullptr, 0,
                                                        0, &element)
                                        : kTicketOutOfMemory;
    if (status == kTicketOk) {
        status = isArray ? ArrayWriteElements(element, value) : DictWriteElements(element, value);
    }
    TicketReleaseItemValue(value);
    return status;
}

TicketStatus Merge(ObjHeader* destination, ObjHeader* source, bool byScan);

// Merges a value that is not an entry (a nested "dict") into the destination's value of the key, or into a
// new "dict" appended under the key.
TicketStatus MergeNested(ObjHeader* destination, ObjHeader* destValue, ObjHeader* sourceValue, ObjHeader* key,
                         bool byScan) {
    if (destValue) {
        TreeRemoveAllChildren(destValue);
        return Merge(destValue, sourceValue, byScan);
    }
    ObjHeader* dict = nullptr;
    if (!TreeAppendElement(nullptr, &dict, ObjConstString("dict"), nullptr, 0)) {
        return kTicketOutOfMemory;
    }
    TicketStatus status = Merge(dict, sourceValue, byScan);
    if (status == kTicketOk && !TreeAppendElement(destination, nullptr, ObjConstString("key"), key, kXmlText)) {
        status = kTicketOutOfMemory;
    }
    if (status == kTicketOk) {
        TreeAppendChild(destination, dict);
    }
    ObjRelease(dict);
    return status;
}

// The "key" children of a node by their text, each the first of its text, as TreeFindChildElement finds
// them: a merge looks every source key up here instead of scanning the destination once per key. The node
// only gains children at its end while it is merged into, and Refresh takes those in. Where the table's
// memory cannot be had, every lookup scans, with the same results.
class KeyChildren {
public:
    // With byScan, the table is never made and every lookup scans.
    KeyChildren(ObjHeader* node, bool byScan) : node_(node), usable_(!byScan) { Refresh(); }

    // The first "key" child whose text is key; null when there is none.
    ObjHeader* Find(const ObjHeader* key) {
        if (!usable_) {
            ObjHeader* found = nullptr;
            return TreeFindChildElement(node_, "key", key, nullptr, nullptr, &found) ? found : nullptr;
        }
        ScopedLock guard(&ObjLock());
        const auto hit = keys_.find(StrTextUnlocked(key));
        return hit == keys_.end() ? nullptr : hit->second;
    }

    // From now on every lookup scans: a merge is about to change the children of one of the "key" children
    // (a key followed by a key), which may change which of them the scan finds.
    void Drop() {
        usable_ = false;
        keys_.clear();
    }

    // Takes in the children appended since the last call.
    void Refresh() {
        if (!usable_) {
            return;
        }
        ScopedLock guard(&ObjLock());
        ObjHeader* child = seen_ ? TreeNextSiblingUnlocked(seen_) : TreeFirstChildUnlocked(node_);
        try {
            for (; child; child = TreeNextSiblingUnlocked(child)) {
                seen_ = child;
                if (!TreeElementNamedUnlocked(child, "key")) {
                    continue;
                }
                const ObjHeader* text = XmlNodeGetStringUnlocked(XmlTreeGetNodeUnlocked(TreeFirstChildUnlocked(child)));
                if (ObjGetTypeIdUnlocked(text) == kObjTypeString) {
                    keys_.try_emplace(StrTextUnlocked(text), child);
                }
            }
        } catch (const std::bad_alloc&) {
            Drop();
        }
    }

private:
    using Map = std::unordered_map<std::string_view, ObjHeader*, std::hash<std::string_view>,
                                   std::equal_to<std::string_view>,
                                   platform::SeamAllocator<std::pair<const std::string_view, ObjHeader*>>>;
    ObjHeader* node_;
    ObjHeader* seen_ = nullptr;  // the last child taken in
    bool usable_;
    Map keys_;
};

TicketStatus Merge(ObjHeader* destination, ObjHeader* source, bool byScan) {
    TicketStatus result = kTicketOk;
    ObjHeader* sourceValue = nullptr;
    KeyChildren destinationKeys(destination, byScan);
    for (ObjHeader* keyElement = TreeGetFirstChild(source); keyElement;
         keyElement = sourceValue ? TreeGetNextSibling(sourceValue) : nullptr) {
        ObjHeader* key = TreeGetElementText(keyElement);
        sourceValue = TreeGetNextSibling(keyElement);
        if (TreeElementIs(keyElement, "key") && TreeElementIs(sourceValue, "key")) {
            // A key without a value (the type key of a ticket without type): the next pair starts at the
            // second key.
            sourceValue = keyElement;
            continue;
        }
        if (!key || !sourceValue || IsHeaderKey(key)) {
            continue;
        }
        ObjHeader* destKey = destinationKeys.Find(key);
        ObjHeader* destValue = destKey ? TreeGetNextSibling(destKey) : nullptr;
        if (!TreeIsItemEntry(sourceValue) && !TreeElementIs(sourceValue, "dict")) {
            continue;  // a leaf or list outside an entry has no pairs to merge; the destination keeps its own
        }
        if (TreeElementIs(destValue, "key")) {
            destinationKeys.Drop();
        }
        const TicketStatus status = TreeIsItemEntry(sourceValue)
                                        ? MergeEntry(destination, destValue, sourceValue, key)
                                        : MergeNested(destination, destValue, sourceValue, key, byScan);
        destinationKeys.Refresh();
        if (result == kTicketOk) {
            result = status;
        }
    }
    return result;
}

// The text of the value after a header key among the ticket's own children.
TicketStatus HeaderText(ObjHeader* ticket, const char* key, TicketStatus missing, ObjHeader** text) {
    if (text) {
        *text = nullptr;
    }
    if (!ticket || !text) {
        return kTicketBadParameter;
    }
    int32_t position = 0;
    if (!TreeFindChildElement(ticket, "key", key, nullptr, &position, nullptr)) {
        return kTicketKeyNotFound;
    }
    // A key directly after the header key is the next pair's: the header key has no value then.
    ObjHeader* next = TreeGetChildAt(ticket, static_cast<uint32_t>(position) + 1);
    ObjHeader* value = TreeElementIs(next, "key") ? nullptr : TreeGetElementText(next);
    if (!value) {
        return missing;
    }
    *text = value;
    return kTicketOk;
}

// Hands out the ticket of a new tree; a tree without a ticket is released again.
TicketStatus HandOutTicket(ObjHeader* tree, ObjHeader** ticket) {
    const TicketStatus status = TicketGetPlistRoot(tree, ticket);
    if (status != kTicketOk) {
        ObjRelease(tree);
    }
    return status;
}

// Parses XML text into a new tree and hands out its ticket.
TicketStatus ParseTicket(ObjAllocator allocator, const ObjHeader* text, ObjHeader** ticket) {
    ObjHeader* tree = PlistParseData(allocator, text, nullptr, 0, kXmlNodeVersion);
    return tree ? HandOutTicket(tree, ticket) : kTicketXmlNotParsable;
}

}  // namespace

TicketStatus TicketCreate(ObjAllocator allocator, const ObjHeader* type, ObjHeader** ticket) {
    if (!ticket) {
        return kTicketBadParameter;
    }
    *ticket = nullptr;
    if (type && ObjGetTypeId(type) != StrTypeId()) {
        return kTicketBadParameter;
    }
    ObjHeader* root = nullptr;
    TicketStatus status = BuildTicketTree(allocator, type, &root);
    if (status != kTicketOk) {
        return status;
    }
    status = TicketGetPlistRoot(root, ticket);
    if (status != kTicketOk) {
        ObjRelease(root);
    }
    return status;
}

TicketStatus TicketDispose(ObjHeader* ticket) {
    if (IsTree(ticket)) {
        ObjRelease(TreeFindRoot(ticket));
    }
    return kTicketOk;
}

TicketStatus TicketCopy(ObjAllocator allocator, ObjHeader* ticket, ObjHeader** copy) {
    if (copy) {
        *copy = nullptr;
    }
    if (!IsTree(ticket)) {
        return kTicketBadParameter;
    }
    if (allocator && copy) {
        // The trees the system makes are copied without their text, to the tree the text would parse into.
        ObjHeader* tree = nullptr;
        switch (PlistCopyTree(TreeFindRoot(ticket), &tree)) {
        case PlistCopyResult::kCopied: return HandOutTicket(tree, copy);
        case PlistCopyResult::kFailed: return kTicketXmlNotParsable;
        case PlistCopyResult::kOther: break;
        }
    }
    ObjHeader* text = PlistCreateXmlData(allocator, TreeFindRoot(ticket));
    if (!text) {
        return kTicketOutOfMemory;
    }
    if (!allocator || !copy) {
        ObjRelease(text);
        return kTicketBadParameter;
    }
    const TicketStatus status = ParseTicket(allocator, text, copy);
    ObjRelease(text);
    return status;
}

TicketStatus TicketGetPlistRoot(ObjHeader* tree, ObjHeader** ticket) {
    if (!ticket) {
        return kTicketBadParameter;
    }
    *ticket = nullptr;
    ObjHeader* parent = nullptr;
    int32_t position = 0;
    if (!TreeFindElement(tree, "plist", nullptr, &parent, &position, nullptr)) {
        return kTicketNoPlist;
    }
    ObjHeader* top = TreeGetChildAt(TreeGetChildAt(parent, static_cast<uint32_t>(position)), 0);
    if (!top) {
        return kTicketNoPlist;  // a "plist" without a ticket is no ticket
    }
    *ticket = top;
    return kTicketOk;
}

TicketStatus TicketToXmlData(ObjHeader* ticket, ObjHeader** data) {
    if (data) {
        *data = nullptr;
    }
    if (!IsTree(ticket) || !data) {
        return kTicketBadParameter;
    }
    *data = PlistCreateXmlData(ObjDefaultAllocator(), TreeFindRoot(ticket));
    return *data ? kTicketOk : kTicketOutOfMemory;
}

TicketStatus TicketFromXmlData(ObjAllocator allocator, const ObjHeader* data, ObjHeader** ticket, uint32_t flag) {
    if (ticket) {
        *ticket = nullptr;
    }
    if (!allocator || !data || !ticket || !flag) {
        return kTicketBadParameter;
    }
    return ParseTicket(allocator, data, ticket);
}

TicketStatus TicketGetApiVersion(ObjHeader* ticket, ObjHeader** version) {
    return HeaderText(ticket, kTicketApiVersionKey, kTicketNodeNotBuildable, version);
}

TicketStatus TicketGetType(ObjHeader* ticket, ObjHeader** type) {
    return HeaderText(ticket, kTicketTypeKey, kTicketTypeWithoutValue, type);
}

TicketStatus TicketFindKeyValue(ObjHeader* tree, TreeText key, ObjHeader** value) {
    if (value) {
        *value = nullptr;
    }
    if (!tree || !value || !key.Given()) {
        return kTicketBadParameter;
    }
    ObjHeader* parent = nullptr;
    int32_t position = 0;
    if (!TreeFindElement(tree, "key", key, &parent, &position, nullptr)) {
        return kTicketKeyNotFound;
    }
    *value = TreeGetChildAt(parent, static_cast<uint32_t>(position) + 1);
    return *value ? kTicketOk : kTicketKeyWithoutValue;
}

TicketStatus TicketMerge(ObjHeader* destination, ObjHeader* source) {
    if (!IsTree(destination) || !IsTree(source)) {
        return kTicketBadParameter;
    }
    return Merge(destination, source, false);
}

TicketStatus TicketMergeByScan(ObjHeader* destination, ObjHeader* source) {
    if (!IsTree(destination) || !IsTree(source)) {
        return kTicketBadParameter;
    }
    return Merge(destination, source, true);
}

TicketStatus TicketCopyMerged(ObjAllocator allocator, ObjHeader* ticket, ObjHeader* second, ObjHeader** merged) {
    if (merged) {
        *merged = nullptr;
    }
    if (!ticket || !second || !merged) {
        return kTicketBadParameter;
    }
    ObjHeader* copy = nullptr;
    TicketStatus status = TicketCopy(allocator, ticket, &copy);
    if (status == kTicketOk) {
        status = TicketMerge(copy, second);
        if (status != kTicketOk) {
            TicketDispose(copy);
            copy = nullptr;
        }
    }
    *merged = copy;
    return status;
}

TicketStatus TicketParseFailure() { return kTicketXmlNotParsable; }

TicketStatus TicketAppendChild(ObjHeader* parent, ObjHeader* child) {
    return TreeAppendChild(parent, child) ? kTicketOk : kTicketBadParameter;
}
