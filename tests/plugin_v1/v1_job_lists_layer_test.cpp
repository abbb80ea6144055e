// The version-1 job lists below the keys: the two job-attribute requests with an answer that fits its
// room exactly or passes it, and the reduced modes of the job-list refresh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DevsimFixture.h"
#include "plugin_v1/Xdmr1JobLists.h"
#include "plugin_v1/Xdmr1Requests.h"
#include "plugin_v1/Xdmr1Session.h"

namespace {

using devsim::Op;

// Each test adds its device and jobs first and then calls open(), which connects to the simulated
// device. ids_ takes the job handles of a list refresh and is owned by the fixture.
class Xdmr1JobListsLayerTest : public DevsimFixture {
protected:
    void SetUp() override {
        DevsimFixture::SetUp();
        startWrapper();
    }
    void TearDown() override {
        // The first test never fetches a list, so the handle may still be null here. The session
        // is closed before the base class takes down what it talks to.
        HandleDispose(ids_.handles);
        xdmr1CloseSession(&session_, 1);
        DevsimFixture::TearDown();
    }
    void open() {
        const PrinterAddress ip = ipAddress("192.0.2.11");
        ASSERT_EQ(xdmr1OpenSession(&ip, 2, 2, &session_, nullptr), 0);
        // Opening a session makes requests of its own. They are dropped from the log so that
        // calls() reports only what the test itself caused.
        log().clear();
    }
    std::vector<devsim::LoggedCall> calls(Op op) const {
        return log().filter([op](const devsim::LoggedCall& call) { return call.op == op; });
    }
    // The cached name of the job, empty without a record.
    std::string CachedName(uint32_t job) {
        uint8_t name[kXdmr1JobNameMax + 1] = {};
        Xdmr1JobInfo info{};
        info.name = name;
        // The result is not looked at: the buffer starts zeroed, so a job without a record and a
        // record without a name both read as an empty text.
        xdmr1GetCachedJobInfo(session_, job, &info);
        return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
    }

    Xdmr1Session* session_ = nullptr;
    Xdmr1JobIds ids_{};
};

TEST_F(Xdmr1JobListsLayerTest, AnAnswerThatFitsExactlyIsCopiedAndALongerOneGrowsOrIsRefused) {
    devsim::Device& device = net().add(devsim::profileV1());
    const uint32_t job = device.addJob({"a", 2});
    open();
    const uint16_t ids[] = {4, 2007};
    uint16_t objects = 0;
    uint16_t perObject = 0;
    uint8_t room[512] = {};
    uint32_t length = sizeof room;
    // The first request has room to spare and serves as the measure: length goes in as the room
    // and comes back as the size of the answer, from which the tight rooms below are made.
    ASSERT_EQ(xdmr1ListJobAttributes(session_, 1, 22, 501, 2, ids, room, &length, &objects, &perObject), 0);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(objects, 1u);
    EXPECT_EQ(perObject, 2u);
    const std::vector<uint8_t> whole(room, room + length);

    struct Row {
        const char* what;
        uint32_t room;  // relative to the answer's length
        int32_t jobAttributes;
    };
    // The room field is taken away from the length, so 1 means a buffer one byte too small. A
    // plain buffer cannot grow and the request gives -108.
    for (const Row& row : {Row{"exactly", 0, 0}, Row{"one byte short", 1, -108}}) {
        SCOPED_TRACE(row.what);
        std::vector<uint8_t> buffer(length - row.room, 0);
        uint32_t size = static_cast<uint32_t>(buffer.size());
        EXPECT_EQ(xdmr1ListJobAttributes(session_, 1, 22, 501, 2, ids, buffer.data(), &size, &objects, &perObject),
                  row.jobAttributes);
        if (row.jobAttributes == 0) {
            EXPECT_EQ(buffer, whole);
            EXPECT_EQ(size, length);
        }
        // The handle's block: copied when it fits exactly, grown when it is short.
        Handle handle = HandleNewClear(length - row.room);
        ASSERT_NE(handle, nullptr);
        size = 0;
        // The handle version succeeds in both rows, since it can resize the block itself. Size is
        // purely an output here and ends at the full length.
        EXPECT_EQ(xdmr1ListHandleAttributes(session_, &job, 1, 2, ids, handle, &size, &objects, &perObject), 0);
        EXPECT_EQ(size, length);
        EXPECT_EQ(static_cast<uint32_t>(HandleGetSize(handle)), length);
        EXPECT_EQ(std::vector<uint8_t>(*handle, *handle + size), whole);
        HandleDispose(handle);
    }
}

TEST_F(Xdmr1JobListsLayerTest, ModeOneAsksTheReducedSetAndReadsNoDocumentOrBinder) {
    devsim::Device& device = net().add(devsim::profileV1());
    device.addJob({"a", 2});
    device.addJob({"b", 1});
    open();
    ASSERT_EQ(xdmr1FetchJobListEx(session_, &ids_, kXdmr1JobListReduced), 0);
    EXPECT_EQ(ids_.count, 2u);
    const std::vector<devsim::LoggedCall> reads = calls(Op::ListHandleAttributes);
    ASSERT_FALSE(reads.empty());
    for (const devsim::LoggedCall& call : reads) {
        // Each logged read must ask for exactly these five ids in this order, not merely for some
        // of them.
        EXPECT_EQ(call.attributes, (std::vector<uint16_t>{4, 6, 27, 2006, 8}));
    }
    EXPECT_EQ(session_->documentList, nullptr);
    EXPECT_EQ(session_->binderList, nullptr);
    EXPECT_EQ(CachedName(reinterpret_cast<const uint32_t*>(*ids_.handles)[1]), "b");
}

TEST_F(Xdmr1JobListsLayerTest, ModeTwoKeepsBareRecordsAfterTheFirstAnswer) {
    devsim::Device& device = net().add(devsim::profileV1());
    for (int i = 0; i < 20; ++i) {
        device.addJob({"job", 1});
    }
    open();
    // Loads the masks, then makes ListJobAttributes answer 4 (the job list's counts differ).
    ASSERT_EQ(xdmr1FetchJobListEx(session_, &ids_, kXdmr1JobListReduced), 0);
    device.on(Op::ListJobs).lieLength(devsim::Field::Announced, 1);
    // The refresh still succeeds and counts all 20 jobs, although only the first answer brought
    // attributes.
    ASSERT_EQ(xdmr1FetchJobListEx(session_, &ids_, kXdmr1JobListFirstAnswer), 0);
    ASSERT_EQ(ids_.count, 20u);
    const uint32_t* handles = reinterpret_cast<const uint32_t*>(*ids_.handles);
    EXPECT_EQ(CachedName(handles[0]), "job");
    EXPECT_EQ(CachedName(handles[19]), "") << "a bare record after the first answer";
    // An empty name alone would also fit a job that was never cached, so the record itself has to
    // be looked up.
    EXPECT_NE(xdmr1FindJobRecord(session_->jobList, handles[19]), nullptr);
}

}  // namespace
