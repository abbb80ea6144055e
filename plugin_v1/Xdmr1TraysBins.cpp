// The version-1 tray, bin, finishing and finisher readers: each attribute is read whole through the
// request layer (paged when it is longer than one packet) and decoded by the decoders of
// Xdmr1TrayDecoders.cpp into the rows of a list handle or into plain values.
#include "plugin_v1/Xdmr1TraysBins.h"

#include <array>
#include <cstring>
#include <string_view>

#include "platform/bytes.h"
#include "plugin_common/Fold.h"
#include "plugin_v1/Xdmr1Capabilities.h"
#include "plugin_v1/Xdmr1ModelRules.h"
#include "plugin_v1/Xdmr1Requests.h"
#include "plugin_v1/Xdmr1Session.h"

namespace {

constexpr int32_t kBadArgument = -50;
constexpr int32_t kOutOfMemory = -108;
constexpr uint32_t kClassDevice = 101;
constexpr uint32_t kClassJobs = 501;
constexpr uint32_t kClassPrinter = 601;
constexpr uint16_t kAttrComponents = 1050;
// This is only the starting size of the block; the request layer is given the handle itself, not a
// fixed buffer.
constexpr uint32_t kFirstReadBytes = 512;

// The trayBinAttributeMask bits of the attributes.
constexpr uint32_t kMask2085 = 1;
constexpr uint32_t kMask2150 = 2;
constexpr uint32_t kMask2086 = 4;
constexpr uint32_t kMask2152 = 8;
constexpr uint32_t kMask2088 = 16;
constexpr uint32_t kMask2153 = 32;
constexpr uint32_t kMask2154 = 64;
constexpr uint32_t kMask2216 = 128;

constexpr uint8_t kFirstPunchType = 7;
// These are rule numbers for xdmr1ModelRuleMatches, tried by xdmr1GetFinishing in this order.
constexpr uint8_t kRuleUnitCodesByComponent = 10;
constexpr uint8_t kRuleUnitCodes = 11;
constexpr uint8_t kRuleOptionSource = 12;
constexpr uint8_t kFinisherBins7 = 7;
constexpr uint8_t kFinisherBins3 = 3;
constexpr uint8_t kFinisherType7 = 11;
constexpr uint8_t kFinisherType3 = 12;

constexpr uint8_t kNamedSettingOperation = 1;
// A Pascal string: the leading 11 is the length of the text after it and must change with it.
constexpr std::array<uint8_t, 12> kNamedStack = {11, 'N', 'A', 'M', 'E', 'D', '-', 'S', 'T', 'A', 'C', 'K'};
constexpr std::string_view kStatic = "STATIC";
constexpr uint8_t kCharacteristicStatic = 1;
constexpr uint8_t kCharacteristicOther = 2;

// One attribute's answer in a handle of its own: the bytes the device gave.
class AttributeAnswer {
public:
    // The allocation can fail here without notice; Read then reports it as -108. The object owns
    // the handle, and copying is ruled out because two owners would dispose of it twice.
    AttributeAnswer() : handle_(HandleNewClear(kFirstReadBytes)) {}
    ~AttributeAnswer() {
        if (handle_) {
            HandleDispose(handle_);
        }
    }
    AttributeAnswer(const AttributeAnswer&) = delete;
    AttributeAnswer& operator=(const AttributeAnswer&) = delete;
    // Reads the attribute of the object: the request layer's status, -108 without a handle.
    int32_t Read(Xdmr1Session* session, uint32_t object, uint16_t id) {
        // Clearing the size first makes bytes() empty after a failed read instead of showing the
        // previous attribute's answer. The list readers use one object for several attributes, so
        // a span taken from bytes() must not be kept across a Read.
        size_ = 0;
        if (!handle_) {
            return kOutOfMemory;
        }
        uint32_t size = 0;
        const int32_t result = xdmr1GetAttributes(session, object, 1, &id, handle_, &size, nullptr);
        size_ = result == 0 ? size : 0;
        return result;
    }
    // The handle is dereferenced only when a read has delivered bytes, which also covers a handle
    // that was never allocated.
    std::span<const uint8_t> bytes() const { return {size_ ? *handle_ : nullptr, size_}; }

private:
    Handle handle_;
    uint32_t size_ = 0;
};

template <class Decode>
int32_t ReadAndDecode(Xdmr1Session* session, uint32_t object, uint16_t id, Decode&& decode) {
    // The answer is freed on return, so decode must copy out what it needs. It runs only when the
    // request gave 0, and its own result then becomes the function's.
    AttributeAnswer answer;
    const int32_t result = answer.Read(session, object, id);
    return result != 0 ? result : static_cast<int32_t>(decode(answer.bytes()));
}

// The rows of a list handle {u32 count, rows}.
template <class Row>
std::span<Row> RowsOf(Handle list, uint32_t count) {
    // The rows lie directly in the handle's block. The list must already be sized for count rows,
    // and the span is good only until the handle is resized, since the block may move.
    return {reinterpret_cast<Row*>(*list + kXdmr1RowListHead), count};
}

// Sizes the list handle for count rows and stores the count; -108 when it cannot grow.
template <class Row>
int32_t SizeList(Handle list, uint32_t count) {
    // The count comes from a single byte of the answer, at most 255 rows, so the total fits in 32
    // bits. Added space holds no defaults yet; the row decoders set them.
    if (HandleSetSize(list, static_cast<uint32_t>(kXdmr1RowListHead + size_t{count} * sizeof(Row))) != kMemNoError ||
        !*list) {
        return kOutOfMemory;
    }
    platform::StoreU32LE(*list, 0, count);
    return 0;
}

// Reads the row count of the attribute's answer and sizes the list for it.
template <class Row>
int32_t FirstRows(Xdmr1Session* session, uint16_t id, AttributeAnswer& answer, Handle list, uint32_t* rows) {
    *rows = 0;
    // With id 0 nothing is requested, yet the list is still sized, which leaves a well-formed list
    // of four bytes with count 0. Otherwise the answer stays with the caller, who decodes the rows
    // from the same bytes without a second request.
    int32_t result = 0;
    if (id != 0) {
        result = answer.Read(session, kClassPrinter, id);
        if (result == 0) {
            result = static_cast<int32_t>(xdmr1DecodeEntryCount(answer.bytes(), id, rows));
        }
    }
    if (result != 0) {
        *rows = 0;
        return result;
    }
    return SizeList<Row>(list, *rows);
}

// A row of a list into the caller's record, whose size field must hold the row's size.
template <class Row>
int32_t GetRow(Xdmr1Session* session, Handle list, uint32_t index, Row* row) {
    // The caller has to fill in row->size before the call, as it is compared here and not just
    // written.
    if (!session || !list || !*list || !row || row->size != sizeof(Row)) {
        return kBadArgument;
    }
    uint32_t held = 0;
    // The block must hold the four-byte head before the count in it can be read.
    if (HandleGetSizeChecked(list, &held) != kMemNoError || held < kXdmr1RowListHead) {
        return kBadArgument;
    }
    const uint32_t count = platform::LoadU32LE(*list, 0);
    // The stored count alone does not decide: the whole row must also lie within the block. Row 2,
    // for example, needs the head and three full rows. The sum is done in size_t so that a large
    // index does not wrap at 32 bits.
    if (index >= count || kXdmr1RowListHead + (size_t{index} + 1) * sizeof(Row) > held) {
        return kBadArgument;
    }
    std::memcpy(row, *list + kXdmr1RowListHead + size_t{index} * sizeof(Row), sizeof(Row));
    // The copy has just overwritten the caller's size field with the stored one. Setting it again
    // lets the same record be passed for the next index.
    row->size = sizeof(Row);
    return 0;
}


int32_t UnitCodeSource(Xdmr1Session* session, uint32_t* bits) {
    return ReadAndDecode(session, kClassPrinter, kXdmr1AttrUnitCodes,
                         [&](std::span<const uint8_t> bytes) { return xdmr1DecodeUnitCodes(bytes, bits); });
}

int32_t FinishingSource(Xdmr1Session* session, bool optionSource, uint32_t* bits) {
    return ReadAndDecode(session, kClassJobs, kXdmr1AttrFinishing, [&](std::span<const uint8_t> bytes) {
        return xdmr1DecodeFinishing(bytes, optionSource, bits);
    });
}

}  // namespace

