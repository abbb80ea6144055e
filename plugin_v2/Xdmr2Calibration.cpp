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
#include "plugin_common/OwnHandle.h"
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

using plugin::OwnHandle;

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
    // The caller's handles are those of the rows: an object the device left out of its answer has no
    // row, and is not named to the writer as one (its handle block holds at least as many).
    const uint16_t rows = xdmr2CalibrationRowCount(list);
    for (uint16_t i = 0; i < rows; ++i) {
        platform::StoreU32LE(*handles, 4u * i, xdmr2LoadCalibrationRow(list, i).handle);
    }
    *count = rows;
    // The lite data of the rows of characteristic 2.
    std::vector<uint32_t> liteHandles;
    for (uint16_t i = 0; i < rows; ++i) {
        const Xdmr2CalibrationRow row = xdmr2LoadCalibrationRow(list, i);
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

int32_t xdmr2FetchCalibrationList(Xdmr2Session* session, Handle handles, uint16_t* count) {
    if (!session || !handles || !count) {
        return kBadArgument;
    }
    *count = 0;
    xdmr2FreeCalibrationList(session);
    OwnHandle answer(xdmr2GetPacketSize(session->binding));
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
    const size_t at = list ? xdmr2FindCalibrationRow(list, handle) : 0;
    if (!list || at >= xdmr2CalibrationRowCount(list)) {
        return kBadArgument;
    }
    const Xdmr2CalibrationRow row = xdmr2LoadCalibrationRow(list, at);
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
        uint32_t length = 0;
        HandleGetSizeChecked(source, &length);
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
