// The version-1 device setters, the card-user check and the head-cleaning information: parameter blocks
// built through GlueSink, one request each, answers read through the bounded reader.
#include "plugin_v1/Xdmr1DeviceSetters.h"

#include <array>
#include <cstring>

#include "WrapXdmr/WrapNamespace.h"
#include "platform/bytes.h"
#include "plugin_common/Fold.h"
#include "plugin_common/ProtocolReads.h"
#include "plugin_v1/Xdmr1ConfigDecoders.h"
#include "plugin_v1/Xdmr1ControlRequests.h"
#include "plugin_v1/Xdmr1Requests.h"
#include "plugin_v1/Xdmr1StatusDecoders.h"

namespace {

constexpr int32_t kBadArgument = kXdmr1RequestBadArgument;
constexpr int32_t kProtocolBadArgument = 11;
constexpr size_t kBlockBytes = 512;
constexpr size_t kTextHeader = 3;       // {u16 code, u8 length}
constexpr size_t kCardIdZeros = 10;
constexpr uint8_t kMaxListed = 255;
constexpr uint8_t kPaperAmountSet = 1;

int32_t Folded(int32_t result) { return plugin::IsBenignResult(result) ? 0 : result; }

// A setter's result: the protocol's 11 as 15850, then folded.
int32_t SetterResult(int32_t result) { return result == kProtocolBadArgument ? kXdmr1SetRefused : Folded(result); }

// Runs a method with the parameter bytes written so far, its answer in answer (kBlockBytes); the
// request layer's result, *answerSize the answer's length.
int32_t RunMethod(Xdmr1Session* session, uint32_t object, uint16_t method, const GlueSink& params,
                  const uint8_t* paramBytes, uint8_t* answer, uint32_t* answerSize) {
    const uint16_t length = params.offset();
    *answerSize = kBlockBytes;
    return xdmr1ExecuteMethod(session, object, method, paramBytes, &length, answer, answerSize);
}

// A method whose answer is not read.
int32_t RunSetter(Xdmr1Session* session, uint32_t object, uint16_t method, const GlueSink& params,
                  const uint8_t* paramBytes) {
    std::array<uint8_t, kBlockBytes> answer{};
    uint32_t answerSize = 0;
    return RunMethod(session, object, method, params, paramBytes, answer.data(), &answerSize);
}

// {u8 n, n x u16}: the low half of each value.
int32_t WordListSetter(Xdmr1Session* session, uint32_t object, uint16_t method, uint32_t count,
                       const uint32_t* values) {
    if (!session || (!values && count != 0) || count > kMaxListed) {
        return kBadArgument;
    }
    std::array<uint8_t, kBlockBytes> params{};
    GlueSink sink = GlueSink::Into(params.data(), params.size());
    bool built = sink.Put(count, 1);
    for (uint32_t i = 0; built && i < count; ++i) {
        built = sink.Put(values[i] & 0xFFFFu, 2);
    }
    if (!built) {
        return kBadArgument;
    }
    return SetterResult(RunSetter(session, object, method, sink, params.data()));
}

}  // namespace

int32_t xdmr1SetStringAttribute(Xdmr1Session* session, uint32_t objectClass, uint16_t attribute, uint16_t code,
                                const uint8_t* pascalText) {
    if (!session || !pascalText) {
        return kBadArgument;
    }
    std::array<uint8_t, kTextHeader + 255> value{};
    GlueSink sink = GlueSink::Into(value.data(), value.size());
    GlueText(sink, code, pascalText + 1, pascalText[0]);
    return xdmr1SetAttribute(session, objectClass, attribute, value.data(), pascalText[0] + kTextHeader);
}

