// The version-2 handlers of the device-method keys: each probes its keys, asks one method getter (or
// ListEx) and writes the keys present.
#include "plugin_v2/Xdmr2ConsumableKeys.h"

#include <cstring>

#include "plist/ArrayObject.h"
#include "plist/ClassValues.h"
#include "plist/DataObject.h"
#include "plist/DictObject.h"
#include "plist/MemHandle.h"
#include "plist/StringObject.h"
#include "plist/ValueUtil.h"
#include "platform/bytes.h"
#include "plugin_common/Fold.h"
#include "plugin_common/OwnHandle.h"
#include "plugin_common/OwnString.h"
#include "plugin_common/TicketKeys.h"
#include "plugin_v2/Xdmr2Entry.h"
#include "plugin_v2/Xdmr2MethodGetters.h"
#include "plugin_v2/Xdmr2Requests.h"
#include "plugin_v2/Xdmr2Session.h"
#include "plugin_v2/Xdmr2Writes.h"

namespace {

using plugin::KeyType;

constexpr uint32_t kClassDevice = 101;
constexpr uint32_t kListBytes = 512;
constexpr uint16_t kValueTypeTexts = 25;
constexpr uint16_t kValueTypeData = 24;
constexpr uint32_t kAdjustmentRoom = 32;
constexpr uint32_t kFontKind = 39;
constexpr char kKeyResultList[] = "Quellan.ReultListOfControl";

using plugin::OwnHandle;

bool NullArguments(const Xdmr2Session* session, const ObjHeader* request, const ObjHeader* answer) {
    return !session || !request || !answer;
}

using plugin::HoldsKey;

// ---- Fonts

struct FontName {
    const char* text;
    uint8_t pascal[20];
};
constexpr FontName kOptionalFonts[] = {
    {"RoundGothic-Light", {17, 'R', 'o', 'u', 'n', 'd', 'G', 'o', 't', 'h', 'i', 'c', '-', 'L', 'i', 'g', 'h', 't'}},
    {"Kaisho-Medium", {13, 'K', 'a', 'i', 's', 'h', 'o', '-', 'M', 'e', 'd', 'i', 'u', 'm'}},
    {"Kyokasho-Medium", {15, 'K', 'y', 'o', 'k', 'a', 's', 'h', 'o', '-', 'M', 'e', 'd', 'i', 'u', 'm'}},
    {"Gyosho-Medium", {13, 'G', 'y', 'o', 's', 'h', 'o', '-', 'M', 'e', 'd', 'i', 'u', 'm'}},
};

// ---- Colours

constexpr const char* kRankKeys[kXdmr2Colours] = {
    "Quellan.BlackRank",        "Quellan.CyanRank",      "Quellan.MagentaRank", "Quellan.YellowRank",
    "Quellan.LightCyanRank",    "Quellan.LightMagentaRank", "Quellan.MattBlackRank", "Quellan.RedRank",
    "Quellan.GreenRank",        "Quellan.VioletRank"};
constexpr int kCalibrationColours = 6;
constexpr const char* kCalibrationKeys[kCalibrationColours] = {
    "Quellan.BlackCalibration",     "Quellan.CyanCalibration",      "Quellan.MagentaCalibration",
    "Quellan.YellowCalibration",    "Quellan.LightCyanCalibration", "Quellan.LightMagentaCalibration"};

using AdjustmentGetter = int32_t (*)(Xdmr2Session*, uint32_t*, uint32_t*);

intptr_t AnswerAdjustments(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer, const char* key,
                           AdjustmentGetter get) {
    if (NullArguments(session, request, answer)) {
        return kXdmr2MethodNullArgument;
    }
    intptr_t result = plugin::ProbeKey(request, key, KeyType::kSInt32Array);
    if (result != 0) {
        return xdmr2NormalizeResult(result);
    }
    uint32_t room = kAdjustmentRoom;
    OwnHandle values(room * sizeof(uint32_t));
    if (!values.get()) {
        return kXdmr2MethodNoMemory;
    }
    uint32_t count = room;
    result = get(session, &count, reinterpret_cast<uint32_t*>(*values.get()));
    if (result == 0 && count > room) {
        // The device holds more: asked again with room for all of them.
        room = count;
        HandleUnlock(values.get());
        if (HandleSetSize(values.get(), room * sizeof(uint32_t)) != kMemNoError) {
            return kXdmr2MethodNoMemory;
        }
        count = room;
        result = get(session, &count, reinterpret_cast<uint32_t*>(*values.get()));
        if (result == 0 && count > room) {
            // It reported still more than it was given room for: the values are not all there.
            return 0;
        }
    }
    if (result == 0) {
        result = plugin::WriteSInt32Array(answer, key, reinterpret_cast<const int32_t*>(*values.get()), count);
    }
    return xdmr2NormalizeResult(result);
}

// ---- Disk operations

// The status at once as the one-element control result (its write result not looked at), the key's
// value on status 0, the status folded.
intptr_t AnswerDisk(ObjHeader* answer, const char* key, int32_t status, int32_t value) {
    const int32_t widened = static_cast<int16_t>(status);
    plugin::WriteSInt32Array(answer, kKeyResultList, &widened, 1);
    intptr_t result = status;
    if (status == 0) {
        result = plugin::WriteSInt32(answer, key, value);
    }
    return xdmr2NormalizeResult(result);
}

template <class Ask>
intptr_t DiskHandler(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer, const char* key, Ask&& ask) {
    if (NullArguments(session, request, answer)) {
        return kXdmr2MethodNullArgument;
    }
    const intptr_t probe = plugin::ProbeKey(request, key, KeyType::kSInt32);
    if (probe != 0) {
        return xdmr2NormalizeResult(probe);
    }
    int32_t value = 0;
    const int32_t status = ask(&value);
    return AnswerDisk(answer, key, status, value);
}

// ---- Affiliate data

struct ListedKey {
    const char* name;
    uint16_t attribute;
};
constexpr ListedKey kPrintStrings[] = {{"Quellan.StatusPrintStrings", 1},
                                       {"Quellan.JobLogStrings", 5},
                                       {"Quellan.ServicePrintStrings", 9},
                                       {"Quellan.StatusPrintStringsUser", 11}};
constexpr ListedKey kMediaEditor[] = {
    {"Quellan.MediaEditorInfo", 6}, {"Quellan.MediaEditorHeadInfo", 10}, {"Quellan.MediaEditorInfo2", 12}};

// The first count Pascal strings of the bytes, none read past them: the array answer under the
// protocol's creator, or nothing when a string passes the bytes (9).
intptr_t WriteListedTexts(ObjHeader* answer, const char* key, const uint8_t* bytes, uint32_t size, uint32_t count) {
    uint32_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (at >= size || bytes[at] > size - at - 1) {
            return 9;
        }
        at += 1u + bytes[at];
    }
    Handle texts = HandleNewClear((count == 0 ? 1 : count) * sizeof(const uint8_t*));
    if (!texts) {
        return kXdmr2MethodNoMemory;
    }
    auto** pointers = reinterpret_cast<const uint8_t**>(*texts);
    at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        pointers[i] = bytes + at;
        at += 1u + bytes[at];
    }
    const intptr_t result = plugin::WritePascalTextArray(answer, plugin::kProtocolCreator, key, pointers, count);
    HandleDispose(texts);
    return result;
}

