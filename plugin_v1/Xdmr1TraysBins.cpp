// The version-1 tray, bin, finishing and finisher readers: each attribute is read whole through the
// request layer (paged when it is longer than one packet) and decoded through the bounded reader into
// the rows of a list handle or into plain values.
#include "plugin_v1/Xdmr1TraysBins.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "platform/bytes.h"
#include "plugin_common/CodeLists.h"
#include "plugin_common/Fold.h"
#include "plugin_common/ProtocolReads.h"
#include "plugin_v1/Xdmr1Capabilities.h"
#include "plugin_v1/Xdmr1ModelRules.h"
#include "plugin_v1/Xdmr1Requests.h"
#include "plugin_v1/Xdmr1Session.h"

namespace {

constexpr int32_t kBadArgument = -50;
constexpr int32_t kOutOfMemory = -108;
constexpr intptr_t kShort = plugin::kShortAnswer;
constexpr uint32_t kClassDevice = 101;
constexpr uint32_t kClassJobs = 501;
constexpr uint32_t kClassPrinter = 601;
constexpr uint16_t kAttrComponents = 1050;
constexpr uint32_t kFirstReadBytes = 512;

// The trayBinAttributeMask bits of the attributes.
constexpr uint32_t kMask2085 = 1;
constexpr uint32_t kMask2150 = 2;
constexpr uint32_t kMask2086 = 4;
constexpr uint32_t kMask2152 = 8;
constexpr uint32_t kMask2088 = 16;
constexpr uint32_t kMask2153 = 32;
constexpr uint32_t kMask2154 = 64;
constexpr uint32_t kMask2216 = 128;

constexpr uint8_t kDefaultTrayType = 2;
constexpr uint8_t kDefaultTrayOrientation = 3;
constexpr uint8_t kDefaultTrayAlias = 101;
constexpr uint8_t kDefaultMediumType = 1;
constexpr uint8_t kDefaultMediumColor = 255;
constexpr uint16_t kDefaultMediumTypeEx = 1;

// 2085: the layout after the type, by the type.
constexpr uint8_t kTypeWithLongMedium = 2;
constexpr size_t kLongMediumBytes = 41;
constexpr size_t kShortMediumSkip = 8;
constexpr size_t kShortMediumTail = 16;
// 2086: the entry's length by its kind, and the bytes read of it (number, capacity, kind).
constexpr uint8_t kCapacityKindLong = 2;
constexpr size_t kCapacityEntryLong = 46;
constexpr size_t kCapacityEntryShort = 32;
constexpr size_t kCapacityEntryRead = 4;
constexpr size_t kTrayMediaEntry = 18;
constexpr size_t kTrayMediaExEntry = 5;
constexpr size_t kBinLingerEntry = 3;
constexpr size_t kBinFixedBytes = 16;
constexpr size_t kUnitCodeEntry = 21;
constexpr size_t kFinishingEntry = 5;
constexpr size_t kUnitHeadBytes = 3;
constexpr size_t kUnitFixedBytes = 16;
constexpr size_t kFinisherHeadBytes = 3;

// The type a 2085 tray takes from its number.
struct NumberType {
    uint8_t firstNumber;
    uint8_t lastNumber;
    uint8_t type;
};
constexpr NumberType kTypesByNumber[] = {{1, 4, 2}, {10, 10, 4}, {20, 20, 1}};

// The finishing codes of the sources and their bits.
struct CodeBits {
    uint8_t code;
    uint32_t bit;
};
constexpr CodeBits kUnitCodeBits[] = {{12, 1}, {14, 2}, {9, 4}, {5, 8}, {15, 32}, {16, 64}, {17, 128}};
constexpr CodeBits kGenericBits[] = {{12, 1}, {14, 2}, {5, 8}, {3, 0x200}};
constexpr uint8_t kFoldingCode = 10;
constexpr uint16_t kFoldingValue = 215;
constexpr uint32_t kFoldingBit = 16;
constexpr uint8_t kOptionCode = 1;
constexpr uint32_t kOptionCodeBit = 32;
constexpr uint32_t kOptionEntryBit = 1;
constexpr uint8_t kFlagSupported = 1;
constexpr uint8_t kFirmwareKind = 4;
constexpr uint8_t kUnitCodeVersion = 4;

constexpr uint8_t kUnitPuncher = 6;
constexpr uint8_t kUnitInserter = 7;
constexpr uint8_t kUnitTwoBins = 10;
constexpr uint8_t kFirstPunchType = 7;
// The punch types of the puncher rule's names, in the rule's order (Q1 to Q8).
constexpr uint8_t kPunchTypes[] = {7, 8, 10, 11, 10, 11, 7, 8};
constexpr uint8_t kRuleUnitCodesByComponent = 10;
constexpr uint8_t kRuleUnitCodes = 11;
constexpr uint8_t kRuleOptionSource = 12;
constexpr uint8_t kRulePunchType = 14;
constexpr uint8_t kFinisherBins7 = 7;
constexpr uint8_t kFinisherBins3 = 3;
constexpr uint8_t kFinisherType7 = 11;
constexpr uint8_t kFinisherType3 = 12;

constexpr uint8_t kNamedSettingOperation = 1;
constexpr std::array<uint8_t, 12> kNamedStack = {11, 'N', 'A', 'M', 'E', 'D', '-', 'S', 'T', 'A', 'C', 'K'};
constexpr std::string_view kStatic = "STATIC";
constexpr uint8_t kCharacteristicStatic = 1;
constexpr uint8_t kCharacteristicOther = 2;

// An answer's reader past its head {u16 id, u8 count}: false (reader failed) for another id.
bool ReadHead(platform::ByteReader& reader, uint16_t id, size_t countWidth, size_t smallestEntry, uint32_t* count) {
    if (reader.U16() != id || reader.Failed()) {
        reader.Fail();
        return false;
    }
    return plugin::ReadCount(reader, countWidth, smallestEntry, count);
}

// Up to kXdmr1AliasBytes of a counted alias run into out (the rest stays), the reader past the whole run.
void ReadAlias(platform::ByteReader& reader, uint8_t* out) {
    const uint8_t n = reader.U8();
    const uint8_t* alias = reader.Take(n);
    if (alias) {
        std::memcpy(out, alias, std::min<size_t>(n, kXdmr1AliasBytes));
    }
}

// A tray entry of 2150 or 2085 into the row.
void ReadTrayEntry(platform::ByteReader& reader, uint16_t id, Xdmr1TrayRow& row) {
    row.trayNumber = reader.U8();
    if (id == kXdmr1AttrTrays) {
        reader.U16();  // the name's character-set code
        plugin::ReadPascal(reader, row.trayName, kXdmr1TrayNameMax);
        row.trayType = reader.U8();
        ReadAlias(reader, row.trayAlias);
        row.trayOrientation = reader.U8();
        row.trayMaxCountCapacity = reader.U32();
        return;
    }
    plugin::ReadPascal(reader, row.trayName, kXdmr1TrayNameMax);
    row.trayType = reader.U8();
    if (row.trayType != kTypeWithLongMedium) {
        row.mediumSizeId = reader.U16();
        reader.Skip(kShortMediumSkip);
        row.mediumOrientation = reader.U8();
        reader.Skip(kShortMediumTail);
    } else {
        reader.Skip(kLongMediumBytes);
    }
    reader.U8();
    ReadAlias(reader, row.trayAlias);
    row.autoCassette = reader.U8();
    row.mediumLinger = reader.U8();
    for (const NumberType& rule : kTypesByNumber) {
        if (row.trayNumber >= rule.firstNumber && row.trayNumber <= rule.lastNumber) {
            row.trayType = rule.type;
        }
    }
}

// A bin entry of 2153 or 2088 into the row.
void ReadBinEntry(platform::ByteReader& reader, uint16_t id, Xdmr1BinRow& row) {
    row.binNumber = reader.U8();
    if (id == kXdmr1AttrBins) {
        reader.U16();
        plugin::ReadPascal(reader, row.binName, kXdmr1TrayNameMax);
        row.binType = reader.U8();
        ReadAlias(reader, row.binAlias);
        reader.Skip(kBinFixedBytes);
        row.maxCountCapacity = reader.U32();
        return;
    }
    plugin::ReadPascal(reader, row.binName, kXdmr1TrayNameMax);
    row.binType = reader.U8();
    row.maxCountCapacity = reader.U16();
    reader.U8();
    ReadAlias(reader, row.binAlias);
    row.binLinger = reader.U8();
}

// The row of the number, or null.
template <class Row, class Number>
Row* RowOf(std::span<Row> rows, uint8_t number, Number numberOf) {
    for (Row& row : rows) {
        if (numberOf(row) == number) {
            return &row;
        }
    }
    return nullptr;
}

// One unit of the unit list, its blocks in place.
struct Unit {
    uint8_t name[kXdmr1FinisherNameMax + 1] = {};
    uint8_t kind = 0;
    std::span<const uint8_t> first;
    std::span<const uint8_t> second;
};

// Calls take(unit) for every unit of 2163; 9 when an entry passes the bytes (the units before it were
// taken).
template <class Take>
intptr_t ForEachUnit(std::span<const uint8_t> answer, Take&& take) {
    platform::ByteReader reader(answer.data(), answer.size());
    uint32_t count = 0;
    if (!ReadHead(reader, kXdmr1AttrUnits, 1, kUnitHeadBytes + 1 + 1 + kUnitFixedBytes + 2, &count)) {
        return kShort;
    }
    for (uint32_t i = 0; i < count; ++i) {
        Unit unit;
        reader.Skip(kUnitHeadBytes);
        plugin::ReadPascal(reader, unit.name, kXdmr1FinisherNameMax);
        unit.kind = reader.U8();
        reader.Skip(kUnitFixedBytes);
        const uint8_t firstCount = reader.U8();
        const uint8_t* first = reader.Take(firstCount);
        const uint8_t secondCount = reader.U8();
        const uint8_t* second = reader.Take(secondCount);
        if (reader.Failed()) {
            return kShort;
        }
        unit.first = {first, firstCount};
        unit.second = {second, secondCount};
        take(unit);
    }
    return 0;
}

// One attribute's answer in a handle of its own: the bytes the device gave.
class AttributeAnswer {
public:
    AttributeAnswer() : handle_(HandleNewClear(kFirstReadBytes)) {}
    ~AttributeAnswer() {
        if (handle_) {
            HandleDispose(handle_);
        }
    }
    AttributeAnswer(const AttributeAnswer&) = delete;
    AttributeAnswer& operator=(const AttributeAnswer&) = delete;
    // Reads the attribute of the object: the request layer's status, -108 without a handle.
    int32_t Read(Xdmr1Session* session, uint32_t object, uint16_t id) {
        size_ = 0;
        if (!handle_) {
            return kOutOfMemory;
        }
        uint32_t size = 0;
        const int32_t result = xdmr1GetAttributes(session, object, 1, &id, handle_, &size, nullptr);
        size_ = result == 0 ? size : 0;
        return result;
    }
    std::span<const uint8_t> bytes() const { return {size_ ? *handle_ : nullptr, size_}; }

private:
    Handle handle_;
    uint32_t size_ = 0;
};

template <class Decode>
int32_t ReadAndDecode(Xdmr1Session* session, uint32_t object, uint16_t id, Decode&& decode) {
    AttributeAnswer answer;
    const int32_t result = answer.Read(session, object, id);
    return result != 0 ? result : static_cast<int32_t>(decode(answer.bytes()));
}

// The rows of a list handle {u32 count, rows}.
template <class Row>
std::span<Row> RowsOf(Handle list, uint32_t count) {
    return {reinterpret_cast<Row*>(*list + kXdmr1RowListHead), count};
}

// Sizes the list handle for count rows and stores the count; -108 when it cannot grow.
template <class Row>
int32_t SizeList(Handle list, uint32_t count) {
    if (HandleSetSize(list, static_cast<uint32_t>(kXdmr1RowListHead + size_t{count} * sizeof(Row))) != kMemNoError ||
        !*list) {
        return kOutOfMemory;
    }
    platform::StoreU32LE(*list, 0, count);
    return 0;
}

// Reads the row count of the attribute's answer and sizes the list for it.
template <class Row>
int32_t FirstRows(Xdmr1Session* session, uint16_t id, AttributeAnswer& answer, Handle list, uint32_t* rows) {
    *rows = 0;
    int32_t result = 0;
    if (id != 0) {
        result = answer.Read(session, kClassPrinter, id);
        if (result == 0) {
            result = static_cast<int32_t>(xdmr1DecodeEntryCount(answer.bytes(), id, rows));
        }
    }
    if (result != 0) {
        *rows = 0;
        return result;
    }
    return SizeList<Row>(list, *rows);
}

// A row of a list into the caller's record, whose size field must hold the row's size.
template <class Row>
int32_t GetRow(Xdmr1Session* session, Handle list, uint32_t index, Row* row) {
    if (!session || !list || !*list || !row || row->size != sizeof(Row)) {
        return kBadArgument;
    }
    uint32_t held = 0;
    if (HandleGetSizeChecked(list, &held) != kMemNoError || held < kXdmr1RowListHead) {
        return kBadArgument;
    }
    const uint32_t count = platform::LoadU32LE(*list, 0);
    if (index >= count || kXdmr1RowListHead + (size_t{index} + 1) * sizeof(Row) > held) {
        return kBadArgument;
    }
    std::memcpy(row, *list + kXdmr1RowListHead + size_t{index} * sizeof(Row), sizeof(Row));
    row->size = sizeof(Row);
    return 0;
}

uint32_t MapCode(std::span<const CodeBits> table, uint8_t code) {
    for (const CodeBits& entry : table) {
        if (entry.code == code) {
            return entry.bit;
        }
    }
    return 0;
}

int32_t UnitCodeSource(Xdmr1Session* session, uint32_t* bits) {
    return ReadAndDecode(session, kClassPrinter, kXdmr1AttrUnitCodes,
                         [&](std::span<const uint8_t> bytes) { return xdmr1DecodeUnitCodes(bytes, bits); });
}

int32_t FinishingSource(Xdmr1Session* session, bool optionSource, uint32_t* bits) {
    return ReadAndDecode(session, kClassJobs, kXdmr1AttrFinishing, [&](std::span<const uint8_t> bytes) {
        return xdmr1DecodeFinishing(bytes, optionSource, bits);
    });
}

}  // namespace

