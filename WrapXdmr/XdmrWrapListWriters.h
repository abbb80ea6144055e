// The writers of the paged lists' answers: the check of an entry count against the data it describes,
// and the Glue form of ListEx items and list elements in a block sized by a dry run of the same writing.
#pragma once

#include <cstdint>

#include "WrapXdmr/WrapNamespace.h"

// What a list answer's entries are.
enum class XdmrListEntries : uint8_t {
    kHandles,  // u32 handles: a count needs four bytes of data each
    kBytes,    // wire bytes of varying size: a count needs data
};

// 1 when the data holds count entries of this kind; 11 for a count the data does not hold (a count
// with no data, or handles beyond the length), since readers take count entries from it.
XdmrStatus xdmrWrapCheckListEntries(XdmrListEntries entries, const void* data, uint32_t length, uint16_t count);

// How list values are written: ListEx items by the answer's value type (GlueWriteListItem), or list
// elements as bare values in the layout of the list's attribute (GlueWriteValue).
enum class XdmrListValues : uint8_t { kItems, kElements };

// Writes count value nodes into a new zero-filled block of exactly the Glue form's length (the caller
// frees it with xdmrFree; none for an empty form). 1; 11 for a count without nodes; 9 for a node that
// cannot be converted; 5 when the form passes 16 bits; 0x8009 without a block. *block stays null on
// every failure.
XdmrStatus xdmrWrapWriteListValues(XdmrListValues kind, uint16_t code, const XDMR_VALUE* values, uint16_t count,
                                   uint8_t** block, uint16_t* length);
