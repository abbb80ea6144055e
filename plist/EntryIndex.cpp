// The key index of the entry search: an open-addressing table from the bytes of an item key to the entry
// that the walk finds first, filled by a walk in the walk's own order that keeps the first entry of each
// key. A change of a child chain matters to an index above it when the walk can see it: a change of the
// indexed node's children, of the children of a "dict" the walk enters (one that is not an entry), or of
// the children of a node right below those (a key's text, a dictionary's child count, which decides
// whether it is an entry). Everything inside an entry is out of the walk's sight.
#include "plist/EntryIndex.h"

#include <cstring>
#include <string_view>

#include "platform/heap.h"
#include "plist/StringObject.h"
#include "plist/TicketTree.h"
#include "plist/TreeNode.h"

namespace {

constexpr uint32_t kEntryChildren = 4;
// A node with fewer children is walked: its walk is short, and it costs no table.
constexpr uint32_t kIndexFromChildren = 32;
constexpr uint32_t kFirstCapacity = 64;
constexpr uint32_t kMostSlots = uint32_t{1} << 30;

struct Slot {
    uint64_t hash;
    const ObjHeader* key;  // the string of the key element's text, owned by the tree; null: a free slot
    TreeNode* entry;
};

// Indexes alive in the process: while there is none, a change of a tree costs no walk to its root.
uint32_t gLiveIndexes = 0;

TreeNode* AsTree(const ObjHeader* obj) {
    return obj && obj->typeId == kObjTypeTree ? reinterpret_cast<TreeNode*>(const_cast<ObjHeader*>(obj)) : nullptr;
}

ObjHeader* AsObj(TreeNode* node) { return reinterpret_cast<ObjHeader*>(node); }
const ObjHeader* AsObj(const TreeNode* node) { return reinterpret_cast<const ObjHeader*>(node); }

uint64_t HashOf(std::string_view bytes) {
    uint64_t hash = 1469598103934665603ULL;
    for (const char c : bytes) {
        hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ULL;
    }
    return hash;
}

bool IsItemEntry(const TreeNode* node) {
    return node && TreeNodeChildCount(node) == kEntryChildren && TreeElementNamedUnlocked(AsObj(node), "dict");
}

// A "dict" that the walk enters: one that is not an entry.
bool IsSearchedDict(const TreeNode* node) {
    return node && TreeNodeChildCount(node) != kEntryChildren && TreeElementNamedUnlocked(AsObj(node), "dict");
}

}  // namespace

struct EntryIndex {
    Slot* slots;
    uint32_t capacity;  // a power of two; the table is at most half full
    uint32_t count;
    bool valid;  // the table holds what the walk finds; false: to be built again at the next lookup
};

namespace {

// The slot of a key: where it is, or the free slot where it would go.
Slot* Probe(Slot* slots, uint32_t capacity, uint64_t hash, std::string_view bytes) {
    for (uint32_t at = static_cast<uint32_t>(hash) & (capacity - 1);; at = (at + 1) & (capacity - 1)) {
        Slot* slot = &slots[at];
        TreeCountVisits(1);
        if (!slot->key || (slot->hash == hash && StrTextUnlocked(slot->key) == bytes)) {
            return slot;
        }
    }
}

bool Grow(EntryIndex* index) {
    if (index->capacity >= kMostSlots) {
        return false;  // the lookups walk instead
    }
    const uint32_t capacity = index->capacity ? index->capacity * 2 : kFirstCapacity;
    auto* slots = static_cast<Slot*>(platform::HeapAllocZeroed(sizeof(Slot) * capacity));
    if (!slots) {
        return false;
    }
    for (uint32_t i = 0; i < index->capacity; ++i) {
        const Slot& old = index->slots[i];
        if (old.key) {
            *Probe(slots, capacity, old.hash, StrTextUnlocked(old.key)) = old;
        }
    }
    platform::HeapFree(index->slots);
    index->slots = slots;
    index->capacity = capacity;
    return true;
}

// Adds the key's entry unless the key has one already: the walk stops at the first. False when the table
// cannot grow.
bool Insert(EntryIndex* index, const ObjHeader* key, TreeNode* entry) {
    const std::string_view bytes = StrTextUnlocked(key);
    const uint64_t hash = HashOf(bytes);
    if (index->capacity) {
        if (Probe(index->slots, index->capacity, hash, bytes)->key) {
            return true;
        }
    }
    if ((index->count + 1) * 2 > index->capacity && !Grow(index)) {
        return false;
    }
    Slot* slot = Probe(index->slots, index->capacity, hash, bytes);
    *slot = Slot{hash, key, entry};
    ++index->count;
    return true;
}

// The walk of the entry search over node's children, adding every entry it would find.
bool Fill(EntryIndex* index, TreeNode* node) {
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling) {
        TreeCountSteps(1);
        TreeCountVisits(1);
        const ObjHeader* childObj = AsObj(child);
        if (TreeElementNamedUnlocked(childObj, "key")) {
            const ObjHeader* text = TreeElementTextUnlocked(childObj);
            if (ObjGetTypeIdUnlocked(text) == kObjTypeString && IsItemEntry(child->nextSibling) &&
                !Insert(index, text, child->nextSibling)) {
                return false;
            }
        } else if (IsSearchedDict(child) && !Fill(index, child)) {
            return false;
        }
    }
    return true;
}

