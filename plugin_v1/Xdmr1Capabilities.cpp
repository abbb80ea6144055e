// The version-1 capability masks: one table row per field (where it is read, its layout, its code → bit
// table, its loaded bit and the probe run with it), the loader shared by every predicate, and the
// supported-event reader.
#include "plugin_v1/Xdmr1Capabilities.h"

#include <array>
#include <span>

#include "platform/bytes.h"
#include "plugin_common/CodeLists.h"
#include "plugin_common/ProtocolReads.h"
#include "plugin_v1/Xdmr1Requests.h"
#include "plugin_v1/Xdmr1Session.h"

namespace {

using plugin::CodeBit;
using plugin::CodeListForm;

constexpr uint32_t kReadBytes = 512;  // every capability read goes into a block of this size
constexpr uint16_t kAttrSupportedEvents = 80;
constexpr size_t kAttributeIdBytes = 2;

constexpr uint32_t kClassDevice = 101;
constexpr uint32_t kClassJobs = 501;
constexpr uint32_t kClassPrinter = 601;

constexpr CodeBit kJobAttributeBits[] = {{2018, 1}, {2027, 2}, {2007, 4}, {12, 8}};
constexpr CodeBit kStoreOptionBits[] = {{2, 64}, {10, 128}, {8, 0x100}};
constexpr CodeBit kDocumentAttributeBits[] = {{2007, 1},  {2009, 2},   {2121, 4},   {2010, 8},    {2123, 16},
                                              {2122, 32}, {2008, 64},  {2227, 128}, {2027, 0x100}, {2276, 0x200}};
constexpr CodeBit kJobOperationBits[] = {{11, kXdmr1JobOperationCancel},     {32, kXdmr1JobOperationPause},
                                         {33, kXdmr1JobOperationResume},     {34, kXdmr1JobOperationPromote},
                                         {35, kXdmr1JobOperationInterrupt},  {68, kXdmr1JobOperationDelete},
                                         {3, kXdmr1JobOperationSetAttributes}};
constexpr CodeBit kStoreJobOperationBits[] = {{11, kXdmr1JobOperationCancel},     {32, kXdmr1JobOperationPause},
                                              {33, kXdmr1JobOperationResume},     {34, kXdmr1JobOperationPromote},
                                              {35, kXdmr1JobOperationInterrupt},  {68, kXdmr1JobOperationDelete},
                                              {3, kXdmr1JobOperationSetAttributes}, {74, kXdmr1StoreJobOperation74}};
constexpr CodeBit kTrayBinAttributeBits[] = {{2085, 1},  {2150, 2},  {2086, 4},  {2152, 8},
                                             {2088, 16}, {2153, 32}, {2154, 64}, {2216, 128}};
constexpr CodeBit kStateAttributeBits[] = {{219, kXdmr1StateAttribute219}, {1082, kXdmr1StateAttribute1082}};
constexpr CodeBit kPrinterEventBits[] = {{2, 1}, {3, 2}, {16, 4}, {11, 8}, {218, 16}};
constexpr CodeBit kJobEventBits[] = {{57, 1}, {58, 2}, {24, 4}, {69, 8}, {17, 16}, {18, 32}};
constexpr CodeBit kComponentEventBits[] = {{73, 1}};

// One capability field: where its list is read, its layout and table, its loaded bit, and the probe
// that runs first while it loads.
struct MaskRow {
    plugin::MaskField Xdmr1Session::*field;
    uint32_t objectClass;
    uint16_t attribute;
    CodeListForm form;
    std::span<const CodeBit> table;
    uint32_t loadedBit;
    uint32_t (*probe)(Xdmr1Session*);
};

enum MaskIndex : size_t {
    kJobAttribute,
    kStoreOption,
    kDocumentAttribute,
    kJobOperation,
    kStoreJobOperation,
    kTrayBinAttribute,
    kStateAttribute,
    kPrinterEvent,
    kJobEvent,
    kComponentEvent,
};

constexpr std::array<MaskRow, 10> kMasks{{
    {&Xdmr1Session::jobAttributeMask, kClassJobs, 63, CodeListForm::kFlagged, kJobAttributeBits, 1, nullptr},
    {&Xdmr1Session::storeOptionMask, kClassJobs, 172, CodeListForm::kPlain, kStoreOptionBits, 2, nullptr},
    {&Xdmr1Session::documentAttributeMask, kClassJobs, 64, CodeListForm::kFlagged, kDocumentAttributeBits, 4,
     nullptr},
    {&Xdmr1Session::jobOperationMask, kClassJobs, 212, CodeListForm::kFlagged, kJobOperationBits, 8,
     xdmr1ProbeJobListing},
    {&Xdmr1Session::storeJobOperationMask, kClassJobs, 214, CodeListForm::kFlagged, kStoreJobOperationBits, 16,
     xdmr1ProbeStoreJobListing},
    {&Xdmr1Session::trayBinAttributeMask, kClassPrinter, 111, CodeListForm::kFlagged, kTrayBinAttributeBits, 32,
     nullptr},
    {&Xdmr1Session::stateAttributeMask, kClassDevice, 1003, CodeListForm::kFlagged, kStateAttributeBits, 64,
     nullptr},
    {&Xdmr1Session::printerEventMask, kClassPrinter, kAttrSupportedEvents, CodeListForm::kFlagged,
     kPrinterEventBits, 128, nullptr},
    {&Xdmr1Session::jobEventMask, kClassJobs, kAttrSupportedEvents, CodeListForm::kFlagged, kJobEventBits, 0x100,
     nullptr},
    {&Xdmr1Session::componentEventMask, kClassDevice, kAttrSupportedEvents, CodeListForm::kFlagged,
     kComponentEventBits, 0x200, nullptr},
}};

// A capability read: the attribute of the class into a 512-byte handle, by the paged fall-back when the
// list is longer than one packet. The bytes read start with the attribute's id; an answer for another
// attribute counts as unreadable (9).
class CapabilityRead {
public:
    CapabilityRead(Xdmr1Session* session, uint32_t objectClass, uint16_t attribute)
        : handle_(HandleNewClear(kReadBytes)) {
        if (!handle_) {
            status_ = kXdmr1RequestNoRoom;
            return;
        }
        status_ = xdmr1GetAttributes(session, objectClass, 1, &attribute, handle_, &size_, nullptr);
        if (status_ == 0 && (size_ < kAttributeIdBytes || platform::LoadU16LE(*handle_, 0) != attribute)) {
            status_ = plugin::kShortAnswer;
        }
    }
    ~CapabilityRead() { HandleDispose(handle_); }
    CapabilityRead(const CapabilityRead&) = delete;
    CapabilityRead& operator=(const CapabilityRead&) = delete;

