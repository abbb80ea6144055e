// The value layout of every attribute id the wrapper converts, as constexpr descriptors, and the one
// walker that writes or measures a client tree by them.
#include "WrapXdmr/GlueLayouts.h"

#include <algorithm>
#include <iterator>

#include "WrapXdmr/XdmrWrapUtil.h"

using namespace glue;

namespace {

// Records and list elements that recur across ids.
constexpr GlueItem kFlaggedCode[] = {kU16, kU8};        // {u16 code, u8 flag}
constexpr GlueItem kBytePair[] = {kU8, kU8};            // {u8, u8}
constexpr GlueItem kByteWord[] = {kU8, kU32};           // {u8, u32}
constexpr GlueItem kU8U8U16[] = {kU8, kU8, kU16};
constexpr GlueItem kU32U8[] = {kU32, kU8};
// Wrapped by Rec, the field array becomes one item that can stand inside another record; the
// client tree must then hold a nested record node at that place.
constexpr GlueItem kRecU8U8U16 = Rec(kU8U8U16);
constexpr GlueItem kRecU16U8 = Rec(kFlaggedCode);
// A repeat puts no count in the output. The node must be a list of exactly k elements, so this one
// accepts three numbers and writes 6 bytes.
constexpr GlueItem kThreeU16 = Repeat(3, kU16);
constexpr GlueItem kTwoU32 = Repeat(2, kU32);
constexpr GlueItem kThreeU32 = Repeat(3, kU32);
constexpr GlueItem kFourU32 = Repeat(4, kU32);
constexpr GlueItem kBytePairs = List8(kByteWord);       // GlueBytePairs

constexpr GlueItem kFlagged = List16(kFlaggedCode);     // u16 n, n x {u16, u8}
constexpr GlueItem kByteFlags = List8(kBytePair);       // u8 n, n x {u8, u8}
constexpr GlueItem kWordList16 = List16(kU32);
constexpr GlueItem kCodeList16 = List16(kU16);
constexpr GlueItem kTextList16 = List16(kText);
constexpr GlueItem kThreeBytes = Fixed(3);
// The element is a single item here, not a field array, so each list element is an octet node of
// exactly 3 bytes. Two elements give 1 + 2 * 3 = 7 bytes.
constexpr GlueItem kTriples8 = List8(kThreeBytes);
constexpr GlueItem kRecU32U8 = Rec(kU32U8);

constexpr GlueItem k2010 = List8(kU8U8U16);
constexpr GlueItem kF2216[] = {kU8, kU8, kU8, kU16};
constexpr GlueItem kF2151[] = {kU8, kU8, kU32};
constexpr GlueItem kF6012[] = {kU8, kU16, kU8, kU32};
constexpr GlueItem kF6020[] = {kU8, kU32, kU8};
constexpr GlueItem kF2158[] = {kU8, kU8, kBytes};
constexpr GlueItem kF27[] = {kU8, kU8, kU8, kBytes};
constexpr GlueItem kF2009[] = {kU8, kU8, kBytes, kU8, kU8};
constexpr GlueItem kF2214[] = {kU8, kU16};
constexpr GlueItem kF2029[] = {kU8, kU8, kU16, kU32, kU32, kU8};
constexpr GlueItem kF2313[] = {kU8, kU32, kU32};
constexpr GlueItem kF6015[] = {kU8, kU32, kU32, kU8};
constexpr GlueItem kF6001[] = {kU64, kU8};
constexpr GlueItem kF6002[] = {kU64, kU64, kU8, kU8};
constexpr GlueItem kWords8 = List8(kU32);
constexpr GlueItem kF219[] = {kU8, kU32, kU8, kU32, kU32, kWords8};
// The last field is a whole attribute list, written by GlueWalkAttributeList one nesting level
// deeper than the list or value that holds this record.
constexpr GlueItem kF282[] = {kU8, kU8, kWords8, kU32, kU8, kAttributeList};
constexpr GlueItem kF283[] = {kU8, kU8, kU8, kWords8, kU32, kAttributeList};
constexpr GlueItem kF2131[] = {kU8, kText, kU8, kBytes};
constexpr GlueItem kCodedBytes[] = {kU8, kBytes};
constexpr GlueItem kF11608[] = {kU8, Repeat(4, kCodedBytes)};
constexpr GlueItem kF1016[] = {kU8, kText, kThreeU16, kU8, kU8, kTwoU32};
constexpr GlueItem kF1050[] = {kU8, kText, kThreeU16};
constexpr GlueItem kF2150[] = {kU8, kText, kU8, kBytes, kU8, kU32};
constexpr GlueItem kF2153[] = {kU8, kText, kU8, kBytes, kFourU32, kU32};
constexpr GlueItem kF2163[] = {kU8, kText, kU8, kFourU32, kBytes, kBytes};
constexpr GlueItem kF2297[] = {kU8, kText, kU8, kBytes, kU8};
constexpr GlueItem kF2152[] = {kU8, kU8, kRecU8U8U16, kU32, kU32, kU8, Fixed(3)};

// 2085 and 2086: the record's kind field chooses the variant, kind 1 the first, any other the second.
constexpr GlueItem k2085Kind1[] = {kU16, kU32, kU32, kU8};
// The two groups of three are separate list nodes in the tree, so this record has 3 fields, not 7.
// It writes 25 bytes, against 11 for kind 1.
constexpr GlueItem k2085Other[] = {kThreeU32, kThreeU32, kU8};
constexpr GlueItem k2085Choices[] = {Rec(k2085Kind1), Rec(k2085Other)};
// kKind has to stand before the variant: walking it stores the value that the variant then chooses
// by.
constexpr GlueItem kF2085[] = {kU8, kBytes, kKind, Variant(k2085Choices), kFourU32, kU8, kBytes, kU8, kU8};
constexpr GlueItem k2086Kind1[] = {kU16, kU32, kU32, kU8, kFourU32};
constexpr GlueItem k2086Other[] = {kThreeU32, kThreeU32, kU8, kFourU32};
constexpr GlueItem k2086Choices[] = {Rec(k2086Kind1), Rec(k2086Other)};
constexpr GlueItem k2086Entry = Variant(k2086Choices);
// The kind is written once, ahead of the list, and rules every entry in it. An entry takes 27
// bytes for kind 1 and 41 for any other.
constexpr GlueItem kF2086[] = {kU8, kU16, kKind, List8(k2086Entry)};

constexpr GlueItem kF2321Entry[] = {kU8, kText, kBytePairs};
constexpr GlueItem kF2321[] = {kU8, List8(kF2321Entry)};
constexpr GlueItem kF2194[] = {kU8,  kU8,    kCodeList16, kU32, kU8,  kU8,
                               kBytes, kRecU8U8U16, kU32,  kU32, kU8};
constexpr GlueItem kF2301[] = {kU8, kBytePairs, kU8,       kU8, kU16, kU16, kU8,
                               kU8, kText,      kRecU16U8, kU8, kU8,  kU8,  kU8};

// Rows for attributes the plug-ins read beyond the base table.
constexpr GlueItem kF100[] = {kU8, kBytes, kBytes, kU8};
constexpr GlueItem kF321[] = {kU32, kText, kBytes};
constexpr GlueItem kF1008[] = {Fixed(2), Fixed(2), kU16};
constexpr GlueItem kF1082[] = {Fixed(16), kU16};
constexpr GlueItem kF2054[] = {kU16, kU16, kU8};
constexpr GlueItem kF2088[] = {kU8, kBytes, kU8, kU16, kU8, kBytes, kU8};
constexpr GlueItem kF2159[] = {kU8, Fixed(20)};
constexpr GlueItem kF2356[] = {kU8, kU32, kText, kBytes};

// The descriptor is held by value in the constant table, so the pointer GlueLayoutOf returns stays
// valid for the whole run.
struct LayoutRow {
    uint16_t id;
    GlueItem layout;
};

// Sorted by id (checked below), so a lookup is a binary search.
constexpr LayoutRow kLayouts[] = {
    {4, kText},
    {6, kText},
    {8, kBytes},
    {9, kU64},
    {10, kText},
    {11, kText},
    {20, kU32},
    {23, kU16},
    {24, kU32},
    {27, Rec(kF27)},
    {29, kU64},
    {30, kU64},
    {36, kU32},
    {63, kFlagged},
    {64, kFlagged},
    {65, kFlagged},
    {76, kU16},
    {80, kFlagged},
    {100, List8(kF100)},
    {111, kFlagged},
    {115, kU8},
    {124, kBytes},
    {126, Rec(kF2158)},
    {129, kBytes},
    {161, kU8},
    {168, kFlagged},
    {169, kFlagged},
    {172, kCodeList16},
    {178, kU8},
    {180, kU64},
    {197, kU32},
    {209, kByteFlags},
    {212, kFlagged},
    {214, kFlagged},
    {219, Rec(kF219)},
    {220, kFlagged},  // not given by any reader: chosen like its neighbours
    {240, kU8},
    {263, kRecU32U8},
    {275, kU32},
    {277, kU32},
    {279, kText},
    {280, Rec(kGroup280Fields)},
    {282, Rec(kF282)},
    {283, Rec(kF283)},
    {320, kByteFlags},
    {321, List16(kF321)},
    {322, List16(kF321)},
    {323, List16(kF321)},
    {324, kBytes},  // 324 to 326: opaque to every reader
    {325, kBytes},
    {326, kBytes},
    {1001, kFlagged},
    {1002, kFlagged},
    {1003, kFlagged},
    {1008, Rec(kF1008)},
    {1012, kU8},
    {1016, List16(kF1016)},
    {1017, kText},
    {1018, kText},
    {1019, kText},
    {1035, kText},
    {1039, kText},
    {1050, List16(kF1050)},
    {1056, kText},
    {1071, kBytes},
    {1073, kText},
    {1082, Rec(kF1082)},
    {2004, kU16},
    {2006, kU32},
    {2007, kU16},
    {2008, kU8},
    {2009, Rec(kF2009)},
    {2010, k2010},
    {2018, kWordList16},
    {2023, kU16},
    {2027, kWordList16},
    {2029, Rec(kF2029)},
    {2054, List16(kF2054)},
    {2058, kByteFlags},
    {2085, List8(kF2085)},
    {2086, List8(kF2086)},
    {2088, List8(kF2088)},
    {2097, kByteFlags},
    {2113, kByteFlags},
    {2114, kByteFlags},
    {2121, kTextList16},  // a 16-bit count, which the version-1 reader reads too
    {2122, kU8},
    {2123, kU8},
    {2124, kU32},
    {2125, kByteFlags},
    {2131, Rec(kF2131)},
    {2132, Rec(kF2131)},
    {2137, kU32},
    {2150, List8(kF2150)},
    {2151, List8(kF2151)},
    {2152, List8(kF2152)},
    {2153, List8(kF2153)},
    {2154, kTriples8},
    {2157, kTriples8},
    {2158, List8(kF2158)},
    {2159, List8(kF2159)},  // only the first byte of an entry is read; the other 20 stay opaque
    {2163, List8(kF2163)},
    {2185, kByteFlags},
    {2193, kByteFlags},
    {2194, Rec(kF2194)},
    {2205, kTriples8},
    {2214, Rec(kF2214)},
    {2216, List8(kF2216)},
    {2227, kU8},
    {2297, List8(kF2297)},
    {2301, Rec(kF2301)},
    {2313, Rec(kF2313)},
    {2321, List8(kF2321)},
    {2337, Rec(kF6020)},
    {2356, Rec(kF2356)},  // one list element
    {4036, kU8},
    {4121, kU8},
    {6001, Rec(kF6001)},
    {6002, Rec(kF6002)},
    {6003, kU8},
    {6004, kU8},
    {6011, List8(kByteWord)},
    {6012, List8(kF6012)},
    {6015, Rec(kF6015)},
    {6020, List8(kF6020)},
    {10601, kText},
    {10617, kU16},
    {10645, kByteFlags},
    {10649, kRecU32U8},
    {10650, kRecU32U8},
    {10911, kU8},
    {11510, kU32},
    {11512, kU32},
    {11604, kU32},
    {11608, Rec(kF11608)},
    {11609, kRecU32U8},
    {11610, kU8},
    {11611, kU8},
    {11613, List8(kCodedBytes)},
    {11614, List8(kCodedBytes)},
    {11804, kText},
    {11806, kU64},
};

// The binary search in GlueLayoutOf depends on this order; a misplaced row could make existing ids
// look unknown, and their attributes would be dropped from lists.
static_assert(GlueRowsSorted(kLayouts, [](const LayoutRow& row) { return row.id; }),
              "layout rows must be sorted by id, each id once");

// Attribute lists nest inside values (282, 283) whose lists may hold 282 again; a client tree cannot make
// the walk recurse without end.
constexpr unsigned kMaxListNesting = 4;

// State of one attribute value's walk. depth is the nesting level of the surrounding list, and
// kind holds the last kKind field walked. Each attribute gets a fresh Walk, so a kind never
// carries over to the next one; until a kKind is met it is 0, which selects the second variant.
struct Walk {
    GlueSink& sink;
    unsigned depth;
    uint8_t kind = 0;
};

// Declared ahead because records and lists call back into WalkItem for their parts.
bool WalkItem(const GlueItem& item, const XDMR_VALUE* node, Walk& walk);

// An empty node may have a null items pointer, but a node that claims children must have them. The
// type is tested first because u is a union whose valid member depends on it.
bool Children(const XDMR_VALUE* node, uint16_t type) {
    return node->type == type && (node->count == 0 || node->u.items != nullptr);
}

// The field count must match the layout exactly; neither a missing nor an extra field is
// tolerated. On failure the fields already written stay in the sink, and GlueWalkAttributeList
// takes them back with Rewind.
bool WalkFields(const GlueItem* fields, uint16_t n, const XDMR_VALUE* node, Walk& walk) {
    if (!Children(node, XDMR_VT_RECORD) || node->count != n) {
        return false;
    }
    for (uint16_t i = 0; i < n; ++i) {
        if (!WalkItem(fields[i], &node->u.items[i], walk)) {
            return false;
        }
    }
    return true;
}

// A list built from a field array walks each element as a record of those fields; otherwise
// items[0] describes the whole element.
bool WalkElement(const GlueItem& list, const XDMR_VALUE* element, Walk& walk) {
    return list.recordElement ? WalkFields(list.items, list.n, element, walk) : WalkItem(list.items[0], element, walk);
}

// Trusts node->count and items, so callers check the node with Children first.
bool WalkElements(const GlueItem& list, const XDMR_VALUE* node, Walk& walk) {
    for (uint32_t i = 0; i < node->count; ++i) {
        if (!WalkElement(list, &node->u.items[i], walk)) {
            return false;
        }
    }
    return true;
}

bool WalkNumber(const XDMR_VALUE* node, unsigned width, GlueSink& sink) {
    // A value too large for its field is refused rather than cut: for width 1, 255 >> 8 is 0 and
    // passes, while 256 >> 8 is 1 and fails. Width 8 skips the test, since shifting a 64-bit value
    // by 64 bits is undefined.
    if (node->type != XDMR_VT_UINT || (width < 8 && node->u.uint >> (8 * width) != 0)) {
        return false;
    }
    return sink.Put(node->u.uint, width);
}

bool WalkItem(const GlueItem& item, const XDMR_VALUE* node, Walk& walk) {
    if (!node) {
        return false;
    }
    GlueSink& sink = walk.sink;
    switch (item.op) {
        case GlueOp::kU8:
            return WalkNumber(node, 1, sink);
        case GlueOp::kU16:
            return WalkNumber(node, 2, sink);
        case GlueOp::kU32:
            return WalkNumber(node, 4, sink);
        case GlueOp::kU64:
            // A date-time node also fits an 8-byte field: date first, then time, 4 bytes each.
            if (node->type == XDMR_VT_DATETIME) {
                return sink.Put(node->u.datetime.date, 4) && sink.Put(node->u.datetime.time, 4);
            }
            return WalkNumber(node, 8, sink);
        case GlueOp::kKind:
            if (!WalkNumber(node, 1, sink)) {
                return false;
            }
            // WalkNumber has already refused values above 255, so the cast loses nothing.
            walk.kind = static_cast<uint8_t>(node->u.uint);
            return true;
        case GlueOp::kText:
            return node->type == XDMR_VT_TEXT &&
                   GlueText(sink, node->u.text.charset, node->u.text.bytes, node->u.text.length);
        case GlueOp::kBytes:
            return node->type == XDMR_VT_OCTETS && GlueBytes(sink, node->u.octets, node->count);
        // No length goes out, so the node must hold exactly k bytes. A null pointer is accepted
        // only when k is 0.
        case GlueOp::kFixed:
            return node->type == XDMR_VT_OCTETS && node->count == item.k &&
                   (item.k == 0 || node->u.octets != nullptr) && sink.PutBytes(node->u.octets, item.k);
        case GlueOp::kRecord:
            return WalkFields(item.items, item.n, node, walk);
        // The count goes out as one byte, so a list of 256 elements is refused; List16 takes up to
        // 65535. The limit is tested before anything is written.
        case GlueOp::kList8:
            return Children(node, XDMR_VT_LIST) && node->count <= 0xFF && sink.Put(node->count, 1) &&
                   WalkElements(item, node, walk);
        case GlueOp::kList16:
            return Children(node, XDMR_VT_LIST) && node->count <= 0xFFFF && sink.Put(node->count, 2) &&
                   WalkElements(item, node, walk);
        case GlueOp::kRepeat:
            return Children(node, XDMR_VT_LIST) && node->count == item.k && WalkElements(item, node, walk);
        case GlueOp::kVariant:
            // The variant writes nothing of its own; it passes the same node on to the layout that
            // walk.kind selects.
            return WalkItem(item.items[walk.kind == 1 ? 0 : 1], node, walk);
        case GlueOp::kAttributeList:
            return node->type == XDMR_VT_LIST && GlueWalkAttributeList(node, sink, walk.depth + 1);
    }
    return false;
}

}  // namespace

