// Tree nodes: creation, the child chain (count, index, append, detach) and the freeing of a whole tree,
// which walks the tree without recursion so that a deep tree cannot exhaust the stack. Every change of a
// child chain is told to the entry indexes above it (EntryIndex.h).
#include "plist/TreeNode.h"

#include <cstddef>
#include <cstring>

#include "plist/EntryIndex.h"
#include "plist/Lock.h"
#include "plist/ObjKinds.h"
#include "plist/XmlNode.h"

namespace {

// Ceiling for the signed count that TreeGetChildCount returns: a stored count of 0x80000000 would
// turn negative in an int32_t, so it is reported as 0x7FFFFFFF.
constexpr int32_t kMaxCount = 0x7FFFFFFF;

#ifdef KRV_TREE_COUNTERS
TreeCounters gCounters{0, 0};
#endif

// The type check behind the functions that take an ObjHeader: null or an object of another kind
// gives null, which callers treat as "not a tree". It also casts away const, so a read-only entry
// point must itself refrain from writing through the result.
TreeNode* AsTree(const ObjHeader* obj) {
    return obj && obj->typeId == kObjTypeTree ? reinterpret_cast<TreeNode*>(const_cast<ObjHeader*>(obj)) : nullptr;
}

ObjHeader* AsObj(TreeNode* node) { return reinterpret_cast<ObjHeader*>(node); }

// Clears a detached node's links to its former parent and siblings.
void Unlink(TreeNode* node) {
    node->parent = nullptr;
    node->nextSibling = nullptr;
}

}  // namespace

ObjHeader* TreeCreate(ObjAllocator allocator, const TreeContext* context) {
    if (!context) {
        return nullptr;
    }
    ScopedLock guard(&ObjLock());
    ObjHeader* obj = ObjCreate(allocator, kObjTypeTree, 0);
    if (!obj) {
        return nullptr;
    }
    auto* node = reinterpret_cast<TreeNode*>(obj);
    node->info = context->info;
    obj->kind = (context->retain ? kTreeRetainInfo : 0) | (context->release ? kTreeReleaseInfo : 0);
    if (context->retain) {
        ObjRetain(node->info);
    }
    TreeCountVisits(1);
    return obj;
}

// Both flags are set, so the tree node takes its own reference on xmlNode and gives it up in
// TreeKindDeallocate; the caller's reference is untouched.
ObjHeader* XmlTreeCreateWithNode(ObjAllocator allocator, ObjHeader* xmlNode) {
    const TreeContext context{0, xmlNode, 1, 1};
    return TreeCreate(allocator, &context);
}

ObjHeader* XmlTreeCreateAdopting(ObjAllocator allocator, ObjHeader* xmlNode) {
    ScopedLock guard(&ObjLock());
    ObjHeader* obj = ObjCreate(allocator, kObjTypeTree, 0);
    if (!obj) {
        return nullptr;
    }
    reinterpret_cast<TreeNode*>(obj)->info = xmlNode;
    obj->kind = kTreeRetainInfo | kTreeReleaseInfo;  // as XmlTreeCreateWithNode's, the reference handed over
    TreeCountVisits(1);
    return obj;
}

ObjHeader* XmlTreeCreateJoined(ObjAllocator allocator, uint32_t kind, ObjHeader* string, bool share) {
    ScopedLock guard(&ObjLock());
    // The XML node takes the place of the info field and the bytes after the node.
    static_assert(offsetof(TreeNode, info) + sizeof(ObjHeader*) == sizeof(TreeNode), "the info field comes last");
    static_assert(offsetof(TreeNode, info) % alignof(XmlNode) == 0, "the joined XML node is aligned");
    ObjHeader* obj = ObjCreate(allocator, kObjTypeTree, sizeof(XmlNode) - sizeof(ObjHeader*));
    if (!obj) {
        return nullptr;
    }
    auto* xml = reinterpret_cast<ObjHeader*>(&reinterpret_cast<TreeNode*>(obj)->info);
    if (!XmlNodeInitJoined(allocator, xml, kind, string, share)) {
        std::memset(xml, 0, sizeof(XmlNode));
        ObjDiscard(obj);
        return nullptr;
    }
    obj->kind = kTreeJoinedInfo;
    TreeCountVisits(1);
    return obj;
}