intptr_t AnswerWords(ObjHeader* answer, const char* key, int32_t status, Handle words, uint16_t count) {
    if (status != 0) {
        return xdmr2NormalizeResult(status);
    }
    return xdmr2NormalizeResult(
        plugin::WriteWordDataArray(answer, key, count ? reinterpret_cast<const uint16_t*>(*words) : nullptr, count));
}

// ---- Calibration information

constexpr char kKeyCalibrationInfo[] = "Quellan.CalibrationInfo";

using plugin::OwnString;

// The data objects of the dates, released with the list.
class DataList {
public:
    DataList() : array_(ArrayCreateMutable(ObjDefaultAllocator(), 0, nullptr)) {}
    ~DataList() {
        if (!array_) {
            return;
        }
        for (uint32_t i = 0; i < ArrayGetCount(array_); ++i) {
            ObjRelease(ArrayGetValueAt(array_, static_cast<int32_t>(i)));
        }
        ObjRelease(array_);
    }
    DataList(const DataList&) = delete;
    DataList& operator=(const DataList&) = delete;
    bool Add(ObjHeader* data) {
        if (!data) {
            return false;
        }
        if (!array_ || !ArrayAppend(array_, data)) {
            ObjRelease(data);
            return false;
        }
        return true;
    }
    ObjHeader* get() const { return array_; }

private:
    ObjHeader* array_;
};

}  // namespace

