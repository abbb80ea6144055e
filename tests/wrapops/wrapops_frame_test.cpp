// The frame of the wrapper's device operations: 6 before the start with nothing read and nothing sent,
// the forwarders' argument checks and their end-to-end effect on the device, and the operations that
// do not reach the device at all.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "WrapOpsFixture.h"

namespace {

using devsim::Op;

using Forwarder = XdmrStatus (*)(uint64_t, const uint32_t*, const void*, void*);

// The name is more than a label for messages: the tests below compare it to pick out the
// operations that answer differently.
struct ForwarderCase {
    const char* name;
    Forwarder call;
};

// The operations in this table share one signature with untyped records, so one loop can call them
// all. An entry added here is tested both before the start and with missing arguments.
// ExecuteFile2, AddUser and SetToFileBox are looked up by these exact names, so a changed name has
// to be changed there as well.
const ForwarderCase kForwarders[] = {
    {"CancelJob", xdmrWrapCancelJob},
    {"ChangeFileBoxPassword", xdmrWrapChangeFileBoxPassword},
    {"CheckFileBoxPassword", xdmrWrapCheckFileBoxPassword},
    {"CheckUserPassword", xdmrWrapCheckUserPassword},
    {"Delete", xdmrWrapDelete},
    {"Disable", xdmrWrapDisable},
    {"Enable", xdmrWrapEnable},
    {"InterruptJob", xdmrWrapInterruptJob},
    {"PauseJob", xdmrWrapPauseJob},
    {"ResumeJob", xdmrWrapResumeJob},
    {"PromoteJob", xdmrWrapPromoteJob},
    {"Reset", xdmrWrapReset},
    {"Unreserve", xdmrWrapUnreserve},
    {"ExecuteFile2", xdmrWrapExecuteFile2},
    {"AddUser", xdmrWrapAddUser},
    {"Continue", xdmrWrapContinue},
    {"CopyFile", xdmrWrapCopyFile},
    {"CreateFile", xdmrWrapCreateFile},
    {"DeleteFile", xdmrWrapDeleteFile},
    {"DeleteUser", xdmrWrapDeleteUser},
    {"GetFromFileBox", xdmrWrapGetFromFileBox},
    {"MoveFile", xdmrWrapMoveFile},
    {"ResumeJobWithPassword", xdmrWrapResumeJobWithPassword},
    {"SetToFileBox", xdmrWrapSetToFileBox},
};

// Built on the plain device fixture, because WrapOpsFixture starts the wrapper in its SetUp and
// these checks need it not started.
class WrapOpsNotStartedTest : public DevsimFixture {};

TEST_F(WrapOpsNotStartedTest, EveryOperationAnswersSixWhileNotStartedAndSendsNothing) {
    // A device is on the network, so a request sent by mistake would reach it and be logged.
    addV1();
    auto expectAllSix = [] {
        for (const ForwarderCase& forwarder : kForwarders) {
            // Every argument is null, so the start has to be checked before anything else.
            // ExecuteFile2, for one, answers a missing request with kXdmrBadArgument once the
            // wrapper runs.
            EXPECT_EQ(forwarder.call(0, nullptr, nullptr, nullptr), kXdmrNotStarted) << forwarder.name;
        }
        // These have signatures of their own, so each is wrapped in a call without parameters to
        // share one loop.
        const std::vector<std::pair<const char*, std::function<XdmrStatus()>>> operations = {
            {"Echo", [] { return xdmrWrapEcho(0, nullptr, nullptr, nullptr); }},
            {"Get", [] { return xdmrWrapGet(0, nullptr, nullptr, nullptr); }},
            {"Set", [] { return xdmrWrapSet(0, nullptr, nullptr, nullptr); }},
            {"Set2", [] { return xdmrWrapSet2(0, nullptr, nullptr, nullptr); }},
            {"ExecuteMethod", [] { return xdmrWrapExecuteMethod(0, nullptr, nullptr, nullptr); }},
            {"ListAttributes", [] { return xdmrWrapListAttributes(nullptr, nullptr, nullptr, nullptr); }},
            {"Reserve", [] { return xdmrWrapReserve(nullptr, nullptr, nullptr, nullptr); }},
            {"DeleteFiles", [] { return xdmrWrapDeleteFiles(0, nullptr, nullptr, nullptr); }},
            {"ReplaceFiles", [] { return xdmrWrapReplaceFiles(0, nullptr, nullptr, nullptr); }},
            {"AcquireRecords", [] { return xdmrWrapAcquireRecords(); }},
        };
        for (const auto& [name, run] : operations) {
            EXPECT_EQ(run(), kXdmrNotStarted) << name;
        }
        EXPECT_TRUE(log().entries().empty());
    };
    expectAllSix();
    // Started once and stopped again: the session object stays, the operations still answer 6.
    startWrapper();
    xdmrLibTerminate();
    // Drops whatever the start and the stop may have logged, so that the second round is judged by
    // its own calls.
    log().clear();
    expectAllSix();
}

class WrapOpsFrameTest : public WrapOpsFixture {};

TEST_F(WrapOpsFrameTest, AForwarderWithAnArgumentMissingAnswersSixAndMakesNoClientCall) {
    // One pair of control records serves for operations with quite different record types. That
    // works only because each call below lacks an argument and is turned down before the records
    // matter.
    XDMR_CONTROL_REQUEST request{1, 0};
    XDMR_CONTROL_ANSWER answer{};
    for (const ForwarderCase& forwarder : kForwarders) {
        // A binding of 0 counts as a missing argument, just like a null pointer.
        EXPECT_EQ(forwarder.call(0, control_, &request, &answer), kXdmrNotStarted) << forwarder.name;
        EXPECT_EQ(forwarder.call(b2_, nullptr, &request, &answer), kXdmrNotStarted) << forwarder.name;
        EXPECT_EQ(forwarder.call(b2_, control_, &request, nullptr), kXdmrNotStarted) << forwarder.name;
        // ExecuteFile2 is the one entry of the table that answers a missing request with another
        // status. The names are compared as strings, since comparing the pointers would not
        // compare the text.
        const XdmrStatus noRequest = std::string(forwarder.name) == "ExecuteFile2" ? kXdmrBadArgument : kXdmrNotStarted;
        EXPECT_EQ(forwarder.call(b2_, control_, nullptr, &answer), noRequest) << forwarder.name;
    }
    XdmrWrapDeleteFilesAnswer deleted{};
    EXPECT_EQ(xdmrWrapDeleteFiles(b2_, control_, nullptr, &deleted), kXdmrBadArgument);
    XdmrWrapReplaceFilesAnswer replaced{};
    EXPECT_EQ(xdmrWrapReplaceFiles(b2_, control_, nullptr, &replaced), kXdmrBadArgument);
    // SetUp clears the log after binding, so a single entry here would come from one of the calls
    // above.
    EXPECT_TRUE(log().entries().empty()) << ::testing::PrintToString(log());
}

TEST_F(WrapOpsFrameTest, PauseAndResumeChangeTheJobsStateAndAForbiddenChangeIsDenied) {
    // The job is made on the device itself, and its state is read there too, so the test sees the
    // real effect and not only the answer.
    const uint32_t job = v1_->addJob({});
    XDMR_CONTROL_REQUEST request{job, devsim::kClassJobService};
    XDMR_CONTROL_ANSWER answer{};
    ASSERT_EQ(xdmrWrapPauseJob(b1_, control_, &request, &answer), kXdmrSuccess);
    EXPECT_EQ(v1_->state().jobState(job), devsim::kJobPaused);
    EXPECT_EQ(answer.object, job);
    // The job is already paused, so a second pause is not an allowed change. Resuming a job that
    // is processing is denied below for the same reason.
    EXPECT_EQ(xdmrWrapPauseJob(b1_, control_, &request, &answer), XDMR_DENIED);
    ASSERT_EQ(xdmrWrapResumeJob(b1_, control_, &request, &answer), kXdmrSuccess);
    EXPECT_EQ(v1_->state().jobState(job), devsim::kJobProcessing);
    EXPECT_EQ(xdmrWrapResumeJob(b1_, control_, &request, &answer), XDMR_DENIED);
    ASSERT_EQ(xdmrWrapCancelJob(b1_, control_, &request, &answer), kXdmrSuccess);
    // A cancelled job is gone, not kept in a final state. That is why the second cancel finds no
    // such object, where a second pause was merely denied.
    EXPECT_FALSE(v1_->state().jobState(job).has_value());
    EXPECT_EQ(xdmrWrapCancelJob(b1_, control_, &request, &answer), XDMR_NO_SUCH_OBJECT);
    // The denied pause counts as well: the refusal came from the device and not from the wrapper.
    EXPECT_EQ(log().count(Op::PauseJob), 2u);
    EXPECT_EQ(log().last(Op::CancelJob)->object, job);
}

TEST_F(WrapOpsFrameTest, ForwardersCarryTheDevicesAnswersThrough) {
    XDMR_PASSWORD_REQUEST user{42, 4242};
    XDMR_PASSWORD_ANSWER checked{};
    ASSERT_EQ(xdmrWrapCheckUserPassword(b2_, control_, &user, &checked), kXdmrSuccess);
    EXPECT_EQ(checked.accepted, 1);
    user.password = 1;
    ASSERT_EQ(xdmrWrapCheckUserPassword(b2_, control_, &user, &checked), kXdmrSuccess);
    EXPECT_EQ(checked.known, 1);
    EXPECT_EQ(checked.accepted, 0);

    XDMR_CHANGE_PASSWORD_REQUEST change{kBox, kBoxPassword, 99, 99, 15};
    XDMR_CONTROL_ANSWER changed{};
    EXPECT_EQ(xdmrWrapChangeFileBoxPassword(b2_, control_, &change, &changed), kXdmrSuccess);
    XDMR_PASSWORD_REQUEST box{kBox, 99};
    EXPECT_EQ(xdmrWrapCheckFileBoxPassword(b2_, control_, &box, &checked), kXdmrSuccess);
    EXPECT_EQ(checked.known, 1);

    // Version-2 operations on a version-1 device are not supported there.
    EXPECT_EQ(xdmrWrapCheckFileBoxPassword(b1_, control_, &box, &checked), kXdmrNotSupported);

    XDMR_CONTROL_REQUEST printer{devsim::kClassDevice, 0};
    XDMR_CONTROL_ANSWER answer{};
    // The version-1 device shows it in the online word of 219 and the online byte of 126.
    const auto online219 = [&] { return v1_->attribute(devsim::kClassDevice, 219)->items[4].number; };
    const auto online126 = [&] { return v1_->attribute(devsim::kClassPrinter, 126)->items[2].bytes[0]; };
    EXPECT_EQ(xdmrWrapDisable(b1_, control_, &printer, &answer), kXdmrSuccess);
    EXPECT_FALSE(v1_->state().online());
    EXPECT_EQ(online219(), 0u);
    EXPECT_EQ(online126(), 0);
    EXPECT_EQ(xdmrWrapEnable(b1_, control_, &printer, &answer), kXdmrSuccess);
    EXPECT_TRUE(v1_->state().online());
    EXPECT_EQ(online219(), 1u);
    EXPECT_EQ(online126(), 1);
    EXPECT_EQ(xdmrWrapDisable(b1_, control_, &printer, &answer), kXdmrSuccess);
    XDMR_CONTROL_REQUEST reset{devsim::kClassPrinter, 3};
    EXPECT_EQ(xdmrWrapReset(b1_, control_, &reset, &answer), kXdmrSuccess);
    EXPECT_EQ(v1_->state().lastReset(), 3);
    EXPECT_EQ(online219(), 1u);

    // Printing a stored job makes a print job with the copies of entry 2007.
    const uint32_t stored = v2_->addStoredJob(kOpenBox, {});
    const uint8_t copies[2] = {3, 0};
    const XDMR_PARAM_ENTRY entry{2007, 2, copies};
    const XDMR_PARAM_LIST params{1, 1, &entry};
    XDMR_EXECUTE_FILE2_REQUEST print{stored, 1, 1, &params, &params, 16};
    XDMR_EXECUTE_FILE2_ANSWER printed{};
    ASSERT_EQ(xdmrWrapExecuteFile2(b2_, control_, &print, &printed), kXdmrSuccess);
    EXPECT_EQ(v2_->attribute(printed.newPrintJob, 2007)->number, 3u);

    // The operations without a caller reach the client, which does not carry them out.
    for (const ForwarderCase& forwarder : kForwarders) {
        if (std::string(forwarder.name) == "AddUser" || std::string(forwarder.name) == "SetToFileBox") {
            uint64_t any = 0;
            EXPECT_EQ(forwarder.call(b2_, control_, &any, &any), kXdmrNotSupported) << forwarder.name;
        }
    }
    EXPECT_EQ(log().count(Op::Unsupported), 2u);
}

TEST_F(WrapOpsFrameTest, ExecuteFileAndAcquireRecordsDoNotReachTheDevice) {
    EXPECT_EQ(xdmrWrapExecuteFile(), kXdmrNotSupported);
    // The wrapper is running here and the answer is the same as before the start, so this status
    // tells a caller nothing about whether it was started.
    EXPECT_EQ(xdmrWrapAcquireRecords(), kXdmrNotStarted);
    // Freeing a null pointer is allowed, so callers can pass on an empty block without a check.
    xdmrWrapFree(nullptr);
    EXPECT_TRUE(log().entries().empty());
}

}  // namespace
