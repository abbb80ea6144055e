// The version-2 configuration and identity handlers over the getters, the capability masks' monitor
// functions and the shared answer writers.
#include "plugin_v2/Xdmr2ConfigKeys.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>

#include "plist/MemHandle.h"
#include "plugin_common/TicketKeys.h"
#include "plugin_v2/Xdmr2Capabilities.h"
#include "plugin_v2/Xdmr2ConfigDecoders.h"
#include "plugin_v2/Xdmr2DeviceGetters.h"
#include "plugin_v2/Xdmr2Entry.h"
#include "plugin_v2/Xdmr2Session.h"
#include "plugin_v2/Xdmr2Writes.h"

namespace {

using plugin::KeyType;

constexpr intptr_t kBadArgument = -50;
// The null-argument result of the locale, waste-ink, device-number, file-box and log-pointer
// handlers; the others return kBadArgument. Neither goes through xdmr2NormalizeResult.
constexpr intptr_t kMissingArgument = 15850;
constexpr intptr_t kNoMemory = 15851;
constexpr intptr_t kOutOfMemory = -108;

constexpr uint32_t kClassDevice = 101;
constexpr uint16_t kAttrFileBoxRemain = 10650;
constexpr uint16_t kAttrFileBoxMax = 10649;
constexpr uint32_t kJobLog = 500001;
constexpr uint32_t kServiceLog = 500002;
// This and the next are bits of the language mask as xdmr2DecodeBdlImage builds it: 8 for code
// 137, 4 for code 131.
constexpr uint32_t kLanguageVersioned = 8;
constexpr uint32_t kLanguageOther = 4;
constexpr size_t kFunctionVersionBytes = 18;
// Offset of the two-byte number that follows the first 16 of the 18 bytes.
constexpr size_t kFunctionVersionValue = 16;
// A Pascal string: the leading 0x0D is the length, 13, of the characters after it, so it can be
// compared byte for byte with the session's modelName.
constexpr uint8_t kFaxBoardModel[] = "\x0DWv318 KVRD-D2";

using plugin::HoldsKey;

// The last key of a handler: present, or the error that ends the handler in *error (0 when absent).
bool HoldsLast(ObjHeader* request, const char* key, KeyType type, intptr_t* error) {
    // ProbeKey tells three cases apart: 0 for present, kKeyAbsent, and a reading error. HoldsKey
    // gives the handlers just a bool, so an error on an earlier key cannot end them; the probe of
    // the last key can.
    const intptr_t status = plugin::ProbeKey(request, key, type);
    *error = status == plugin::kKeyAbsent ? 0 : status;
    return status == 0;
}

// A handler of one key: present → the answer, folded; the key's reading error, folded.
template <class Answer>
intptr_t OneKey(ObjHeader* request, const char* key, KeyType type, Answer&& answerKey) {
    // answerKey runs only when the key is present, so the device is not asked for something the
    // request lacks. Its result takes the place of the 0 and is folded the same way as the status
    // of an absent or unreadable key.
    intptr_t result = plugin::ProbeKey(request, key, type);
    if (result == 0) {
        result = answerKey();
    }
    return xdmr2NormalizeResult(result);
}

}  // namespace

