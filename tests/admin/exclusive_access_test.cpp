// Exclusive access to IEEE 1394 printers: the library present, absent or lacking an entry, the right
// around each exchange with the device, a call from inside the event callback, and the last terminate.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "AdminFixture.h"
#include "KRVSRVC/ExclusiveAccess.h"
#include "KRVSRVC/PrinterAddressLayout.h"
#include "KRVSRVC/SessionTable.h"

namespace {

using Calls = std::vector<std::string>;

// Reads the exclusive handle stored in the session's record; 0 means that the session has none.
// EXPECT is used because ASSERT cannot stand in a function that returns a value, so an unknown
// handle fails the test and still answers 0.
uintptr_t ExclusiveOf(KRV_HANDLE handle) {
    uintptr_t exclusive = 0;
    EXPECT_TRUE(sessionLookup(handle, nullptr, nullptr, nullptr, &exclusive, nullptr));
    return exclusive;
}

class ExclusiveAccessTest : public AdminTest {};

TEST_F(ExclusiveAccessTest, TheRightIsHeldAroundEachExchangeButNotAroundTheCallbackCallsOrClose) {
    ExclusiveStandIn standIn;
    // Each plug-in call notes the stand-in's last record line: "acquire 1" means that the right is held
    // while the call runs.
    plugIns_.SetProbe([&] {
        const Calls record = standIn.Record();
        // An empty record gives "-", since back() must not be called on an empty vector.
        return record.empty() ? std::string("-") : "[" + record.back() + "]";
    });
    const KRV_HANDLE handle = Open();
    const std::string h = std::to_string(ExclusiveOf(handle));
    // The number is asserted first because the expected lines below spell it out as 1.
    ASSERT_EQ(h, "1");
    EXPECT_EQ(KRV_AdminGetInfo(handle, request_, answer_), 0);
    EXPECT_EQ(KRV_AdminSetInfo(handle, request_, answer_), 0);
    EXPECT_EQ(KRV_AdminControlInfo(handle, request_, answer_), 0);
    EXPECT_EQ(KRV_AdminSetEventCallBack(handle, request_, NoCallBack, nullptr), 0);
    EXPECT_EQ(KRV_AdminIdleProc(handle), 0);
    EXPECT_EQ(KRV_AdminResetEventCallBack(handle), 0);
    EXPECT_EQ(KRV_AdminClose(handle), 0);

    const std::string held = "[acquire 1]";
    // A call made without the right sees the release of the exchange before it: setEvent follows
    // control, and resetEvent follows idle, so both find "release 1" as the last line. Had either
    // taken the right, it would show "acquire 1".
    const std::string free = "[release 1]";
    EXPECT_EQ(plugIns_.Calls(), (Calls{"v1 create -> #1", "v1 open #1 " + held + " bind 2", "v1 get #1 " + held,
                                       "v1 set #1 " + held, "v1 control #1 " + held, "v1 setEvent #1 " + free,
                                       "v1 idle #1 " + held + " handle " + std::to_string(handle),
                                       "v1 resetEvent #1 " + free, "v1 close #1 [close 1]", "v1 dispose #1"}));
    // Twelve lines in all: the create, five pairs and the close. Setting and resetting the
    // callback add none.
    Calls expected = {"create MVK1394_1 32 1"};
    for (int i = 0; i < 5; ++i) {  // open, get, set, control, idle
        expected.insert(expected.end(), {"acquire 1", "release 1"});
    }
    expected.push_back("close 1");
    EXPECT_EQ(standIn.Record(), expected) << "the exclusive handle is closed before the plug-in's close";
    EXPECT_EQ(standIn.OpenHandles(), 0u);
}

TEST_F(ExclusiveAccessTest, OnlyIeee1394AddressesGetAnExclusiveHandle) {
    ExclusiveStandIn standIn;
    struct Row {
        uint16_t kind;
        bool exclusive;
    };
    // The port name is the same in each row, so only the address kind can decide the outcome.
    const Row rows[] = {{KRV_ADDR_IEEE1394, true}, {KRV_ADDR_IEEE1394_JOB, true}, {KRV_ADDR_LOCAL_PORT, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        // Emptied for each row, so that front() below is this row's create and not an earlier
        // one's.
        standIn.Reset();
        PrinterAddress* address = Register(addressMakePort(row.kind, "MVK1394_7"));
        const KRV_HANDLE handle = Open(address);
        EXPECT_EQ(ExclusiveOf(handle) != 0, row.exclusive);
        EXPECT_EQ(standIn.OpenHandles(), row.exclusive ? 1u : 0u);
        if (row.exclusive) {
            EXPECT_EQ(standIn.Record().front(), "create MVK1394_7 32 1") << "port name and the value at offset 4";
        }
        EXPECT_EQ(KRV_AdminClose(handle), 0);
        EXPECT_EQ(standIn.OpenHandles(), 0u);
    }
}

TEST_F(ExclusiveAccessTest, WithoutTheLibraryOrWithOneLackingAnEntrySessionsWorkWithoutArbitration) {
    ExclusiveStandIn present;
    ExclusiveStandIn lacking(ExclusiveLibrary::kLacking);
    for (ExclusiveLibrary library : {ExclusiveLibrary::kAbsent, ExclusiveLibrary::kLacking}) {
        SCOPED_TRACE(library == ExclusiveLibrary::kAbsent ? "absent" : "lacking an entry");
        Restart(library);  // KRV_Initialize answers 0 in both cases
        // 0 is the answer for no exclusive handle, the same value a session without arbitration
        // keeps in its record.
        EXPECT_EQ(exclusiveCreate("MVK1394_1", 32), 0u);
        const KRV_HANDLE handle = Open();
        EXPECT_EQ(ExclusiveOf(handle), 0u);
        EXPECT_EQ(KRV_AdminGetInfo(handle, request_, answer_), 0);
        EXPECT_EQ(KRV_AdminIdleProc(handle), 0);
        EXPECT_EQ(KRV_AdminClose(handle), 0);
    }
    EXPECT_TRUE(present.Record().empty());
    EXPECT_TRUE(lacking.Record().empty()) << "a library lacking an entry is not used at all";
    // The loop ended with the library that lacks an entry, so this load meets that one.
    EXPECT_FALSE(exclusiveLibLoad()) << "and loading it again finds the entry missing again";
    EXPECT_EQ(exclusiveCreate("MVK1394_1", 32), 0u);
}

TEST_F(ExclusiveAccessTest, ACallFromTheEventCallbackDoesNotTakeTheRightAgain) {
    ExclusiveStandIn standIn;
    const KRV_HANDLE handle = Open();
    struct Inside {
        KRV_HANDLE handle;
        KRV_TICKET request;
        KRV_TICKET answer;
        // Starts at -1 so that a callback that never ran cannot pass for a call that answered 0.
        KRV_STATUS result = -1;
    } inside{handle, request_, answer_};
    // The plus turns the lambda into a plain function pointer, which works only without captures;
    // what it needs therefore comes through the data pointer.
    auto callBack = +[](void* data, KRV_TICKET) -> KRV_STATUS {
        auto* in = static_cast<Inside*>(data);
        in->result = KRV_AdminGetInfo(in->handle, in->request, in->answer);
        return 0;
    };
    ASSERT_EQ(KRV_AdminSetEventCallBack(handle, request_, callBack, &inside), 0);
    plugIns_.SetIdleEventTicket(answer_);

    // Run on a thread of its own: a right taken twice would wait for itself forever.
    auto done = std::make_shared<std::promise<KRV_STATUS>>();
    // The future is taken before the thread starts. The promise is shared with the worker, so it
    // stays alive if the worker is detached and the test returns first. Unlike a future from
    // std::async, this one does not block when it is destroyed.
    std::future<KRV_STATUS> idle = done->get_future();
    std::thread worker([done, handle] { done->set_value(KRV_AdminIdleProc(handle)); });
    if (idle.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        // Joining would hang the test run, and destroying a thread that is still joinable ends the
        // process, so the stuck worker is let go.
        worker.detach();
        FAIL() << "the idle call did not return: the callback's call waited for the right its own thread holds";
    }
    // The join comes before inside.result is read, so the worker's write to it is complete and
    // visible here.
    worker.join();
    EXPECT_EQ(idle.get(), 0);
    EXPECT_EQ(inside.result, 0);
    // The first pair belongs to the open, the second to the idle call.
    EXPECT_EQ(standIn.Record(),
              (Calls{"create MVK1394_1 32 1", "acquire 1", "release 1", "acquire 1", "release 1"}))
        << "one acquire and one release around the idle call, none for the call inside it";
    EXPECT_EQ(KRV_AdminGetInfo(handle, request_, answer_), 0) << "the right was given back";
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(ExclusiveAccessTest, TheLastTerminateClosesOpenSessionsButLeavesTheirExclusiveHandles) {
    ExclusiveStandIn standIn;
    const KRV_HANDLE handle = Open();
    // Taken now because the last terminate removes the record that the name is looked up from.
    const std::string context = SessionContextName(handle);
    // A second initialize on top of the fixture's, so the first terminate below only undoes this
    // one and the session stays open.
    ASSERT_EQ(KRV_Initialize(), 0);
    KRV_Terminate();
    EXPECT_EQ(plugIns_.Calls(), (Calls{"v1 create -> #1", "v1 open #1 bind 2"})) << "not the last terminate";
    KRV_Terminate();
    EXPECT_EQ(plugIns_.Calls(),
              (Calls{"v1 create -> #1", "v1 open #1 bind 2", "v1 close " + context, "v1 dispose " + context}));
    EXPECT_EQ(plugIns_.LiveContexts(), 0);
    EXPECT_FALSE(sessionLookup(handle, nullptr, nullptr, nullptr, nullptr, nullptr));
    // No "close 1" follows, in contrast to a session ended by KRV_AdminClose.
    EXPECT_EQ(standIn.Record(), (Calls{"create MVK1394_1 32 1", "acquire 1", "release 1"}));
    EXPECT_EQ(standIn.OpenHandles(), 1u) << "only KRV_AdminClose closes the exclusive handle";
    // After a new start the old handle number must still be refused and not reach a session again.
    ASSERT_EQ(KRV_Initialize(), 0);
    EXPECT_EQ(KRV_AdminGetInfo(handle, request_, answer_), 10553);
}

}  // namespace
