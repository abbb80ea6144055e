// The wrapper's paged lists over the simulated device: the packet size in every request, the copied
// answer headers, the size checks, paging as a plug-in drives it, the containers each list answers,
// the count checks and the faults that misstate counts or drop data.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ListsFixture.h"

namespace {

using devsim::Op;
using devsim::V::u16;
using devsim::V::u32;
using devsim::V::u8;

constexpr uint32_t kPrinter = 601;
constexpr uint16_t kAttrList = 2018;      // u16 n x u32
constexpr uint16_t kAttrFixedList = 9001; // elements of chosen wire sizes
constexpr uint16_t kAttrTrays = 2356;     // an element list
constexpr uint16_t kAttrMedia = 1;        // a ListEx list
constexpr uint32_t kClassFax = 603;
constexpr uint32_t kClassCalibration = 1013;
constexpr uint32_t kContainerCalibration = 2013;
constexpr uint32_t kBox = 0x3001;
constexpr uint32_t kOpenBox = 0x3002;
constexpr uint16_t kBoxNumber = 5;
constexpr uint32_t kBoxPassword = 1234;

devsim::Value Tray(uint8_t number) {
    return devsim::V::rec({u8(number), u32(7), devsim::V::text(0, "A4"), devsim::V::bytes("x")});
}

devsim::DeviceBuilder Printer() {
    devsim::DeviceBuilder builder = devsim::profileV2();
    builder.port("LPT1").port("IEEE1394-A");
    builder.attr(kPrinter, kAttrList, devsim::V::list16({u32(11), u32(12), u32(13)}));
    std::vector<devsim::Value> trays;
    for (uint8_t i = 1; i <= 3; ++i) {
        trays.push_back(Tray(i));
    }
    builder.elements(kPrinter, kAttrTrays, trays);
    builder.listEx(kPrinter, kAttrMedia, 4, {u16(0x0102), u16(0x0304)});
    for (uint32_t i = 0; i < 3; ++i) {
        builder.object(0x6030 + i, kClassFax, kClassFax);
        builder.object(0x1300 + i, kClassCalibration, kContainerCalibration);
    }
    builder.object(0x4001, devsim::kClassForm, devsim::kContainerForms);
    builder.fileBox(kBox, kBoxNumber, "Box", kBoxPassword);
    builder.fileBox(kOpenBox, 6, "Open", std::nullopt);
    return builder;
}

class WrapListsTest : public ListsFixture {
protected:
    void SetUp() override {
        ListsFixture::SetUp();
        device_ = &net().add(Printer());
        startWrapper();
    }
    devsim::Device& dev() { return *device_; }

