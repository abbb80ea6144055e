// Tray and bin tables: rows are stored column by column in u32 handles beside arrays of name strings,
// and a table is written as one class item, each column a list under its own key.
#include "plist/TrayBinTables.h"

#include <array>
#include <cstring>
#include <span>

#include "plist/ArrayObject.h"
#include "plist/ClassValues.h"
#include "plist/DictObject.h"
#include "plist/StringObject.h"
#include "plist/ValueUtil.h"

namespace {

// What one key of a table's class item holds.
enum class Field : uint8_t {
    kCount,           // the row count, an integer
    kCharacteristic,  // the bin characteristic as a text
    kNames,           // the name array at the index, as a list of texts
    kIntegers,        // the column at the index, as a list of integers
    kTriStates,       // the column at the index, as a list of tri-state texts
};

struct ClassField {
    const char* key;
    Field field;
    uint32_t index;
};

// The keys of Quellan.InputTrayList, in the order they are written.
constexpr ClassField kTrayFields[] = {
    {"Quellan.TrayCount", Field::kCount, 0},
    {"Quellan.TrayName", Field::kNames, 0},
    {"Quellan.TrayNumber", Field::kIntegers, kTrayNumber},
    {"Quellan.TrayType", Field::kIntegers, kTrayType},
    {"Quellan.TrayOrientation", Field::kIntegers, kTrayOrientation},
    {"Quellan.TrayAlias", Field::kIntegers, kTrayAlias},
    {"Quellan.TrayMaxCountCapacity", Field::kIntegers, kTrayMaxCountCapacity},
    {"Quellan.MediumType", Field::kIntegers, kMediumType},
    {"Quellan.MediumColor", Field::kIntegers, kMediumColor},
    {"Quellan.MediumOrientation", Field::kIntegers, kMediumOrientation},
    {"Quellan.AutoCassette", Field::kTriStates, kAutoCassette},
    {"Quellan.MediumSizeID", Field::kIntegers, kMediumSizeID},
    {"Quellan.MediumSizeWidth", Field::kIntegers, kMediumSizeWidth},
    {"Quellan.MediumSizeHeight", Field::kIntegers, kMediumSizeHeight},
    {"Quellan.MediumLinger", Field::kIntegers, kMediumLinger},
    {"Quellan.IsMediumEx", Field::kTriStates, kIsMediumEx},
    {"Quellan.MediumCodeType", Field::kIntegers, kMediumCodeType},
    {"Quellan.MediumTypeEx", Field::kIntegers, kMediumTypeEx},
    {"Quellan.MediumName", Field::kNames, 1},
};

// The keys of Quellan.OutputBinList, in the order they are written.
constexpr ClassField kBinFields[] = {
    {"Quellan.BinCount", Field::kCount, 0},
    {"Quellan.BinName_Characteristic", Field::kCharacteristic, 0},
    {"Quellan.BinName", Field::kNames, 0},
    {"Quellan.BinNameEnable", Field::kTriStates, kBinNameEnable},
    {"Quellan.BinNumber", Field::kIntegers, kBinNumber},
    {"Quellan.BinType", Field::kIntegers, kBinType},
    {"Quellan.BinAlias", Field::kIntegers, kBinAlias},
    {"Quellan.MaxCountCapacity", Field::kIntegers, kMaxCountCapacity},
    {"Quellan.BinLinger", Field::kIntegers, kBinLinger},
};

struct CharacteristicText {
    uint32_t characteristic;
    const char* text;
};

constexpr CharacteristicText kCharacteristicTexts[] = {
    {kBinStatic, "static"},
    {kBinDynamic, "dynamic"},
};

const char* CharacteristicTextOf(uint32_t characteristic) {
    for (const CharacteristicText& row : kCharacteristicTexts) {
        if (row.characteristic == characteristic) {
            return row.text;
        }
    }
    return "UNKNOWN";
}

constexpr size_t kColumnEntrySize = sizeof(uint32_t);

// Releases the parts that exist and frees the table's own block.
void FreeParts(void* block, std::span<ObjHeader** const> names, std::span<Handle> columns) {
    for (ObjHeader** name : names) {
        ArrayReleaseDeep(*name);  // the arrays hold plain pointers: this drops each string's one reference
        *name = nullptr;
    }
    for (Handle& column : columns) {
        HandleDispose(column);
        column = nullptr;
    }
    HandleDispose(HandleRecover(block));
}

// Makes the name arrays and the column handles of a fresh table block; false when any cannot be made (the
// caller frees what was made).
bool MakeParts(uint32_t capacity, std::span<ObjHeader** const> names, std::span<Handle> columns) {
    const uint64_t columnBytes = uint64_t{capacity} * kColumnEntrySize;
    if (columnBytes > UINT32_MAX) {
        return false;
    }
    for (ObjHeader** name : names) {
        *name = ArrayCreateMutable(ObjDefaultAllocator(), capacity, nullptr);
        if (!*name) {
            return false;
        }
    }
    for (Handle& column : columns) {
        column = HandleNew(static_cast<uint32_t>(columnBytes));
        if (!column) {
            return false;
        }
    }
    return true;
}

// The name-array slots of each table, in the order their rows are given.
std::array<ObjHeader**, 2> NameSlots(TrayTable* table) { return {&table->trayNames, &table->mediumNames}; }
std::array<ObjHeader**, 1> NameSlots(BinTable* table) { return {&table->binNames}; }

// A new table record in a zero-filled handle block, with its parts; null when any part cannot be made, with
// nothing left behind.
template <class Table>
Table* NewTable(uint32_t capacity) {
    Handle handle = HandleNewClear(sizeof(Table));
    if (!handle) {
        return nullptr;
    }
    auto* table = reinterpret_cast<Table*>(*handle);
    table->capacity = capacity;
    auto names = NameSlots(table);
    if (!MakeParts(capacity, names, table->columns)) {
        FreeParts(table, names, table->columns);
        return nullptr;
    }
    return table;
}

template <class Table>
void DisposeTable(Table* table) {
    if (table) {
        FreeParts(table, NameSlots(table), table->columns);
    }
}

// A new string of a Pascal name; an empty one for a null name.
ObjHeader* NameString(const uint8_t* pascal) {
    return pascal ? StrCreateWithPString(ObjDefaultAllocator(), pascal, StrSystemEncoding())
                  : StrCreateWithBytes(ObjDefaultAllocator(), nullptr, 0, StrSystemEncoding(), false);
}

// Adds one row: every name string is made and stored before any value is, so that a row that cannot be
// stored whole leaves the names and columns aligned with the count.
template <class Table, size_t NameCount>
TicketStatus AddRow(Table* table, const std::array<const uint8_t*, NameCount>& rowNames,
                    std::span<const uint32_t> values) {
    if (!table) {
        return kTicketBadParameter;
    }
    if (table->count >= table->capacity) {
        return kTicketOk;  // a full table drops further rows
    }
    const auto names = NameSlots(table);
    ObjHeader* strings[NameCount] = {};
    size_t made = 0;
    for (; made < NameCount; ++made) {
        strings[made] = NameString(rowNames[made]);
        if (!strings[made]) {
            break;
        }
    }
    size_t stored = 0;
    if (made == NameCount) {
        while (stored < NameCount && ArrayAppend(*names[stored], strings[stored])) {
            ++stored;
        }
    }
    if (stored < NameCount) {
        for (size_t i = 0; i < stored; ++i) {
            ArrayRemoveAt(*names[i], static_cast<int32_t>(table->count));
        }
        for (size_t i = 0; i < made; ++i) {
            ObjRelease(strings[i]);
        }
        return kTicketOutOfMemory;
    }
    const size_t offset = size_t{table->count} * kColumnEntrySize;
    for (size_t c = 0; c < values.size(); ++c) {
        std::memcpy(*table->columns[c] + offset, &values[c], kColumnEntrySize);
    }
    ++table->count;
    return kTicketOk;
}

// Sets one key of the class from the table.
template <class Table>
TicketStatus SetField(ObjHeader* dict, const ClassField& field, Table* table, uint32_t characteristic) {
    ObjHeader* key = ObjConstString(field.key);
    if (!key) {
        return kTicketOutOfMemory;
    }
    const auto count = static_cast<int32_t>(table->count);
    switch (field.field) {
    case Field::kCount:
        return DictSetSInt32(dict, key, count);
    case Field::kCharacteristic: {
        ObjHeader* text = ObjConstString(CharacteristicTextOf(characteristic));
        return text ? DictSetString(dict, key, text) : kTicketOutOfMemory;
    }
    case Field::kNames: {
        ObjHeader* names = *NameSlots(table)[field.index];
        return names ? DictSetArray(dict, key, names) : kTicketBadParameter;
    }
    case Field::kIntegers:
        return DictSetSInt32Array(dict, key, reinterpret_cast<const int32_t*>(*table->columns[field.index]), count);
    case Field::kTriStates:
        return DictSetTriBoolArray(dict, key, reinterpret_cast<const TriState*>(*table->columns[field.index]), count);
    }
    return kTicketBadParameter;
}

// Builds the class item of the table, writes it into the ticket and frees the table.
template <class Table>
TicketStatus WriteTable(Table* table, ObjHeader* ticket, const char* classKeyText, std::span<const ClassField> fields,
                        uint32_t characteristic) {
    if (!table) {
        return kTicketBadParameter;
    }
    if (!ticket) {
        DisposeTable(table);
        return kTicketBadParameter;
    }
    TicketStatus status = kTicketOk;
    ObjHeader* dict = DictCreateMutable(ObjDefaultAllocator(), 0, &kObjDictKeyCallbacks, &kObjDictValueCallbacks);
    if (!dict) {
        status = kTicketOutOfMemory;
    }
    for (size_t i = 0; status == kTicketOk && i < fields.size(); ++i) {
        status = SetField(dict, fields[i], table, characteristic);
    }
    if (status == kTicketOk) {
        ObjHeader* classKey = ObjConstString(classKeyText);
        status = classKey ? TicketSetClass(ticket, dict, classKey) : kTicketOutOfMemory;
    }
    DisposeTable(table);
    DictReleaseDeep(dict, 0);
    return status;
}

}  // namespace