Xdmr1TrayRow xdmr1DefaultTrayRow() {
    Xdmr1TrayRow row{};
    row.size = sizeof row;
    row.trayType = kDefaultTrayType;
    row.trayOrientation = kDefaultTrayOrientation;
    std::fill(std::begin(row.trayAlias), std::end(row.trayAlias), kDefaultTrayAlias);
    row.mediumType = kDefaultMediumType;
    row.mediumColor = kDefaultMediumColor;
    row.mediumTypeEx = kDefaultMediumTypeEx;
    return row;
}

Xdmr1BinRow xdmr1DefaultBinRow() {
    Xdmr1BinRow row{};
    row.size = sizeof row;
    row.binNameEnable = 1;
    return row;
}

intptr_t xdmr1DecodeEntryCount(std::span<const uint8_t> answer, uint16_t id, uint32_t* count) {
    *count = 0;
    platform::ByteReader reader(answer.data(), answer.size());
    const bool read = reader.U16() == id && !reader.Failed();
    const uint8_t n = reader.U8();
    if (!read || reader.Failed()) {
        return kShort;
    }
    *count = n;
    return 0;
}

intptr_t xdmr1DecodeTrayRows(std::span<const uint8_t> answer, uint16_t id, std::span<Xdmr1TrayRow> rows) {
    std::fill(rows.begin(), rows.end(), xdmr1DefaultTrayRow());
    if (id != kXdmr1AttrTrays && id != kXdmr1AttrTraysOlder) {
        return kShort;
    }
    platform::ByteReader reader(answer.data(), answer.size());
    uint32_t count = 0;
    if (!ReadHead(reader, id, 1, 1, &count)) {
        return kShort;
    }
    const size_t entries = std::min<size_t>(count, rows.size());
    for (size_t i = 0; i < entries && !reader.Failed(); ++i) {
        Xdmr1TrayRow entry = rows[i];
        ReadTrayEntry(reader, id, entry);
        if (!reader.Failed()) {
            rows[i] = entry;
        }
    }
    return plugin::ReadResult(reader);
}

