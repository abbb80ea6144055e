// XML nodes: creation with a copied string and the kind's information block right after the node, the
// getters, and the copy of an information block.
#include "plist/XmlNode.h"

#include "plist/Lock.h"
#include "plist/ObjKinds.h"
#include "plist/StringObject.h"

namespace {

XmlNode* AsXml(const ObjHeader* obj) {
    return obj && obj->typeId == kObjTypeXml ? reinterpret_cast<XmlNode*>(const_cast<ObjHeader*>(obj)) : nullptr;
}

size_t InfoSize(uint32_t kind) {
    if (kind == kXmlDocument) {
        return sizeof(XmlDocumentInfo);
    }
    if (kind == kXmlProcessingInstruction) {
        return sizeof(XmlInstructionInfo);
    }
    return 0;
}

// The information block right after the node, or null for a kind without one.
void* InfoOf(XmlNode* node) { return InfoSize(node->kind) > 0 ? node + 1 : nullptr; }

// A copy of a string, or null when there is none to copy. False when a string was given and its copy
// could not be made.
bool CopyStringIfAny(ObjAllocator allocator, const ObjHeader* string, ObjHeader** copy) {
    *copy = nullptr;
    if (ObjGetTypeIdUnlocked(string) != kObjTypeString) {
        return true;
    }
    if (string->constant) {
        // A constant string never changes and is never freed: every node may hold it as it is.
        *copy = const_cast<ObjHeader*>(string);
        return true;
    }
    *copy = StrCreateCopy(allocator, string);
    return *copy != nullptr;
}

}  // namespace

ObjHeader* XmlNodeCreate(ObjAllocator allocator, uint32_t kind, const ObjHeader* string, const void* info,
                         uint32_t version) {
    ScopedLock guard(&ObjLock());
    const size_t infoSize = InfoSize(kind);
    ObjHeader* obj = ObjCreate(allocator, kObjTypeXml, infoSize);
    if (!obj) {
        return nullptr;
    }
    auto* node = reinterpret_cast<XmlNode*>(obj);
    obj->kind = version;
    node->kind = kind;
    // A node is made whole or not at all: a string that cannot be copied fails the creation.
    if (!CopyStringIfAny(allocator, string, &node->string) ||
        (infoSize > 0 && info && !XmlNodeCopyInfo(allocator, kind, info, InfoOf(node)))) {
        ObjDiscard(obj);
        return nullptr;
    }
    return obj;
}

bool XmlNodeInitJoined(ObjAllocator allocator, ObjHeader* xml, uint32_t kind, ObjHeader* string, bool share) {
    if (InfoSize(kind) > 0) {
        return false;
    }
    auto* node = reinterpret_cast<XmlNode*>(xml);
    if (share) {
        node->string = ObjGetTypeIdUnlocked(string) == kObjTypeString ? ObjRetain(string) : nullptr;
    } else if (!CopyStringIfAny(allocator, string, &node->string)) {
        return false;
    }
    xml->typeId = kObjTypeXml;
    xml->retainCount = 1;
    xml->constant = 1;  // freed with its tree node, never on its own
    xml->kind = 1;
    node->kind = kind;
    return true;
}

uint32_t XmlNodeGetKindUnlocked(const ObjHeader* obj) {
    const XmlNode* node = AsXml(obj);
    return node ? node->kind : 0;
}

ObjHeader* XmlNodeGetStringUnlocked(const ObjHeader* obj) {
    const XmlNode* node = AsXml(obj);
    return node ? node->string : nullptr;
}

uint32_t XmlNodeGetKind(const ObjHeader* obj) {
    ScopedLock guard(&ObjLock());
    return XmlNodeGetKindUnlocked(obj);
}

ObjHeader* XmlNodeGetString(const ObjHeader* obj) {
    ScopedLock guard(&ObjLock());
    return XmlNodeGetStringUnlocked(obj);
}

const void* XmlNodeGetInfo(const ObjHeader* obj) {
    ScopedLock guard(&ObjLock());
    XmlNode* node = AsXml(obj);
    return node ? InfoOf(node) : nullptr;
}

bool XmlNodeCopyInfo(ObjAllocator allocator, uint32_t kind, const void* source, void* destination) {
    if (!source || !destination) {
        return false;
    }
    ScopedLock guard(&ObjLock());
    if (kind == kXmlDocument) {
        const auto* from = static_cast<const XmlDocumentInfo*>(source);
        auto* to = static_cast<XmlDocumentInfo*>(destination);
        to->source = ObjRetain(from->source);
        to->encoding = from->encoding;
        return true;
    }
    if (kind == kXmlProcessingInstruction) {
        ObjHeader* data = nullptr;
        if (!CopyStringIfAny(allocator, static_cast<const XmlInstructionInfo*>(source)->data, &data)) {
            return false;
        }
        static_cast<XmlInstructionInfo*>(destination)->data = data;
        return true;
    }
    return false;
}

void XmlKindDeallocate(ObjHeader* obj) {
    auto* node = reinterpret_cast<XmlNode*>(obj);
    ObjReleaseUnlocked(node->string);
    node->string = nullptr;
    void* info = InfoOf(node);
    if (info && node->kind == kXmlDocument) {
        auto* document = static_cast<XmlDocumentInfo*>(info);
        ObjReleaseUnlocked(document->source);
        document->source = nullptr;
    } else if (info && node->kind == kXmlProcessingInstruction) {
        auto* instruction = static_cast<XmlInstructionInfo*>(info);
        ObjReleaseUnlocked(instruction->data);
        instruction->data = nullptr;
    }
}
