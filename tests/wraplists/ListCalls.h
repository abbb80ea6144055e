// The lists' device and the calls a plug-in makes, shared by the list tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ListsFixture.h"

namespace lists {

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
// A class and container of the tests' own, so that no object of the profile is listed with them.
constexpr uint32_t kClassListed = 1099;
constexpr uint32_t kContainerListed = 2099;
constexpr uint32_t kBox = 0x3001;
constexpr uint32_t kOpenBox = 0x3002;
constexpr uint16_t kBoxNumber = 5;
constexpr uint32_t kBoxPassword = 1234;
constexpr uint32_t kClassMany = 1020;
constexpr uint32_t kFirstOfMany = 0x7000;
constexpr uint32_t kManyObjects = 300;       // 120 handles fit 480 bytes: pages of 120, 120, 60
constexpr uint32_t kContainer300 = 2014;     // 75 calibration objects: 300 bytes of handles
constexpr uint32_t kContainer304 = 2015;     // 76: 304 bytes
// The sizes sit on both sides of a limit: exactly 300 and 512 bytes here, one byte more in kOver.
// Printer() builds them, so changing Tray() changes these totals too.
constexpr uint32_t kExactly = 0x6020;        // an element list of 300 bytes, a list of 512
constexpr uint32_t kOver = 0x6021;           // 301 and 513
constexpr uint32_t kManyTrays = 0x6022;      // 50 elements of 12 bytes: pages of 40 and 10
constexpr uint32_t kBig = 0x6023;            // ListEx items of 3000 bytes
constexpr uint32_t kHuge = 0x6024;           // ListEx items of 70000 bytes
constexpr uint32_t kMismatch = 0x6025;       // an item and an element of the wrong shape

// One element takes 12 bytes in an answer: 1 for the number, 4 for the u32, 5 for the text (two
// zero bytes, a length of 2, "A4") and 2 for the bytes (a length of 1, "x"). The page and limit
// sizes of the element lists are multiples of this.
inline devsim::Value Tray(uint8_t number) {
    return devsim::V::rec({u8(number), u32(7), devsim::V::text(0, "A4"), devsim::V::bytes("x")});
}

inline devsim::DeviceBuilder Printer() {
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
        builder.object(0x1300 + i, kClassListed, kContainerListed);
    }
    // The profile's forms leave the forms container, so that the test's one form is listed alone.
    for (uint32_t form : devsim::kProfileV2Forms) {
        builder.object(form, devsim::kClassForm, 0);
    }
    builder.object(0x4001, devsim::kClassForm, devsim::kContainerForms);
    builder.fileBox(kBox, kBoxNumber, "Box", kBoxPassword);
    builder.fileBox(kOpenBox, 6, "Open", std::nullopt);
    for (uint32_t i = 0; i < kManyObjects; ++i) {
        builder.object(kFirstOfMany + i, kClassMany);
    }
    for (uint32_t i = 0; i < 75 + 76; ++i) {
        builder.object(0x8000 + i, kClassListed, i < 75 ? kContainer300 : kContainer304);
    }
    builder.object(kExactly, kPrinter);
    builder.object(kOver, kPrinter);
    trays.assign(25, Tray(1));
    builder.elements(kExactly, kAttrTrays, trays);
    trays.pop_back();
    trays.push_back(devsim::V::rec({u8(1), u32(7), devsim::V::text(0, "A4"), devsim::V::bytes("xy")}));
    builder.elements(kOver, kAttrTrays, trays);
    builder.object(kManyTrays, kPrinter);
    builder.elements(kManyTrays, kAttrTrays, std::vector<devsim::Value>(50, Tray(2)));
    builder.attr(kExactly, kAttrFixedList,
                 devsim::V::list8({devsim::V::fixedBytes(std::string(256, 'a')), devsim::V::fixedBytes(std::string(256, 'b'))}));
    builder.attr(kOver, kAttrFixedList,
                 devsim::V::list8({devsim::V::fixedBytes(std::string(256, 'a')), devsim::V::fixedBytes(std::string(257, 'b'))}));
    builder.listEx(kExactly, kAttrMedia, 24, {u8(1), u8(2)});
    builder.listEx(kOver, kAttrMedia, 25, {devsim::V::bytes("ab"), devsim::V::bytes("")});
    builder.listEx(kManyTrays, kAttrMedia, 4, std::vector<devsim::Value>(300, u16(0x0A0B)));
    builder.object(kBig, kPrinter).listEx(kBig, kAttrMedia, 25, std::vector<devsim::Value>(30, devsim::V::bytes(std::string(99, 'q'))));
    builder.object(kHuge, kPrinter).listEx(kHuge, kAttrMedia, 25, std::vector<devsim::Value>(700, devsim::V::bytes(std::string(99, 'q'))));
    builder.object(kMismatch, kPrinter).listEx(kMismatch, kAttrMedia, 4, {u16(1), devsim::V::bytes("x")});
    builder.elements(kMismatch, kAttrTrays, {Tray(1), u8(1)});
    return builder;
}

