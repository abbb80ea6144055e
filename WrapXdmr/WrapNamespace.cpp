// The Glue writers and conversions: attribute values, list items and attribute lists from the client's
// trees (by the layouts of GlueLayouts.cpp), method and attribute parameters into the client's device
// form, method results back, and the packet sizes that bound list answers.
#include "WrapXdmr/WrapNamespace.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "WrapXdmr/GlueLayouts.h"
#include "WrapXdmr/XdmrWrapUtil.h"

// ---- GlueSink and the primitives ----

bool GlueSink::PutBytes(const uint8_t* bytes, size_t count) {
    // Both tests come before any change, so a refused call leaves the block and the offset as they
    // were. A null source is accepted only for zero bytes.
    if (!Fits(count) || (count > 0 && !bytes)) {
        return false;
    }
    // Without a block the sink only measures: nothing is copied, yet the offset below advances by
    // the same count, so a measuring pass and a writing pass over the same data end at the same
    // offset.
    if (block_ && count > 0) {
        std::memcpy(block_ + offset_, bytes, count);
    }
    offset_ += static_cast<uint32_t>(count);
    return true;
}

// Puts a zero placeholder and hands back its position, for a length that is known only once the
// bytes after it are written; Patch16 then fills it in.
bool GlueSink::Reserve16(uint16_t* at) {
    *at = offset();
    return Put(0, 2);
}

void GlueSink::Patch16(uint16_t at, uint16_t value) {
    // A measuring sink has nothing to patch, and both bytes must already lie below the offset. The
    // sum is taken in 32 bits, so at = 65535 gives 65537 and fails the test instead of wrapping to
    // 1.
    if (block_ && static_cast<uint32_t>(at) + 2 <= offset_) {
        block_[at] = static_cast<uint8_t>(value);
        block_[at + 1] = static_cast<uint8_t>(value >> 8);
    }
}

// Takes back everything from the given offset on and zeroes it, so an abandoned value leaves no
// bytes behind: going from 20 to 12 clears bytes 12 to 19. It never moves forward; a target at or
// past the offset changes nothing.
void GlueSink::Rewind(uint16_t to) {
    if (to >= offset_) {
        return;
    }
    if (block_) {
        std::memset(block_ + to, 0, offset_ - to);
    }
    offset_ = to;
}

bool xdmrCommonCopy(GlueSink& sink, uint32_t value, int size) {
    if (size != 1 && size != 2 && size != 4) {
        XDMR_LOG(0, kXdmrLogTrace, "***xdmrCommonCopy Size:%d", size);
        return false;
    }
    return sink.Put(value, static_cast<unsigned>(size));
}

// Writes a u8 count and then the bytes, so 3 bytes take 4. Longer input than the count can express
// is refused, not cut.
bool GlueBytes(GlueSink& sink, const uint8_t* bytes, size_t count) {
    if (count > 0xFF || (count > 0 && !bytes)) {
        return false;
    }
    const uint16_t start = sink.offset();
    if (sink.Put(count, 1) && sink.PutBytes(bytes, count)) {
        return true;
    }
    // The count may already be in when the bytes turn out not to fit, so the whole value is taken
    // back.
    sink.Rewind(start);
    return false;
}

// Writes the u16 code, a u8 count and the bytes: a text of 5 bytes takes 8. GlueToXdmrAttribute
// reads this same form in the other direction.
bool GlueText(GlueSink& sink, uint16_t code, const uint8_t* bytes, size_t count) {
    if (count > 0xFF || (count > 0 && !bytes)) {
        return false;
    }
    const uint16_t start = sink.offset();
    if (sink.Put(code, 2) && sink.Put(count, 1) && sink.PutBytes(bytes, count)) {
        return true;
    }
    sink.Rewind(start);
    return false;
}

// No count is written, so a reader has to know from elsewhere how many words follow. Three words
// take 12 bytes, and a group that does not fit completely is taken back.
bool GlueU32Group(GlueSink& sink, const uint32_t* words, size_t count) {
    if (count < 2 || count > 4 || !words) {
        return false;
    }
    const uint16_t start = sink.offset();
    for (size_t i = 0; i < count; ++i) {
        if (!sink.Put(words[i], 4)) {
            sink.Rewind(start);
            return false;
        }
    }
    return true;
}

