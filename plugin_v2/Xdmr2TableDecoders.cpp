// The version-2 table decoders over the bounded reader. Each walk runs twice: once to check the whole
// answer, then, only when it held, to change the rows, so a bad answer leaves nothing half applied.
#include "plugin_v2/Xdmr2TableDecoders.h"

#include <cstring>

#include "platform/bytes.h"
#include "plugin_common/PackedDate.h"
#include "plugin_common/ProtocolReads.h"

namespace {

using platform::ByteReader;

constexpr int32_t kShort = 9;
constexpr uint16_t kAttrTrays = 2150;
constexpr uint16_t kAttrTrayMedia = 2152;
constexpr uint16_t kAttrTrayMediumCodes = 2216;
constexpr uint16_t kAttrTrayLibraries = 2356;
constexpr uint16_t kAttrBins = 2153;
constexpr uint16_t kAttrBinLingers = 2154;
constexpr uint16_t kAttrFinishers = 2297;
constexpr uint16_t kAttrFinisherFunctions = 2321;
constexpr uint16_t kAttrUnits = 2163;
constexpr uint16_t kAttrFinishing = 2054;

// The smallest entry of each list, for the count check.
constexpr size_t kTrayEntryMin = 11;
constexpr size_t kTrayMediumEntry = 18;
constexpr size_t kTrayCodeEntry = 5;
constexpr size_t kLibraryEntryMin = 9;
constexpr size_t kBinEntryMin = 26;
constexpr size_t kBinTail = 20;
constexpr size_t kBinCapacityAt = 16;
constexpr size_t kBinLingerEntry = 3;
constexpr size_t kFinisherEntryMin = 7;
constexpr size_t kFinisherFunctionsMin = 2;
constexpr size_t kFunctionMin = 5;
constexpr size_t kDetailBytes = 5;
constexpr size_t kUnitEntryMin = 23;
constexpr size_t kUnitHeadBytes = 3;
constexpr size_t kUnitMiddleBytes = 16;
constexpr size_t kFinishingEntry = 5;

// A reader over the answer, past its attribute id; failed when the id is another.
ByteReader AnswerReader(const uint8_t* bytes, size_t size, uint16_t id) {
    ByteReader reader(bytes, size);
    if (reader.U16() != id) {
        reader.Fail();
    }
    return reader;
}

// Up to 10 alias bytes of a k-byte list into aliases.
void KeepAliases(uint8_t* aliases, const uint8_t* listed, size_t k) {
    std::memcpy(aliases, listed, k < kXdmr2AliasBytes ? k : kXdmr2AliasBytes);
}

template <class Row>
Row* RowOfNumber(Row* rows, uint32_t count, uint8_t Row::*number, uint8_t wanted) {
    for (uint32_t i = 0; i < count; ++i) {
        if (rows[i].*number == wanted) {
            return &rows[i];
        }
    }
    return nullptr;
}

// Runs the walk once to check the answer and once more, with apply set, to use it.
template <class Walk>
int32_t CheckThenApply(Walk&& walk) {
    if (!walk(false)) {
        return kShort;
    }
    walk(true);
    return 0;
}

}  // namespace

void xdmr2DefaultTrayRow(Xdmr2TrayRow* row) {
    std::memset(row, 0, sizeof(*row));
    row->rowSize = sizeof(Xdmr2TrayRow);
    row->trayType = kXdmr2TrayTypeDefault;
    row->orientation = kXdmr2TrayOrientationDefault;
    std::memset(row->aliases, kXdmr2TrayAliasDefault, sizeof(row->aliases));
    row->mediumType = kXdmr2MediumTypeDefault;
    row->mediumColor = kXdmr2MediumColorDefault;
    row->extendedType = kXdmr2ExtendedTypeDefault;
}

