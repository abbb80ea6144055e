// The version-1 listing probes and the file-box test through the request log: which of ListJobs and
// ListObjects a device's operation list leads to and the bit each success sets, the stored-job probe's
// three ways, and the file-box test's requests, model rule and results; and a closed session's job
// caches freed with it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "DevsimFixture.h"
#include "devsim/profile_values.h"
#include "plugin_v1/Xdmr1Capabilities.h"
#include "plugin_v1/Xdmr1JobRecords.h"
#include "plugin_v1/Xdmr1Session.h"

namespace {

using devsim::Op;
namespace V = devsim::V;

constexpr uint32_t kProbeBits = kXdmr1ListsByListJobs | kXdmr1JobObjectsListable | kXdmr1StoreJobsByFiles;

// One listing request as the log shows it: the op and its class (the job kind for ListJobs).
struct Listing {
    Op op;
    uint32_t what;
    bool operator==(const Listing&) const = default;
};

void PrintTo(const Listing& listing, std::ostream* out) { *out << "{" << listing.op << " " << listing.what << "}"; }

class V1ListingProbesTest : public DevsimFixture {
protected:
    void SetUp() override {
        DevsimFixture::SetUp();
        startWrapper();
    }
    void TearDown() override {
        xdmr1CloseSession(&session_, 1);
        DevsimFixture::TearDown();
    }
    void open() {
        const PrinterAddress ip = ipAddress("192.0.2.11");
        ASSERT_EQ(xdmr1OpenSession(&ip, 2, 2, &session_, nullptr), 0);
        log().clear();
    }
    void close() {
        xdmr1CloseSession(&session_, 1);
        ASSERT_TRUE(net().reset());
    }
    static std::vector<Listing> listings() {
        std::vector<Listing> seen;
        for (const devsim::LoggedCall& call : log().entries()) {
            if (call.op == Op::ListJobs) {
                seen.push_back({call.op, call.object});
            } else if (call.op == Op::ListObjects) {
                seen.push_back({call.op, call.cls});
            }
        }
        return seen;
    }

