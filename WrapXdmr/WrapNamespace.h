// The Glue form: the byte-packed values, method results and parameters the wrapper and the plug-ins
// exchange, and the conversions between it and the protocol client's value records. Every writer goes
// through a GlueSink, which either writes into a block or only measures, so a block can be sized by a dry
// run of the very walk that fills it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "WrapXdmr/XdmrStatus.h"
#include "siblings/krvxdm6/xdmr_values.h"

// The running position in a Glue block. Numbers go out little-endian and unaligned. A write that would
// pass the end of the block, or take the offset past 65535 (offsets and lengths are 16-bit), fails and
// writes nothing. A measuring sink writes nothing and only advances.
class GlueSink {
public:
    static GlueSink Into(uint8_t* block, size_t size, uint16_t offset = 0) { return GlueSink(block, size, offset); }
    static GlueSink Measure(uint16_t offset = 0) { return GlueSink(nullptr, kMaxOffset, offset); }

    bool measuring() const { return block_ == nullptr; }
    uint16_t offset() const { return static_cast<uint16_t>(offset_); }

    // The low width bytes of value (1, 2, 4 or 8), little-endian.
    bool Put(uint64_t value, unsigned width) {
        if (!Fits(width)) {
            return false;
        }
        if (block_) {
            for (unsigned i = 0; i < width; ++i) {
                block_[offset_ + i] = static_cast<uint8_t>(value >> (8 * i));
            }
        }
        offset_ += width;
        return true;
    }
    bool PutBytes(const uint8_t* bytes, size_t count);
    // A u16 placeholder; at receives its offset for Patch16.
    bool Reserve16(uint16_t* at);
    void Patch16(uint16_t at, uint16_t value);
    // Takes the offset back to an earlier one and zeroes what was written after it.
    void Rewind(uint16_t to);

private:
    static constexpr uint32_t kMaxOffset = 0xFFFF;
    GlueSink(uint8_t* block, size_t size, uint16_t offset)
        : block_(block), limit_(size < kMaxOffset ? static_cast<uint32_t>(size) : kMaxOffset), offset_(offset) {}
    bool Fits(size_t count) const { return offset_ <= limit_ && count <= limit_ - offset_; }

    uint8_t* block_;
    uint32_t limit_;
    uint32_t offset_;
};

// Primitives. Each writes at the sink's offset and advances it; false (nothing written) when the bytes
// do not fit or the value does not fit its field.
// One, two or four bytes of value; another size writes nothing and logs "***xdmrCommonCopy Size:%d".
bool xdmrCommonCopy(GlueSink& sink, uint32_t value, int size);
// u8 length n, then n bytes; more than 255 bytes fail.
bool GlueBytes(GlueSink& sink, const uint8_t* bytes, size_t count);
// u16 code, u8 length n, then n bytes: the form of every device text.
bool GlueText(GlueSink& sink, uint16_t code, const uint8_t* bytes, size_t count);
// 2, 3 or 4 u32 words in a row.
bool GlueU32Group(GlueSink& sink, const uint32_t* words, size_t count);
struct GlueBytePair {
    uint8_t code;
    uint32_t value;
};
// u8 count n, then n times {u8, u32}; more than 255 pairs fail.
bool GlueBytePairs(GlueSink& sink, const GlueBytePair* pairs, size_t count);