void TreeGetContext(const ObjHeader* obj, TreeContext* context) {
    ScopedLock guard(&ObjLock());
    const TreeNode* node = AsTree(obj);
    if (!node || !context) {
        return;
    }
    *context = TreeContext{0, TreeNodeInfo(node), static_cast<uint8_t>(TreeNodeFlag(node, kTreeRetainInfo) ? 1 : 0),
                           static_cast<uint8_t>(TreeNodeFlag(node, kTreeReleaseInfo) ? 1 : 0)};
}

ObjHeader* XmlTreeGetNode(const ObjHeader* obj) {
    ScopedLock guard(&ObjLock());
    const TreeNode* node = AsTree(obj);
    return node ? TreeNodeInfo(node) : nullptr;
}

int32_t TreeGetChildCount(const ObjHeader* obj) {
    ScopedLock guard(&ObjLock());
    const uint32_t count = TreeChildCountUnlocked(obj);
    return count < kMaxCount ? static_cast<int32_t>(count) : kMaxCount;
}

ObjHeader* TreeGetChildAt(const ObjHeader* obj, uint32_t index) {
    ScopedLock guard(&ObjLock());
    const TreeNode* node = AsTree(obj);
    TreeNode* child = node ? node->firstChild : nullptr;
    if (node && index >= TreeNodeChildCount(node)) {
        return nullptr;
    }
    if (node && index + 1 == TreeNodeChildCount(node)) {
        TreeCountSteps(1);
        return AsObj(node->lastChild);
    }
    for (uint32_t i = 0; child && i < index; ++i) {
        child = child->nextSibling;
    }
    TreeCountSteps(index + 1);
    return AsObj(child);
}

bool TreeAppendChild(ObjHeader* parentObj, ObjHeader* childObj) {
    ScopedLock guard(&ObjLock());
    TreeNode* parent = AsTree(parentObj);
    TreeNode* child = AsTree(childObj);
    if (!parent || !child || child->parent) {
        return false;
    }
    // A child that is the parent or one of its ancestors would close a cycle that no release could free;
    // a child without children can only be the parent itself.
    for (const TreeNode* up = parent; up; up = child->firstChild ? up->parent : nullptr) {
        if (up == child) {
            return false;
        }
    }
    ObjRetainUnlocked(childObj);
    child->parent = parent;
    child->nextSibling = nullptr;
    TreeNode* previousLast = parent->lastChild;
    if (previousLast) {
        previousLast->nextSibling = child;
    } else {
        parent->firstChild = child;
    }
    parent->lastChild = child;
    TreeNodeSetChildCount(parent, TreeNodeChildCount(parent) + 1);
    TreeCountSteps(1);
    EntryIndexTreeChanged(parent, child, previousLast);
    return true;
}

// An object that is not a tree, null included, is handed back unchanged. The root is returned
// without an added reference.
ObjHeader* TreeFindRoot(ObjHeader* obj) {
    ScopedLock guard(&ObjLock());
    TreeNode* node = AsTree(obj);
    if (!node) {
        return obj;
    }
    while (node->parent) {
        node = node->parent;
    }
    return AsObj(node);
}

void TreeRemove(ObjHeader* obj) {
    ScopedLock guard(&ObjLock());
    TreeNode* node = AsTree(obj);
    if (!node || !node->parent) {
        return;
    }
    TreeNode* parent = node->parent;
    TreeNode* before = nullptr;
    if (parent->firstChild == node) {
        parent->firstChild = node->nextSibling;
    } else {
        before = parent->firstChild;
        uint64_t steps = 1;
        while (before && before->nextSibling != node) {
            before = before->nextSibling;
            ++steps;
        }
        TreeCountSteps(steps);
        if (before) {
            before->nextSibling = node->nextSibling;
        }
    }
    if (parent->lastChild == node) {
        parent->lastChild = before;
    }
    TreeNodeSetChildCount(parent, TreeNodeChildCount(parent) - 1);
    Unlink(node);
    EntryIndexTreeChanged(parent, nullptr, nullptr);
    ObjRelease(obj);
}

void TreeRemoveAllChildren(ObjHeader* obj) {
    ScopedLock guard(&ObjLock());
    TreeNode* node = AsTree(obj);
    if (!node) {
        return;
    }
    // ObjLock is already held here and is taken again inside the call, so this relies on the lock
    // being re-entrant for its thread.
    TreeRemoveChildrenFrom(obj, 0);
}

