// The version-2 finisher handlers over the finisher readers of the table layer and the shared answer
// writers.
#include "plugin_v2/Xdmr2FinisherKeys.h"

#include <cstring>
#include <iterator>

#include "plist/MemHandle.h"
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

}  // namespace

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