// Probes the eight keys, asks the device once through xdmr2GetOptionUnits, then writes the
// requested keys from that one answer. With no key present it returns 0 without asking.
intptr_t xdmr2AnswerOptionUnits(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    if (!session || !request || !answer) {
        return kBadArgument;
    }
    struct Key {
        const char* name;
        KeyType type;
    };
    constexpr Key kKeys[] = {
        {"Quellan.HDExist", KeyType::kTriState},   {"Quellan.HDState", KeyType::kSInt32},
        {"Quellan.MemoryExist", KeyType::kTriState}, {"Quellan.MemorySize", KeyType::kSInt32},
        {"Quellan.FontExist", KeyType::kTriState}, {"Quellan.FontName", KeyType::kText},
        {"Quellan.CardUnitExist", KeyType::kTriState}, {"Quellan.CardUnitName", KeyType::kText},
    };
    // The last key is split off because it is probed through HoldsLast. A key inserted before the
    // end renumbers the indices used in the writes below.
    constexpr size_t kLast = sizeof(kKeys) / sizeof(kKeys[0]) - 1;
    bool present[kLast + 1] = {};
    bool any = false;
    for (size_t i = 0; i < kLast; ++i) {
        present[i] = HoldsKey(request, kKeys[i].name, kKeys[i].type);
        any |= present[i];
    }
    intptr_t error = 0;
    present[kLast] = HoldsLast(request, kKeys[kLast].name, kKeys[kLast].type, &error);
    any |= present[kLast];
    // An unreadable last key ends the handler before the device is asked, even when earlier keys
    // are present.
    if (error != 0) {
        return xdmr2NormalizeResult(error);
    }
    if (!any) {
        return 0;
    }
    Xdmr2OptionUnits units;
    const intptr_t read = xdmr2GetOptionUnits(session, &units);
    if (read != 0) {
        return xdmr2NormalizeResult(read);
    }
    // The statuses are collected instead of tested one by one, so a failed write does not keep the
    // later keys from being written. xdmr2AnswerLocale does the opposite and stops at the first
    // failure.
    Xdmr2Writes writes;
    // This helper and the two after it take an index into kKeys and do nothing for a key that was
    // not requested.
    const auto flag = [&](size_t i, uint8_t value) {
        if (present[i]) {
            writes += plugin::WriteTriStateByte(answer, kKeys[i].name, value);
        }
    };
    const auto number = [&](size_t i, uint32_t value) {
        if (present[i]) {
            writes += plugin::WriteSInt32(answer, kKeys[i].name, static_cast<int32_t>(value));
        }
    };
    const auto name = [&](size_t i, const uint8_t* value) {
        if (present[i]) {
            // Unit names are passed with kUnknown for the empty case, where the locale, identity
            // and device-number texts use kAsIs.
            writes += plugin::WritePascalText(answer, kKeys[i].name, value, plugin::EmptyText::kUnknown);
        }
    };
    // The numbers are positions in kKeys, and the helper chosen has to match the KeyType listed
    // there: flag for kTriState, number for kSInt32, name for kText.
    flag(0, units.hardDiskPresent);
    number(1, units.hardDiskState);
    flag(2, units.memoryPresent);
    number(3, units.memorySize);
    flag(4, units.fontPresent);
    name(5, units.fontName);
    flag(6, units.cardUnitPresent);
    name(7, units.cardUnitName);
    return xdmr2NormalizeResult(writes.result());
}

intptr_t xdmr2AnswerLocale(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    if (!session || !request || !answer) {
        return kMissingArgument;
    }
    constexpr char kLanguage[] = "Quellan.LocaleSupport";
    constexpr char kCountry[] = "Quellan.CountryCode";
    constexpr char kCharacter[] = "Quellan.CharacterCode";
    const bool language = HoldsKey(request, kLanguage, KeyType::kText);
    const bool country = HoldsKey(request, kCountry, KeyType::kText);
    intptr_t error = 0;
    const bool character = HoldsLast(request, kCharacter, KeyType::kSInt32, &error);
    if (error != 0) {
        return xdmr2NormalizeResult(error);
    }
    if (!language && !country && !character) {
        return 0;
    }
    // Room for a length byte and two characters, the form xdmr2DecodeLocale produces.
    uint8_t languageCode[3] = {};
    uint8_t countryCode[3] = {};
    uint32_t characterCode = 0;
    intptr_t result = xdmr2GetLocale(session, languageCode, countryCode, &characterCode);
    // All three keys are answered once any is asked; the first failed write ends the answer.
    if (result == 0) {
        result = plugin::WritePascalText(answer, kLanguage, languageCode, plugin::EmptyText::kAsIs);
    }
    if (result == 0) {
        result = plugin::WritePascalText(answer, kCountry, countryCode, plugin::EmptyText::kAsIs);
    }
    if (result == 0) {
        result = plugin::WriteSInt32(answer, kCharacter, static_cast<int32_t>(characterCode));
    }
    return xdmr2NormalizeResult(result);
}

