// The version-2 status decoders over answer bytes as the request layer hands them: the binding-print
// rule of code 1, the online rule of the status byte, the model cut, and answers of another attribute or
// too short for their layout, which leave the outputs as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin_v2/Xdmr2StatusDecoders.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(Xdmr2StatusDecoders, FlagListsFollowTheirCodes) {
    struct Case {
        const char* what;
        int32_t (*decode)(const uint8_t*, size_t, uint8_t*, uint8_t*);
        Bytes answer;
        int32_t result;
        uint8_t first;
        uint8_t second;
    };
    const Case cases[] = {
        {"plex 1 and 4", xdmr2DecodePlexSupport, {0x0A, 0x08, 2, 1, 1, 4, 1}, 0, 1, 1},
        {"plex 2 not flagged", xdmr2DecodePlexSupport, {0x0A, 0x08, 1, 2, 0}, 0, 0, 0},
        {"binding print 2 then 1 clears", xdmr2DecodeBindingPrintSupport, {0x89, 0x08, 2, 2, 1, 1, 1}, 0, 0, 0},
        {"binding print 1 then 2", xdmr2DecodeBindingPrintSupport, {0x89, 0x08, 2, 1, 1, 2, 1}, 0, 1, 0},
        {"binding print 2 and 3", xdmr2DecodeBindingPrintSupport, {0x89, 0x08, 2, 2, 1, 3, 1}, 0, 1, 1},
        {"a count past the bytes", xdmr2DecodePlexSupport, {0x0A, 0x08, 3, 1, 1}, 9, 0x55, 0x55},
        {"another attribute", xdmr2DecodeBindingPrintSupport, {0x0A, 0x08, 1, 2, 1}, 9, 0x55, 0x55},
        {"no id", xdmr2DecodePlexSupport, {0x0A}, 9, 0x55, 0x55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint8_t first = 0x55;
        uint8_t second = 0x55;
        EXPECT_EQ(c.decode(c.answer.data(), c.answer.size(), &first, &second), c.result);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
    }
}

TEST(Xdmr2StatusDecoders, ThePrinterStateIsOnlineUnlessItsStatusByteIs3) {
    struct Case {
        const char* what;
        Bytes answer;
        int32_t result;
        uint8_t online;
        uint32_t detail;
        uint8_t codes;
    };
    const Case cases[] = {
        {"status byte 1", {0x1A, 0x01, 3, 2, 1, 0xE9, 0x03, 0, 0, 0xD2, 0x07, 0, 0, 1}, 0, 1, 2002, 1},
        {"status byte 3", {0x1A, 0x01, 3, 2, 0, 0xD2, 0x07, 0, 0, 3}, 0, 0, 2002, 0},
        {"no status byte", {0x1A, 0x01, 3, 2, 0, 0xD2, 0x07, 0, 0}, 9, 0x77, 0, 0},
        {"codes past the bytes", {0x1A, 0x01, 3, 2, 5, 0, 0, 0, 0}, 9, 0x77, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Xdmr2PrinterState state;
        state.online = 0x77;
        EXPECT_EQ(xdmr2DecodePrinterState(c.answer.data(), c.answer.size(), &state), c.result);
        EXPECT_EQ(state.online, c.online);
        if (c.result == 0) {
            EXPECT_EQ(state.state, 3);
            EXPECT_EQ(state.reason, 2);
            EXPECT_EQ(state.detailCode, c.detail);
            EXPECT_EQ(state.codeCount, c.codes);
        }
    }
}

TEST(Xdmr2StatusDecoders, TheModelNameIsCutTo32AndAShortFieldIsNotRead) {
    Bytes answer = {0x20, 0x04, 0, 0, 40};
    answer.insert(answer.end(), 40, 'M');
    uint8_t model[34] = {};
    ASSERT_EQ(xdmr2DecodeComponentModel(answer.data(), answer.size(), model), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(model + 1), model[0]), std::string(32, 'M'));
    EXPECT_EQ(answer[4], 40) << "the source keeps its length";

    answer.pop_back();
    model[0] = 0x55;
    EXPECT_EQ(xdmr2DecodeComponentModel(answer.data(), answer.size(), model), 9) << "one byte short";
    EXPECT_EQ(model[0], 0x55);
    uint8_t value = 0x55;
    const Bytes secured = {0xA1, 0x00};
    EXPECT_EQ(xdmr2DecodeByteValue(secured.data(), secured.size(), 161, &value), 9);
    EXPECT_EQ(value, 0x55);
}

}  // namespace
