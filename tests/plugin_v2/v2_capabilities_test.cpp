// The version-2 capability masks on a bound session of their own: the code → bit folds and the dropped
// older job-state event, a read that fails once and is never sent again, the shared loaded bit, the
// monitor functions with the file-box test beneath them, and the ListObjects2 listing it uses.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Xdmr2Fixture.h"
#include "plugin_v2/Xdmr2Capabilities.h"
#include "plugin_v2/Xdmr2DeviceGetters.h"
#include "plugin_v2/Xdmr2Entry.h"
#include "plugin_v2/Xdmr2Requests.h"

namespace {

using devsim::Op;
namespace V = devsim::V;

// Calls the plug-in's table and its mask functions directly, without the exports. Bound makes the
// context and its session, session() reaches that session through the context, and ReadsOf counts
// in the log what the masks asked of the device.
class Xdmr2CapabilityTest : public Xdmr2Test {
protected:
    void TearDown() override {
        // A test that did not call Bound has no context. The session is closed before the context,
        // because it is reached through the context.
        if (context_) {
            xdmr2PlugInTable.closeSecondSession(context_);
            xdmr2PlugInTable.disposeContext(context_);
        }
        Xdmr2Test::TearDown();
    }
    // profileV2 with the changes, bound only, the request log cleared.
    devsim::Device& Bound(const std::function<void(devsim::DeviceBuilder&)>& change = {}) {
        devsim::DeviceBuilder builder = devsim::profileV2();
        if (change) {
            change(builder);
        }
        devsim::Device& dev = net().add(builder);
        EXPECT_EQ(xdmr2PlugInTable.createContext(&context_, nullptr), 0);
        EXPECT_EQ(xdmr2PlugInTable.openSecondSession(context_, nullptr, Address(kV2Printer), 2), 0);
        // Drops the calls made while binding, so that a read counted later was caused by the test
        // itself.
        log().clear();
        return dev;
    }
    Xdmr2Session* session() { return static_cast<Xdmr2Context*>(context_)->bindOnlySession; }
    // The reads of the attribute sent to the device, by any of the request layer's forms.
    static size_t ReadsOf(uint16_t attribute) {
        // One call may name several attributes, so the whole vector is searched. The object is not
        // compared: attribute 80 of 501 and of 601 would count together.
        return log()
            .filter([&](const devsim::LoggedCall& c) {
                return (c.op == Op::Get2 || c.op == Op::GetListElement) &&
                       std::find(c.attributes.begin(), c.attributes.end(), attribute) != c.attributes.end();
            })
            .size();
    }

