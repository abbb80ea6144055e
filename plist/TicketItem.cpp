// Item entries of a ticket: finding the entry of a key, reading its item's value, and writing one item.
// Every write builds its nodes detached and links them into the ticket only when all of them were made,
// so a failed write leaves the ticket as it was. Each operation takes ObjLock once for its whole work.
#include "plist/TicketItem.h"

#include <algorithm>
#include <string_view>

#include "plist/ArrayObject.h"
#include "plist/DictObject.h"
#include "plist/EntryIndex.h"
#include "plist/Lock.h"
#include "plist/StringObject.h"
#include "plist/Ticket.h"
#include "plist/TicketTree.h"
#include "plist/TicketValues.h"
#include "plist/TreeNode.h"
#include "plist/ValueUtil.h"
#include "plist/XmlNode.h"

namespace {

constexpr uint32_t kEntryChildren = 4;
constexpr uint32_t kItemArrayPosition = 3;  // creator key, creator, item-array key, item array
// With this text kind the text is the name of an empty element instead of its content: the text
// "true" makes a "true" element, and the value name is ignored.
constexpr uint32_t kTextKindEmptyElement = 2;

// Value elements whose value is their text.
constexpr std::string_view kTextValueNames[] = {"integer", "date", "string", "data", "real"};

bool IsString(const ObjHeader* obj) { return ObjGetTypeId(obj) == StrTypeId(); }

// An entry is known by its shape alone: a "dict" with exactly four children. Their names and texts
// are not looked at, so a plain dictionary of two pairs counts as an entry too.
bool IsItemEntryUnlocked(const ObjHeader* node) {
    return TreeChildCountUnlocked(node) == kEntryChildren && TreeElementNamedUnlocked(node, "dict");
}
bool IsTree(const ObjHeader* obj) { return ObjGetTypeId(obj) == kObjTypeTree; }

// Names must match a table entry in full. "array", "dict", "true" and "false" are not in the
// table, since TicketReadItemValue gets their values in other ways.
bool IsTextValueName(const ObjHeader* name) {
    return std::any_of(std::begin(kTextValueNames), std::end(kTextValueNames),
                       [name](std::string_view text) { return TreeText(text).Matches(name); });
}

// Appends an element of a fixed name holding text (none when text is null) to parent.
bool AppendLeaf(ObjHeader* parent, const char* name, const ObjHeader* text) {
    return TreeAppendElement(parent, nullptr, ObjConstString(name), text, kXmlText);
}

// Appends a "key" element with a fixed key text, then an element of valueName holding text.
bool AppendPair(ObjHeader* parent, const char* key, const char* valueName, const ObjHeader* text) {
    // The key text is tested before use because AppendLeaf takes a null text as a request for an
    // element without text, which would leave a pair with a nameless key.
    ObjHeader* keyText = ObjConstString(key);
    return keyText && AppendLeaf(parent, "key", keyText) && AppendLeaf(parent, valueName, text);
}

// Links a detached node below parent; the node's one reference passes to parent.
bool Adopt(ObjHeader* parent, ObjHeader* child) {
    // The release happens in both cases. When the parent refuses the child, it gives up the
    // caller's reference, so the child must not be used after a false result.
    const bool linked = TreeAppendChild(parent, child);
    ObjRelease(child);
    return linked;
}

bool ValidItemArguments(const ObjHeader* key, const ObjHeader* valueName, const ObjHeader* text,
                        const ObjHeader* creator, uint32_t textKind) {
    // The name that must be a string sits in text for an empty element and in valueName otherwise.
    // In the second case text may be null, which is how containers and values without text are
    // made; creator may be null in both.
    const bool valueNamed = textKind == kTextKindEmptyElement ? IsString(text) : IsString(valueName);
    return IsString(key) && valueNamed && (!text || IsString(text)) && (!creator || IsString(creator));
}

// Makes one detached item (caller owns *item) and hands out its value element through *valueElement
// (when asked), without a reference: the item holds it.
TicketStatus MakeItem(const ObjHeader* key, const ObjHeader* valueName, const ObjHeader* text,
                      const ObjHeader* creator, uint8_t stateFlag, uint32_t textKind, ObjHeader** item,
                      ObjHeader** valueElement) {
    if (!ValidItemArguments(key, valueName, text, creator, textKind)) {
        return kTicketBadParameter;
    }
    ObjHeader* made = nullptr;
    // The null parent makes the "dict" a detached root, so the ticket is not touched while the
    // item is being filled.
    if (!TreeAppendElement(nullptr, &made, ObjConstString("dict"), nullptr, 0)) {
        return kTicketOutOfMemory;
    }
    ObjHeader* value = nullptr;
    // Any flag other than 1 is written as "0", so 2 does not come back as 2.
    ObjHeader* flagText = ObjConstString(stateFlag == 1 ? "1" : "0");
    // The item gets eight children in a fixed order: key, value, then the client, modification
    // date and state flag pairs. TicketReadItemValue relies on the value standing right after its
    // key and on the client pair coming later. The date element is left without text. A null
    // flagText stops the chain, as it would otherwise give an empty "integer".
    const bool complete =
        AppendLeaf(made, "key", key) &&
        (textKind == kTextKindEmptyElement ? TreeAppendElement(made, &value, text, nullptr, 0)
                                           : TreeAppendElement(made, &value, valueName, text, textKind)) &&
        AppendPair(made, kTicketClientKey, "string", creator) && AppendPair(made, kTicketModDateKey, "date", nullptr) &&
        flagText && AppendPair(made, kTicketStateFlagKey, "integer", flagText);
    if (!complete) {
        // All nodes made so far hang below the "dict", so this one release is the whole undo.
        ObjRelease(made);
        return kTicketOutOfMemory;
    }
    *item = made;
    // The pointer is borrowed and holds as long as the item does.
    if (valueElement) {
        *valueElement = value;
    }
    return kTicketOk;
}

// Makes a detached entry holding the item, whose reference it takes over in every case.
ObjHeader* MakeEntry(const ObjHeader* creator, ObjHeader* item) {
    ObjHeader* entry = nullptr;
    ObjHeader* items = nullptr;
    ObjHeader* itemArrayKey = ObjConstString(kTicketItemArrayKey);
    // The order fixes the positions: creator key 0, creator 1, item-array key 2, array 3, which is
    // kItemArrayPosition. These four children are also what makes the "dict" an entry for
    // IsItemEntryUnlocked, so adding a fifth would hide it from lookups.
    const bool complete = TreeAppendElement(nullptr, &entry, ObjConstString("dict"), nullptr, 0) &&
                          AppendPair(entry, kTicketCreatorKey, "string", creator) && itemArrayKey &&
                          AppendLeaf(entry, "key", itemArrayKey) &&
                          TreeAppendElement(entry, &items, ObjConstString("array"), nullptr, 0) && Adopt(items, item);
    if (!complete) {
        // Adopt runs right after the array is made and takes the item's reference even when it
        // fails. A null array therefore means that Adopt was not reached and the item is still
        // held here.
        if (!items) {
            ObjRelease(item);  // never handed to the item array
        }
        ObjRelease(entry);
        return nullptr;
    }
    return entry;
}

}  // namespace