int32_t xdmr2DecodeTrayList(const uint8_t* bytes, size_t size, Xdmr2TrayRow* rows, uint32_t capacity,
                            uint32_t* count) {
    uint32_t listed = 0;
    const int32_t result = CheckThenApply([&](bool apply) {
        ByteReader reader = AnswerReader(bytes, size, kAttrTrays);
        if (!plugin::ReadCount(reader, 1, kTrayEntryMin, &listed) || (rows && listed > capacity)) {
            return false;
        }
        for (uint32_t i = 0; i < listed; ++i) {
            Xdmr2TrayRow* row = apply && rows ? &rows[i] : nullptr;
            if (row) {
                xdmr2DefaultTrayRow(row);
            }
            const uint8_t number = reader.U8();
            reader.Skip(2);
            plugin::ReadPascal(reader, row ? row->trayName : nullptr, kXdmr2ShortName);
            const uint8_t type = reader.U8();
            const uint8_t aliasCount = reader.U8();
            const uint8_t* aliases = reader.Take(aliasCount);
            const uint8_t orientation = reader.U8();
            const uint32_t capacityRead = reader.U32();
            if (reader.Failed()) {
                return false;
            }
            if (row) {
                row->trayNumber = number;
                row->trayType = type;
                KeepAliases(row->aliases, aliases, aliasCount);
                row->orientation = orientation;
                row->maxCapacity = capacityRead;
            }
        }
        return true;
    });
    if (result == 0 && count) {
        *count = listed;
    }
    return result;
}

int32_t xdmr2ApplyTrayMedia(const uint8_t* bytes, size_t size, Xdmr2TrayRow* rows, uint32_t count) {
    return CheckThenApply([&](bool apply) {
        ByteReader reader = AnswerReader(bytes, size, kAttrTrayMedia);
        uint32_t entries = 0;
        if (!plugin::ReadCount(reader, 1, kTrayMediumEntry, &entries)) {
            return false;
        }
        for (uint32_t i = 0; i < entries; ++i) {
            const uint8_t number = reader.U8();
            reader.Skip(1);
            const uint8_t type = reader.U8();
            const uint8_t colour = reader.U8();
            const uint16_t sizeId = reader.U16();
            const uint32_t width = reader.U32();
            const uint32_t height = reader.U32();
            reader.Skip(1);
            const uint8_t orientation = reader.U8();
            const uint8_t linger = reader.U8();
            reader.Skip(1);
            Xdmr2TrayRow* row = apply ? RowOfNumber(rows, count, &Xdmr2TrayRow::trayNumber, number) : nullptr;
            if (row) {
                row->mediumType = type;
                row->mediumColor = colour;
                row->mediumSizeId = sizeId;
                row->mediumWidth = width;
                row->mediumHeight = height;
                row->mediumOrientation = orientation;
                row->mediumLinger = linger;
            }
        }
        return !reader.Failed();
    });
}

int32_t xdmr2ApplyTrayMediumCodes(const uint8_t* bytes, size_t size, Xdmr2TrayRow* rows, uint32_t count) {
    return CheckThenApply([&](bool apply) {
        ByteReader reader = AnswerReader(bytes, size, kAttrTrayMediumCodes);
        uint32_t entries = 0;
        if (!plugin::ReadCount(reader, 1, kTrayCodeEntry, &entries)) {
            return false;
        }
        for (uint32_t i = 0; i < entries; ++i) {
            const uint8_t number = reader.U8();
            const uint8_t codeType = reader.U8();
            const uint8_t flag = reader.U8();
            const uint16_t extended = reader.U16();
            Xdmr2TrayRow* row = apply ? RowOfNumber(rows, count, &Xdmr2TrayRow::trayNumber, number) : nullptr;
            if (row) {
                row->mediumCodeType = codeType;
                row->extendedFlag = flag;
                row->extendedType = extended;
            }
        }
        return !reader.Failed();
    });
}