    devsim::Device* device_ = nullptr;
};

// One run of an operation: its status, entry count and the bytes it handed over (the block freed).
struct Outcome {
    XdmrStatus status = 0;
    uint16_t count = 0;
    uint16_t continuation = 0;
    std::vector<uint8_t> bytes;
};

template <class Answer>
Outcome Take(XdmrStatus status, Answer& answer, uint16_t count) {
    Outcome run{status, count, answer.continuation, {}};
    if (answer.read) {
        run.bytes.assign(answer.read, answer.read + answer.length);
    }
    xdmrWrapFree(answer.block);
    return run;
}

Outcome List(const XdmrWrapSession* s, uint16_t attribute = kAttrList, uint8_t state = 1, uint16_t continuation = 0) {
    XdmrWrapListRequest request{continuation, 0, state, kPrinter, attribute};
    XdmrWrapListAnswer answer{};
    const XdmrStatus status = xdmrWrapList(s, kControl, &request, &answer);
    return Take(status, answer, answer.count);
}
Outcome ListFiles(const XdmrWrapSession* s, uint32_t container, uint32_t password = 0) {
    XdmrWrapListFilesRequest request{0, 0, 1, container, password, 1002, {}};
    XdmrWrapListAnswer answer{};
    const XdmrStatus status = xdmrWrapListFiles(s, kControl, &request, &answer);
    return Take(status, answer, answer.count);
}
Outcome ListJobs(const XdmrWrapSession* s, uint8_t kind) {
    XdmrWrapListJobsRequest request{0, 0, 1, 1, kind, devsim::kClassJobService};
    XdmrWrapListJobsAnswer answer{};
    const XdmrStatus status = xdmrWrapListJobs(s, kControl, &request, &answer);
    return Take(status, answer, answer.count);
}
Outcome ListObjects(const XdmrWrapSession* s, uint16_t cls = kClassFax, uint8_t state = 1, uint16_t continuation = 0) {
    XdmrWrapListObjectsRequest request{continuation, 0, state, cls};
    XdmrWrapListObjectsAnswer answer{};
    const XdmrStatus status = xdmrWrapListObjects(s, kControl, &request, &answer);
    return Take(status, answer, answer.count);
}
Outcome ListObjects2(const XdmrWrapSession* s, uint16_t cls = kClassCalibration, uint8_t kind = 1,
                 uint32_t container = kContainerCalibration, uint32_t start = 0) {
    XdmrWrapListObjects2Request request{0, 0, 1, cls, kind, container, start, 0};
    XdmrWrapListJobsAnswer answer{};
    const XdmrStatus status = xdmrWrapListObjects2(s, kControl, &request, &answer);
    return Take(status, answer, answer.count);
}
Outcome ListEx(const XdmrWrapSession* s, uint16_t attribute = kAttrMedia) {
    XdmrWrapListExRequest request{};
    request.state = 1;
    request.object = kPrinter;
    request.selector = 4;
    request.attribute = &attribute;
    XdmrWrapListExAnswer answer{};
    const XdmrStatus status = xdmrWrapListEx(s, kControl, &request, &answer);
    return Take(status, answer, answer.itemCount);
}
Outcome GetListElement(const XdmrWrapSession* s, uint16_t attribute = kAttrTrays, uint8_t state = 1,
                   uint16_t continuation = 0) {
    XdmrWrapGetListElementRequest request{};
    request.continuation = continuation;
    request.state = state;
    request.object = kPrinter;
    request.attribute = attribute;
    XdmrWrapListAnswer answer{};
    const XdmrStatus status = xdmrWrapGetListElement(s, kControl, &request, &answer);
    return Take(status, answer, answer.count);
}

struct OpCase {
    const char* name;
    Op op;
    std::function<Outcome(const XdmrWrapSession*)> run;
    uint16_t count;
    std::vector<uint8_t> bytes;
};

std::vector<OpCase> SevenOps() {
    return {
        {"List", Op::List, [](const XdmrWrapSession* s) { return List(s); }, 3,
         {11, 0, 0, 0, 12, 0, 0, 0, 13, 0, 0, 0}},
        {"ListFiles", Op::ListFiles, [](const XdmrWrapSession* s) { return ListFiles(s, devsim::kContainerForms); }, 1,
         {0x01, 0x40, 0, 0}},
        {"ListJobs", Op::ListJobs, [](const XdmrWrapSession* s) { return ListJobs(s, devsim::kListKindStoredJobs); }, 0,
         {}},
        {"ListObjects", Op::ListObjects, [](const XdmrWrapSession* s) { return ListObjects(s); }, 3,
         {0x30, 0x60, 0, 0, 0x31, 0x60, 0, 0, 0x32, 0x60, 0, 0}},
        {"ListObjects2", Op::ListObjects2, [](const XdmrWrapSession* s) { return ListObjects2(s); }, 3,
         {0, 0x13, 0, 0, 1, 0x13, 0, 0, 2, 0x13, 0, 0}},
        {"ListEx", Op::ListEx, [](const XdmrWrapSession* s) { return ListEx(s); }, 2, {0x02, 0x01, 0x04, 0x03}},
        {"GetListElement", Op::GetListElement, [](const XdmrWrapSession* s) { return GetListElement(s); }, 3,
         {1, 7, 0, 0, 0, 0, 0, 2, 'A', '4', 1, 'x', 2, 7, 0, 0, 0, 0, 0, 2, 'A', '4', 1, 'x',
          3, 7, 0, 0, 0, 0, 0, 2, 'A', '4', 1, 'x'}},
    };
}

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
            log().clear();
            const Outcome run = c.run(session.get());
            EXPECT_EQ(run.status, kXdmrSuccess);
            EXPECT_EQ(run.count, c.count);
            EXPECT_EQ(run.continuation, 0);
            EXPECT_EQ(run.bytes, c.bytes);
            const auto logged = log().last(c.op);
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
        XdmrWrapListObjects2Request request{0, 0, 1, kClassCalibration, 1, kContainerCalibration, 0, 0};
        XdmrWrapListJobsAnswer answer{};
        ASSERT_EQ(xdmrWrapListObjects2(session.get(), kControl, &request, &answer), kXdmrSuccess);
        EXPECT_EQ(answer.selector, kClassCalibration);
        EXPECT_EQ(answer.kind, 1);
        EXPECT_EQ(answer.cls, kContainerCalibration);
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
    xdmrLibTerminate();
    EXPECT_EQ(xdmrWrapList(session.get(), kControl, &request, &answer), kXdmrNotStarted);
}

}  // namespace
