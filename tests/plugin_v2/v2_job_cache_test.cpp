// The version-2 job cache and calibration list on a bound session of their own: a refresh whose
// document read fails, a caller's array too small, a job the device has no record of, the cached
// reader's two misses, and answer handles that cannot be made.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Xdmr2Fixture.h"
#include "platform/heap.h"
#include "plugin_v2/Xdmr2Calibration.h"
#include "plugin_v2/Xdmr2Entry.h"
#include "plugin_v2/Xdmr2JobCache.h"

namespace {

using devsim::Op;

class Xdmr2JobCacheTest : public Xdmr2Test {
protected:
    // The context is made by Bound(), so a test that never called it has none to release. The
    // session is closed before its context is disposed, and both come before the base class's own
    // teardown.
    void TearDown() override {
        if (context_) {
            xdmr2PlugInTable.closeSecondSession(context_);
            xdmr2PlugInTable.disposeContext(context_);
        }
        Xdmr2Test::TearDown();
    }
    // profileV2 with three jobs, bound only, its capability masks loaded.
    devsim::Device& Bound() {
        devsim::Device& dev = profileV2();
        for (int i = 0; i < 3; ++i) {
            jobs_.push_back(dev.addJob({}));
        }
        EXPECT_EQ(xdmr2PlugInTable.createContext(&context_, nullptr), 0);
        EXPECT_EQ(xdmr2PlugInTable.openSecondSession(context_, nullptr, Address(kV2Printer), 2), 0);
        uint16_t ids[kXdmr2JobAttributeIdsMax];
        // Both lists are built for their effect on the session, which keeps the capability masks
        // read on the way. The ids are scratch: the second call overwrites the first. Without this
        // step the tests' own calls would send those reads, and the check that nothing was sent
        // could not hold.
        xdmr2BuildJobAttrList(session(), kXdmr2JobAttributesAll, ids);
        xdmr2BuildDocumentAttrList(session(), 0xFFFFFFFFu, ids);
        log().clear();
        return dev;
    }
    // Valid after Bound() alone; before it, context_ is null.
    Xdmr2Session* session() { return static_cast<Xdmr2Context*>(context_)->bindOnlySession; }
    // The three lists must go together, so a cache with one of them left does not count as empty.
    bool CacheEmpty() { return !session()->jobList && !session()->documentList && !session()->binderList; }
    // Sizes are passed in bytes: eight handles are 32 bytes, ample for the three jobs.
    int32_t Refresh() {
        uint32_t ids[8] = {};
        uint16_t count = 0;
        return xdmr2RefreshJobList(session(), ids, sizeof ids, &count);
    }