class WrapListsTest : public ListsFixture {
protected:
    void SetUp() override {
        // The base set-up comes first: it also resets both plug-in packet sizes to 2048, so a size
        // set by an earlier test does not carry over. The printer is added before the wrapper
        // starts.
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
    // ListObjects and GetListElement accept this value as an argument, so a test can ask for the
    // next page with it.
    uint16_t continuation = 0;
    std::vector<uint8_t> bytes;
};

// Turns any of the answer types into an Outcome. The count is passed separately because the ListEx
// answer calls it itemCount. The bytes are copied before the block is freed, since the caller
// keeps only the Outcome; the free runs whatever the status was, so callers must not free the
// block again.
template <class Answer>
Outcome Take(XdmrStatus status, Answer& answer, uint16_t count) {
    Outcome run{status, count, answer.continuation, {}};
    if (answer.read) {
        run.bytes.assign(answer.read, answer.read + answer.length);
    }
    xdmrWrapFree(answer.block);
    return run;
}

inline Outcome List(const XdmrWrapSession* s, uint16_t attribute = kAttrList, uint32_t object = kPrinter) {
    XdmrWrapListRequest request{0, 0, 1, object, attribute};
    XdmrWrapListAnswer answer{};
    const XdmrStatus status = xdmrWrapList(s, kControl, &request, &answer);
    return Take(status, answer, answer.count);
}
inline Outcome ListFiles(const XdmrWrapSession* s, uint32_t container, uint32_t password = 0) {
    XdmrWrapListFilesRequest request{0, 0, 1, container, password, 1002, {}};
    XdmrWrapListAnswer answer{};
    const XdmrStatus status = xdmrWrapListFiles(s, kControl, &request, &answer);
    return Take(status, answer, answer.count);
}
inline Outcome ListJobs(const XdmrWrapSession* s, uint8_t kind) {
    XdmrWrapListJobsRequest request{0, 0, 1, 1, kind, devsim::kClassJobService};
    XdmrWrapListJobsAnswer answer{};
    const XdmrStatus status = xdmrWrapListJobs(s, kControl, &request, &answer);
    return Take(status, answer, answer.count);
}
inline Outcome ListObjects(const XdmrWrapSession* s, uint16_t cls = kClassFax, uint8_t state = 1, uint16_t continuation = 0) {
    XdmrWrapListObjectsRequest request{continuation, 0, state, cls};
    XdmrWrapListObjectsAnswer answer{};
    const XdmrStatus status = xdmrWrapListObjects(s, kControl, &request, &answer);
    return Take(status, answer, answer.count);
}
inline Outcome ListObjects2(const XdmrWrapSession* s, uint16_t cls = kClassListed, uint8_t kind = 1,
                 uint32_t container = kContainerListed, uint32_t start = 0) {
    XdmrWrapListObjects2Request request{0, 0, 1, cls, kind, container, start, 0};
    XdmrWrapListJobsAnswer answer{};
    const XdmrStatus status = xdmrWrapListObjects2(s, kControl, &request, &answer);
    return Take(status, answer, answer.count);
}
inline Outcome ListEx(const XdmrWrapSession* s, uint16_t attribute = kAttrMedia, uint32_t object = kPrinter) {
    XdmrWrapListExRequest request{};
    request.state = 1;
    request.object = object;
    request.selector = 4;
    request.attribute = &attribute;
    XdmrWrapListExAnswer answer{};
    const XdmrStatus status = xdmrWrapListEx(s, kControl, &request, &answer);
    return Take(status, answer, answer.itemCount);
}
inline Outcome GetListElement(const XdmrWrapSession* s, uint16_t attribute = kAttrTrays, uint32_t object = kPrinter,
                              uint8_t state = 1, uint16_t continuation = 0) {
    XdmrWrapGetListElementRequest request{};
    request.continuation = continuation;
    request.state = state;
    request.object = object;
    request.attribute = attribute;
    XdmrWrapListAnswer answer{};
    const XdmrStatus status = xdmrWrapGetListElement(s, kControl, &request, &answer);
    return Take(status, answer, answer.count);
}

// One row of a table-driven test: how to run an operation, the client operation it ends in, and
// the count and exact bytes expected when it succeeds.
struct OpCase {
    const char* name;
    Op op;
    std::function<Outcome(const XdmrWrapSession*)> run;
    uint16_t count;
    std::vector<uint8_t> bytes;
};

// Each operation runs with its helper's defaults, or with the one argument it needs, against
// Printer(). Numbers appear low byte first: form 0x4001 is 01 40 00 00 and the media value 0x0102
// is 02 01. ListJobs expects no entries, which covers an empty answer.
inline std::vector<OpCase> SevenOps() {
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

}  // namespace lists
