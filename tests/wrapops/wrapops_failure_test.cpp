// Allocation failures walked through every operation that allocates: over the wrapper's blocks and the
// client's conversions (the platform heap) and over the client's answer arenas. A failed run answers
// 0x8009 with a cleared answer record and leaves no block, arena or object behind.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FailureWalk.h"
#include "WrapOpsFixture.h"

namespace {

using devsim::Op;
using Bytes = std::vector<uint8_t>;

// Compares the whole record byte by byte, so a pointer, count or status left in any field is
// noticed without naming the fields. The static record is zeroed in full, padding included, which
// makes it fit for memcmp.
template <class Record>
bool Cleared(const Record& record) {
    static const Record zero{};
    return std::memcmp(&record, &zero, sizeof(Record)) == 0;
}

// Each operation is wrapped as a Run that can be repeated at will. The two tests below put the
// same list of runs through different kinds of failure, so an operation added to the list is
// covered by both.
class WrapOpsFailureTest : public WrapOpsFixture {
protected:

    // One run of an operation: true when it answered 1 (its blocks freed again), false for 0x8009 with
    // the answer cleared; any other answer fails the test.
    using Run = std::function<bool()>;

    // The caller passes in how to find the block to free, because the answer records differ: Echo
    // hands it out as data, the others as block.
    template <class Answer, class Call>
    static bool Check(const char* name, Call call, void* (*block)(const Answer&)) {
        Answer answer{};
        const XdmrStatus status = call(answer);
        if (status == kXdmrSuccess) {
            // The block is given back at once, so that repeated runs do not pile up memory.
            xdmrWrapFree(block(answer));
            return true;
        }
        // EXPECT is used because an ASSERT returns without a value and cannot stand in a function
        // that returns bool.
        EXPECT_EQ(status, kXdmrOutOfMemory) << name;
        EXPECT_TRUE(Cleared(answer)) << name << ": the answer is not cleared";
        return false;
    }

