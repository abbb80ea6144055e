// Glue layouts as constexpr descriptors and the one walker that writes (or measures) a client value tree
// by a descriptor. The attribute layouts live in GlueLayouts.cpp; other packers (event payloads) describe
// their own layouts with the same items and walk them the same way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "WrapXdmr/WrapNamespace.h"
#include "siblings/krvxdm6/xdmr_values.h"

enum class GlueOp : uint8_t {
    kU8,             // UINT that fits 8 bits
    kU16,            // UINT that fits 16 bits
    kU32,            // UINT that fits 32 bits
    kU64,            // UINT, or DATETIME written as date then time
    kKind,           // a u8 that chooses the variant of a later kVariant
    kText,           // TEXT as GlueText
    kBytes,          // OCTETS of at most 255 bytes as GlueBytes
    kFixed,          // OCTETS of exactly k bytes, written without a length
    kRecord,         // RECORD of exactly n fields, each by its item
    kList8,          // LIST under a u8 count
    kList16,         // LIST under a u16 count
    kRepeat,         // LIST of exactly k elements, no count
    kVariant,        // items[0] when the last kind was 1, else items[1]
    kAttributeList,  // LIST of id-carrying nodes: u16 count, {u16 id, u16 length, value}...
};

// One layout item. A list's or repeat's element is items[0], or, when recordElement is set, a record of
// the n items (so a list of records needs no extra named item).
struct GlueItem {
    GlueOp op;
    bool recordElement = false;
    uint16_t k = 0;
    uint16_t n = 0;
    const GlueItem* items = nullptr;
};

namespace glue {

inline constexpr GlueItem kU8{GlueOp::kU8};
inline constexpr GlueItem kU16{GlueOp::kU16};
inline constexpr GlueItem kU32{GlueOp::kU32};
inline constexpr GlueItem kU64{GlueOp::kU64};
inline constexpr GlueItem kKind{GlueOp::kKind};
inline constexpr GlueItem kText{GlueOp::kText};
inline constexpr GlueItem kBytes{GlueOp::kBytes};
inline constexpr GlueItem kAttributeList{GlueOp::kAttributeList};

constexpr GlueItem Fixed(uint16_t bytes) { return {GlueOp::kFixed, false, bytes, 0, nullptr}; }
template <size_t N>
constexpr GlueItem Rec(const GlueItem (&fields)[N]) {
    return {GlueOp::kRecord, false, 0, static_cast<uint16_t>(N), fields};
}
constexpr GlueItem List8(const GlueItem& element) { return {GlueOp::kList8, false, 0, 1, &element}; }
template <size_t N>
constexpr GlueItem List8(const GlueItem (&fields)[N]) {
    return {GlueOp::kList8, true, 0, static_cast<uint16_t>(N), fields};
}
constexpr GlueItem List16(const GlueItem& element) { return {GlueOp::kList16, false, 0, 1, &element}; }
template <size_t N>
constexpr GlueItem List16(const GlueItem (&fields)[N]) {
    return {GlueOp::kList16, true, 0, static_cast<uint16_t>(N), fields};
}
constexpr GlueItem Repeat(uint16_t times, const GlueItem& element) {
    return {GlueOp::kRepeat, false, times, 1, &element};
}
template <size_t N>
constexpr GlueItem Repeat(uint16_t times, const GlueItem (&fields)[N]) {
    return {GlueOp::kRepeat, true, times, static_cast<uint16_t>(N), fields};
}
// The 64-byte group of attribute 280 {u32, u16, u16, u64, 48 bytes}, which job-state events carry too.
inline constexpr GlueItem kGroup280Fields[] = {kU32, kU16, kU16, kU64, Fixed(48)};

// choices[0] for kind 1, choices[1] for every other kind.
constexpr GlueItem Variant(const GlueItem (&choices)[2]) { return {GlueOp::kVariant, false, 0, 2, choices}; }

}  // namespace glue

// True when the rows of a constexpr table are sorted by key, each key once (so a lookup can be a binary
// search).
template <class Row, size_t N, class Key>
constexpr bool GlueRowsSorted(const Row (&rows)[N], Key key) {
    for (size_t i = 1; i < N; ++i) {
        if (key(rows[i - 1]) >= key(rows[i])) {
            return false;
        }
    }
    return true;
}

// The layout of an attribute id's value; null for an id without one.
const GlueItem* GlueLayoutOf(uint16_t attributeId);

// Writes node by item at the sink; false on the first mismatch, bytes that do not fit, or nesting deeper
// than the walker allows. What was written before a failure stays: the caller rewinds.
bool GlueWalk(const GlueItem& item, const XDMR_VALUE* node, GlueSink& sink);
// The attribute-list rule at the sink, for a list nested depth attribute lists deep; false only when the
// count itself does not fit.
bool GlueWalkAttributeList(const XDMR_VALUE* list, GlueSink& sink, unsigned depth);
