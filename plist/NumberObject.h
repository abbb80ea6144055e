// Number objects: one integer or real value under a number type code 1 to 14, and the conversions
// between the types. Every call takes ObjLock; a null object or another kind counts as not a number.
#pragma once

#include <cstdint>

#include "plist/ObjRuntime.h"

// The layout behind a number (type id 12): the header's kind word holds the number type as created; the
// slot holds the value by the type's C type (8- to 32-bit integers and floats in the low 32 bits).
struct NumberObject {
    ObjHeader header;
    uint64_t slot;
};

using NumberType = int32_t;

enum : NumberType {
    kNumSInt8 = 1,
    kNumSInt16 = 2,
    kNumSInt32 = 3,
    kNumSInt64 = 4,
    kNumFloat32 = 5,
    kNumFloat64 = 6,
    kNumChar = 7,
    kNumShort = 8,
    kNumInt = 9,
    kNumLong = 10,  // 32 bits on every target
    kNumLongLong = 11,
    kNumFloat = 12,
    kNumDouble = 13,
    kNumIndex = 14,  // 32 bits
};

// C types (how a caller's value is read and written) and storage classes (how the slot is read).
enum : int32_t {
    kNumCTypeNone = 0,
    kNumCType8 = 1,
    kNumCType16 = 2,
    kNumCType32 = 3,
    kNumCType64 = 4,
    kNumCTypeFloat = 5,
    kNumCTypeDouble = 6,
};

// A new number with one reference, owned by the caller (ObjRelease). The value at the pointer is read by
// the C type of the number type: int8_t, int16_t, int32_t, int64_t, float or double. A type outside 1 to 14
// is stored as given with no value (the slot stays 0). Null when value is null or memory is exhausted.
ObjHeader* NumCreate(ObjAllocator allocator, NumberType type, const void* value);
// The type code as created; 0 when not a number.
NumberType NumGetType(const ObjHeader* number);
NumberType NumGetTypeUnlocked(const ObjHeader* number);
// Converts the value to the requested type and writes it through out by that type's C type (a null out
// discards it). Integers take the low bits of wider integers; reals truncate toward zero to 32 bits (64 for
// the 64-bit types) and take the low bits, a NaN or a real outside that width giving the width's minimum
// first. Returns true when both types have the same storage class (no check is made then: 300 as type 1
// is 44 and true), otherwise whether the value read back equals the stored one. False, writing nothing,
// when not a number or when either type is outside 1 to 14.
bool NumGetValue(const ObjHeader* number, NumberType type, void* out);

// The tables behind the types: 16 entries each, 0 for codes 0 and 15 and for any code outside the table.
int32_t NumTypeStorageClass(NumberType type);
int32_t NumTypeCType(NumberType type);
// Types 5, 6, 12 and 13.
bool NumTypeIsFloat(NumberType type);