intptr_t xdmr2AnswerFunctionVersion(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    if (!session || !request || !answer) {
        return kBadArgument;
    }
    constexpr char kKey[] = "Quellan.FunctionVersion";
    return OneKey(request, kKey, KeyType::kSInt32, [&]() -> intptr_t {
        uint8_t version[kFunctionVersionBytes] = {};
        const intptr_t read = xdmr2GetFunctionVersion(session, version);
        if (read != 0) {
            return read;
        }
        // Put together low byte first, so the result does not depend on the machine's byte order:
        // 0x34 at offset 16 and 0x12 at 17 give 0x1234 (4660).
        const uint16_t value =
            static_cast<uint16_t>(version[kFunctionVersionValue] | (version[kFunctionVersionValue + 1] << 8));
        return plugin::WriteSInt32(answer, kKey, value);
    });
}

namespace {

// The libraries one handler reads, freed with it.
struct LibraryList {
    uint8_t* entries = nullptr;
    uint32_t count = 0;
    // A list that was not filled keeps entries null and frees nothing. A copy would free the same
    // block a second time, so lists are handed on by reference.
    ~LibraryList() {
        if (entries) {
            MemFree(entries);
        }
    }
};

// The library's entries with both an id and a brand-name code, as dictionaries of the key.
intptr_t WriteLibrary(ObjHeader* answer, const char* key, const LibraryList& library) {
    constexpr uint32_t kValuesPerEntry = 4;
    // Sized for the case that no entry is dropped, with four values for each. The nothrow form
    // turns a failed allocation into -108 instead of an exception.
    std::unique_ptr<plugin::DictValue[]> values(new (std::nothrow) plugin::DictValue[library.count * kValuesPerEntry]);
    if (!values) {
        return kOutOfMemory;
    }
    uint32_t kept = 0;
    for (uint32_t i = 0; i < library.count; ++i) {
        const uint8_t* entry = library.entries + static_cast<size_t>(i) * kXdmr2MediumLibraryEntryBytes;
        uint32_t id = 0;
        uint16_t code = 0;
        // memcpy takes the numbers out of the raw bytes without relying on alignment; the decoder
        // has already stored them in host order.
        std::memcpy(&id, entry + kXdmr2LibraryIdAt, sizeof id);
        std::memcpy(&code, entry + kXdmr2BrandCodeAt, sizeof code);
        if (id == 0 || code == 0) {
            continue;
        }
        // kept advances just for accepted entries, so the array has no gaps: when entries 0 and 2
        // are accepted, the second one starts at value 4, not 8.
        plugin::DictValue* value = values.get() + static_cast<size_t>(kept++) * kValuesPerEntry;
        value[0].key = "LibraryID";
        value[0].number = static_cast<int32_t>(id);
        value[1].key = "BrandNameCode";
        value[1].number = code;
        value[2].key = "BrandNameString";
        value[2].kind = plugin::DictValue::Kind::kData;
        // Points into the library's block instead of copying, so the LibraryList must stay alive
        // until WriteDictArray has returned.
        value[2].bytes = entry + kXdmr2BrandNameAt;
        // The length byte is counted in: the name "Abc" goes out as 4 bytes, a 3 and the
        // characters. The engine parameters below go out without their length byte.
        value[2].length = static_cast<uint32_t>(entry[kXdmr2BrandNameAt]) + 1;
        value[3].key = "EngineParameter";
        value[3].kind = plugin::DictValue::Kind::kData;
        value[3].bytes = entry + kXdmr2EngineBytesAt;
        value[3].length = entry[kXdmr2EngineLengthAt];
    }
    return plugin::WriteDictArray(answer, key, values.get(), kValuesPerEntry, kept);
}

}  // namespace

// Reads the requested libraries first and writes afterwards, so a failed read leaves the answer
// without a partial set of lists. Statuses are returned as they come, not passed through
// xdmr2NormalizeResult.
intptr_t xdmr2AnswerMediumLibrary(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    if (!session || !request || !answer) {
        return kBadArgument;
    }
    constexpr const char* kKeys[] = {"Quellan.MediumLibraryType1", "Quellan.MediumLibraryType2",
                                     "Quellan.MediumLibraryType3"};
    constexpr size_t kLast = 2;
    bool present[kLast + 1] = {};
    for (size_t i = 0; i < kLast; ++i) {
        present[i] = HoldsKey(request, kKeys[i], KeyType::kArray);
    }
    intptr_t error = 0;
    present[kLast] = HoldsLast(request, kKeys[kLast], KeyType::kArray, &error);
    if (error != 0) {
        return error;
    }
    // The destructors free the blocks on the early returns below as well.
    LibraryList libraries[kLast + 1];
    for (size_t i = 0; i <= kLast; ++i) {
        if (!present[i]) {
            continue;
        }
        // The library type is passed as a single bit: 1, 2 and 4 for Type1, Type2 and Type3.
        const int32_t read = xdmr2GetMediumLibrary(session, &libraries[i].entries, 1u << i, &libraries[i].count);
        if (read != 0) {
            return read;
        }
    }
    for (size_t i = 0; i <= kLast; ++i) {
        // Covers a key that was not requested as well as a library without entries; neither puts a
        // key into the answer.
        if (libraries[i].count == 0) {
            continue;
        }
        const intptr_t written = WriteLibrary(answer, kKeys[i], libraries[i]);
        if (written != 0) {
            return written;
        }
    }
    return 0;
}