intptr_t xdmr1DecodeTrayMedia(std::span<const uint8_t> answer, uint16_t id, std::span<Xdmr1TrayRow> rows) {
    size_t smallest = 0;
    switch (id) {
        case kXdmr1AttrTrayMedia: smallest = kTrayMediaEntry; break;
        case kXdmr1AttrTrayCapacities: smallest = kCapacityEntryShort; break;
        case kXdmr1AttrTrayMediaEx: smallest = kTrayMediaExEntry; break;
        default: return kShort;
    }
    platform::ByteReader reader(answer.data(), answer.size());
    uint32_t count = 0;
    if (!ReadHead(reader, id, 1, smallest, &count)) {
        return kShort;
    }
    const size_t entries = std::min<size_t>(count, rows.size());
    for (size_t i = 0; i < entries; ++i) {
        const uint8_t* entry = reader.Take(1);
        if (!entry) {
            return kShort;
        }
        Xdmr1TrayRow* row = RowOf(rows, entry[0], [](const Xdmr1TrayRow& r) { return r.trayNumber; });
        if (!row) {
            return 0;  // a tray no row has: the step ends here
        }
        Xdmr1TrayRow filled = *row;
        if (id == kXdmr1AttrTrayMedia) {
            reader.U8();
            filled.mediumType = reader.U8();
            filled.mediumColor = reader.U8();
            filled.mediumSizeId = reader.U16();
            filled.mediumSizeWidth = reader.U32();
            filled.mediumSizeHeight = reader.U32();
            reader.U8();
            filled.mediumOrientation = reader.U8();
            filled.mediumLinger = reader.U8();
            reader.U8();
        } else if (id == kXdmr1AttrTrayCapacities) {
            filled.trayMaxCountCapacity = reader.U16();
            const uint8_t kind = reader.U8();
            reader.Skip((kind == kCapacityKindLong ? kCapacityEntryLong : kCapacityEntryShort) - kCapacityEntryRead);
        } else {
            filled.isMediumEx = reader.U8();
            filled.mediumCodeType = reader.U8();
            filled.mediumTypeEx = reader.U16();
        }
        if (reader.Failed()) {
            return kShort;
        }
        *row = filled;
    }
    return 0;
}

