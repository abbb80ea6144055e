// The version-2 finisher handlers over the finisher readers of the table layer and the shared answer
// writers.
#include "plugin_v2/Xdmr2FinisherKeys.h"

#include <cstring>
#include <iterator>

#include "plist/ArrayObject.h"
#include "plist/ClassValues.h"
#include "plist/DictObject.h"
#include "plist/MemHandle.h"
#include "plist/StringObject.h"
#include "plist/TicketAnswers.h"
#include "plist/ValueUtil.h"
#include "plugin_common/Fold.h"
#include "plugin_common/TicketKeys.h"
#include "plugin_v2/Xdmr2Entry.h"
#include "plugin_v2/Xdmr2Tables.h"

namespace {

using plugin::KeyType;

constexpr intptr_t kBadArgument = -50;
constexpr int32_t kNotListed = 9;
constexpr uint8_t kEveryFinisher = 255;
constexpr uint32_t kInserterBit = 16;

constexpr char kKeyFinishingList[] = "Quellan.FinishingList";
constexpr char kKeyFinisherName[] = "Quellan.FinisherName";
constexpr char kKeyFinisherType[] = "Quellan.FinisherType";
constexpr char kKeyFinisherBinCount[] = "Quellan.FinisherBinCount";
constexpr char kKeyFinisherPunchType[] = "Quellan.FinisherPunchType";
constexpr char kKeyFinisherInserterType[] = "Quellan.FinisherInserterType";

// The finishing bits in their answer order and the name of each.
struct BitName {
    uint32_t bit;
    const char* name;
};
constexpr BitName kFinishingNames[] = {
    {1, "staple"}, {2, "saddle"}, {4, "punch"}, {8, "folding"}, {16, "inserter"}, {32, "trimming"}, {64, "binder"},
};

// The write rule: the first failed write is the handler's result; later writes still happen.
class Writes {
public:
    void operator+=(intptr_t status) {
        if (result_ == 0) {
            result_ = status;
        }
    }
    intptr_t result() const { return result_; }

private:
    intptr_t result_ = 0;
};

bool Holds(ObjHeader* request, const char* key, KeyType type) { return plugin::ProbeKey(request, key, type) == 0; }

// The finishing bits of the device: every finisher's functions, or, when the device does not list
// them, the finishing attribute's bits with the inserter of the unit list.
int32_t FinishingBits(Xdmr2Session* session, uint32_t* bits) {
    Xdmr2FinisherFunctions functions = {};
    int32_t result = xdmr2GetFinisherInfo(session, kEveryFinisher, &functions);
    *bits = functions.functions;
    if (result != kNotListed) {
        return result;
    }
    result = xdmr2GetFinishingMask(session, bits);
    if (result != 0 && !plugin::IsBenignResult(result)) {
        return result;
    }
    uint8_t inserter = 0;
    result = xdmr2GetPunchSupport(session, &inserter);
    if (result != 0 && !plugin::IsBenignResult(result)) {
        return result;
    }
    if (inserter) {
        *bits |= kInserterBit;
    }
    return 0;
}

constexpr intptr_t kOutOfMemory = -108;
constexpr char kKeyFinisherInfoList[] = "Quellan.FinisherInfoList";

// The detail names in their answer order: the field of the detail bits, the bit and the name.
struct DetailName {
    uint32_t Xdmr2FinisherFunctions::*field;
    uint32_t bit;
    const char* name;
};
constexpr DetailName kDetailNames[] = {
    {&Xdmr2FinisherFunctions::stapling, 1, "staple_stitching"},
    {&Xdmr2FinisherFunctions::punching, 1, "punching_2_holes"},
    {&Xdmr2FinisherFunctions::punching, 2, "punching_2or3_holes"},
    {&Xdmr2FinisherFunctions::punching, 4, "punching_3_holes"},
    {&Xdmr2FinisherFunctions::punching, 8, "punching_French_4_holes"},
    {&Xdmr2FinisherFunctions::punching, 16, "punching_Swedish_4_holes"},
    {&Xdmr2FinisherFunctions::punching, 32, "punching_multiple_holes"},
    {&Xdmr2FinisherFunctions::trimming, 1, "trimming_1_direction"},
    {&Xdmr2FinisherFunctions::trimming, 2, "trimming_3_direction"},
    {&Xdmr2FinisherFunctions::folding, 1, "folding_center"},
    {&Xdmr2FinisherFunctions::folding, 2, "folding_z"},
    {&Xdmr2FinisherFunctions::folding, 4, "folding_c"},
    {&Xdmr2FinisherFunctions::folding, 8, "folding_middle"},
    {&Xdmr2FinisherFunctions::inserting, 1, "inserting_cover_sheet"},
    {&Xdmr2FinisherFunctions::inserting, 2, "inserting_multiple_sheet"},
    {&Xdmr2FinisherFunctions::binding, 1, "perfect_binding"},
};

// A key or value string, released with the scope.
class Text {
public:
    explicit Text(const char* text) : string_(StrCreateWithCString(ObjDefaultAllocator(), text, StrSystemEncoding())) {}
    explicit Text(const uint8_t* pascal) : string_(StrCreateWithPString(ObjDefaultAllocator(), pascal, StrSystemEncoding())) {}
    ~Text() {
        if (string_) {
            ObjRelease(string_);
        }
    }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    ObjHeader* get() const { return string_; }

private:
    ObjHeader* string_;
};

// The names as a text array set into the dictionary under the key (the dictionary takes a copy).
bool SetNames(ObjHeader* dict, const char* key, const char* const* names, uint32_t count) {
    ObjHeader* array = ArrayCreateMutable(ObjDefaultAllocator(), 0, &kObjArrayCallbacks);
    bool made = array != nullptr;
    for (uint32_t i = 0; made && i < count; ++i) {
        const Text name(names[i]);
        made = name.get() && ArrayAppend(array, name.get());
    }
    const Text keyString(key);
    made = made && keyString.get() && DictSetArray(dict, keyString.get(), array) == kTicketOk;
    if (array) {
        ObjRelease(array);
    }
    return made;
}

bool SetNumber(ObjHeader* dict, const char* key, int32_t value) {
    const Text keyString(key);
    return keyString.get() && DictSetSInt32(dict, keyString.get(), value) == kTicketOk;
}

// One finisher's dictionary (its values carrying the dictionary's references, released with
// DictReleaseDeep); null when a value cannot be made.
ObjHeader* FinisherDict(const Xdmr2FinisherEntry& finisher, const Xdmr2FinisherFunctions& functions) {
    ObjHeader* dict = DictCreateMutable(ObjDefaultAllocator(), 0, &kObjDictKeyCallbacks, &kObjDictValueCallbacks);
    if (!dict) {
        return nullptr;
    }
    const char* functionNames[std::size(kFinishingNames)] = {};
    uint32_t functionCount = 0;
    for (const BitName& row : kFinishingNames) {
        if ((functions.functions & row.bit) != 0) {
            functionNames[functionCount++] = row.name;
        }
    }
    const char* detailNames[std::size(kDetailNames)] = {};
    uint32_t detailCount = 0;
    for (const DetailName& row : kDetailNames) {
        if ((functions.*row.field & row.bit) != 0) {
            detailNames[detailCount++] = row.name;
        }
    }
    const Text nameKey("Quellan.FinisherInfoName");
    const Text name(finisher.name);
    bool made = nameKey.get() && name.get() && DictSetString(dict, nameKey.get(), name.get()) == kTicketOk;
    made = made && SetNumber(dict, "Quellan.FinisherInfoType", finisher.type);
    made = made && SetNumber(dict, "Quellan.FinisherInfoBinNum", finisher.binCount);
    made = made && SetNames(dict, "Quellan.FinisherInfoFunc", functionNames, functionCount);
    made = made && SetNames(dict, "Quellan.FinisherInfoDetailFunc", detailNames, detailCount);
    if (!made) {
        DictReleaseDeep(dict, 0);
        return nullptr;
    }
    return dict;
}

}  // namespace

