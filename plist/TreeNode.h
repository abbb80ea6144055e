// Tree nodes: the tree a ticket is held in, linked as parent, first child and next sibling, each node
// carrying one info object (an XML node in this system). A parent holds one reference on each child, so
// releasing a root frees the whole tree once nobody else holds its nodes. A parent also keeps its last
// child and its child count, so an append and a count take constant time. Every call takes ObjLock,
// except the ...Unlocked walk, whose caller holds it for a whole operation.
#pragma once

#include <cstdint>

#include "plist/ObjRuntime.h"

// The layout behind a tree node (type id 10); read it through the calls below. The header's kind word,
// which a tree node has no other use for, holds the child count and the flags of the info object, so
// that a node fills one 64-byte block. The info object comes last: a node joined with its XML node
// (XmlTreeCreateJoined) has that node in its place and after it, and no info field.
struct TreeNode {
    ObjHeader header;
    TreeNode* parent;  // null for a root or a detached node
    TreeNode* nextSibling;
    TreeNode* firstChild;
    TreeNode* lastChild;  // null for a leaf
    struct EntryIndex* entryIndex;  // the key index of the entry search from this node (EntryIndex.h); owned
    ObjHeader* info;  // read through TreeNodeInfo
};
static_assert(sizeof(TreeNode) == 64, "a tree node fills one 64-byte block");

// The fields kept in a tree node's kind word: the child count in the low bits (a tree could not hold
// 2^30 children in memory), and the flags above it.
constexpr uint32_t kTreeReleaseInfo = 1u << 31;  // the info object is released when the node is freed
constexpr uint32_t kTreeRetainInfo = 1u << 30;   // the info object was retained at creation
constexpr uint32_t kTreeJoinedInfo = 1u << 29;   // the info object lies in the node's own block (below)
constexpr uint32_t kTreeCountMask = kTreeJoinedInfo - 1;
inline uint32_t TreeNodeChildCount(const TreeNode* node) { return node->header.kind & kTreeCountMask; }
inline void TreeNodeSetChildCount(TreeNode* node, uint32_t count) {
    node->header.kind = (node->header.kind & ~kTreeCountMask) | (count & kTreeCountMask);
}
inline bool TreeNodeFlag(const TreeNode* node, uint32_t flag) { return (node->header.kind & flag) != 0; }
// The info object of a node: its own field, or the XML node joined in the node's block.
inline ObjHeader* TreeNodeInfo(const TreeNode* node) {
    return TreeNodeFlag(node, kTreeJoinedInfo)
               ? reinterpret_cast<ObjHeader*>(const_cast<ObjHeader**>(&node->info))
               : node->info;
}

// What a tree node is made from.
struct TreeContext {
    uint32_t version;  // 0
    ObjHeader* info;
    uint8_t retain;
    uint8_t release;
};

// A new parentless, childless node with one reference, owned by the caller (ObjRelease). It carries the
// context's info object, retained when the retain flag is set and released with the node when the release
// flag is set. Null for a null context or when memory is exhausted.
ObjHeader* TreeCreate(ObjAllocator allocator, const TreeContext* context);
// TreeCreate of an XML node, retained and released by the tree node.
ObjHeader* XmlTreeCreateWithNode(ObjAllocator allocator, ObjHeader* xmlNode);
// The same node, made with the caller's reference to the XML node instead of one more: from a non-null
// return on, the tree node holds that reference; on null the caller still does.
ObjHeader* XmlTreeCreateAdopting(ObjAllocator allocator, ObjHeader* xmlNode);
// A tree node and its XML node in one block, for an element or a text: the XML node (kind, version 1, the
// string held as XmlNodeCreate holds it, or retained with share) lies right after the tree node and lives
// exactly as long as it. It is handed out by XmlTreeGetNode like any other and answers every XML node call,
// but it is constant: retaining or releasing it changes nothing, so nobody may keep it past its tree node.
// Half the blocks of a tree made of separate nodes. Null for a kind with an information block or when
// memory is exhausted.
ObjHeader* XmlTreeCreateJoined(ObjAllocator allocator, uint32_t kind, ObjHeader* string, bool share);
// Writes version 0, the info object (no reference) and the node's flags.
void TreeGetContext(const ObjHeader* node, TreeContext* context);
// The info object, without a reference; null when not a tree node.
ObjHeader* XmlTreeGetNode(const ObjHeader* node);
int32_t TreeGetChildCount(const ObjHeader* node);
// The child at index, without a reference; null when out of range.
ObjHeader* TreeGetChildAt(const ObjHeader* node, uint32_t index);
// Links the child after the parent's last child and retains it (the parent's reference). True when linked;
// false, changing nothing, when either is not a tree node, the child already has a parent, or the child is
// the parent itself or one of its ancestors (which would make a cycle).
bool TreeAppendChild(ObjHeader* parent, ObjHeader* child);
// The top of the node's tree; the node itself when it has no parent or is not a tree node.
ObjHeader* TreeFindRoot(ObjHeader* node);
// Unlinks the node from its parent and releases the parent's reference; a node someone else holds survives
// detached. Nothing for a parentless node.
void TreeRemove(ObjHeader* node);
// Detaches every child as TreeRemove does.
void TreeRemoveAllChildren(ObjHeader* node);

// The sibling walk, for a caller that holds ObjLock: the first child, the next sibling and the child count
// of a node (null and 0 when not a tree node), and the node's XML node.
ObjHeader* TreeFirstChildUnlocked(const ObjHeader* node);
ObjHeader* TreeNextSiblingUnlocked(const ObjHeader* node);
uint32_t TreeChildCountUnlocked(const ObjHeader* node);
ObjHeader* XmlTreeGetNodeUnlocked(const ObjHeader* node);
// The same first child and next sibling under ObjLock.
ObjHeader* TreeGetFirstChild(const ObjHeader* node);
ObjHeader* TreeGetNextSibling(const ObjHeader* node);
// Detaches every child at position from and after, as TreeRemove does, in one walk.
void TreeRemoveChildrenFrom(ObjHeader* node, uint32_t from);

// Counters of the work done on trees, kept only in builds with KRV_TREE_COUNTERS (the test builds), so
// that tests can see how the work grows with a tree's size: child steps are moves along a child chain,
// node visits the nodes a search or a conversion looks at and the nodes made. Both stay 0 elsewhere.
struct TreeCounters {
    uint64_t childSteps;
    uint64_t nodeVisits;
};
bool TreeCountersKept();
TreeCounters TreeCountersRead();
void TreeCountersReset();
#ifdef KRV_TREE_COUNTERS
void TreeCountStepsSlow(uint64_t steps);
void TreeCountVisitsSlow(uint64_t visits);
inline void TreeCountSteps(uint64_t steps) { TreeCountStepsSlow(steps); }
inline void TreeCountVisits(uint64_t visits) { TreeCountVisitsSlow(visits); }
#else
inline void TreeCountSteps(uint64_t) {}
inline void TreeCountVisits(uint64_t) {}
#endif