    // The test data is static because the runs are called after this function has returned, and
    // their requests point straight into it. Lambdas do not copy static variables, so automatic
    // ones would be needed by value in each.
    std::vector<std::pair<const char*, Run>> operations() {
        static const std::string question(devsim::kVersion2Question);
        static const Bytes text = glueText("Walked");
        static const Bytes paper = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        static const Bytes cleaning = {2, 3, 'x', 'y', 'z'};
        static const uint16_t ids[] = {1056, 115};
        static const uint32_t files[] = {0x9998, 0x9999};
        // The box password with the low byte first: 0xD2 is 210 and 0x04 counts 4 times 256, which
        // gives 1234, the value of kBoxPassword.
        static const uint8_t password[4] = {0xD2, 0x04, 0, 0};
        // The bindings are copied into locals so that the lambdas capture plain values and not the
        // fixture. The control pointer still leads into the fixture, which outlives the runs.
        const uint64_t b1 = b1_;
        const uint64_t b2 = b2_;
        const uint32_t* control = control_;
        return {
            {"Echo",
             [=] {
                 // The length is the string's size, so the terminating zero is not sent.
                 const XdmrWrapEchoRequest request{reinterpret_cast<const uint8_t*>(question.data()),
                                                   static_cast<uint32_t>(question.size())};
                 return Check<XdmrWrapEchoAnswer>(
                     "Echo", [&](XdmrWrapEchoAnswer& a) { return xdmrWrapEcho(b2, control, &request, &a); },
                     [](const XdmrWrapEchoAnswer& a) -> void* { return a.data; });
             }},
            {"Get",
             [=] {
                 const XdmrWrapGetRequest request{devsim::kClassDevice, 1056};
                 return Check<XdmrWrapAttributeAnswer>(
                     "Get", [&](XdmrWrapAttributeAnswer& a) { return xdmrWrapGet(b1, control, &request, &a); },
                     [](const XdmrWrapAttributeAnswer& a) -> void* { return a.block; });
             }},
            {"Set",
             [=] {
                 const XdmrWrapSetRequest request{devsim::kClassDevice, 1017, text.data(), 0,
                                                  static_cast<uint16_t>(text.size())};
                 return Check<XdmrWrapAttributeAnswer>(
                     "Set", [&](XdmrWrapAttributeAnswer& a) { return xdmrWrapSet(b1, control, &request, &a); },
                     [](const XdmrWrapAttributeAnswer& a) -> void* { return a.block; });
             }},
            {"Set2",
             [=] {
                 // This runs against the locked box on the version-2 device, so the right password
                 // has to go with it. The 4 is the size of the password array.
                 const XdmrWrapSet2Request request{1, 4, password, kBox, 10601, text.data(), 0,
                                                   static_cast<uint16_t>(text.size())};
                 return Check<XdmrWrapAttributeAnswer>(
                     "Set2", [&](XdmrWrapAttributeAnswer& a) { return xdmrWrapSet2(b2, control, &request, &a); },
                     [](const XdmrWrapAttributeAnswer& a) -> void* { return a.block; });
             }},
            {"ExecuteMethod 16391",
             [=] {
                 // Method 16391 is one that the fixture adds to the version-1 device, so this run
                 // has to use that binding.
                 const XdmrWrapMethodRequest request{devsim::kClassPrinter, 16391, paper.data(),
                                                     static_cast<uint16_t>(paper.size())};
                 return Check<XdmrWrapMethodAnswer>(
                     "ExecuteMethod", [&](XdmrWrapMethodAnswer& a) { return xdmrWrapExecuteMethod(b1, control, &request, &a); },
                     [](const XdmrWrapMethodAnswer& a) -> void* { return a.block; });
             }},
            {"ExecuteMethod 104",
             [=] {
                 const XdmrWrapMethodRequest request{devsim::kClassPrinter, 104, cleaning.data(),
                                                     static_cast<uint16_t>(cleaning.size())};
                 return Check<XdmrWrapMethodAnswer>(
                     "ExecuteMethod", [&](XdmrWrapMethodAnswer& a) { return xdmrWrapExecuteMethod(b1, control, &request, &a); },
                     [](const XdmrWrapMethodAnswer& a) -> void* { return a.block; });
             }},
            {"ListAttributes",
             [=] {
                 // This operation takes a session and not a bare binding. The session points to
                 // the record, so both are locals that last for the whole call.
                 std::array<uint8_t, 96> record{};
                 platform::StoreU16LE(record.data(), kBindRecordAddressTypeOffset, XDMR_ADDR_IP);
                 const XdmrWrapSession session{record.data(), b1};
                 // The 2 has to agree with the number of entries in ids, as the request carries
                 // only a pointer to them.
                 XdmrWrapListAttributesRequest request{0, 0, 1, devsim::kClassDevice, 2, ids};
                 return Check<XdmrWrapListAttributesAnswer>(
                     "ListAttributes",
                     [&](XdmrWrapListAttributesAnswer& a) { return xdmrWrapListAttributes(&session, control, &request, &a); },
                     [](const XdmrWrapListAttributesAnswer& a) -> void* { return a.block; });
             }},
            {"DeleteFiles",
             [=] {
                 // The fixture creates neither of the two files, so a run takes nothing away that
                 // the next run would need.
                 const XdmrWrapDeleteFilesRequest request{2, 0, files};
                 return Check<XdmrWrapDeleteFilesAnswer>(
                     "DeleteFiles", [&](XdmrWrapDeleteFilesAnswer& a) { return xdmrWrapDeleteFiles(b2, control, &request, &a); },
                     [](const XdmrWrapDeleteFilesAnswer& a) -> void* { return a.block; });
             }},
            {"ReplaceFiles",
             [=] {
                 const XdmrWrapReplaceFilesRequest request{2, kOpenBox, 0, 0, files};
                 return Check<XdmrWrapReplaceFilesAnswer>(
                     "ReplaceFiles",
                     [&](XdmrWrapReplaceFilesAnswer& a) { return xdmrWrapReplaceFiles(b2, control, &request, &a); },
                     [](const XdmrWrapReplaceFilesAnswer& a) -> void* { return a.block; });
             }},
        };
    }
};

TEST_F(WrapOpsFailureTest, AHeapFailureAnywhereGivesOutOfMemoryAndLeavesNothing) {
    for (auto& [name, operation] : operations()) {
        SCOPED_TRACE(name);
        // A lambda cannot capture a structured binding before C++20, so the run gets an ordinary
        // reference first.
        Run& run = operation;
        const uint64_t made = WalkAllocationFailures([&] {
            const bool succeeded = run();
            // Checked inside the walk, after each single run, so that an arena left by an early
            // failure is not hidden by later runs.
            EXPECT_EQ(net().counters().arenas, 0) << "a client arena is still live";
            return succeeded;
        });
        // A walk that met no allocation would pass without having tested anything.
        EXPECT_GT(made, 0u);
    }
}

TEST_F(WrapOpsFailureTest, AClientArenaThatCannotBeHadGivesOutOfMemoryAndLeavesNothing) {
    for (auto& [name, run] : operations()) {
        SCOPED_TRACE(name);
        // Run n makes the n-th arena fail, until a run makes fewer arenas than n and succeeds.
        for (unsigned n = 1;; ++n) {
            // Stops a run that never succeeds from looping for ever. An operation with two arenas
            // fails at n = 1 and n = 2 and succeeds at n = 3, well below the limit of 8.
            ASSERT_LT(n, 8u) << "the operation never got its answer";
            net().failAlloc(n);
            const bool succeeded = run();
            // In the last round the failure has not fired. Left armed, it would strike in the next
            // operation.
            net().failAlloc(0);
            EXPECT_EQ(net().counters().arenas, 0) << "a client arena is still live";
            if (succeeded) {
                break;
            }
        }
    }
}

}  // namespace
