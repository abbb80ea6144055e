// The rows of the version-2 calibration list's block: the decoding of calibration objects' attributes
// into rows, and the block's own accessors. Device bytes are read through the bounded reader.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/bytes.h"
#include "plugin_common/PackedDate.h"
#include "plugin_common/ProtocolReads.h"
#include "plugin_v2/Xdmr2Calibration.h"

namespace {

using platform::ByteReader;

constexpr int32_t kBadArgument = -50;
constexpr int32_t kNoRoom = -108;
constexpr int32_t kShort = static_cast<int32_t>(plugin::kShortAnswer);
constexpr uint16_t kAttrCharacteristic = 178;
constexpr uint16_t kAttrDataSize = 11609;
constexpr uint16_t kAttrTimeStamp = 180;
constexpr uint16_t kAttrHalftone = 11613;
constexpr uint16_t kAttrHalftoneType = 11610;
constexpr uint16_t kAttrHalftoneFlags = 11611;
constexpr uint16_t kAttrHalftoneLite = 11614;
constexpr size_t kRowBytes = sizeof(Xdmr2CalibrationRow);
constexpr size_t kLiteFirst = kXdmr2YellowLite;

// The halftone data kinds in the row's order.
constexpr uint8_t kHalftoneKinds[] = {9, 8, 7, 1};

uint32_t SizeOf(Handle handle) {
    uint32_t size = 0;
    return handle && HandleGetSizeChecked(handle, &size) == kMemNoError ? size : 0;
}

uint16_t RowCount(Handle list) {
    return SizeOf(list) >= kXdmr2CalibrationRowsAt ? platform::LoadU16LE(*list, 0) : 0;
}

// The rows are copied in and out of the block by value: the block's bytes came from this plug-in, but
// are never taken as a struct in place.
Xdmr2CalibrationRow LoadRow(Handle list, size_t i) {
    Xdmr2CalibrationRow row;
    std::memcpy(&row, *list + kXdmr2CalibrationRowsAt + i * kRowBytes, kRowBytes);
    return row;
}
void StoreRow(Handle list, size_t i, const Xdmr2CalibrationRow& row) {
    std::memcpy(*list + kXdmr2CalibrationRowsAt + i * kRowBytes, &row, kRowBytes);
}

// The row of the handle, or the count when absent.
size_t FindRow(Handle list, uint32_t handle) {
    const size_t count = RowCount(list);
    for (size_t i = 0; i < count; ++i) {
        if (LoadRow(list, i).handle == handle) {
            return i;
        }
    }
    return count;
}

// Halftone blocks {u8 kind, u8 length, bytes} after a u8 count into the four handles from first on.
int32_t ReadHalftones(ByteReader& reader, Xdmr2CalibrationRow& row, size_t first) {
    const uint8_t blocks = reader.U8();
    for (uint8_t b = 0; b < blocks; ++b) {
        const uint8_t kind = reader.U8();
        const uint8_t length = reader.U8();
        const uint8_t* bytes = reader.Take(length);
        if (reader.Failed()) {
            return kShort;
        }
        const auto at = std::find(std::begin(kHalftoneKinds), std::end(kHalftoneKinds), kind);
        if (at == std::end(kHalftoneKinds)) {
            continue;
        }
        Handle data = HandleNewClear(length);
        if (!data) {
            return kNoRoom;
        }
        if (length != 0) {
            std::memcpy(*data, bytes, length);
        }
        Handle& field = row.halftones[first + static_cast<size_t>(at - std::begin(kHalftoneKinds))];
        if (field) {
            HandleDispose(field);
        }
        field = data;
    }
    return reader.Failed() ? kShort : 0;
}

// One attribute value into the row.
int32_t DecodeAttribute(uint16_t id, ByteReader& value, Xdmr2CalibrationRow& row) {
    switch (id) {
        case kAttrCharacteristic: row.characteristic = value.U8(); break;
        case kAttrDataSize: row.dataSize = value.U32(); break;
        case kAttrTimeStamp: plugin::ReadPackedDate(value, &row.timeStamp, false); break;
        case kAttrHalftoneType: {
            const uint8_t type = value.U8();
            if (!value.Failed() && type >= 1 && type <= 5) {
                row.halftoneType |= 0x10000u << (type - 1);
            }
            break;
        }
        case kAttrHalftoneFlags: row.halftoneType |= value.U8(); break;
        case kAttrHalftone: return ReadHalftones(value, row, 0);
        case kAttrHalftoneLite: return ReadHalftones(value, row, kLiteFirst);
        default: break;
    }
    return value.Failed() ? kShort : 0;
}

void DisposeHalftones(Xdmr2CalibrationRow& row) {
    for (Handle& data : row.halftones) {
        if (data) {
            HandleDispose(data);
            data = nullptr;
        }
    }
}

}  // namespace

uint16_t xdmr2CalibrationRowCount(Handle list) { return RowCount(list); }

Xdmr2CalibrationRow xdmr2LoadCalibrationRow(Handle list, size_t i) { return LoadRow(list, i); }

size_t xdmr2FindCalibrationRow(Handle list, uint32_t handle) { return FindRow(list, handle); }

void xdmr2DisposeCalibrationBlock(Handle list) {
    if (!list) {
        return;
    }
    const uint16_t rows = RowCount(list);
    for (uint16_t i = 0; i < rows; ++i) {
        Xdmr2CalibrationRow row = LoadRow(list, i);
        DisposeHalftones(row);
    }
    HandleDispose(list);
}

int32_t xdmr2DecodeCalibrationObjects(const uint8_t* answer, uint32_t size, uint32_t objectCount, Handle list,
                                      bool addRows) {
    if (!list || (!answer && objectCount != 0)) {
        return kBadArgument;
    }
    ByteReader reader(answer, size);
    for (uint32_t i = 0; i < objectCount; ++i) {
        const uint32_t handle = reader.U32();
        const uint16_t attributes = reader.U16();
        if (reader.Failed()) {
            return kShort;
        }
        Xdmr2CalibrationRow row{};
        size_t at = 0;
        if (addRows) {
            at = RowCount(list);
            const uint32_t bytes = static_cast<uint32_t>(kXdmr2CalibrationRowsAt + (at + 1) * kRowBytes);
            if (at == UINT16_MAX || HandleSetSize(list, bytes) != kMemNoError) {
                return kNoRoom;
            }
            row.handle = handle;
            StoreRow(list, at, row);
            platform::StoreU16LE(*list, 0, static_cast<uint16_t>(at + 1));
        } else {
            at = FindRow(list, handle);
        }
        const bool known = at < RowCount(list);
        if (known) {
            row = LoadRow(list, at);
        }
        int32_t status = 0;
        for (uint16_t a = 0; a < attributes && status == 0; ++a) {
            const uint16_t id = reader.U16();
            const uint16_t length = reader.U16();
            const uint8_t* value = reader.Take(length);
            if (reader.Failed()) {
                status = kShort;
                break;
            }
            if (known) {
                ByteReader bytes(value, length);
                status = DecodeAttribute(id, bytes, row);
            }
        }
        if (known) {
            StoreRow(list, at, row);  // its handles belong to the block, also after a failure
        }
        if (status != 0) {
            return status;
        }
    }
    return 0;
}

