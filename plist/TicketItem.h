// Item entries of a ticket: the search for the entry of an item key, the reading of an entry's value and
// the writing of one item, in place of the entry's items or as a new entry. Keys, creators, names and texts
// are string objects. What is read belongs to the tree unless said otherwise.
#pragma once

#include <cstdint>

#include "plist/ObjRuntime.h"
#include "plist/TicketStatus.h"

// True for a non-null node that does not have exactly four children.
bool TreeIsNotItemEntry(const ObjHeader* node);
// Whether node has the shape of an item entry: a "dict" element with exactly four children (creator key
// and text, item-array key and the "array" of items).
bool TreeIsItemEntry(const ObjHeader* node);

// The entry of an item key: among node's children in order, the element after a "key" element with
// the key's bytes, when that element is an entry; a "key" followed by anything else (a header value under
// the same text) is passed over. A "dict" child that is not an entry is searched first, before the walk
// goes on; entries and items are never searched. Null when there is none; no reference.
// The lookup goes through the key index kept beside node (EntryIndex.h) when there is one.
ObjHeader* TicketFindItemEntry(ObjHeader* node, const ObjHeader* key);
// The same search done by the walk itself, without the index: what the index must agree with.
ObjHeader* TicketFindItemEntryByWalk(ObjHeader* node, const ObjHeader* key);

// Reads the value of an entry's first item for key. *value is the text's string (null when the value
// element has no text) for "integer", "date", "string", "data" and "real", with *typeName the element name
// and *kind the text's node kind; for "true" and "false" the element's name, as value and type name, kind 2;
// for "array" and "dict" a new container (ArrayFromElement, DictFromElement) that the caller owns and
// releases deep. *client is the text after the item's "com.apple.print.ticket.client" key. client,
// typeName and kind may be null; their defaults are null, null and 6. -50 for null entry, key or value;
// -9589 when the entry has no item of the key or its value element is of no known kind; -108 when a
// container cannot be built.
TicketStatus TicketReadItemValue(ObjHeader* entry, const ObjHeader* key, ObjHeader** value, ObjHeader** client,
                                 ObjHeader** typeName, uint32_t* kind);
// Releases a value that TicketReadItemValue or TicketFindItem handed out: a container deeply (with its
// keys), nothing for the strings and names that belong to the tree. Null is ignored.
void TicketReleaseItemValue(ObjHeader* value);
// TicketFindItemEntry of the key in ticket, then TicketReadItemValue. *value is cleared first. -50 for a
// null ticket or value or a key that is not a non-empty string; -9589 when there is no entry.
TicketStatus TicketFindItem(ObjHeader* ticket, const ObjHeader* key, ObjHeader** value, ObjHeader** client,
                            ObjHeader** typeName, uint32_t* kind);
// The item array of the key's entry in ticket, without a reference. -50, -9589.
TicketStatus TicketFindItemArray(ObjHeader* ticket, const ObjHeader* key, ObjHeader** itemArray);

// Appends one item to an item array: "key" with the item key, the value element, the client key with the
// creator as text, the modification-date key with an empty "date", and the state-flag key with "integer"
// "1" (flag 1) or "0". Text kind 2 makes the value an empty element named by text ("true", "false"); any
// other kind an element named valueName with one text child of that kind (none for a null text). -50 for
// a null item array, a key or name that is not a string, or kind 2 without a text; -108 when a node cannot
// be made, with nothing appended.
TicketStatus TicketWriteItem(ObjHeader* itemArray, const ObjHeader* key, const ObjHeader* valueName,
                             const ObjHeader* text, const ObjHeader* creator, uint8_t stateFlag, uint32_t textKind);
// Appends a "key" element with the item key and a new entry (creator key and text, item-array key, an
// "array" holding the one item of TicketWriteItem) at the end of ticket. Codes as TicketWriteItem; on
// failure the ticket is left as it was.
TicketStatus TicketAddItemEntry(ObjHeader* ticket, const ObjHeader* creator, const ObjHeader* key,
                                const ObjHeader* valueName, const ObjHeader* text, uint8_t stateFlag,
                                uint32_t textKind);
// Writes the item of key: when the ticket has an entry of the key, its items are replaced by the one new
// item (the entry's creator stays; the item carries creator as its client); otherwise TicketAddItemEntry.
// Codes as TicketWriteItem; on failure the ticket is left as it was.
TicketStatus TicketReplaceItem(ObjHeader* ticket, const ObjHeader* creator, const ObjHeader* key,
                               const ObjHeader* valueName, const ObjHeader* text, uint8_t stateFlag,
                               uint32_t textKind);

// Writes one item of key in place of the items of entry (an entry below ticket) or, for a null entry, as
// a new entry at the end of ticket; *valueElement (when asked) is the item's value element, without a
// reference. Codes as TicketWriteItem; on failure the ticket is left as it was.
TicketStatus TicketPutItem(ObjHeader* ticket, ObjHeader* entry, const ObjHeader* creator, const ObjHeader* key,
                           const ObjHeader* valueName, const ObjHeader* text, uint8_t stateFlag, uint32_t textKind,
                           ObjHeader** valueElement);

// The container twins: the item's value is an empty element named containerName ("array" or "dict"),
// handed back through *valueElement without a reference (the tree holds it) for the caller to fill.
TicketStatus TicketWriteContainerItem(ObjHeader* itemArray, const ObjHeader* key, const ObjHeader* containerName,
                                      const ObjHeader* creator, uint8_t stateFlag, ObjHeader** valueElement);
TicketStatus TicketAddContainerEntry(ObjHeader* ticket, const ObjHeader* creator, const ObjHeader* key,
                                     const ObjHeader* containerName, uint8_t stateFlag, ObjHeader** valueElement);
TicketStatus TicketReplaceContainerItem(ObjHeader* ticket, const ObjHeader* creator, const ObjHeader* key,
                                        const ObjHeader* containerName, uint8_t stateFlag,
                                        ObjHeader** valueElement);