intptr_t xdmr1DecodeBinRows(std::span<const uint8_t> answer, uint16_t id, std::span<Xdmr1BinRow> rows) {
    std::fill(rows.begin(), rows.end(), xdmr1DefaultBinRow());
    if (id != kXdmr1AttrBins && id != kXdmr1AttrBinsOlder) {
        return kShort;
    }
    platform::ByteReader reader(answer.data(), answer.size());
    uint32_t count = 0;
    if (!ReadHead(reader, id, 1, 1, &count)) {
        return kShort;
    }
    const size_t entries = std::min<size_t>(count, rows.size());
    for (size_t i = 0; i < entries && !reader.Failed(); ++i) {
        Xdmr1BinRow entry = rows[i];
        ReadBinEntry(reader, id, entry);
        if (!reader.Failed()) {
            rows[i] = entry;
        }
    }
    return plugin::ReadResult(reader);
}

intptr_t xdmr1DecodeBinLingers(std::span<const uint8_t> answer, std::span<Xdmr1BinRow> rows) {
    platform::ByteReader reader(answer.data(), answer.size());
    uint32_t count = 0;
    if (!ReadHead(reader, kXdmr1AttrBinLingers, 1, kBinLingerEntry, &count)) {
        return kShort;
    }
    const size_t entries = std::min<size_t>(count, rows.size());
    for (size_t i = 0; i < entries; ++i) {
        const uint8_t* entry = reader.Take(kBinLingerEntry);
        if (!entry) {
            return kShort;
        }
        Xdmr1BinRow* row = RowOf(rows, entry[0], [](const Xdmr1BinRow& r) { return r.binNumber; });
        if (!row) {
            return 0;
        }
        row->binLinger = entry[1];
    }
    return 0;
}