// Each pair takes 5 bytes, a u8 code and a u32 value, after one u8 count: 3 pairs take 16 bytes.
// An empty set is valid and writes just the zero count.
bool GlueBytePairs(GlueSink& sink, const GlueBytePair* pairs, size_t count) {
    if (count > 0xFF || (count > 0 && !pairs)) {
        return false;
    }
    const uint16_t start = sink.offset();
    bool ok = sink.Put(count, 1);
    for (size_t i = 0; ok && i < count; ++i) {
        ok = sink.Put(pairs[i].code, 1) && sink.Put(pairs[i].value, 4);
    }
    if (!ok) {
        sink.Rewind(start);
    }
    return ok;
}

// ---- Attribute values, list items and attribute lists ----

XdmrStatus XdmrToGlue(GlueSink& sink, uint16_t attributeId, const XDMR_VALUE* value) {
    const GlueItem* layout = GlueLayoutOf(attributeId);
    if (!layout) {
        XDMR_LOG(0, kXdmrLogXdmrToGlueAttribute, "AttribID:%s", xdmrFormatU16First(attributeId));
        return kXdmrNotConvertible;
    }
    // The walker leaves what it wrote before a mismatch, so the start is remembered here and a
    // failed value is removed completely.
    const uint16_t start = sink.offset();
    if (!GlueWalk(*layout, value, sink)) {
        sink.Rewind(start);
        return kXdmrNotConvertible;
    }
    return kXdmrSuccess;
}

// With withLength set, a u16 length goes in front of the value. When the conversion fails,
// XdmrToGlue takes back the value alone; the two reserved bytes stay as zeros and the offset stays
// behind them, so a caller that wants no trace rewinds to its own start.
XdmrStatus GlueWriteValue(GlueSink& sink, uint16_t attributeId, const XDMR_VALUE* value, bool withLength) {
    uint16_t lengthAt = 0;
    if (withLength && !sink.Reserve16(&lengthAt)) {
        return kXdmrNotConvertible;
    }
    const XdmrStatus status = XdmrToGlue(sink, attributeId, value);
    if (withLength && status == kXdmrSuccess) {
        // The length does not count its own two bytes: reserved at 10 with the value ending at 17,
        // it becomes 17 - 10 - 2 = 5.
        sink.Patch16(lengthAt, static_cast<uint16_t>(sink.offset() - lengthAt - 2));
    }
    return status;
}

// Puts the id ahead of what GlueWriteValue writes. As with the length there, the id is not taken
// back when the value cannot be converted.
XdmrStatus GlueWriteAttribute(GlueSink& sink, uint16_t attributeId, const XDMR_VALUE* value, bool withLength) {
    if (!sink.Put(attributeId, 2)) {
        return kXdmrNotConvertible;
    }
    return GlueWriteValue(sink, attributeId, value, withLength);
}

// Chooses the form by value type instead of attribute id, and writes neither an id nor a length:
// type 4 becomes a u16, 24 a u8 and 25 counted bytes. A type outside these three is refused before
// anything is written.
XdmrStatus GlueWriteListItem(GlueSink& sink, uint16_t valueType, const XDMR_VALUE* value) {
    const GlueItem* item = nullptr;
    switch (valueType) {
        case 4:
            item = &glue::kU16;
            break;
        case 24:
            item = &glue::kU8;
            break;
        case 25:
            item = &glue::kBytes;
            break;
        default:
            XDMR_LOG(0, kXdmrLogXdmrToGlueAttribute, "ValueType:%s", xdmrFormatU16First(valueType));
            return kXdmrNotConvertible;
    }
    const uint16_t start = sink.offset();
    if (!GlueWalk(*item, value, sink)) {
        sink.Rewind(start);
        return kXdmrNotConvertible;
    }
    return kXdmrSuccess;
}

XdmrStatus GlueWriteAttributeList(GlueSink& sink, const XDMR_VALUE* list) {
    // A missing list is written as an empty one. This static node gives the walker a real list to
    // read, so the output still carries its u16 count, here 0.
    static const XDMR_VALUE kEmptyList = {XDMR_VT_LIST, 0, 0, {0}};
    if (!list) {
        list = &kEmptyList;
    } else if (list->type != XDMR_VT_LIST) {
        return kXdmrNotConvertible;
    }
    const uint16_t start = sink.offset();
    if (!GlueWalkAttributeList(list, sink, 0)) {
        sink.Rewind(start);
        return kXdmrNotConvertible;
    }
    return kXdmrSuccess;
}

