// The version-1 device getters: one attribute read through the request layer into a 512-byte buffer,
// decoded by the status decoders, with the model rules of the model read and the printer state.
#include "plugin_v1/Xdmr1DeviceGetters.h"

#include <array>
#include <cstring>
#include <string_view>
#include <span>

#include "plugin_common/Fold.h"
#include "plugin_common/TicketKeys.h"
#include "plugin_v1/Xdmr1Capabilities.h"
#include "plugin_v1/Xdmr1ConfigDecoders.h"
#include "plugin_v1/Xdmr1ModelRules.h"
#include "plugin_v1/Xdmr1Requests.h"
#include "plugin_v1/Xdmr1Session.h"
#include "plugin_v1/Xdmr1StatusDecoders.h"

namespace {

constexpr int32_t kBadArgument = -50;
constexpr int32_t kOutOfMemory = -108;
constexpr size_t kReadBytes = 512;
constexpr uint8_t kRuleComponentSpace = 1;
constexpr uint8_t kRuleOnlineForced = 9;
constexpr uint8_t kManagementLevelFull = 4;

// One attribute's answer as the device gave it, in a buffer of the read's size.
class AttributeRead {
public:
    // Reads attribute id of object: the request layer's status (0 when it answered).
    int32_t Read(Xdmr1Session* session, uint32_t object, uint16_t id) {
        length_ = kReadBytes;
        const int32_t result = xdmr1ListAttributes(session, object, 1, &id, bytes_.data(), &length_, nullptr);
        if (result != 0) {
            length_ = 0;
        }
        return result;
    }
    // The answer's bytes: empty when the device left the attribute out.
    std::span<const uint8_t> bytes() const { return {bytes_.data(), length_}; }

private:
    std::array<uint8_t, kReadBytes> bytes_{};
    uint32_t length_ = 0;
};

// Reads the attribute and decodes it: the read's status, else the decoder's.
template <typename Decode>
int32_t ReadAndDecode(Xdmr1Session* session, uint32_t object, uint16_t id, Decode&& decode) {
    AttributeRead read;
    const int32_t result = read.Read(session, object, id);
    return result != 0 ? result : static_cast<int32_t>(decode(read.bytes()));
}

int32_t ReadPrinterModel(Xdmr1Session* session, uint8_t* model) {
    model[0] = 0;
    return ReadAndDecode(session, kXdmr1ClassPrinter, kXdmr1AttrPrinterModel,
                         [&](std::span<const uint8_t> bytes) { return xdmr1DecodePrinterModelName(bytes, model); });
}

// The two flags of a byte code list of class 501.
int32_t SheetSupport(Xdmr1Session* session, uint16_t id, uint8_t* first, uint8_t* second) {
    if (!session || !first || !second) {
        return kBadArgument;
    }
    *first = 0;
    *second = 0;
    return ReadAndDecode(session, kXdmr1ClassJobs, id, [&](std::span<const uint8_t> bytes) {
        return xdmr1DecodeSheetSupport(bytes, id, first, second);
    });
}

}  // namespace

int32_t xdmr1GetComponentModel(void* record, uint8_t* pascalModel) {
    if (!record || !pascalModel) {
        return kBadArgument;
    }
    auto* session = static_cast<Xdmr1Session*>(record);
    int32_t result =
        ReadAndDecode(session, kXdmr1ClassDevice, kXdmr1AttrModelName,
                      [&](std::span<const uint8_t> bytes) { return xdmr1DecodeModelName(bytes, pascalModel); });
    if (result == 0 && xdmr1ModelRuleMatches(kRuleComponentSpace, pascalModel)) {
        uint32_t spaces = 0;
        result = ReadAndDecode(session, kXdmr1ClassDevice, kXdmr1AttrComponents,
                               [&](std::span<const uint8_t> bytes) { return xdmr1DecodeKvrdSpaces(bytes, &spaces); });
        if (result == 0) {
            xdmr1AppendSpaces(pascalModel, spaces);
        }
    }
    if (result == kXdmr1NotRead) {
        result = ReadPrinterModel(session, pascalModel);
    }
    return result;
}

