// The version-1 decoders of the list answers: the tray, bin, unit, finisher and finishing attributes,
// the values of the file-box, form and calibration objects, and the named-setting answer. Each reads
// through the bounded reader; a count or a length past the bytes gives 9. They call no request, so the
// answer fuzz target links them alone.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/bytes.h"
#include "plugin_common/CodeLists.h"
#include "plugin_common/ProtocolReads.h"
#include "plugin_common/PackedDate.h"
#include "plugin_v1/Xdmr1DeviceLists.h"
#include "plugin_v1/Xdmr1ModelRules.h"
#include "plugin_v1/Xdmr1Requests.h"
#include "plugin_v1/Xdmr1TraysBins.h"

namespace {

constexpr intptr_t kShort = plugin::kShortAnswer;
constexpr uint16_t kAttrComponents = 1050;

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
// The punch types of the puncher rule's names, in the rule's order (Q1 to Q8).
constexpr uint8_t kPunchTypes[] = {7, 8, 10, 11, 10, 11, 7, 8};
constexpr uint8_t kRulePunchType = 14;
// The list objects' attributes.
constexpr uint16_t kAttrBoxNumber = 10617;
constexpr uint16_t kAttrBoxName = 10601;
constexpr uint16_t kAttrFormName = 11804;
constexpr uint16_t kAttrFormTime = 11806;
constexpr uint16_t kAttrCharacteristic = 178;
constexpr uint16_t kAttrDataSize = 11604;
constexpr uint16_t kAttrTimeStamp = 180;
constexpr uint16_t kAttrHalftone = 11608;
constexpr uint8_t kHalftoneKinds[kXdmr1HalftoneBlocks] = {9, 8, 7, 1};
struct HalftoneCode {
    uint8_t code;
    uint32_t type;
};
constexpr HalftoneCode kHalftoneTypes[] = {{1, 0x10001},  {2, 0x10002},  {3, 0x10004},  {4, 0x40001},
                                           {5, 0x40002},  {6, 0x40004},  {8, 0x20002},  {9, 0x20001},
                                           {10, 0x20004}, {11, 0x80001}, {12, 0x80002}, {13, 0x80004}};

constexpr size_t kNamedSettingTextMax = 255;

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

uint32_t MapCode(std::span<const CodeBits> table, uint8_t code) {
    for (const CodeBits& entry : table) {
        if (entry.code == code) {
            return entry.bit;
        }
    }
    return 0;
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

uint32_t xdmr1HalftoneType(uint8_t code) {
    for (const HalftoneCode& entry : kHalftoneTypes) {
        if (entry.code == code) {
            return entry.type;
        }
    }
    return 0;
}

bool xdmr1ReadListValue(platform::ByteReader& reader, Xdmr1ListValues* values) {
    const uint16_t id = reader.U16();
    switch (id) {
        case kAttrBoxNumber: values->number = reader.U16(); break;
        case kAttrBoxName:
        case kAttrFormName: {
            uint16_t code = 0;
            plugin::ReadCodedText(reader, &code, values->name, kXdmr1BoxNameMax);
            break;
        }
        case kAttrFormTime:
        case kAttrTimeStamp: plugin::ReadPackedDate(reader, &values->time, false); break;
        case kAttrCharacteristic: values->characteristic = reader.U8(); break;
        case kAttrDataSize: values->dataSize = reader.U32(); break;
        case kAttrHalftone: {
            values->halftoneType = xdmr1HalftoneType(reader.U8());
            for (size_t b = 0; b < kXdmr1HalftoneBlocks; ++b) {
                const uint8_t kind = reader.U8();
                const uint8_t length = reader.U8();
                const uint8_t* bytes = reader.Take(length);
                for (size_t k = 0; bytes && k < kXdmr1HalftoneBlocks; ++k) {
                    if (kind == kHalftoneKinds[k]) {
                        values->halftone[k] = {bytes, length};
                    }
                }
            }
            break;
        }
        default: reader.Fail(); break;
    }
    return !reader.Failed();
}

int32_t xdmr1DecodeNamedSetting(const uint8_t* answer, uint32_t size, uint8_t* valueKind, uint16_t* value,
                                uint8_t* pascalText) {
    if (!valueKind || !value || !pascalText) {
        return kXdmr1RequestBadArgument;
    }
    *valueKind = 0;
    *value = 0;
    pascalText[0] = 0;
    platform::ByteReader reader(answer, size);
    reader.U8();
    plugin::ReadPascal(reader, nullptr, 0);
    plugin::ReadPascal(reader, nullptr, 0);
    const uint8_t kind = reader.U8();
    const uint8_t byte = reader.U8();
    uint8_t text[kNamedSettingTextMax + 1] = {};
    plugin::ReadPascal(reader, text, kNamedSettingTextMax);
    if (reader.Failed()) {
        return static_cast<int32_t>(plugin::kShortAnswer);
    }
    *valueKind = kind;
    *value = byte;
    std::memcpy(pascalText, text, size_t{text[0]} + 1);
    return 0;
}