intptr_t xdmr2WriteCalibrationInfo(ObjHeader* request, ObjHeader* answer, const Xdmr2CalibrationInfo& info) {
    const uint32_t count = info.count;
    const uint32_t slots = count == 0 ? 1 : count;
    OwnHandle fields(5 * slots * sizeof(int32_t));
    DataList dates;
    if (!fields.get() || !dates.get()) {
        return kXdmr2MethodNoMemory;
    }
    auto* lists = reinterpret_cast<int32_t*>(*fields.get());
    int32_t* listIds = lists;
    int32_t* types = lists + slots;
    int32_t* mediumTypes = lists + 2 * slots;
    int32_t* calibrated = lists + 3 * slots;
    int32_t* extendedModes = lists + 4 * slots;
    bool datesMade = true;
    const uint8_t* rows = count ? static_cast<const uint8_t*>(*info.rows) : nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* row = rows + i * kXdmr2CalibrationRowBytes;
        listIds[i] = row[0];
        types[i] = row[1];
        mediumTypes[i] = platform::LoadU16LE(row, 2);
        calibrated[i] = row[4];
        extendedModes[i] = row[22];
        // Every row is walked; a date that cannot be made fails the whole answer after the walk.
        datesMade = dates.Add(DataCreate(ObjDefaultAllocator(), row + 6, 16)) && datesMade;
    }
    if (!datesMade) {
        return kXdmr2OutOfMemory;
    }
    const OwnString classKey(kKeyCalibrationInfo);
    if (!classKey.get()) {
        return kXdmr2MethodNoMemory;
    }
    // The answer starts as the request's own class item, so the other entries it holds come back.
    ObjHeader* dict = nullptr;
    // Its keys are held by the dictionary alone, so the value keys below are the dictionary's own too.
    intptr_t result = TicketGetClassOrNew(request, classKey.get(), &dict);
    if (result != 0 || !dict) {
        return result != 0 ? result : kXdmr2MethodNoMemory;
    }
    const auto setInt = [&](const char* name, int32_t value) -> intptr_t {
        const OwnString key(name);
        return key.get() ? DictSetSInt32(dict, key.get(), value) : kXdmr2MethodNoMemory;
    };
    const auto setInts = [&](const char* name, const int32_t* values) -> intptr_t {
        const OwnString key(name);
        return key.get() ? DictSetSInt32Array(dict, key.get(), values, static_cast<int32_t>(count))
                         : kXdmr2MethodNoMemory;
    };
    result = setInt("Quellan.CalibrationInfoMode", info.mode);
    if (result == 0) {
        result = setInt("Quellan.CalibrationInfoCount", static_cast<int32_t>(count));
    }
    if (result == 0) {
        result = setInts("Quellan.CalibrationInfoListID", listIds);
    }
    if (result == 0) {
        result = setInts("Quellan.CalibrationInfoType", types);
    }
    if (result == 0) {
        result = setInts("Quellan.CalibrationInfoMediumTypeEx", mediumTypes);
    }
    if (result == 0) {
        result = setInts("Quellan.CalibrationInfoCalibrated", calibrated);
    }
    if (result == 0) {
        const OwnString key("Quellan.CalibrationInfoDateTimes");
        result = key.get() ? DictSetArray(dict, key.get(), dates.get()) : kXdmr2MethodNoMemory;
    }
    if (result == 0) {
        result = setInts("Quellan.CalibrationInfoModeEx", extendedModes);
    }
    if (result == 0) {
        result = TicketSetClass(answer, dict, classKey.get());
    }
    DictReleaseDeep(dict, 0);
    return result;
}