int32_t xdmr1GetPrinterState(Xdmr1Session* session, uint8_t* stateByte1, uint8_t* stateByte2, uint8_t* online,
                             uint32_t* stateWord1, uint32_t* statusCode, uint32_t* stateWord2, uint32_t* detailCode,
                             uint8_t* panelMessage, uint8_t* panelMessage2) {
    if (!session || !stateByte1 || !stateByte2 || !online || !stateWord1 || !statusCode || !stateWord2 || !detailCode ||
        !panelMessage || !panelMessage2) {
        return kBadArgument;
    }
    Xdmr1ComponentState state;
    int32_t result = 0;
    if (session->modelName[0] == 0) {
        result = xdmr1GetComponentModel(session, session->modelName);
    }
    if (result == 0 && xdmr1HasStateAttribute(session, kXdmr1StateAttribute219)) {
        const bool forceOnline = xdmr1ModelRuleMatches(kRuleOnlineForced, session->modelName);
        result = ReadAndDecode(
            session, kXdmr1ClassDevice, kXdmr1AttrComponentState,
            [&](std::span<const uint8_t> bytes) { return xdmr1DecodeComponentState(bytes, forceOnline, &state); });
        if (result == 0) {
            result =
                ReadAndDecode(session, kXdmr1ClassPrinter, kXdmr1AttrPanelState, [&](std::span<const uint8_t> bytes) {
                    return xdmr1DecodePanelState(bytes, Xdmr1PanelUse::kPanelTextsOnly, &state);
                });
        }
    } else if (result == 0) {
        result = ReadAndDecode(session, kXdmr1ClassPrinter, kXdmr1AttrPanelState, [&](std::span<const uint8_t> bytes) {
            return xdmr1DecodePanelState(bytes, Xdmr1PanelUse::kWhole, &state);
        });
    }
    *stateByte1 = state.stateByte1;
    *stateByte2 = state.stateByte2;
    *online = state.online;
    *stateWord1 = state.stateWord1;
    *statusCode = state.statusCode;
    *stateWord2 = state.stateWord2;
    *detailCode = state.detailCode;
    std::memcpy(panelMessage, state.panelMessage, sizeof(state.panelMessage));
    std::memcpy(panelMessage2, state.panelMessage2, sizeof(state.panelMessage2));
    return result;
}

int32_t xdmr1GetDetailCodeList(Xdmr1Session* session, Handle codes, uint32_t* count) {
    if (!session || !codes || !count) {
        return kBadArgument;
    }
    *count = 0;
    if (!xdmr1HasStateAttribute(session, kXdmr1StateAttribute219)) {
        return 0;
    }
    uint32_t values[kXdmr1DetailCodesMax] = {};
    uint16_t listed = 0;
    const int32_t result = ReadAndDecode(session, kXdmr1ClassDevice, kXdmr1AttrComponentState,
                                         [&](std::span<const uint8_t> bytes) {
                                             return xdmr1DecodeDetailCodeList(bytes, values, &listed);
                                         });
    if (result != 0) {
        return result;
    }
    const uint32_t size = uint32_t{listed} * sizeof(uint32_t);
    if (HandleSetSize(codes, size) != 0 || !*codes) {
        return kOutOfMemory;
    }
    std::memcpy(*codes, values, size);
    *count = listed;
    return 0;
}