// The value of an attribute in the layout of its id: 1, or 9 (nothing written) when the id has no layout
// (logged), the tree does not have the layout's shape, a number does not fit its width, or the bytes do not
// fit the block.
XdmrStatus XdmrToGlue(GlueSink& sink, uint16_t attributeId, const XDMR_VALUE* value);
// u16 id, a u16 length placeholder when withLength, the value, then the length patched to the value's
// bytes. Returns the status of XdmrToGlue; the id and placeholder stay written when the value fails.
XdmrStatus GlueWriteAttribute(GlueSink& sink, uint16_t attributeId, const XDMR_VALUE* value, bool withLength);
// The same without the id (list elements): the optional length, then the value.
XdmrStatus GlueWriteValue(GlueSink& sink, uint16_t attributeId, const XDMR_VALUE* value, bool withLength);
// A ListEx item by the answer's value type: 4 a u16, 24 a u8, 25 GlueBytes; another type is logged and 9.
XdmrStatus GlueWriteListItem(GlueSink& sink, uint16_t valueType, const XDMR_VALUE* value);
// u16 count, then {u16 id, u16 length, value} per element of a LIST of id-carrying nodes. An element
// that cannot be converted is taken out again and the count patched to the number written; no list, or a
// list without its elements, is written with count 0. 9 (nothing written) for a node that is not a list or
// when not even the count fits.
XdmrStatus GlueWriteAttributeList(GlueSink& sink, const XDMR_VALUE* list);

// The same on a block and a running offset. Without block or offset nothing is written and the result is
// 1 (11 for GlueWriteAttribute).
XdmrStatus XdmrToGlue(uint8_t* block, size_t size, uint16_t* offset, uint16_t attributeId, const XDMR_VALUE* value);
XdmrStatus GlueWriteAttribute(uint8_t* block, size_t size, uint16_t* offset, uint16_t attributeId,
                              const XDMR_VALUE* value, bool withLength);

// Method parameters: the plug-in's little-endian Glue bytes into the client's device form, in a block the
// caller frees with GlueToXdmrMethodFree and the same method. lengthPair gets {device length, 0}.
// 6 for a missing argument, a zero length or a length the method's layout does not match; 14 (logged) for
// a method without a conversion; 0x8009 when a block cannot be had (the length pair cleared).
XdmrStatus GlueToXdmrMethod(void** block, uint16_t lengthPair[2], uint16_t method, const uint8_t* glue,
                            uint16_t length);
// 1, or 14 (logged) for a method GlueToXdmrMethod does not convert. Null is ignored.
XdmrStatus GlueToXdmrMethodFree(void* block, uint16_t method);
// A method result in device form into out (length bytes, zero-filled by the caller), the big-endian
// numbers of the reordered methods turned little-endian, every other result copied. 11 without bytes or
// out, or when a count in the result does not fit the length (out is then left as it was).
XdmrStatus XdmrToGlueMethodResult(uint16_t method, const uint8_t* bytes, size_t length, uint8_t* out);

// An attribute parameter {u16 code, u8 n, n bytes} of a text attribute into the client's XDMR_TEXT, the
// bytes copied after it; lengthPair gets {16 + n, 0}. A length other than n + 3 gives 6 with the record
// still handed over, holding only the bytes within the length. 9 (logged) for another attribute, 6 for a
// missing argument, 0x8009 when memory is exhausted. The caller frees the record with
// GlueToXdmrAttributeFree on every path.
XdmrStatus GlueToXdmrAttribute(XDMR_TEXT** record, uint16_t lengthPair[2], uint16_t attributeId, const uint8_t* glue,
                               uint16_t length);
// Frees the copy and the record: 1, or 9 (logged) for an attribute GlueToXdmrAttribute does not take.
XdmrStatus GlueToXdmrAttributeFree(XDMR_TEXT* record, uint16_t attributeId);

// The packet size of a binding from its address record (the protocol address type is the u16 at offset
// 32): 1024 for local ports (types 6 and 15), else 480; 480 without a record.
uint16_t xdmrGetPacketSize(const void* bindAddressRecord);
// How many object handles one handle-attribute request of these attributes may carry in a packet: 0 for
// no ids, 1 when an id has a variable or unknown size (unknown ids are logged), else
// (packetSize - 4) / (sum of sizes + 2 * count + 4), at least 1.
uint16_t gGetPacketHandleCount(uint16_t packetSize, uint16_t count, const uint16_t* ids);