intptr_t xdmr1DecodeLargestBinNumber(std::span<const uint8_t> answer, uint8_t* largest) {
    *largest = 0;
    platform::ByteReader reader(answer.data(), answer.size());
    uint32_t count = 0;
    if (!ReadHead(reader, kXdmr1AttrBinsOlder, 1, 1, &count)) {
        return kShort;
    }
    uint8_t found = 0;
    for (uint32_t i = 0; i < count; ++i) {
        Xdmr1BinRow entry = xdmr1DefaultBinRow();
        ReadBinEntry(reader, kXdmr1AttrBinsOlder, entry);
        if (reader.Failed()) {
            return kShort;
        }
        found = std::max(found, entry.binNumber);
    }
    *largest = found;
    return 0;
}

intptr_t xdmr1DecodeInserter(std::span<const uint8_t> answer, uint8_t* present) {
    *present = 0;
    bool found = false;
    const intptr_t result = ForEachUnit(answer, [&](const Unit& unit) { found = found || unit.kind == kUnitInserter; });
    *present = found ? 1 : 0;
    return result;
}

intptr_t xdmr1DecodePunchType(std::span<const uint8_t> answer, uint8_t* punchType, uint8_t* binCount) {
    const Xdmr1ModelRule* rule = xdmr1ModelRule(kRulePunchType);
    return ForEachUnit(answer, [&](const Unit& unit) {
        if (unit.kind == kUnitTwoBins && *binCount == 0) {
            *binCount = 2;
        }
        if (unit.kind != kUnitPuncher) {
            return;
        }
        if (unit.name[0] == 0) {
            if (!unit.second.empty()) {
                *punchType = unit.second[0];
            }
            return;
        }
        for (size_t i = 0; rule && i < std::size(kPunchTypes); ++i) {
            if (xdmr1NameIs(unit.name, rule->names[i])) {
                *punchType = kPunchTypes[i];
            }
        }
    });
}