int32_t xdmr1FetchTrayList(Xdmr1Session* session, Handle list, uint32_t* count) {
    if (!session || !list || !count) {
        return kBadArgument;
    }
    *count = 0;
    // The newer attribute wins when the device has both: a mask of 3 selects 2150. The chosen id
    // is also passed to the decoders, because the two attributes are decoded differently.
    const uint16_t rowsId = xdmr1HasTrayBinAttribute(session, kMask2150)   ? kXdmr1AttrTrays
                            : xdmr1HasTrayBinAttribute(session, kMask2085) ? kXdmr1AttrTraysOlder
                                                                           : uint16_t{0};
    AttributeAnswer answer;
    uint32_t rows = 0;
    int32_t result = FirstRows<Xdmr1TrayRow>(session, rowsId, answer, list, &rows);
    if (result != 0) {
        return result;
    }
    if (rows == 0) {
        return 0;  // no tray attribute, or none listed: nothing further is read
    }
    result = static_cast<int32_t>(xdmr1DecodeTrayRows(answer.bytes(), rowsId, RowsOf<Xdmr1TrayRow>(list, rows)));
    if (result == 0) {
        // This choice does not depend on which attribute gave the rows. The media are matched to
        // rows by tray number, so the rows have to be decoded first.
        const uint16_t mediaId = xdmr1HasTrayBinAttribute(session, kMask2152)   ? kXdmr1AttrTrayMedia
                                 : xdmr1HasTrayBinAttribute(session, kMask2086) ? kXdmr1AttrTrayCapacities
                                                                                : uint16_t{0};
        // The extended media come last, so their value stands in any column that both steps write.
        // An id of 0 marks an attribute the device lacks and is passed over, and a failure in the
        // first step keeps the second from being requested.
        for (const uint16_t id : {mediaId, xdmr1HasTrayBinAttribute(session, kMask2216) ? kXdmr1AttrTrayMediaEx
                                                                                        : uint16_t{0}}) {
            if (result == 0 && id != 0) {
                result = answer.Read(session, kClassPrinter, id);
                if (result == 0) {
                    result = static_cast<int32_t>(
                        xdmr1DecodeTrayMedia(answer.bytes(), id, RowsOf<Xdmr1TrayRow>(list, rows)));
                }
            }
        }
    }
    // *count is set only when every step has succeeded. After a later failure the list's head may
    // already hold a row count while *count is still 0, so callers must go by the result.
    if (result == 0) {
        *count = rows;
    }
    return result;
}