int32_t xdmr1GetMonitorFunctions(Xdmr1Session* session, uint16_t* bits) {
    if (!session || !bits) {
        return kBadArgument;
    }
    uint16_t found = 0;
    if (xdmr1ProbeStoreJobListing(session) != 0) {
        found |= kXdmr1MonitorStore;
    }
    if (xdmr1CanInterruptJob(session)) {
        found |= kXdmr1MonitorInterrupt;
    }
    if (xdmr1CanPromoteJob(session)) {
        found |= kXdmr1MonitorPromote;
    }
    if (xdmr1CanPauseResumeJob(session)) {
        found |= kXdmr1MonitorPauseResume;
    }
    if (xdmr1CanSetJobAttributes(session)) {
        found |= kXdmr1MonitorSetAttributes;
    }
    uint8_t fileBoxes = 0;
    const int32_t result = xdmr1SupportsFileBox(session, &fileBoxes);
    if (result == 0 && fileBoxes) {
        found |= kXdmr1MonitorFileBox;
    }
    *bits = found;
    return result;
}

int32_t xdmr1GetPlexSupport(Xdmr1Session* session, uint8_t* first, uint8_t* second) {
    if (!session || !first || !second) {
        return kBadArgument;
    }
    *first = 0;
    *second = 0;
    return ReadAndDecode(session, kXdmr1ClassJobs, kXdmr1AttrPlex, [&](std::span<const uint8_t> bytes) {
        return xdmr1DecodePlexSupport(bytes, first, second);
    });
}

int32_t xdmr1GetSecuredSupport(Xdmr1Session* session, uint8_t* value) {
    if (!session || !value) {
        return kBadArgument;
    }
    *value = 0;
    return ReadAndDecode(session, kXdmr1ClassJobs, kXdmr1AttrSecured, [&](std::span<const uint8_t> bytes) {
        return xdmr1DecodeByteValue(bytes, kXdmr1AttrSecured, value);
    });
}

int32_t xdmr1GetManagementLevelSupport(Xdmr1Session* session, uint8_t* value) {
    if (!session || !value) {
        return kBadArgument;
    }
    *value = 0;
    uint8_t level = 0;
    const int32_t result = ReadAndDecode(session, kXdmr1ClassDevice, kXdmr1AttrManagementLevel,
                                         [&](std::span<const uint8_t> bytes) {
                                             return xdmr1DecodeByteValue(bytes, kXdmr1AttrManagementLevel, &level);
                                         });
    *value = result == 0 && level == kManagementLevelFull ? 1 : 0;
    return result;
}

int32_t xdmr1GetBindingPrintSupport(Xdmr1Session* session, uint8_t* first, uint8_t* second) {
    return SheetSupport(session, kXdmr1AttrBindingPrint, first, second);
}

int32_t xdmr1GetBinderSheetSupport(Xdmr1Session* session, uint8_t* first, uint8_t* second) {
    return SheetSupport(session, kXdmr1AttrBinderSheet, first, second);
}

int32_t xdmr1GetAdditionalSheetSupport(Xdmr1Session* session, uint8_t* first, uint8_t* second) {
    return SheetSupport(session, kXdmr1AttrAdditionalSheet, first, second);
}

namespace {

constexpr int32_t kNullArgument = 15850;
constexpr uint8_t kRuleFontProbes = 6;
constexpr uint32_t kMethodAnswerBytes = 512;
constexpr uint32_t kFaxLineBytes = 4;
constexpr int32_t kNoFaxLines = 8;
constexpr std::string_view kKvrd = "KVRD";
constexpr std::string_view kFontKaisho = "Kaisho-Medium";
constexpr std::string_view kFontBarcode = "BARcode39";
constexpr uint8_t kFontProbeOperation = 1;

// Benign protocol results as 0, every other result as it is.
int32_t Folded(int32_t result) { return plugin::IsBenignResult(result) ? 0 : result; }

// One method's answer in a block of its own, freed with the value.
class MethodRead {
public:
    MethodRead() : block_(HandleNewClear(kMethodAnswerBytes)) {}
    ~MethodRead() {
        if (block_) {
            HandleDispose(block_);
        }
    }
    MethodRead(const MethodRead&) = delete;
    MethodRead& operator=(const MethodRead&) = delete;

