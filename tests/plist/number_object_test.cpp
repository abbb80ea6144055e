// Number objects: the type tables, storage by C type, NumGetValue's conversions and exactness result
// (the low-bits rule, NaN and out-of-range reals), codes outside 1 to 14, and equality across types.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "LeakCheck.h"
#include "ObjRef.h"
#include "plist/NumberObject.h"

namespace {

class NumberObjectTest : public LeakCheckedTest {};

// T has to be the C type that belongs to the type code, because NumCreate reads that many bytes at
// the address of value. A narrower T would be read past its end.
template <class T>
ObjHeader* Num(NumberType type, T value) {
    return NumCreate(ObjDefaultAllocator(), type, &value);
}

TEST_F(NumberObjectTest, TypeTablesHaveSixteenEntriesAndNothingBeyond) {
    // Indexed by type code. Several codes share a C type: 3, 9, 10 and 14 all give 3, the 32-bit
    // integer.
    constexpr int32_t kCType[16] = {0, 1, 2, 3, 4, 5, 6, 1, 2, 3, 3, 4, 5, 6, 3, 0};
    // Differs from the C types only for the 8-bit and 16-bit integers, whose 1 and 2 become 3:
    // they are stored in the 32-bit class.
    constexpr int32_t kStorage[16] = {0, 3, 3, 3, 4, 5, 6, 3, 3, 3, 3, 4, 5, 6, 3, 0};
    for (NumberType type = 0; type < 16; ++type) {
        EXPECT_EQ(NumTypeCType(type), kCType[type]) << type;
        EXPECT_EQ(NumTypeStorageClass(type), kStorage[type]) << type;
        // The real types are exactly those whose C type is 5 or 6.
        EXPECT_EQ(NumTypeIsFloat(type), type == 5 || type == 6 || type == 12 || type == 13) << type;
    }
    // Codes below and above the table both have to be caught before they are used as an index.
    for (NumberType type : {-1, 16, 17, 1000, std::numeric_limits<int32_t>::min()}) {
        EXPECT_EQ(NumTypeCType(type), 0) << type;
        EXPECT_EQ(NumTypeStorageClass(type), 0) << type;
    }
}

TEST_F(NumberObjectTest, ValuesAreReadByTheCTypeOfTheirType) {
    // Only the bytes of the C type are read: an 8-bit type takes one byte.
    const int64_t wide = 0x11223344556677FF;  // low byte -1 on a little-endian target
    int32_t out = 0;
    ObjRef byte(NumCreate(0, kNumSInt8, &wide));
    EXPECT_TRUE(NumGetValue(byte.obj, kNumSInt32, &out));
    EXPECT_EQ(out, -1) << "sign-extended";
    // A 32-bit value is enough for this type, and reading it as 64 bits must carry the sign along.
    ObjRef longType(Num<int32_t>(kNumLong, -5));
    int64_t out64 = 0;
    EXPECT_TRUE(NumGetValue(longType.obj, kNumSInt64, &out64)) << "type 10 is a 32-bit integer";
    EXPECT_EQ(out64, -5);
    EXPECT_EQ(NumGetType(longType.obj), kNumLong);
    EXPECT_EQ(ObjGetTypeId(longType.obj), NumTypeId());
    EXPECT_EQ(NumCreate(0, kNumSInt32, nullptr), nullptr);
}

TEST_F(NumberObjectTest, IntegerConversionsTakeTheLowBits) {
    ObjRef n300(Num<int32_t>(kNumSInt32, 300));
    int8_t out8 = 0;
    // 300 is 0x12C, so its low byte is 0x2C, or 44. The result is true although the value changed,
    // because both types are in the 32-bit storage class. True therefore does not promise that a
    // small integer type held the whole value.
    EXPECT_TRUE(NumGetValue(n300.obj, kNumSInt8, &out8)) << "same storage class: no check";
    EXPECT_EQ(out8, 44);
    double real = 0;
    EXPECT_TRUE(NumGetValue(n300.obj, kNumDouble, &real));
    EXPECT_EQ(real, 300.0);

    // The low 32 bits of this value are 5. Going from the 64-bit to the 32-bit class is checked,
    // so the loss is reported, but the low bits are still written.
    ObjRef big(Num<int64_t>(kNumSInt64, (int64_t{1} << 40) + 5));
    int32_t out32 = 0;
    EXPECT_FALSE(NumGetValue(big.obj, kNumSInt32, &out32)) << "the high bits are lost";
    EXPECT_EQ(out32, 5);
    int64_t out64 = 0;
    ObjRef negative(Num<int16_t>(kNumSInt16, -2));
    EXPECT_TRUE(NumGetValue(negative.obj, kNumLongLong, &out64));
    EXPECT_EQ(out64, -2);
    EXPECT_TRUE(NumGetValue(n300.obj, kNumSInt16, nullptr)) << "a null out discards the value";
}

TEST_F(NumberObjectTest, RealConversionsTruncateAndReportLoss) {
    struct Case {
        double value;
        NumberType type;
        // What the output holds when it is read at the width of the type and sign-extended to 64
        // bits.
        int64_t written;
        bool exact;
    };
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // A result is exact only if what was written equals the real. So 300.0 as 8 bits is false
    // here, while the integer 300 above gave true without a check. -2147483648.9 truncates to a
    // value that fits, and is false only for its lost fraction. Infinity as 16 bits gives 0, the
    // low bits of INT32_MIN.
    const Case kCases[] = {
        {2.5, kNumSInt32, 2, false},
        {-2.5, kNumSInt32, -2, false},
        {4.0, kNumSInt32, 4, true},
        {300.0, kNumSInt8, 44, false},         // truncated, then the low bits
        {kNaN, kNumSInt32, INT32_MIN, false},  // no defined truncation: the width's minimum
        {kNaN, kNumSInt8, 0, false},           // the low bits of INT32_MIN
        {kNaN, kNumSInt64, INT64_MIN, false},
        {3e9, kNumSInt32, INT32_MIN, false},
        {-2147483648.9, kNumSInt32, INT32_MIN, false},
        {2147483647.5, kNumSInt32, INT32_MAX, false},
        {3e9, kNumSInt64, 3000000000, true},
        {1e20, kNumSInt64, INT64_MIN, false},
        {-9223372036854775808.0, kNumSInt64, INT64_MIN, true},
        {HUGE_VAL, kNumSInt16, 0, false},
    };
    for (const Case& c : kCases) {
        ObjRef number(Num<double>(kNumDouble, c.value));
        // Fills all eight bytes with a pattern, so bytes that the call leaves alone can be
        // recognised.
        int64_t raw = 0x5A5A5A5A5A5A5A5A;
        const bool exact = NumGetValue(number.obj, c.type, &raw);
        int64_t written = 0;
        // Only as many bytes as the C type has were written, so each case copies just those. The
        // 8-bit case also checks that the other seven still hold the pattern; like the copies,
        // this relies on a little-endian target.
        switch (NumTypeCType(c.type)) {
        case kNumCType8: { int8_t v; std::memcpy(&v, &raw, 1); written = v; EXPECT_EQ(raw >> 8, 0x5A5A5A5A5A5A5A); break; }
        case kNumCType16: { int16_t v; std::memcpy(&v, &raw, 2); written = v; break; }
        case kNumCType32: { int32_t v; std::memcpy(&v, &raw, 4); written = v; break; }
        default: written = raw; break;
        }
        EXPECT_EQ(written, c.written) << c.value << " as " << c.type;
        EXPECT_EQ(exact, c.exact) << c.value << " as " << c.type;
    }
}

TEST_F(NumberObjectTest, RealToRealConversions) {
    ObjRef half(Num<double>(kNumDouble, 2.5));
    double d = 0;
    EXPECT_TRUE(NumGetValue(half.obj, kNumDouble, &d));
    EXPECT_EQ(d, 2.5);
    float f = 0;
    // 2.5 has an exact float form, so narrowing loses nothing.
    EXPECT_TRUE(NumGetValue(half.obj, kNumFloat32, &f));
    EXPECT_EQ(f, 2.5f);
    ObjRef tenth(Num<double>(kNumDouble, 0.1));
    EXPECT_FALSE(NumGetValue(tenth.obj, kNumFloat, &f)) << "0.1 is not a float";
    EXPECT_EQ(f, 0.1f);
    // 1e300 is beyond the range of a float: infinity is written and reported as a loss.
    ObjRef huge(Num<double>(kNumFloat64, 1e300));
    EXPECT_FALSE(NumGetValue(huge.obj, kNumFloat, &f));
    EXPECT_EQ(f, HUGE_VALF);
    ObjRef single(Num<float>(kNumFloat, 1.25f));
    EXPECT_TRUE(NumGetValue(single.obj, kNumDouble, &d));
    EXPECT_EQ(d, 1.25);
    ObjRef nan(Num<double>(kNumDouble, std::nan("")));
    // NaN is not equal to itself, so a check that compared the value after conversion would report
    // a loss. Equal storage classes skip that check.
    EXPECT_TRUE(NumGetValue(nan.obj, kNumDouble, &d)) << "same storage class";
    EXPECT_TRUE(std::isnan(d));
}

TEST_F(NumberObjectTest, CodesOutsideTheTablesStoreAndWriteNothing) {
    const int32_t seven = 7;
    for (NumberType bad : {0, 15, 16, -1, 255}) {
        ObjRef number(NumCreate(0, bad, &seven));
        ASSERT_NE(number.obj, nullptr) << bad;
        // -1 and 255 both come back unchanged, which a type cut down to one byte could not do.
        EXPECT_EQ(NumGetType(number.obj), bad) << "stored as given";
        // The number holds no usable value, so even a valid target type must leave this 99 alone.
        int64_t out = 99;
        EXPECT_FALSE(NumGetValue(number.obj, kNumSInt32, &out)) << bad;
        EXPECT_EQ(out, 99);
    }
    ObjRef valid(NumCreate(0, kNumSInt32, &seven));
    for (NumberType bad : {0, 15, 16, -1, 255}) {
        int64_t out = 99;
        EXPECT_FALSE(NumGetValue(valid.obj, bad, &out)) << bad;
        EXPECT_EQ(out, 99) << "nothing written for " << bad;
    }
    int32_t out = 0;
    EXPECT_FALSE(NumGetValue(nullptr, kNumSInt32, &out));
    EXPECT_EQ(NumGetType(nullptr), 0);
}

TEST_F(NumberObjectTest, EqualityComparesValuesAcrossTypes) {
    ObjRef three(Num<int32_t>(kNumSInt32, 3));
    ObjRef threeWide(Num<int64_t>(kNumSInt64, 3));
    ObjRef threeReal(Num<double>(kNumDouble, 3.0));
    ObjRef threeFloat(Num<float>(kNumFloat32, 3.0f));
    ObjRef twoHalf(Num<double>(kNumDouble, 2.5));
    ObjRef two(Num<int32_t>(kNumSInt32, 2));
    ObjRef nanA(Num<double>(kNumDouble, std::nan("")));
    ObjRef nanB(Num<double>(kNumDouble, std::nan("")));
    EXPECT_TRUE(ObjEqual(three.obj, threeWide.obj));
    EXPECT_TRUE(ObjEqual(three.obj, threeReal.obj));
    EXPECT_TRUE(ObjEqual(threeFloat.obj, threeReal.obj));
    // Converting 2.5 to an integer instead would give 2 and make the two equal.
    EXPECT_FALSE(ObjEqual(twoHalf.obj, two.obj)) << "compared as doubles when either is real";
    EXPECT_FALSE(ObjEqual(nanA.obj, nanB.obj));
    // Identity is settled before values are compared, so an object holding NaN equals itself,
    // though it differs from another NaN.
    EXPECT_TRUE(ObjEqual(nanA.obj, nanA.obj)) << "the same object";
}

}  // namespace