int32_t xdmr2ApplyTrayLibraries(const uint8_t* bytes, size_t size, Xdmr2TrayRow* rows, uint32_t count) {
    return CheckThenApply([&](bool apply) {
        ByteReader reader = AnswerReader(bytes, size, kAttrTrayLibraries);
        uint32_t entries = 0;
        if (!plugin::ReadCount(reader, 2, kLibraryEntryMin, &entries)) {
            return false;
        }
        for (uint32_t i = 0; i < entries; ++i) {
            const uint8_t number = reader.U8();
            const uint32_t library = reader.U32();
            const uint16_t code = reader.U16();
            Xdmr2TrayRow* row = apply ? RowOfNumber(rows, count, &Xdmr2TrayRow::trayNumber, number) : nullptr;
            plugin::ReadPascal(reader, row ? row->brandName : nullptr, kXdmr2LongName);
            reader.Skip(reader.U8());
            if (reader.Failed()) {
                return false;
            }
            if (row) {
                row->libraryId = library;
                row->brandCode = code;
            }
        }
        return true;
    });
}

int32_t xdmr2DecodeMediumName(const uint8_t* bytes, size_t size, uint8_t* name) {
    ByteReader reader(bytes, size);
    uint8_t value[kXdmr2LongName + 1] = {};
    reader.Skip(3);
    plugin::ReadPascal(reader, nullptr, kXdmr2LongName);
    reader.Skip(5);
    plugin::ReadPascal(reader, value, kXdmr2LongName);
    if (reader.Failed()) {
        return kShort;
    }
    if (name) {
        std::memcpy(name, value, sizeof(value));
    }
    return 0;
}

int32_t xdmr2DecodeBinList(const uint8_t* bytes, size_t size, Xdmr2BinRow* rows, uint32_t capacity,
                           uint32_t* count) {
    uint32_t listed = 0;
    const int32_t result = CheckThenApply([&](bool apply) {
        ByteReader reader = AnswerReader(bytes, size, kAttrBins);
        if (!plugin::ReadCount(reader, 1, kBinEntryMin, &listed) || (rows && listed > capacity)) {
            return false;
        }
        for (uint32_t i = 0; i < listed; ++i) {
            Xdmr2BinRow* row = apply && rows ? &rows[i] : nullptr;
            if (row) {
                std::memset(row, 0, sizeof(*row));
                row->rowSize = sizeof(Xdmr2BinRow);
                row->nameEnable = 1;
                row->binType = 1;
            }
            const uint8_t number = reader.U8();
            reader.Skip(2);
            plugin::ReadPascal(reader, row ? row->binName : nullptr, kXdmr2ShortName);
            const uint8_t type = reader.U8();
            const uint8_t aliasCount = reader.U8();
            const uint8_t* aliases = reader.Take(aliasCount);
            const uint8_t* tail = reader.Take(kBinTail);
            if (reader.Failed()) {
                return false;
            }
            if (row) {
                row->binNumber = number;
                row->binType = type;
                KeepAliases(row->aliases, aliases, aliasCount);
                row->maxCapacity = platform::LoadU32LE(tail, kBinCapacityAt);
            }
        }
        return true;
    });
    if (result == 0 && count) {
        *count = listed;
    }
    return result;
}

int32_t xdmr2ApplyBinLingers(const uint8_t* bytes, size_t size, Xdmr2BinRow* rows, uint32_t count) {
    return CheckThenApply([&](bool apply) {
        ByteReader reader = AnswerReader(bytes, size, kAttrBinLingers);
        uint32_t entries = 0;
        if (!plugin::ReadCount(reader, 1, kBinLingerEntry, &entries)) {
            return false;
        }
        for (uint32_t i = 0; i < entries; ++i) {
            const uint8_t number = reader.U8();
            const uint8_t linger = reader.U8();
            reader.Skip(1);
            Xdmr2BinRow* row = apply ? RowOfNumber(rows, count, &Xdmr2BinRow::binNumber, number) : nullptr;
            if (row) {
                row->linger = linger;
            }
        }
        return !reader.Failed();
    });
}