namespace {

// The block-and-offset form of a sink writer: nothing happens without both; the offset follows the sink.
template <class Write>
XdmrStatus OnBlock(uint8_t* block, size_t size, uint16_t* offset, XdmrStatus without, Write&& write) {
    // The two callers want different answers when the block or the offset is missing, so the
    // status for that case is passed in. The offset is read only after this test.
    if (!block || !offset) {
        return without;
    }
    GlueSink sink = GlueSink::Into(block, size, *offset);
    const XdmrStatus status = write(sink);
    *offset = sink.offset();
    return status;
}

}  // namespace

// A missing block or offset counts as success here, with nothing written, whereas the block form
// of GlueWriteAttribute reports kXdmrBadArgument for the same case.
XdmrStatus XdmrToGlue(uint8_t* block, size_t size, uint16_t* offset, uint16_t attributeId, const XDMR_VALUE* value) {
    return OnBlock(block, size, offset, kXdmrSuccess,
                   [&](GlueSink& sink) { return XdmrToGlue(sink, attributeId, value); });
}

XdmrStatus GlueWriteAttribute(uint8_t* block, size_t size, uint16_t* offset, uint16_t attributeId,
                              const XDMR_VALUE* value, bool withLength) {
    return OnBlock(block, size, offset, kXdmrBadArgument,
                   [&](GlueSink& sink) { return GlueWriteAttribute(sink, attributeId, value, withLength); });
}

// ---- Method parameters and results ----