TicketStatus TrayTableCreate(TrayTable** table, uint32_t capacity) {
    if (!table) {
        return kTicketBadParameter;
    }
    *table = NewTable<TrayTable>(capacity);
    return *table ? kTicketOk : kTicketOutOfMemory;
}

TicketStatus BinTableCreate(BinTable** table, uint32_t capacity, uint32_t characteristic) {
    if (!table) {
        return kTicketBadParameter;
    }
    *table = NewTable<BinTable>(capacity);
    if (!*table) {
        return kTicketOutOfMemory;
    }
    (*table)->characteristic = characteristic;
    return kTicketOk;
}

TicketStatus TrayTableAddRow(TrayTable* table, uint32_t /*rowId*/, const uint8_t* trayName, uint32_t trayNumber,
                             uint32_t trayType, uint32_t trayOrientation, uint32_t trayAlias,
                             uint32_t trayMaxCountCapacity, uint32_t mediumType, uint32_t mediumColor,
                             uint32_t mediumOrientation, uint8_t autoCassette, uint32_t mediumSizeID,
                             uint32_t mediumSizeWidth, uint32_t mediumSizeHeight, uint32_t mediumLinger,
                             uint32_t isMediumEx, uint32_t mediumCodeType, uint32_t mediumTypeEx,
                             const uint8_t* mediumName) {
    const uint32_t values[kTrayColumnCount] = {
        trayNumber,       trayType,        trayOrientation,  trayAlias,    trayMaxCountCapacity, mediumType,
        mediumColor,      mediumOrientation, autoCassette,   mediumSizeID, mediumSizeWidth,      mediumSizeHeight,
        mediumLinger,     isMediumEx,      mediumCodeType,   mediumTypeEx,
    };
    return AddRow(table, std::array<const uint8_t*, 2>{trayName, mediumName}, values);
}

TicketStatus BinTableAddRow(BinTable* table, uint32_t /*rowId*/, const uint8_t* binName, uint32_t binNameEnable,
                            uint32_t binNumber, uint32_t binType, uint32_t binAlias, uint32_t maxCountCapacity,
                            uint32_t binLinger) {
    const uint32_t values[kBinColumnCount] = {binNameEnable, binNumber, binType, binAlias, maxCountCapacity, binLinger};
    return AddRow(table, std::array<const uint8_t*, 1>{binName}, values);
}

TicketStatus TrayTableWriteToTicket(TrayTable* table, ObjHeader* ticket) {
    return WriteTable(table, ticket, "Quellan.InputTrayList", kTrayFields, 0);
}

TicketStatus BinTableWriteToTicket(BinTable* table, ObjHeader* ticket) {
    return WriteTable(table, ticket, "Quellan.OutputBinList", kBinFields, table ? table->characteristic : 0);
}

void TrayTableDispose(TrayTable* table) { DisposeTable(table); }

void BinTableDispose(BinTable* table) { DisposeTable(table); }
