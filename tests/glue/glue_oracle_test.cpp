// devsim's wire image as the oracle: every attribute of both built-in profiles, and a value of each
// attribute the plug-ins read beyond the base table, converts to the bytes devsim serialises on its own,
// and the dry run measures exactly what the write writes.
#include "GlueFixture.h"

#include "devsim/profile_values.h"

namespace {

using namespace devsim;

// Compares two independent encoders of the same value. ExpectOracle takes the expected bytes from
// WireImage and the actual ones from AttributeToGlue, which builds a client tree from the value,
// converts it and also checks that the measuring run and the writing run agree. The tests feed it
// the values of the profiles and a hand-written table, and the last test compares a complete
// attribute list in the same manner. Since the expected bytes aren't written out here, an error
// common to both encoders would go unseen; the literal bytes in glue_values_test.cpp cover that
// side.
void ExpectOracle(uint16_t id, const Value& value) {
    SCOPED_TRACE("attribute " + std::to_string(id));
    const std::optional<Bytes> wire = WireImage(id, value);
    // A fatal failure leaves only this helper, so the calling loop still goes on to the next
    // attribute.
    ASSERT_TRUE(wire.has_value()) << "devsim has no wire form for this value";
    // Converted with the length field, because the wire image of an attribute includes it.
    const Converted converted = AttributeToGlue(id, value, true);
    EXPECT_EQ(converted.status, kXdmrSuccess);
    EXPECT_EQ(ToHex(converted.bytes), ToHex(*wire));
}

TEST_F(GlueTest, EveryProfileAttributeMatchesDevsimsWireImage) {
    // Both profiles are run in full, and the trace in ExpectOracle names the attribute that
    // differs.
    for (const auto& values : {ProfileV1Values(), ProfileV2Values()}) {
        for (const ProfileValue& v : values) {
            ExpectOracle(v.id, v.value);
        }
    }
}

// Builds a group of count numbers running from 1, each made by the given function: Ints(3, V::u32)
// holds the 32-bit values 1, 2 and 3. Distinct values make a swapped or skipped element show up in
// the bytes.
Value Ints(int count, Value (*make)(uint64_t)) {
    std::vector<Value> items;
    for (int i = 0; i < count; ++i) {
        items.push_back(make(static_cast<uint64_t>(i + 1)));
    }
    // A group made by times has a fixed number of items and is written without a count, unlike
    // list8 and list16.
    return V::times(std::move(items));
}

TEST_F(GlueTest, AttributesReadBeyondTheBaseTableMatchDevsimsWireImage) {
    // Each row pairs an id with a value in the shape its layout expects; another shape would be
    // refused. Several rows are there for their empty parts: 322 and 11614 are lists without
    // entries, 325 is an empty byte string, and 323 has an empty text and empty bytes inside a
    // record. 283 carries a whole attribute list inside its value, which sends the conversion back
    // into the list writer.
    const std::pair<uint16_t, Value> cases[] = {
        {76, V::u16(0x0203)},
        {100, V::list8({V::rec({V::u8(1), V::bytes("img"), V::bytes("1.0"), V::u8(1)})})},
        {129, V::bytes("\x01\x02\x03")},
        {168, V::flagged({{5, 1}})},
        {169, V::flagged({{10911, 1}})},
        {172, V::list16({V::u16(3), V::u16(0x0405)})},
        {214, V::flagged({{11, 1}})},
        {220, V::flagged({{1, 0}})},
        {320, V::byteFlags({{1, 50}, {2, 60}})},
        {321, V::list16({V::rec({V::u32(7), V::text(0, "Plain"), V::bytes("A4")})})},
        {322, V::list16({})},
        {323, V::list16({V::rec({V::u32(1), V::text(17, ""), V::bytes("")})})},
        {324, V::bytes("opaque")},
        {325, V::bytes("")},
        {326, V::bytes("x")},
        {1008, V::rec({V::fixed({'j', 'a'}), V::fixed({'J', 'P'}), V::u16(0x0411)})},
        {1082, V::rec({V::fixedBytes("0123456789abcdef"), V::u16(2)})},
        {2054, V::list16({V::rec({V::u16(3), V::u16(1), V::u8(1)}), V::rec({V::u16(14), V::u16(0), V::u8(0)})})},
        {2088, V::list8({V::rec({V::u8(1), V::bytes("Top"), V::u8(2), V::u16(250), V::u8(0), V::bytes("\x01\x02"),
                                 V::u8(1)})})},
        {2114, V::byteFlags({{1, 1}})},
        {2125, V::byteFlags({{4, 1}})},
        {2159, V::list8({V::rec({V::u8(9), V::fixedBytes(std::string(20, '\x07'))})})},
        {2193, V::byteFlags({{12, 3}})},
        {2356, V::rec({V::u8(1), V::u32(70000), V::text(0, "Plain"), V::bytes("lib")})},
        {4036, V::u8(3)},
        {4121, V::u8(4)},
        {11604, V::u32(123456)},
        {11613, V::list8({V::rec({V::u8(1), V::bytes("ht")})})},
        {11614, V::list8({})},
        {11804, V::text(0, "Form A")},
        {11806, V::time(2024, 3, 5, 2, 7, 8, 9, 45)},
        // Base rows of more involved shapes.
        {2086, V::list8({V::rec({V::u8(1), V::u16(2), V::u8(2),
                                 V::list8({V::rec({Ints(3, V::u32), Ints(3, V::u32), V::u8(5), Ints(4, V::u32)})})})})},
        {2194, V::rec({V::u8(1), V::u8(2), V::list16({V::u16(3)}), V::u32(4), V::u8(5), V::u8(6), V::bytes("b"),
                       V::rec({V::u8(7), V::u8(8), V::u16(9)}), V::u32(10), V::u32(11), V::u8(12)})},
        {2301, V::rec({V::u8(1), V::list8({V::rec({V::u8(2), V::u32(3)})}), V::u8(4), V::u8(5), V::u16(6), V::u16(7),
                       V::u8(8), V::u8(9), V::text(0, "t"), V::rec({V::u16(10), V::u8(11)}), V::u8(12), V::u8(13),
                       V::u8(14), V::u8(15)})},
        {2152, V::list8({V::rec({V::u8(1), V::u8(2), V::rec({V::u8(3), V::u8(4), V::u16(5)}), V::u32(6), V::u32(7),
                                 V::u8(8), V::fixed({9, 10, 11})})})},
        {283, V::rec({V::u8(1), V::u8(2), V::u8(3), V::list8({V::u32(4)}), V::u32(5),
                      V::attrs({{2193, V::byteFlags({{1, 2}})}, {20, V::u32(9)}})})},
        {11608, V::rec({V::u8(1), V::times({V::rec({V::u8(1), V::bytes("a")}), V::rec({V::u8(2), V::bytes("")}),
                                            V::rec({V::u8(3), V::bytes("c")}), V::rec({V::u8(4), V::bytes("d")})})})},
        {6002, V::rec({V::time(2024, 1, 2, 3, 4, 5, 6, 7), V::u64(1), V::u8(2), V::u8(3)})},
        {280, V::rec({V::u32(1), V::u16(2), V::u16(3), V::u64(4), V::fixedBytes(std::string(48, 'z'))})},
        {1016, V::list16({V::rec({V::u8(2), V::text(0, "RAM"), Ints(3, V::u16), V::u8(0), V::u8(0), Ints(2, V::u32)})})},
    };
    for (const auto& [id, value] : cases) {
        ExpectOracle(id, value);
    }
}

// One answer of many attributes, as the answer writers make it: the attribute list sized by the measure.
TEST_F(GlueTest, AWholeProfileAsOneAttributeList) {
    // V::attrs takes pairs of id and value, so the profile entries are repacked first, in their
    // own order, which is also the order of the output.
    std::vector<std::pair<uint16_t, Value>> attributes;
    for (const ProfileValue& v : ProfileV1Values()) {
        attributes.emplace_back(v.id, v.value);
    }
    const Value list = V::attrs(attributes);
    // The tree is built without an attribute id, since the root is the list itself and not the
    // value of one attribute.
    ClientTree tree(list);
    const Converted converted = MeasureThenWrite([&](GlueSink& s) { return GlueWriteAttributeList(s, tree.root()); });
    EXPECT_EQ(converted.status, kXdmrSuccess);
    // The whole list is compared at once, so its count, the ids and the lengths between the values
    // are covered along with the values.
    EXPECT_EQ(ToHex(converted.bytes), ToHex(WireImage(list).value()));
}

}  // namespace