// lower_bound finds the first row whose id is not below the one sought, so the id must still be
// compared: 5 lands on the row for 6 and gives null. An id past the last row gives end, which must
// not be read.
const GlueItem* GlueLayoutOf(uint16_t attributeId) {
    const LayoutRow* end = std::end(kLayouts);
    const LayoutRow* row =
        std::lower_bound(std::begin(kLayouts), end, attributeId, [](const LayoutRow& r, uint16_t id) { return r.id < id; });
    return row != end && row->id == attributeId ? &row->layout : nullptr;
}

// Starts at depth 0, so an attribute list inside the value is walked at depth 1. A false result
// can leave part of the value in the sink.
bool GlueWalk(const GlueItem& item, const XDMR_VALUE* node, GlueSink& sink) {
    Walk walk{sink, 0};
    return WalkItem(item, node, walk);
}

// Writes a 16-bit count, then for each attribute its id, a 16-bit length and the value. An
// attribute with an unknown id or a value that does not fit its layout is left out and the rest go
// on; false is returned only for a list that is too deep or too long, or when the count cannot be
// reserved.
bool GlueWalkAttributeList(const XDMR_VALUE* list, GlueSink& sink, unsigned depth) {
    // Depth 4 is still walked and depth 5 refused. That refusal fails only the attribute holding
    // the deeper list, which is dropped from the list at depth 4, while the outer lists survive.
    if (depth > kMaxListNesting || list->count > 0xFFFF) {
        return false;
    }
    uint16_t countAt = 0;
    if (!sink.Reserve16(&countAt)) {
        return false;
    }
    uint16_t written = 0;
    // A null items pointer counts as an empty list here, whatever the count says, and gives a
    // written count of 0.
    const uint32_t count = list->u.items ? list->count : 0;
    for (uint32_t i = 0; i < count; ++i) {
        const XDMR_VALUE* element = &list->u.items[i];
        // Taken before the id is written, so that Rewind removes the id and length along with any
        // partial value.
        const uint16_t start = sink.offset();
        const GlueItem* layout = GlueLayoutOf(element->id);
        if (!layout) {
            XDMR_LOG(0, kXdmrLogXdmrToGlueAttribute, "AttribID:%s", xdmrFormatU16First(element->id));
        }
        uint16_t lengthAt = 0;
        // The order matters: an unknown id stops at the null layout before anything is written,
        // and the layout is dereferenced below only when ok holds.
        bool ok = layout && sink.Put(element->id, 2) && sink.Reserve16(&lengthAt);
        if (ok) {
            Walk walk{sink, depth};
            ok = WalkItem(*layout, element, walk);
        }
        if (!ok) {
            sink.Rewind(start);
            continue;
        }
        // The length covers the value alone, without its own two bytes. With start at 10, the id
        // fills 10 to 11, the length 12 to 13 and a 32-bit value 14 to 17: 18 - 12 - 2 = 4.
        sink.Patch16(lengthAt, static_cast<uint16_t>(sink.offset() - lengthAt - 2));
        ++written;
    }
    // The count is filled in last because dropped attributes are known only now: five elements
    // with two dropped give 3.
    sink.Patch16(countAt, written);
    return true;
}