namespace {

// A parameter conversion's outputs start cleared, so no failure path hands over a stale block or length.
template <class T>
void ClearOut(T** block, uint16_t lengthPair[2]) {
    // This runs before the callers check their arguments, so each output is tested on its own; one
    // that is missing does not keep the other from being cleared.
    if (block) {
        *block = nullptr;
    }
    if (lengthPair) {
        lengthPair[0] = 0;
        lengthPair[1] = 0;
    }
}

// The device-form layouts whose numbers are big-endian on the device and little-endian in Glue; the
// same layouts serve the parameters going out and the results coming back.
enum class Shape : uint8_t {
    kNone,        // copied as it is
    kCodedWords,  // u8 n, n x {u8, u16}
    kPairs,       // u8 n, n x 2 bytes (copied once the count is checked)
    k16391,       // {u32, u16, u16, u8}
    k16394,       // {u32, 3 bytes, u16, u32, u32, 2 bytes, u16, 2 bytes}
    k16403,       // u8, u8 n, n x {u8, u8, u16, u8, u32, u32, u8}
    kCodedWord,   // {u8, u16}
    kWordList,    // u16 n, n x u16
    kFirstByte,   // one byte
};

// A big-endian field of a fixed layout, by offset and width.
struct Field {
    uint8_t offset;
    uint8_t width;
};

// Only fields wider than one byte are listed, since single bytes have no order to reverse. Here
// the byte at offset 8 is left out, which is why the fields end at 8 while the layout takes 9.
constexpr Field k16391Fields[] = {{0, 4}, {4, 2}, {6, 2}};
constexpr Field k16394Fields[] = {{0, 4}, {7, 2}, {9, 4}, {13, 4}, {19, 2}};
// These offsets count from the start of one 14-byte entry, not from the start of the block;
// SwapShape adds the entry's position.
constexpr Field k16403Entry[] = {{2, 2}, {5, 4}, {9, 4}};
constexpr Field kCodedWordFields[] = {{1, 2}};
constexpr size_t k16391Bytes = 9;
constexpr size_t k16394Bytes = 23;
constexpr size_t k16394DeviceBytes = 55;
constexpr size_t k16403EntryBytes = 14;
// Added to the byte count to give the length reported for a tagged block: 5 bytes are reported as
// 53.
constexpr size_t kMethodBlockExtra = 48;

// Reversing a field twice restores it, so the same tables serve both directions. Each field must
// lie within the buffer; nothing is checked here.
template <size_t N>
void SwapFields(uint8_t* base, const Field (&fields)[N]) {
    for (const Field& field : fields) {
        std::reverse(base + field.offset, base + field.offset + field.width);
    }
}

// The bytes the shape takes by its own counts, read only within length; 0 when not even the counts are
// there.
size_t ShapeBytes(Shape shape, const uint8_t* bytes, size_t length) {
    // The fixed shapes return their size even when length is smaller, so callers must compare the
    // result with length before touching the bytes. For counted shapes, 4 coded words take 1 + 3 x
    // 4 = 13 bytes and two 16403 entries take 2 + 14 x 2 = 30.
    switch (shape) {
        case Shape::kNone: return length;
        case Shape::kCodedWords: return length >= 1 ? 1 + 3u * bytes[0] : 0;
        case Shape::kPairs: return length >= 1 ? 1 + 2u * bytes[0] : 0;
        case Shape::k16391: return k16391Bytes;
        case Shape::k16394: return k16394Bytes;
        case Shape::k16403: return length >= 2 ? 2 + k16403EntryBytes * bytes[1] : 0;
        case Shape::kCodedWord: return 3;
        // The count is read high byte first, as the device sends it: bytes 01 02 mean 258 words,
        // 518 bytes in all. This must therefore run before SwapShape reverses the count.
        case Shape::kWordList: return length >= 2 ? 2 + 2u * ((bytes[0] << 8) | bytes[1]) : 0;
        case Shape::kFirstByte: return 1;
    }
    return 0;
}

// Reverses the byte order of every number of the shape, in place; the bytes hold the whole shape.
void SwapShape(Shape shape, uint8_t* bytes, size_t used) {
    switch (shape) {
        case Shape::kCodedWords:
            // The entry count is a single byte that no swap changes, so it can be read again on
            // each pass.
            for (unsigned i = 0; i < bytes[0]; ++i) {
                SwapFields(bytes + 1 + 3 * i, kCodedWordFields);
            }
            return;
        case Shape::k16391: return SwapFields(bytes, k16391Fields);
        case Shape::k16394: return SwapFields(bytes, k16394Fields);
        case Shape::k16403:
            for (unsigned i = 0; i < bytes[1]; ++i) {
                SwapFields(bytes + 2 + k16403EntryBytes * i, k16403Entry);
            }
            return;
        case Shape::kCodedWord: return SwapFields(bytes, kCodedWordFields);
        case Shape::kWordList:
            // The count word at 0 is swapped together with the words after it, so the loop is
            // bounded by used and not by the count, which has changed after the first step. With
            // used = 6 the swaps fall at 0, 2 and 4.
            for (size_t at = 0; at + 1 < used; at += 2) {
                std::swap(bytes[at], bytes[at + 1]);
            }
            return;
        default: return;
    }
}

struct MethodRow {
    uint16_t method;
    Shape shape;
    bool taggedBytes = false;  // 104: {u8 kind, u8 n, n bytes} into an XDMR_METHOD_BLOCK
};

// A method must be listed here to be converted at all, even when its bytes are copied as they are.
// The free looks in the same table, so the block it gets is released by the row that made it.
constexpr MethodRow kMethodParams[] = {
    {103, Shape::kNone},          {104, Shape::kNone, true},  {144, Shape::kNone},    {148, Shape::kNone},
    {8208, Shape::kNone},         {8211, Shape::kNone},       {12560, Shape::kNone},  {14849, Shape::kNone},
    {16388, Shape::kCodedWords},  {16389, Shape::kNone},      {16390, Shape::kNone},  {16391, Shape::k16391},
    {16394, Shape::k16394},       {16399, Shape::kNone},      {16400, Shape::kNone},  {16403, Shape::k16403},
    {16406, Shape::kCodedWord},
};

// Unlike the parameter table, a method left out here is not refused: its result is copied
// unchanged. A row is needed only where numbers must be swapped, a count checked or the result cut
// to one byte.
constexpr MethodRow kMethodResults[] = {
    {16386, Shape::kCodedWords}, {16388, Shape::kCodedWords}, {16389, Shape::kPairs},     {16390, Shape::kPairs},
    {16391, Shape::k16391},      {16396, Shape::kFirstByte},  {16397, Shape::kFirstByte}, {16398, Shape::kFirstByte},
    {16399, Shape::kFirstByte},  {16400, Shape::kFirstByte},  {16402, Shape::kCodedWords}, {16403, Shape::k16403},
    {16405, Shape::kWordList},   {16406, Shape::kWordList},
};

template <size_t N>
const MethodRow* FindMethod(const MethodRow (&rows)[N], uint16_t method) {
    // The rows are searched in order and the first match wins, so they need no sorting, but a
    // second row for the same method would never be reached.
    for (const MethodRow& row : rows) {
        if (row.method == method) {
            return &row;
        }
    }
    return nullptr;
}

// Whether the Glue parameter length matches the method's layout; checked before any other byte is read.
// 16394's callers may send the whole device block: its fields are the first 23 bytes.
bool ParamLengthFits(const MethodRow& row, const uint8_t* glue, uint16_t length) {
    // The size test comes first because glue[1] exists only from two bytes on. The match is exact:
    // a count of 5 needs a length of 7.
    if (row.taggedBytes) {
        return length >= 2 && length == glue[1] + 2u;
    }
    if (row.shape == Shape::k16394) {
        return length >= k16394Bytes;
    }
    // For kNone this compares length with itself, so such methods take a parameter of any length.
    // Counted shapes must match exactly, with no trailing bytes.
    return ShapeBytes(row.shape, glue, length) == length;
}

// Builds two allocations, the block and the copy of the bytes it points to; GlueToXdmrMethodFree
// releases both. With a count of 0 there is no copy and the pointer stays null.
void* ConvertTaggedBytes(const uint8_t* glue, uint16_t* deviceLength) {
    const uint8_t count = glue[1];
    uint8_t* copy = nullptr;
    if (count > 0) {
        copy = static_cast<uint8_t*>(XDMR_ALLOC(count));
        if (!copy) {
            return nullptr;
        }
        std::memcpy(copy, glue + 2, count);
    }
    auto* block = static_cast<XDMR_METHOD_BLOCK*>(XDMR_ALLOC(sizeof(XDMR_METHOD_BLOCK)));
    if (!block) {
        // The copy has no owner yet when the block cannot be had, so it is released here.
        xdmrFree(copy);
        return nullptr;
    }
    block->kind = glue[0];
    block->length = count;
    block->bytes = copy;
    *deviceLength = static_cast<uint16_t>(kMethodBlockExtra + count);
    return block;
}

void* ConvertBytes(const MethodRow& row, const uint8_t* glue, uint16_t length, uint16_t* deviceLength) {
    const bool padded = row.shape == Shape::k16394;
    *deviceLength = padded ? static_cast<uint16_t>(k16394DeviceBytes) : length;
    auto* bytes = static_cast<uint8_t*>(XDMR_ALLOC(*deviceLength));
    if (bytes) {
        // For 16394 just the 23 field bytes are copied and swapped, although 55 are allocated and
        // reported; a longer input is cut to those 23. The swap works on the copy, so the caller's
        // bytes stay as they were.
        const size_t used = padded ? k16394Bytes : length;
        std::memcpy(bytes, glue, used);
        SwapShape(row.shape, bytes, used);
    }
    return bytes;
}

}  // namespace

