// The version-2 setters, the card user's ID check and the head-cleaning read.
#include "plugin_v2/Xdmr2DeviceSetters.h"

#include <cstring>

#include "platform/bytes.h"
#include "plist/MemHandle.h"
#include "plugin_common/ControlKeys.h"
#include "plugin_common/Fold.h"
#include "plugin_common/ProtocolReads.h"
#include "plugin_v2/Xdmr2ControlRequests.h"
#include "plugin_v2/Xdmr2EventSink.h"
#include "plugin_v2/Xdmr2Requests.h"
#include "plugin_v2/Xdmr2Session.h"

namespace {

constexpr int32_t kBadArgument = -50;
constexpr int32_t kOutOfMemory = -108;
constexpr int32_t kDeviceBadArgument = 11;
constexpr uint32_t kClassDevice = 101;
constexpr uint32_t kClassPrinter = 601;
constexpr uint32_t kClassInkJet = 72001;
constexpr uint16_t kMethodCalibration = 16388;
constexpr uint16_t kMethodAdjustment = 16389;
constexpr uint16_t kMethodDetailMedia = 16390;
constexpr uint16_t kMethodPreInfo = 16394;
constexpr uint16_t kMethodMediaListNumber = 16400;
constexpr uint16_t kMethodCardUser = 14849;
constexpr uint16_t kAttrHeadCleaning = 2132;
constexpr uint32_t kMaxByteCount = 255;
constexpr size_t kPreInfoBytes = 55;
constexpr size_t kCardIdLength = 8;
constexpr size_t kCardIdOffset = 10;  // after a u32 0 and six zero bytes
constexpr size_t kCardParamBytes = kCardIdOffset + 1 + kCardIdLength;
constexpr uint32_t kCardAnswerBytes = 512;

// The calibration colour codes in the order of the setter's arguments.
constexpr uint8_t kCalibrationCodes[kXdmr2CalibrationColours] = {1, 7, 8, 9, 12, 13};

// A setter's result: the device's 11 is a missing argument, its other benign results 0.
int32_t SetterResult(int32_t result) {
    if (result == kDeviceBadArgument) {
        return kXdmr2SetterMissingArgument;
    }
    return plugin::IsBenignResult(result) ? 0 : result;
}

int32_t SetMethod(Xdmr2Session* session, uint32_t object, uint16_t method, const uint8_t* params, size_t length) {
    const uint16_t paramLength = static_cast<uint16_t>(length);
    return SetterResult(xdmr2ExecuteMethod(session, object, method, params, &paramLength, nullptr, nullptr));
}

int32_t SetWords(Xdmr2Session* session, uint32_t object, uint16_t method, uint32_t count, const uint32_t* values) {
    if (!session || count > kMaxByteCount || (count != 0 && !values)) {
        return kBadArgument;
    }
    uint8_t params[1 + 2 * kMaxByteCount];
    params[0] = static_cast<uint8_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        platform::StoreU16LE(params, 1 + 2 * static_cast<size_t>(i), static_cast<uint16_t>(values[i] & 0xFFFF));
    }
    return SetMethod(session, object, method, params, 1 + 2 * static_cast<size_t>(count));
}

}  // namespace

int32_t xdmr2SetCalibrationValues(Xdmr2Session* session, const uint16_t* const values[kXdmr2CalibrationColours]) {
    if (!session || !values) {
        return kBadArgument;
    }
    uint8_t params[1 + 3 * kXdmr2CalibrationColours];
    uint8_t count = 0;
    for (size_t i = 0; i < kXdmr2CalibrationColours; ++i) {
        if (values[i]) {
            const size_t at = 1 + 3 * static_cast<size_t>(count);
            params[at] = kCalibrationCodes[i];
            platform::StoreU16LE(params, at + 1, *values[i]);
            ++count;
        }
    }
    if (count == 0) {
        return 0;
    }
    params[0] = count;
    return SetMethod(session, kClassPrinter, kMethodCalibration, params, 1 + 3 * static_cast<size_t>(count));
}

int32_t xdmr2SetPrintAdjustment(Xdmr2Session* session, uint32_t count, const uint32_t* values) {
    return SetWords(session, kClassPrinter, kMethodAdjustment, count, values);
}

int32_t xdmr2SetDetailMedia(Xdmr2Session* session, uint32_t count, const uint32_t* values) {
    return SetWords(session, kClassInkJet, kMethodDetailMedia, count, values);
}