    int32_t Status() const { return status_; }
    const uint8_t* Bytes() const { return status_ == 0 ? *handle_ : nullptr; }
    uint32_t Size() const { return status_ == 0 ? size_ : 0; }

private:
    Handle handle_;
    uint32_t size_ = 0;
    int32_t status_ = 0;
};

uint32_t LoadField(Xdmr1Session* session, const MaskRow& row) {
    return plugin::LoadMaskOnce(session->*row.field, session->capabilityLoaded, row.loadedBit, [&] {
        uint32_t bits = row.probe ? row.probe(session) : 0;
        const CapabilityRead read(session, row.objectClass, row.attribute);
        bits |= plugin::CodeListMask(read.Bytes(), read.Size(), row.form, row.table);
        return bits;
    });
}

bool Has(Xdmr1Session* session, MaskIndex index, uint32_t bits) {
    if (!session) {
        return false;
    }
    const uint32_t field = LoadField(session, kMasks[index]);
    return bits == 0 || (field & bits) != 0;
}

bool HasAll(Xdmr1Session* session, MaskIndex index, uint32_t bits) {
    return session && (LoadField(session, kMasks[index]) & bits) == bits;
}

}  // namespace

bool xdmr1HasJobAttribute(Xdmr1Session* session, uint32_t bits) { return Has(session, kJobAttribute, bits); }
bool xdmr1HasStoreOption(Xdmr1Session* session, uint32_t bits) { return Has(session, kStoreOption, bits); }
bool xdmr1HasDocumentAttribute(Xdmr1Session* session, uint32_t bits) {
    return Has(session, kDocumentAttribute, bits);
}
bool xdmr1HasJobOperation(Xdmr1Session* session, uint32_t bits) { return Has(session, kJobOperation, bits); }
bool xdmr1HasStoreJobOperation(Xdmr1Session* session, uint32_t bits) {
    return Has(session, kStoreJobOperation, bits);
}
bool xdmr1HasTrayBinAttribute(Xdmr1Session* session, uint32_t bits) { return Has(session, kTrayBinAttribute, bits); }
bool xdmr1HasStateAttribute(Xdmr1Session* session, uint32_t bits) { return Has(session, kStateAttribute, bits); }
bool xdmr1HasPrinterEvent(Xdmr1Session* session, uint32_t bits) { return Has(session, kPrinterEvent, bits); }
bool xdmr1HasJobEvent(Xdmr1Session* session, uint32_t bits) { return Has(session, kJobEvent, bits); }
bool xdmr1HasComponentEvent(Xdmr1Session* session, uint32_t bits) { return Has(session, kComponentEvent, bits); }

bool xdmr1CanInterruptJob(Xdmr1Session* session) {
    return HasAll(session, kJobOperation, kXdmr1JobOperationInterrupt);
}
bool xdmr1CanPromoteJob(Xdmr1Session* session) { return HasAll(session, kJobOperation, kXdmr1JobOperationPromote); }
bool xdmr1CanPauseResumeJob(Xdmr1Session* session) {
    return HasAll(session, kJobOperation, kXdmr1JobOperationPause | kXdmr1JobOperationResume);
}
bool xdmr1CanSetJobAttributes(Xdmr1Session* session) {
    return HasAll(session, kJobOperation, kXdmr1JobOperationSetAttributes) &&
           HasAll(session, kStoreJobOperation, kXdmr1JobOperationSetAttributes);
}

int32_t xdmr1ListSupportedEvents(Xdmr1Session* session, uint32_t objectClass, uint16_t* count, uint16_t* codes,
                                 uint16_t capacity) {
    if (!session || !count || (!codes && capacity != 0)) {
        return kXdmr1RequestBadArgument;
    }
    *count = 0;
    const CapabilityRead read(session, objectClass, kAttrSupportedEvents);
    if (read.Status() != 0) {
        return read.Status();
    }
    uint16_t found = 0;
    bool overflow = false;
    const intptr_t decoded =
        plugin::ForEachListedCode(read.Bytes(), read.Size(), CodeListForm::kFlagged, [&](uint16_t code) {
            if (found < capacity) {
                codes[found++] = code;
            } else {
                overflow = true;
            }
        });
    if (decoded != 0) {
        return static_cast<int32_t>(decoded);
    }
    if (overflow) {
        return kXdmr1RequestNoRoom;
    }
    *count = found;
    return 0;
}

// The listing probes' least bodies: nothing is probed and no bit is set.
uint32_t xdmr1ProbeJobListing(Xdmr1Session*) { return 0; }
uint32_t xdmr1ProbeStoreJobListing(Xdmr1Session*) { return 0; }
