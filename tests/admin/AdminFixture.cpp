// The administration tests' fixture and the view of the exclusive-access stand-in.
#include "AdminFixture.h"

#include <cstdlib>
#include <sstream>

#include "KRVSRVC/PrinterAddressLayout.h"
#include "KRVSRVC/Registries.h"
#include "KRVSRVC/SessionTable.h"

namespace {

std::string ThisFolder() {
    std::string folder;
    EXPECT_TRUE(platform::LibraryFolder(folder));
    return folder;
}


template <class Fn>
Fn Entry(platform::ModuleHandle module, const char* name) {
    return reinterpret_cast<Fn>(platform::ModuleSymbol(module, name));
}

}  // namespace

std::string ExclusiveLibraryFolder(ExclusiveLibrary library) {
    const std::string folder = ThisFolder();
    switch (library) {
        case ExclusiveLibrary::kPresent:
            return folder;
        case ExclusiveLibrary::kLacking:
            return platform::PathJoin(folder, "krvexc6-lacking");
        case ExclusiveLibrary::kAbsent:
            break;
    }
    return platform::PathJoin(folder, "no-such-folder");
}

void SetExclusiveLibrary(ExclusiveLibrary library) {
    SetSetting("KRV_EXCLUSIVE_LIB_DIR", library == ExclusiveLibrary::kPresent ? std::string()
                                                                               : ExclusiveLibraryFolder(library));
}

ExclusiveStandIn::ExclusiveStandIn(ExclusiveLibrary library) {
    const std::string path = platform::PathJoin(ExclusiveLibraryFolder(library), kKrvexc6FileName);
    module_ = platform::ModuleLoad(path.c_str());
    EXPECT_NE(module_, nullptr) << path;
    read_ = Entry<PPDT_TestReadRecordFn>(module_, "PPDT_TestReadRecord");
    openHandles_ = Entry<PPDT_TestOpenHandleCountFn>(module_, "PPDT_TestOpenHandleCount");
    waiting_ = Entry<PPDT_TestWaitingCountFn>(module_, "PPDT_TestWaitingCount");
    reset_ = Entry<PPDT_TestResetFn>(module_, "PPDT_TestReset");
    EXPECT_TRUE(read_ && openHandles_ && waiting_ && reset_);
    Reset();
}

ExclusiveStandIn::~ExclusiveStandIn() {
    Reset();
    platform::ModuleUnload(module_);
}

std::vector<std::string> ExclusiveStandIn::Record() const {
    std::vector<std::string> lines;
    if (!read_) {
        return lines;
    }
    std::string text(read_(nullptr, 0) + 1, '\0');
    read_(text.data(), text.size());
    text.resize(text.size() - 1);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

uint32_t ExclusiveStandIn::OpenHandles() const { return openHandles_ ? openHandles_() : 0; }

uint32_t ExclusiveStandIn::Waiting() const { return waiting_ ? waiting_() : 0; }

void ExclusiveStandIn::Reset() const {
    if (reset_) {
        reset_();
    }
}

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
