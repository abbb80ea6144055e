// The version-2 device getters over the request layer's attribute read and the status decoders.
#include "plugin_v2/Xdmr2DeviceGetters.h"

#include <cstring>

#include "platform/bytes.h"
#include "plist/MemHandle.h"
#include "plugin_common/CodeLists.h"
#include "plugin_common/Fold.h"
#include "plugin_v2/Xdmr2Capabilities.h"
#include "plugin_v2/Xdmr2ConfigDecoders.h"
#include "plugin_v2/Xdmr2EventSink.h"
#include "plugin_v2/Xdmr2Requests.h"
#include "plugin_v2/Xdmr2Session.h"
#include "plugin_v2/Xdmr2StatusDecoders.h"

namespace {

constexpr int32_t kBadArgument = -50;
constexpr int32_t kOutOfMemory = -108;
constexpr uint32_t kClassDevice = 101;
constexpr uint32_t kClassJobs = 501;
constexpr uint32_t kClassPrinter = 601;
constexpr uint16_t kAttrComponentModel = 1056;
constexpr uint16_t kAttrPrinterState = 282;
constexpr uint16_t kAttrPlex = 2058;
constexpr uint16_t kAttrSecured = 161;
constexpr uint16_t kAttrManagementLevel = 115;
constexpr uint16_t kAttrBindingPrint = 2185;
constexpr uint8_t kManagementLevelFull = 4;
constexpr uint8_t kManagementLevelLowest = 1;
constexpr uint8_t kManagementLevelHighestPartial = 3;

// The getter frame: the answer handle, the attribute read, the decoder over the bytes the read gave
// (an answer without entries is the attribute left out: 9), the handle disposed.
// handleSize 0 is the session's packet size.
template <class Decode>
int32_t ReadAttribute(Xdmr2Session* session, uint32_t object, uint16_t id, Decode&& decode, uint32_t handleSize = 0) {
    Handle handle = HandleNewClear(handleSize != 0 ? handleSize : xdmr2GetPacketSize(session->binding));
    if (!handle) {
        return kOutOfMemory;
    }
    uint32_t size = 0;
    uint32_t count = 0;
    int32_t result = xdmr2GetAttributes(session, object, 1, &id, handle, &size, &count);
    if (result == 0) {
        result = count == 0 || size == 0 ? kXdmr2NotRead : decode(static_cast<const uint8_t*>(*handle), size);
    }
    HandleDispose(handle);
    return result;
}

}  // namespace

int32_t xdmr2GetComponentModel(void* record, uint8_t* pascalModel) {
    if (!record || !pascalModel) {
        return kBadArgument;
    }
    pascalModel[0] = 0;
    auto* session = static_cast<Xdmr2Session*>(record);
    return ReadAttribute(session, kClassDevice, kAttrComponentModel, [&](const uint8_t* bytes, uint32_t size) {
        return xdmr2DecodeComponentModel(bytes, size, pascalModel);
    });
}

int32_t xdmr2GetPrinterState(Xdmr2Session* session, uint8_t* state, uint8_t* reason, uint8_t* online,
                             uint32_t* detailCode) {
    const Xdmr2PrinterState defaults;
    if (state) {
        *state = defaults.state;
    }
    if (reason) {
        *reason = defaults.reason;
    }
    if (online) {
        *online = defaults.online;
    }
    if (detailCode) {
        *detailCode = defaults.detailCode;
    }
    if (!session) {
        return kBadArgument;
    }
    return ReadAttribute(session, kClassPrinter, kAttrPrinterState, [&](const uint8_t* bytes, uint32_t size) {
        Xdmr2PrinterState read;
        const int32_t result = xdmr2DecodePrinterState(bytes, size, &read);
        if (result == 0) {
            if (state) {
                *state = read.state;
            }
            if (reason) {
                *reason = read.reason;
            }
            if (online) {
                *online = read.online;
            }
            if (detailCode) {
                *detailCode = read.detailCode;
            }
        }
        return result;
    });
}

