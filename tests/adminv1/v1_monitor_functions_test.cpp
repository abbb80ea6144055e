// Quellan.FuncForMonitor of version-1 devices as a host reads it: the built-in profile, devices built for
// the operation lists, the stored-job listing and the file-box test, the file-box models, the stored-job
// probe asked again on every request, a GetInfo without memory, and two threads asking one session.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AdminSessionFixture.h"
#include "devsim/profile_values.h"
#include "devsim/value.h"
#include "platform/heap.h"
#include "plugin_v1/Xdmr1GetInfo.h"

namespace {

using devsim::Op;
namespace V = devsim::V;
using Names = std::vector<std::string>;

constexpr const char* kKey = "Quellan.FuncForMonitor";

// The monitor-function names are constant strings, made once for the process.
void WarmNames() {
    // Made before the out-of-memory test compares live object counts. A name first made inside
    // that test would stay alive and look like an object that was not released.
    for (const char* name : kXdmr1MonitorFunctionNames) {
        ObjConstString(name);
    }
}

class V1MonitorFunctionsTest : public AdminSessionTest {
protected:
    static void SetUpTestSuite() {
        AdminSessionTest::SetUpTestSuite();
        WarmNames();
    }
    // The request of the key, asked as a host asks: the "UNKNOWN" value of a text list.
    KRV_TICKET Ask() {
        KRV_TICKET request = NewTicket();
        SetUnknown(request, kKey, kUnknownCodeTextList);
        return request;
    }
    // GetInfo of the key: the names answered (nothing when the key was not written); the result in *result.
    std::optional<Names> Functions(KRV_HANDLE handle, KRV_STATUS* result = nullptr) {
        // A new answer ticket for each call, so an item found in it can only come from this
        // GetInfo.
        KRV_TICKET answer = NewTicket();
        const KRV_STATUS status = KRV_AdminGetInfo(handle, Ask(), answer);
        // A caller that passes a result pointer judges the status itself, which the failure test
        // needs. Otherwise a status other than 0 fails the test here.
        if (result) {
            *result = status;
        } else {
            EXPECT_EQ(status, 0);
        }
        // Keeps a key that was not written apart from a list without names: the first gives
        // nullopt, the second an empty list.
        return HoldsNoItem(answer) ? std::nullopt : AnswerTextList(answer, kKey);
    }
    // Counts the requests that ask for this attribute alone. A request that carries it together
    // with others is not counted.
    static size_t Reads(uint16_t attribute) {
        return log().filter([&](const devsim::LoggedCall& c) {
                        return c.op == Op::ListAttributes && c.attributes == std::vector<uint16_t>{attribute};
                    })
            .size();
    }
    static size_t Listings(Op op) { return log().count(op); }
};

// profileV1's attributes alone (none of its objects, methods or lists): its box container 4033 is not
// there, and without file boxes the services list leaves class 1002 unflagged.
devsim::DeviceBuilder WithoutFileBoxes() {
    devsim::DeviceBuilder builder;
    builder.version(1).model("SimPrinter-1").ip("192.0.2.11").port("USB001");
    // Copies the values one by one, because starting from profileV1 would bring its objects along,
    // the box container among them.
    for (const devsim::ProfileValue& value : devsim::ProfileV1Values()) {
        builder.attr(value.object, value.id, value.value, value.settable);
    }
    // Comes after the copied values, so this unflagged 1002 replaces the one from the profile.
    return builder.attr(101, 1002, V::flagged({{1002, 0}}));
}

// The operation lists with file boxes: the services list names class 1002, the box container 4033 is a
// listed object, and 1001 flags operation 69.
devsim::DeviceBuilder WithFileBoxes(devsim::DeviceBuilder builder) {
    // These values are set on top of the builder passed in and replace its 1002 and 1001. A case
    // that wants another 1001 must set it after this call, as the case without 69 does.
    return builder.attr(101, 1002, V::flagged({{1002, 1}}))
        .object(4033, 1002)
        .attr(101, 1001, V::flagged({{82, 1}, {7, 1}, {69, 1}}));
}

TEST_F(V1MonitorFunctionsTest, TheBuiltInProfileInterruptsPromotesAndPausesAndResumesAndHasFileBoxes) {
    addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    // The lists are compared entry by entry, so the order of the names is checked as well as their
    // presence.
    EXPECT_EQ(Functions(handle), (Names{"interrupt", "promote", "pauseResume", "fileBox"}));
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1MonitorFunctionsTest, DevicesBuiltForEachPath) {
    // The device is a function so that each builder is made only when its row runs. An expected
    // nullopt means that the key must be missing from the answer.
    struct Case {
        const char* what;
        std::function<devsim::DeviceBuilder()> device;
        std::optional<Names> expected;
    };
    // Neighbouring rows differ in one condition. With code 3 flagged in both 212 and 214 the
    // answer is "setAttr", with 212 alone nothing is written. Likewise "store" appears beside file
    // boxes only once 220 is there too.
    const Case cases[] = {
        {"no job operations: nothing written",
         [] { return WithoutFileBoxes().attr(501, 212, V::flagged({})); }, std::nullopt},
        {"set attributes in both operation lists",
         [] { return WithoutFileBoxes().attr(501, 212, V::flagged({{3, 1}})).attr(501, 214, V::flagged({{3, 1}})); },
         Names{"setAttr"}},
        {"set attributes in the print-job list only",
         [] { return WithoutFileBoxes().attr(501, 212, V::flagged({{3, 1}})); }, std::nullopt},
        {"209 flags 3 without file boxes: stored jobs by ListJobs",
         [] { return WithoutFileBoxes().attr(501, 209, V::byteFlags({{3, 1}})); },
         Names{"store", "interrupt", "promote", "pauseResume"}},
        {"209 flags 3 with file boxes and 220: stored jobs as files",
         [] { return WithFileBoxes(WithoutFileBoxes().attr(501, 209, V::byteFlags({{3, 1}})).attr(501, 220, V::flagged({{1, 1}}))); },
         Names{"store", "interrupt", "promote", "pauseResume", "fileBox"}},
        {"file boxes without 220: no way to list stored jobs",
         [] { return WithFileBoxes(WithoutFileBoxes().attr(501, 209, V::byteFlags({{3, 1}}))); },
         Names{"interrupt", "promote", "pauseResume", "fileBox"}},
        {"file boxes while 209 does not flag 3", [] { return WithFileBoxes(WithoutFileBoxes()); },
         Names{"interrupt", "promote", "pauseResume", "fileBox"}},
        {"1001 without 69",
         [] { return WithFileBoxes(WithoutFileBoxes()).attr(101, 1001, V::flagged({{82, 1}, {7, 1}})); },
         Names{"interrupt", "promote", "pauseResume"}},
        {"no box container among the service objects",
         [] {
             // Class 1002 is flagged and 1001 flags 69, but no object 4033 is added. The two flags
             // alone do not give "fileBox".
             return WithoutFileBoxes().attr(101, 1002, V::flagged({{1002, 1}})).attr(101, 1001, V::flagged({{69, 1}}));
         },
         Names{"interrupt", "promote", "pauseResume"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net().add(c.device());
        const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
        ASSERT_NE(handle, 0u);
        EXPECT_EQ(Functions(handle), c.expected);
        EXPECT_EQ(KRV_AdminClose(handle), 0);
        // Removes the device after its session is closed, since each row uses the same printer
        // address.
        ASSERT_TRUE(net().reset());
    }
}

TEST_F(V1MonitorFunctionsTest, TheFileBoxModelsHaveBoxesWhenTheDeviceCannotSay) {
    struct Case {
        const char* what;
        const char* model;
        bool servicesListed;  // 1002 flags class 1002, so that the test goes on to the service objects
        std::function<void(devsim::Device&)> fault;
        bool fileBox;
    };
    // The faults stop the file-box test at different steps: at 1002, at the service objects and at
    // 1001. The last row shows that the model must match in full: "Tz44600" begins with "Tz4460"
    // but gets no boxes.
    const Case cases[] = {
        {"Tz4460, 1002 answering 9", "Tz4460", false,
         [](devsim::Device& d) { d.on(Op::ListAttributes).attr(1002).status(9).always(); }, true},
        {"Wv318 KVRD-D2, its 1002 unflagged", "Wv318 KVRD-D2", false, [](devsim::Device&) {}, true},
        {"Tz4460, the service objects answering 8", "Tz4460", true,
         [](devsim::Device& d) { d.on(Op::ListObjects).status(8).always(); }, true},
        {"Wv318 KVRD-D2, 1001 answering 7 after the box container was found", "Wv318 KVRD-D2", true,
         [](devsim::Device& d) { d.on(Op::ListAttributes).attr(1001).status(7).always(); }, true},
        {"another model, 1002 answering 9", "Tz44600", false,
         [](devsim::Device& d) { d.on(Op::ListAttributes).attr(1002).status(9).always(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Attribute 1056 of object 101 carries the model text, so this alone turns the profile
        // into the row's model.
        devsim::DeviceBuilder builder = devsim::profileV1().attr(101, 1056, V::text(0, c.model));
        if (c.servicesListed) {
            builder.attr(101, 1002, V::flagged({{1002, 1}})).object(4033, 1002);
        }
        devsim::Device& device = net().add(builder);
        const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
        ASSERT_NE(handle, 0u);
        // The fault is set after the printer is open, so it meets the GetInfo and not the opening.
        c.fault(device);
        // The other functions do not depend on the file-box test, so they are expected in every
        // row and only the last name varies.
        Names expected{"interrupt", "promote", "pauseResume"};
        if (c.fileBox) {
            expected.push_back("fileBox");
        }
        EXPECT_EQ(Functions(handle), expected);
        EXPECT_EQ(KRV_AdminClose(handle), 0);
        ASSERT_TRUE(net().reset());
    }
}

TEST_F(V1MonitorFunctionsTest, TheStoredJobProbeAsksAgainOnEveryRequestAndTheMasksOnce) {
    net().add(WithoutFileBoxes().attr(501, 209, V::byteFlags({{3, 1}})));
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    // Drops the requests made while opening, so the counts below belong to the first GetInfo
    // alone.
    log().clear();
    EXPECT_EQ(Functions(handle), (Names{"store", "interrupt", "promote", "pauseResume"}));
    // The first request pays for the probe and the masks together. The probe costs one read of 209
    // and one ListJobs, the masks one read and two listings, which gives 2 and 3. The second
    // request repeats only the probe, hence 1 and 1.
    EXPECT_EQ(Reads(209), 2u) << "the reader's probe and the mask's";
    EXPECT_EQ(Listings(Op::ListJobs), 3u) << "stored jobs twice, print jobs once";
    EXPECT_EQ(Reads(212), 1u);
    EXPECT_EQ(Reads(214), 1u);
    log().clear();
    EXPECT_EQ(Functions(handle), (Names{"store", "interrupt", "promote", "pauseResume"}));
    EXPECT_EQ(Reads(209), 1u) << "the probe again, with its requests";
    EXPECT_EQ(Listings(Op::ListJobs), 1u);
    EXPECT_EQ(Reads(212), 0u) << "the masks are loaded";
    EXPECT_EQ(Reads(214), 0u);
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1MonitorFunctionsTest, AFailingRequestOfTheFileBoxTestIsTheResult) {
    devsim::Device& device = net().add(devsim::profileV1());
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    // Applies from here on, after the opening, so the status can only come from the file-box test
    // of the GetInfo.
    device.on(Op::ListAttributes).attr(1002).status(20).always();
    KRV_STATUS result = 0;
    EXPECT_EQ(Functions(handle, &result), std::nullopt);
    EXPECT_EQ(result, 16115) << "20 is not benign and reaches the host as its communication error; nothing written";
    // The first fault was set to answer always, so it must go before the next one is set for the
    // same attribute.
    device.faults().clear();
    device.on(Op::ListAttributes).attr(1002).status(6).always();
    // The same session answers again, so the earlier failure was not kept. Status 6 costs only
    // "fileBox" and leaves the other names.
    EXPECT_EQ(Functions(handle, &result), (Names{"interrupt", "promote", "pauseResume"}));
    EXPECT_EQ(result, 0) << "a benign one";
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1MonitorFunctionsTest, AGetInfoWithoutMemoryFailsCleanly) {
    // Turns on stored jobs as files together with the file boxes, so the run without a failure
    // passes through the probe, the masks and the file-box test and answers all five names.
    net().add(WithFileBoxes(devsim::profileV1().attr(501, 209, V::byteFlags({{3, 1}})).attr(501, 220, V::flagged({{1, 1}}))));
    const PrinterAddress* address = Address(kIpPrinter);
    const KRV_TICKET request = Ask();
    // Fails the first allocation, then the second and so on, with a new session each time. The
    // loop ends at the first n that the GetInfo no longer reaches; 2000 is only an upper bound.
    for (uint64_t n = 1; n < 2000; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of the GetInfo fails");
        // The three counts are taken before the session is opened and compared after it is closed,
        // so whatever the session or the answer leaves behind shows up.
        const int64_t blocks = platform::HeapLiveBlocks();
        const int64_t objects = ObjLiveCount();
        const int64_t handles = HandleLiveCount();
        KRV_HANDLE handle = 0;
        ASSERT_EQ(Open(address, &handle), 0);
        KRV_TICKET answer = nullptr;
        // Created directly and not through NewTicket, because the round has to dispose of it
        // itself before the counts are compared.
        ASSERT_EQ(KRV_TicketCreate(&answer), 0);
        const uint64_t before = platform::HeapAllocationCount();
        KRV_STATUS result = -99;
        {
            // Covers the GetInfo alone, so opening, closing and the checks do not meet the failing
            // allocation.
            platform::HeapFailureScope fail(n);
            result = KRV_AdminGetInfo(handle, request, answer);
        }
        // True when the call got as far as allocation n. If it makes 40 allocations, n = 40 gives
        // 40 >= 40 and a failure, while n = 41 does not and becomes the last round.
        const bool failed = platform::HeapAllocationCount() - before >= n;
        // The library's -108, or the wrapper's own out-of-memory status (0x8009 widened) from a request of
        // the file-box test; a failure inside a probe or a mask load only costs its bits.
        EXPECT_TRUE(result == 0 || result == -108 || result == -32759) << result;
        if (!failed) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(AnswerTextList(answer, kKey), (Names{"store", "interrupt", "promote", "pauseResume", "fileBox"}));
        }
        // Both the answer and the session must be gone before the live counts are read, also in
        // the rounds where the GetInfo failed.
        KRV_TicketDispose(answer);
        EXPECT_EQ(KRV_AdminClose(handle), 0);
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
        EXPECT_EQ(ObjLiveCount(), objects);
        EXPECT_EQ(HandleLiveCount(), handles);
        EXPECT_EQ(net().counters(), devsim::Counters{});
        if (!failed) {
            break;
        }
    }
}

using V1RecordsThreads = V1MonitorFunctionsTest;

TEST_F(V1RecordsThreads, TwoThreadsAskOneSessionAndTheMasksLoadOnce) {
    addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    log().clear();
    // Tickets are made on the main thread and each thread gets its own pair, so the session is
    // what the two threads share.
    const KRV_TICKET requests[2] = {Ask(), Ask()};
    const KRV_TICKET answers[2] = {NewTicket(), NewTicket()};
    KRV_STATUS results[2] = {-99, -99};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        // The index is captured by value. By reference, a thread could see it after the loop had
        // moved on and write to the other thread's slot.
        threads.emplace_back([&, i] { results[i] = KRV_AdminGetInfo(handle, requests[i], answers[i]); });
    }
    for (std::thread& thread : threads) {
        // Both threads must have ended before their results, their answers and the request log are
        // read.
        thread.join();
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(results[i], 0);
        EXPECT_EQ(AnswerTextList(answers[i], kKey), (Names{"interrupt", "promote", "pauseResume", "fileBox"}));
    }
    // Two threads may both load a mask at first; with one ahead of the other, each loads once.
    EXPECT_LE(Reads(212), 2u);
    EXPECT_LE(Reads(214), 2u);
    log().clear();
    EXPECT_EQ(Functions(handle), (Names{"interrupt", "promote", "pauseResume", "fileBox"}));
    // Both threads are done and the log was cleared, so any read counted here would mean that the
    // masks had not been kept.
    EXPECT_EQ(Reads(212), 0u) << "loaded for the session";
    EXPECT_EQ(Reads(214), 0u);
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

}  // namespace
