// The card-user method of the device object: the card id's parameter shape, known and unknown cards.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "devsim/methods.h"

namespace {

// {10 zero bytes, Pascal id}.
std::vector<uint8_t> CardParameter(const std::string& id) {
    // A known eight-character id gives 19 bytes: ten zeros, a length byte of 8, then the
    // characters. The length is cast to one byte, so an id must stay within 255 characters for the
    // prefix to match it.
    std::vector<uint8_t> bytes(10, 0);
    bytes.push_back(static_cast<uint8_t>(id.size()));
    bytes.insert(bytes.end(), id.begin(), id.end());
    return bytes;
}

TEST(DevsimCardUsers, AnswersTheUserNumberOfAKnownCardAndRefusesOtherShapes) {
    const devsim::Method method = devsim::methods::cardUsers({{"00000123", 0x01020304}, {"00000042", 42}});
    std::vector<uint8_t> store;
    struct Case {
        std::vector<uint8_t> params;
        uint16_t status;
        std::vector<uint8_t> bytes;
    };
    // The id is one the method knows, so the refusal with 11 can come only from the non-zero byte
    // set in the prefix.
    std::vector<uint8_t> nonZeroPrefix = CardParameter("00000042");
    nonZeroPrefix[3] = 1;
    // Status 8 answers a well-formed id that is not in the table; 11 answers a wrong shape,
    // including ids of seven or nine characters whose length byte is correct. The user number
    // comes back low byte first, so 0x01020304 gives 04 03 02 01.
    const Case cases[] = {
        {CardParameter("00000123"), 1, {0x04, 0x03, 0x02, 0x01}},
        {CardParameter("00000042"), 1, {42, 0, 0, 0}},
        {CardParameter("00000043"), 8, {}},
        {CardParameter("0000042"), 11, {}},
        {CardParameter("000000042"), 11, {}},
        {nonZeroPrefix, 11, {}},
        {{}, 11, {}},
    };
    for (const Case& c : cases) {
        devsim::MethodCall call;
        call.object = 101;
        call.method = 14849;
        call.params = c.params;
        // All cases share one store, so the check after the loop covers refused calls as well as
        // answered ones.
        call.store = &store;
        const devsim::MethodResult result = method(call);
        EXPECT_EQ(result.status, c.status) << c.params.size();
        EXPECT_EQ(result.bytes, c.bytes) << c.params.size();
    }
    EXPECT_TRUE(store.empty());
}

}  // namespace