intptr_t xdmr2AnswerFuncForMonitor(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    if (!session || !request || !answer) {
        return kBadArgument;
    }
    constexpr char kKey[] = "Quellan.FuncForMonitor";
    return OneKey(request, kKey, KeyType::kArray, [&]() -> intptr_t {
        uint32_t functions = 0;
        const intptr_t read = xdmr2GetMonitorFunctions(session, &functions);
        if (read != 0) {
            return read;
        }
        struct Name {
            uint32_t bit;
            const char* text;
        };
        constexpr Name kNames[] = {{kXdmr2MonitorInterrupt, "interrupt"},
                                   {kXdmr2MonitorPromote, "promote"},
                                   {kXdmr2MonitorPauseResume, "pauseResume"},
                                   {kXdmr2MonitorFileBox, "fileBox"}};
        // One slot for each entry of kNames. A fifth name needs a larger array, because count is
        // not checked against its size.
        const char* texts[4] = {};
        uint32_t count = 0;
        for (const Name& name : kNames) {
            // Names come out in the order of kNames, whatever the bit values: functions 0x208
            // gives "pauseResume" and "fileBox" with count 2.
            if ((functions & name.bit) != 0) {
                texts[count++] = name.text;
            }
        }
        // When no function is supported the key is left out and the handler still succeeds.
        return count == 0 ? 0 : plugin::WriteConstTextArray(answer, kKey, texts, count);
    });
}

intptr_t xdmr2AnswerBdlImage(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    if (!session || !request || !answer) {
        return kBadArgument;
    }
    constexpr char kOnly[] = "Quellan.BDLIMGOnly";
    constexpr char kVersion[] = "Quellan.BDLIMGVersion";
    const bool only = HoldsKey(request, kOnly, KeyType::kTriState);
    intptr_t error = 0;
    const bool version = HoldsLast(request, kVersion, KeyType::kSInt32, &error);
    if (error != 0) {
        return xdmr2NormalizeResult(error);
    }
    if (!only && !version) {
        return 0;
    }
    uint32_t languages = 0;
    uint32_t read = 0;
    const intptr_t result = xdmr2GetBdlImageInfo(session, &languages, &read);
    if (result != 0) {
        return xdmr2NormalizeResult(result);
    }
    const bool versioned = (languages & kLanguageVersioned) != 0;
    Xdmr2Writes writes;
    if (only) {
        // True when code 137 is listed and 131 is not; the remaining languages play no part. A
        // mask of 8 or 9 gives true, 12 gives false.
        writes += plugin::WriteTriStateByte(answer, kOnly, versioned && (languages & kLanguageOther) == 0);
    }
    if (version) {
        // Without the bit of code 137 the version is written as 0 rather than left out.
        writes += plugin::WriteSInt32(answer, kVersion, versioned ? static_cast<int32_t>(read) : 0);
    }
    return xdmr2NormalizeResult(writes.result());
}