intptr_t xdmr1DecodeFinisher(std::span<const uint8_t> answer, uint8_t* pascalName, uint8_t* type, uint8_t* binCount) {
    pascalName[0] = 0;
    *type = 0;
    *binCount = 0;
    platform::ByteReader reader(answer.data(), answer.size());
    if (reader.U16() != kXdmr1AttrFinisher) {
        return kShort;
    }
    reader.Skip(kFinisherHeadBytes);
    uint8_t name[kXdmr1FinisherNameMax + 1] = {};
    plugin::ReadPascal(reader, name, kXdmr1FinisherNameMax);
    const uint8_t finisherType = reader.U8();
    const uint8_t bins = reader.U8();
    if (reader.Failed()) {
        return kShort;
    }
    std::memcpy(pascalName, name, size_t{name[0]} + 1);
    *type = finisherType;
    *binCount = bins;
    return 0;
}

intptr_t xdmr1DecodeUnitCodeChoice(std::span<const uint8_t> answer, bool* unitCodes) {
    *unitCodes = false;
    platform::ByteReader reader(answer.data(), answer.size());
    uint32_t count = 0;
    if (!ReadHead(reader, kAttrComponents, 2, 1 + 2 + 1 + 6, &count)) {
        return kShort;
    }
    bool found = false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t kind = reader.U8();
        reader.U16();
        plugin::ReadPascal(reader, nullptr, 0);
        reader.U16();
        const uint16_t second = reader.U16();
        reader.U16();
        if (reader.Failed()) {
            return kShort;
        }
        found = found || (kind == kFirmwareKind && (second >> 8) == kUnitCodeVersion);
    }
    *unitCodes = found;
    return 0;
}

intptr_t xdmr1DecodeUnitCodes(std::span<const uint8_t> answer, uint32_t* bits) {
    platform::ByteReader reader(answer.data(), answer.size());
    uint32_t count = 0;
    if (!ReadHead(reader, kXdmr1AttrUnitCodes, 1, kUnitCodeEntry, &count)) {
        return kShort;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = reader.Take(kUnitCodeEntry);
        if (!entry) {
            return kShort;
        }
        *bits |= MapCode(kUnitCodeBits, entry[0]);
    }
    return 0;
}

intptr_t xdmr1DecodeOptionCodes(std::span<const uint8_t> answer, uint32_t* bits) {
    if (answer.size() < 2 || platform::LoadU16LE(answer.data(), 0) != kXdmr1AttrOptionCodes) {
        return kShort;
    }
    return plugin::ForEachListedCode(answer.data(), answer.size(), plugin::CodeListForm::kByte, [&](uint16_t code) {
        if (code == kOptionCode) {
            *bits |= kOptionCodeBit;
        }
    });
}