int32_t xdmr2DecodeFinisherList(const uint8_t* bytes, size_t size, Xdmr2FinisherEntry* entries,
                                uint32_t capacity, uint32_t* count) {
    uint32_t listed = 0;
    const int32_t result = CheckThenApply([&](bool apply) {
        ByteReader reader = AnswerReader(bytes, size, kAttrFinishers);
        if (!plugin::ReadCount(reader, 1, kFinisherEntryMin, &listed) || (entries && listed > capacity)) {
            return false;
        }
        for (uint32_t i = 0; i < listed; ++i) {
            Xdmr2FinisherEntry* entry = apply && entries ? &entries[i] : nullptr;
            if (entry) {
                std::memset(entry, 0, sizeof(*entry));
            }
            const uint8_t kind = reader.U8();
            reader.Skip(2);
            plugin::ReadPascal(reader, entry ? entry->name : nullptr, kXdmr2LongName);
            const uint8_t type = reader.U8();
            const uint8_t bins = reader.U8();
            reader.Skip(bins);
            reader.Skip(1);
            if (reader.Failed()) {
                return false;
            }
            if (entry) {
                entry->kind = kind;
                entry->type = type;
                entry->binCount = bins;
            }
        }
        return true;
    });
    if (result == 0 && count) {
        *count = listed;
    }
    return result;
}

namespace {

struct FunctionBit {
    uint8_t code;
    uint32_t bit;
};
constexpr FunctionBit kFunctionBits[] = {{1, 1}, {2, 2}, {3, 4}, {4, 32}, {5, 8}, {6, 16}, {8, 64}};

struct DetailBit {
    uint8_t function;
    uint8_t detail;
    uint32_t Xdmr2FinisherFunctions::*field;
    uint32_t bit;
};
constexpr DetailBit kDetailBits[] = {
    {1, 1, &Xdmr2FinisherFunctions::stapling, 1},   {3, 3, &Xdmr2FinisherFunctions::punching, 1},
    {3, 4, &Xdmr2FinisherFunctions::punching, 2},   {3, 5, &Xdmr2FinisherFunctions::punching, 4},
    {3, 6, &Xdmr2FinisherFunctions::punching, 8},   {3, 7, &Xdmr2FinisherFunctions::punching, 16},
    {3, 19, &Xdmr2FinisherFunctions::punching, 32}, {4, 8, &Xdmr2FinisherFunctions::trimming, 1},
    {4, 9, &Xdmr2FinisherFunctions::trimming, 2},   {5, 10, &Xdmr2FinisherFunctions::folding, 1},
    {5, 11, &Xdmr2FinisherFunctions::folding, 2},   {5, 12, &Xdmr2FinisherFunctions::folding, 4},
    {5, 13, &Xdmr2FinisherFunctions::folding, 8},   {6, 14, &Xdmr2FinisherFunctions::inserting, 1},
    {6, 15, &Xdmr2FinisherFunctions::inserting, 2}, {8, 16, &Xdmr2FinisherFunctions::binding, 1},
};

constexpr uint8_t kEveryFinisher = 255;
constexpr uint8_t kUnitPuncher = 6;
constexpr uint8_t kUnitInserter = 7;
constexpr uint8_t kUnitTwoBins = 10;
constexpr uint8_t kTwoBins = 2;

}  // namespace

int32_t xdmr2DecodeFinisherFunctions(const uint8_t* bytes, size_t size, uint8_t kind, Xdmr2FinisherFunctions* out) {
    Xdmr2FinisherFunctions found = {};
    ByteReader reader = AnswerReader(bytes, size, kAttrFinisherFunctions);
    uint32_t finishers = 0;
    if (plugin::ReadCount(reader, 1, kFinisherFunctionsMin, &finishers)) {
        for (uint32_t i = 0; i < finishers && !reader.Failed(); ++i) {
            const uint8_t finisherKind = reader.U8();
            const bool taken = kind == kEveryFinisher || finisherKind == kind;
            uint32_t functions = 0;
            plugin::ReadCount(reader, 1, kFunctionMin, &functions);
            for (uint32_t f = 0; f < functions && !reader.Failed(); ++f) {
                const uint8_t code = reader.U8();
                reader.Skip(2);
                plugin::ReadPascal(reader, nullptr, kXdmr2LongName);
                uint32_t details = 0;
                plugin::ReadCount(reader, 1, kDetailBytes, &details);
                for (uint32_t d = 0; d < details && !reader.Failed(); ++d) {
                    const uint8_t detail = reader.U8();
                    reader.Skip(kDetailBytes - 1);
                    for (const DetailBit& row : kDetailBits) {
                        if (taken && !reader.Failed() && row.function == code && row.detail == detail) {
                            found.*row.field |= row.bit;
                        }
                    }
                }
                for (const FunctionBit& row : kFunctionBits) {
                    if (taken && row.code == code) {
                        found.functions |= row.bit;
                    }
                }
            }
        }
    }
    if (reader.Failed()) {
        return kShort;
    }
    if (out) {
        *out = found;
    }
    return 0;
}