intptr_t xdmr2AnswerCalibrationInfo(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    intptr_t result = plugin::ProbeKey(request, kKeyCalibrationInfo, KeyType::kClass);
    if (result != 0) {
        return xdmr2NormalizeResult(result);
    }
    OwnHandle rows(0);
    if (!rows.get()) {
        return kXdmr2MethodNoMemory;
    }
    Xdmr2CalibrationInfo info{0, 0, rows.get()};
    result = xdmr2GetCalibrationInfo(session, &info);
    if (result == 0) {
        result = xdmr2WriteCalibrationInfo(request, answer, info);
    }
    return xdmr2NormalizeResult(result);
}

intptr_t xdmr2AnswerPrinterFontList(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    static constexpr char kKey[] = "Quellan.PrinterFontListForKVRD";
    intptr_t result = plugin::ProbeKey(request, kKey, KeyType::kArray);
    if (result != 0) {
        return xdmr2NormalizeResult(result);
    }
    OwnHandle fonts(0);
    if (!fonts.get()) {
        return kXdmr2OutOfMemory;
    }
    uint32_t size = 0;
    result = xdmr2GetPrinterFonts(session, fonts.get(), kFontKind, &size);
    if (result != 0 && !plugin::IsBenignResult(result)) {
        return xdmr2NormalizeResult(result);
    }
    const char* names[2 + std::size(kOptionalFonts)] = {"Mincho-Medium", "Gothic-Medium"};
    uint32_t count = 2;
    for (const FontName& font : kOptionalFonts) {
        if (xdmr2FindPString(fonts.get(), size, font.pascal)) {
            names[count++] = font.text;
        }
    }
    return xdmr2NormalizeResult(plugin::WriteTextArray(answer, nullptr, kKey, names, count));
}

intptr_t xdmr2AnswerInkTankMaxAmount(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    static constexpr char kKey[] = "Quellan.InkTankMaxAmount";
    intptr_t result = plugin::ProbeKey(request, kKey, KeyType::kSInt32Array);
    if (result != 0) {
        return xdmr2NormalizeResult(result);
    }
    OwnHandle pairs(0);
    if (!pairs.get()) {
        return kXdmr2MethodNoMemory;
    }
    uint32_t count = 0;
    result = xdmr2GetInkTankMaxAmount(session, pairs.get(), &count);
    if (result == 0) {
        const auto* values = count ? reinterpret_cast<const int32_t*>(*pairs.get()) : nullptr;
        result = plugin::WriteSInt32Array(answer, kKey, values, count);
    }
    return xdmr2NormalizeResult(result);
}

intptr_t xdmr2AnswerInkRanks(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    bool asked[kXdmr2Colours] = {};
    bool any = false;
    for (int i = 0; i + 1 < kXdmr2Colours; ++i) {
        asked[i] = HoldsKey(request, kRankKeys[i], KeyType::kSInt32);
        any = any || asked[i];
    }
    const intptr_t last = plugin::ProbeKey(request, kRankKeys[kXdmr2Colours - 1], KeyType::kSInt32);
    if (last != 0 && last != plugin::kKeyAbsent) {
        return xdmr2NormalizeResult(last);
    }
    asked[kXdmr2Colours - 1] = last == 0;
    if (!any && !asked[kXdmr2Colours - 1]) {
        return 0;
    }
    Xdmr2ColourValues ranks;
    intptr_t result = xdmr2GetInkRank(session, &ranks);
    if (result != 0) {
        return xdmr2NormalizeResult(result);
    }
    Xdmr2Writes writes;
    for (int i = 0; i < kXdmr2Colours; ++i) {
        if (asked[i] && (ranks.present & kXdmr2RankBits[i]) != 0) {
            writes += plugin::WriteSInt32(answer, kRankKeys[i], static_cast<int16_t>(ranks.value[i]));
        }
    }
    return xdmr2NormalizeResult(writes.result());
}

