// The version-2 request layer on a bound session of its own: Get2's batch halving and skipping, the
// attribute read's fallbacks, a list-element read whose answer handle cannot grow, and malformed device
// values as the status keys meet them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Xdmr2Fixture.h"
#include "platform/heap.h"
#include "plugin_v2/Xdmr2Entry.h"
#include "plugin_v2/Xdmr2Requests.h"

namespace {

using devsim::Op;
namespace V = devsim::V;

constexpr uint32_t kFirstObject = 0x7001;
constexpr uint32_t kObjectClass = 503;
constexpr uint16_t kAttrA = 76;
constexpr uint16_t kAttrB = 161;

class Xdmr2RequestTest : public Xdmr2Test {
protected:
    void TearDown() override {
        if (context_) {
            xdmr2PlugInTable.closeSecondSession(context_);
            xdmr2PlugInTable.disposeContext(context_);
        }
        if (handle_) {
            HandleDispose(handle_);
        }
        Xdmr2Test::TearDown();
    }
    // profileV2 with objects 0x7001... of class 503, each with attributes 76 and 161, bound only.
    devsim::Device& Bound(uint32_t objects) {
        devsim::DeviceBuilder builder = devsim::profileV2();
        for (uint32_t i = 0; i < objects; ++i) {
            builder.object(kFirstObject + i, kObjectClass)
                .attr(kFirstObject + i, kAttrA, V::u16(i))
                .attr(kFirstObject + i, kAttrB, V::u8(1));
        }
        devsim::Device& dev = net().add(builder);
        EXPECT_EQ(xdmr2PlugInTable.createContext(&context_, nullptr), 0);
        EXPECT_EQ(xdmr2PlugInTable.openSecondSession(context_, nullptr, Address(kV2Printer), 2), 0);
        handle_ = HandleNewClear(2048);
        log().clear();
        return dev;
    }
    Xdmr2Session* session() { return static_cast<Xdmr2Context*>(context_)->bindOnlySession; }
    static std::vector<size_t> Get2Batches() {
        std::vector<size_t> batches;
        for (const devsim::LoggedCall& call : log().filter([](const devsim::LoggedCall& c) { return c.op == Op::Get2; })) {
            batches.push_back(call.handles.size());
        }
        return batches;
    }
    std::vector<uint32_t> Objects(uint32_t count) {
        std::vector<uint32_t> ids;
        for (uint32_t i = 0; i < count; ++i) {
            ids.push_back(kFirstObject + i);
        }
        return ids;
    }