bool Rebuild(EntryIndex* index, TreeNode* node) {
    if (index->slots) {
        std::memset(index->slots, 0, sizeof(Slot) * index->capacity);
    }
    index->count = 0;
    index->valid = Fill(index, node);
    return index->valid;
}

// Follows an append at the end of the indexed node: a key and then its entry add the key when it has no
// entry yet; an appended "dict" that the walk enters adds what its walk finds. False when the table
// cannot follow.
bool FollowAppend(EntryIndex* index, TreeNode* previousLast, TreeNode* child) {
    if (previousLast && IsItemEntry(child) && TreeElementNamedUnlocked(AsObj(previousLast), "key")) {
        const ObjHeader* text = TreeElementTextUnlocked(AsObj(previousLast));
        return ObjGetTypeIdUnlocked(text) != kObjTypeString || Insert(index, text, child);
    }
    return !IsSearchedDict(child) || Fill(index, child);
}

}  // namespace

void EntryIndexTreeChanged(TreeNode* parent, TreeNode* child, TreeNode* previousLast) {
    if (gLiveIndexes == 0) {
        return;
    }
    // An ancestor's walk sees the change while every node between it and parent is a "dict" it enters.
    for (TreeNode* ancestor = parent; ancestor; ancestor = ancestor->parent) {
        EntryIndex* index = ancestor->entryIndex;
        if (index && index->valid) {
            if (ancestor == parent) {
                index->valid = child && FollowAppend(index, previousLast, child);
            } else {
                index->valid = false;
            }
        }
        if (ancestor != parent && !IsSearchedDict(ancestor)) {
            break;  // the walks from further up do not enter this node
        }
    }
}

void EntryIndexFree(EntryIndex* index) {
    if (!index) {
        return;
    }
    platform::HeapFree(index->slots);
    platform::HeapFree(index);
    --gLiveIndexes;
}

bool EntryIndexFind(ObjHeader* nodeObj, const ObjHeader* key, ObjHeader** entry) {
    TreeNode* node = AsTree(nodeObj);
    if (!node || ObjGetTypeIdUnlocked(key) != kObjTypeString) {
        return false;
    }
    EntryIndex* index = node->entryIndex;
    if (!index) {
        if (TreeNodeChildCount(node) < kIndexFromChildren) {
            return false;
        }
        index = static_cast<EntryIndex*>(platform::HeapAllocZeroed(sizeof(EntryIndex)));
        if (!index) {
            return false;
        }
        node->entryIndex = index;
        ++gLiveIndexes;
    }
    if (!index->valid && !Rebuild(index, node)) {
        return false;
    }
    const std::string_view bytes = StrTextUnlocked(key);
    const Slot* slot = index->capacity ? Probe(index->slots, index->capacity, HashOf(bytes), bytes) : nullptr;
    *entry = slot && slot->key ? AsObj(slot->entry) : nullptr;
    return true;
}