intptr_t xdmr2AnswerCalibration(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    if (NullArguments(session, request, answer)) {
        return kXdmr2MethodNullArgument;
    }
    bool any = false;
    for (int i = 0; i + 1 < kCalibrationColours && !any; ++i) {
        any = HoldsKey(request, kCalibrationKeys[i], KeyType::kSInt32);
    }
    if (!any) {
        // The last key is looked at only when none of the others is there.
        const intptr_t last = plugin::ProbeKey(request, kCalibrationKeys[kCalibrationColours - 1], KeyType::kSInt32);
        if (last != 0) {
            return xdmr2NormalizeResult(last);
        }
    }
    Xdmr2ColourValues values;
    const intptr_t result = xdmr2GetCalibrationValues(session, &values);
    if (result != 0) {
        return xdmr2NormalizeResult(result);
    }
    // Every colour the device gave, asked or not; their writes do not decide the result.
    for (int i = 0; i < kCalibrationColours; ++i) {
        if ((values.present & kXdmr2CalibrationBits[i]) != 0) {
            plugin::WriteSInt32(answer, kCalibrationKeys[i], values.value[i]);
        }
    }
    return 0;
}

intptr_t xdmr2AnswerPrintAdjustment(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    return AnswerAdjustments(session, request, answer, "Quellan.PrintAdjustment", xdmr2GetPrintAdjustment);
}

intptr_t xdmr2AnswerDetailMedia(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    return AnswerAdjustments(session, request, answer, "Quellan.ZKEDetailMedia", xdmr2GetDetailMedia);
}

intptr_t xdmr2AnswerPartsLevel(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    static constexpr char kKey[] = "Quellan.PartsLevel";
    if (NullArguments(session, request, answer)) {
        return kXdmr2MethodNullArgument;
    }
    intptr_t result = plugin::ProbeKey(request, kKey, KeyType::kSInt32Array);
    if (result == 0) {
        uint32_t levels[3] = {};
        result = xdmr2GetPartsLevel(session, 3, levels);
        if (result == 0) {
            result = plugin::WriteSInt32Array(answer, kKey, reinterpret_cast<const int32_t*>(levels), 3);
        }
    }
    return xdmr2NormalizeResult(result);
}

intptr_t xdmr2AnswerCheckDisk(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    return DiskHandler(session, request, answer, "Quellan.CheckDisk", [&](int32_t* value) {
        uint32_t result = 0;
        const int32_t status = xdmr2CheckDisk(session, &result);
        *value = static_cast<int32_t>(result);
        return status;
    });
}

intptr_t xdmr2AnswerNormalFormat(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    return DiskHandler(session, request, answer, "Quellan.NormalFormat", [&](int32_t* value) {
        uint8_t result = 0;
        const int32_t status = xdmr2NormalFormat(session, &result);
        *value = result;
        return status;
    });
}

intptr_t xdmr2AnswerNormalFormatProgress(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    return DiskHandler(session, request, answer, "Quellan.NormalFormatProgress", [&](int32_t* value) {
        uint8_t progress = 0;
        const int32_t status = xdmr2NormalFormatProgress(session, &progress);
        *value = progress;
        return status;
    });
}

intptr_t xdmr2AnswerQuickFormat(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    static constexpr char kKey[] = "Quellan.QuickFormat";
    return DiskHandler(session, request, answer, kKey, [&](int32_t* value) {
        int32_t mode = 0;
        plugin::ReadSInt32(request, kKey, &mode);
        uint8_t result = 0;
        const int32_t status = xdmr2QuickFormat(session, static_cast<uint8_t>(mode), &result);
        *value = result;
        return status;
    });
}

intptr_t xdmr2AnswerPaperAmount(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    static constexpr char kKey[] = "Quellan.PaperAmount";
    if (NullArguments(session, request, answer)) {
        return kXdmr2MethodNullArgument;
    }
    intptr_t result = plugin::ProbeKey(request, kKey, KeyType::kSInt32Array);
    if (result == 0) {
        uint32_t a = 0;
        uint16_t b = 0;
        uint16_t c = 0;
        uint8_t d = 0;
        result = xdmr2GetPaperAmount(session, &a, &b, &c, &d);
        if (result == 0) {
            const int32_t values[3] = {static_cast<int32_t>(a),
                                       static_cast<int32_t>(uint32_t{b} * 65536u + c), d};
            result = plugin::WriteSInt32Array(answer, kKey, values, 3);
        }
    }
    return xdmr2NormalizeResult(result);
}