    Xdmr1Session* session_ = nullptr;
};

TEST_F(V1ListingProbesTest, ThePrintJobProbeFollowsTheOperationList) {
    struct Case {
        const char* what;
        devsim::Value operations;  // attribute 1001 of class 101
        std::function<void(devsim::Device&)> fault;
        uint32_t bits;
        std::vector<Listing> listings;
    };
    const Case cases[] = {
        {"82 and 7: ListJobs of print jobs", V::flagged({{82, 1}, {7, 1}}), [](devsim::Device&) {},
         kXdmr1ListsByListJobs, {{Op::ListJobs, 22}}},
        {"82 with ListJobs refused, and 7: job objects only", V::flagged({{82, 1}, {7, 1}}),
         [](devsim::Device& d) { d.on(Op::ListJobs).status(7).always(); }, kXdmr1JobObjectsListable,
         {{Op::ListJobs, 22}, {Op::ListObjects, 201}}},
        {"7 alone", V::flagged({{7, 1}}), [](devsim::Device&) {}, kXdmr1JobObjectsListable, {{Op::ListObjects, 201}}},
        {"both listings refused", V::flagged({{82, 1}, {7, 1}}),
         [](devsim::Device& d) {
             d.on(Op::ListJobs).status(7).always();
             d.on(Op::ListObjects).status(8).always();
         },
         0, {{Op::ListJobs, 22}, {Op::ListObjects, 201}}},
        {"82 and 7 unflagged", V::flagged({{82, 0}, {7, 2}}), [](devsim::Device&) {}, 0, {}},
        {"1001 unreadable: no probe request", V::flagged({{82, 1}, {7, 1}}),
         [](devsim::Device& d) { d.on(Op::ListAttributes).attr(1001).status(9).always(); }, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        devsim::Device& device = net().add(devsim::profileV1().attr(101, 1001, c.operations));
        open();
        c.fault(device);
        EXPECT_TRUE(xdmr1HasJobOperation(session_, 0));
        EXPECT_EQ(session_->jobOperationMask.load() & kProbeBits, c.bits);
        EXPECT_EQ(listings(), c.listings);
        log().clear();
        xdmr1HasJobOperation(session_, kXdmr1ListsByListJobs);
        EXPECT_TRUE(log().entries().empty()) << "probed once, with the mask";
        close();
    }
}

TEST_F(V1ListingProbesTest, TheStoredJobProbeAndTheFileBoxTest) {
    // profileV1 with 209 flagging 3, with its file boxes or with class 1002 unflagged.
    const auto device = [](bool fileBoxes) {
        devsim::DeviceBuilder builder = devsim::profileV1().attr(501, 209, V::byteFlags({{3, 1}}));
        if (!fileBoxes) {
            builder.attr(101, 1002, V::flagged({{1002, 0}}));
        } else {
            builder.attr(101, 1002, V::flagged({{1002, 1}}))
                .object(4033, 1002)
                .attr(101, 1001, V::flagged({{82, 1}, {7, 1}, {69, 1}}))
                .attr(501, 220, V::flagged({{1, 1}}));
        }
        return builder;
    };
    struct Case {
        const char* what;
        devsim::DeviceBuilder builder;
        std::function<void(devsim::Device&)> fault;
        uint32_t bits;
        std::vector<Listing> listings;
    };
    const Case cases[] = {
        {"no file boxes: ListJobs of stored jobs", device(false), [](devsim::Device&) {}, kXdmr1ListsByListJobs,
         {{Op::ListJobs, 20}}},
        {"stored jobs refused", device(false), [](devsim::Device& d) { d.on(Op::ListJobs).status(7).always(); }, 0,
         {{Op::ListJobs, 20}}},
        {"file boxes: 220 read", device(true), [](devsim::Device&) {}, kXdmr1StoreJobsByFiles, {{Op::ListObjects, 1002}}},
        {"file boxes without a readable 220", device(true),
         [](devsim::Device& d) { d.on(Op::ListAttributes).attr(220).status(9).always(); }, 0, {{Op::ListObjects, 1002}}},
        {"a failing file-box test falls back on ListJobs", device(true),
         [](devsim::Device& d) { d.on(Op::ListObjects).status(20).always(); }, kXdmr1ListsByListJobs,
         {{Op::ListObjects, 1002}, {Op::ListJobs, 20}}},
        {"209 without 3: nothing asked", devsim::profileV1(), [](devsim::Device&) {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        devsim::Device& added = net().add(c.builder);
        open();
        c.fault(added);
        EXPECT_EQ(xdmr1ProbeStoreJobListing(session_), c.bits);
        EXPECT_EQ(listings(), c.listings);
        close();
    }
    EXPECT_EQ(xdmr1ProbeStoreJobListing(nullptr), 0u);
    EXPECT_EQ(xdmr1ProbeJobListing(nullptr), 0u);
}

// profileV1's attributes alone: none of its objects (the box container 4033 among them) or methods.
devsim::DeviceBuilder ProfileAttributes() {
    devsim::DeviceBuilder builder;
    builder.version(1).model("SimPrinter-1").ip("192.0.2.11").port("USB001");
    for (const devsim::ProfileValue& value : devsim::ProfileV1Values()) {
        builder.attr(value.object, value.id, value.value, value.settable);
    }
    return builder;
}

TEST_F(V1ListingProbesTest, TheFileBoxTestsRequestsAndResults) {
    struct Case {
        const char* what;
        const char* model;
        devsim::Value services;    // 1002 of class 101
        bool container;            // object 4033 of class 1002
        devsim::Value operations;  // 1001 of class 101
        std::function<void(devsim::Device&)> fault;
        int32_t result;
        uint8_t supported;
        size_t requests;  // the test's reads and listings
    };
    const devsim::Value listed = V::flagged({{1002, 1}});
    const devsim::Value boxes = V::flagged({{69, 1}});
    const auto none = [](devsim::Device&) {};
    const Case cases[] = {
        {"all three say yes", "SimPrinter-1", listed, true, boxes, none, 0, 1, 3},
        {"1001 without 69", "SimPrinter-1", listed, true, V::flagged({{69, 0}}), none, 0, 0, 3},
        {"1002 unflagged: the model decides, no", "SimPrinter-1", V::flagged({{1002, 0}}), true, boxes, none, 0, 0, 1},
        {"1002 unflagged: the model decides, yes", "Tz4460", V::flagged({{1002, 0}}), true, boxes, none, 0, 1, 1},
        {"no container: the model decides", "Wv318 KVRD-D2", listed, false, V::flagged({}), none, 0, 1, 2},
        {"1002 answering 9", "Tz4460", listed, true, V::flagged({}),
         [](devsim::Device& d) { d.on(Op::ListAttributes).attr(1002).status(9).always(); }, 0, 1, 1},
        {"the listing answering 8", "Wv318 KVRD-D2", listed, true, V::flagged({}),
         [](devsim::Device& d) { d.on(Op::ListObjects).status(8).always(); }, 0, 1, 2},
        {"1001 answering 7", "Tz4460", listed, true, V::flagged({}),
         [](devsim::Device& d) { d.on(Op::ListAttributes).attr(1001).status(7).always(); }, 0, 1, 3},
        {"a benign failure: 0, unsupported", "Tz4460", listed, true, boxes,
         [](devsim::Device& d) { d.on(Op::ListAttributes).attr(1001).status(6).always(); }, 0, 0, 3},
        {"12 returned as it came", "Tz4460", listed, true, boxes,
         [](devsim::Device& d) { d.on(Op::ListObjects).status(12).always(); }, 12, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        devsim::DeviceBuilder builder = ProfileAttributes()
                                            .attr(101, 1056, V::text(0, c.model))
                                            .attr(101, 1002, c.services)
                                            .attr(101, 1001, c.operations);
        if (c.container) {
            builder.object(4033, 1002);
        }
        devsim::Device& device = net().add(builder);
        open();
        c.fault(device);
        uint8_t supported = 9;
        EXPECT_EQ(xdmr1SupportsFileBox(session_, &supported), c.result);
        EXPECT_EQ(supported, c.supported);
        EXPECT_EQ(log().count(Op::ListAttributes) + log().count(Op::ListObjects), c.requests);
        close();
    }
    uint8_t supported = 0;
    EXPECT_EQ(xdmr1SupportsFileBox(nullptr, &supported), -50);
}

TEST_F(V1ListingProbesTest, AClosedSessionFreesItsJobCaches) {
    net().add(devsim::profileV1());
    open();
    // Both caches filled: records, and documents with their kind blocks and option lists.
    for (uint32_t job : {1u, 2u}) {
        ASSERT_NE(xdmr1FindOrAddJobRecord(&session_->jobList, job), nullptr);
        ASSERT_NE(xdmr1FindOrAddDocumentRecord(&session_->documentList, job), nullptr);
        xdmr1FindOrAddBinderRecord(&session_->binderList, job, 0);
        ASSERT_NE(xdmr1FindOrAddJobRecord(&session_->storeJobList, job), nullptr);
        ASSERT_NE(xdmr1FindOrAddDocumentRecord(&session_->storeDocumentList, job), nullptr);
        xdmr1FindOrAddBinderRecord(&session_->storeBinderList, job, 0);
    }
    EXPECT_EQ(xdmr1CloseSession(&session_, 1), 0);
    EXPECT_EQ(session_, nullptr);
    // The fixture's leak check finds every record and handle gone.
}

}  // namespace
