// The administration tests' fixture: recording plug-in tables in place, the library started, one
// registered IEEE 1394 printer address; and the exclusive-access stand-in as the tests see it.
#pragma once

#include "Settings.h"

#include <string>
#include <vector>

#include "LeakCheck.h"
#include "RecordingPlugIns.h"
#include "krvsrvc/krvsrvc.h"
#include "platform/module.h"
#include "siblings/krvexc6/krvexc6.h"

// Which exclusive-access library KRV_Initialize finds.
enum class ExclusiveLibrary {
    kPresent,   // the setting unset: the stand-in beside this program
    kAbsent,    // a folder without the library
    kLacking,   // a folder whose library lacks one entry
};

// Points KRV_EXCLUSIVE_LIB_DIR at the folder that gives the library wanted (unset for kPresent).
void SetExclusiveLibrary(ExclusiveLibrary library);
// The folder of the stand-in for library (kPresent or kLacking).
std::string ExclusiveLibraryFolder(ExclusiveLibrary library);

// The stand-in module loaded by the test itself, so its record stays readable while the library loads
// and unloads it; the constructor clears its record.
class ExclusiveStandIn {
public:
    explicit ExclusiveStandIn(ExclusiveLibrary library = ExclusiveLibrary::kPresent);
    ~ExclusiveStandIn();
    ExclusiveStandIn(const ExclusiveStandIn&) = delete;
    ExclusiveStandIn& operator=(const ExclusiveStandIn&) = delete;

    bool Loaded() const { return module_ != nullptr; }
    // The record's lines since the last Reset (or construction).
    std::vector<std::string> Record() const;
    uint32_t OpenHandles() const;
    uint32_t Waiting() const;
    void Reset() const;

private:
    platform::ModuleHandle module_ = nullptr;
    PPDT_TestReadRecordFn read_ = nullptr;
    PPDT_TestOpenHandleCountFn openHandles_ = nullptr;
    PPDT_TestWaitingCountFn waiting_ = nullptr;
    PPDT_TestResetFn reset_ = nullptr;
};

class AdminTest : public LeakCheckedTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stops the library, points it at another exclusive-access library and starts it again, with the
    // fixture's address registered anew.
    void Restart(ExclusiveLibrary library);
    // Opens a session on address (the fixture's by default) and expects success.
    KRV_HANDLE Open(const PrinterAddress* address = nullptr);
    // Registers a copy of address; the last KRV_Terminate frees it.
    PrinterAddress* Register(const PrinterAddress& address);

    RecordingPlugIns& plugIns_ = RecordingPlugIns::Get();
    PrinterAddress* address_ = nullptr;   // kind 258, port "MVK1394_1", value 32
    KRV_TICKET openTicket_ = nullptr;
    KRV_TICKET request_ = nullptr;
    KRV_TICKET answer_ = nullptr;
};

// The plug-in's context of a session as the recording tables name it ("#1"); "none" when absent.
std::string SessionContextName(KRV_HANDLE handle);