    // Runs the method (with the parameter bytes, or none for an empty span): the request's status, or
    // -108 when the block could not be had.
    int32_t Run(Xdmr1Session* session, uint32_t object, uint16_t method, std::span<const uint8_t> params,
                bool withParams) {
        if (!block_ || !*block_) {
            return kOutOfMemory;
        }
        length_ = kMethodAnswerBytes;
        const uint16_t paramLength = static_cast<uint16_t>(params.size());
        const int32_t result = xdmr1ExecuteMethod(session, object, method, params.data(),
                                                  withParams ? &paramLength : nullptr, *block_, &length_);
        if (result != 0) {
            length_ = 0;
        }
        return result;
    }
    std::span<const uint8_t> bytes() const { return {block_ && *block_ ? *block_ : nullptr, length_}; }

private:
    Handle block_;
    uint32_t length_ = 0;
};

// Runs the method and decodes its answer: the method's status, else the decoder's.
template <typename Decode>
int32_t RunAndDecode(Xdmr1Session* session, uint32_t object, uint16_t method, std::span<const uint8_t> params,
                     bool withParams, Decode&& decode) {
    MethodRead read;
    const int32_t result = read.Run(session, object, method, params, withParams);
    return result != 0 ? result : static_cast<int32_t>(decode(read.bytes()));
}

// Appends the text as a Pascal field to the parameter bytes.
void AppendPascal(std::array<uint8_t, kMethodAnswerBytes>& params, size_t& at, const uint8_t* pascal) {
    params[at++] = pascal[0];
    std::memcpy(params.data() + at, pascal + 1, pascal[0]);
    at += pascal[0];
}

void ToPascal(std::string_view text, uint8_t* pascal) {
    pascal[0] = static_cast<uint8_t>(text.size());
    std::memcpy(pascal + 1, text.data(), text.size());
}

// The font option named by the font probes of the font rule's models. Folded.
int32_t NameFontOption(Xdmr1Session* session, Xdmr1OptionUnits* units) {
    uint8_t font[kXdmr1OptionNameMax + 1] = {};
    ToPascal(kFontKaisho, font);
    uint8_t present = 0;
    int32_t result = xdmr1ProbeFont(session, font, &present);
    if (result != 0 || !present) {
        return result;
    }
    units->fontPresent = 1;
    ToPascal(kXdmr1FontVxKb, units->fontName);
    ToPascal(kFontBarcode, font);
    present = 0;
    result = xdmr1ProbeFont(session, font, &present);
    if (result == 0 && present) {
        ToPascal(kXdmr1FontDvxK7, units->fontName);
    }
    return result;
}

// A method answering {u8 n, n x u16} into values of capacity *count.
int32_t WordListMethod(Xdmr1Session* session, uint32_t object, uint16_t method, uint32_t* count, uint32_t* values) {
    if (!session || !count || (!values && *count != 0)) {
        return kBadArgument;
    }
    const uint32_t capacity = *count;
    *count = 0;
    static constexpr uint8_t kQuery[] = {0};
    uint32_t reported = 0;
    const int32_t result = RunAndDecode(session, object, method, kQuery, true, [&](std::span<const uint8_t> bytes) {
        return xdmr1DecodeWordList(bytes, capacity, values, &reported);
    });
    if (result == 0) {
        *count = reported;
    }
    return Folded(result);
}

}  // namespace

int32_t xdmr1ProbeFont(Xdmr1Session* session, const uint8_t* pascalFont, uint8_t* present) {
    if (!session || !pascalFont || !present) {
        return kBadArgument;
    }
    *present = 0;
    std::array<uint8_t, kMethodAnswerBytes> params{};
    size_t at = 0;
    params[at++] = kFontProbeOperation;
    params[at++] = 0;
    uint8_t kvrd[kXdmr1OptionNameMax + 1] = {};
    ToPascal(kKvrd, kvrd);
    AppendPascal(params, at, kvrd);
    AppendPascal(params, at, pascalFont);
    const int32_t result =
        RunAndDecode(session, kXdmr1ClassPrinter, kXdmr1MethodFontProbe, std::span<const uint8_t>(params.data(), at),
                     true, [&](std::span<const uint8_t> bytes) { return xdmr1DecodeFontProbe(bytes, present); });
    return Folded(result);
}