int32_t xdmr2DecodeFinisherUnits(const uint8_t* bytes, size_t size, uint8_t* punchType, uint8_t* binCount,
                                 uint8_t* inserterType, uint8_t* hasInserter) {
    uint8_t punch = punchType ? *punchType : 0;
    uint8_t bins = binCount ? *binCount : 0;
    uint8_t inserter = inserterType ? *inserterType : 0;
    uint8_t inserterListed = 0;
    ByteReader reader = AnswerReader(bytes, size, kAttrUnits);
    uint32_t units = 0;
    if (plugin::ReadCount(reader, 1, kUnitEntryMin, &units)) {
        for (uint32_t i = 0; i < units && !reader.Failed(); ++i) {
            reader.Skip(kUnitHeadBytes);
            plugin::ReadPascal(reader, nullptr, kXdmr2LongName);
            const uint8_t kind = reader.U8();
            reader.Skip(kUnitMiddleBytes);
            reader.Skip(reader.U8());
            const uint8_t blockLength = reader.U8();
            const uint8_t* block = reader.Take(blockLength);
            if (reader.Failed()) {
                break;
            }
            if (kind == kUnitInserter) {
                inserterListed = 1;
            }
            if (kind == kUnitTwoBins && bins == 0) {
                bins = kTwoBins;
            }
            if (blockLength == 0) {
                continue;
            }
            if (kind == kUnitPuncher) {
                punch = block[0];
            } else if (kind == kUnitInserter) {
                inserter = block[0];
            }
        }
    }
    if (reader.Failed()) {
        return kShort;
    }
    if (punchType) {
        *punchType = punch;
    }
    if (binCount) {
        *binCount = bins;
    }
    if (inserterType) {
        *inserterType = inserter;
    }
    if (hasInserter) {
        *hasInserter = inserterListed;
    }
    return 0;
}

int32_t xdmr2DecodeFinishingMask(const uint8_t* bytes, size_t size, uint32_t* mask) {
    struct FinishingBit {
        uint16_t code;
        bool anySubCode;
        uint16_t subCode;
        uint32_t bit;
    };
    constexpr FinishingBit kBits[] = {
        {12, true, 0, 1}, {14, true, 0, 2}, {5, true, 0, 4}, {10, false, 215, 8}, {3, true, 0, 32},
    };
    ByteReader reader = AnswerReader(bytes, size, kAttrFinishing);
    uint32_t entries = 0;
    uint32_t bits = 0;
    if (plugin::ReadCount(reader, 2, kFinishingEntry, &entries)) {
        for (uint32_t i = 0; i < entries; ++i) {
            const uint16_t code = reader.U16();
            const uint16_t subCode = reader.U16();
            const uint8_t flag = reader.U8();
            for (const FinishingBit& row : kBits) {
                if (flag == 1 && row.code == code && (row.anySubCode || row.subCode == subCode)) {
                    bits |= row.bit;
                }
            }
        }
    }
    if (reader.Failed()) {
        return kShort;
    }
    if (mask) {
        *mask = bits;
    }
    return 0;
}