intptr_t xdmr2WriteFinisherInfoList(ObjHeader* answer, const Xdmr2FinisherEntry* finishers,
                                    const Xdmr2FinisherFunctions* functions, uint32_t count) {
    if (!answer || (count != 0 && (!finishers || !functions))) {
        return kBadArgument;
    }
    // The array holds no references of its own: each dictionary keeps the one it was made with.
    ObjHeader* array = ArrayCreateMutable(ObjDefaultAllocator(), 0, nullptr);
    bool made = array != nullptr;
    for (uint32_t i = 0; made && i < count; ++i) {
        ObjHeader* dict = FinisherDict(finishers[i], functions[i]);
        made = dict && ArrayAppend(array, dict);
        if (dict && !made) {
            DictReleaseDeep(dict, 0);
        }
    }
    const Text key(kKeyFinisherInfoList);
    made = made && key.get();
    const intptr_t result = made ? TicketSetArray(answer, key.get(), array) : kOutOfMemory;
    if (array) {
        ArrayReleaseDeep(array);
    }
    return result;
}

intptr_t xdmr2GetFinisherInfoList(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    if (!session || !request || !answer) {
        return kBadArgument;
    }
    intptr_t result = plugin::ProbeKey(request, kKeyFinisherInfoList, KeyType::kArray);
    if (result != 0) {
        return xdmr2NormalizeResult(result);
    }
    uint32_t count = 0;
    Xdmr2FinisherEntry* finishers = nullptr;
    result = xdmr2GetFinisherList(session, &count, &finishers);
    Xdmr2FinisherFunctions* functions = nullptr;
    if (result == 0 && count != 0) {
        functions = reinterpret_cast<Xdmr2FinisherFunctions*>(MemAllocClear(count * sizeof(Xdmr2FinisherFunctions)));
        result = functions ? 0 : kOutOfMemory;
    }
    for (uint32_t i = 0; result == 0 && i < count; ++i) {
        result = xdmr2GetFinisherInfo(session, finishers[i].kind, &functions[i]);
    }
    if (result == 0) {
        result = xdmr2WriteFinisherInfoList(answer, finishers, functions, count);
    }
    MemFree(functions);
    MemFree(finishers);
    return xdmr2NormalizeResult(result);
}