    void* context_ = nullptr;
};

TEST_F(Xdmr2CapabilityTest, ListsFoldIntoTheirMasks) {
    struct Case {
        const char* what;
        uint32_t object;
        uint16_t attribute;
        devsim::Value list;
        std::function<bool(Xdmr2Session*)> ask;
        plugin::MaskField Xdmr2Session::*field;
        uint32_t mask;
    };
    // In the second row 154 gives 16 and 58 gives 2, hence 18, while the code flagged 0 adds
    // nothing. In the first, 155 removes the 16 of 154 and the rest makes 5. The last row shows
    // that a question for no bits is answered true on an empty mask.
    const Case cases[] = {
        {"155 drops 154", 501, 80, V::flagged({{155, 1}, {154, 1}, {24, 1}}),
         [](Xdmr2Session* s) { return xdmr2HasJobEvent(s, 4); }, &Xdmr2Session::jobEventMask, 5},
        {"154 kept without 155", 501, 80, V::flagged({{154, 1}, {58, 1}, {18, 0}}),
         [](Xdmr2Session* s) { return xdmr2HasJobEvent(s, 16); }, &Xdmr2Session::jobEventMask, 18},
        {"job attributes, unknown codes ignored", 501, 63, V::flagged({{12, 1}, {7, 1}, {9999, 1}, {2018, 2}}),
         [](Xdmr2Session* s) { return xdmr2HasJobAttribute(s, 128); }, &Xdmr2Session::jobAttributeMask, 0x180},
        {"document attributes", 501, 64, V::flagged({{2301, 1}, {2337, 1}, {275, 1}}),
         [](Xdmr2Session* s) { return xdmr2HasDocumentAttribute(s, 0x1000); }, &Xdmr2Session::documentAttributeMask,
         0x1A00},
        {"tray and bin attributes", 601, 111, V::flagged({{2321, 1}, {2356, 1}}),
         [](Xdmr2Session* s) { return xdmr2HasTrayBinAttribute(s, 64); }, &Xdmr2Session::trayBinAttributeMask, 96},
        {"state attributes", 101, 1003, V::flagged({{1082, 1}}),
         [](Xdmr2Session* s) { return xdmr2HasStateAttribute(s, 1); }, &Xdmr2Session::stateAttributeMask, 1},
        {"printer events", 601, 80, V::flagged({{153, 1}}),
         [](Xdmr2Session* s) { return xdmr2HasPrinterEvent(s, 1); }, &Xdmr2Session::printerEventMask, 1},
        {"bits 0 on an empty list", 501, 63, V::flagged({}),
         [](Xdmr2Session* s) { return xdmr2HasJobAttribute(s, 0); }, &Xdmr2Session::jobAttributeMask, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bound([&](devsim::DeviceBuilder& b) { b.attr(c.object, c.attribute, c.list); });
        // The first question loads the mask, so the field is compared only after it; the second
        // must be answered from the session, which the single read proves.
        EXPECT_TRUE(c.ask(session()));
        EXPECT_EQ((session()->*c.field).load(), c.mask);
        EXPECT_TRUE(c.ask(session()));
        EXPECT_EQ(ReadsOf(c.attribute), 1u) << "each list asked once";
        // Gives the next row a new fixture by hand. TearDown leaves context_ pointing at the
        // disposed context, so it must be set to null, or the framework's own TearDown after the
        // last row would close it a second time.
        TearDown();
        context_ = nullptr;
        SetUp();
    }
}

TEST_F(Xdmr2CapabilityTest, AFailedReadIsNeverSentAgainAndLeavesNoBits) {
    devsim::Device& dev = Bound();
    dev.on(Op::Get2).attr(63).status(20).always();
    for (uint32_t bits : {2u, 4u, 64u, 0x200u}) {
        EXPECT_FALSE(xdmr2HasJobAttribute(session(), bits)) << bits;
    }
    EXPECT_TRUE(xdmr2HasJobAttribute(session(), 0));
    EXPECT_EQ(ReadsOf(63), 1u);
    // The loaded bit is set even though the read failed, so all the questions above cost one read.
    EXPECT_NE(session()->capabilityLoaded.load() & 1u, 0u);
}

TEST_F(Xdmr2CapabilityTest, Attribute65AndComponentEventsShareTheirLoadedBit) {
    Bound([](devsim::DeviceBuilder& b) { b.attr(501, 65, V::flagged({{2313, 1}})); });
    EXPECT_TRUE(xdmr2HasAttribute65Code(session(), 1));
    // The question about attribute 65 has already set the shared bit, so the component events are
    // answered from a mask that was not filled: bit 1 is missing, and a question for no bits
    // holds. The order of these two questions therefore matters.
    EXPECT_FALSE(xdmr2HasComponentEvent(session(), 1));
    EXPECT_TRUE(xdmr2HasComponentEvent(session(), 0));
    EXPECT_EQ(ReadsOf(80), 0u) << "the component events count as loaded";
    // Without a session even a question for no bits is false, unlike the loaded but empty mask
    // above.
    EXPECT_FALSE(xdmr2HasJobEvent(nullptr, 0));
    EXPECT_FALSE(xdmr2HasStateAttribute(nullptr, 0));
}

TEST_F(Xdmr2CapabilityTest, MonitorFunctionsFollowTheOperationsAndTheFileBoxes) {
    struct Case {
        const char* what;
        std::function<void(devsim::DeviceBuilder&)> change;
        uint32_t set;
        int32_t result;
    };
    const auto unflagged = [](devsim::DeviceBuilder& b) { b.attr(101, 1002, V::flagged({{1002, 0}})); };
    // 0x20E is 0x200 for the file boxes plus 14 for the functions drawn from the operations. Pause
    // and resume, codes 32 and 33, give 8 only together. When the listing fails, 14 is still
    // stored although the call returns the 20.
    const Case cases[] = {
        {"the profile: every function", {}, 0x20E, 0},
        {"pause and resume alone, no file-box service (8, folded)",
         [&](devsim::DeviceBuilder& b) {
             unflagged(b);
             b.attr(501, 212, V::flagged({{32, 1}, {33, 1}}));
         },
         8, 0},
        {"pause without resume",
         [&](devsim::DeviceBuilder& b) {
             unflagged(b);
             b.attr(501, 212, V::flagged({{32, 1}}));
         },
         0, 0},
        {"file boxes alone", [](devsim::DeviceBuilder& b) { b.attr(501, 212, V::flagged({})); }, 0x200, 0},
        {"the file-box listing failing with 20", [](devsim::DeviceBuilder& b) {}, 14, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        devsim::Device& dev = Bound(c.change);
        if (c.result != 0) {
            dev.on(Op::ListObjects2).status(static_cast<uint16_t>(c.result));
        }
        // Starting with more bits than a row expects shows that the result is stored and not
        // merged into what was there.
        uint32_t set = 0xFFFF;
        EXPECT_EQ(xdmr2GetMonitorFunctions(session(), &set), c.result);
        EXPECT_EQ(set, c.set);
        TearDown();
        context_ = nullptr;
        SetUp();
    }
    uint32_t set = 7;
    EXPECT_EQ(xdmr2GetMonitorFunctions(nullptr, &set), -50);
    EXPECT_EQ(set, 0u);
}

TEST_F(Xdmr2CapabilityTest, TheFileBoxTestListsTheBoxesOfItsContainer) {
    Bound();
    uint8_t supported = 0;
    EXPECT_EQ(xdmr2SupportsFileBox(session(), &supported), 0);
    EXPECT_EQ(supported, 1);
    const std::optional<devsim::LoggedCall> listing = log().last(Op::ListObjects2);
    ASSERT_TRUE(listing.has_value());
    EXPECT_EQ(listing->cls, 1002u);
    EXPECT_EQ(listing->state, 1);

    // The block is made with 4 bytes and two handles need 8, so the listing has to enlarge it. It
    // may move then, which is why *handles is read only after the call.
    Handle handles = HandleNewClear(4);
    uint32_t size = 0;
    uint32_t count = 0;
    EXPECT_EQ(xdmr2ListObjects2Paged(session(), 1002, 23, 4033, 0, handles, &size, &count), 0);
    EXPECT_EQ(count, 2u);
    ASSERT_EQ(size, 8u);
    const std::vector<uint8_t> bytes(*handles, *handles + size);
    // Two little-endian 32-bit handles, 0x1005 and 0x1006.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x05, 0x10, 0, 0, 0x06, 0x10, 0, 0}));
    HandleDispose(handles);
    EXPECT_EQ(xdmr2ListObjects2Paged(session(), 1002, 23, 4033, 0, nullptr, &size, &count), -50);
    EXPECT_EQ(xdmr2SupportsFileBox(nullptr, &supported), -50);
}

// Two host threads load the masks of one fresh session at once.
using Xdmr2CapabilityThreads = Xdmr2CapabilityTest;

TEST_F(Xdmr2CapabilityThreads, TwoThreadsLoadOneSessionsMasksAtOnce) {
    Bound();
    Xdmr2Session* shared = session();
    // One slot per thread: the elements of a bool array are separate objects, so the threads write
    // without a lock, and the slots are read after both joins.
    std::array<uint32_t, 2> sets{};
    std::array<bool, 2> states{};
    std::array<bool, 2> jobs{};
    std::vector<std::thread> hosts;
    for (size_t t = 0; t < 2; ++t) {
        hosts.emplace_back([&, t] {
            xdmr2GetMonitorFunctions(shared, &sets[t]);
            states[t] = xdmr2HasStateAttribute(shared, 1);
            jobs[t] = xdmr2HasJobEvent(shared, 16);
        });
    }
    for (std::thread& host : hosts) {
        host.join();
    }
    for (size_t t = 0; t < 2; ++t) {
        EXPECT_EQ(sets[t], 0x20Eu);
        EXPECT_TRUE(states[t]);
        EXPECT_FALSE(jobs[t]) << "154 dropped beside 155";
    }
    // 13 is 8, 4 and 1; the 16 of code 154 would make it 29.
    EXPECT_EQ(shared->jobEventMask.load(), 13u);
}

}  // namespace