int32_t xdmr1GetOptionUnits(Xdmr1Session* session, Xdmr1OptionUnits* units) {
    if (!session || !units) {
        return kBadArgument;
    }
    *units = Xdmr1OptionUnits{};
    int32_t result =
        ReadAndDecode(session, kXdmr1ClassDevice, kXdmr1AttrOptionUnits,
                      [&](std::span<const uint8_t> bytes) { return xdmr1DecodeOptionUnits(bytes, units); });
    if (result == 0 && xdmr1ModelRuleMatches(kRuleFontProbes, session->modelName)) {
        result = NameFontOption(session, units);
    }
    return Folded(result);
}

int32_t xdmr1GetLocaleSupport(Xdmr1Session* session, uint8_t* pascalLocale) {
    if (!session || !pascalLocale) {
        return kBadArgument;
    }
    return ReadAndDecode(session, kXdmr1ClassDevice, kXdmr1AttrLocale,
                         [&](std::span<const uint8_t> bytes) { return xdmr1DecodeLocale(bytes, pascalLocale); });
}

int32_t xdmr1GetStringAttribute(Xdmr1Session* session, uint32_t objectClass, uint16_t attribute, uint16_t* code,
                                uint8_t* pascalText) {
    if (!session || !code || !pascalText) {
        return kBadArgument;
    }
    *code = 0;
    pascalText[0] = 0;
    return ReadAndDecode(session, objectClass, attribute, [&](std::span<const uint8_t> bytes) {
        return xdmr1DecodeCodedText(bytes, attribute, code, pascalText);
    });
}

int32_t xdmr1GetDeviceNumber(Xdmr1Session* session, uint8_t* pascalNumber) {
    if (!session || !pascalNumber) {
        return kNullArgument;
    }
    pascalNumber[0] = 0;
    return ReadAndDecode(session, kXdmr1ClassDevice, kXdmr1AttrDeviceNumber, [&](std::span<const uint8_t> bytes) {
        return xdmr1DecodeDeviceNumber(bytes, pascalNumber);
    });
}

int32_t xdmr1GetFaxBoardValue(Xdmr1Session* session, uint16_t* value) {
    if (!session || !value) {
        return kBadArgument;
    }
    *value = 0;
    return ReadAndDecode(session, kXdmr1ClassFaxBoard, kXdmr1AttrFaxBoard, [&](std::span<const uint8_t> bytes) {
        return xdmr1DecodeWordValue(bytes, kXdmr1AttrFaxBoard, value);
    });
}

int32_t xdmr1ListFaxLines(Xdmr1Session* session, Handle lines, uint32_t* count) {
    if (!session || !lines || !count) {
        return kNullArgument;
    }
    *count = 0;
    Handle listed = HandleNew(0);
    if (!listed) {
        return static_cast<int32_t>(plugin::kNoAnswerString);
    }
    uint32_t size = 0;
    uint32_t entries = 0;
    int32_t result = xdmr1ListObjects(session, kXdmr1ClassFaxLine, listed, &size, &entries);
    // Only whole handles are taken, and no more than the entries counted.
    const uint32_t held = size / kFaxLineBytes < entries ? size / kFaxLineBytes : entries;
    if (result == 0 && held == 0) {
        result = kNoFaxLines;
    }
    if (result == 0) {
        if (HandleSetSize(lines, held * kFaxLineBytes) != 0 || !*lines) {
            result = kOutOfMemory;
        } else {
            std::memcpy(*lines, *listed, held * kFaxLineBytes);
            *count = held;
        }
    }
    HandleDispose(listed);
    return result;
}

