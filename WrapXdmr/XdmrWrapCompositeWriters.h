// The writers of the composite operations' answers: objects with their attributes (the handle lists and
// Get2), values tagged with their object (the object-attribute lists) and log records, each appended to a
// growing block of the wrapper's allocator that a dry run of the same writing sizes. Kept apart from the
// operations so that they can be driven without a client.
#pragma once

#include <cstdint>

#include "WrapXdmr/XdmrStatus.h"
#include "siblings/krvxdm6/xdmr_values.h"

// How objects are written: per object its u32 handle, then each attribute as id and value (the handle
// lists), or with the u16 attribute count after the handle and a u16 length before each value (Get2).
enum class XdmrObjectForm : uint8_t { kHandleAttributes, kGet2 };

// Each appends to *block (of *length bytes; null when empty): a new exact-size block of the old bytes and
// the new ones, the old block freed. 1 (the block unchanged when nothing is written); 9 for a value that
// cannot be converted; 11 for a count its nodes do not hold; 5 when the block would pass 65535 bytes;
// 0x8009 when the new block cannot be had. On every failure the block stays as it was.
XdmrStatus xdmrWrapAppendObjects(uint8_t** block, uint16_t* length, XdmrObjectForm form, const XDMR_OBJECT* objects,
                                 uint16_t count);
// Per value its object's u32 handle, then its id and value.
XdmrStatus xdmrWrapAppendTaggedValues(uint8_t** block, uint16_t* length, const XDMR_TAGGED_VALUE* values,
                                      uint16_t count);
// The same for values of one object (each carrying its id).
XdmrStatus xdmrWrapAppendObjectValues(uint8_t** block, uint16_t* length, uint32_t object, const XDMR_VALUE* values,
                                      uint16_t count);
// Per record its u32 record id (the object's handle), then its attributes as an attribute list; an
// attribute that cannot be converted is left out of its list.
XdmrStatus xdmrWrapAppendRecords(uint8_t** block, uint16_t* length, const XDMR_OBJECT* records, uint16_t count);