XdmrStatus GlueToXdmrMethod(void** block, uint16_t lengthPair[2], uint16_t method, const uint8_t* glue,
                            uint16_t length) {
    ClearOut(block, lengthPair);
    if (!block || !lengthPair || !glue || length == 0) {
        return kXdmrNotStarted;
    }
    // The order of the checks decides the status: an unknown method gives
    // kXdmrMethodNotConvertible whatever its length, and a known one with a wrong length gives
    // kXdmrNotStarted.
    const MethodRow* row = FindMethod(kMethodParams, method);
    if (!row) {
        XDMR_LOG(0, kXdmrLogGlueToXdmrMethod, "Alloc(%s)", xdmrFormatU16First(method));
        return kXdmrMethodNotConvertible;
    }
    if (!ParamLengthFits(*row, glue, length)) {
        return kXdmrNotStarted;
    }
    uint16_t deviceLength = 0;
    void* converted = row->taggedBytes ? ConvertTaggedBytes(glue, &deviceLength)
                                       : ConvertBytes(*row, glue, length, &deviceLength);
    // The layout was checked before, so a null from either converter can only mean that memory ran
    // out.
    if (!converted) {
        return kXdmrOutOfMemory;
    }
    *block = converted;
    lengthPair[0] = deviceLength;
    return kXdmrSuccess;
}

// The method must be the one the block was converted for, since it decides whether the block holds
// a second allocation to release. An unknown method is refused even for a null block.
XdmrStatus GlueToXdmrMethodFree(void* block, uint16_t method) {
    const MethodRow* row = FindMethod(kMethodParams, method);
    if (!row) {
        XDMR_LOG(0, kXdmrLogGlueToXdmrMethod, "Free(%s)", xdmrFormatU16First(method));
        return kXdmrMethodNotConvertible;
    }
    if (!block) {
        return kXdmrSuccess;
    }
    // The inner copy goes first, because its pointer is read from the block.
    if (row->taggedBytes) {
        xdmrFree(const_cast<uint8_t*>(static_cast<XDMR_METHOD_BLOCK*>(block)->bytes));
    }
    xdmrFree(block);
    return kXdmrSuccess;
}