// With an entry, its item is replaced; with a null entry, a new key and entry are appended to the
// ticket. The add and replace functions below differ in how they choose that argument.
TicketStatus TicketPutItem(ObjHeader* ticket, ObjHeader* entry, const ObjHeader* creator, const ObjHeader* key,
                     const ObjHeader* valueName, const ObjHeader* text, uint8_t stateFlag, uint32_t textKind,
                     ObjHeader** valueElement) {
    ScopedLock guard(&ObjLock());
    if (valueElement) {
        *valueElement = nullptr;
    }
    // The shape of the entry is checked because its item array is taken by position further down.
    if (!IsTree(ticket) || (entry && !TreeIsItemEntry(entry))) {
        return kTicketBadParameter;
    }
    ObjHeader* item = nullptr;
    ObjHeader* value = nullptr;
    const TicketStatus status = MakeItem(key, valueName, text, creator, stateFlag, textKind, &item, &value);
    if (status != kTicketOk) {
        return status;
    }
    if (entry) {
        ObjHeader* items = TreeGetChildAt(entry, kItemArrayPosition);
        // The old items go only now that the new one exists, so a failure in MakeItem leaves them
        // in place. The creator pair of the entry is not rewritten; the new creator shows in the
        // client pair of the item.
        TreeRemoveAllChildren(items);
        Adopt(items, item);
    } else {
        ObjHeader* newEntry = MakeEntry(creator, item);
        ObjHeader* keyElement = nullptr;
        // The item already belongs to the new entry here, so releasing the entry is enough when
        // the key element cannot be made.
        if (!newEntry || !TreeAppendElement(nullptr, &keyElement, ObjConstString("key"), key, kXmlText)) {
            ObjRelease(newEntry);
            return kTicketOutOfMemory;
        }
        // The key has to go in directly before its entry, since the lookup takes the sibling that
        // follows a matching key.
        Adopt(ticket, keyElement);
        Adopt(ticket, newEntry);
    }
    if (valueElement) {
        *valueElement = value;
    }
    return kTicketOk;
}