namespace {

// One name of the identity families: its attribute of class 101, its keys, and whether it has the
// ByData form.
struct IdentityName {
    uint16_t attribute;
    const char* text;
    const char* code;
    const char* byData;  // null: no ByData form
};

// The row order matters, because the last row's ByData form decides AnswerIdentity's result. A
// last row with a null byData would make that result 0 whatever happened, so the name without one
// sits in the middle of kDeviceNames.
constexpr IdentityName kManagerNames[] = {
    {1017, "Quellan.ManagerName", "Quellan.ManagerNameCode", "Quellan.ManagerNameByData"},
    {1018, "Quellan.ManagerTelephoneNumber", "Quellan.ManagerTelephoneNumberCode",
     "Quellan.ManagerTelephoneNumberByData"},
    {1019, "Quellan.ManagerComments", "Quellan.ManagerCommentsCode", "Quellan.ManagerCommentsByData"},
};
constexpr IdentityName kDeviceNames[] = {
    {1035, "Quellan.DeviceName", "Quellan.DeviceNameCode", "Quellan.DeviceNameByData"},
    {1073, "Quellan.DeviceMaker", "Quellan.DeviceMakerCode", nullptr},
    {1039, "Quellan.DeviceLocations", "Quellan.DeviceLocationsCode", "Quellan.DeviceLocationsByData"},
};

// The names in order; only the last ByData form decides the result (0 when that key is absent).
template <size_t N>
intptr_t AnswerIdentity(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer,
                        const IdentityName (&names)[N]) {
    if (!session || !request || !answer) {
        return kBadArgument;
    }
    intptr_t result = 0;
    for (size_t i = 0; i < N; ++i) {
        const IdentityName& name = names[i];
        uint16_t code = 0;
        uint8_t text[256] = {};
        // The chain fixes the order: key asked for, text read, text written. The code follows just
        // when all three succeed, so this form writes no code for a text that failed. A failure is
        // dropped and the loop goes on.
        if (HoldsKey(request, name.text, KeyType::kText) &&
            xdmr2GetStringAttribute(session, kClassDevice, name.attribute, &code, text) == 0 &&
            plugin::WritePascalText(answer, name.text, text, plugin::EmptyText::kAsIs) == 0) {
            plugin::WriteSInt32(answer, name.code, code);
        }
        if (!name.byData) {
            continue;
        }
        const bool last = i + 1 == N;
        if (!HoldsKey(request, name.byData, KeyType::kData)) {
            continue;
        }
        // Asked again instead of reusing text, which holds nothing usable when the text key was
        // absent or its read failed. Both forms write the same code key.
        intptr_t form = xdmr2GetStringAttribute(session, kClassDevice, name.attribute, &code, text);
        if (form == 0) {
            // Starting at text + 1 with text[0] bytes leaves the length byte out, so the data is
            // the bare characters.
            form = plugin::WriteData(answer, nullptr, name.byData, text + 1, text[0]);
            if (form == 0) {
                plugin::WriteSInt32(answer, name.code, code);
            }
        }
        if (last) {
            result = xdmr2NormalizeResult(form);
        }
    }
    return result;
}

}  // namespace

intptr_t xdmr2AnswerManagerInfo(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    return AnswerIdentity(session, request, answer, kManagerNames);
}

intptr_t xdmr2AnswerDeviceInfo(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    return AnswerIdentity(session, request, answer, kDeviceNames);
}

intptr_t xdmr2AnswerFaxBoardExist(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    if (!session || !request || !answer) {
        return kBadArgument;
    }
    constexpr char kKey[] = "Quellan.FaxBoardExist";
    return OneKey(request, kKey, KeyType::kTriState, [&]() -> intptr_t {
        uint8_t exists = 0;
        // The comparison covers the length byte and the 13 characters, so a longer name that
        // begins the same way does not match. This model is asked for its fax board; for others
        // the answer comes from a component entry of kind 7, which sets firm.fax.
        if (std::memcmp(session->modelName, kFaxBoardModel, sizeof(kFaxBoardModel) - 1) == 0) {
            uint16_t board = 0;
            const intptr_t read = xdmr2GetFaxBoard(session, &board);
            if (read != 0) {
                return read;
            }
            exists = board > 0 ? 1 : 0;
        } else {
            Xdmr2FirmVersion firm;
            const intptr_t read = xdmr2GetFirmVersion(session, &firm);
            if (read != 0) {
                return read;
            }
            exists = firm.fax;
        }
        return plugin::WriteTriStateByte(answer, kKey, exists);
    });
}

