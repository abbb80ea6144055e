// Number objects: the type tables, creation by C type, and the conversion of a stored value into any
// requested type with the check of whether it survived.
#include "plist/NumberObject.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "plist/Lock.h"
#include "plist/ObjKinds.h"

namespace {

// Indexed by the type code; entries 0 and 15 are 0.
constexpr int32_t kNumCTypeTable[16] = {0, 1, 2, 3, 4, 5, 6, 1, 2, 3, 3, 4, 5, 6, 3, 0};
constexpr int32_t kNumStorageTable[16] = {0, 3, 3, 3, 4, 5, 6, 3, 3, 3, 3, 4, 5, 6, 3, 0};

constexpr int32_t kStorage32 = 3;
constexpr int32_t kStorage64 = 4;
constexpr int32_t kStorageFloat = 5;
constexpr int32_t kStorageDouble = 6;

bool IsValidType(NumberType type) { return type >= 1 && type <= 14; }

const NumberObject* AsNumber(const ObjHeader* obj) {
    return obj && obj->typeId == kObjTypeNumber ? reinterpret_cast<const NumberObject*>(obj) : nullptr;
}

// A value read through a storage class or a C type, held wide enough for any of them.
struct WideValue {
    bool isReal;
    int64_t integer;
    double real;
};

double AsDouble(const WideValue& v) { return v.isReal ? v.real : static_cast<double>(v.integer); }

WideValue ReadSlot(uint64_t slot, int32_t storageClass) {
    switch (storageClass) {
    case kStorage32: return {false, static_cast<int32_t>(static_cast<uint32_t>(slot)), 0.0};
    case kStorage64: return {false, static_cast<int64_t>(slot), 0.0};
    case kStorageFloat: {
        float f;
        const uint32_t bits = static_cast<uint32_t>(slot);
        std::memcpy(&f, &bits, sizeof f);
        return {true, 0, f};
    }
    case kStorageDouble: {
        double d;
        std::memcpy(&d, &slot, sizeof d);
        return {true, 0, d};
    }
    default: return {false, 0, 0.0};
    }
}

// Reads a caller's value of the C type and widens it.
WideValue ReadCValue(const void* value, int32_t cType) {
    switch (cType) {
    case kNumCType8: { int8_t v; std::memcpy(&v, value, sizeof v); return {false, v, 0.0}; }
    case kNumCType16: { int16_t v; std::memcpy(&v, value, sizeof v); return {false, v, 0.0}; }
    case kNumCType32: { int32_t v; std::memcpy(&v, value, sizeof v); return {false, v, 0.0}; }
    case kNumCType64: { int64_t v; std::memcpy(&v, value, sizeof v); return {false, v, 0.0}; }
    case kNumCTypeFloat: { float v; std::memcpy(&v, value, sizeof v); return {true, 0, v}; }
    case kNumCTypeDouble: { double v; std::memcpy(&v, value, sizeof v); return {true, 0, v}; }
    default: return {false, 0, 0.0};
    }
}

// The slot of a value of the C type: 8- to 32-bit integers sign-extended into the low 32 bits, floats in
// the low 32 bits, 64-bit values in all of it.
uint64_t SlotOf(const WideValue& v, int32_t cType) {
    switch (cType) {
    case kNumCType8:
    case kNumCType16:
    case kNumCType32: return static_cast<uint32_t>(static_cast<int32_t>(v.integer));
    case kNumCType64: return static_cast<uint64_t>(v.integer);
    case kNumCTypeFloat: {
        const float f = static_cast<float>(v.real);
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        return bits;
    }
    case kNumCTypeDouble: {
        uint64_t bits;
        std::memcpy(&bits, &v.real, sizeof bits);
        return bits;
    }
    default: return 0;
    }
}

// A real truncated toward zero to 32 or 64 bits; a NaN or a value outside the width gives its minimum.
int64_t TruncateReal(double d, bool to64) {
    if (to64) {
        return d >= -9223372036854775808.0 && d < 9223372036854775808.0 ? static_cast<int64_t>(d) : INT64_MIN;
    }
    return d > -2147483649.0 && d < 2147483648.0 ? static_cast<int64_t>(static_cast<int32_t>(d)) : INT32_MIN;
}

// A double rounded to float as IEEE arithmetic does, without the undefined out-of-range conversion.
float ToFloat(double d) {
    if (std::isfinite(d) && std::fabs(d) > FLT_MAX) {
        const double halfUlpAboveMax = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
        const float limit = std::fabs(d) >= halfUlpAboveMax ? HUGE_VALF : FLT_MAX;
        return std::signbit(d) ? -limit : limit;
    }
    return static_cast<float>(d);
}

// Converts a stored value to the C type: integers keep their low bits, reals truncate first.
WideValue Convert(const WideValue& v, int32_t cType) {
    if (cType == kNumCTypeFloat) {
        return {true, 0, ToFloat(AsDouble(v))};
    }
    if (cType == kNumCTypeDouble) {
        return {true, 0, AsDouble(v)};
    }
    const int64_t wide = v.isReal ? TruncateReal(v.real, cType == kNumCType64) : v.integer;
    switch (cType) {
    case kNumCType8: return {false, static_cast<int8_t>(static_cast<uint8_t>(wide)), 0.0};
    case kNumCType16: return {false, static_cast<int16_t>(static_cast<uint16_t>(wide)), 0.0};
    case kNumCType32: return {false, static_cast<int32_t>(static_cast<uint32_t>(wide)), 0.0};
    default: return {false, wide, 0.0};
    }
}

void WriteCValue(const WideValue& v, int32_t cType, void* out) {
    switch (cType) {
    case kNumCType8: { const int8_t x = static_cast<int8_t>(v.integer); std::memcpy(out, &x, sizeof x); break; }
    case kNumCType16: { const int16_t x = static_cast<int16_t>(v.integer); std::memcpy(out, &x, sizeof x); break; }
    case kNumCType32: { const int32_t x = static_cast<int32_t>(v.integer); std::memcpy(out, &x, sizeof x); break; }
    case kNumCType64: std::memcpy(out, &v.integer, sizeof v.integer); break;
    case kNumCTypeFloat: { const float x = static_cast<float>(v.real); std::memcpy(out, &x, sizeof x); break; }
    case kNumCTypeDouble: std::memcpy(out, &v.real, sizeof v.real); break;
    default: break;
    }
}

// Two values compared as doubles when either type is a real type, else as 64-bit integers.
bool NumberValuesEqual(const WideValue& a, NumberType typeA, const WideValue& b, NumberType typeB) {
    if (NumTypeIsFloat(typeA) || NumTypeIsFloat(typeB)) {
        return AsDouble(a) == AsDouble(b);
    }
    return a.integer == b.integer;
}

}  // namespace