intptr_t xdmr1DecodeFinishing(std::span<const uint8_t> answer, bool optionSource, uint32_t* bits) {
    platform::ByteReader reader(answer.data(), answer.size());
    uint32_t count = 0;
    if (!ReadHead(reader, kXdmr1AttrFinishing, 2, kFinishingEntry, &count)) {
        return kShort;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t code = reader.U8();
        reader.U8();
        const uint16_t value = reader.U16();
        const uint8_t flag = reader.U8();
        if (flag != kFlagSupported) {
            continue;
        }
        if (optionSource) {
            *bits |= kOptionEntryBit;
        } else if (code == kFoldingCode) {
            *bits |= value == kFoldingValue ? kFoldingBit : 0;
        } else {
            *bits |= MapCode(kGenericBits, code);
        }
    }
    return plugin::ReadResult(reader);
}

int32_t xdmr1FetchTrayList(Xdmr1Session* session, Handle list, uint32_t* count) {
    if (!session || !list || !count) {
        return kBadArgument;
    }
    *count = 0;
    const uint16_t rowsId = xdmr1HasTrayBinAttribute(session, kMask2150)   ? kXdmr1AttrTrays
                            : xdmr1HasTrayBinAttribute(session, kMask2085) ? kXdmr1AttrTraysOlder
                                                                           : uint16_t{0};
    AttributeAnswer answer;
    uint32_t rows = 0;
    int32_t result = FirstRows<Xdmr1TrayRow>(session, rowsId, answer, list, &rows);
    if (result != 0) {
        return result;
    }
    result = static_cast<int32_t>(xdmr1DecodeTrayRows(answer.bytes(), rowsId, RowsOf<Xdmr1TrayRow>(list, rows)));
    if (result == 0 && rows != 0) {
        const uint16_t mediaId = xdmr1HasTrayBinAttribute(session, kMask2152)   ? kXdmr1AttrTrayMedia
                                 : xdmr1HasTrayBinAttribute(session, kMask2086) ? kXdmr1AttrTrayCapacities
                                                                                : uint16_t{0};
        for (const uint16_t id : {mediaId, xdmr1HasTrayBinAttribute(session, kMask2216) ? kXdmr1AttrTrayMediaEx
                                                                                        : uint16_t{0}}) {
            if (result == 0 && id != 0) {
                result = answer.Read(session, kClassPrinter, id);
                if (result == 0) {
                    result = static_cast<int32_t>(
                        xdmr1DecodeTrayMedia(answer.bytes(), id, RowsOf<Xdmr1TrayRow>(list, rows)));
                }
            }
        }
    }
    if (result == 0) {
        *count = rows;
    }
    return result;
}

int32_t xdmr1FetchBinList(Xdmr1Session* session, Handle list, uint32_t* count) {
    if (!session || !list || !count) {
        return kBadArgument;
    }
    *count = 0;
    const uint16_t rowsId = xdmr1HasTrayBinAttribute(session, kMask2153)   ? kXdmr1AttrBins
                            : xdmr1HasTrayBinAttribute(session, kMask2088) ? kXdmr1AttrBinsOlder
                                                                           : uint16_t{0};
    AttributeAnswer answer;
    uint32_t rows = 0;
    int32_t result = FirstRows<Xdmr1BinRow>(session, rowsId, answer, list, &rows);
    if (result != 0) {
        return result;
    }
    result = static_cast<int32_t>(xdmr1DecodeBinRows(answer.bytes(), rowsId, RowsOf<Xdmr1BinRow>(list, rows)));
    if (result == 0 && rows != 0 && xdmr1HasTrayBinAttribute(session, kMask2154)) {
        result = answer.Read(session, kClassPrinter, kXdmr1AttrBinLingers);
        if (result == 0) {
            result = static_cast<int32_t>(xdmr1DecodeBinLingers(answer.bytes(), RowsOf<Xdmr1BinRow>(list, rows)));
        }
    }
    if (result == 0) {
        *count = rows;
    }
    return result;
}

int32_t xdmr1GetTrayRow(Xdmr1Session* session, Handle list, uint32_t index, Xdmr1TrayRow* row) {
    return GetRow(session, list, index, row);
}