namespace {

constexpr uint16_t kAttrBoxNumber = 10617;
constexpr uint16_t kAttrBoxName = 10601;
constexpr uint16_t kAttrBoxExecutePrint = 10911;
constexpr uint16_t kAttrJobName = 4;
constexpr uint16_t kAttrJobOwner = 6;
constexpr uint16_t kAttrJobState = 283;
constexpr uint16_t kAttrImpressions = 275;
constexpr uint16_t kAttrDataSize = 263;
constexpr uint16_t kAttrJobTime = 9;
constexpr uint16_t kAttrBinders = 2027;
constexpr uint16_t kAttrTrayOfBinder = 2158;
constexpr uint16_t kAttrMedium = 2029;
constexpr uint16_t kAttrExtendedMedium = 2214;
constexpr uint16_t kAttrFormName = 11804;
constexpr uint16_t kAttrFormTime = 11806;
constexpr size_t kTrayOfBinderEntryMin = 3;

// Walks a Get2 answer: visit(handle, id, value reader) for every attribute, the reader over exactly the
// attribute's value bytes; false when the answer or a value visit fails.
template <class Visit>
bool WalkGet2(const uint8_t* bytes, size_t size, Visit&& visit) {
    ByteReader reader(bytes, size);
    while (reader.Remaining() > 0) {
        const uint32_t handle = reader.U32();
        const uint16_t attributes = reader.U16();
        for (uint16_t i = 0; i < attributes && !reader.Failed(); ++i) {
            const uint16_t id = reader.U16();
            const uint16_t length = reader.U16();
            const uint8_t* value = reader.Take(length);
            if (reader.Failed()) {
                break;
            }
            ByteReader valueReader(value, length);
            if (!visit(handle, id, valueReader) || valueReader.Failed()) {
                return false;
            }
        }
    }
    return !reader.Failed();
}

template <class Entry>
Entry* EntryOfHandle(Entry* entries, uint32_t count, uint32_t handle) {
    for (uint32_t i = 0; i < count; ++i) {
        if (entries[i].handle == handle) {
            return &entries[i];
        }
    }
    return nullptr;
}

// A coded text into a name and a u32 code (a null name only checks it).
void ReadCodedName(ByteReader& value, uint8_t* name, uint32_t* code) {
    uint16_t read = 0;
    plugin::ReadCodedText(value, &read, name, kXdmr2ShortName);
    if (code && !value.Failed()) {
        *code = read;
    }
}

}  // namespace

int32_t xdmr2ApplyFileBoxAnswer(const uint8_t* bytes, size_t size, Xdmr2FileBoxEntry* entries, uint32_t count) {
    return CheckThenApply([&](bool apply) {
        return WalkGet2(bytes, size, [&](uint32_t handle, uint16_t id, ByteReader& value) {
            Xdmr2FileBoxEntry* entry = apply ? EntryOfHandle(entries, count, handle) : nullptr;
            if (id == kAttrBoxNumber) {
                const uint16_t number = value.U16();
                if (entry) {
                    entry->number = number;
                }
            } else if (id == kAttrBoxName) {
                ReadCodedName(value, entry ? entry->name : nullptr, entry ? &entry->nameCode : nullptr);
            } else if (id == kAttrBoxExecutePrint) {
                const uint8_t flag = value.U8();
                if (entry) {
                    entry->executePrint = flag;
                }
            }
            return true;
        });
    });
}

int32_t xdmr2ApplyFileAnswer(const uint8_t* bytes, size_t size, Xdmr2FileEntry* entries, uint32_t count) {
    return CheckThenApply([&](bool apply) {
        return WalkGet2(bytes, size, [&](uint32_t handle, uint16_t id, ByteReader& value) {
            Xdmr2FileEntry* entry = apply ? EntryOfHandle(entries, count, handle) : nullptr;
            switch (id) {
                case kAttrJobName:
                    ReadCodedName(value, entry ? entry->name : nullptr, entry ? &entry->nameCode : nullptr);
                    break;
                case kAttrJobOwner:
                    ReadCodedName(value, entry ? entry->owner : nullptr, entry ? &entry->ownerCode : nullptr);
                    break;
                case kAttrJobState: {
                    const uint8_t state = value.U8();
                    if (entry) {
                        entry->status = state;
                    }
                    break;
                }
                case kAttrImpressions: {
                    const uint32_t impressions = value.U32();
                    if (entry) {
                        entry->impressions = impressions;
                    }
                    break;
                }
                case kAttrDataSize: {
                    const uint32_t dataSize = value.U32();
                    const uint8_t unit = value.U8();
                    if (entry) {
                        entry->dataSize = dataSize;
                        entry->sizeUnit = unit;
                    }
                    break;
                }
                case kAttrJobTime:
                    plugin::ReadPackedDate(value, entry ? &entry->time : nullptr, true);
                    break;
                default:
                    break;
            }
            return true;
        });
    });
}