int32_t NumTypeStorageClass(NumberType type) { return type >= 0 && type < 16 ? kNumStorageTable[type] : 0; }

int32_t NumTypeCType(NumberType type) { return type >= 0 && type < 16 ? kNumCTypeTable[type] : 0; }

bool NumTypeIsFloat(NumberType type) { return type == 5 || type == 6 || type == 12 || type == 13; }

ObjHeader* NumCreate(ObjAllocator allocator, NumberType type, const void* value) {
    if (!value) {
        return nullptr;
    }
    ScopedLock guard(&ObjLock());
    ObjHeader* obj = ObjCreate(allocator, kObjTypeNumber, 0);
    if (!obj) {
        return nullptr;
    }
    auto* number = reinterpret_cast<NumberObject*>(obj);
    obj->kind = static_cast<uint32_t>(type);
    if (IsValidType(type)) {
        const int32_t cType = NumTypeCType(type);
        number->slot = SlotOf(ReadCValue(value, cType), cType);
    }
    return obj;
}

NumberType NumGetTypeUnlocked(const ObjHeader* obj) {
    return AsNumber(obj) ? static_cast<NumberType>(obj->kind) : 0;
}

NumberType NumGetType(const ObjHeader* obj) {
    ScopedLock guard(&ObjLock());
    return NumGetTypeUnlocked(obj);
}

bool NumGetValue(const ObjHeader* obj, NumberType type, void* out) {
    ScopedLock guard(&ObjLock());
    const NumberObject* number = AsNumber(obj);
    if (!number) {
        return false;
    }
    const NumberType ownType = static_cast<NumberType>(obj->kind);
    if (!IsValidType(ownType) || !IsValidType(type)) {
        return false;
    }
    const int32_t ownClass = NumTypeStorageClass(ownType);
    const int32_t cType = NumTypeCType(type);
    const WideValue stored = ReadSlot(number->slot, ownClass);
    const WideValue converted = Convert(stored, cType);
    uint64_t scratch = 0;
    WriteCValue(converted, cType, out ? out : &scratch);
    if (NumTypeStorageClass(type) == ownClass) {
        return true;
    }
    return NumberValuesEqual(converted, type, stored, ownType);
}

bool NumKindEqual(const ObjHeader* a, const ObjHeader* b) {
    const auto* numberA = reinterpret_cast<const NumberObject*>(a);
    const auto* numberB = reinterpret_cast<const NumberObject*>(b);
    const NumberType typeA = static_cast<NumberType>(a->kind);
    const NumberType typeB = static_cast<NumberType>(b->kind);
    return NumberValuesEqual(ReadSlot(numberA->slot, NumTypeStorageClass(typeA)), typeA,
                             ReadSlot(numberB->slot, NumTypeStorageClass(typeB)), typeB);
}