// Builds two parallel lists, an identifier and a type at the same index for each line kept. Once
// the handle exists, failures set result and fall through to the disposal at the end instead of
// returning, so the buffers and the handle are released there.
intptr_t xdmr2AnswerFaxLines(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    if (!session || !request || !answer) {
        return kBadArgument;
    }
    constexpr char kTypes[] = "Quellan.FAXLineTypeList";
    constexpr char kIdentifiers[] = "Quellan.FAXLineIdentifierList";
    constexpr uint8_t kSecondLine = 2;
    constexpr intptr_t kUnreadIdentifier = 9;
    const bool types = HoldsKey(request, kTypes, KeyType::kSInt32Array);
    intptr_t error = 0;
    // The identifier key drives the handler: without it the type list is not written either. error
    // is 0 when the key is merely absent.
    if (!HoldsLast(request, kIdentifiers, KeyType::kSInt32Array, &error)) {
        return xdmr2NormalizeResult(error);
    }
    Handle lines = HandleNew(0);
    if (!lines) {
        return kNoMemory;
    }
    uint32_t count = 0;
    intptr_t result = xdmr2ListFaxLines(session, lines, &count);
    int32_t* collectedTypes = nullptr;
    int32_t* collectedIdentifiers = nullptr;
    if (result == 0) {
        // A line adds at most one entry, so one slot for each listed line is enough and collected
        // cannot pass count.
        collectedTypes = reinterpret_cast<int32_t*>(MemNewPtrClear(count * sizeof(int32_t)));
        collectedIdentifiers = reinterpret_cast<int32_t*>(MemNewPtrClear(count * sizeof(int32_t)));
        if (!collectedTypes || !collectedIdentifiers) {
            result = kNoMemory;
        }
    }
    uint32_t collected = 0;
    // Searches the identifiers gathered so far, which makes the first line with a given identifier
    // the one that is kept.
    const auto holds = [&](int32_t identifier) {
        for (uint32_t i = 0; i < collected; ++i) {
            if (collectedIdentifiers[i] == identifier) {
                return true;
            }
        }
        return false;
    };
    for (uint32_t i = 0; result == 0 && i < count; ++i) {
        uint32_t line = 0;
        // The handle holds the 32-bit line numbers back to back.
        std::memcpy(&line, *lines + i * sizeof(uint32_t), sizeof(line));
        uint8_t identifier = 0;
        intptr_t read = xdmr2GetFaxLineIdentifier(session, line, &identifier);
        // An identifier answer that could not be read counts as 2 instead of failing the whole
        // list. Three lines that give 1, status 9 and 2 yield the identifiers 1 and 2: the third
        // repeats the substituted one.
        if (read == kUnreadIdentifier) {
            identifier = kSecondLine;
            read = 0;
        }
        if (read != 0) {
            result = read;
            break;
        }
        // Tested before the type is asked for, which saves a request to the device for a repeated
        // line.
        if (holds(identifier)) {
            continue;
        }
        uint8_t type = 0;
        read = xdmr2GetFaxLineType(session, line, &type);
        if (read != 0) {
            result = read;
            break;
        }
        // This looks at the type, not the identifier: a line with identifier 3 and type 2 is
        // dropped when identifier 2 was collected before it, and kept when it comes first.
        if (type == kSecondLine && holds(kSecondLine)) {
            continue;
        }
        collectedIdentifiers[collected] = identifier;
        collectedTypes[collected] = type;
        ++collected;
    }
    if (result == 0) {
        Xdmr2Writes writes;
        if (types) {
            writes += plugin::WriteSInt32Array(answer, kTypes, collectedTypes, collected);
        }
        writes += plugin::WriteSInt32Array(answer, kIdentifiers, collectedIdentifiers, collected);
        result = writes.result();
    }
    MemDisposePtr(collectedTypes);
    MemDisposePtr(collectedIdentifiers);
    HandleDispose(lines);
    return xdmr2NormalizeResult(result);
}

intptr_t xdmr2AnswerFirmVersion(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    if (!session || !request || !answer) {
        return kBadArgument;
    }
    constexpr char kKey[] = "Quellan.FirmVersion";
    return OneKey(request, kKey, KeyType::kSInt32, [&]() -> intptr_t {
        Xdmr2FirmVersion firm;
        const intptr_t read = xdmr2GetFirmVersion(session, &firm);
        if (read != 0) {
            return read;
        }
        // The second part becomes the high half and the third the low half; the first is not used.
        // Parts {1, 2, 5} give 2 × 65536 + 5 = 131077. The uint32_t keeps the product unsigned,
        // where a part of 0x8000 or more would overflow int.
        const uint32_t version = uint32_t{firm.parts[1]} * 65536u + firm.parts[2];
        return plugin::WriteSInt32(answer, kKey, static_cast<int32_t>(version));
    });
}