int32_t xdmr1GetBinRow(Xdmr1Session* session, Handle list, uint32_t index, Xdmr1BinRow* row) {
    return GetRow(session, list, index, row);
}

int32_t xdmr1GetBinCharacteristic(Xdmr1Session* session, uint8_t* characteristic) {
    if (!session || !characteristic) {
        return kBadArgument;
    }
    *characteristic = 0;
    uint8_t kind = 0;
    uint16_t value = 0;
    uint8_t text[kXdmr1FinisherNameMax + 1] = {};
    const int32_t result =
        xdmr1QueryNamedSetting(session, kNamedSettingOperation, kNamedStack.data(), &kind, &value, text);
    if (result == 0) {
        *characteristic = xdmr1NameIs(text, kStatic) ? kCharacteristicStatic : kCharacteristicOther;
    }
    return plugin::IsBenignResult(result) ? 0 : result;
}

int32_t xdmr1GetFinishing(Xdmr1Session* session, uint32_t* bits) {
    if (!session || !bits) {
        return kBadArgument;
    }
    *bits = 0;
    const uint8_t* model = session->modelName;
    if (xdmr1ModelRuleMatches(kRuleUnitCodesByComponent, model)) {
        bool unitCodes = false;
        const int32_t read = ReadAndDecode(session, kClassDevice, kAttrComponents, [&](std::span<const uint8_t> b) {
            return xdmr1DecodeUnitCodeChoice(b, &unitCodes);
        });
        return read == 0 && unitCodes ? UnitCodeSource(session, bits) : FinishingSource(session, false, bits);
    }
    if (xdmr1ModelRuleMatches(kRuleUnitCodes, model)) {
        return UnitCodeSource(session, bits);
    }
    if (xdmr1ModelRuleMatches(kRuleOptionSource, model)) {
        const int32_t result = ReadAndDecode(session, kClassJobs, kXdmr1AttrOptionCodes,
                                             [&](std::span<const uint8_t> b) { return xdmr1DecodeOptionCodes(b, bits); });
        return result != 0 ? result : FinishingSource(session, true, bits);
    }
    return FinishingSource(session, false, bits);
}

int32_t xdmr1HasInserterUnit(Xdmr1Session* session, uint8_t* present) {
    if (!session || !present) {
        return kBadArgument;
    }
    *present = 0;
    return ReadAndDecode(session, kClassPrinter, kXdmr1AttrUnits,
                         [&](std::span<const uint8_t> bytes) { return xdmr1DecodeInserter(bytes, present); });
}

int32_t xdmr1GetPunchType(Xdmr1Session* session, uint8_t* punchType, uint8_t* binCount) {
    if (punchType) {
        *punchType = kFirstPunchType;
    }
    if (!session || !punchType || !binCount) {
        return kBadArgument;
    }
    const int32_t result = ReadAndDecode(session, kClassPrinter, kXdmr1AttrUnits, [&](std::span<const uint8_t> b) {
        return xdmr1DecodePunchType(b, punchType, binCount);
    });
    return plugin::IsBenignResult(result) ? 0 : result;
}

int32_t xdmr1GetFinisherInfo(Xdmr1Session* session, uint8_t* pascalName, uint8_t* type, uint8_t* binCount) {
    if (!session || !pascalName || !type || !binCount) {
        return kBadArgument;
    }
    pascalName[0] = 0;
    *type = 0;
    *binCount = 0;
    const int32_t result = ReadAndDecode(session, kClassPrinter, kXdmr1AttrFinisher, [&](std::span<const uint8_t> b) {
        return xdmr1DecodeFinisher(b, pascalName, type, binCount);
    });
    if (result == 0 || result == kOutOfMemory) {
        return result;
    }
    uint8_t largest = 0;
    const int32_t fallBack = ReadAndDecode(session, kClassPrinter, kXdmr1AttrBinsOlder, [&](std::span<const uint8_t> b) {
        return xdmr1DecodeLargestBinNumber(b, &largest);
    });
    if (fallBack == 0) {
        *binCount = largest;
        *type = largest == kFinisherBins7 ? kFinisherType7 : largest == kFinisherBins3 ? kFinisherType3 : 0;
    }
    return fallBack;
}