int32_t xdmr1FetchBinList(Xdmr1Session* session, Handle list, uint32_t* count) {
    if (!session || !list || !count) {
        return kBadArgument;
    }
    *count = 0;
    // As for the trays, the newer attribute is preferred: a mask of 48 has both bits and selects
    // 2153.
    const uint16_t rowsId = xdmr1HasTrayBinAttribute(session, kMask2153)   ? kXdmr1AttrBins
                            : xdmr1HasTrayBinAttribute(session, kMask2088) ? kXdmr1AttrBinsOlder
                                                                           : uint16_t{0};
    AttributeAnswer answer;
    uint32_t rows = 0;
    int32_t result = FirstRows<Xdmr1BinRow>(session, rowsId, answer, list, &rows);
    if (result != 0) {
        return result;
    }
    if (rows == 0) {
        return 0;
    }
    result = static_cast<int32_t>(xdmr1DecodeBinRows(answer.bytes(), rowsId, RowsOf<Xdmr1BinRow>(list, rows)));
    // Lingers are joined by bin number, which the rows only have once they are decoded. The answer
    // object is reused here, replacing the bytes the rows came from.
    if (result == 0 && xdmr1HasTrayBinAttribute(session, kMask2154)) {
        result = answer.Read(session, kClassPrinter, kXdmr1AttrBinLingers);
        if (result == 0) {
            result = static_cast<int32_t>(xdmr1DecodeBinLingers(answer.bytes(), RowsOf<Xdmr1BinRow>(list, rows)));
        }
    }
    if (result == 0) {
        *count = rows;
    }
    return result;
}

int32_t xdmr1GetTrayRow(Xdmr1Session* session, Handle list, uint32_t index, Xdmr1TrayRow* row) {
    return GetRow(session, list, index, row);
}

int32_t xdmr1GetBinRow(Xdmr1Session* session, Handle list, uint32_t index, Xdmr1BinRow* row) {
    return GetRow(session, list, index, row);
}

int32_t xdmr1GetBinCharacteristic(Xdmr1Session* session, uint8_t* characteristic) {
    if (!session || !characteristic) {
        return kBadArgument;
    }
    *characteristic = 0;
    uint8_t kind = 0;
    uint16_t value = 0;
    uint8_t text[kXdmr1FinisherNameMax + 1] = {};
    // The query also delivers a kind and a value, which are not used; only the text decides.
    const int32_t result =
        xdmr1QueryNamedSetting(session, kNamedSettingOperation, kNamedStack.data(), &kind, &value, text);
    if (result == 0) {
        *characteristic = xdmr1NameIs(text, kStatic) ? kCharacteristicStatic : kCharacteristicOther;
    }
    // A benign failure becomes 0, so a caller can tell it from a real answer only by the
    // characteristic still being 0.
    return plugin::IsBenignResult(result) ? 0 : result;
}