// Asks the device once and writes a key when it was requested and its presence bit is set. A
// colour that is not listed is therefore left out of the answer rather than reported as 0.
intptr_t xdmr2AnswerMarkerLinger(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    if (!session || !request || !answer) {
        return kBadArgument;
    }
    // The colour keys in the order of Xdmr2MarkerLingers::values, with their presence bits.
    struct ColourKey {
        const char* key;
        uint32_t bit;
    };
    // Position i is read from values[i], and the bits repeat those of the decoder's
    // kLingerColours, so the two tables have to change together.
    constexpr ColourKey kColours[kXdmr2LingerColours] = {
        {"Quellan.BlackMarkerLinger", 1},          {"Quellan.MattBlackMarkerLinger", 64},
        {"Quellan.CyanMarkerLinger", 2},           {"Quellan.MagentaMarkerLinger", 4},
        {"Quellan.YellowMarkerLinger", 8},         {"Quellan.LightCyanMarkerLinger", 16},
        {"Quellan.LightMagentaMarkerLinger", 32},  {"Quellan.RedMarkerLinger", 0x4000},
        {"Quellan.GreenMarkerLinger", 0x8000},     {"Quellan.VioletMarkerLinger", 0x10000},
    };
    constexpr const char* kGrays[kXdmr2GrayLists] = {"Quellan.Gray1LingerList", "Quellan.Gray2LingerList",
                                                     "Quellan.Gray3LingerList", "Quellan.Gray4LingerList",
                                                     "Quellan.Gray5LingerList"};
    constexpr char kAll[] = "Quellan.AllMarkerLingerList";
    // Has the same value as in the decoder: the list for gray i is present when 0x100 << i is set,
    // so Gray3 depends on 0x400.
    constexpr uint32_t kGrayFirstBit = 0x100;
    constexpr uint32_t kAnyLinger = 0x80000000u;
    bool colours[kXdmr2LingerColours] = {};
    bool grays[kXdmr2GrayLists] = {};
    bool any = false;
    for (size_t i = 0; i < kXdmr2LingerColours; ++i) {
        colours[i] = HoldsKey(request, kColours[i].key, KeyType::kSInt32);
        any |= colours[i];
    }
    for (size_t i = 0; i < kXdmr2GrayLists; ++i) {
        grays[i] = HoldsKey(request, kGrays[i], KeyType::kSInt32Array);
        any |= grays[i];
    }
    intptr_t error = 0;
    const bool all = HoldsLast(request, kAll, KeyType::kSInt32Array, &error);
    if (error != 0) {
        return xdmr2NormalizeResult(error);
    }
    if (!any && !all) {
        return 0;
    }
    // The lists' room, made before the device is asked: out of memory is never answered as success.
    auto* lingers = new (std::nothrow) Xdmr2MarkerLingers;
    // The struct is about 7 KB, nearly all of it the gray and pair arrays; its member initialisers
    // start it with empty lists and present 0.
    if (!lingers) {
        return kNoMemory;
    }
    intptr_t result = xdmr2GetMarkerLinger(session, lingers);
    if (result == 0) {
        Xdmr2Writes writes;
        for (size_t i = 0; i < kXdmr2LingerColours; ++i) {
            if (colours[i] && (lingers->present & kColours[i].bit) != 0) {
                writes += plugin::WriteSInt32(answer, kColours[i].key, lingers->values[i]);
            }
        }
        for (size_t i = 0; i < kXdmr2GrayLists; ++i) {
            if (grays[i] && (lingers->present & (kGrayFirstBit << i)) != 0) {
                // The language allows uint32_t storage to be read as int32_t. The decoder fills
                // these from single bytes, so no value turns negative.
                const auto* values = reinterpret_cast<const int32_t*>(lingers->grays[i]);
                writes += plugin::WriteSInt32Array(answer, kGrays[i], values, lingers->grayCounts[i]);
            }
        }
        if (all && (lingers->present & kAnyLinger) != 0) {
            // allCount counts numbers, not pairs: three listed colours are written as six
            // elements.
            writes += plugin::WriteSInt32Array(answer, kAll, reinterpret_cast<const int32_t*>(lingers->all),
                                               lingers->allCount);
        }
        result = writes.result();
    }
    // The writes above read straight from lingers, so it is released after the last of them, on
    // success and failure alike.
    delete lingers;
    return xdmr2NormalizeResult(result);
}