int32_t xdmr2GetDetailCodeList(Xdmr2Session* session, Handle codes, uint32_t* count) {
    if (count) {
        *count = 0;
    }
    if (!session || !codes || !count) {
        return kBadArgument;
    }
    return ReadAttribute(session, kClassPrinter, kAttrPrinterState, [&](const uint8_t* bytes, uint32_t size) {
        Xdmr2PrinterState read;
        const int32_t result = xdmr2DecodePrinterState(bytes, size, &read);
        if (result != 0) {
            return result;
        }
        const uint32_t length = uint32_t{read.codeCount} * sizeof(uint32_t);
        if (HandleSetSize(codes, length) != kMemNoError || (length != 0 && !*codes)) {
            return kOutOfMemory;
        }
        if (length != 0) {
            std::memcpy(*codes, read.codes, length);
        }
        *count = read.codeCount;
        return 0;
    });
}

int32_t xdmr2GetPlexSupport(Xdmr2Session* session, uint8_t* first, uint8_t* second) {
    if (first) {
        *first = 0;
    }
    if (second) {
        *second = 0;
    }
    if (!session || !first || !second) {
        return kBadArgument;
    }
    return ReadAttribute(session, kClassJobs, kAttrPlex, [&](const uint8_t* bytes, uint32_t size) {
        return xdmr2DecodePlexSupport(bytes, size, first, second);
    });
}

int32_t xdmr2GetSecuredSupport(Xdmr2Session* session, uint8_t* value) {
    if (value) {
        *value = 0;
    }
    if (!session || !value) {
        return kBadArgument;
    }
    return ReadAttribute(session, kClassJobs, kAttrSecured, [&](const uint8_t* bytes, uint32_t size) {
        return xdmr2DecodeByteValue(bytes, size, kAttrSecured, value);
    });
}

int32_t xdmr2GetManagementLevelSupport(Xdmr2Session* session, uint8_t* value) {
    if (value) {
        *value = 0;
    }
    if (!session || !value) {
        return kBadArgument;
    }
    return ReadAttribute(session, kClassDevice, kAttrManagementLevel, [&](const uint8_t* bytes, uint32_t size) {
        uint8_t level = 0;
        const int32_t result = xdmr2DecodeByteValue(bytes, size, kAttrManagementLevel, &level);
        if (result == 0 && level == kManagementLevelFull) {
            *value = 1;
        } else if (result == 0 && level >= kManagementLevelLowest && level <= kManagementLevelHighestPartial) {
            *value = 0;
        }
        return result;
    });
}

int32_t xdmr2GetBindingPrintSupport(Xdmr2Session* session, uint8_t* first, uint8_t* second) {
    if (first) {
        *first = 0;
    }
    if (second) {
        *second = 0;
    }
    if (!session || !first || !second) {
        return kBadArgument;
    }
    return ReadAttribute(session, kClassJobs, kAttrBindingPrint, [&](const uint8_t* bytes, uint32_t size) {
        return xdmr2DecodeBindingPrintSupport(bytes, size, first, second);
    });
}

namespace {

constexpr uint16_t kAttrServices = 1002;
constexpr uint16_t kClassServices = 1002;
constexpr uint8_t kListKindContained = 23;
constexpr uint32_t kContainerFileBoxes = 4033;
constexpr int32_t kNoSuchService = 8;

}  // namespace

int32_t xdmr2SupportsFileBox(Xdmr2Session* session, uint8_t* supported) {
    if (supported) {
        *supported = 0;
    }
    if (!session || !supported) {
        return kBadArgument;
    }
    bool listed = false;
    int32_t result = ReadAttribute(session, kClassDevice, kAttrServices, [&](const uint8_t* bytes, uint32_t size) {
        if (size < 2 || platform::LoadU16LE(bytes, 0) != kAttrServices) {
            return kXdmr2NotRead;
        }
        listed = plugin::CodeListHas(bytes, size, plugin::CodeListForm::kFlagged, kClassServices);
        return 0;
    });
    if (result != 0) {
        return result;
    }
    if (!listed) {
        return kNoSuchService;
    }
    Handle handles = HandleNewClear(xdmr2GetPacketSize(session->binding));
    if (!handles) {
        return kOutOfMemory;
    }
    uint32_t size = 0;
    uint32_t count = 0;
    result = xdmr2ListObjects2Paged(session, kClassServices, kListKindContained, kContainerFileBoxes, 0, handles,
                                    &size, &count);
    HandleDispose(handles);
    if (result == 0 && count > 0) {
        *supported = 1;
    }
    return result;
}

