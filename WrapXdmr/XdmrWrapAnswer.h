// The Glue form of a multi-attribute answer: each attribute of the client's value nodes as its id and
// value, in one exact-size block of the wrapper's allocator. Kept apart from the operations so that it
// can be driven without a client.
#pragma once

#include <cstdint>

#include "WrapXdmr/XdmrStatus.h"
#include "siblings/krvxdm6/xdmr_values.h"

// Writes count id-carrying nodes as {u16 id, value} one after another into a block sized by a dry run of
// the same writing; a node whose value cannot be converted is left out. 1 with the block (null when
// nothing was written), its length and the number written; 5 when the form would pass 65535 bytes;
// 0x8009 when the block cannot be had. The caller frees the block with xdmrFree.
XdmrStatus xdmrWrapWriteAttributes(const XDMR_VALUE* values, uint16_t count, uint8_t** block, uint16_t* length,
                                   uint16_t* written);
