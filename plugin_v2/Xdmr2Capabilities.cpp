// The version-2 capability masks: one table row per field (where its list is read, its code → bit table,
// its loaded bit, whether it is an event list), the loader shared by every predicate, the code-list
// reads and the monitor functions.
#include "plugin_v2/Xdmr2Capabilities.h"

#include <array>
#include <span>

#include "platform/bytes.h"
#include "plugin_common/CodeLists.h"
#include "plugin_common/Fold.h"
#include "plugin_common/ProtocolReads.h"
#include "plugin_v2/Xdmr2DeviceGetters.h"
#include "plugin_v2/Xdmr2EventSink.h"
#include "plugin_v2/Xdmr2Requests.h"
#include "plugin_v2/Xdmr2Session.h"

namespace {

using plugin::CodeBit;
using plugin::CodeListForm;

constexpr uint16_t kAttrSupportedEvents = 80;
constexpr size_t kAttributeIdBytes = 2;

constexpr uint32_t kClassDevice = 101;
constexpr uint32_t kClassJobs = 501;
constexpr uint32_t kClassPrinter = 601;
constexpr uint32_t kClassFileBoxes = 2002;

constexpr CodeBit kJobAttributeBits[] = {{2018, 2}, {2027, 4}, {2007, 64}, {12, 128}, {7, 0x100}, {277, 0x200}};
constexpr CodeBit kDocumentAttributeBits[] = {{2007, 1},     {2009, 2},     {2008, 64},
                                              {2227, 128},   {2027, 0x100}, {2301, 0x200},
                                              {2194, 0x400}, {275, 0x800},  {2337, 0x1000}};
constexpr CodeBit kAttribute65Bits[] = {{2313, 1}};
constexpr CodeBit kJobOperationBits[] = {{11, kXdmr2JobOperationCancel},    {32, kXdmr2JobOperationPause},
                                         {33, kXdmr2JobOperationResume},    {34, kXdmr2JobOperationPromote},
                                         {35, kXdmr2JobOperationInterrupt}, {68, 32},
                                         {3, 128}};
constexpr CodeBit kTrayBinAttributeBits[] = {{2150, 1},  {2152, 2},  {2216, 4}, {2153, 8},
                                             {2154, 16}, {2321, 32}, {2356, 64}};
constexpr CodeBit kStateAttributeBits[] = {{1082, kXdmr2StateAttribute1082}};
constexpr CodeBit kFileBoxAttributeBits[] = {{10911, kXdmr2FileBoxAttribute10911}};
constexpr CodeBit kPrinterEventBits[] = {{153, 1}};
constexpr CodeBit kJobEventBits[] = {
    {155, kXdmr2JobEventState}, {58, 2}, {24, 4}, {18, 8}, {154, kXdmr2JobEventStateOld}};
// The component events are read but no code is folded.
constexpr std::span<const CodeBit> kComponentEventBits{};

// One capability field: where its list is read, its table, its loaded bit.
struct MaskRow {
    plugin::MaskField Xdmr2Session::*field;
    uint32_t objectClass;
    uint16_t attribute;
    std::span<const CodeBit> table;
    uint32_t loadedBit;
};

enum MaskIndex : size_t {
    kJobAttribute,
    kDocumentAttribute,
    kAttribute65,
    kJobOperation,
    kTrayBinAttribute,
    kStateAttribute,
    kFileBoxAttribute,
    kPrinterEvent,
    kJobEvent,
    kComponentEvent,
};

// jobClassAttr65Mask and componentEventMask share the loaded bit 0x400.
constexpr std::array<MaskRow, 10> kMasks{{
    {&Xdmr2Session::jobAttributeMask, kClassJobs, 63, kJobAttributeBits, 1},
    {&Xdmr2Session::documentAttributeMask, kClassJobs, 64, kDocumentAttributeBits, 4},
    {&Xdmr2Session::jobClassAttr65Mask, kClassJobs, 65, kAttribute65Bits, 0x400},
    {&Xdmr2Session::jobOperationMask, kClassJobs, 212, kJobOperationBits, 8},
    {&Xdmr2Session::trayBinAttributeMask, kClassPrinter, 111, kTrayBinAttributeBits, 32},
    {&Xdmr2Session::stateAttributeMask, kClassDevice, 1003, kStateAttributeBits, 64},
    {&Xdmr2Session::fileBoxAttributeMask, kClassFileBoxes, 169, kFileBoxAttributeBits, 128},
    {&Xdmr2Session::printerEventMask, kClassPrinter, kAttrSupportedEvents, kPrinterEventBits, 0x100},
    {&Xdmr2Session::jobEventMask, kClassJobs, kAttrSupportedEvents, kJobEventBits, 0x200},
    {&Xdmr2Session::componentEventMask, kClassDevice, kAttrSupportedEvents, kComponentEventBits, 0x400},
}};

// A code-list read: the attribute of the class into a zero-filled handle of the session's packet size.
// The bytes read start with the attribute's id; an answer for another attribute, or none, is 9.
class CodeRead {
public:
    CodeRead(Xdmr2Session* session, uint32_t objectClass, uint16_t attribute)
        : handle_(HandleNewClear(xdmr2GetPacketSize(session->binding))) {
        if (!handle_) {
            status_ = kXdmr2RequestNoMemory;
            return;
        }
        uint32_t entries = 0;
        status_ = xdmr2GetAttributes(session, objectClass, 1, &attribute, handle_, &size_, &entries);
        if (status_ == 0 &&
            (entries == 0 || size_ < kAttributeIdBytes || platform::LoadU16LE(*handle_, 0) != attribute)) {
            status_ = static_cast<int32_t>(plugin::kShortAnswer);
        }
    }
    ~CodeRead() { HandleDispose(handle_); }
    CodeRead(const CodeRead&) = delete;
    CodeRead& operator=(const CodeRead&) = delete;

