// Get2 and SetListElement over the simulated device: the Get2 answer as handle, count and attributes
// with their lengths, the statuses that keep or drop it; the list elements of the event-subscription
// list by operation, and the other kinds sent with their value converted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompositeFixture.h"
#include "SubscriptionDescriptor.h"
#include "plugin_v2/Xdmr2DeviceGetters.h"
#include "plugin_v2/Xdmr2Session.h"

namespace {

using namespace composite;

// What one Get2 call left behind, held as plain copies so that a test can compare it after the
// answer's block is gone. blockLeft keeps whether the call handed back a block at all, which can't
// be told once the block is freed.
struct Get2Run {
    XdmrStatus status = 0;
    uint16_t count = 0;
    std::vector<uint8_t> bytes;
    bool blockLeft = false;
};

// Takes the two lists by value because the request holds only raw pointers into them: the
// parameters keep that storage alive until the call returns. The counts are narrowed to 16 bits,
// so a list must stay below 65536 entries.
Get2Run Get2(const XdmrWrapSession* session, std::vector<uint32_t> objects, std::vector<uint16_t> ids,
             uint16_t maxSize = 492) {
    XdmrWrapGet2Request request{};
    request.maxSize = maxSize;
    request.objectCount = static_cast<uint16_t>(objects.size());
    request.objects = objects.data();
    request.attributeCount = static_cast<uint16_t>(ids.size());
    request.ids = ids.data();
    XdmrWrapCountedAnswer answer{};
    Get2Run run;
    run.status = xdmrWrapGet2(session, kControl, &request, &answer);
    run.count = answer.count;
    run.blockLeft = answer.block != nullptr;
    // The bytes are copied before the block is freed below, because read may point into that
    // block. A failed call may leave read null, and bytes then stays empty.
    if (answer.read) {
        run.bytes.assign(answer.read, answer.read + answer.length);
    }
    xdmrWrapFree(answer.block);
    return run;
}

// The Glue of one Get2 object: handle, attribute count, then id, length and value per attribute.
void PutObject(std::vector<uint8_t>& bytes, uint32_t handle, std::vector<std::vector<uint8_t>> attributes) {
    // Low byte first: handle 0x7000 with width 4 becomes 00 70 00 00, and a count of 2 with width
    // 2 becomes 02 00.
    auto put = [&](uint32_t v, int width) {
        for (int i = 0; i < width; ++i) {
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    };
    put(handle, 4);
    put(static_cast<uint32_t>(attributes.size()), 2);
    for (const std::vector<uint8_t>& attribute : attributes) {
        bytes.insert(bytes.end(), attribute.begin(), attribute.end());
    }
}

TEST_F(CompositeTest, Get2AnswersAndStatuses) {
    Session ip = bindIp();
    std::vector<uint8_t> both;
    // The name is id 4, length 7, then the value: a zero u16, the text length 4 and "obj0". The
    // count is id 20, length 4 and the u32 100. With the 6 bytes of handle and attribute count,
    // the object takes 6 + 11 + 8 = 25 bytes.
    PutObject(both, kFirst, {{4, 0, 7, 0, 0, 0, 4, 'o', 'b', 'j', '0'}, {20, 0, 4, 0, 100, 0, 0, 0}});
    PutObject(both, kFirst + 1, {{4, 0, 7, 0, 0, 0, 4, 'o', 'b', 'j', '1'}, {20, 0, 4, 0, 101, 0, 0, 0}});
    // The expected answer when two attributes are asked for and the object holds one: the
    // attribute count written is 1, what was found, not the 2 requested.
    std::vector<uint8_t> partial;
    PutObject(partial, kFirst, {{20, 0, 4, 0, 100, 0, 0, 0}});
    struct Case {
        const char* name;
        std::vector<uint32_t> objects;
        std::vector<uint16_t> ids;
        uint16_t maxSize;
        uint16_t fault;  // a status the device answers without data; 0 for none
        XdmrStatus status;
        uint16_t count;
        std::vector<uint8_t> bytes;
    };
    // The numbers in the names are the device's status and the wrapper's: a partial read keeps its
    // own status only when no data came with it, and becomes success once at least one attribute
    // did. A limit of 8 can't hold even the first object, which takes 25 bytes in the answer's
    // form.
    const std::vector<Case> cases = {
        {"two objects", {kFirst, kFirst + 1}, {kAttrName, kAttrCount}, 492, 0, kXdmrSuccess, 2, both},
        {"33 without data", {kFirst}, {kAttrName}, 492, XDMR_PARTIAL, kXdmrPartialRead, 0, {}},
        {"33 with data is 1", {kFirst}, {kAttrCount, kAttrCopies}, 492, 0, kXdmrSuccess, 1, partial},
        {"the first object does not fit", {kFirst}, {kAttrName, kAttrCount}, 8, 0, XDMR_GET2_TOO_LARGE, 0, {}},
        {"an unknown object", {kFirst, 0x9999}, {kAttrName}, 492, 0, XDMR_BAD_ARGUMENT, 0, {}},
        {"no attribute present", {kFirst}, {kAttrCopies}, 492, 0, XDMR_UNKNOWN_ATTRIBUTE, 0, {}},
        {"a value without a Glue layout", {kOdd}, {kAttrCount, kAttrNoLayout}, 492, 0, kXdmrNotConvertible, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fault has to be used up by this case's single call, since the next case expects real
        // data from the same device.
        if (c.fault != 0) {
            dev().on(Op::Get2).status(c.fault);
        }
        // Cleared for each case so that the count below covers this call alone.
        log().clear();
        const Get2Run run = Get2(ip.get(), c.objects, c.ids, c.maxSize);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.count, c.count);
        EXPECT_EQ(run.bytes, c.bytes);
        // A failing status must come without a block, so a caller that returns early on an error
        // leaks nothing.
        if (c.status != kXdmrSuccess) {
            EXPECT_FALSE(run.blockLeft);
        }
        // Exactly one call, also for the failures: the wrapper neither retries nor splits the
        // request. This is an ASSERT because the next line dereferences the last logged call.
        ASSERT_EQ(log().count(Op::Get2), 1u);
        // The limit stays 492 or 8 even though the fixture's packet-size hooks answer 2048.
        EXPECT_EQ(log().last(Op::Get2)->maxSize, c.maxSize) << "Get2's request goes out as the plug-in made it";
    }
}

TEST_F(CompositeTest, Get2Arguments) {
    Session ip = bindIp();
    XdmrWrapGet2Request request{};
    XdmrWrapCountedAnswer answer{};
    // Each of these calls leaves out one argument and passes the others, so the status can be put
    // down to that argument.
    EXPECT_EQ(xdmrWrapGet2(nullptr, kControl, &request, &answer), kXdmrBadArgument);
    EXPECT_EQ(xdmrWrapGet2(ip.get(), nullptr, &request, &answer), kXdmrBadArgument);
    EXPECT_EQ(xdmrWrapGet2(ip.get(), kControl, nullptr, &answer), kXdmrBadArgument);
    EXPECT_EQ(xdmrWrapGet2(ip.get(), kControl, &request, nullptr), kXdmrBadArgument);
    // Stopping the library comes last, as the checks above need it running. The call after it has
    // all its arguments, so the status comes from the stopped library.
    xdmrLibTerminate();
    EXPECT_EQ(xdmrWrapGet2(ip.get(), kControl, &request, &answer), kXdmrNotStarted);
}

TEST_F(CompositeTest, TheSubscriptionListByOperation) {
    Session ip = bindIp();
    const std::vector<uint8_t> descriptor = SubscriptionDescriptor({153}, 60000);
    struct Case {
        uint8_t operation;
        XdmrStatus status;
        std::vector<Op> ops;
        size_t subscriptions;
    };
    // The order matters, because the device keeps its subscriptions from one case to the next: 1
    // and 2 each raise the count to 1, and the 3 or 4 after them brings it back to 0. Operations 0
    // and 5 lie outside the handled range and are refused before anything reaches the device.
    const Case cases[] = {
        {0, kXdmrNotStarted, {}, 0},
        {1, kXdmrSuccess, {Op::SubscribeEvent2}, 1},
        {3, kXdmrSuccess, {Op::UnsubscribeEvent2}, 0},
        {2, kXdmrSuccess, {Op::SubscribeEvent2}, 1},
        {4, kXdmrSuccess, {Op::UnsubscribeEvent2}, 0},
        {4, kXdmrSuccess, {Op::UnsubscribeEvent2}, 0},  // nothing to end: 1 all the same
        {5, kXdmrNotStarted, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("operation " + std::to_string(c.operation));
        XdmrWrapSetListElementRequest request{};
        request.operation = c.operation;
        request.object = devsim::kClassPrinter;
        request.kind = kXdmrEventSubscriptionList;
        request.value = descriptor.data();
        request.valueLength = static_cast<uint16_t>(descriptor.size());
        // Filled with 5 so that the zeros checked below prove the call cleared both words, on the
        // refused operations too.
        uint32_t answer[2] = {5, 5};
        log().clear();
        EXPECT_EQ(xdmrWrapSetListElement(ip.session.binding, kControl, &request, answer, nullptr, nullptr), c.status);
        EXPECT_EQ(answer[0], 0u);
        EXPECT_EQ(answer[1], 0u);
        EXPECT_EQ(log().ops(), c.ops);
        EXPECT_EQ(dev().subscriptions(), c.subscriptions);
        if (!c.ops.empty()) {
            EXPECT_EQ(log().last(c.ops[0])->cls, devsim::kClassPrinter);
        }
    }
}

TEST_F(CompositeTest, OtherListElementsAreConvertedAndSent) {
    Session ip = bindIp();
    // The text form of attribute 4: a zero u16, the length byte 3, then "abc".
    const std::vector<uint8_t> text = {0, 0, 3, 'a', 'b', 'c'};
    const std::vector<uint8_t> extra = {1, 2};
    XdmrWrapSetListElementRequest request{};
    request.operation = 1;
    request.byteCount = 2;
    request.bytes = extra.data();
    request.object = devsim::kClassPrinter;
    request.kind = 4;
    request.value = text.data();
    request.valueLength = static_cast<uint16_t>(text.size());
    uint32_t answer[2] = {5, 5};
    log().clear();
    EXPECT_EQ(xdmrWrapSetListElement(ip.session.binding, kControl, &request, answer, nullptr, nullptr),
              XDMR_NOT_SUPPORTED)
        << "the client's own status";
    // The log shows that the element did go out, so the status above is not a refusal made before
    // sending.
    EXPECT_EQ(log().ops(), (std::vector<Op>{Op::SetListElement}));
    EXPECT_EQ(answer[0], 0u);
    // A kind that is no text attribute cannot be converted: nothing is sent.
    log().clear();
    // Attribute 20 is a u32, so the text value left in the request has no conversion under this
    // kind.
    request.kind = 20;
    EXPECT_EQ(xdmrWrapSetListElement(ip.session.binding, kControl, &request, answer, nullptr, nullptr),
              kXdmrNotConvertible);
    // Cut to 16 bits this would be 4, whose conversion succeeds with this very value, and the
    // element would be sent by mistake.
    request.kind = 0x10004;
    EXPECT_EQ(xdmrWrapSetListElement(ip.session.binding, kControl, &request, answer, nullptr, nullptr),
              kXdmrNotConvertible)
        << "a kind beyond 16 bits is not attribute 4";
    // The kind is valid again, which leaves one thing wrong: byteCount still says 2 while the
    // pointer is null.
    request.kind = 4;
    request.bytes = nullptr;
    EXPECT_EQ(xdmrWrapSetListElement(ip.session.binding, kControl, &request, answer, nullptr, nullptr),
              kXdmrBadArgument);
    // Covers the three refused calls since the log was last cleared.
    EXPECT_EQ(log().count(Op::SetListElement), 0u);
    EXPECT_EQ(xdmrWrapSetListElement(0, kControl, &request, answer, nullptr, nullptr), kXdmrBadArgument);
    EXPECT_EQ(xdmrWrapSetListElement(ip.session.binding, nullptr, &request, answer, nullptr, nullptr), kXdmrBadArgument);
    EXPECT_EQ(xdmrWrapSetListElement(ip.session.binding, kControl, nullptr, answer, nullptr, nullptr), kXdmrBadArgument);
    EXPECT_EQ(xdmrWrapSetListElement(ip.session.binding, kControl, &request, nullptr, nullptr, nullptr), kXdmrBadArgument);
}

}  // namespace

namespace {

using namespace composite;

TEST_F(CompositeTest, TheVersionTwoModelNameIsReadThroughGet2) {
    Session ip = bindIp();
    // The reader takes the plug-in's session record: zero-filled but for the wrapper's head.
    Xdmr2Session record{};
    record.bindRecord = reinterpret_cast<plugin::BindAddressRecord*>(const_cast<uint8_t*>(ip.session.bindAddressRecord));
    record.binding = ip.session.binding;
    log().clear();
    uint8_t model[256] = {};
    // Must hold before the buffer is read: model[0] is the text's length and the characters start
    // at model + 1, so 256 bytes leave room for the longest length a byte can state, 255.
    ASSERT_EQ(xdmr2GetComponentModel(&record, model), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(model + 1), model[0]), dev().spec().model);
    // A Get2 that succeeds is the whole exchange; the list-element read isn't tried.
    EXPECT_EQ(log().ops(), (std::vector<Op>{Op::Get2}));
    const auto call = log().last(Op::Get2);
    EXPECT_EQ(call->handles, (std::vector<uint32_t>{devsim::kClassDevice}));
    EXPECT_EQ(call->attributes, (std::vector<uint16_t>{1056}));
    // A refused Get2 is followed by the read as list elements, whose failure is the answer.
    dev().on(Op::Get2).status(XDMR_UNKNOWN_ATTRIBUTE);
    log().clear();
    EXPECT_NE(xdmr2GetComponentModel(&record, model), 0);
    EXPECT_EQ(log().ops(), (std::vector<Op>{Op::Get2, Op::GetListElement}));
}

}  // namespace
