// Attribute values into Glue: the layouts' byte forms, the attribute, bare-value, list-item and
// attribute-list rules, malformed client trees, and the end of the block and of the 16-bit offset.
#include "GlueFixture.h"

#include "WrapXdmr/GlueLayouts.h"

namespace {

using namespace devsim;

// Checks the conversion against bytes written out by hand, from single values up to nested
// attribute lists. The value functions write a bare value, GlueWriteAttribute puts the id and an
// optional length before it, and GlueWriteAttributeList puts a count before a run of attributes.
// They share a sink that either measures or writes into a bounded block and whose offset moves
// only over what was accepted. The tests therefore look at the offset and the untouched bytes as
// closely as at the status, because a refused value must be rolled back.
TEST_F(GlueTest, ATextAttributeWithAndWithoutItsLength) {
    const Value abc = V::text(0, "abc");
    // A character set of two bytes, a length of one byte, then the text.
    EXPECT_EQ(ValueToGlue(1056, abc).bytes, Hex({0x00, 0x00, 0x03, 0x61, 0x62, 0x63}));
    const Converted attribute = AttributeToGlue(1056, abc, true);
    EXPECT_EQ(attribute.status, kXdmrSuccess);
    // Id 1056 is 0x0420 and goes out as 20 04. The length 6 covers the value alone: 2 for the
    // character set, 1 for the text length and 3 for the text.
    EXPECT_EQ(attribute.bytes, Hex({0x20, 0x04, 0x06, 0x00, 0x00, 0x00, 0x03, 0x61, 0x62, 0x63}));
    EXPECT_EQ(AttributeToGlue(1056, abc, false).bytes, Hex({0x20, 0x04, 0x00, 0x00, 0x03, 0x61, 0x62, 0x63}));
}

TEST_F(GlueTest, LayoutsWriteTheirWidthsAndCounts) {
    struct Case {
        uint16_t id;
        Value value;
        Bytes glue;
    };
    // Numbers are little-endian. A list16 starts with a two-byte count and a list8 with a one-byte
    // count, while times writes its items without any: the three numbers at the end of 1050 follow
    // the text directly. Flagged values are a two-byte count, then a two-byte id and one flag byte
    // for each entry, so 63 with two entries takes 2 + 2 * 3 = 8 bytes.
    const Case cases[] = {
        {115, V::u8(0xFE), Hex({0xFE})},
        {23, V::u16(0x1234), Hex({0x34, 0x12})},
        {20, V::u32(0x01020304), Hex({4, 3, 2, 1})},
        {9, V::u64(0x0102030405060708), Hex({8, 7, 6, 5, 4, 3, 2, 1})},
        {9, V::time(2006, 12, 5, 2, 13, 45, 30, 500),
         Hex({0x00, 0x2A, 0x6C, 0x7D, 0x24, 0x77, 0x2D, 0x0D})},
        {263, V::rec({V::u32(7), V::u8(1)}), Hex({7, 0, 0, 0, 1})},
        {8, V::bytes("xy"), Hex({2, 'x', 'y'})},
        {63, V::flagged({{0x0102, 1}, {3, 0}}), Hex({2, 0, 0x02, 0x01, 1, 3, 0, 0})},
        {2018, V::list16({V::u32(1)}), Hex({1, 0, 1, 0, 0, 0})},
        {2121, V::list16({V::text(17, "a")}), Hex({1, 0, 17, 0, 1, 'a'})},
        {2154, V::list8({V::fixed({1, 2, 3})}), Hex({1, 1, 2, 3})},
        {1050, V::list16({V::rec({V::u8(4), V::text(3, "FW"), V::times({V::u16(1), V::u16(2), V::u16(3)})})}),
         Hex({1, 0, 4, 3, 0, 2, 'F', 'W', 1, 0, 2, 0, 3, 0})},
        {2321, V::list8({V::rec({V::u8(1), V::list8({V::rec({V::u8(2), V::text(0, ""),
                                                             V::list8({V::rec({V::u8(3), V::u32(4)})})})})})}),
         Hex({1, 1, 1, 2, 0, 0, 0, 1, 3, 4, 0, 0, 0})},
        // 2085: kind 1 takes the short variant, kind 2 the long one.
        {2085, V::list8({V::rec({V::u8(9), V::bytes(""), V::u8(1), V::rec({V::u16(1), V::u32(2), V::u32(3), V::u8(4)}),
                                 V::times({V::u32(0), V::u32(0), V::u32(0), V::u32(0)}), V::u8(5), V::bytes(""),
                                 V::u8(6), V::u8(7)})}),
         Hex({1, 9, 0, 1, 1, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 6, 7})},
        // 282 carries an attribute list of its own.
        {282, V::rec({V::u8(3), V::u8(0), V::list8({}), V::u32(0), V::u8(1), V::attrs({{115, V::u8(2)}})}),
         Hex({3, 0, 0, 0, 0, 0, 0, 1, 1, 0, 115, 0, 1, 0, 2})},
    };
    for (const Case& c : cases) {
        const Converted converted = ValueToGlue(c.id, c.value);
        EXPECT_EQ(converted.status, kXdmrSuccess) << c.id;
        EXPECT_EQ(ToHex(converted.bytes), ToHex(c.glue)) << c.id;
    }
}

// A value that does not have its layout's shape gives 9: XdmrToGlue leaves nothing, GlueWriteAttribute
// only the id and the placeholder.
TEST_F(GlueTest, MalformedTreesAreRefusedAndLeaveNothingOfTheValue) {
    struct Case {
        const char* what;
        uint16_t id;
        Value value;
    };
    // Values just past a limit: 65536 for two bytes, 300 entries for a one-byte count, 256 bytes
    // for a one-byte length. Others have the wrong kind or number of fields. In the nested 2321
    // case several good fields are written before the bad one is reached, so it needs a real
    // rollback.
    const Case cases[] = {
        {"u8 of 300", 115, Bad::uint(300)},
        {"u16 of 65536", 23, Bad::uint(65536)},
        {"u32 over 32 bits", 20, Bad::uint(1ull << 32)},
        {"300 entries under a u8 count", 209, Bad::list(300, V::rec({V::u8(1), V::u8(1)}))},
        {"70000 entries under a u16 count", 2018, Bad::list(70000, V::u32(1))},
        {"a record missing a field", 263, Bad::rec({V::u32(1)})},
        {"a record with a field too many", 2214, Bad::rec({V::u8(1), V::u16(1), V::u8(1)})},
        {"null items with a count", 63, Bad::nullItems(2)},
        {"TEXT where UINT is due", 20, Bad::text(0, "x")},
        {"UINT where TEXT is due", 1056, Bad::uint(1)},
        {"GlueBytes over 255", 8, Bad::octets(256)},
        {"3 bytes given 2", 2154, V::list8({V::fixed({1, 2})})},
        {"3 x u16 given 2", 1050, V::list16({V::rec({V::u8(4), V::text(3, "FW"), V::times({V::u16(1), V::u16(2)})})})},
        {"a bad element deep in a list", 2321,
         V::list8({V::rec({V::u8(1), V::list8({V::rec({V::u8(2), V::text(0, ""), V::list8({V::rec({V::u8(3),
                                                                                                  Bad::uint(1ull << 32)})})})})})})},
        {"an id without a layout", 1, V::u8(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClientTree tree(c.value, c.id);
        ASSERT_TRUE(tree.ok());
        Bytes block(64, 0);
        // Starts at 5 rather than 0, so that a rollback to the start of the block differs from one
        // to the place where the value began.
        uint16_t offset = 5;
        EXPECT_EQ(XdmrToGlue(block.data(), block.size(), &offset, c.id, tree.root()), kXdmrNotConvertible);
        EXPECT_EQ(offset, 5);
        EXPECT_EQ(block, Bytes(64, 0));

        GlueSink measure = GlueSink::Measure();
        EXPECT_EQ(GlueWriteAttribute(measure, c.id, tree.root(), true), kXdmrNotConvertible);
        // Two bytes of id and two of length stay behind after a refusal. The caller has to take
        // them back, as the attribute list does.
        EXPECT_EQ(measure.offset(), 4);
        offset = 0;
        EXPECT_EQ(GlueWriteAttribute(block.data(), block.size(), &offset, c.id, tree.root(), true),
                  kXdmrNotConvertible);
        EXPECT_EQ(offset, 4);
        Bytes expected(64, 0);
        // The id is in place but the length is still 0, because it is filled in only after the
        // value has been written.
        expected[0] = static_cast<uint8_t>(c.id);
        expected[1] = static_cast<uint8_t>(c.id >> 8);
        EXPECT_EQ(block, expected);
    }
    // Only the id without a layout is logged; a value of the wrong shape is refused without a
    // line.
    EXPECT_EQ(LogOf("XdmrToGlue Attribute"), std::vector<std::string>(3, "AttribID:1"));  // write, measure, write
}

TEST_F(GlueTest, AnAttributeListTakesOutWhatItCannotConvert) {
    // The middle element has id 1, for which there is no layout.
    const Value list = V::attrs({{115, V::u8(1)}, {1, V::u8(2)}, {23, V::u16(3)}});
    ClientTree tree(list);
    const Converted converted =
        MeasureThenWrite([&](GlueSink& sink) { return GlueWriteAttributeList(sink, tree.root()); });
    EXPECT_EQ(converted.status, kXdmrSuccess);
    // The count is 2 and not 3, and attribute 23 follows 115 directly, with no trace of the id and
    // length of the element taken out.
    EXPECT_EQ(ToHex(converted.bytes), ToHex(Hex({2, 0, 115, 0, 1, 0, 1, 23, 0, 2, 0, 3, 0})));

    // An element whose value is malformed is rolled back the same way; a list without elements has count 0.
    ClientTree malformed(V::attrs({{115, Bad::uint(256)}, {23, V::u16(3)}}));
    EXPECT_EQ(MeasureThenWrite([&](GlueSink& s) { return GlueWriteAttributeList(s, malformed.root()); }).bytes,
              Hex({1, 0, 23, 0, 2, 0, 3, 0}));
    ClientTree noElements(Bad::nullItems(3));
    EXPECT_EQ(MeasureThenWrite([&](GlueSink& s) { return GlueWriteAttributeList(s, noElements.root()); }).bytes,
              Hex({0, 0}));
    EXPECT_EQ(MeasureThenWrite([&](GlueSink& s) { return GlueWriteAttributeList(s, nullptr); }).bytes, Hex({0, 0}));
    ClientTree notAList(V::u8(1));
    const Converted refused = MeasureThenWrite([&](GlueSink& s) { return GlueWriteAttributeList(s, notAList.root()); });
    EXPECT_EQ(refused.status, kXdmrNotConvertible);
    // A root that isn't a list is refused before the count is written, whereas a null root gives a
    // count of 0.
    EXPECT_TRUE(refused.bytes.empty());
}

// Wraps an empty attribute list the given number of times, each time as the last field of a 282
// that is the single element of a new list. With 0 levels the result is the empty list itself.
Value NestedStates(int levels) {
    Value inner = V::attrs({});
    for (int i = 0; i < levels; ++i) {
        inner = V::attrs({{282, V::rec({V::u8(1), V::u8(0), V::list8({}), V::u32(0), V::u8(1), inner})}});
    }
    return inner;
}

// Attribute lists inside values inside attribute lists: past four levels the innermost element is taken
// out, so a tree cannot make the walk recurse without end.
TEST_F(GlueTest, AttributeListsNestedWithoutEndStopAtALimit) {
    ClientTree tree(NestedStates(12));
    const Converted converted = MeasureThenWrite([&](GlueSink& s) { return GlueWriteAttributeList(s, tree.root()); });
    EXPECT_EQ(converted.status, kXdmrSuccess);
    // Twelve levels come out as the same bytes as four: the fifth list is written with a count of
    // 0, and the conversion still succeeds.
    EXPECT_EQ(ToHex(converted.bytes), ToHex(WireImage(NestedStates(4)).value()));
}

TEST_F(GlueTest, ListItemsByValueType) {
    struct Case {
        uint16_t type;
        Value value;
        XdmrStatus status;
        Bytes glue;
    };
    // The item is written by its value type alone, with no id or length: type 4 as two bytes, 24
    // as one byte, and 25 as a length byte with its bytes. A value that doesn't fit its type and a
    // type without a rule give the same status, but only the latter is logged.
    const Case cases[] = {
        {4, V::u16(0x0102), kXdmrSuccess, Hex({2, 1})},
        {24, V::u8(7), kXdmrSuccess, Hex({7})},
        {25, V::bytes("ab"), kXdmrSuccess, Hex({2, 'a', 'b'})},
        {24, Bad::uint(256), kXdmrNotConvertible, {}},
        {25, Bad::uint(1), kXdmrNotConvertible, {}},
        {5, V::u8(1), kXdmrNotConvertible, {}},
    };
    for (const Case& c : cases) {
        ClientTree tree(c.value);
        const Converted converted =
            MeasureThenWrite([&](GlueSink& sink) { return GlueWriteListItem(sink, c.type, tree.root()); });
        EXPECT_EQ(converted.status, c.status) << c.type;
        EXPECT_EQ(converted.bytes, c.glue) << c.type;
    }
    EXPECT_EQ(LogOf("XdmrToGlue Attribute"), std::vector<std::string>(2, "ValueType:5"));  // measure, write
}

TEST_F(GlueTest, ABareValueWithItsLength) {
    ClientTree tree(V::u16(0x0201));
    const Converted converted =
        MeasureThenWrite([&](GlueSink& sink) { return GlueWriteValue(sink, 23, tree.root(), true); });
    // The length 2 comes first, then the value 0x0201 with its low byte first. The id isn't
    // written.
    EXPECT_EQ(converted.bytes, Hex({2, 0, 1, 2}));
}

TEST_F(GlueTest, WritesStopAtTheEndOfTheBlockAndAt65535) {
    ClientTree text(V::text(0, "abcdef"), 1056);
    for (size_t size = 0; size < 15; ++size) {
        // The block is larger than the size passed on, so a write beyond that size lands in bytes
        // the test can inspect.
        Bytes block(16, 0);
        uint16_t offset = 0;
        const XdmrStatus status = GlueWriteAttribute(block.data(), size, &offset, 1056, text.root(), true);
        // The attribute needs 2 + 2 + 2 + 1 + 6 = 13 bytes, so sizes 0 to 12 fail and 13 and 14
        // succeed.
        EXPECT_EQ(status, size >= 13 ? kXdmrSuccess : kXdmrNotConvertible) << size;
        for (size_t i = size; i < block.size(); ++i) {
            EXPECT_EQ(block[i], 0) << "byte " << i << " written past a block of " << size;
        }
    }
    // 300 texts of 250 bytes need more than 65535 bytes: refused even by the measure.
    ClientTree big(V::list16(std::vector<Value>(300, V::text(0, std::string(250, 'x')))), 2121);
    GlueSink measure = GlueSink::Measure();
    EXPECT_EQ(XdmrToGlue(measure, 2121, big.root()), kXdmrNotConvertible);
    EXPECT_EQ(measure.offset(), 0);
    // No block or no offset: nothing happens.
    uint16_t offset = 0;
    // The two functions answer a missing block differently: the bare value reports success and the
    // attribute a bad argument. Neither moves the offset.
    EXPECT_EQ(XdmrToGlue(nullptr, 0, &offset, 1056, text.root()), kXdmrSuccess);
    EXPECT_EQ(GlueWriteAttribute(nullptr, 0, &offset, 1056, text.root(), true), kXdmrBadArgument);
    EXPECT_EQ(offset, 0);
}

TEST_F(GlueTest, Primitives) {
    Bytes block(32, 0);
    GlueSink sink = GlueSink::Into(block.data(), block.size());
    EXPECT_TRUE(xdmrCommonCopy(sink, 0x04030201, 1));
    EXPECT_TRUE(xdmrCommonCopy(sink, 0x04030201, 2));
    EXPECT_TRUE(xdmrCommonCopy(sink, 0x04030201, 4));
    // Widths of 1, 2 and 4 are accepted. A width of 3 is refused and writes nothing.
    EXPECT_FALSE(xdmrCommonCopy(sink, 0x04030201, 3));
    const uint32_t words[] = {5, 6, 7, 8, 9};
    EXPECT_TRUE(GlueU32Group(sink, words, 2));
    // A group of two words is written without a count, and a group of five is refused as a whole.
    EXPECT_FALSE(GlueU32Group(sink, words, 5));
    const GlueBytePair pairs[] = {{1, 0x0A0B0C0D}};
    // The pairs get a one-byte count, then one byte and a four-byte number each, here 1 + 5 = 6
    // bytes.
    EXPECT_TRUE(GlueBytePairs(sink, pairs, 1));
    const std::string big(256, 'x');
    EXPECT_FALSE(GlueBytes(sink, reinterpret_cast<const uint8_t*>(big.data()), big.size()));
    EXPECT_FALSE(GlueText(sink, 0, nullptr, 1));
    // The sum of the accepted calls alone: 1 + 2 + 4, then 8, then 6.
    EXPECT_EQ(sink.offset(), 21);
    block.resize(sink.offset());
    EXPECT_EQ(ToHex(block), ToHex(Hex({1, 1, 2, 1, 2, 3, 4, 5, 0, 0, 0, 6, 0, 0, 0, 1, 1, 0x0D, 0x0C, 0x0B, 0x0A})));
}

TEST_F(GlueTest, PacketSizeByProtocolAddressType) {
    // Types 6 and 15 give the large packet. 0x0106 has 6 as its low byte yet expects 480, which
    // fails if the high byte is ignored.
    const struct {
        uint16_t type;
        uint16_t size;
    } cases[] = {{2, 480}, {3, 480}, {6, 1024}, {15, 1024}, {16, 480}, {17, 480}, {1, 480}, {0x0106, 480}};
    for (const auto& c : cases) {
        uint8_t record[64] = {};
        // The type stands at bytes 32 and 33 of the record, low byte first.
        record[32] = static_cast<uint8_t>(c.type);
        record[33] = static_cast<uint8_t>(c.type >> 8);
        EXPECT_EQ(xdmrGetPacketSize(record), c.size) << c.type;
    }
    EXPECT_EQ(xdmrGetPacketSize(nullptr), 480);
}

TEST_F(GlueTest, HandlesPerPacket) {
    // The division rounds down: 476 / 66 gives 7 and 1020 / 26 gives 39. One id of variable or
    // unknown size brings the result to 1, whatever the other ids are, and an empty list of ids
    // gives 0.
    const struct {
        uint16_t packet;
        std::vector<uint16_t> ids;
        uint16_t handles;
    } cases[] = {
        {480, {4, 6}, 7},          // (480 - 4) / (35 + 23 + 4 + 4)
        {480, {4, 63, 6}, 1},      // a variable size
        {480, {}, 0},
        {480, {20, 9999}, 1},      // an unknown id
        {1024, {20, 24, 9}, 39},   // (1024 - 4) / (16 + 6 + 4)
        {4, {20}, 1},              // no room at all still lets one handle through
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gGetPacketHandleCount(c.packet, static_cast<uint16_t>(c.ids.size()), c.ids.data()), c.handles)
            << c.packet << " " << c.ids.size();
    }
    // A null id list counts as no ids, even with a count of 2.
    EXPECT_EQ(gGetPacketHandleCount(480, 2, nullptr), 0);
    // The unknown id is logged, but an id whose size merely varies is not.
    EXPECT_EQ(LogOf("Attribute Size"), std::vector<std::string>{"AttribID:9999"});
}

}  // namespace