// This is not the exact opposite of TreeIsItemEntry: an element with four children that is not a
// "dict" gives false in both, and null gives false here.
bool TreeIsNotItemEntry(const ObjHeader* node) {
    ScopedLock guard(&ObjLock());
    return node && TreeChildCountUnlocked(node) != kEntryChildren;
}

bool TreeIsItemEntry(const ObjHeader* node) {
    ScopedLock guard(&ObjLock());
    return IsItemEntryUnlocked(node);
}

ObjHeader* TicketFindItemEntry(ObjHeader* node, const ObjHeader* key) {
    ScopedLock guard(&ObjLock());
    ObjHeader* entry = nullptr;
    // A true result of the index is final, even with a null entry. The walk runs when the index
    // gives no answer.
    return EntryIndexFind(node, key, &entry) ? entry : TicketFindItemEntryByWalk(node, key);
}

ObjHeader* TicketFindItemEntryByWalk(ObjHeader* node, const ObjHeader* key) {
    // The recursion below takes ObjLock again on the same thread, as do the functions here that
    // call one another, so the lock has to allow nesting.
    ScopedLock guard(&ObjLock());
    if (ObjGetTypeIdUnlocked(key) != kObjTypeString) {
        return nullptr;
    }
    const TreeText wanted(key);
    // Children are visited in document order and nested dictionaries are searched when they are
    // met, so the first match wins. With key A, its entry, key B and a "dict" of two children, a
    // search for C passes over A's entry and goes into B's "dict".
    for (ObjHeader* child = TreeFirstChildUnlocked(node); child; child = TreeNextSiblingUnlocked(child)) {
        TreeCountVisits(1);
        if (TreeElementNamedUnlocked(child, "key")) {
            if (wanted.MatchesUnlocked(TreeElementTextUnlocked(child))) {
                ObjHeader* next = TreeNextSiblingUnlocked(child);
                // A matching key that is not followed by an entry does not end the search; a later
                // key with the same text can still be found.
                if (IsItemEntryUnlocked(next)) {
                    return next;
                }
            }
        } else if (TreeElementNamedUnlocked(child, "dict") && !IsItemEntryUnlocked(child)) {
            // Entries are not entered, so the keys of items and of the creator pair cannot be
            // mistaken for ticket keys.
            if (ObjHeader* entry = TicketFindItemEntryByWalk(child, key)) {
                return entry;
            }
        }
    }
    return nullptr;
}

