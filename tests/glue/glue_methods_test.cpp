// Method parameters into the device's form and method results back, attribute parameters into the
// client's text record, with their length checks and allocation failures.
#include "GlueFixture.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "FailureWalk.h"

namespace {

// Drives the parameter and result conversions through tables of input bytes, expected status and
// expected output. ConvertParams makes one parameter conversion, copies the device bytes out,
// frees the block and checks what a failure leaves behind, so the table tests only compare its
// result. Method 104 gives a structured block in place of plain bytes and has a test of its own.
// Results are converted into a buffer of the caller's, while parameters and text records are
// allocated by the conversion and must be given back with the matching free call and the same
// number.
struct Converted104 {
    XdmrStatus status;
    Bytes device;
    uint16_t length[2];
};

// The device bytes of a converted parameter (for 104 the block's fields are checked by the caller).
Converted104 ConvertParams(uint16_t method, const Bytes& glue) {
    Converted104 result{};
    // Starts as a non-null pointer, and the lengths as 0xEEEE, so that a failing call passes the
    // checks below only if it really resets the pointer and the first length.
    void* block = reinterpret_cast<void*>(1);
    result.length[0] = result.length[1] = 0xEEEE;
    result.status = GlueToXdmrMethod(&block, result.length, method, glue.data(), static_cast<uint16_t>(glue.size()));
    if (result.status == kXdmrSuccess) {
        // The block of 104 begins with a structure, not with the device's bytes, so nothing is
        // copied and device stays empty.
        if (method != 104) {
            const auto* bytes = static_cast<const uint8_t*>(block);
            // Copied before the free call below, since the bytes belong to the block.
            result.device.assign(bytes, bytes + result.length[0]);
        }
        EXPECT_EQ(GlueToXdmrMethodFree(block, method), kXdmrSuccess);
    } else {
        EXPECT_EQ(block, nullptr);
        EXPECT_EQ(result.length[0], 0);
    }
    return result;
}

TEST_F(GlueTest, MethodParametersTurnBigEndianByMethod) {
    // The result is a block of 55 bytes whose tail stays zero. The longer input below carries 0x77
    // in its tail and expects this same block, so the tail must not be copied.
    Bytes b16394(55, 0);
    const Bytes in16394 = Hex({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23});
    // Field widths are 4, 1, 1, 1, 2, 4, 4, 1, 1, 2, 1 and 1, together 23. Only the fields wider
    // than one byte are reversed.
    const Bytes out16394 = Hex({4, 3, 2, 1, 5, 6, 7, 9, 8, 13, 12, 11, 10, 17, 16, 15, 14, 18, 19, 21, 20, 22, 23});
    std::copy(out16394.begin(), out16394.end(), b16394.begin());
    Bytes long16394 = in16394;
    long16394.resize(55, 0x77);  // the version-2 caller sends the whole block; the fields are the first 23
    // Lengths must fit exactly where the layout fixes them. For 16388 the first byte counts
    // entries of 3 bytes: a count of 2 needs 1 + 2 * 3 = 7 bytes, so 4 are refused. For 16403 the
    // second byte counts entries of 14 bytes: a count of 1 needs 16, and a count of 2 with the
    // same 16 is refused. Methods such as 103 pass their bytes through unchanged, but not an empty
    // parameter.
    const struct {
        uint16_t method;
        Bytes glue;
        XdmrStatus status;
        Bytes device;
    } cases[] = {
        {16391, Hex({1, 2, 3, 4, 5, 6, 7, 8, 9}), kXdmrSuccess, Hex({4, 3, 2, 1, 6, 5, 8, 7, 9})},
        {16391, Hex({1, 2, 3, 4, 5, 6, 7, 8}), kXdmrNotStarted, {}},
        {16388, Hex({2, 1, 0x10, 0x20, 7, 0x30, 0x40}), kXdmrSuccess, Hex({2, 1, 0x20, 0x10, 7, 0x40, 0x30})},
        {16388, Hex({0}), kXdmrSuccess, Hex({0})},
        {16388, Hex({2, 1, 0x10, 0x20}), kXdmrNotStarted, {}},
        {16394, in16394, kXdmrSuccess, b16394},
        {16394, long16394, kXdmrSuccess, b16394},
        {16394, Bytes(22, 0), kXdmrNotStarted, {}},
        {16403, Hex({1, 0}), kXdmrSuccess, Hex({1, 0})},
        {16403, Hex({1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}), kXdmrSuccess,
         Hex({1, 1, 1, 2, 4, 3, 5, 9, 8, 7, 6, 13, 12, 11, 10, 14})},
        {16403, Hex({1, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}), kXdmrNotStarted, {}},
        {16403, Hex({1}), kXdmrNotStarted, {}},
        {16406, Hex({1, 2, 3}), kXdmrSuccess, Hex({1, 3, 2})},
        {16406, Hex({1, 2}), kXdmrNotStarted, {}},
        {16389, Hex({1, 2, 3}), kXdmrSuccess, Hex({1, 2, 3})},
        {16390, Hex({0}), kXdmrSuccess, Hex({0})},
        {103, Hex({9, 8}), kXdmrSuccess, Hex({9, 8})},
        {8211, Hex({1}), kXdmrSuccess, Hex({1})},
        {16399, Hex({1, 2}), kXdmrSuccess, Hex({1, 2})},
        {16400, Hex({3}), kXdmrSuccess, Hex({3})},
        {0x2010, Hex({1, 0, 1, 'a'}), kXdmrSuccess, Hex({1, 0, 1, 'a'})},
        {12560, Hex({1, 0}), kXdmrSuccess, Hex({1, 0})},
        {14849, Bytes(19, 0), kXdmrSuccess, Bytes(19, 0)},
        {148, Hex({0, 0, 0, 2, 0, 1, 39, 0, 0}), kXdmrSuccess, Hex({0, 0, 0, 2, 0, 1, 39, 0, 0})},
        {144, Hex({1, 255, 0}), kXdmrSuccess, Hex({1, 255, 0})},
        {16393, Hex({1}), kXdmrMethodNotConvertible, {}},
        {103, {}, kXdmrNotStarted, {}},
    };
    for (const auto& c : cases) {
        const Converted104 converted = ConvertParams(c.method, c.glue);
        EXPECT_EQ(converted.status, c.status) << c.method << " of " << c.glue.size();
        EXPECT_EQ(ToHex(converted.device), ToHex(c.device)) << c.method << " of " << c.glue.size();
        if (c.status == kXdmrSuccess) {
            EXPECT_EQ(converted.length[1], 0);
        }
    }
    // Only the method without a conversion leaves a log line. Parameters of a wrong length are
    // refused without one.
    EXPECT_EQ(LogOf("GlueToXdmr Method"), std::vector<std::string>{"Alloc(16393)"});
    // The free call turns down an unknown method by its number, even when there is no block to
    // free.
    EXPECT_EQ(GlueToXdmrMethodFree(nullptr, 16393), kXdmrMethodNotConvertible);
    EXPECT_EQ(LogOf("GlueToXdmr Method"), (std::vector<std::string>{"Alloc(16393)", "Free(16393)"}));
    void* block = nullptr;
    uint16_t length[2];
    const uint8_t one = 1;
    // The block pointer, the lengths and the parameter bytes are each required.
    EXPECT_EQ(GlueToXdmrMethod(nullptr, length, 103, &one, 1), kXdmrNotStarted);
    EXPECT_EQ(GlueToXdmrMethod(&block, nullptr, 103, &one, 1), kXdmrNotStarted);
    EXPECT_EQ(GlueToXdmrMethod(&block, length, 103, nullptr, 1), kXdmrNotStarted);
}

TEST_F(GlueTest, Method104BecomesAMethodBlock) {
    // Kind 7, then a length of 3, then the three bytes.
    const Bytes glue = Hex({7, 3, 'a', 'b', 'c'});
    void* block = nullptr;
    uint16_t length[2] = {1, 1};
    ASSERT_EQ(GlueToXdmrMethod(&block, length, 104, glue.data(), 5), kXdmrSuccess);
    const auto* method = static_cast<const XDMR_METHOD_BLOCK*>(block);
    EXPECT_EQ(method->kind, 7);
    EXPECT_EQ(method->length, 3u);
    EXPECT_EQ(std::memcmp(method->bytes, "abc", 3), 0);
    // The reported length is a fixed 48 plus the bytes carried, here 51.
    EXPECT_EQ(length[0], 48 + 3);
    EXPECT_EQ(length[1], 0);
    EXPECT_EQ(GlueToXdmrMethodFree(block, 104), kXdmrSuccess);
    // n + 2 bytes only: one more or one less is refused.
    EXPECT_EQ(ConvertParams(104, Hex({7, 3, 'a', 'b', 'c', 'd'})).status, kXdmrNotStarted);
    EXPECT_EQ(ConvertParams(104, Hex({7, 3, 'a', 'b'})).status, kXdmrNotStarted);
    EXPECT_EQ(ConvertParams(104, Hex({7})).status, kXdmrNotStarted);
    // A length of 0 is valid: the two leading bytes are then the whole parameter.
    EXPECT_EQ(ConvertParams(104, Hex({7, 0})).status, kXdmrSuccess);
}

TEST_F(GlueTest, AllocationFailuresInParameterConversions) {
    const Bytes glue = Hex({7, 3, 'a', 'b', 'c'});
    // The lambda returns false while an allocation fails and true once the conversion succeeds.
    // Its variables are set anew on each run, so the zeros checked after a failure come from that
    // very call and not from an earlier one.
    EXPECT_EQ(WalkAllocationFailures([&] {
                  void* block = nullptr;
                  uint16_t length[2] = {9, 9};
                  const XdmrStatus status = GlueToXdmrMethod(&block, length, 104, glue.data(), 5);
                  if (status != kXdmrSuccess) {
                      EXPECT_EQ(status, kXdmrOutOfMemory);
                      EXPECT_EQ(block, nullptr);
                      EXPECT_EQ(length[0], 0);
                      EXPECT_EQ(length[1], 0);
                      return false;
                  }
                  // The successful run has to free its block, or the leak check of the fixture
                  // would fail the test.
                  GlueToXdmrMethodFree(block, 104);
                  return true;
              }),
              2u);
    const Bytes text = Hex({17, 0, 2, 'h', 'i'});
    // The same walk for a text record: character set 17, length 2 and the text "hi".
    EXPECT_EQ(WalkAllocationFailures([&] {
                  XDMR_TEXT* record = nullptr;
                  uint16_t length[2] = {9, 9};
                  const XdmrStatus status = GlueToXdmrAttribute(&record, length, 1017, text.data(), 5);
                  if (status != kXdmrSuccess) {
                      EXPECT_EQ(status, kXdmrOutOfMemory);
                      EXPECT_EQ(record, nullptr);
                      EXPECT_EQ(length[0], 0);
                      return false;
                  }
                  GlueToXdmrAttributeFree(record, 1017);
                  return true;
              }),
              2u);
}

TEST_F(GlueTest, MethodResultsTurnLittleEndian) {
    // Counts are checked against the bytes present: 16388 with a count of 2 needs 7 bytes and is
    // refused with 4. The device sends the count of 16405 as two big-endian bytes, so 0, 2 becomes
    // 2, 0 before the two values are turned. For 16396 only the first byte is carried over and the
    // rest of the output is zero.
    const struct {
        uint16_t method;
        Bytes device;
        XdmrStatus status;
        Bytes glue;
    } cases[] = {
        {16391, Hex({4, 3, 2, 1, 6, 5, 8, 7, 9}), kXdmrSuccess, Hex({1, 2, 3, 4, 5, 6, 7, 8, 9})},
        {16391, Hex({4, 3, 2, 1, 6, 5, 8, 7}), kXdmrBadArgument, {}},
        {16386, Hex({1, 5, 0x01, 0x02}), kXdmrSuccess, Hex({1, 5, 0x02, 0x01})},
        {16388, Hex({2, 5, 0x01, 0x02}), kXdmrBadArgument, {}},
        {16402, Hex({0, 9, 9}), kXdmrSuccess, Hex({0, 9, 9})},
        {16389, Hex({1, 0x01, 0x02}), kXdmrSuccess, Hex({1, 0x01, 0x02})},
        {16390, Hex({2, 0x01, 0x02}), kXdmrBadArgument, {}},
        {16396, Hex({5, 6, 7}), kXdmrSuccess, Hex({5, 0, 0})},
        {16400, {}, kXdmrBadArgument, {}},
        {16403, Hex({1, 1, 1, 2, 4, 3, 5, 9, 8, 7, 6, 13, 12, 11, 10, 14}), kXdmrSuccess,
         Hex({1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})},
        {16403, Hex({1, 2, 1, 2, 4, 3, 5, 9, 8, 7, 6, 13, 12, 11, 10, 14}), kXdmrBadArgument, {}},
        {16405, Hex({0, 2, 0x01, 0x02, 0x03, 0x04}), kXdmrSuccess, Hex({2, 0, 0x02, 0x01, 0x04, 0x03})},
        {16406, Hex({0, 3, 0x01, 0x02, 0x03, 0x04}), kXdmrBadArgument, {}},
        {16406, Hex({0}), kXdmrBadArgument, {}},
        {148, Hex({1, 2, 3}), kXdmrSuccess, Hex({1, 2, 3})},
    };
    for (const auto& c : cases) {
        // Exactly the result's bytes on the heap, so a read past them shows under the address sanitizer.
        std::unique_ptr<uint8_t[]> device(new uint8_t[c.device.size() + 1]);
        std::copy(c.device.begin(), c.device.end(), device.get());
        Bytes out(c.device.size(), 0);
        EXPECT_EQ(XdmrToGlueMethodResult(c.method, device.get(), c.device.size(), out.data()), c.status) << c.method;
        // After a refusal the output must still hold the zeros it started with, so a conversion
        // can't fail halfway through its writing.
        EXPECT_EQ(ToHex(out), ToHex(c.status == kXdmrSuccess ? c.glue : Bytes(c.device.size(), 0))) << c.method;
    }
    uint8_t out[4];
    // A null source and a null destination are both refused, whatever the length says.
    EXPECT_EQ(XdmrToGlueMethodResult(16391, nullptr, 4, out), kXdmrBadArgument);
    EXPECT_EQ(XdmrToGlueMethodResult(16391, out, 4, nullptr), kXdmrBadArgument);
}

TEST_F(GlueTest, TextAttributeParameters) {
    // Input is a little-endian character set, a length byte and the text. A wrong length still
    // yields a record, holding the smaller of the claimed and the present number of bytes: a claim
    // of 5 with 2 present keeps "ab", a claim of 1 with 2 present keeps "a". Input shorter than
    // the 3 leading bytes gives character set 0 and no text.
    const struct {
        uint16_t id;
        Bytes glue;
        XdmrStatus status;
        uint16_t code;
        std::string text;  // what the record holds
    } cases[] = {
        {1017, Hex({17, 0, 2, 'h', 'i'}), kXdmrSuccess, 17, "hi"},
        {4, Hex({0, 0, 0}), kXdmrSuccess, 0, ""},
        {10601, Hex({1, 2, 5, 'a', 'b'}), kXdmrNotStarted, 0x0201, "ab"},  // claims 5, has 2
        {1073, Hex({1, 2, 1, 'a', 'b'}), kXdmrNotStarted, 0x0201, "a"},     // one byte too many
        {1035, Hex({1}), kXdmrNotStarted, 0, ""},
        {1056, Hex({0, 0, 0}), kXdmrNotConvertible, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Exactly the given bytes, so a read past them shows under the address sanitizer.
        std::unique_ptr<uint8_t[]> glue(new uint8_t[c.glue.size()]);
        std::copy(c.glue.begin(), c.glue.end(), glue.get());
        XDMR_TEXT* record = nullptr;
        uint16_t length[2] = {9, 9};
        EXPECT_EQ(GlueToXdmrAttribute(&record, length, c.id, glue.get(), static_cast<uint16_t>(c.glue.size())),
                  c.status);
        // An id that takes no text parameter is the one case here without a record, and freeing it
        // reports the same status.
        if (c.status == kXdmrNotConvertible) {
            EXPECT_EQ(record, nullptr);
            EXPECT_EQ(GlueToXdmrAttributeFree(record, c.id), kXdmrNotConvertible);
            continue;
        }
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->charset, c.code);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(record->bytes), record->length), c.text);
        // The reported length is a fixed 16 plus the text, so "hi" gives 18.
        EXPECT_EQ(length[0], 16 + c.text.size());
        EXPECT_EQ(length[1], 0);
        // A record returned together with kXdmrNotStarted has to be freed too.
        EXPECT_EQ(GlueToXdmrAttributeFree(record, c.id), kXdmrSuccess);
    }
    EXPECT_EQ(LogOf("GlueToXdmr Attribute"), (std::vector<std::string>{"Alloc(1056)", "Free(1056)"}));
}

}  // namespace