    void* context_ = nullptr;
    Handle handle_ = nullptr;
};

TEST_F(Xdmr2RequestTest, Get2HalvesItsBatchAndSkipsWhatASingleObjectCannotAnswer) {
    struct Case {
        const char* what;
        uint32_t objects;
        std::function<void(devsim::Device&)> fault;
        int32_t result;
        std::vector<size_t> batches;
        uint32_t answered;
    };
    const std::vector<Case> cases = {
        {"too large three times", 8, [](devsim::Device& dev) { dev.on(Op::Get2).status(5).times(3); }, 0,
         {8, 4, 2, 1, 1, 1, 1, 1, 1, 1, 1}, 8},
        {"a single object answers 33", 1, [](devsim::Device& dev) { dev.on(Op::Get2).status(33); }, 0, {1}, 0},
        {"a single object answers 11", 1, [](devsim::Device& dev) { dev.on(Op::Get2).status(11); }, 0, {1}, 0},
        {"a single object answers 34", 1, [](devsim::Device& dev) { dev.on(Op::Get2).status(34); }, 34, {1}, 0},
        {"a single object answers 5", 1, [](devsim::Device& dev) { dev.on(Op::Get2).status(5); }, 5, {1}, 0},
        {"status 1 covering no object", 1,
         [](devsim::Device& dev) { dev.on(Op::Get2).lieLength(devsim::Field::Count, -1); }, 0, {1}, 0},
        {"two objects, the first batch covering none", 2,
         [](devsim::Device& dev) { dev.on(Op::Get2).lieLength(devsim::Field::Count, -2); }, 0, {2, 1, 1}, 2},
        {"any other status ends it", 4, [](devsim::Device& dev) { dev.on(Op::Get2).status(20); }, 20, {4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net().reset();
        c.fault(Bound(c.objects));
        const std::vector<uint32_t> objects = Objects(c.objects);
        const uint16_t ids[] = {kAttrA, kAttrB};
        uint32_t size = 0xFFFF;
        uint32_t answered = 0xFFFF;
        EXPECT_EQ(xdmr2Get2Paged(session(), static_cast<uint16_t>(c.objects), objects.data(), 2, ids, handle_, &size,
                                 &answered),
                  c.result);
        EXPECT_EQ(Get2Batches(), c.batches);
        if (c.result == 0) {
            EXPECT_EQ(answered, c.answered);
            EXPECT_EQ(size, c.answered * (6u + 4u + 2u + 4u + 1u)) << "per object 6, per attribute 4 and its value";
        } else {
            EXPECT_EQ(size, 0xFFFFu) << "nothing written after a failure";
        }
        xdmr2PlugInTable.closeSecondSession(context_);
        xdmr2PlugInTable.disposeContext(context_);
        context_ = nullptr;
        HandleDispose(handle_);
        handle_ = nullptr;
    }
}

TEST_F(Xdmr2RequestTest, TheAttributeReadFallsBackOneByOneThenAsListElements) {
    struct Case {
        const char* what;
        uint16_t count;
        uint16_t status;
        std::vector<Op> ops;
    };
    const std::vector<Case> cases = {
        {"one attribute failing 9", 1, 9, {Op::Get2, Op::GetListElement}},
        {"two attributes failing 9", 2, 9, {Op::Get2, Op::Get2, Op::Get2}},
        {"20 stops", 2, 20, {Op::Get2}},
        {"16004 stops", 1, 16004, {Op::Get2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net().reset();
        Bound(1).on(Op::Get2).status(c.status);
        const uint16_t ids[] = {kAttrA, kAttrB};
        uint32_t size = 0;
        uint32_t count = 0;
        const int32_t result = xdmr2GetAttributes(session(), kFirstObject, c.count, ids, handle_, &size, &count);
        EXPECT_EQ(log().ops(), c.ops);
        if (c.status == 20 || c.status == 16004) {
            EXPECT_EQ(result, c.status);
        }
        if (c.count == 2) {
            ASSERT_EQ(result, c.status == 9 ? 0 : c.status);
        }
        if (c.count == 2 && result == 0) {
            EXPECT_EQ(count, 2u);
            const std::vector<uint8_t> packed(*handle_, *handle_ + size);
            EXPECT_EQ(packed, (std::vector<uint8_t>{76, 0, 0, 0, 161, 0, 1})) << "{u16 id, value} per attribute";
        }
        xdmr2PlugInTable.closeSecondSession(context_);
        xdmr2PlugInTable.disposeContext(context_);
        context_ = nullptr;
        HandleDispose(handle_);
        handle_ = nullptr;
    }
}

TEST_F(Xdmr2RequestTest, AListElementReadWhoseHandleCannotGrowClosesTheListing) {
    std::vector<devsim::Value> elements;
    for (uint32_t i = 0; i < 1200; ++i) {
        elements.push_back(V::u16(i));
    }
    devsim::DeviceBuilder builder = devsim::profileV2();
    builder.object(kFirstObject, kObjectClass).elements(kFirstObject, kAttrA, elements);
    devsim::Device& dev = net().add(builder);
    ASSERT_EQ(xdmr2PlugInTable.createContext(&context_, nullptr), 0);
    ASSERT_EQ(xdmr2PlugInTable.openSecondSession(context_, nullptr, Address(kV2Printer), 2), 0);

    uint32_t size = 0;
    uint32_t count = 0;
    Handle whole = HandleNew(0);
    ASSERT_EQ(xdmr2GetListElementPaged(session(), kFirstObject, kAttrA, whole, &size, &count), 0);
    EXPECT_EQ(count, 1200u);
    EXPECT_EQ(size, 2400u);
    EXPECT_GT(log().count(Op::GetListElement), 1u) << "more than one page";
    HandleDispose(whole);

    // A run whose wrapper itself runs out of memory (0x8009) leaves its listing to the unbinding; one
    // whose handle cannot grow closes it at once.
    bool grewOut = false;
    for (uint64_t n = 1; n < 200 && !grewOut; ++n) {
        const size_t listings = dev.openListings();
        Handle growing = HandleNew(0);
        int32_t result = 0;
        {
            platform::HeapFailureScope failNth(n);
            result = xdmr2GetListElementPaged(session(), kFirstObject, kAttrA, growing, &size, &count);
        }
        HandleDispose(growing);
        grewOut = result == 27;
        if (grewOut) {
            EXPECT_EQ(dev.openListings(), listings) << "allocation " << n;
        }
    }
    EXPECT_TRUE(grewOut) << "some failed growth answered 27";
    EXPECT_EQ(xdmr2PlugInTable.closeSecondSession(context_), 0);
    EXPECT_EQ(dev.openListings(), 0u);
}

TEST_F(Xdmr2RequestTest, AnElementResultPast65535BytesIsRefusedNotWrapped) {
    std::vector<devsim::Value> elements;
    for (uint32_t i = 0; i < 33000; ++i) {
        elements.push_back(V::u16(i));
    }
    devsim::DeviceBuilder builder = devsim::profileV2();
    builder.object(kFirstObject, kObjectClass).elements(kFirstObject, kAttrA, elements);
    devsim::Device& dev = net().add(builder);
    ASSERT_EQ(xdmr2PlugInTable.createContext(&context_, nullptr), 0);
    ASSERT_EQ(xdmr2PlugInTable.openSecondSession(context_, nullptr, Address(kV2Printer), 2), 0);
    handle_ = HandleNew(0);
    uint32_t size = 0xFFFF;
    uint32_t count = 0;
    EXPECT_EQ(xdmr2GetAttributesByElement(session(), kFirstObject, 1, &kAttrA, handle_, &size, &count), 27)
        << "66000 bytes do not fit 16-bit offsets";
    EXPECT_EQ(size, 0xFFFFu);
    EXPECT_EQ(dev.openListings(), 0u);
    EXPECT_EQ(xdmr2GetAttributesByElementChecked(session(), kFirstObject, 1, &kAttrA, handle_, &size, nullptr), -50);
}

TEST_F(Xdmr2Test, MalformedValuesKeepTheDefaultsAndReadNothingPast) {
    struct Case {
        const char* what;
        std::function<void(devsim::Device&)> arrange;
    };
    const std::vector<Case> cases = {
        {"a model name that is no text", [](devsim::Device& dev) { dev.state().put(101, 1056, devsim::Bad::uint(7)); }},
        {"a state of another shape", [](devsim::Device& dev) { dev.state().put(601, 282, devsim::Bad::octets(3)); }},
        {"a Get2 count one too many",
         [](devsim::Device& dev) { dev.on(Op::Get2).lieLength(devsim::Field::Count, +1).times(20); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net().reset();
        devsim::Device& dev = profileV2();
        const KRV_HANDLE handle = OpenPrinter(kV2Printer);
        ASSERT_NE(handle, 0u);
        c.arrange(dev);
        KRV_TICKET answer = NewTicket();
        EXPECT_EQ(KRV_AdminGetInfo(handle,
                                   Ask({{"Quellan.ComponentModel", kUnknownCodeText},
                                        {"Quellan.PrinterOnline", kUnknownCodeTriState},
                                        {"Quellan.PrinterStateAndReason", kUnknownCodeSInt32}}),
                                   answer),
                  0);
        const bool modelBad = std::string(c.what).find("model") != std::string::npos;
        const bool stateBad = !modelBad;
        if (modelBad) {
            EXPECT_EQ(AnswerText(answer, "Quellan.ComponentModel"), "<status -9589>") << "left out";
        }
        if (stateBad) {
            EXPECT_EQ(AnswerText(answer, "Quellan.PrinterOnline"), "FAILURE");
            EXPECT_EQ(AnswerSInt32(answer, "Quellan.PrinterStateAndReason"), -2147483647);
        }
        EXPECT_EQ(KRV_AdminClose(handle), 0);
    }
}

}  // namespace
