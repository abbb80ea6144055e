// The key index of the entry search: beside a node from which item entries are looked up (a ticket), a
// table from item key to the entry that the walk of TicketFindItemEntry finds for it. It only speeds the
// search up: what it gives is what the walk gives, and where it cannot be had (a small node, memory
// exhausted) the walk runs instead. The tree tells it of every change of a child chain, and it follows
// the one change a ticket build makes (a key and its entry appended at the end) and drops its content on
// any other change that the walk could see, to be built again at the next lookup. ObjLock is held by the
// caller of every call.
#pragma once

#include "plist/ObjRuntime.h"

struct TreeNode;
struct EntryIndex;

// After a change of parent's child chain: child was appended after previousLast (null when the parent had
// no child), or, for a null child, children were removed.
void EntryIndexTreeChanged(TreeNode* parent, TreeNode* child, TreeNode* previousLast);
// Frees an index with the node that holds it; null is ignored.
void EntryIndexFree(EntryIndex* index);
// Looks key up through node's index, making the index or building it again when needed: true with *entry
// the entry the walk finds (null when it finds none); false when no index can be had here, and the caller
// walks.
bool EntryIndexFind(ObjHeader* node, const ObjHeader* key, ObjHeader** entry);
