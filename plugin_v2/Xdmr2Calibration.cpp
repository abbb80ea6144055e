// The version-2 calibration list over the request layer: the settings' byte list, the listing of the
// calibration objects, one paged Get2 of their attributes and one of the lite data, decoded into a
// list block built aside and swapped into the session under its cache lock.
#include "plugin_v2/Xdmr2Calibration.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/bytes.h"
#include "plugin_common/CacheLock.h"
#include "plugin_common/Fold.h"
#include "plugin_common/PackedDate.h"
#include "plugin_common/ProtocolReads.h"
#include "plugin_v2/Xdmr2EventSink.h"
#include "plugin_v2/Xdmr2Requests.h"
#include "plugin_v2/Xdmr2Session.h"

namespace {

using platform::ByteReader;

constexpr int32_t kBadArgument = -50;
constexpr int32_t kNoRoom = -108;
constexpr int32_t kShort = static_cast<int32_t>(plugin::kShortAnswer);
constexpr uint16_t kClassCalibration = 1013;
constexpr uint8_t kListKindContained = 23;
constexpr uint32_t kContainerCalibration = 2013;
constexpr uint16_t kAttrKept = 129;
constexpr uint8_t kKeptByte = 1;
constexpr uint16_t kAttrCharacteristic = 178;
constexpr uint16_t kAttrDataSize = 11609;
constexpr uint16_t kAttrTimeStamp = 180;
constexpr uint16_t kAttrHalftone = 11613;
constexpr uint16_t kAttrHalftoneType = 11610;
constexpr uint16_t kAttrHalftoneFlags = 11611;
constexpr uint16_t kAttrHalftoneLite = 11614;
constexpr uint16_t kRowIds[] = {kAttrCharacteristic, kAttrDataSize, kAttrTimeStamp,
                                kAttrHalftone,       kAttrHalftoneType, kAttrHalftoneFlags};
constexpr uint16_t kLiteIds[] = {kAttrHalftoneLite};
constexpr uint8_t kCharacteristicLite = 2;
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

// A handle freed at scope end.
class OwnedHandle {
public:
    explicit OwnedHandle(uint32_t size) : handle_(HandleNewClear(size)) {}
    ~OwnedHandle() { HandleDispose(handle_); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    Handle handle_;
};

// Whether attribute 129 of class 2013 lists the byte 1: 0 and *kept, or the read's status.
int32_t ReadKept(Xdmr2Session* session, Handle answer, bool* kept) {
    uint32_t size = 0;
    uint32_t count = 0;
    uint16_t id = kAttrKept;
    const int32_t status = xdmr2GetAttributes(session, kContainerCalibration, 1, &id, answer, &size, &count);
    if (status != 0) {
        return status;
    }
    ByteReader reader(*answer, size);
    reader.U16();  // the id
    uint32_t bytes = 0;
    if (count == 0 || !plugin::ReadCount(reader, 1, 1, &bytes)) {
        return kShort;
    }
    const uint8_t* listed = reader.Take(bytes);
    *kept = bytes != 0 && std::find(listed, listed + bytes, kKeptByte) != listed + bytes;
    return 0;
}

// Replaces the session's list by the new one under the lock; the old one is disposed after.
void SwapIn(Xdmr2Session* session, Handle fresh) {
    Handle old = nullptr;
    {
        plugin::CacheGuard hold(session->cacheLock);
        old = session->calibrationList;
        session->calibrationList = fresh;
    }
    xdmr2DisposeCalibrationBlock(old);
}

// The fetch's reads into the list block built aside.
int32_t FetchInto(Xdmr2Session* session, Handle answer, Handle list, Handle handles, uint16_t* count) {
    bool kept = false;
    int32_t status = ReadKept(session, answer, &kept);
    if (status != 0 || !kept) {
        return status;
    }
    uint32_t size = 0;
    uint32_t listed = 0;
    status = xdmr2ListObjects2Paged(session, kClassCalibration, kListKindContained, kContainerCalibration, 0, handles,
                                    &size, &listed);
    if (status != 0) {
        return status;
    }
    *count = static_cast<uint16_t>(listed);
    if (listed == 0) {
        return 0;
    }
    uint32_t answered = 0;
    status = xdmr2Get2Paged(session, static_cast<uint16_t>(listed), reinterpret_cast<const uint32_t*>(*handles),
                            static_cast<uint16_t>(std::size(kRowIds)), kRowIds, answer, &size, &answered);
    if (status == 0) {
        status = xdmr2DecodeCalibrationObjects(*answer, size, answered, list, true);
    }
    if (status != 0) {
        return status;
    }
    // The lite data of the rows of characteristic 2.
    std::vector<uint32_t> liteHandles;
    for (uint16_t i = 0; i < RowCount(list); ++i) {
        const Xdmr2CalibrationRow row = LoadRow(list, i);
        if (row.characteristic == kCharacteristicLite) {
            liteHandles.push_back(row.handle);
        }
    }
    if (liteHandles.empty()) {
        return 0;
    }
    const auto liteCount = static_cast<uint16_t>(liteHandles.size());
    status = xdmr2Get2Paged(session, liteCount, liteHandles.data(), 1, kLiteIds, answer, &size, &answered);
    if (status != 0) {
        return plugin::IsBenignResult(status) ? 0 : status;
    }
    return xdmr2DecodeCalibrationObjects(*answer, size, answered, list, false);
}

}  // namespace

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

int32_t xdmr2FetchCalibrationList(Xdmr2Session* session, Handle handles, uint16_t* count) {
    if (!session || !handles || !count) {
        return kBadArgument;
    }
    *count = 0;
    xdmr2FreeCalibrationList(session);
    OwnedHandle answer(xdmr2GetPacketSize(session->binding));
    Handle list = HandleNewClear(kXdmr2CalibrationRowsAt + kRowBytes);
    if (!answer || !list) {
        xdmr2DisposeCalibrationBlock(list);
        return kNoRoom;
    }
    // The block holds the header and one zero row until rows come; the count is 0. A fetch that fails
    // leaves no list, so no row of a half-read answer is ever answered.
    const int32_t status = FetchInto(session, answer.get(), list, handles, count);
    if (status != 0) {
        *count = 0;
        xdmr2DisposeCalibrationBlock(list);
        list = nullptr;
    }
    SwapIn(session, list);
    return status;
}

int32_t xdmr2GetCalibrationEntry(Xdmr2Session* session, uint32_t handle, uint32_t* dataSize,
                                 platform::LocalTime* timeStamp, uint8_t* characteristic, uint32_t* halftoneType,
                                 const Handle (&halftones)[kXdmr2HalftoneCount]) {
    if (!session) {
        return kBadArgument;
    }
    plugin::CacheGuard hold(session->cacheLock);
    Handle list = session->calibrationList;
    const size_t at = list ? FindRow(list, handle) : 0;
    if (!list || at >= RowCount(list)) {
        return kBadArgument;
    }
    const Xdmr2CalibrationRow row = LoadRow(list, at);
    if (dataSize) {
        *dataSize = row.dataSize;
    }
    if (timeStamp) {
        *timeStamp = row.timeStamp;
    }
    if (characteristic) {
        *characteristic = row.characteristic;
    }
    if (halftoneType) {
        *halftoneType = row.halftoneType;
    }
    for (size_t i = 0; i < kXdmr2HalftoneCount; ++i) {
        Handle source = row.halftones[i];
        Handle into = halftones[i];
        if (!source || !into) {
            continue;
        }
        const uint32_t length = SizeOf(source);
        if (HandleSetSize(into, length) != kMemNoError) {
            return kNoRoom;
        }
        if (length != 0) {
            std::memcpy(*into, *source, length);
        }
    }
    return 0;
}

int32_t xdmr2FreeCalibrationList(Xdmr2Session* session) {
    if (!session) {
        return kBadArgument;
    }
    SwapIn(session, nullptr);
    return 0;
}