    int32_t Status() const { return status_; }
    const uint8_t* Bytes() const { return status_ == 0 ? *handle_ : nullptr; }
    uint32_t Size() const { return status_ == 0 ? size_ : 0; }

private:
    Handle handle_;
    uint32_t size_ = 0;
    int32_t status_ = 0;
};

uint32_t LoadField(Xdmr2Session* session, const MaskRow& row) {
    return plugin::LoadMaskOnce(session->*row.field, session->capabilityLoaded, row.loadedBit, [&] {
        // A failed allocation or read folds nothing; the field still counts as loaded. An event field
        // holds 0 until this first load, which is the clearing the event lists begin with: nothing
        // else writes the field, and a store here could wipe the bits of a thread loading beside it.
        const CodeRead read(session, row.objectClass, row.attribute);
        uint32_t bits = plugin::CodeListMask(read.Bytes(), read.Size(), CodeListForm::kFlagged, row.table);
        if (row.field == &Xdmr2Session::jobEventMask && (bits & kXdmr2JobEventState) != 0) {
            bits &= ~kXdmr2JobEventStateOld;
        }
        return bits;
    });
}

bool Has(Xdmr2Session* session, MaskIndex index, uint32_t bits) {
    if (!session) {
        return false;
    }
    const uint32_t field = LoadField(session, kMasks[index]);
    return bits == 0 || (field & bits) != 0;
}

int32_t ReadCodes(Xdmr2Session* session, uint32_t objectClass, uint16_t attribute, uint16_t* count,
                  uint16_t* codes, uint16_t capacity) {
    if (count) {
        *count = 0;
    }
    if (!session || !count || (!codes && capacity != 0)) {
        return kXdmr2RequestBadArgument;
    }
    const CodeRead read(session, objectClass, attribute);
    if (read.Status() != 0) {
        return read.Status();
    }
    uint16_t found = 0;
    bool overflow = false;
    const intptr_t decoded =
        plugin::CopyListedCodes(read.Bytes(), read.Size(), CodeListForm::kFlagged, codes, capacity, &found, &overflow);
    if (decoded != 0) {
        return static_cast<int32_t>(decoded);
    }
    if (overflow) {
        return kXdmr2RequestNoMemory;
    }
    *count = found;
    return 0;
}

int32_t ReadRow(Xdmr2Session* session, MaskIndex index, uint16_t* count, uint16_t* codes, uint16_t capacity) {
    return ReadCodes(session, kMasks[index].objectClass, kMasks[index].attribute, count, codes, capacity);
}

}  // namespace