// Except for the one-byte results, out must have room for length bytes, as the whole result is
// copied. The source is left unswapped.
XdmrStatus XdmrToGlueMethodResult(uint16_t method, const uint8_t* bytes, size_t length, uint8_t* out) {
    if (!bytes || !out) {
        return kXdmrBadArgument;
    }
    const MethodRow* row = FindMethod(kMethodResults, method);
    const Shape shape = row ? row->shape : Shape::kNone;
    const size_t used = ShapeBytes(shape, bytes, length);
    // Results copied as they are skip this test, so an empty one passes. For the others a count
    // that reaches past the received bytes is refused before anything is written to out.
    if (shape != Shape::kNone && (used == 0 || used > length)) {
        return kXdmrBadArgument;
    }
    if (shape == Shape::kFirstByte) {
        out[0] = bytes[0];  // the rest of the result block stays zero
        return kXdmrSuccess;
    }
    std::memcpy(out, bytes, length);
    // Bytes after the shape stay as they came: for 16405 with a count of 2 and a length of 10, the
    // first 6 bytes are swapped and the last 4 are just copied.
    SwapShape(shape, out, used);
    return kXdmrSuccess;
}

// ---- Attribute parameters ----

namespace {

constexpr uint16_t kTextParameterIds[] = {4, 1017, 1018, 1019, 1035, 1039, 1073, 10601};
// The u16 code and the u8 length in front of the text.
constexpr size_t kTextHeadBytes = 3;

bool TakesTextParameter(uint16_t attributeId) {
    return std::find(std::begin(kTextParameterIds), std::end(kTextParameterIds), attributeId) !=
           std::end(kTextParameterIds);
}

}  // namespace

// Builds a text record and a separate copy of its bytes, both released by GlueToXdmrAttributeFree.
// A parameter shorter than its head still gives a record, with length 0.
XdmrStatus GlueToXdmrAttribute(XDMR_TEXT** record, uint16_t lengthPair[2], uint16_t attributeId, const uint8_t* glue,
                               uint16_t length) {
    ClearOut(record, lengthPair);
    if (!record || !lengthPair || !glue) {
        return kXdmrNotStarted;
    }
    if (!TakesTextParameter(attributeId)) {
        XDMR_LOG(0, kXdmrLogGlueToXdmrAttribute, "Alloc(%s)", xdmrFormatU16First(attributeId));
        return kXdmrNotConvertible;
    }
    // Only bytes within the given length are read, whatever the length byte claims.
    const uint16_t code = length >= 2 ? static_cast<uint16_t>(glue[0] | glue[1] << 8) : 0;
    const uint8_t claimed = length >= kTextHeadBytes ? glue[2] : 0;
    const size_t present = length > kTextHeadBytes ? length - kTextHeadBytes : 0;
    // The smaller of the claimed and the present bytes is taken: with length 8 and a length byte
    // of 10, 5 bytes are present and 5 are copied.
    const uint8_t taken = static_cast<uint8_t>(std::min<size_t>(claimed, present));
    auto* text = static_cast<XDMR_TEXT*>(XDMR_ALLOC(sizeof(XDMR_TEXT)));
    if (!text) {
        return kXdmrOutOfMemory;
    }
    // The pointer is set only when there are bytes to copy, so for an empty text the later free
    // relies on the record having been allocated zeroed.
    if (taken > 0) {
        auto* copy = static_cast<uint8_t*>(XDMR_ALLOC(taken));
        if (!copy) {
            xdmrFree(text);
            return kXdmrOutOfMemory;
        }
        std::memcpy(copy, glue + kTextHeadBytes, taken);
        text->bytes = copy;
    }
    text->charset = code;
    text->length = taken;
    *record = text;
    lengthPair[0] = static_cast<uint16_t>(sizeof(XDMR_TEXT) + taken);
    // The record is handed over even when the length byte and the length disagree, as in 10 + 3
    // against 8; the status is then kXdmrNotStarted and the record still has to be freed by the
    // caller.
    return length >= kTextHeadBytes && length == claimed + kTextHeadBytes ? kXdmrSuccess : kXdmrNotStarted;
}