int32_t xdmr1GetFaxLineValue(Xdmr1Session* session, uint32_t line, uint16_t attribute, uint8_t* value) {
    if (!session) {
        return kNullArgument;
    }
    if (!value) {
        return kBadArgument;
    }
    *value = 0;
    return ReadAndDecode(session, line, attribute, [&](std::span<const uint8_t> bytes) {
        return xdmr1DecodeByteValue(bytes, attribute, value);
    });
}

int32_t xdmr1GetFirmVersion(Xdmr1Session* session, Xdmr1FirmVersion* firm) {
    if (!session || !firm) {
        return kBadArgument;
    }
    *firm = Xdmr1FirmVersion{};
    return ReadAndDecode(session, kXdmr1ClassDevice, kXdmr1AttrComponents,
                         [&](std::span<const uint8_t> bytes) { return xdmr1DecodeFirmVersion(bytes, firm); });
}

int32_t xdmr1GetMarkerLinger(Xdmr1Session* session, Xdmr1MarkerLevels* levels) {
    if (!session || !levels) {
        return kBadArgument;
    }
    *levels = Xdmr1MarkerLevels{};
    return Folded(
        ReadAndDecode(session, kXdmr1ClassPrinter, kXdmr1AttrMarkerLevels,
                      [&](std::span<const uint8_t> bytes) { return xdmr1DecodeMarkerLevels(bytes, levels); }));
}

int32_t xdmr1GetWasteInkLinger(Xdmr1Session* session, uint8_t* level, uint16_t* present) {
    if (!session || !level || !present) {
        return kBadArgument;
    }
    *level = 0;
    *present = 0;
    return Folded(ReadAndDecode(session, kXdmr1ClassPrinter, kXdmr1AttrWasteInk, [&](std::span<const uint8_t> bytes) {
        return xdmr1DecodeWasteInk(bytes, level, present);
    }));
}

int32_t xdmr1GetMarkerRanks(Xdmr1Session* session, Xdmr1ColourValues* ranks) {
    if (!session || !ranks) {
        return kBadArgument;
    }
    *ranks = Xdmr1ColourValues{};
    return Folded(RunAndDecode(session, kXdmr1ClassPrinter, kXdmr1MethodRanks, {}, false,
                               [&](std::span<const uint8_t> bytes) {
                                   return xdmr1DecodeColourValues(bytes, kXdmr1RankBits, ranks);
                               }));
}

int32_t xdmr1GetCalibrationValues(Xdmr1Session* session, Xdmr1ColourValues* values) {
    if (!session) {
        return kNullArgument;
    }
    if (!values) {
        return kBadArgument;
    }
    *values = Xdmr1ColourValues{};
    static constexpr uint8_t kQuery[] = {0};
    return Folded(RunAndDecode(session, kXdmr1ClassPrinter, kXdmr1MethodCalibration, kQuery, true,
                               [&](std::span<const uint8_t> bytes) {
                                   return xdmr1DecodeColourValues(bytes, kXdmr1CalibrationBits, values);
                               }));
}

int32_t xdmr1GetPrintAdjustment(Xdmr1Session* session, uint32_t* count, uint32_t* values) {
    return WordListMethod(session, kXdmr1ClassPrinter, kXdmr1MethodAdjustment, count, values);
}

int32_t xdmr1GetDetailMedia(Xdmr1Session* session, uint32_t* count, uint32_t* values) {
    return WordListMethod(session, kXdmr1ClassMedia, kXdmr1MethodDetailMedia, count, values);
}

int32_t xdmr1GetPaperAmount(Xdmr1Session* session, uint32_t* a, uint16_t* b, uint16_t* c, uint8_t* d) {
    if (!session || !a || !b || !c || !d) {
        return kBadArgument;
    }
    static constexpr uint8_t kQuery[9] = {};
    return Folded(
        RunAndDecode(session, kXdmr1ClassPrinter, kXdmr1MethodPaperAmount, kQuery, true,
                     [&](std::span<const uint8_t> bytes) { return xdmr1DecodePaperAmount(bytes, a, b, c, d); }));
}