void TreeRemoveChildrenFrom(ObjHeader* obj, uint32_t from) {
    ScopedLock guard(&ObjLock());
    TreeNode* node = AsTree(obj);
    if (!node || from >= TreeNodeChildCount(node)) {
        return;
    }
    TreeNode* before = nullptr;
    TreeNode* child = node->firstChild;
    for (uint32_t i = 0; i < from; ++i) {
        before = child;
        child = child->nextSibling;
    }
    TreeCountSteps(from);
    if (before) {
        before->nextSibling = nullptr;
    } else {
        node->firstChild = nullptr;
    }
    node->lastChild = before;
    TreeNodeSetChildCount(node, from);
    // The chain is cut before any child is released, so a release that reaches back sees a whole tree.
    EntryIndexTreeChanged(node, nullptr, nullptr);
    while (child) {
        TreeNode* next = child->nextSibling;
        Unlink(child);
        ObjRelease(AsObj(child));
        child = next;
        TreeCountSteps(1);
    }
}

// The Unlocked readers take no lock: the caller must hold ObjLock across the call and for as long
// as it relies on the returned, unretained node.
ObjHeader* TreeFirstChildUnlocked(const ObjHeader* obj) {
    const TreeNode* node = AsTree(obj);
    TreeCountSteps(1);
    return node ? AsObj(node->firstChild) : nullptr;
}

ObjHeader* TreeNextSiblingUnlocked(const ObjHeader* obj) {
    const TreeNode* node = AsTree(obj);
    TreeCountSteps(1);
    return node ? AsObj(node->nextSibling) : nullptr;
}

uint32_t TreeChildCountUnlocked(const ObjHeader* obj) {
    const TreeNode* node = AsTree(obj);
    return node ? TreeNodeChildCount(node) : 0;
}

ObjHeader* XmlTreeGetNodeUnlocked(const ObjHeader* obj) {
    const TreeNode* node = AsTree(obj);
    return node ? TreeNodeInfo(node) : nullptr;
}

ObjHeader* TreeGetFirstChild(const ObjHeader* obj) {
    ScopedLock guard(&ObjLock());
    return TreeFirstChildUnlocked(obj);
}

ObjHeader* TreeGetNextSibling(const ObjHeader* obj) {
    ScopedLock guard(&ObjLock());
    return TreeNextSiblingUnlocked(obj);
}

#ifdef KRV_TREE_COUNTERS
bool TreeCountersKept() { return true; }
// Plain additions without a lock of their own, so they count exactly only while the caller holds
// ObjLock, which the read and the reset take themselves.
void TreeCountStepsSlow(uint64_t steps) { gCounters.childSteps += steps; }
void TreeCountVisitsSlow(uint64_t visits) { gCounters.nodeVisits += visits; }
TreeCounters TreeCountersRead() {
    ScopedLock guard(&ObjLock());
    return gCounters;
}
void TreeCountersReset() {
    ScopedLock guard(&ObjLock());
    gCounters = TreeCounters{0, 0};
}
#else
bool TreeCountersKept() { return false; }
TreeCounters TreeCountersRead() { return TreeCounters{0, 0}; }
void TreeCountersReset() {}
#endif

void TreeKindDeallocate(ObjHeader* obj) {
    auto* node = reinterpret_cast<TreeNode*>(obj);
    // Children go onto a work chain (linked through nextSibling). A child whose last reference is the
    // parent's is freed here, and its own children join the chain, instead of recursing through ObjRelease.
    EntryIndexFree(node->entryIndex);
    node->entryIndex = nullptr;
    TreeNode* work = node->firstChild;
    node->firstChild = nullptr;
    node->lastChild = nullptr;
    TreeNodeSetChildCount(node, 0);
    while (work) {
        TreeNode* child = work;
        work = child->nextSibling;
        Unlink(child);
        if (child->header.constant || child->header.retainCount != 1) {
            ObjReleaseUnlocked(AsObj(child));  // someone else holds it too: it survives detached
            continue;
        }
        EntryIndexFree(child->entryIndex);
        child->entryIndex = nullptr;
        if (TreeNode* grandchild = child->firstChild) {
            child->lastChild->nextSibling = work;
            work = grandchild;
            child->firstChild = nullptr;
            child->lastChild = nullptr;
            TreeNodeSetChildCount(child, 0);
        }
        child->header.retainCount = 0;
        ObjDiscardUnlocked(AsObj(child));
    }
    if (TreeNodeFlag(node, kTreeJoinedInfo)) {
        XmlKindDeallocate(TreeNodeInfo(node));
        return;
    }
    if (TreeNodeFlag(node, kTreeReleaseInfo)) {
        ObjReleaseUnlocked(node->info);
    }
    node->info = nullptr;
}