int32_t xdmr1SetCalibrationValues(Xdmr1Session* session, const int16_t* black, const uint16_t* cyan,
                                  const uint16_t* magenta, const uint16_t* yellow, const uint16_t* lightCyan,
                                  const uint16_t* lightMagenta) {
    if (!session) {
        return kBadArgument;
    }
    const uint16_t blackValue = black ? static_cast<uint16_t>(*black) : 0;
    const struct {
        uint8_t colour;
        const uint16_t* value;
    } colours[] = {
        {1, black ? &blackValue : nullptr}, {7, cyan}, {8, magenta}, {9, yellow}, {12, lightCyan}, {13, lightMagenta},
    };
    std::array<uint8_t, kBlockBytes> params{};
    GlueSink sink = GlueSink::Into(params.data(), params.size());
    sink.Put(0, 1);  // the count, written once the values are in
    uint8_t count = 0;
    for (const auto& colour : colours) {
        if (colour.value) {
            sink.Put(colour.colour, 1);
            sink.Put(*colour.value, 2);
            ++count;
        }
    }
    params[0] = count;
    return SetterResult(RunSetter(session, kXdmr1ClassPrinter, kXdmr1MethodCalibration, sink, params.data()));
}

int32_t xdmr1SetPrintAdjustment(Xdmr1Session* session, uint32_t count, const uint32_t* values) {
    return WordListSetter(session, kXdmr1ClassPrinter, kXdmr1MethodAdjustment, count, values);
}

int32_t xdmr1SetDetailMedia(Xdmr1Session* session, uint32_t count, const uint32_t* values) {
    return WordListSetter(session, kXdmr1ClassMedia, kXdmr1MethodDetailMedia, count, values);
}

int32_t xdmr1SetPaperAmount(Xdmr1Session* session, uint32_t a, uint16_t b, uint16_t c) {
    if (!session) {
        return kBadArgument;
    }
    std::array<uint8_t, 9> params{};
    GlueSink sink = GlueSink::Into(params.data(), params.size());
    sink.Put(a, 4);
    sink.Put(b, 2);
    sink.Put(c, 2);
    sink.Put(kPaperAmountSet, 1);
    return Folded(RunSetter(session, kXdmr1ClassPrinter, kXdmr1MethodPaperAmount, sink, params.data()));
}

int32_t xdmr1CheckUserId(Xdmr1Session* session, const uint8_t* pascalId, uint32_t* answer, uint8_t* done) {
    if (!session || !pascalId || !answer || !done) {
        return kBadArgument;
    }
    *answer = 0;
    *done = 0;
    // {10 zero bytes, u8 8, the id: padded on the left with "0", or its first 8 characters}.
    std::array<uint8_t, kCardIdZeros + 1 + kXdmr1CardIdLength> params{};
    params[kCardIdZeros] = kXdmr1CardIdLength;
    uint8_t* id = params.data() + kCardIdZeros + 1;
    const size_t length = pascalId[0] < kXdmr1CardIdLength ? pascalId[0] : kXdmr1CardIdLength;
    const size_t padding = kXdmr1CardIdLength - length;
    std::memset(id, '0', padding);
    std::memcpy(id + padding, pascalId + 1, length);
    std::array<uint8_t, kBlockBytes> reply{};
    uint32_t replySize = reply.size();
    const uint16_t paramLength = params.size();
    int32_t result = xdmr1ExecuteMethod(session, kXdmr1ClassDevice, kXdmr1MethodCardUser, params.data(), &paramLength,
                                        reply.data(), &replySize);
    if (result == 0) {
        result = static_cast<int32_t>(xdmr1DecodeCardUser({reply.data(), replySize}, answer));
        *done = result == 0 ? 1 : 0;
    }
    return Folded(result);
}

int32_t xdmr1GetHeadCleaningInfo(Xdmr1Session* session, Xdmr1HeadCleaningInfo* info) {
    if (!session || !info) {
        return kBadArgument;
    }
    *info = Xdmr1HeadCleaningInfo{};
    std::array<uint8_t, kBlockBytes> bytes{};
    uint32_t length = bytes.size();
    const uint16_t id = kXdmr1AttrHeadCleaning;
    const int32_t result = xdmr1ListAttributes(session, kXdmr1ClassPrinter, 1, &id, bytes.data(), &length, nullptr);
    if (result != 0) {
        return result;
    }
    return static_cast<int32_t>(xdmr1DecodeHeadCleaningInfo({bytes.data(), length}, info));
}