namespace {

constexpr int32_t kMissingArgument = 15850;
constexpr int32_t kNoMemoryNewCodes = 15851;
constexpr uint32_t kClassFileBoxService = 2002;
constexpr uint16_t kAttrOptionUnits = 1016;
constexpr uint16_t kAttrLocale = 1008;
constexpr uint32_t kLocaleHandleBytes = 512;
constexpr uint16_t kAttrFunctionVersion = 1082;
constexpr uint16_t kAttrLanguages = 100;
constexpr uint16_t kAttrWasteInk = 2205;
constexpr uint16_t kAttrDeviceNumber = 1071;
constexpr uint16_t kAttrLogWritePointer = 11512;
constexpr uint32_t kClassFaxBoard = 503;
constexpr uint16_t kAttrFaxBoard = 76;
constexpr uint16_t kAttrComponents = 1050;
constexpr size_t kFunctionVersionBytes = 18;

// The benign protocol results become 0.
int32_t FoldBenign(int32_t result) { return plugin::IsBenignResult(result) ? 0 : result; }
// The getters of the newer key families answer 15851 where the others answer -108.
int32_t NewCodes(int32_t result) { return result == kOutOfMemory ? kNoMemoryNewCodes : result; }

}  // namespace

int32_t xdmr2GetOptionUnits(Xdmr2Session* session, Xdmr2OptionUnits* units) {
    if (units) {
        *units = Xdmr2OptionUnits{};
    }
    if (!session || !units) {
        return kBadArgument;
    }
    return FoldBenign(ReadAttribute(session, kClassDevice, kAttrOptionUnits, [&](const uint8_t* bytes, uint32_t size) {
        return xdmr2DecodeOptionUnits(bytes, size, units);
    }));
}

int32_t xdmr2GetLocale(Xdmr2Session* session, uint8_t* language, uint8_t* country, uint32_t* characterCode) {
    uint8_t languageRead[3] = {};
    uint8_t countryRead[3] = {};
    uint32_t codeRead = 0;
    if (language) {
        std::memset(language, 0, sizeof(languageRead));
    }
    if (country) {
        std::memset(country, 0, sizeof(countryRead));
    }
    if (characterCode) {
        *characterCode = 0;
    }
    if (!session) {
        return kBadArgument;
    }
    const int32_t result = ReadAttribute(
        session, kClassDevice, kAttrLocale,
        [&](const uint8_t* bytes, uint32_t size) {
            return xdmr2DecodeLocale(bytes, size, languageRead, countryRead, &codeRead);
        },
        kLocaleHandleBytes);
    if (result == 0) {
        if (language) {
            std::memcpy(language, languageRead, sizeof(languageRead));
        }
        if (country) {
            std::memcpy(country, countryRead, sizeof(countryRead));
        }
        if (characterCode) {
            *characterCode = codeRead;
        }
    }
    return result;
}

int32_t xdmr2GetFunctionVersion(Xdmr2Session* session, uint8_t* version) {
    if (version) {
        std::memset(version, 0, kFunctionVersionBytes);
    }
    if (!session || !version) {
        return kBadArgument;
    }
    if (!xdmr2HasStateAttribute(session, kXdmr2StateAttribute1082)) {
        return kXdmr2NotRead;
    }
    return ReadAttribute(session, kClassDevice, kAttrFunctionVersion, [&](const uint8_t* bytes, uint32_t size) {
        return xdmr2DecodeFunctionVersion(bytes, size, version);
    });
}

int32_t xdmr2GetBdlImageInfo(Xdmr2Session* session, uint32_t* languages, uint32_t* version) {
    if (languages) {
        *languages = 0;
    }
    if (version) {
        *version = 0;
    }
    if (!session || !languages) {
        return kBadArgument;
    }
    return ReadAttribute(session, kClassJobs, kAttrLanguages, [&](const uint8_t* bytes, uint32_t size) {
        return xdmr2DecodeBdlImage(bytes, size, languages, version);
    });
}

