// The version-2 method call, ListEx and method getters on a bound session of their own: what the
// caller's room, counts and null arguments give, and a ListEx that passes its 16-bit total.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Xdmr2Fixture.h"
#include "plugin_v2/Xdmr2Entry.h"
#include "plugin_v2/Xdmr2MethodGetters.h"
#include "plugin_v2/Xdmr2Requests.h"

namespace {

using devsim::Op;
namespace V = devsim::V;

class Xdmr2MethodGetterTest : public Xdmr2Test {
protected:
    void TearDown() override {
        if (context_) {
            xdmr2PlugInTable.closeSecondSession(context_);
            xdmr2PlugInTable.disposeContext(context_);
        }
        Xdmr2Test::TearDown();
    }
    // profileV2, with what the test adds, bound only.
    devsim::Device& Bound(devsim::DeviceBuilder builder = devsim::profileV2()) {
        devsim::Device& dev = net().add(builder);
        EXPECT_EQ(xdmr2PlugInTable.createContext(&context_, nullptr), 0);
        EXPECT_EQ(xdmr2PlugInTable.openSecondSession(context_, nullptr, Address(kV2Printer), 2), 0);
        log().clear();
        return dev;
    }
    Xdmr2Session* session() { return static_cast<Xdmr2Context*>(context_)->bindOnlySession; }

    void* context_ = nullptr;
};

TEST_F(Xdmr2MethodGetterTest, TheCallersRoomAndCounts) {
    devsim::Device& dev = Bound();
    // Room for 2 of the device's 5 values: the count says 5 and no value is written.
    dev.on(Op::ExecuteMethod).method(16389).answer({5, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0});
    uint32_t values[2] = {77, 77};
    uint32_t count = 2;
    EXPECT_EQ(xdmr2GetPrintAdjustment(session(), &count, values), 0);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(values[0], 77u);
    EXPECT_EQ(values[1], 77u);

    // Parts level: only a count of 3 asks the device; 0 is refused.
    uint32_t levels[3] = {};
    log().clear();
    EXPECT_EQ(xdmr2GetPartsLevel(session(), 0, levels), -50);
    EXPECT_EQ(xdmr2GetPartsLevel(session(), 2, levels), 0);
    EXPECT_TRUE(log().filter([](const devsim::LoggedCall& c) { return c.op == Op::ExecuteMethod; }).empty());

    // Null arguments: -50, and 15850 for the getters of the newer codes.
    Xdmr2ColourValues colours;
    Handle words = HandleNewClear(0);
    uint16_t wordCount = 0;
    uint8_t progress = 9;
    EXPECT_EQ(xdmr2GetCalibrationValues(nullptr, &colours), 15850);
    EXPECT_EQ(xdmr2GetZentaiChoseiData(nullptr, words, &wordCount), 15850);
    EXPECT_EQ(xdmr2GetInkRank(nullptr, &colours), -50);
    EXPECT_EQ(xdmr2NormalFormatProgress(session(), nullptr), -50);
    EXPECT_EQ(xdmr2NormalFormatProgress(nullptr, &progress), -50);
    EXPECT_EQ(progress, 0) << "the output is cleared first";
    HandleDispose(words);
}

TEST_F(Xdmr2MethodGetterTest, TheMethodCallCopiesWhatFitsAndTakesFourAsSuccess) {
    devsim::Device& dev = Bound();
    uint8_t answer[4] = {};
    uint32_t size = sizeof answer;
    // No parameters: nothing sent.
    EXPECT_EQ(xdmr2ExecuteMethod(session(), 601, 16396, nullptr, nullptr, answer, &size), 0);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(answer[0], 1);
    const auto calls = log().filter([](const devsim::LoggedCall& c) { return c.op == Op::ExecuteMethod; });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].bytes.empty());
    // An answer larger than the caller's room: -108.
    dev.on(Op::ExecuteMethod).method(16396).answer({1, 2, 3, 4, 5});
    size = sizeof answer;
    EXPECT_EQ(xdmr2ExecuteMethod(session(), 601, 16396, nullptr, nullptr, answer, &size), -108);
    // 4 counts as success; another status is handed on.
    dev.on(Op::ExecuteMethod).method(16396).statusWithData(4);
    size = sizeof answer;
    EXPECT_EQ(xdmr2ExecuteMethod(session(), 601, 16396, nullptr, nullptr, answer, &size), 0);
    dev.on(Op::ExecuteMethod).method(16396).status(7);
    EXPECT_EQ(xdmr2ExecuteMethod(session(), 601, 16396, nullptr, nullptr, answer, &size), 7);
}

TEST_F(Xdmr2MethodGetterTest, AListExPastItsSixteenBitTotalIsClosed) {
    devsim::DeviceBuilder builder = devsim::profileV2();
    std::vector<devsim::Value> texts(300, V::bytes(std::string(250, 'x')));
    builder.listEx(101, 3, 25, texts);
    devsim::Device& dev = Bound(builder);
    Handle listed = HandleNewClear(512);
    uint32_t size = 0;
    uint32_t count = 0;
    uint16_t type = 0;
    EXPECT_EQ(xdmr2ListEx(session(), 101, 3, &type, listed, &size, &count), 27);
    EXPECT_EQ(dev.openListings(), 0u) << "the listing is closed at the device";
    EXPECT_EQ(type, 25);
    // A listing within the total is collected whole.
    EXPECT_EQ(xdmr2ListEx(session(), 101, 1, &type, listed, &size, &count), 0);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(size, std::string("\x0bStatus page\x0dStatus page 2").size());
    HandleDispose(listed);
}

}  // namespace