int32_t xdmr2ApplyFormAnswer(const uint8_t* bytes, size_t size, Xdmr2FormEntry* entries, uint32_t count) {
    return CheckThenApply([&](bool apply) {
        return WalkGet2(bytes, size, [&](uint32_t handle, uint16_t id, ByteReader& value) {
            Xdmr2FormEntry* entry = apply ? EntryOfHandle(entries, count, handle) : nullptr;
            if (id == kAttrFormName) {
                uint32_t code = 0;
                ReadCodedName(value, entry ? entry->name : nullptr, &code);
                if (entry) {
                    entry->nameCode = static_cast<uint16_t>(code);
                }
            } else if (id == kAttrFormTime) {
                plugin::ReadPackedDate(value, entry ? &entry->time : nullptr, false);
            }
            return true;
        });
    });
}

int32_t xdmr2ReadFirstBinders(const uint8_t* bytes, size_t size, const Xdmr2FileEntry* entries, uint32_t count,
                              uint32_t* binders) {
    return CheckThenApply([&](bool apply) {
        for (uint32_t i = 0; apply && i < count; ++i) {
            binders[i] = 0;
        }
        return WalkGet2(bytes, size, [&](uint32_t handle, uint16_t id, ByteReader& value) {
            if (id != kAttrBinders) {
                return true;
            }
            uint32_t listed = 0;
            plugin::ReadCount(value, 2, sizeof(uint32_t), &listed);
            const uint32_t first = listed != 0 ? value.U32() : 0;
            for (uint32_t i = 0; apply && i < count; ++i) {
                if (entries[i].handle == handle) {
                    binders[i] = first;
                }
            }
            return true;
        });
    });
}

int32_t xdmr2ApplyBinderAnswer(const uint8_t* bytes, size_t size, Xdmr2FileEntry* entries, const uint32_t* binders,
                               uint32_t count) {
    return CheckThenApply([&](bool apply) {
        return WalkGet2(bytes, size, [&](uint32_t handle, uint16_t id, ByteReader& value) {
            Xdmr2FileEntry read = {};
            bool known = true;
            if (id == kAttrTrayOfBinder) {
                uint32_t listed = 0;
                if (plugin::ReadCount(value, 1, kTrayOfBinderEntryMin, &listed) && listed != 0) {
                    read.trayAlias = value.U8();
                    read.trayNumber = value.U8();
                }
            } else if (id == kAttrMedium) {
                read.mediumType = value.U8();
                value.Skip(1);
                read.mediumSizeId = value.U16();
                read.mediumWidth = value.U32();
                read.mediumHeight = value.U32();
                value.Skip(1);
            } else if (id == kAttrExtendedMedium) {
                value.Skip(1);
                read.extendedType = value.U16();
            } else {
                known = false;
            }
            for (uint32_t i = 0; apply && known && !value.Failed() && i < count; ++i) {
                if (handle == 0 || binders[i] != handle) {
                    continue;
                }
                Xdmr2FileEntry& entry = entries[i];
                if (id == kAttrTrayOfBinder) {
                    entry.trayAlias = read.trayAlias;
                    entry.trayNumber = read.trayNumber;
                } else if (id == kAttrMedium) {
                    entry.mediumType = read.mediumType;
                    entry.mediumSizeId = read.mediumSizeId;
                    entry.mediumWidth = read.mediumWidth;
                    entry.mediumHeight = read.mediumHeight;
                } else {
                    entry.extendedType = read.extendedType;
                }
            }
            return true;
        });
    });
}