int32_t xdmr2SetPreInfo(Xdmr2Session* session, uint32_t fieldCount, const uint32_t* fields) {
    if (!session) {
        return kBadArgument;
    }
    if (fieldCount != kXdmr2PreInfoFields) {
        return 0;
    }
    if (!fields) {
        return kBadArgument;
    }
    // Each field's offset and width in the block, in the record's order.
    struct Place {
        uint8_t offset;
        uint8_t width;
    };
    static constexpr Place kPlaces[kXdmr2PreInfoFields] = {{0, 4},  {4, 1},  {5, 1},  {6, 1},  {7, 2},  {9, 4},
                                                           {13, 4}, {17, 1}, {18, 1}, {19, 2}, {21, 1}, {22, 1}};
    uint8_t block[kPreInfoBytes] = {};
    for (uint32_t i = 0; i < kXdmr2PreInfoFields; ++i) {
        const Place& place = kPlaces[i];
        if (place.width == 4) {
            platform::StoreU32LE(block, place.offset, fields[i]);
        } else if (place.width == 2) {
            platform::StoreU16LE(block, place.offset, static_cast<uint16_t>(fields[i] & 0xFFFF));
        } else {
            block[place.offset] = static_cast<uint8_t>(fields[i] & 0xFF);
        }
    }
    return SetMethod(session, kClassInkJet, kMethodPreInfo, block, sizeof block);
}

int32_t xdmr2SetMediaListNumber(Xdmr2Session* session, uint8_t number) {
    if (!session) {
        return kBadArgument;
    }
    return SetMethod(session, kClassPrinter, kMethodMediaListNumber, &number, 1);
}

int32_t xdmr2SetNameAttribute(Xdmr2Session* session, uint32_t object, uint16_t attribute, uint16_t code,
                              const uint8_t* pascal, uint32_t extra) {
    if (!session || !pascal) {
        return kBadArgument;
    }
    // {u16 code, u8 length, the text}: a text attribute parameter.
    uint8_t value[2 + 256];
    platform::StoreU16LE(value, 0, code);
    std::memcpy(value + 2, pascal, 1u + pascal[0]);
    const int32_t result = xdmr2Set2(session, object, attribute, value, 3u + pascal[0], extra);
    return result == kDeviceBadArgument ? kXdmr2SetterMissingArgument : result;
}

int32_t xdmr2CheckUserId(Xdmr2Session* session, const uint8_t* pascalId, uint32_t* user, uint8_t* done) {
    if (user) {
        *user = 0;
    }
    if (done) {
        *done = 0;
    }
    if (!session || !pascalId || !user || !done || pascalId[0] > kCardIdLength) {
        return kBadArgument;
    }
    uint8_t params[kCardParamBytes] = {};
    params[kCardIdOffset] = static_cast<uint8_t>(kCardIdLength);
    const size_t padding = kCardIdLength - pascalId[0];
    std::memset(params + kCardIdOffset + 1, '0', padding);
    std::memcpy(params + kCardIdOffset + 1 + padding, pascalId + 1, pascalId[0]);
    uint8_t answer[kCardAnswerBytes] = {};
    uint32_t answerSize = sizeof answer;
    const uint16_t paramLength = static_cast<uint16_t>(sizeof params);
    int32_t result =
        xdmr2ExecuteMethod(session, kClassDevice, kMethodCardUser, params, &paramLength, answer, &answerSize);
    plugin::WipeSecret(params, sizeof params);
    if (result == 0) {
        if (answerSize < 4) {
            result = static_cast<int32_t>(plugin::kShortAnswer);
        } else {
            *user = platform::LoadU32LE(answer, 0);
            *done = 1;
        }
    }
    plugin::WipeSecret(answer, sizeof answer);
    return result;
}

int32_t xdmr2GetHeadCleaningInfo(Xdmr2Session* session, Xdmr2HeadCleaningInfo* info, uint8_t* codes, uint32_t room) {
    if (info) {
        *info = Xdmr2HeadCleaningInfo{};
    }
    if (!session || !info || (!codes && room != 0)) {
        return kBadArgument;
    }
    Handle handle = HandleNewClear(xdmr2GetPacketSize(session->binding));
    if (!handle) {
        return kOutOfMemory;
    }
    uint32_t size = 0;
    uint32_t count = 0;
    const uint16_t id = kAttrHeadCleaning;
    int32_t result = xdmr2GetAttributes(session, kClassPrinter, 1, &id, handle, &size, &count);
    if (result == 0 && (count == 0 || size == 0)) {
        result = static_cast<int32_t>(plugin::kShortAnswer);
    }
    if (result == 0) {
        result = xdmr2DecodeHeadCleaningInfo(*handle, size, info, codes, room);
    }
    HandleDispose(handle);
    return result;
}