    void* context_ = nullptr;
    std::vector<uint32_t> jobs_;
};

TEST_F(Xdmr2JobCacheTest, ADocumentReadThatFailsEmptiesTheWholeCache) {
    devsim::Device& device = Bound();
    // Fills the cache first, so that the failure below has old lists to remove and cannot pass on
    // a cache that was empty anyway.
    ASSERT_EQ(Refresh(), 0);
    ASSERT_FALSE(CacheEmpty());
    // Each job's document is the next handle after the job's.
    device.on(Op::Get2).object(jobs_[0] + 1).status(7);
    EXPECT_EQ(Refresh(), 7);
    EXPECT_TRUE(CacheEmpty());
    uint32_t ids[8] = {};
    uint16_t count = 9;
    // An emptied cache is no error for this reader: it answers 0 and writes a count of 0 over the
    // 9.
    EXPECT_EQ(xdmr2GetCachedJobIds(session(), ids, sizeof ids, &count), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(Xdmr2JobCacheTest, AnArrayOfTwoHandlesForThreeJobs) {
    Bound();
    uint32_t ids[2] = {};
    uint16_t count = 0;
    // Two handles are 8 bytes and three jobs need 12. The call gives -108 and no partial list, and
    // the cache is emptied too. The array of exactly 12 bytes below is enough.
    EXPECT_EQ(xdmr2RefreshJobList(session(), ids, sizeof ids, &count), -108);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(CacheEmpty());
    uint32_t room[3] = {};
    ASSERT_EQ(xdmr2RefreshJobList(session(), room, sizeof room, &count), 0);
    EXPECT_EQ(count, 3);
    // Reading the cache is not free of side effects: an array too small makes this reader empty
    // the cache, and the jobs must be fetched again.
    EXPECT_EQ(xdmr2GetCachedJobIds(session(), ids, sizeof ids, &count), -108) << "the cached copy as well";
    EXPECT_TRUE(CacheEmpty());
    EXPECT_EQ(xdmr2GetCachedJobIds(nullptr, ids, sizeof ids, &count), -50);
    EXPECT_EQ(xdmr2RefreshJobList(session(), nullptr, 8, &count), -50);
}

TEST_F(Xdmr2JobCacheTest, AJobWithoutARecordStillGetsItsDocumentAndBinderValues) {
    Bound();
    // The targets start with values a write would change: the name must survive the failed call,
    // while each 9 must become 0.
    uint8_t name[33] = {3, 'o', 'l', 'd'};
    uint8_t output = 0;
    uint32_t document = 9;
    uint32_t binder = 9;
    uint16_t copies = 9;
    Xdmr2JobValues values{};
    values.name = name;
    values.binderOutput = &output;
    values.documentHandle = &document;
    values.binderHandle = &binder;
    values.binderCopies = &copies;
    // No job has this handle, so the result is 8. The document and binder fields are still filled
    // with their "none" values, so a caller may read those after an 8, but not the job's own
    // fields.
    EXPECT_EQ(xdmr2GetJobAttributes(session(), 0x7FFF0, &values), 8);
    EXPECT_EQ(output, kXdmr2NoDocumentOutput);
    EXPECT_EQ(document, 0u);
    EXPECT_EQ(binder, 0u);
    EXPECT_EQ(copies, 0);
    EXPECT_EQ(name[0], 3) << "the job values left as they were";

    // The cache: empty, then a job not in it; the document and binder values written in both.
    output = 0;
    // Two different misses: with no cache at all the result is -50, with a cache that lacks the
    // job it is 8. The output is put back to 0 before each, so that an earlier call's value cannot
    // satisfy the check.
    EXPECT_EQ(xdmr2GetCachedJobInfo(session(), jobs_[0], &values), -50);
    EXPECT_EQ(output, kXdmr2NoDocumentOutput);
    ASSERT_EQ(Refresh(), 0);
    output = 0;
    EXPECT_EQ(xdmr2GetCachedJobInfo(session(), 0x7FFF0, &values), 8);
    EXPECT_EQ(output, kXdmr2NoDocumentOutput);
    EXPECT_EQ(xdmr2GetCachedJobInfo(session(), jobs_[1], &values), 0);
    EXPECT_EQ(output, 1) << "the document's own";
    // The simulated device numbers a job's parts in a row: for job h the document is h + 1 and the
    // binder h + 2.
    EXPECT_EQ(document, jobs_[1] + 1);
    EXPECT_EQ(binder, jobs_[1] + 2);
    EXPECT_EQ(xdmr2ClearJobCache(session()), 0);
    EXPECT_TRUE(CacheEmpty());
    EXPECT_EQ(xdmr2ClearJobCache(nullptr), -50);
}

TEST_F(Xdmr2JobCacheTest, AnswerHandlesThatCannotBeMadeAreNoSuccess) {
    Bound();
    uint8_t status = 77;
    Xdmr2JobValues values{};
    values.status = &status;
    {
        // The braces limit the failure to one call; the same request must succeed straight after.
        platform::HeapFailureScope fail(1);
        EXPECT_EQ(xdmr2GetJobAttributes(session(), jobs_[0], &values), -108);
    }
    EXPECT_EQ(status, 77) << "nothing written";
    EXPECT_TRUE(log().entries().empty()) << "nothing sent";
    EXPECT_EQ(xdmr2GetJobAttributes(session(), jobs_[0], &values), 0);
    EXPECT_EQ(status, 4);

    Handle handles = HandleNewClear(0);
    uint16_t count = 9;
    {
        platform::HeapFailureScope fail(1);
        EXPECT_EQ(xdmr2FetchCalibrationList(session(), handles, &count), -108);
    }
    // The count is cleared on failure, and no half-made list stays in the session.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(session()->calibrationList, nullptr);
    ASSERT_EQ(xdmr2FetchCalibrationList(session(), handles, &count), 0);
    EXPECT_EQ(count, 2);
    uint32_t size = 0;
    uint8_t characteristic = 0;
    // Handles not set here stay null, meaning that colour is not wanted. The black one starts at
    // one byte and is resized to the entry's two, "K2" with no terminator, so its data must be
    // read through the handle again after the call.
    Handle into[kXdmr2HalftoneCount] = {};
    into[kXdmr2Black] = HandleNewClear(1);
    into[kXdmr2Magenta] = HandleNewClear(1);
    (*into[kXdmr2Magenta])[0] = 'u';
    ASSERT_EQ(xdmr2GetCalibrationEntry(session(), 0x03F20002, &size, nullptr, &characteristic, nullptr, into), 0);
    EXPECT_EQ(size, 8192u);
    EXPECT_EQ(characteristic, 2);
    EXPECT_EQ(HandleGetSize(into[kXdmr2Black]), 2u);
    EXPECT_EQ(std::memcmp(*into[kXdmr2Black], "K2", 2), 0);
    EXPECT_EQ(HandleGetSize(into[kXdmr2Magenta]), 1u) << "the row has no magenta: untouched";
    EXPECT_EQ((*into[kXdmr2Magenta])[0], 'u');
    EXPECT_EQ(xdmr2GetCalibrationEntry(session(), 0x1234, nullptr, nullptr, nullptr, nullptr, into), -50);
    EXPECT_EQ(xdmr2FreeCalibrationList(session()), 0);
    // The same id was found a moment ago; once the list is freed it is as unknown as 0x1234.
    // Freeing again is harmless and gives 0.
    EXPECT_EQ(xdmr2GetCalibrationEntry(session(), 0x03F20002, nullptr, nullptr, nullptr, nullptr, into), -50);
    EXPECT_EQ(xdmr2FreeCalibrationList(session()), 0);
    EXPECT_EQ(xdmr2FreeCalibrationList(nullptr), -50);
    // The test made these handles, and the calls above did not take them over, so it disposes them
    // itself.
    HandleDispose(into[kXdmr2Black]);
    HandleDispose(into[kXdmr2Magenta]);
    HandleDispose(handles);
}

}  // namespace
