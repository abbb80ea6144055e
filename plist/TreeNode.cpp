// Tree nodes: creation, the child chain (count, index, append, detach) and the freeing of a whole tree,
// which walks the tree without recursion so that a deep tree cannot exhaust the stack.
#include "plist/TreeNode.h"

#include "plist/Lock.h"
#include "plist/ObjKinds.h"

namespace {

constexpr int32_t kMaxCount = 0x7FFFFFFF;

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
    node->retainInfo = context->retain ? 1 : 0;
    node->releaseInfo = context->release ? 1 : 0;
    if (node->retainInfo) {
        ObjRetain(node->info);
    }
    return obj;
}

ObjHeader* XmlTreeCreateWithNode(ObjAllocator allocator, ObjHeader* xmlNode) {
    const TreeContext context{0, xmlNode, 1, 1};
    return TreeCreate(allocator, &context);
}

void TreeGetContext(const ObjHeader* obj, TreeContext* context) {
    ScopedLock guard(&ObjLock());
    const TreeNode* node = AsTree(obj);
    if (!node || !context) {
        return;
    }
    *context = TreeContext{0, node->info, node->retainInfo, node->releaseInfo};
}

ObjHeader* XmlTreeGetNode(const ObjHeader* obj) {
    ScopedLock guard(&ObjLock());
    const TreeNode* node = AsTree(obj);
    return node ? node->info : nullptr;
}

int32_t TreeGetChildCount(const ObjHeader* obj) {
    ScopedLock guard(&ObjLock());
    const TreeNode* node = AsTree(obj);
    int32_t count = 0;
    for (const TreeNode* child = node ? node->firstChild : nullptr; child && count < kMaxCount;
         child = child->nextSibling) {
        ++count;
    }
    return count;
}

ObjHeader* TreeGetChildAt(const ObjHeader* obj, uint32_t index) {
    ScopedLock guard(&ObjLock());
    const TreeNode* node = AsTree(obj);
    TreeNode* child = node ? node->firstChild : nullptr;
    for (uint32_t i = 0; child && i < index; ++i) {
        child = child->nextSibling;
    }
    return AsObj(child);
}

bool TreeAppendChild(ObjHeader* parentObj, ObjHeader* childObj) {
    ScopedLock guard(&ObjLock());
    TreeNode* parent = AsTree(parentObj);
    TreeNode* child = AsTree(childObj);
    if (!parent || !child || child->parent) {
        return false;
    }
    // A child that is the parent or one of its ancestors would close a cycle that no release could free.
    for (const TreeNode* up = parent; up; up = up->parent) {
        if (up == child) {
            return false;
        }
    }
    ObjRetain(childObj);
    child->parent = parent;
    child->nextSibling = nullptr;
    if (!parent->firstChild) {
        parent->firstChild = child;
        return true;
    }
    TreeNode* last = parent->firstChild;
    while (last->nextSibling) {
        last = last->nextSibling;
    }
    last->nextSibling = child;
    return true;
}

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
    if (parent->firstChild == node) {
        parent->firstChild = node->nextSibling;
    } else {
        TreeNode* before = parent->firstChild;
        while (before && before->nextSibling != node) {
            before = before->nextSibling;
        }
        if (before) {
            before->nextSibling = node->nextSibling;
        }
    }
    Unlink(node);
    ObjRelease(obj);
}

void TreeRemoveAllChildren(ObjHeader* obj) {
    ScopedLock guard(&ObjLock());
    TreeNode* node = AsTree(obj);
    if (!node) {
        return;
    }
    TreeNode* child = node->firstChild;
    node->firstChild = nullptr;
    while (child) {
        TreeNode* next = child->nextSibling;
        Unlink(child);
        ObjRelease(AsObj(child));
        child = next;
    }
}

void TreeKindDeallocate(ObjHeader* obj) {
    auto* node = reinterpret_cast<TreeNode*>(obj);
    // Children go onto a work chain (linked through nextSibling). A child whose last reference is the
    // parent's is freed here, and its own children join the chain, instead of recursing through ObjRelease.
    TreeNode* work = node->firstChild;
    node->firstChild = nullptr;
    while (work) {
        TreeNode* child = work;
        work = child->nextSibling;
        Unlink(child);
        if (child->header.constant || child->header.retainCount != 1) {
            ObjRelease(AsObj(child));  // someone else holds it too: it survives detached
            continue;
        }
        if (TreeNode* grandchild = child->firstChild) {
            TreeNode* last = grandchild;
            while (last->nextSibling) {
                last = last->nextSibling;
            }
            last->nextSibling = work;
            work = grandchild;
            child->firstChild = nullptr;
        }
        child->header.retainCount = 0;
        ObjDiscard(AsObj(child));
    }
    if (node->releaseInfo) {
        ObjRelease(node->info);
    }
    node->info = nullptr;
}
