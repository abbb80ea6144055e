// The administration tests' fixture: recording plug-in tables in place, the library started, one
// registered IEEE 1394 printer address.
#pragma once

#include "Settings.h"

#include <functional>
#include <string>
#include <vector>

#include "ExclusiveStandIn.h"
#include "LeakCheck.h"
#include "RecordingPlugIns.h"
#include "krvsrvc/krvsrvc.h"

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

// A callback that takes every event and does nothing.
KRV_STATUS NoCallBack(void* userData, KRV_TICKET event);

// One export that takes a session handle, called with handle, request and answer (those it takes).
struct HandleExport {
    const char* name;
    std::function<KRV_STATUS(KRV_HANDLE, KRV_TICKET, KRV_TICKET)> call;
};

// Every export that takes an administration session handle, in the order of the public header.
const std::vector<HandleExport>& HandleExports();
