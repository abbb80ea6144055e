// The wrapper's paged lists over the simulated device: the packet size in every request, the copied
// answer headers, the size checks, paging as a plug-in drives it, the containers each list answers,
// the count checks and the faults that misstate counts or drop data.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ListCalls.h"

namespace {

using namespace lists;

// Four bindings each run the seven operations of SevenOps(). The expected status, count and bytes
// come from the operation's case alone, so they must be the same on every binding; only the packet
// size changes with the address.
TEST_F(WrapListsTest, EveryListSendsTheBindingsPacketSizeAndHandsOnTheDevicesEntries) {
    struct Binding {
        const char* name;
        PrinterAddress address;
        uint16_t packetSize;
    };
    const std::vector<Binding> bindings = {
        {"IP", ipAddress("192.0.2.12"), 480},
        {"USB", portAddress("USB002"), 1024},
        {"LPT1", portAddress("LPT1"), 1024},
        {"IEEE 1394", portAddress("IEEE1394-A", KRV_ADDR_IEEE1394), 480},
    };
    for (const Binding& b : bindings) {
        SCOPED_TRACE(b.name);
        Session session = bind(b.address);
        for (const OpCase& c : SevenOps()) {
            SCOPED_TRACE(c.name);
            // Cleared before each run, so that last() can only find the request of this run.
            // Without it, a request logged for an earlier binding could pass for this one.
            log().clear();
            const Outcome run = c.run(session.get());
            EXPECT_EQ(run.status, kXdmrSuccess);
            EXPECT_EQ(run.count, c.count);
            EXPECT_EQ(run.continuation, 0);
            EXPECT_EQ(run.bytes, c.bytes);
            const auto logged = log().last(c.op);
            // Ends the test when no request was logged, since the next line dereferences the
            // optional.
            ASSERT_TRUE(logged.has_value());
            EXPECT_EQ(logged->maxSize, b.packetSize);
        }
        EXPECT_EQ(xdmrWrapUnbind(session.session.binding), kXdmrSuccess);
    }
}

TEST_F(WrapListsTest, AnswerHeadersAreTheClientsWords) {
    Session session = bind(ipAddress("192.0.2.12"));
    {
        XdmrWrapListRequest request{0, 0, 1, kPrinter, kAttrList};
        XdmrWrapListAnswer answer{};
        ASSERT_EQ(xdmrWrapList(session.get(), kControl, &request, &answer), kXdmrSuccess);
        EXPECT_EQ(answer.object, kPrinter);
        EXPECT_EQ(answer.attribute, kAttrList);
        EXPECT_EQ(answer.word12, 3);  // the total
        EXPECT_EQ(answer.state, devsim::kListingClosedState);
        xdmrWrapFree(answer.block);
    }
    {
        XdmrWrapListObjects2Request request{0, 0, 1, kClassListed, 1, kContainerListed, 0, 0};
        XdmrWrapListJobsAnswer answer{};
        ASSERT_EQ(xdmrWrapListObjects2(session.get(), kControl, &request, &answer), kXdmrSuccess);
        EXPECT_EQ(answer.selector, kClassListed);
        EXPECT_EQ(answer.kind, 1);
        EXPECT_EQ(answer.cls, kContainerListed);
        EXPECT_EQ(answer.total, 3);
        xdmrWrapFree(answer.block);
    }
    {
        uint16_t attribute = kAttrMedia;
        XdmrWrapListExRequest request{};
        request.state = 1;
        request.object = kPrinter;
        request.selector = 4;
        request.attribute = &attribute;
        XdmrWrapListExAnswer answer{};
        ASSERT_EQ(xdmrWrapListEx(session.get(), kControl, &request, &answer), kXdmrSuccess);
        EXPECT_EQ(answer.object, kPrinter);
        EXPECT_EQ(answer.attribute, kAttrMedia);
        EXPECT_EQ(answer.valueType, 4);
        EXPECT_EQ(answer.total, 2);
        xdmrWrapFree(answer.block);
    }
    {
        XdmrWrapGetListElementRequest request{};
        request.state = 1;
        request.object = kPrinter;
        request.attribute = kAttrTrays;
        XdmrWrapListAnswer answer{};
        ASSERT_EQ(xdmrWrapGetListElement(session.get(), kControl, &request, &answer), kXdmrSuccess);
        EXPECT_EQ(answer.object, kPrinter);
        EXPECT_EQ(answer.attribute, kAttrTrays);
        EXPECT_EQ(answer.word10, 3);  // the total
        xdmrWrapFree(answer.block);
    }
}

TEST_F(WrapListsTest, ArgumentsAndTheStart) {
    Session session = bind(ipAddress("192.0.2.12"));
    XdmrWrapListRequest request{0, 0, 1, kPrinter, kAttrList};
    XdmrWrapListAnswer answer{};
    EXPECT_EQ(xdmrWrapList(nullptr, kControl, &request, &answer), kXdmrBadArgument);
    EXPECT_EQ(xdmrWrapList(session.get(), nullptr, &request, &answer), kXdmrBadArgument);
    EXPECT_EQ(xdmrWrapList(session.get(), kControl, nullptr, &answer), kXdmrBadArgument);
    EXPECT_EQ(xdmrWrapList(session.get(), kControl, &request, nullptr), kXdmrBadArgument);
    EXPECT_EQ(List(session.get(), 4321).status, XDMR_UNKNOWN_ATTRIBUTE);
    EXPECT_EQ(GetListElement(session.get(), kAttrList).status, XDMR_UNKNOWN_ATTRIBUTE)
        << "an attribute that is not an element list";
    // A version-1 device lists, but has no version-2 lists.
    // A device of its own with exactly one fax object (the profile carries fax lines of its own).
    net().add(devsim::DeviceBuilder().version(1).ip("192.0.2.11").object(kPrinter + 100, kClassFax, kClassFax));
    Session v1 = bind(ipAddress("192.0.2.11"));
    EXPECT_EQ(ListObjects(v1.get()).count, 1);
    EXPECT_EQ(ListObjects2(v1.get()).status, XDMR_NOT_SUPPORTED);
    EXPECT_EQ(GetListElement(v1.get()).status, XDMR_NOT_SUPPORTED);
    xdmrLibTerminate();
    EXPECT_EQ(xdmrWrapList(session.get(), kControl, &request, &answer), kXdmrNotStarted);
}

}  // namespace
