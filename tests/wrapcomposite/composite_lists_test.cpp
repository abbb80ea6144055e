// The batched and multi-step attribute lists over the simulated device: batches that fit a packet,
// the objects each answer holds, the statuses that keep or drop the answer, the job list's counts, and
// the three steps of the object-attribute list with the device's listing closed at the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompositeFixture.h"
#include "TempFolder.h"
#include "WrapXdmr/XdmrWrapLists.h"
#include "WrapXdmr/XdmrWrapUtil.h"
#include "platform/module.h"

namespace {

using namespace composite;

// Checks the wrapper's three attribute lists: by handle in packet-sized batches, by job as a job
// list followed by a handle list, and by object class in up to three steps. The helpers build a
// request, make the call, copy the answer's bytes and free the block, so the tests decode memory
// they own with Reader. The device log then shows how many requests went out and with which
// handles. Several expectations depend on the fixture's attribute sizes and object counts, so
// changing those changes the batches expected here.
struct HandleRun {
    XdmrStatus status = 0;
    uint16_t objects = 0;
    uint16_t perObject = 0;
    std::vector<uint8_t> bytes;
    bool blockLeft = false;
};

HandleRun ListHandles(const XdmrWrapSession* session, std::vector<uint32_t> handles, std::vector<uint16_t> ids) {
    XdmrWrapListHandleAttributesRequest request{};
    request.handleCount = static_cast<uint16_t>(handles.size());
    request.handles = handles.data();
    request.attributeCount = static_cast<uint16_t>(ids.size());
    // An empty id list is passed as a null pointer with a count of 0.
    request.ids = ids.empty() ? nullptr : ids.data();
    // The copy is taken before the call so that the four checks after it can show that batching
    // left the caller's request as it was.
    const XdmrWrapListHandleAttributesRequest before = request;
    XdmrWrapObjectsAnswer answer{};
    HandleRun run;
    run.status = xdmrWrapListHandleAttributes(session, kControl, &request, &answer);
    EXPECT_EQ(request.handleCount, before.handleCount) << "the caller's request is restored";
    EXPECT_EQ(request.handles, before.handles);
    EXPECT_EQ(request.attributeCount, before.attributeCount);
    EXPECT_EQ(request.ids, before.ids);
    run.objects = answer.objectCount;
    run.perObject = answer.attributesPerObject;
    // Recorded ahead of the free, since the failure tests need to know whether the call itself
    // left a block.
    run.blockLeft = answer.block != nullptr;
    if (answer.read) {
        run.bytes.assign(answer.read, answer.read + answer.length);
    }
    xdmrWrapFree(answer.block);
    return run;
}

TEST_F(CompositeTest, HandleAttributesGoInBatchesThatFitOnePacket) {
    struct Case {
        const char* name;
        bool local;
        std::vector<uint16_t> ids;
        std::vector<size_t> batches;
    };
    // An object costs its 4-byte handle plus, per attribute, a 2-byte id and the fixed size.
    // Serial, name and location give 4 + 6 + 65 + 35 + 23 = 133, and 476 / 133 leaves room for 3
    // handles; name and location give 66, so 7 fit. Over the local port 1020 / 133 gives 7. The
    // last batch takes what remains of the ten. An attribute without a fixed size allows no such
    // sum, so its handles go one at a time.
    const Case cases[] = {
        {"three ids over IP: (480 - 4) / 133", false, {kAttrSerial, kAttrName, kAttrLocation}, {3, 3, 3, 1}},
        {"two ids over IP: (480 - 4) / 66", false, {kAttrName, kAttrLocation}, {7, 3}},
        {"three ids over a local port: (1024 - 4) / 133", true, {kAttrSerial, kAttrName, kAttrLocation}, {7, 3}},
        {"a variable size: one handle a batch", false, {kAttrName, kAttrVariable}, std::vector<size_t>(10, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session session = c.local ? bindPort() : bindIp();
        log().clear();
        const HandleRun run = ListHandles(session.get(), Many(), c.ids);
        EXPECT_EQ(run.status, kXdmrSuccess);
        EXPECT_EQ(HandleCounts(Op::ListHandleAttributes), c.batches);
        // However the handles were split, the batches come back as one answer with the counts of
        // the whole list.
        EXPECT_EQ(run.objects, kObjects);
        EXPECT_EQ(run.perObject, c.ids.size());
        // Per object its handle, then each attribute as id and value, in the order of the handles.
        Reader read(run.bytes.data(), run.bytes.size());
        for (uint32_t i = 0; i < kObjects; ++i) {
            EXPECT_EQ(read.u32(), kFirst + i);
            for (uint16_t id : c.ids) {
                EXPECT_EQ(read.u16(), id);
                if (id == kAttrName) {
                    EXPECT_EQ(read.text(), NameOf(i));
                } else if (id == kAttrLocation) {
                    EXPECT_EQ(read.text(), "room");
                } else if (id == kAttrSerial) {
                    EXPECT_EQ(read.bytes(), "sn");
                } else {
                    // The variable attribute is a u16 element count followed by 3 bytes per
                    // element, so its length is known only while reading.
                    const uint16_t n = read.u16();
                    for (uint16_t e = 0; e < n; ++e) {
                        read.u16();
                        read.u8();
                    }
                }
            }
        }
        EXPECT_TRUE(read.ok());
        // Both checks are needed: ok shows that no read went past the end, done that no bytes are
        // left over.
        EXPECT_TRUE(read.done());
        // Each case makes its own binding, so it is released before the next case binds.
        EXPECT_EQ(xdmrWrapUnbind(session.session.binding), kXdmrSuccess);
    }
}

TEST_F(CompositeTest, HandleAttributesRefuseWhatCannotBeAskedBeforeAnyRequest) {
    Session ip = bindIp();
    log().clear();
    // The two empty inputs give different statuses: without ids there is no batch size to work
    // out, while without handles no batch runs that could set a result.
    EXPECT_EQ(ListHandles(ip.get(), Many(), {}).status, kXdmrBadArgument) << "no ids: no batch fits";
    EXPECT_EQ(ListHandles(ip.get(), {}, {kAttrName}).status, kXdmrNotStarted) << "no handles";
    EXPECT_EQ(log().count(Op::ListHandleAttributes), 0u);
    XdmrWrapListHandleAttributesRequest request{};
    XdmrWrapObjectsAnswer answer{};
    EXPECT_EQ(xdmrWrapListHandleAttributes(nullptr, kControl, &request, &answer), kXdmrBadArgument);
    EXPECT_EQ(xdmrWrapListHandleAttributes(ip.get(), nullptr, &request, &answer), kXdmrBadArgument);
    EXPECT_EQ(xdmrWrapListHandleAttributes(ip.get(), kControl, nullptr, &answer), kXdmrBadArgument);
    EXPECT_EQ(xdmrWrapListHandleAttributes(ip.get(), kControl, &request, nullptr), kXdmrBadArgument);
    // Ends the wrapper after the argument checks, which need it started.
    xdmrLibTerminate();
    EXPECT_EQ(xdmrWrapListHandleAttributes(ip.get(), kControl, &request, &answer), kXdmrNotStarted);
}

TEST_F(CompositeTest, TheLastBatchDecidesTheResultAndAFailureLeavesNoBlock) {
    Session ip = bindIp();
    const std::vector<uint16_t> ids = {kAttrSerial, kAttrName, kAttrLocation};
    // A middle batch that fails is skipped; the others are collected.
    dev().on(Op::ListHandleAttributes).nth(2).status(XDMR_DENIED);
    const HandleRun skipped = ListHandles(ip.get(), Many(), ids);
    EXPECT_EQ(skipped.status, kXdmrSuccess);
    // The batches hold 3, 3, 3 and 1 handles; losing the second leaves 3 + 3 + 1.
    EXPECT_EQ(skipped.objects, 7);
    // A last batch that fails gives its status, and the answer holds nothing.
    dev().on(Op::ListHandleAttributes).nth(4).status(XDMR_DENIED);
    const HandleRun failed = ListHandles(ip.get(), Many(), ids);
    EXPECT_EQ(failed.status, XDMR_DENIED);
    // The fourth batch carries a single handle, yet its failure also discards the nine objects
    // gathered before it.
    EXPECT_EQ(failed.objects, 0);
    EXPECT_FALSE(failed.blockLeft);
    // Handles the device does not know: the batch answers 8, and nothing is collected.
    const HandleRun unknown = ListHandles(ip.get(), {0x9990, 0x9991}, ids);
    // Two handles fit one batch, which is therefore also the last one, so its status becomes the
    // result.
    EXPECT_EQ(unknown.status, XDMR_NO_SUCH_OBJECT);
    EXPECT_FALSE(unknown.blockLeft);
}

TEST_F(CompositeTest, HandleAttributesOverThePluginPacketSizeGiveFive) {
    Session port = bindPort();
    for (int version : {kXdmrPluginV1, kXdmrPluginV2}) {
        XdmrPluginHooks hooks = xdmrWrapPluginHooks(version);
        // 100 bytes is less than the 133 that one object with these three attributes takes. Both
        // plug-in versions get the small size, so the result does not depend on which of them
        // serves the binding.
        hooks.packetSize = [](uint64_t) -> uint32_t { return 100; };
        xdmrWrapSetPluginHooks(version, hooks);
    }
    const HandleRun run = ListHandles(port.get(), Many(), {kAttrSerial, kAttrName, kAttrLocation});
    EXPECT_EQ(run.status, kXdmrBufferOverSize);
    EXPECT_FALSE(run.blockLeft);
}

struct JobRun {
    XdmrStatus status = 0;
    XdmrWrapListJobAttributesAnswer answer{};
    std::vector<uint8_t> bytes;
};

JobRun ListJobAttributes(const XdmrWrapSession* session, std::vector<uint16_t> ids) {
    XdmrWrapListJobAttributesRequest request{};
    request.jobs = XdmrWrapListJobsRequest{0, 0, 1, 1, devsim::kListKindPrintJobs, devsim::kClassJobService};
    request.attributeCount = static_cast<uint16_t>(ids.size());
    request.ids = ids.data();
    JobRun run;
    run.status = xdmrWrapListJobAttributes(session, kControl, &request, &run.answer);
    if (run.answer.read) {
        run.bytes.assign(run.answer.read, run.answer.read + run.answer.length);
    }
    xdmrWrapFree(run.answer.block);
    // The answer is returned by value after its block was freed, so the pointer is cleared to keep
    // a caller from freeing it again. Tests read the copied bytes and use the read pointer just to
    // see whether it is null.
    run.answer.block = nullptr;
    return run;
}

TEST_F(CompositeTest, JobAttributesAreTheJobListThenTheAttributesOfItsJobs) {
    std::vector<uint32_t> jobs;
    for (const char* name : {"a", "bb", "ccc"}) {
        jobs.push_back(dev().addJob({name, 2}));
    }
    Session ip = bindIp();
    log().clear();
    const JobRun run = ListJobAttributes(ip.get(), {4, 2007});
    ASSERT_EQ(run.status, kXdmrSuccess);
    EXPECT_EQ(run.answer.cls, devsim::kClassJobService);
    EXPECT_EQ(run.answer.kind, devsim::kListKindPrintJobs);
    EXPECT_EQ(run.answer.count, 3) << "the object count of the attribute list";
    EXPECT_EQ(run.answer.attributesPerObject, 2);
    EXPECT_EQ(log().ops(), (std::vector<Op>{Op::ListJobs, Op::ListHandleAttributes}));
    // The handles found by the first step go into the second in the device's order, which the
    // decoding below relies on.
    EXPECT_EQ(log().last(Op::ListHandleAttributes)->handles, jobs);
    Reader read(run.bytes.data(), run.bytes.size());
    for (size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_EQ(read.u32(), jobs[i]);
        EXPECT_EQ(read.u16(), 4);
        // Rebuilds the job names from the index: 0 gives "a", 1 gives "bb" and 2 gives "ccc".
        EXPECT_EQ(read.text(), std::string(i + 1, static_cast<char>('a' + i)));
        EXPECT_EQ(read.u16(), 2007);
        // The copies value, 2 for all three jobs as they were added above.
        EXPECT_EQ(read.u16(), 2);
    }
    EXPECT_TRUE(read.done());

    // No job: the job list's words, and no attribute request.
    dev().state().removeJob(jobs[0]);
    dev().state().removeJob(jobs[1]);
    dev().state().removeJob(jobs[2]);
    log().clear();
    const JobRun none = ListJobAttributes(ip.get(), {4});
    EXPECT_EQ(none.status, kXdmrSuccess);
    EXPECT_EQ(none.answer.count, 0);
    // An empty job list is a success without data, not an error.
    EXPECT_EQ(none.answer.read, nullptr);
    EXPECT_EQ(log().count(Op::ListHandleAttributes), 0u);
}

TEST_F(CompositeTest, JobListsWhoseCountsDisagreeGiveFourLoggedAndNoSecondStep) {
    TempFolder folder;
    const std::string host = folder.File("host.exe");
    // Points the host path into the temporary folder, where the settings file is written and the
    // log is later read. The log switch has to follow the writing of that file to pick up the
    // setting.
    platform::SetHostExecutablePathForTest(host.c_str());
    WriteTextFile(folder.File("PXdmr.ini"), "[Log]\nLog=1\n");
    xdmrLogSwitch();
    dev().addJob({"a", 1});
    Session ip = bindIp();
    // Makes the announced count of the job list disagree with the jobs it really carries, which
    // one added job could not do by itself.
    dev().on(Op::ListJobs).lieLength(devsim::Field::Announced, 1);
    log().clear();
    const JobRun run = ListJobAttributes(ip.get(), {4});
    EXPECT_EQ(run.status, kXdmrMore);
    EXPECT_EQ(run.answer.read, nullptr);
    EXPECT_EQ(log().count(Op::ListHandleAttributes), 0u);
    const std::vector<std::string> lines = ReadLines(folder.File("PXdmr.Log"));
    // One line is expected for the one failing call, and the check below reads that line.
    ASSERT_EQ(lines.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the line open.
    EXPECT_EQ(lines[0].rfind("Xdmr Result: xdmrWrapListJobAttributes(4) ", 0), 0u) << lines[0];
    platform::SetHostExecutablePathForTest("");
    // The host path and log switch are changed outside the fixture, so the test puts them back
    // itself.
    xdmrLogSwitch();
    platform::SetHostExecutablePathForTest(nullptr);
}

struct ObjectRun {
    XdmrStatus status = 0;
    XdmrWrapListObjectAttributesAnswer answer{};
    std::vector<uint8_t> bytes;
};

ObjectRun ListObjectAttributes(const XdmrWrapSession* session, uint16_t cls, std::vector<uint16_t> ids,
                               uint16_t perObject) {
    XdmrWrapListObjectAttributesRequest request{};
    request.cls = cls;
    request.state = 1;
    // Passed apart from the number of ids, so that a test can send a count of 0 with a valid id
    // list.
    request.attributesPerObject = perObject;
    request.ids = ids.data();
    ObjectRun run;
    run.status = xdmrWrapListObjectAttributes(session, kControl, &request, &run.answer);
    if (run.answer.read) {
        run.bytes.assign(run.answer.read, run.answer.read + run.answer.length);
    }
    xdmrWrapFree(run.answer.block);
    run.answer.block = nullptr;
    return run;
}

// The tagged values of an object-attribute answer: per value the object, its id and its text.
std::vector<std::pair<uint32_t, std::string>> TaggedTexts(const std::vector<uint8_t>& bytes) {
    std::vector<std::pair<uint32_t, std::string>> values;
    Reader read(bytes.data(), bytes.size());
    // A failed read does not move the reader forward, so done alone would never end the loop on a
    // truncated answer.
    while (!read.done() && read.ok()) {
        const uint32_t object = read.u32();
        // The attribute id is skipped and the value is read as text, so this helper suits lists
        // that ask for text attributes.
        read.u16();
        values.emplace_back(object, read.text());
    }
    EXPECT_TRUE(read.ok());
    return values;
}

TEST_F(CompositeTest, ObjectAttributesInOnePacket) {
    Session ip = bindIp();
    log().clear();
    const ObjectRun run = ListObjectAttributes(ip.get(), kClassMany, {kAttrName}, 1);
    ASSERT_EQ(run.status, kXdmrSuccess);
    EXPECT_EQ(run.answer.count, kObjects);
    const auto values = TaggedTexts(run.bytes);
    ASSERT_EQ(values.size(), kObjects);
    for (uint32_t i = 0; i < kObjects; ++i) {
        EXPECT_EQ(values[i], std::make_pair(kFirst + i, NameOf(i)));
    }
    // A name takes 13 bytes here (handle 4, id 2, text 7), so all ten objects come to 130, well
    // under the 480 limit, and no third step is needed.
    EXPECT_EQ(log().ops(), (std::vector<Op>{Op::ListObjects, Op::ListObjectAttributes}));
    EXPECT_EQ(log().last(Op::ListObjectAttributes)->maxSize, 480);
    EXPECT_EQ(dev().openListings(), 0u);
}

TEST_F(CompositeTest, ObjectAttributesBeyondOnePacketAreCollectedObjectByObjectAndTheListingClosed) {
    Session ip = bindIp();
    log().clear();
    const ObjectRun run = ListObjectAttributes(ip.get(), kClassLong, {kAttrName, kAttrLocation}, 2);
    ASSERT_EQ(run.status, kXdmrSuccess) << "not 4: every object is collected";
    EXPECT_EQ(run.answer.continuation, 0);
    const auto values = TaggedTexts(run.bytes);
    // Counting handle, id and text, the two values of an object take 39 and 29 bytes, so twelve
    // objects come to 816 and cannot fit in 480.
    ASSERT_EQ(values.size(), 2 * kLongObjects);
    EXPECT_EQ(run.answer.count, 2 * kLongObjects);
    for (uint32_t i = 0; i < kLongObjects; ++i) {
        // The values of one object stay together in the order of the ids, name at 2i and location
        // at 2i + 1, even across the point where the third step takes over.
        EXPECT_EQ(values[2 * i], std::make_pair(kFirstLong + i, std::string(30, static_cast<char>('a' + i))));
        EXPECT_EQ(values[2 * i + 1], std::make_pair(kFirstLong + i, std::string(20, 'l')));
    }
    const size_t step3 = log().count(Op::ListAttributes);
    EXPECT_GT(step3, 0u);
    EXPECT_LT(step3, kLongObjects) << "only the objects after the last one answered";
    // One of the two requests fetched the attributes and the other closed the listing, so the
    // objects left over were not fetched by repeating the second step.
    ASSERT_EQ(log().count(Op::ListObjectAttributes), 2u);
    EXPECT_EQ(log().last(Op::ListObjectAttributes)->state, 4) << "the listing of the second step is closed";
    EXPECT_EQ(dev().openListings(), 0u);
}

TEST_F(CompositeTest, ObjectAttributesRefuseAndEndEarly) {
    Session ip = bindIp();
    log().clear();
    EXPECT_EQ(ListObjectAttributes(ip.get(), kClassMany, {kAttrName}, 0).status, kXdmrBadArgument)
        << "0 attributes per object";
    EXPECT_EQ(log().count(Op::ListObjects), 0u);
    // The device has no object of class 4242, so the first step comes back empty and the second is
    // not sent.
    const ObjectRun empty = ListObjectAttributes(ip.get(), 4242, {kAttrName}, 1);
    EXPECT_EQ(empty.status, kXdmrSuccess) << "no object: the object list's status";
    EXPECT_EQ(empty.answer.read, nullptr);
    EXPECT_EQ(log().count(Op::ListObjectAttributes), 0u);
    // Here the object list succeeds and the second step is refused; its status replaces the
    // earlier success and no data is handed back.
    dev().on(Op::ListObjectAttributes).status(XDMR_DENIED);
    const ObjectRun denied = ListObjectAttributes(ip.get(), kClassMany, {kAttrName}, 1);
    EXPECT_EQ(denied.status, XDMR_DENIED);
    EXPECT_EQ(denied.answer.read, nullptr);
}

}  // namespace