XdmrStatus GlueToXdmrAttributeFree(XDMR_TEXT* record, uint16_t attributeId) {
    if (!TakesTextParameter(attributeId)) {
        XDMR_LOG(0, kXdmrLogGlueToXdmrAttribute, "Free(%s)", xdmrFormatU16First(attributeId));
        return kXdmrNotConvertible;
    }
    if (record) {
        xdmrFree(const_cast<uint8_t*>(record->bytes));
        xdmrFree(record);
    }
    return kXdmrSuccess;
}

// ---- Packet sizes ----

namespace {

constexpr size_t kBindAddressTypeOffset = 32;
constexpr uint16_t kLocalPacketSize = 1024;
constexpr uint16_t kNetworkPacketSize = 480;

struct AttributeSize {
    uint16_t id;
    uint8_t size;  // 0: variable
};

// The rows are grouped by size, not sorted by id, so FindSize has to go through them one by one.
constexpr AttributeSize kAttributeSizes[] = {
    {240, 1},  {2008, 1}, {2122, 1}, {2227, 1}, {23, 2},   {2004, 2}, {2007, 2},  {2023, 2},  {20, 4},
    {24, 4},   {27, 4},   {36, 4},   {197, 4},  {2006, 4}, {2124, 4}, {2137, 4},  {9, 8},     {6, 23},
    {4, 35},   {2009, 37}, {8, 41},  {124, 65}, {1056, 67}, {63, 0},  {64, 0},    {80, 0},    {111, 0},
    {126, 0},  {212, 0},  {219, 0},  {1001, 0}, {1003, 0}, {1050, 0}, {2010, 0},  {2018, 0},  {2027, 0},
    {2085, 0}, {2121, 0},
};

const AttributeSize* FindSize(uint16_t id) {
    for (const AttributeSize& row : kAttributeSizes) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

// Address types 6 and 15 get 1024 bytes; other types, and a missing record, get 480. The type is
// copied out as two bytes and joined low byte first, so the record needs no alignment.
uint16_t xdmrGetPacketSize(const void* bindAddressRecord) {
    if (!bindAddressRecord) {
        return kNetworkPacketSize;
    }
    uint8_t type[2];
    std::memcpy(type, static_cast<const uint8_t*>(bindAddressRecord) + kBindAddressTypeOffset, sizeof(type));
    const uint16_t addressType = static_cast<uint16_t>(type[0] | type[1] << 8);
    return addressType == 6 || addressType == 15 ? kLocalPacketSize : kNetworkPacketSize;
}

// Tells how many handles' answers fit one packet when each answer carries the given attributes.
// Ids 4 and 2004 add up to 35 + 2 = 37; with 2 bytes per attribute and 4 per handle that is 45, so
// a packet of 480 holds 476 / 45 = 10 handles. Without ids the result is 0.
uint16_t gGetPacketHandleCount(uint16_t packetSize, uint16_t count, const uint16_t* ids) {
    if (count == 0 || !ids) {
        return 0;
    }
    uint32_t sum = 0;
    for (uint16_t i = 0; i < count; ++i) {
        XDMR_LOG(0, kXdmrLogTrace, "+++CHECK+++ gGetPacketHandleCount AttribSize = %s ---", xdmrFormatU16First(ids[i]));
        const AttributeSize* row = FindSize(ids[i]);
        // One id of unknown or variable size makes the sum meaningless, so the count falls back to
        // a single handle at once.
        if (!row) {
            XDMR_LOG(0, kXdmrLogAttributeSize, "AttribID:%s", xdmrFormatU16First(ids[i]));
            return 1;
        }
        if (row->size == 0) {
            return 1;
        }
        sum += row->size;
    }
    const uint32_t perHandle = sum + 2u * count + 4;
    // The test keeps the unsigned subtraction from wrapping for packets of 4 bytes or less. The
    // divisor is never 0, because 4 is always added.
    const uint32_t fit = packetSize > 4 ? (packetSize - 4u) / perHandle : 0;
    // At least one handle is returned even when its answer is larger than the packet, so 0 stays
    // reserved for a call without ids.
    const uint16_t handles = static_cast<uint16_t>(std::max<uint32_t>(fit, 1));
    XDMR_LOG(0, kXdmrLogTrace, "--- PacketHandleCount SIZE = %d AttribSize = %d ---", handles, static_cast<int>(sum));
    return handles;
}