intptr_t xdmr2AnswerPrintStrings(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    if (NullArguments(session, request, answer)) {
        return kXdmr2MethodNullArgument;
    }
    intptr_t result = 0;
    for (const ListedKey& key : kPrintStrings) {
        result = plugin::ProbeKey(request, key.name, KeyType::kArray);
        if (result == 0) {
            OwnHandle listed(kListBytes);
            if (!listed.get()) {
                return kXdmr2MethodNoMemory;
            }
            uint32_t size = 0;
            uint32_t count = 0;
            uint16_t valueType = 0;
            result = xdmr2ListEx(session, kClassDevice, key.attribute, &valueType, listed.get(), &size, &count);
            if (result == 0 && valueType == kValueTypeTexts) {
                result = WriteListedTexts(answer, key.name, listed.bytes(), size, count);
            }
        }
        if (result == plugin::kKeyAbsent || plugin::IsBenignResult(result)) {
            continue;
        }
        return result == plugin::kProtocolResult12 ? plugin::kProtocol12Folded : result;
    }
    return xdmr2NormalizeResult(result);
}

intptr_t xdmr2AnswerMediaEditorInfo(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    if (NullArguments(session, request, answer)) {
        return kXdmr2MethodNullArgument;
    }
    intptr_t result = 0;
    for (const ListedKey& key : kMediaEditor) {
        result = plugin::ProbeKey(request, key.name, KeyType::kData);
        if (result != 0) {
            continue;
        }
        OwnHandle listed(kListBytes);
        if (!listed.get()) {
            return kXdmr2MethodNoMemory;
        }
        uint32_t size = 0;
        uint32_t count = 0;
        uint16_t valueType = 0;
        result = xdmr2ListEx(session, kClassDevice, key.attribute, &valueType, listed.get(), &size, &count);
        if (result == 0 && valueType == kValueTypeData) {
            result = plugin::WriteData(answer, plugin::kProtocolCreator, key.name, listed.bytes(), size);
        }
    }
    return xdmr2NormalizeResult(result);
}

intptr_t xdmr2AnswerZentaiChoseiData(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    static constexpr char kKey[] = "Quellan.ZentaiChoseiData";
    const intptr_t probe = plugin::ProbeKey(request, kKey, KeyType::kArray);
    if (probe != 0) {
        return xdmr2NormalizeResult(probe);
    }
    OwnHandle words(0);
    if (!words.get()) {
        return kXdmr2MethodNoMemory;
    }
    uint16_t count = 0;
    const int32_t status = xdmr2GetZentaiChoseiData(session, words.get(), &count);
    return AnswerWords(answer, kKey, status, words.get(), count);
}

intptr_t xdmr2AnswerTargetCharacter(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    static constexpr char kKey[] = "Quellan.TargetCharacter";
    static constexpr char kKind[] = "Quellan.TargetCharacterMediumType";
    static constexpr char kValue[] = "Quellan.TargetCharacterMediumTypeEx";
    const intptr_t probe = plugin::ProbeKey(request, kKey, KeyType::kArray);
    if (probe != 0) {
        return xdmr2NormalizeResult(probe);
    }
    // Without both medium-type values nothing is asked.
    int32_t kind = 0;
    int32_t value = 0;
    if (plugin::ReadSInt32(request, kKind, &kind) != 0 || plugin::ReadSInt32(request, kValue, &value) != 0) {
        return 0;
    }
    OwnHandle words(0);
    if (!words.get()) {
        return kXdmr2MethodNoMemory;
    }
    uint16_t count = 0;
    const int32_t status = xdmr2GetTargetCharacter(session, static_cast<uint8_t>(kind), static_cast<uint16_t>(value),
                                                   words.get(), &count);
    return AnswerWords(answer, kKey, status, words.get(), count);
}
