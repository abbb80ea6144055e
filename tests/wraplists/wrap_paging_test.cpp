// Paging as the plug-ins drive it (states 1, 3, 3 to the end; state 4 half-way; state 0 as a first
// request), the size checks, ListEx value types and sizes, list elements, the containers each list
// answers, counts that the data does not hold, and allocation failures in the wrapper and the client.
#include <gtest/gtest.h>

#include "FailureWalk.h"
#include "ListCalls.h"
#include "TempFolder.h"
#include "WrapXdmr/XdmrWrapUtil.h"
#include "platform/module.h"

namespace {

using namespace lists;

// Each answer's continuation value goes into the next request. Over IP a page has 480 bytes, room
// for 120 handles of four bytes, so the listing takes two pages answered with more and a last one
// answered with success.
TEST_F(WrapListsTest, PagingAsAPlugInDrivesItCarriesDataOnEveryMore) {
    Session session = bind(ipAddress("192.0.2.12"));
    log().clear();
    std::vector<uint32_t> handles;
    std::vector<XdmrStatus> statuses;
    uint16_t continuation = 0;
    uint8_t state = devsim::kPageStateFirst;
    do {
        const Outcome page = ListObjects(session.get(), kClassMany, state, continuation);
        statuses.push_back(page.status);
        // Any other status ends the test here, before its bytes are read as handles.
        ASSERT_TRUE(page.status == kXdmrSuccess || page.status == kXdmrMore) << page.status;
        const std::vector<uint32_t> got = ListsFixture::Handles(page.bytes.data(), static_cast<uint16_t>(page.bytes.size()));
        EXPECT_EQ(got.size(), page.count);
        handles.insert(handles.end(), got.begin(), got.end());
        // The device holds the listing open exactly as long as it answers more. The page that
        // answers success has already closed it, so no state 4 request is needed after a full run.
        EXPECT_EQ(dev().openListings(), page.status == kXdmrMore ? 1u : 0u);
        continuation = page.continuation;
        // Only the first request opens a listing; from the second on, each one continues it, the
        // last page included.
        state = devsim::kPageStateContinue;
    } while (statuses.back() == kXdmrMore && continuation != 0);
    EXPECT_EQ(statuses, (std::vector<XdmrStatus>{kXdmrMore, kXdmrMore, kXdmrSuccess}));
    ASSERT_EQ(handles.size(), kManyObjects);
    // The handles run upwards without gaps from kFirstOfMany, so an entry lost, repeated or moved
    // at a page border shows up at its index.
    for (uint32_t i = 0; i < kManyObjects; ++i) {
        EXPECT_EQ(handles[i], kFirstOfMany + i);
    }
    // The states are taken from the device's log, which shows what was really sent and not just
    // what the loop passed in.
    std::vector<uint8_t> states;
    for (const devsim::LoggedCall& call : log().filter([](const devsim::LoggedCall& c) { return c.op == Op::ListObjects; })) {
        states.push_back(call.state);
    }
    EXPECT_EQ(states, (std::vector<uint8_t>{1, 3, 3}));
}

TEST_F(WrapListsTest, ListingsCloseAtStateFourAndAtUnbindAndUnknownValuesAreRefused) {
    Session session = bind(ipAddress("192.0.2.12"));
    const Outcome first = ListObjects(session.get(), kClassMany);
    ASSERT_EQ(first.status, kXdmrMore);
    ASSERT_NE(first.continuation, 0);
    EXPECT_EQ(dev().openListings(), 1u);
    // The refusal leaves the open listing alone: the true value still ends it in the next call.
    EXPECT_EQ(ListObjects(session.get(), kClassMany, devsim::kPageStateContinue, first.continuation + 1).status,
              kXdmrBadArgument)
        << "an unknown continuation value";
    // State 4 answers success with no entries, although the listing had more to give. It only
    // gives the listing up.
    const Outcome end = ListObjects(session.get(), kClassMany, devsim::kPageStateEnd, first.continuation);
    EXPECT_EQ(end.status, kXdmrSuccess);
    EXPECT_TRUE(end.bytes.empty());
    EXPECT_EQ(dev().openListings(), 0u);
    EXPECT_EQ(ListObjects(session.get(), kClassMany, devsim::kPageStateContinue, first.continuation).status,
              kXdmrBadArgument)
        << "a closed listing cannot be continued";

    // State 0 opens a listing as state 1 does; the binding's end closes it.
    const Outcome zero = ListObjects(session.get(), kClassMany, devsim::kPageStateFirstAlt);
    EXPECT_EQ(zero.status, kXdmrMore);
    // 480 bytes divided by four for each handle make 120, a full first page.
    EXPECT_EQ(zero.count, 120);
    EXPECT_EQ(dev().openListings(), 1u);
    // The listing was left open on purpose, so the unbind is the only thing here that can close
    // it.
    EXPECT_EQ(xdmrWrapUnbind(session.session.binding), kXdmrSuccess);
    EXPECT_EQ(dev().openListings(), 0u);
}

// The fault makes the device answer more although all three entries fit on the page. The data
// still arrives, three handles of four bytes making 12, but the continuation is 0 and no listing
// is open. A caller therefore has to test the continuation as well as the status, or it would ask
// again without end.
TEST_F(WrapListsTest, AlwaysMoreHandsItsDataOnOnce) {
    Session session = bind(ipAddress("192.0.2.12"));
    dev().on(Op::ListObjects).alwaysMore();
    const Outcome page = ListObjects(session.get());
    EXPECT_EQ(page.status, kXdmrMore);
    EXPECT_EQ(page.count, 3);
    EXPECT_EQ(page.bytes.size(), 12u);
    EXPECT_EQ(page.continuation, 0);
    EXPECT_EQ(dev().openListings(), 0u);
    // Continuation 0 names no listing, so going on with it is refused.
    EXPECT_EQ(ListObjects(session.get(), kClassFax, devsim::kPageStateContinue, 0).status, kXdmrBadArgument);
}

TEST_F(WrapListsTest, VersionTwoListsPageOn29WithTheirData) {
    Session session = bind(ipAddress("192.0.2.12"));
    const Outcome elements = GetListElement(session.get(), kAttrTrays, kManyTrays);
    EXPECT_EQ(elements.status, kXdmrMoreRecords);
    // An element takes 12 bytes here, so 40 of them fill the 480-byte packet exactly. The other 10
    // of the 50 follow in the second page.
    EXPECT_EQ(elements.count, 40);
    EXPECT_EQ(elements.bytes.size(), 40u * 12u);
    const Outcome rest = GetListElement(session.get(), kAttrTrays, kManyTrays, devsim::kPageStateContinue,
                                        elements.continuation);
    EXPECT_EQ(rest.status, kXdmrSuccess);
    EXPECT_EQ(rest.count, 10);

    XdmrWrapListObjects2Request request{0, 0, 1, kClassMany, 1, 0, 0, 0};
    XdmrWrapListJobsAnswer answer{};
    EXPECT_EQ(xdmrWrapListObjects2(session.get(), kControl, &request, &answer), kXdmrMoreRecords);
    EXPECT_EQ(answer.count, 120);
    EXPECT_EQ(answer.length, 480);
    EXPECT_NE(answer.read, nullptr);
    // The same request record now ends the listing. The continuation has to be copied before the
    // next call writes over the answer.
    request.state = devsim::kPageStateEnd;
    request.continuation = answer.continuation;
    // Freed before the answer record is used again, because the next call overwrites the only
    // pointer to this block.
    xdmrWrapFree(answer.block);
    EXPECT_EQ(xdmrWrapListObjects2(session.get(), kControl, &request, &answer), kXdmrSuccess);
    EXPECT_EQ(dev().openListings(), 0u);

    dev().on(Op::List).statusWithData(kXdmrMoreRecords);
    EXPECT_EQ(List(session.get()).status, kXdmrMoreRecords);
    XdmrWrapListRequest list{0, 0, 1, kPrinter, kAttrList};
    XdmrWrapListAnswer listAnswer{};
    // The fault is armed again because the call through the helper above has used it up. This
    // second call goes to the wrapper directly, to look at the read pointer and the count.
    dev().on(Op::List).statusWithData(kXdmrMoreRecords);
    EXPECT_EQ(xdmrWrapList(session.get(), kControl, &list, &listAnswer), kXdmrMoreRecords);
    EXPECT_EQ(listAnswer.read, nullptr) << "29 is not a List status that carries data";
    EXPECT_EQ(listAnswer.count, 0);
}

TEST_F(WrapListsTest, SizeChecks) {
    Session ip = bind(ipAddress("192.0.2.12"));
    Session usb = bind(portAddress("USB002"));
    const Outcome exactly = List(usb.get(), kAttrFixedList, kExactly);
    EXPECT_EQ(exactly.status, kXdmrSuccess);
    EXPECT_EQ(exactly.bytes.size(), 512u);
    dev().on(Op::List).ignoreMaxSize();
    const Outcome over = List(ip.get(), kAttrFixedList, kOver);
    EXPECT_EQ(over.status, kXdmrBufferOverSize);
    EXPECT_TRUE(over.bytes.empty());
    EXPECT_EQ(over.count, 0);

    // The version-2 lists take the version-2 query's packet size when it is below 512.
    setPacketSizes(2048, 300);
    EXPECT_EQ(GetListElement(usb.get(), kAttrTrays, kExactly).status, kXdmrSuccess);
    EXPECT_EQ(GetListElement(usb.get(), kAttrTrays, kOver).status, kXdmrBufferOverSize);
    EXPECT_EQ(ListObjects2(usb.get(), kClassListed, 1, kContainer300).status, kXdmrSuccess);
    EXPECT_EQ(ListObjects2(usb.get(), kClassListed, 1, kContainer304).status, kXdmrBufferOverSize);
    EXPECT_EQ(List(usb.get(), kAttrFixedList, kExactly).status, kXdmrSuccess) << "List takes the version-1 query";
}

TEST_F(WrapListsTest, AListOverTheCheckSizeIsLoggedInCategorySeven) {
    TempFolder folder;
    const std::string host = folder.File("host.exe");
    // The settings file and the log are looked for next to the host executable, so pointing the
    // path into the temporary folder keeps the test away from the real ones.
    platform::SetHostExecutablePathForTest(host.c_str());
    WriteTextFile(folder.File("PXdmr.ini"), "[Log]\nLog=1\n");
    // Has to come after the path and the file are in place, as this is where logging is switched
    // on from the settings.
    xdmrLogSwitch();
    Session ip = bind(ipAddress("192.0.2.12"));
    dev().on(Op::List).ignoreMaxSize();
    EXPECT_EQ(List(ip.get(), kAttrFixedList, kOver).status, kXdmrBufferOverSize);
    const std::vector<std::string> lines = ReadLines(folder.File("PXdmr.Log"));
    // One refused list writes one line and nothing else is logged. The check also guards the use
    // of lines[0] below.
    ASSERT_EQ(lines.size(), 1u);
    // The match stops at the opening bracket after the file name, so the source line that follows
    // it in the log can change without breaking the test.
    EXPECT_NE(lines[0].find("********** Buffer Over Size:513 <CheckSize:512 PacketSize:512> ********** "
                            "XdmrWrapLists.cpp("),
              std::string::npos)
        << lines[0];
    platform::SetHostExecutablePathForTest("");
    // The switch runs again under the changed path, so that the logging turned on by this test
    // does not carry over into later ones. Only then is the test path taken away.
    xdmrLogSwitch();
    platform::SetHostExecutablePathForTest(nullptr);
}

TEST_F(WrapListsTest, ListExItemsByValueType) {
    Session ip = bind(ipAddress("192.0.2.12"));
    EXPECT_EQ(ListEx(ip.get(), kAttrMedia, kExactly).bytes, (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(ListEx(ip.get(), kAttrMedia, kOver).bytes, (std::vector<uint8_t>{2, 'a', 'b', 0}));
    const Outcome more = ListEx(ip.get(), kAttrMedia, kManyTrays);
    EXPECT_EQ(more.status, kXdmrMore) << "4 carries its items";
    // 240 items of two bytes each fill the 480-byte packet.
    EXPECT_EQ(more.count, 240);
    EXPECT_EQ(more.bytes.size(), 480u);
    // These two lines fix the order of the two bytes within an item.
    EXPECT_EQ(more.bytes[0], 0x0B);
    EXPECT_EQ(more.bytes[1], 0x0A);
    // The device stops at maxSize; unbinding closes the listing left open.
    dev().on(Op::ListEx).ignoreMaxSize().times(2);
    // The fault is set for two calls, this one and the next. 3000 bytes is far over both the 480
    // asked for and the 512 that List allows, and is still handed on.
    const Outcome big = ListEx(ip.get(), kAttrMedia, kBig);
    EXPECT_EQ(big.status, kXdmrSuccess) << "ListEx has no size check";
    EXPECT_EQ(big.bytes.size(), 3000u);
    // Here the data has outgrown what a 16-bit length can state, 65535 bytes, so it is refused
    // instead of being handed on with a shortened length.
    const Outcome huge = ListEx(ip.get(), kAttrMedia, kHuge);
    EXPECT_EQ(huge.status, kXdmrBufferOverSize) << "over the 16-bit length";
    EXPECT_TRUE(huge.bytes.empty());
    // An item that cannot be converted costs the whole answer: count and bytes are both empty, so
    // a caller never sees a half-converted list. The element list below keeps the same rule.
    const Outcome mismatch = ListEx(ip.get(), kAttrMedia, kMismatch);
    EXPECT_EQ(mismatch.status, kXdmrNotConvertible);
    EXPECT_EQ(mismatch.count, 0);
    EXPECT_TRUE(mismatch.bytes.empty());
    const Outcome element = GetListElement(ip.get(), kAttrTrays, kMismatch);
    EXPECT_EQ(element.status, kXdmrNotConvertible);
    EXPECT_EQ(element.count, 0);
    EXPECT_TRUE(element.bytes.empty());
    EXPECT_EQ(xdmrWrapUnbind(ip.session.binding), kXdmrSuccess);
}

TEST_F(WrapListsTest, ContainersAndPasswords) {
    const uint32_t stored1 = dev().addStoredJob(kBox, {});
    const uint32_t stored2 = dev().addStoredJob(kBox, {});
    const uint32_t open = dev().addStoredJob(kOpenBox, {});
    const uint32_t print1 = dev().addJob({});
    const uint32_t print2 = dev().addJob({});
    Session ip = bind(ipAddress("192.0.2.12"));
    auto handles = [](const Outcome& o) {
        return ListsFixture::Handles(o.bytes.data(), static_cast<uint16_t>(o.bytes.size()));
    };
    using H = std::vector<uint32_t>;
    EXPECT_EQ(ListObjects2(ip.get(), devsim::kClassJob, devsim::kListKindStoredJobs, kBox, 0).status, XDMR_REFUSED);
    EXPECT_EQ(handles(ListObjects2(ip.get(), devsim::kClassJob, devsim::kListKindStoredJobs, kBox, kBoxPassword)),
              (H{stored1, stored2}));
    EXPECT_EQ(handles(ListObjects2(ip.get(), devsim::kClassJob, devsim::kListKindStoredJobs, kOpenBox, 0)), (H{open}));
    EXPECT_EQ(handles(ListJobs(ip.get(), devsim::kListKindPrintJobs)), (H{print1, print2}));
    EXPECT_EQ(handles(ListJobs(ip.get(), devsim::kListKindStoredJobs)), (H{stored1, stored2, open}));
    // The profile's own two file boxes (4101, 4102) come first.
    EXPECT_EQ(handles(ListFiles(ip.get(), devsim::kContainerFileBoxes)), (H{4101, 4102, kBox, kOpenBox}));
    EXPECT_EQ(handles(ListFiles(ip.get(), devsim::kContainerForms)), (H{0x4001}));
    EXPECT_EQ(handles(ListFiles(ip.get(), kBoxNumber, kBoxPassword)), (H{stored1, stored2}));
    EXPECT_EQ(ListFiles(ip.get(), kBoxNumber, 1).status, XDMR_REFUSED);
    EXPECT_EQ(ListFiles(ip.get(), 77).status, XDMR_NO_SUCH_OBJECT);
}

TEST_F(WrapListsTest, CountsTheDataDoesNotHoldGive11) {
    Session ip = bind(ipAddress("192.0.2.12"));
    struct Case {
        const char* name;
        Op op;
        std::function<Outcome(const XdmrWrapSession*)> run;
    };
    const std::vector<Case> cases = {
        {"ListObjects", Op::ListObjects, [](const XdmrWrapSession* s) { return ListObjects(s); }},
        {"ListJobs", Op::ListJobs, [](const XdmrWrapSession* s) { return ListJobs(s, devsim::kListKindPrintJobs); }},
        {"ListFiles", Op::ListFiles, [](const XdmrWrapSession* s) { return ListFiles(s, devsim::kContainerFileBoxes); }},
        {"ListObjects2", Op::ListObjects2, [](const XdmrWrapSession* s) { return ListObjects2(s); }},
    };
    // Gives the print job list an entry. An empty list would have no data for the faults to drop.
    dev().addJob({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The device now states a count that is off by 1 from the handles it sends. The wrapper
        // has to refuse it, as trusting the count would mean reading past the data.
        dev().on(c.op).lieLength(devsim::Field::Count, 1);
        const Outcome lie = c.run(ip.get());
        EXPECT_EQ(lie.status, kXdmrBadArgument);
        EXPECT_EQ(lie.count, 0);
        EXPECT_TRUE(lie.bytes.empty());
        // This time the count stays and the data is dropped altogether.
        dev().on(c.op).noData();
        EXPECT_EQ(c.run(ip.get()).status, kXdmrBadArgument);
        // The same binding answers normally straight afterwards, so a refused answer does not
        // spoil the session.
        EXPECT_EQ(c.run(ip.get()).status, kXdmrSuccess) << "the faults fired once";
    }
    const std::vector<Case> valueCases = {
        {"List", Op::List, [](const XdmrWrapSession* s) { return List(s); }},
        {"ListEx", Op::ListEx, [](const XdmrWrapSession* s) { return ListEx(s); }},
        {"GetListElement", Op::GetListElement, [](const XdmrWrapSession* s) { return GetListElement(s); }},
    };
    // These three carry values instead of bare handles, and only the dropped data is tried on
    // them.
    for (const Case& c : valueCases) {
        SCOPED_TRACE(c.name);
        dev().on(c.op).noData();
        const Outcome none = c.run(ip.get());
        EXPECT_EQ(none.status, kXdmrBadArgument);
        EXPECT_TRUE(none.bytes.empty());
    }
}

TEST_F(WrapListsTest, AllocationFailuresClearTheAnswerAndLeaveNoArena) {
    Session ip = bind(ipAddress("192.0.2.12"));
    const XdmrWrapSession* session = ip.get();
    for (const OpCase& c : SevenOps()) {
        SCOPED_TRACE(c.name);
        // The client's arena.
        net().failAlloc(1);
        const Outcome failed = c.run(session);
        // An operation that lists no entries is not held to the failure, so only cases with a
        // count have to report it.
        if (c.count > 0) {
            EXPECT_EQ(failed.status, kXdmrOutOfMemory);
            EXPECT_TRUE(failed.bytes.empty());
            EXPECT_EQ(failed.count, 0);
        }
        // Switches the arena failure off before the walk, which brings its own failures.
        net().failAlloc(0);
        EXPECT_EQ(net().counters().arenas, 0);
        // Every allocation of the whole operation in turn, the wrapper's block among them.
        const uint64_t made = WalkAllocationFailures([&] {
            // Arenas and open listings are checked after every run, failed or not, so a leak is
            // tied to the very allocation that caused it.
            const Outcome run = c.run(session);
            EXPECT_EQ(net().counters().arenas, 0);
            EXPECT_EQ(dev().openListings(), 0u);
            if (run.status != kXdmrSuccess) {
                EXPECT_TRUE(run.bytes.empty());
            }
            // The walk needs to know whether this run got through, so only a success returns true.
            return run.status == kXdmrSuccess;
        });
        if (c.count > 0) {
            // Fewer than two would mean that the walk had missed one of the two places that
            // allocate, and the checks above would prove less than they seem to.
            EXPECT_GE(made, 2u) << "the client's arena and the wrapper's block";
        }
    }
}

}  // namespace
