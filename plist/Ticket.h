// Job tickets: the tree of a property list in the print-ticket layout, whose top "dict" element is the
// ticket. Creation with its header pairs, disposal, copying through XML text, the header readers and the
// merge of one ticket into another. Item entries are in TicketItem.h.
#pragma once

#include <cstdint>

#include "plist/ObjRuntime.h"
#include "plist/TicketStatus.h"
#include "plist/TicketTree.h"

// Texts of the ticket layout.
inline constexpr char kTicketApiVersionKey[] = "com.apple.print.ticket.APIVersion";
inline constexpr char kTicketApiVersion[] = "00.20";
inline constexpr char kTicketPrivateLockKey[] = "com.apple.print.ticket.privateLock";
inline constexpr char kTicketPrivateLock[] = "false";
inline constexpr char kTicketTypeKey[] = "com.apple.print.ticket.type";
inline constexpr char kTicketCreatorKey[] = "com.apple.print.ticket.creator";
inline constexpr char kTicketItemArrayKey[] = "com.apple.print.ticket.itemArray";
inline constexpr char kTicketClientKey[] = "com.apple.print.ticket.client";
inline constexpr char kTicketModDateKey[] = "com.apple.print.ticket.modDate";
inline constexpr char kTicketStateFlagKey[] = "com.apple.print.ticket.stateFlag";
// The type of the tickets the exports and the event builders create.
inline constexpr char kTicketJobTicketType[] = "com.apple.print.JobTicket";

// Creates a ticket: a document tree holding the "xml" processing instruction and a "plist" element whose
// "dict" holds the header pairs (API version "00.20", private lock "false" and, when type is a string, the
// ticket type). The caller owns *ticket and frees it with TicketDispose. -50 for a null ticket, -108 when
// the document node or any later node cannot be made, -30891 when the document's tree node cannot be
// made; nothing is left behind on failure.
TicketStatus TicketCreate(ObjAllocator allocator, const ObjHeader* type, ObjHeader** ticket);
// Frees the whole tree of which ticket is any node; 0. Null and objects that are not tree nodes are left.
TicketStatus TicketDispose(ObjHeader* ticket);
// Copies a ticket through XML text into a separate tree with the same elements and texts (setter texts
// come back as ordinary texts). The caller owns *copy (TicketDispose). -50 for a ticket that is not a tree
// node, a null allocator or a null copy; -108 when the text cannot be written; -30884 when it cannot be
// parsed back into a tree; 20100 when the new tree has no ticket. Nothing is left behind on failure.
TicketStatus TicketCopy(ObjAllocator allocator, ObjHeader* ticket, ObjHeader** copy);
// The first child of the "plist" element found below tree, without a reference. -50 for a null out;
// 20100 when there is no "plist" element or it is empty.
TicketStatus TicketGetPlistRoot(ObjHeader* tree, ObjHeader** ticket);
// The XML text of the whole tree of ticket in a new data object, owned by the caller. -50, -108.
TicketStatus TicketToXmlData(ObjHeader* ticket, ObjHeader** data);
// Parses XML text held in a data object into a new ticket, owned by the caller (TicketDispose). -50 when
// any argument is null or 0, -30884 when the text cannot be parsed, 20100 when it holds no ticket.
TicketStatus TicketFromXmlData(ObjAllocator allocator, const ObjHeader* data, ObjHeader** ticket, uint32_t flag);
// The text of the API version and of the ticket type among the ticket's own children, without a
// reference. -50 for null arguments, -9589 when the key is absent; the API version gives -30891 and the
// type -9580 when the value or its text is missing.
TicketStatus TicketGetApiVersion(ObjHeader* ticket, ObjHeader** version);
TicketStatus TicketGetType(ObjHeader* ticket, ObjHeader** type);
// The element after the first "key" element with the text anywhere below tree, without a reference.
// -50 for null arguments, -9589 when there is no such key, -9584 when nothing follows it.
TicketStatus TicketFindKeyValue(ObjHeader* tree, TreeText key, ObjHeader** value);
// Merges the pairs of source (a ticket or a dictionary below one) into destination, leaving out the header
// pairs. An item entry replaces the item of the destination's entry of that key, or becomes a new entry,
// with the source item's value and its client as creator; a "dict" that is not an entry replaces the
// children of the destination's value of that key by its own merged pairs, or is appended merged into a
// new "dict". Other values outside entries (leaves, lists) and keys without a value are left out.
// -50 for null arguments; otherwise 0 or the first failure of a write (-108).
// Each source key is looked up in a table of the destination's keys, so a merge is linear.
TicketStatus TicketMerge(ObjHeader* destination, ObjHeader* source);
// The same merge with a scan of the destination per source key (what the table stands in for).
TicketStatus TicketMergeByScan(ObjHeader* destination, ObjHeader* source);
// TicketCopy of ticket, then TicketMerge of second into the copy. -50 for null arguments, the codes of
// both; on failure the copy is disposed of and *merged stays null.
TicketStatus TicketCopyMerged(ObjAllocator allocator, ObjHeader* ticket, ObjHeader* second, ObjHeader** merged);

// -30884, the code of a text that cannot be parsed.
TicketStatus TicketParseFailure();
// Appends child below parent (TreeAppendChild): 0, or -50 when the tree refuses it.
TicketStatus TicketAppendChild(ObjHeader* parent, ObjHeader* child);