// Who owns *value depends on the element: a text or a "true" or "false" name belongs to the tree,
// while an array or dictionary is built for the caller. TicketReleaseItemValue tells them apart.
TicketStatus TicketReadItemValue(ObjHeader* entry, const ObjHeader* key, ObjHeader** value, ObjHeader** client,
                                 ObjHeader** typeName, uint32_t* kind) {
    ScopedLock guard(&ObjLock());
    if (value) {
        *value = nullptr;
    }
    if (client) {
        *client = nullptr;
    }
    if (typeName) {
        *typeName = nullptr;
    }
    if (kind) {
        *kind = kXmlText;
    }
    if (!entry || !value || !IsString(key)) {
        return kTicketBadParameter;
    }
    // The items of an entry are searched, never the entry's own pairs, so that an item key equal to the
    // creator or item-array key still finds the item.
    ObjHeader* items = TreeIsItemEntry(entry) ? TreeGetChildAt(entry, kItemArrayPosition) : entry;
    ObjHeader* item = nullptr;
    int32_t position = 0;
    // The search hands back the element that holds the key and the key's position in it, so the
    // value is the next child: a key at 0 has its value at 1.
    if (!TreeFindElement(items, "key", key, &item, &position, nullptr)) {
        return kTicketKeyNotFound;
    }
    const auto at = static_cast<uint32_t>(position);
    ObjHeader* element = TreeGetChildAt(item, at + 1);
    ObjHeader* name = TreeElementName(element);
    if (IsTextValueName(name)) {
        ObjHeader* textNode = XmlTreeGetNode(TreeGetChildAt(element, 0));
        *value = XmlNodeGetString(textNode);
        if (typeName) {
            *typeName = name;
        }
        // An element without a text node keeps the preset kXmlText.
        if (kind && textNode) {
            *kind = XmlNodeGetKind(textNode);
        }
    } else if (TreeText("array").Matches(name) || TreeText("dict").Matches(name)) {
        *value = TreeText("array").Matches(name) ? ArrayFromElement(element) : DictFromElement(element);
        // A container that was built leaves *typeName null and *kind at its preset.
        if (!*value) {
            return kTicketOutOfMemory;
        }
    } else if (TreeText("true").Matches(name) || TreeText("false").Matches(name)) {
        *value = name;
        if (typeName) {
            *typeName = name;
        }
        // The name as value with this kind is the form MakeItem takes for an empty element, so a
        // boolean can be written back as it was read.
        if (kind) {
            *kind = kTextKindEmptyElement;
        }
    } else {
        // A key whose following element has none of the known names is reported like a missing
        // key.
        return kTicketKeyNotFound;
    }
    if (client) {
        // The item's own client pair, looked for after the item key (which may have the same text).
        int32_t clientAt = 0;
        // For an item made by MakeItem the key is at 0, the search starts at 1, finds the client
        // key at 2 and takes the text at 3.
        if (TreeFindChildElementFrom(item, at + 1, "key", kTicketClientKey, &clientAt)) {
            *client = TreeGetElementText(TreeGetChildAt(item, static_cast<uint32_t>(clientAt) + 1));
        }
    }
    return kTicketOk;
}

// Strings are left alone because they belong to the tree, so a value from TicketReadItemValue can
// be passed here whatever its kind.
void TicketReleaseItemValue(ObjHeader* value) {
    const uint32_t type = ObjGetTypeId(value);
    if (type == ArrayTypeId()) {
        ArrayReleaseDeep(value);
    } else if (type == DictTypeId()) {
        DictReleaseDeep(value, 1);
    }
}

TicketStatus TicketFindItem(ObjHeader* ticket, const ObjHeader* key, ObjHeader** value, ObjHeader** client,
                            ObjHeader** typeName, uint32_t* kind) {
    ScopedLock guard(&ObjLock());
    // Only *value is cleared this early. The other outs are cleared by TicketReadItemValue, so
    // they keep their old contents when the key has no entry.
    if (value) {
        *value = nullptr;
    }
    // An empty key is refused here with -50, while TicketFindItemArray lets it through to the
    // lookup.
    if (!ticket || !value || !IsString(key) || StrGetLength(key) == 0) {
        return kTicketBadParameter;
    }
    ObjHeader* entry = TicketFindItemEntry(ticket, key);
    if (!entry) {
        return kTicketKeyNotFound;
    }
    return TicketReadItemValue(entry, key, value, client, typeName, kind);
}

// The array handed out is a borrowed node of the tree, as TicketWriteItem and
// TicketWriteContainerItem take it.
TicketStatus TicketFindItemArray(ObjHeader* ticket, const ObjHeader* key, ObjHeader** itemArray) {
    ScopedLock guard(&ObjLock());
    if (itemArray) {
        *itemArray = nullptr;
    }
    if (!ticket || !itemArray || !IsString(key)) {
        return kTicketBadParameter;
    }
    ObjHeader* entry = TicketFindItemEntry(ticket, key);
    if (!entry) {
        return kTicketKeyNotFound;
    }
    *itemArray = TreeGetChildAt(entry, kItemArrayPosition);
    return kTicketOk;
}

