// The exclusive-access stand-in as the tests see it: which library KRV_Initialize finds, and the stand-in
// module loaded by the test itself to read what the library asked of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