int32_t xdmr2GetWasteInkLinger(Xdmr2Session* session, uint8_t* value, uint32_t* present) {
    if (value) {
        *value = 0;
    }
    if (present) {
        *present = 0;
    }
    if (!session || !value || !present) {
        return kBadArgument;
    }
    return FoldBenign(ReadAttribute(session, kClassPrinter, kAttrWasteInk, [&](const uint8_t* bytes, uint32_t size) {
        return xdmr2DecodeWasteInk(bytes, size, value, present);
    }));
}

int32_t xdmr2GetDeviceNumber(Xdmr2Session* session, uint8_t* number) {
    if (number) {
        number[0] = 0;
    }
    if (!session || !number) {
        return kMissingArgument;
    }
    return NewCodes(ReadAttribute(session, kClassDevice, kAttrDeviceNumber, [&](const uint8_t* bytes, uint32_t size) {
        return xdmr2DecodePascal(bytes, size, kAttrDeviceNumber, number);
    }));
}

int32_t xdmr2GetFileBoxSize(Xdmr2Session* session, uint16_t attribute, uint32_t* amount, uint32_t* unit) {
    if (amount) {
        *amount = 0;
    }
    if (unit) {
        *unit = 0;
    }
    if (!session || !amount || !unit) {
        return kMissingArgument;
    }
    return NewCodes(ReadAttribute(session, kClassFileBoxService, attribute, [&](const uint8_t* bytes, uint32_t size) {
        uint8_t unitByte = 0;
        const int32_t result = xdmr2DecodeSizeAndUnit(bytes, size, attribute, amount, &unitByte);
        *unit = unitByte;
        return result;
    }));
}

int32_t xdmr2GetLogWritePointer(Xdmr2Session* session, uint32_t logObject, uint32_t* pointer) {
    if (pointer) {
        *pointer = 0;
    }
    if (!session || !pointer) {
        return kMissingArgument;
    }
    return NewCodes(ReadAttribute(session, logObject, kAttrLogWritePointer, [&](const uint8_t* bytes, uint32_t size) {
        return xdmr2DecodeU32(bytes, size, kAttrLogWritePointer, pointer);
    }));
}

int32_t xdmr2GetStringAttribute(Xdmr2Session* session, uint32_t object, uint16_t attribute, uint16_t* code,
                                uint8_t* text) {
    if (code) {
        *code = 0;
    }
    if (text) {
        text[0] = 0;
    }
    if (!session || !code || !text) {
        return kBadArgument;
    }
    return ReadAttribute(session, object, attribute, [&](const uint8_t* bytes, uint32_t size) {
        return xdmr2DecodeCodedText(bytes, size, attribute, code, text);
    });
}

int32_t xdmr2GetFaxBoard(Xdmr2Session* session, uint16_t* value) {
    if (value) {
        *value = 0;
    }
    if (!session || !value) {
        return kBadArgument;
    }
    return ReadAttribute(session, kClassFaxBoard, kAttrFaxBoard, [&](const uint8_t* bytes, uint32_t size) {
        return xdmr2DecodeU16(bytes, size, kAttrFaxBoard, value);
    });
}

int32_t xdmr2GetFirmVersion(Xdmr2Session* session, Xdmr2FirmVersion* firm) {
    if (firm) {
        *firm = Xdmr2FirmVersion{};
    }
    if (!session || !firm) {
        return kBadArgument;
    }
    return ReadAttribute(session, kClassDevice, kAttrComponents, [&](const uint8_t* bytes, uint32_t size) {
        return xdmr2DecodeFirmVersion(bytes, size, firm);
    });
}