int32_t xdmr2ReadJobAttributeCodes(Xdmr2Session* session, uint16_t* count, uint16_t* codes, uint16_t capacity) {
    return ReadRow(session, kJobAttribute, count, codes, capacity);
}
int32_t xdmr2ReadDocumentAttributeCodes(Xdmr2Session* session, uint16_t* count, uint16_t* codes,
                                        uint16_t capacity) {
    return ReadRow(session, kDocumentAttribute, count, codes, capacity);
}
int32_t xdmr2ReadAttribute65Codes(Xdmr2Session* session, uint16_t* count, uint16_t* codes, uint16_t capacity) {
    return ReadRow(session, kAttribute65, count, codes, capacity);
}
int32_t xdmr2ReadJobOperationCodes(Xdmr2Session* session, uint16_t* count, uint16_t* codes, uint16_t capacity) {
    return ReadRow(session, kJobOperation, count, codes, capacity);
}
int32_t xdmr2ReadTrayBinAttributeCodes(Xdmr2Session* session, uint16_t* count, uint16_t* codes,
                                       uint16_t capacity) {
    return ReadRow(session, kTrayBinAttribute, count, codes, capacity);
}
int32_t xdmr2ReadStateAttributeCodes(Xdmr2Session* session, uint16_t* count, uint16_t* codes, uint16_t capacity) {
    return ReadRow(session, kStateAttribute, count, codes, capacity);
}
int32_t xdmr2ReadFileBoxAttributeCodes(Xdmr2Session* session, uint16_t* count, uint16_t* codes,
                                       uint16_t capacity) {
    return ReadRow(session, kFileBoxAttribute, count, codes, capacity);
}
int32_t xdmr2ListSupportedEvents(Xdmr2Session* session, uint32_t objectClass, uint16_t* count, uint16_t* codes,
                                 uint16_t capacity) {
    return ReadCodes(session, objectClass, kAttrSupportedEvents, count, codes, capacity);
}

bool xdmr2HasJobAttribute(Xdmr2Session* session, uint32_t bits) { return Has(session, kJobAttribute, bits); }
bool xdmr2HasDocumentAttribute(Xdmr2Session* session, uint32_t bits) {
    return Has(session, kDocumentAttribute, bits);
}
bool xdmr2HasAttribute65Code(Xdmr2Session* session, uint32_t bits) { return Has(session, kAttribute65, bits); }
bool xdmr2HasJobOperation(Xdmr2Session* session, uint32_t bits) { return Has(session, kJobOperation, bits); }
bool xdmr2HasTrayBinAttribute(Xdmr2Session* session, uint32_t bits) { return Has(session, kTrayBinAttribute, bits); }
bool xdmr2HasStateAttribute(Xdmr2Session* session, uint32_t bits) { return Has(session, kStateAttribute, bits); }
bool xdmr2HasFileBoxAttribute(Xdmr2Session* session, uint32_t bits) { return Has(session, kFileBoxAttribute, bits); }
bool xdmr2HasPrinterEvent(Xdmr2Session* session, uint32_t bits) { return Has(session, kPrinterEvent, bits); }
bool xdmr2HasJobEvent(Xdmr2Session* session, uint32_t bits) { return Has(session, kJobEvent, bits); }
bool xdmr2HasComponentEvent(Xdmr2Session* session, uint32_t bits) { return Has(session, kComponentEvent, bits); }

int32_t xdmr2GetMonitorFunctions(Xdmr2Session* session, uint32_t* set) {
    if (set) {
        *set = 0;
    }
    if (!session || !set) {
        return kXdmr2RequestBadArgument;
    }
    const uint32_t operations = LoadField(session, kMasks[kJobOperation]);
    uint32_t functions = 0;
    if ((operations & kXdmr2JobOperationInterrupt) != 0) {
        functions |= kXdmr2MonitorInterrupt;
    }
    if ((operations & kXdmr2JobOperationPromote) != 0) {
        functions |= kXdmr2MonitorPromote;
    }
    constexpr uint32_t kPauseResume = kXdmr2JobOperationPause | kXdmr2JobOperationResume;
    if ((operations & kPauseResume) == kPauseResume) {
        functions |= kXdmr2MonitorPauseResume;
    }
    uint8_t fileBoxes = 0;
    const int32_t result = xdmr2SupportsFileBox(session, &fileBoxes);
    if (fileBoxes == 1) {
        functions |= kXdmr2MonitorFileBox;
    }
    *set = functions;
    return plugin::IsBenignResult(result) ? 0 : result;
}