int32_t xdmr1GetFinishing(Xdmr1Session* session, uint32_t* bits) {
    if (!session || !bits) {
        return kBadArgument;
    }
    *bits = 0;
    const uint8_t* model = session->modelName;
    // The rules are tried in turn and the first match decides the source. The bits were cleared
    // above because the decoders only OR into them.
    if (xdmr1ModelRuleMatches(kRuleUnitCodesByComponent, model)) {
        bool unitCodes = false;
        const int32_t read = ReadAndDecode(session, kClassDevice, kAttrComponents, [&](std::span<const uint8_t> b) {
            return xdmr1DecodeUnitCodeChoice(b, &unitCodes);
        });
        // A failed read of the component list is not reported; it counts as no unit codes, and the
        // generic finishing source is used.
        return read == 0 && unitCodes ? UnitCodeSource(session, bits) : FinishingSource(session, false, bits);
    }
    if (xdmr1ModelRuleMatches(kRuleUnitCodes, model)) {
        return UnitCodeSource(session, bits);
    }
    if (xdmr1ModelRuleMatches(kRuleOptionSource, model)) {
        // Two sources add up here: option code 1 gives 32, and a flagged finishing entry adds 1,
        // for 33. If the first read fails the second is not made.
        const int32_t result = ReadAndDecode(session, kClassJobs, kXdmr1AttrOptionCodes,
                                             [&](std::span<const uint8_t> b) { return xdmr1DecodeOptionCodes(b, bits); });
        return result != 0 ? result : FinishingSource(session, true, bits);
    }
    return FinishingSource(session, false, bits);
}

int32_t xdmr1HasInserterUnit(Xdmr1Session* session, uint8_t* present) {
    if (!session || !present) {
        return kBadArgument;
    }
    *present = 0;
    // The status is returned as it is, unlike in xdmr1GetPunchType, which reads the same unit list
    // but folds benign results to 0.
    return ReadAndDecode(session, kClassPrinter, kXdmr1AttrUnits,
                         [&](std::span<const uint8_t> bytes) { return xdmr1DecodeInserter(bytes, present); });
}

int32_t xdmr1GetPunchType(Xdmr1Session* session, uint8_t* punchType, uint8_t* binCount) {
    // This comes before the argument check so that the default is delivered even when the call is
    // refused for another null argument.
    if (punchType) {
        *punchType = kFirstPunchType;
    }
    if (!session || !punchType || !binCount) {
        return kBadArgument;
    }
    // *binCount is an input as well and is not cleared here: with a unit of kind 10 listed, a
    // caller's 0 becomes 2 while a 7 stays 7. The caller must set it before the call.
    const int32_t result = ReadAndDecode(session, kClassPrinter, kXdmr1AttrUnits, [&](std::span<const uint8_t> b) {
        return xdmr1DecodePunchType(b, punchType, binCount);
    });
    return plugin::IsBenignResult(result) ? 0 : result;
}

int32_t xdmr1GetFinisherInfo(Xdmr1Session* session, uint8_t* pascalName, uint8_t* type, uint8_t* binCount) {
    if (!session || !pascalName || !type || !binCount) {
        return kBadArgument;
    }
    pascalName[0] = 0;
    *type = 0;
    *binCount = 0;
    const int32_t result = ReadAndDecode(session, kClassPrinter, kXdmr1AttrFinisher, [&](std::span<const uint8_t> b) {
        return xdmr1DecodeFinisher(b, pascalName, type, binCount);
    });
    // Running out of memory ends the call, while any other failure, a decoder's 9 included, goes
    // on to the bin list.
    if (result == 0 || result == kOutOfMemory) {
        return result;
    }
    uint8_t largest = 0;
    const int32_t fallBack = ReadAndDecode(session, kClassPrinter, kXdmr1AttrBinsOlder, [&](std::span<const uint8_t> b) {
        return xdmr1DecodeLargestBinNumber(b, &largest);
    });
    // A largest bin number of 7 gives count 7 and type 11, 3 gives count 3 and type 12, and 5
    // gives count 5 and type 0.
    if (fallBack == 0) {
        *binCount = largest;
        *type = largest == kFinisherBins7 ? kFinisherType7 : largest == kFinisherBins3 ? kFinisherType3 : 0;
    }
    // The second read's result replaces the first's, so a finisher read that failed is not
    // reported when the bins could be read.
    return fallBack;
}
