// The version-1 capability masks: one table row per field (where it is read, its layout, its code → bit
// table, its loaded bit and the probe run with it), the loader shared by every predicate, the
// supported-event reader, the listing probes and the file-box test with its model rule.
#include "plugin_v1/Xdmr1Capabilities.h"

#include <array>
#include <span>

#include "platform/bytes.h"
#include "plugin_common/CodeLists.h"
#include "plugin_common/Fold.h"
#include "plugin_common/ProtocolReads.h"
#include "plugin_v1/Xdmr1ModelRules.h"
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
        plugin::CopyListedCodes(read.Bytes(), read.Size(), CodeListForm::kFlagged, codes, capacity, &found, &overflow);
    if (decoded != 0) {
        return static_cast<int32_t>(decoded);
    }
    if (overflow) {
        return kXdmr1RequestNoRoom;
    }
    *count = found;
    return 0;
}

namespace {

constexpr uint16_t kAttrOperations = 1001;      // class 101: the device's operations
constexpr uint16_t kAttrServices = 1002;        // class 101: the device's service classes
constexpr uint16_t kAttrStoreListing = 209;     // class 501: how stored jobs are kept (byte codes)
constexpr uint16_t kAttrStoreFiles = 220;       // class 501: stored jobs as files
constexpr uint16_t kOperationListJobs = 82;
constexpr uint16_t kOperationListObjects = 7;
constexpr uint16_t kOperationFileBoxes = 69;
constexpr uint16_t kStoreListingCode = 3;
constexpr uint16_t kClassJobObjects = 201;
constexpr uint16_t kClassServices = 1002;
constexpr uint32_t kFileBoxContainer = 4033;
constexpr uint8_t kListFrom = 1;
constexpr uint8_t kPrintJobs = 22;
constexpr uint8_t kStoredJobs = 20;
constexpr uint8_t kRuleFileBoxModels = 3;

// ListJobs or ListObjects into a scratch handle whose answer is discarded: the request's result (-108
// when no handle could be made).
int32_t Listing(Xdmr1Session* session, int32_t (*list)(Xdmr1Session*, Handle, uint32_t*)) {
    Handle handle = HandleNewClear(kReadBytes);
    if (!handle) {
        return kXdmr1RequestNoRoom;
    }
    uint32_t size = 0;
    const int32_t status = list(session, handle, &size);
    HandleDispose(handle);
    return status;
}

int32_t ListPrintJobs(Xdmr1Session* session, Handle handle, uint32_t* size) {
    return xdmr1ListJobs(session, kListFrom, kPrintJobs, kClassJobs, handle, size, nullptr);
}
int32_t ListStoredJobs(Xdmr1Session* session, Handle handle, uint32_t* size) {
    return xdmr1ListJobs(session, kListFrom, kStoredJobs, kClassJobs, handle, size, nullptr);
}
int32_t ListJobObjects(Xdmr1Session* session, Handle handle, uint32_t* size) {
    return xdmr1ListObjects(session, kClassJobObjects, handle, size, nullptr);
}

// The answers after which the model decides whether file boxes exist: not supported, no such object,
// no such attribute.
bool ModelDecides(int32_t status) { return status == 7 || status == 8 || status == 9; }

// Whether the ListObjects answer (size bytes of u32 handles) holds the handle.
bool HoldsHandle(const uint8_t* bytes, uint32_t size, uint32_t handle) {
    platform::ByteReader reader(bytes, size);
    while (reader.Remaining() >= 4) {
        if (reader.U32() == handle) {
            return true;
        }
    }
    return false;
}

// Step 2 of the file-box test: 0 with *found, or the listing's status.
int32_t ListServices(Xdmr1Session* session, bool* found) {
    Handle handle = HandleNewClear(kReadBytes);
    if (!handle) {
        return kXdmr1RequestNoRoom;
    }
    uint32_t size = 0;
    const int32_t status = xdmr1ListObjects(session, kClassServices, handle, &size, nullptr);
    *found = status == 0 && HoldsHandle(*handle, size, kFileBoxContainer);
    HandleDispose(handle);
    return status;
}

}  // namespace

uint32_t xdmr1ProbeJobListing(Xdmr1Session* session) {
    if (!session) {
        return 0;
    }
    const CapabilityRead operations(session, kClassDevice, kAttrOperations);
    if (operations.Status() != 0) {
        return 0;
    }
    const auto lists = [&](uint16_t code) {
        return plugin::CodeListHas(operations.Bytes(), operations.Size(), CodeListForm::kFlagged, code);
    };
    if (lists(kOperationListJobs) && Listing(session, ListPrintJobs) == 0) {
        return kXdmr1ListsByListJobs;
    }
    if (lists(kOperationListObjects) && Listing(session, ListJobObjects) == 0) {
        return kXdmr1JobObjectsListable;
    }
    return 0;
}

uint32_t xdmr1ProbeStoreJobListing(Xdmr1Session* session) {
    if (!session) {
        return 0;
    }
    {
        const CapabilityRead listing(session, kClassJobs, kAttrStoreListing);
        if (!plugin::CodeListHas(listing.Bytes(), listing.Size(), CodeListForm::kByte, kStoreListingCode)) {
            return 0;
        }
    }
    uint8_t fileBoxes = 0;
    if (xdmr1SupportsFileBox(session, &fileBoxes) != 0 || !fileBoxes) {
        return Listing(session, ListStoredJobs) == 0 ? kXdmr1ListsByListJobs : 0;
    }
    const CapabilityRead files(session, kClassJobs, kAttrStoreFiles);
    return files.Status() == 0 ? kXdmr1StoreJobsByFiles : 0;
}

int32_t xdmr1SupportsFileBox(Xdmr1Session* session, uint8_t* supported) {
    if (!session || !supported) {
        return kXdmr1RequestBadArgument;
    }
    *supported = 0;
    // A failed request ends the test with its result, unless it is one after which the model decides.
    int32_t status = 0;
    bool modelDecides = false;
    const auto failed = [&](int32_t result) {
        if (result == 0) {
            return false;
        }
        modelDecides = ModelDecides(result);
        status = result;
        return true;
    };
    {
        const CapabilityRead services(session, kClassDevice, kAttrServices);
        if (!failed(services.Status()) &&
            !plugin::CodeListHas(services.Bytes(), services.Size(), CodeListForm::kFlagged, kClassServices)) {
            modelDecides = true;
        }
    }
    if (!modelDecides && status == 0) {
        bool found = false;
        if (!failed(ListServices(session, &found)) && !found) {
            modelDecides = true;
        }
    }
    if (!modelDecides && status == 0) {
        const CapabilityRead operations(session, kClassDevice, kAttrOperations);
        if (!failed(operations.Status())) {
            *supported = plugin::CodeListHas(operations.Bytes(), operations.Size(), CodeListForm::kFlagged,
                                             kOperationFileBoxes);
            return 0;
        }
    }
    if (modelDecides) {
        *supported = xdmr1ModelRuleMatches(kRuleFileBoxModels, session->modelName) ? 1 : 0;
        return 0;
    }
    return plugin::IsBenignResult(status) ? 0 : status;
}