// The item is appended without a look for the same key, so the array can hold several items.
TicketStatus TicketWriteItem(ObjHeader* itemArray, const ObjHeader* key, const ObjHeader* valueName,
                             const ObjHeader* text, const ObjHeader* creator, uint8_t stateFlag, uint32_t textKind) {
    ScopedLock guard(&ObjLock());
    if (!IsTree(itemArray)) {
        return kTicketBadParameter;
    }
    ObjHeader* item = nullptr;
    const TicketStatus status = MakeItem(key, valueName, text, creator, stateFlag, textKind, &item, nullptr);
    if (status != kTicketOk) {
        return status;
    }
    // A refused item has already been released by Adopt.
    return Adopt(itemArray, item) ? kTicketOk : kTicketBadParameter;
}

// No lookup is made, so a second entry can arise for a key; the walk goes on finding the earlier
// one.
TicketStatus TicketAddItemEntry(ObjHeader* ticket, const ObjHeader* creator, const ObjHeader* key,
                                const ObjHeader* valueName, const ObjHeader* text, uint8_t stateFlag,
                                uint32_t textKind) {
    return TicketPutItem(ticket, nullptr, creator, key, valueName, text, stateFlag, textKind, nullptr);
}

TicketStatus TicketReplaceItem(ObjHeader* ticket, const ObjHeader* creator, const ObjHeader* key,
                               const ObjHeader* valueName, const ObjHeader* text, uint8_t stateFlag,
                               uint32_t textKind) {
    // Holding the lock over both calls keeps the found entry valid until its item is replaced.
    // When none is found, the null entry makes TicketPutItem add one.
    ScopedLock guard(&ObjLock());
    return TicketPutItem(ticket, TicketFindItemEntry(ticket, key), creator, key, valueName, text, stateFlag, textKind,
                   nullptr);
}

TicketStatus TicketWriteContainerItem(ObjHeader* itemArray, const ObjHeader* key, const ObjHeader* containerName,
                                      const ObjHeader* creator, uint8_t stateFlag, ObjHeader** valueElement) {
    ScopedLock guard(&ObjLock());
    if (valueElement) {
        *valueElement = nullptr;
    }
    if (!IsTree(itemArray)) {
        return kTicketBadParameter;
    }
    ObjHeader* item = nullptr;
    ObjHeader* value = nullptr;
    // The null text and kind 0 give an empty element named by containerName, which the caller
    // fills through *valueElement.
    const TicketStatus status = MakeItem(key, containerName, nullptr, creator, stateFlag, 0, &item, &value);
    if (status != kTicketOk) {
        return status;
    }
    if (!Adopt(itemArray, item)) {
        return kTicketBadParameter;
    }
    // The element is already linked into the tree here, so whatever the caller adds to it shows in
    // the ticket at once.
    if (valueElement) {
        *valueElement = value;
    }
    return kTicketOk;
}

// Like TicketAddItemEntry, this adds an entry even when the key has one.
TicketStatus TicketAddContainerEntry(ObjHeader* ticket, const ObjHeader* creator, const ObjHeader* key,
                                     const ObjHeader* containerName, uint8_t stateFlag, ObjHeader** valueElement) {
    return TicketPutItem(ticket, nullptr, creator, key, containerName, nullptr, stateFlag, 0, valueElement);
}

TicketStatus TicketReplaceContainerItem(ObjHeader* ticket, const ObjHeader* creator, const ObjHeader* key,
                                        const ObjHeader* containerName, uint8_t stateFlag,
                                        ObjHeader** valueElement) {
    ScopedLock guard(&ObjLock());
    // The old item is gone once this succeeds, so a failure while filling the new container does
    // not bring it back.
    return TicketPutItem(ticket, TicketFindItemEntry(ticket, key), creator, key, containerName, nullptr, stateFlag, 0,
                   valueElement);
}