intptr_t xdmr2AnswerFinishingList(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    if (!session || !request || !answer) {
        return kBadArgument;
    }
    intptr_t result = plugin::ProbeKey(request, kKeyFinishingList, KeyType::kArray);
    if (result != 0) {
        return xdmr2NormalizeResult(result);
    }
    uint32_t bits = 0;
    result = FinishingBits(session, &bits);
    if (result != 0) {
        return xdmr2NormalizeResult(result);
    }
    const char* names[std::size(kFinishingNames)] = {};
    uint32_t count = 0;
    for (const BitName& row : kFinishingNames) {
        if ((bits & row.bit) != 0) {
            names[count++] = row.name;
        }
    }
    if (count != 0) {
        result = plugin::WriteConstTextArray(answer, kKeyFinishingList, names, count);
    }
    return xdmr2NormalizeResult(result);
}

intptr_t xdmr2AnswerFinisher(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    if (!session || !request || !answer) {
        return kBadArgument;
    }
    const bool name = Holds(request, kKeyFinisherName, KeyType::kText);
    const bool type = Holds(request, kKeyFinisherType, KeyType::kSInt32);
    const bool bins = Holds(request, kKeyFinisherBinCount, KeyType::kSInt32);
    const bool punch = Holds(request, kKeyFinisherPunchType, KeyType::kSInt32);
    const intptr_t last = plugin::ProbeKey(request, kKeyFinisherInserterType, KeyType::kSInt32);
    if (last != 0 && last != plugin::kKeyAbsent) {
        return xdmr2NormalizeResult(last);
    }
    const bool inserter = last == 0;
    if (!name && !type && !bins && !punch && !inserter) {
        return 0;
    }
    uint32_t count = 0;
    Xdmr2FinisherEntry* finishers = nullptr;
    intptr_t result = xdmr2GetFinisherList(session, &count, &finishers);
    if (result != 0) {
        MemFree(finishers);
        return xdmr2NormalizeResult(result);
    }
    uint8_t finisherName[kXdmr2LongName + 1] = {};
    uint8_t finisherType = 0;
    uint8_t binCount = 0;
    uint8_t punchType = 0;
    uint8_t inserterType = 0;
    // Only a device with exactly one finisher names it.
    if (count == 1) {
        std::memcpy(finisherName, finishers[0].name, sizeof(finisherName));
        finisherType = finishers[0].type;
        binCount = finishers[0].binCount;
        result = xdmr2GetFinisherUnits(session, &punchType, &binCount, &inserterType);
    }
    MemFree(finishers);
    if (result != 0) {
        return xdmr2NormalizeResult(result);
    }
    Writes writes;
    if (name) {
        writes += plugin::WritePascalText(answer, kKeyFinisherName, finisherName, plugin::EmptyText::kUnknown);
    }
    if (type) {
        writes += plugin::WriteSInt32(answer, kKeyFinisherType, finisherType);
    }
    if (bins) {
        writes += plugin::WriteSInt32(answer, kKeyFinisherBinCount, binCount);
    }
    if (punch) {
        writes += plugin::WriteSInt32(answer, kKeyFinisherPunchType, punchType);
    }
    if (inserter) {
        writes += plugin::WriteSInt32(answer, kKeyFinisherInserterType, inserterType);
    }
    return xdmr2NormalizeResult(writes.result());
}
