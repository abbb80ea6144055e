// The administration tests' fixture.
#include "AdminFixture.h"

#include "KRVSRVC/PrinterAddressLayout.h"
#include "KRVSRVC/Registries.h"
#include "KRVSRVC/SessionTable.h"

void AdminTest::SetUp() {
    plugIns_.Reset();
    plugIns_.Install();
    SetExclusiveLibrary(ExclusiveLibrary::kPresent);
    // A first start and a first ticket make what lives for the whole process (the boolean singletons,
    // the constant key strings); the counts are taken after them.
    ASSERT_EQ(KRV_Initialize(), 0);
    KRV_Terminate();
    KRV_TICKET first = nullptr;
    ASSERT_EQ(KRV_TicketCreate(&first), 0);
    KRV_TicketDispose(first);
    LeakCheckedTest::SetUp();
    ASSERT_EQ(KRV_Initialize(), 0);
    address_ = Register(addressMakePort(KRV_ADDR_IEEE1394, "MVK1394_1"));
    ASSERT_EQ(KRV_TicketCreate(&openTicket_), 0);
    ASSERT_EQ(KRV_TicketCreate(&request_), 0);
    ASSERT_EQ(KRV_TicketCreate(&answer_), 0);
}

void AdminTest::TearDown() {
    KRV_TicketDispose(openTicket_);
    KRV_TicketDispose(request_);
    KRV_TicketDispose(answer_);
    // The count may already be 0 when the test stopped the library itself.
    KRV_Terminate();
    EXPECT_EQ(plugIns_.LiveContexts(), 0) << "plug-in contexts left behind";
    LeakCheckedTest::TearDown();
    plugIns_.Uninstall();
    SetExclusiveLibrary(ExclusiveLibrary::kPresent);
}

void AdminTest::Restart(ExclusiveLibrary library) {
    KRV_Terminate();
    SetExclusiveLibrary(library);
    ASSERT_EQ(KRV_Initialize(), 0);
    address_ = Register(addressMakePort(KRV_ADDR_IEEE1394, "MVK1394_1"));
}

PrinterAddress* AdminTest::Register(const PrinterAddress& address) {
    PrinterAddress* registered = addressRegistryAddCopy(address);
    EXPECT_NE(registered, nullptr);
    return registered;
}

KRV_HANDLE AdminTest::Open(const PrinterAddress* address) {
    KRV_HANDLE handle = 0;
    EXPECT_EQ(KRV_AdminOpen(&handle, address ? address : address_, openTicket_), 0);
    EXPECT_NE(handle, 0u);
    return handle;
}

std::string SessionContextName(KRV_HANDLE handle) {
    void* context = nullptr;
    if (!sessionLookup(handle, &context, nullptr, nullptr, nullptr, nullptr)) {
        return "none";
    }
    return RecordingPlugIns::Get().ContextName(context);
}

KRV_STATUS NoCallBack(void*, KRV_TICKET) { return 0; }

const std::vector<HandleExport>& HandleExports() {
    static const std::vector<HandleExport> exports = {
        {"GetInfo", [](KRV_HANDLE h, KRV_TICKET q, KRV_TICKET a) { return KRV_AdminGetInfo(h, q, a); }},
        {"SetInfo", [](KRV_HANDLE h, KRV_TICKET q, KRV_TICKET a) { return KRV_AdminSetInfo(h, q, a); }},
        {"ControlInfo", [](KRV_HANDLE h, KRV_TICKET q, KRV_TICKET a) { return KRV_AdminControlInfo(h, q, a); }},
        {"SetEventCallBack",
         [](KRV_HANDLE h, KRV_TICKET q, KRV_TICKET) { return KRV_AdminSetEventCallBack(h, q, NoCallBack, nullptr); }},
        {"ResetEventCallBack", [](KRV_HANDLE h, KRV_TICKET, KRV_TICKET) { return KRV_AdminResetEventCallBack(h); }},
        {"IdleProc", [](KRV_HANDLE h, KRV_TICKET, KRV_TICKET) { return KRV_AdminIdleProc(h); }},
        {"Close", [](KRV_HANDLE h, KRV_TICKET, KRV_TICKET) { return KRV_AdminClose(h); }},
    };
    return exports;
}