namespace {

constexpr uint16_t kClassFaxLines = 603;
constexpr uint32_t kContainerFaxLines = 603;
constexpr uint16_t kAttrFaxLineType = 4036;
constexpr uint16_t kAttrFaxLineIdentifier = 4121;
constexpr int32_t kNoFaxLine = 8;

// A byte of a FAX line in the newer codes' frame.
int32_t FaxLineByte(Xdmr2Session* session, uint32_t line, uint16_t attribute, uint8_t* value) {
    if (!session || !value) {
        return kMissingArgument;
    }
    uint8_t read = 0;
    const int32_t result = NewCodes(ReadAttribute(session, line, attribute, [&](const uint8_t* bytes, uint32_t size) {
        return xdmr2DecodeByteValue(bytes, size, attribute, &read);
    }));
    if (result == 0) {
        *value = read;
    }
    return result;
}

}  // namespace

int32_t xdmr2ListFaxLines(Xdmr2Session* session, Handle lines, uint32_t* count) {
    if (count) {
        *count = 0;
    }
    if (!session || !lines || !count) {
        return kMissingArgument;
    }
    Handle work = HandleNewClear(xdmr2GetPacketSize(session->binding));
    if (!work) {
        return kNoMemoryNewCodes;
    }
    uint32_t size = 0;
    uint32_t listed = 0;
    int32_t result = xdmr2ListObjects2Paged(session, kClassFaxLines, kListKindContained, kContainerFaxLines, 0, work,
                                            &size, &listed);
    if (result == 0 && listed == 0) {
        result = kNoFaxLine;
    }
    if (result == 0) {
        const uint32_t length = listed * sizeof(uint32_t);
        if (HandleSetSize(lines, length) != kMemNoError || !*lines) {
            result = kNoMemoryNewCodes;
        } else {
            std::memcpy(*lines, *work, length);
            *count = listed;
        }
    }
    HandleDispose(work);
    return result;
}

int32_t xdmr2GetFaxLineType(Xdmr2Session* session, uint32_t line, uint8_t* type) {
    return FaxLineByte(session, line, kAttrFaxLineType, type);
}

int32_t xdmr2GetFaxLineIdentifier(Xdmr2Session* session, uint32_t line, uint8_t* identifier) {
    return FaxLineByte(session, line, kAttrFaxLineIdentifier, identifier);
}

int32_t xdmr2GetMarkerLinger(Xdmr2Session* session, Xdmr2MarkerLingers* lingers) {
    if (lingers) {
        *lingers = Xdmr2MarkerLingers{};
    }
    if (!session || !lingers) {
        return kBadArgument;
    }
    constexpr uint16_t kAttrMarkerLingers = 2157;
    return ReadAttribute(session, kClassPrinter, kAttrMarkerLingers, [&](const uint8_t* bytes, uint32_t size) {
        return xdmr2DecodeMarkerLingers(bytes, size, lingers);
    });
}

int32_t xdmr2GetMediumLibrary(Xdmr2Session* session, uint8_t** entries, uint32_t typeBits, uint32_t* count) {
    if (entries) {
        *entries = nullptr;
    }
    if (count) {
        *count = 0;
    }
    struct Library {
        uint32_t bit;
        uint16_t list;
        uint16_t companion;
    };
    constexpr Library kLibraries[] = {{1, 321, 324}, {2, 322, 325}, {4, 323, 326}};
    const Library* library = nullptr;
    for (const Library& candidate : kLibraries) {
        if ((typeBits & candidate.bit) != 0) {
            library = &candidate;
            break;
        }
    }
    if (!session || !entries || !count || !library) {
        return kBadArgument;
    }
    const auto ignore = [](const uint8_t*, uint32_t) { return 0; };
    int32_t result = ReadAttribute(session, kClassPrinter, library->companion, ignore);
    if (result != 0) {
        return result;
    }
    uint8_t* read = nullptr;
    uint32_t listed = 0;
    result = ReadAttribute(session, kClassPrinter, library->list, [&](const uint8_t* bytes, uint32_t size) {
        return xdmr2DecodeMediumLibrary(bytes, size, library->list, &read, &listed);
    });
    if (result == 0) {
        result = ReadAttribute(session, kClassPrinter, library->companion, ignore);
    }
    if (result != 0) {
        if (read) {
            MemFree(read);
        }
        return result;
    }
    *entries = read;
    *count = listed;
    return 0;
}