intptr_t xdmr2AnswerWasteInkLinger(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    if (!session || !request || !answer) {
        return kMissingArgument;
    }
    constexpr char kKey[] = "Quellan.WasteInkLinger";
    return OneKey(request, kKey, KeyType::kSInt32, [&]() -> intptr_t {
        uint8_t value = 0;
        uint32_t present = 0;
        const intptr_t read = xdmr2GetWasteInkLinger(session, &value, &present);
        // Two outcomes share this return: a failed read passes on its status, and a good read
        // without colour 3 returns 0 with the key left out.
        if (read != 0 || (present & kXdmr2WasteInkPresent) == 0) {
            return read;
        }
        return plugin::WriteSInt32(answer, kKey, value);
    });
}

intptr_t xdmr2AnswerDeviceNumber(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    if (!session || !request || !answer) {
        return kMissingArgument;
    }
    constexpr char kKey[] = "Quellan.DeviceNumber";
    return OneKey(request, kKey, KeyType::kText, [&]() -> intptr_t {
        // Room for the longest Pascal string, a length byte and 255 characters.
        uint8_t number[256] = {};
        const intptr_t read = xdmr2GetDeviceNumber(session, number);
        if (read != 0) {
            return read;
        }
        return plugin::WritePascalText(answer, kKey, number, plugin::EmptyText::kAsIs);
    });
}

namespace {

// One file-box size key: the size and its unit as a two-element array.
intptr_t AnswerFileBoxSize(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer, const char* key,
                           uint16_t attribute) {
    return OneKey(request, key, KeyType::kSInt32Array, [&]() -> intptr_t {
        // The pair is made before the device is asked; out of memory is never answered as success.
        auto* pair = reinterpret_cast<int32_t*>(MemNewPtrClear(2 * sizeof(int32_t)));
        if (!pair) {
            return kNoMemory;
        }
        uint32_t amount = 0;
        uint32_t unit = 0;
        intptr_t result = xdmr2GetFileBoxSize(session, attribute, &amount, &unit);
        if (result == 0) {
            pair[0] = static_cast<int32_t>(amount);
            pair[1] = static_cast<int32_t>(unit);
            result = plugin::WriteSInt32Array(answer, key, pair, 2);
        }
        // Reached after a failed read and a failed write as well, so the pair is released on each
        // path past its allocation.
        MemDisposePtr(pair);
        return result;
    });
}

}  // namespace

intptr_t xdmr2AnswerFileBoxSize(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    if (!session || !request || !answer) {
        return kMissingArgument;
    }
    // The remaining size goes first, and a non-zero folded result ends the handler before the
    // maximum is asked for. A request for both can thus end with neither key, or with just the
    // first when the second fails.
    const intptr_t remain =
        AnswerFileBoxSize(session, request, answer, "Quellan.FileBoxRemainSize", kAttrFileBoxRemain);
    if (remain != 0) {
        return remain;
    }
    return AnswerFileBoxSize(session, request, answer, "Quellan.FileBoxMaxSize", kAttrFileBoxMax);
}

intptr_t xdmr2AnswerLogWritePointers(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    if (!session || !request || !answer) {
        return kMissingArgument;
    }
    struct Pointer {
        const char* key;
        uint32_t log;
    };
    // The same steps serve both logs, job log first. They stop at the first non-zero folded
    // result, and a pointer already written stays in the answer.
    for (const Pointer& pointer : {Pointer{"Quellan.JobLogRecordWritePointer", kJobLog},
                                   Pointer{"Quellan.SVCLogRecordWritePointer", kServiceLog}}) {
        const intptr_t result = OneKey(request, pointer.key, KeyType::kSInt32, [&]() -> intptr_t {
            uint32_t value = 0;
            const intptr_t read = xdmr2GetLogWritePointer(session, pointer.log, &value);
            return read != 0 ? read : plugin::WriteSInt32(answer, pointer.key, static_cast<int32_t>(value));
        });
        if (result != 0) {
            return result;
        }
    }
    return 0;
}
