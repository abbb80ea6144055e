// The version-2 table keys over the table fetches, the list frame and the bin table.
#include "plugin_v2/Xdmr2TableKeys.h"

#include <cstring>

#include "platform/bytes.h"
#include "plist/DataObject.h"
#include "plist/MemHandle.h"
#include "plist/NumberObject.h"
#include "plist/StringObject.h"
#include "plist/TicketAnswers.h"
#include "plist/TrayBinTables.h"
#include "plugin_common/TicketKeys.h"
#include "plugin_v2/Xdmr2Entry.h"
#include "plugin_v2/Xdmr2Tables.h"

namespace {

using plugin::ColumnType;

constexpr intptr_t kBadArgument = -50;
constexpr intptr_t kOutOfMemory = -108;
constexpr intptr_t kMissingArgument = 15850;
constexpr intptr_t kFilesRefused = 15852;
constexpr intptr_t kTrayElementFailed = 10554;
constexpr int32_t kRefused = 30;
constexpr uint32_t kBinTableBytes = 8;
constexpr char kKeyFileBoxHandle[] = "Quellan.FileBoxHandle";
constexpr char kKeyFileBoxPassword[] = "Quellan.FileBoxPassword";
constexpr char kKeyResultList[] = "Quellan.ReultListOfControl";

// Columns the answers write that no request bit names: they sit above every request bit and never
// start a fetch.
constexpr uint32_t kAnswerOnly = 0xC0000000u;
constexpr uint32_t kAnswerOnlyFirst = 0x40000000u;
constexpr uint32_t kAnswerOnlySecond = 0x80000000u;

// Input trays.
enum : uint32_t {
    kColumnTrayCount = 1,
    kColumnTrayName = 2,
    kColumnTrayNumber = 4,
    kColumnTrayType = 8,
    kColumnTrayOrientation = 16,
    kColumnTrayAlias = 32,
    kColumnTrayMaxCountCapacity = 64,
    kColumnMediumType = 128,
    kColumnMediumColor = 0x100,
    kColumnMediumOrientation = 0x200,
    kColumnAutoCassette = 0x400,
    kColumnMediumSizeID = 0x800,
    kColumnMediumSizeWidth = 0x1000,
    kColumnMediumSizeHeight = 0x2000,
    kColumnMediumLinger = 0x4000,
    kColumnIsMediumEx = 0x8000,
    kColumnMediumCodeType = 0x10000,
    kColumnMediumTypeEx = 0x20000,
    kColumnMediumLibraryID = 0x40000,
    kColumnMediumBrandNameCode = 0x80000,
    kColumnMediumBrandName = 0x100000,
    kColumnMediumName = kAnswerOnlyFirst,
};
constexpr Xdmr2ListColumn kTrayColumns[] = {
    {"TrayCount", ColumnType::kSInt32, 0, kColumnTrayCount},
    {"TrayName", ColumnType::kArray, 0, kColumnTrayName},
    {"TrayNumber", ColumnType::kSInt32Array, 0, kColumnTrayNumber},
    {"TrayType", ColumnType::kSInt32Array, 0, kColumnTrayType},
    {"TrayOrientation", ColumnType::kSInt32Array, 0, kColumnTrayOrientation},
    {"TrayAlias", ColumnType::kSInt32Array, 0, kColumnTrayAlias},
    {"TrayMaxCountCapacity", ColumnType::kSInt32Array, 0, kColumnTrayMaxCountCapacity},
    {"MediumType", ColumnType::kSInt32Array, 0, kColumnMediumType},
    {"MediumColor", ColumnType::kSInt32Array, 0, kColumnMediumColor},
    {"MediumOrientation", ColumnType::kSInt32Array, 0, kColumnMediumOrientation},
    {"AutoCassette", ColumnType::kTriStateArray, 0, kColumnAutoCassette},
    {"MediumSizeID", ColumnType::kSInt32Array, 0, kColumnMediumSizeID},
    {"MediumSizeWidth", ColumnType::kSInt32Array, 0, kColumnMediumSizeWidth},
    {"MediumSizeHeight", ColumnType::kSInt32Array, 0, kColumnMediumSizeHeight},
    {"MediumLinger", ColumnType::kSInt32Array, 0, kColumnMediumLinger},
    {"IsMediumEx", ColumnType::kTriStateArray, 0, kColumnIsMediumEx},
    {"MediumCodeType", ColumnType::kSInt32Array, 0, kColumnMediumCodeType},
    {"MediumTypeEx", ColumnType::kSInt32Array, 0, kColumnMediumTypeEx},
    {"MediumLibraryID", ColumnType::kSInt32Array, 0, kColumnMediumLibraryID},
    {"MediumBrandNameCode", ColumnType::kSInt32Array, 0, kColumnMediumBrandNameCode},
    {"MediumBrandName", ColumnType::kArray, 0, kColumnMediumBrandName},
    {"MediumName", ColumnType::kArray, 0, kColumnMediumName},
};

// Output bins: the request's columns (the answer is the whole bin table).
constexpr Xdmr2ListColumn kBinColumns[] = {
    {"BinCount", ColumnType::kSInt32, 0, 1},
    {"BinName", ColumnType::kArray, 0, 4},
    {"BinNameEnable", ColumnType::kTriStateArray, 0, 8},
    {"BinNumber", ColumnType::kSInt32Array, 0, 16},
    {"BinType", ColumnType::kSInt32Array, 0, 32},
    {"BinAlias", ColumnType::kSInt32Array, 0, 64},
    {"MaxCountCapacity", ColumnType::kSInt32Array, 0, 128},
    {"BinLinger", ColumnType::kSInt32Array, 0, 0x200},
};

// File boxes.
enum : uint32_t {
    kFileBoxListCount = 1,
    kFileBoxNumber = 2,
    kFileBoxHandle = 4,
    kFileBoxName = 16,
    kFileBoxExecutePrint = 32,
    kFileBoxHasFiles = 64,
    kFileBoxHasPassword = 128,
    kFileBoxNameCode = 0x100,
    kFileBoxNameByData = 0x200,
};
constexpr Xdmr2ListColumn kFileBoxColumns[] = {
    {"FileBoxListCount", ColumnType::kSInt32, 0, kFileBoxListCount},
    {"FileBoxNumber", ColumnType::kSInt32Array, 0, kFileBoxNumber},
    {"FileBoxHandle", ColumnType::kSInt32Array, 0, kFileBoxHandle},
    {"FileBoxName", ColumnType::kArray, 0, kFileBoxName},
    {"FileBoxNameByData", ColumnType::kArray, 0, kFileBoxNameByData},
    {"FileBoxNameCode", ColumnType::kSInt32Array, 0, kFileBoxNameCode},
    {"FileBoxExecutePrint", ColumnType::kSInt32Array, 0, kFileBoxExecutePrint},
    {"FileBoxHasFiles", ColumnType::kSInt32Array, 0, kFileBoxHasFiles},
    {"FileBoxHasPassword", ColumnType::kSInt32Array, 0, kFileBoxHasPassword},
};

// Files of a box (mask 0) and their binders' medium (mask 1).
enum : uint32_t {
    kJobHandle = 2,
    kJobName = 4,
    kJobOwner = 8,
    kJobStatus = 16,
    kImpressionCount = 128,
    kJobDataSize = 0x200,
    kJobTimeData = 0x1000,
    kJobNameCode = 0x4000,
    kJobOwnerCode = 0x8000,
    kJobNameByData = 0x10000,
    kJobOwnerByData = 0x20000,
    kJobHandleCount = kAnswerOnlyFirst,
    kJobDataSizeUnit = kAnswerOnlySecond,
};
enum : uint32_t {
    kFileMediumType = 4,
    kFileMediumSizeID = 8,
    kFileMediumTypeEx = 16,
    kDocumentTrayAlias = 32,
    kDocumentTrayNumber = 64,
    kFileMediumSizeWidth = kAnswerOnlyFirst,
    kFileMediumSizeHeight = kAnswerOnlySecond,
};
constexpr uint8_t kFileMask = 0;
constexpr uint8_t kMediumMask = 1;
constexpr Xdmr2ListColumn kFileColumns[] = {
    {"JobHandleCount", ColumnType::kSInt32, kFileMask, kJobHandleCount},
    {"JobHandle", ColumnType::kSInt32Array, kFileMask, kJobHandle},
    {"JobName", ColumnType::kArray, kFileMask, kJobName},
    {"JobNameByData", ColumnType::kArray, kFileMask, kJobNameByData},
    {"JobNameCode", ColumnType::kSInt32Array, kFileMask, kJobNameCode},
    {"JobOwner", ColumnType::kArray, kFileMask, kJobOwner},
    {"JobOwnerByData", ColumnType::kArray, kFileMask, kJobOwnerByData},
    {"JobOwnerCode", ColumnType::kSInt32Array, kFileMask, kJobOwnerCode},
    {"JobStatus", ColumnType::kSInt32Array, kFileMask, kJobStatus},
    {"ImpressionCount", ColumnType::kSInt32Array, kFileMask, kImpressionCount},
    {"JobDataSize", ColumnType::kSInt32Array, kFileMask, kJobDataSize},
    {"JobDataSizeUnit", ColumnType::kSInt32Array, kFileMask, kJobDataSizeUnit},
    {"JobTimeData", ColumnType::kArray, kFileMask, kJobTimeData},
    {"MediumType", ColumnType::kSInt32Array, kMediumMask, kFileMediumType},
    {"MediumSizeID", ColumnType::kSInt32Array, kMediumMask, kFileMediumSizeID},
    {"MediumSizeWidth", ColumnType::kSInt32Array, kMediumMask, kFileMediumSizeWidth},
    {"MediumSizeHeight", ColumnType::kSInt32Array, kMediumMask, kFileMediumSizeHeight},
    {"MediumTypeEx", ColumnType::kSInt32Array, kMediumMask, kFileMediumTypeEx},
    {"DocumentTrayAlias", ColumnType::kSInt32Array, kMediumMask, kDocumentTrayAlias},
    {"DocumentTrayNumber", ColumnType::kSInt32Array, kMediumMask, kDocumentTrayNumber},
};

// Device forms.
enum : uint32_t {
    kFormCount = 1,
    kFormHandle = 2,
    kFormName = 4,
    kFormTime = 8,
    kFormNameCode = 16,
};
constexpr Xdmr2ListColumn kFormColumns[] = {
    {"DeviceFormListCount", ColumnType::kSInt32, 0, kFormCount},
    {"DeviceFormHandle", ColumnType::kSInt32Array, 0, kFormHandle},
    {"DeviceFormNameCode", ColumnType::kSInt32Array, 0, kFormNameCode},
    {"DeviceFormName", ColumnType::kArray, 0, kFormName},
    {"DeviceFormNameTime", ColumnType::kArray, 0, kFormTime},
};

intptr_t ParseOneMask(Xdmr2ListFrame& frame, ObjHeader* request, const char* listKey,
                      std::span<const Xdmr2ListColumn> columns, uint32_t* mask) {
    if (!mask) {
        return kBadArgument;
    }
    const intptr_t read = frame.Read(request, listKey, columns, std::span<uint32_t>(mask, 1));
    *mask &= ~kAnswerOnly;
    return read;
}

// The rows of the table, copied out by the row reader into a MemAllocClear block (the caller's to
// MemFree; null for no rows). *result the first reader failure, or -108.
template <class Row>
Row* CopyRows(Xdmr2Session* session, Handle table, uint32_t count,
              int32_t (*read)(Xdmr2Session*, Handle, uint32_t, Row*), bool sized, intptr_t* result) {
    *result = 0;
    if (count == 0) {
        return nullptr;
    }
    auto* rows = reinterpret_cast<Row*>(MemAllocClear(count * sizeof(Row)));
    if (!rows) {
        *result = kOutOfMemory;
        return nullptr;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (sized) {
            // The sized rows carry their size as their first u32.
            const uint32_t size = sizeof(Row);
            std::memcpy(&rows[i], &size, sizeof(size));
        }
        *result = read(session, table, i, &rows[i]);
        if (*result != 0) {
            MemFree(rows);
            return nullptr;
        }
    }
    return rows;
}

// Column writers: count elements, element i from value(i); -108 (nothing set) when one cannot be made.
template <class Value>
intptr_t Numbers(Xdmr2ListFrame& frame, uint8_t mask, uint32_t bit, uint32_t count, Value&& value) {
    return frame.SetElements(mask, bit, count, [&](size_t i) {
        const int32_t number = static_cast<int32_t>(value(i));
        return NumCreate(ObjDefaultAllocator(), kNumSInt32, &number);
    });
}
template <class Text>
intptr_t Texts(Xdmr2ListFrame& frame, uint8_t mask, uint32_t bit, uint32_t count, Text&& text) {
    return frame.SetElements(mask, bit, count, [&](size_t i) {
        return StrCreateWithPString(ObjDefaultAllocator(), text(i), StrSystemEncoding());
    });
}
// Data of a Pascal string's text bytes, or (withLength) of the whole string with its length byte.
template <class Text>
intptr_t PascalData(Xdmr2ListFrame& frame, uint8_t mask, uint32_t bit, uint32_t count, bool withLength, Text&& text) {
    return frame.SetElements(mask, bit, count, [&](size_t i) {
        const uint8_t* pascal = text(i);
        return withLength ? DataCreate(ObjDefaultAllocator(), pascal, uint32_t{pascal[0]} + 1)
                          : DataCreate(ObjDefaultAllocator(), pascal + 1, pascal[0]);
    });
}
// A tri-state from a signed byte: 1 "true", 0 "false", any other "UNKNOWN".
template <class Byte>
intptr_t TriStates(Xdmr2ListFrame& frame, uint8_t mask, uint32_t bit, uint32_t count, Byte&& byte) {
    return frame.SetElements(mask, bit, count, [&](size_t i) {
        const int8_t value = static_cast<int8_t>(byte(i));
        const TriState state = value == 1 ? kTriTrue : value == 0 ? kTriFalse : kTriUnknown;
        return StrCreateWithCString(ObjDefaultAllocator(), TriStateText(state), StrSystemEncoding());
    });
}
template <class Time>
intptr_t Times(Xdmr2ListFrame& frame, uint8_t mask, uint32_t bit, uint32_t count, Time&& time) {
    return frame.SetElements(mask, bit, count, [&](size_t i) {
        const platform::LocalTime value = time(i);
        uint8_t bytes[sizeof(value)];
        std::memcpy(bytes, &value, sizeof(value));
        return DataCreate(ObjDefaultAllocator(), bytes, sizeof(bytes));
    });
}

// The first failure of a sequence of column writes stops the rest.
class Steps {
public:
    template <class Step>
    void operator()(bool wanted, Step&& step) {
        if (result_ == 0 && wanted) {
            result_ = step();
        }
    }
    intptr_t result() const { return result_; }

private:
    intptr_t result_ = 0;
};

}  // namespace

intptr_t xdmr2ParseTrayListRequest(Xdmr2ListFrame& frame, ObjHeader* request, const char* listKey, uint32_t* mask) {
    return ParseOneMask(frame, request, listKey, kTrayColumns, mask);
}

intptr_t xdmr2ParseBinListRequest(Xdmr2ListFrame& frame, ObjHeader* request, const char* listKey, uint32_t* mask) {
    return ParseOneMask(frame, request, listKey, kBinColumns, mask);
}

intptr_t xdmr2ParseFileBoxListRequest(Xdmr2ListFrame& frame, ObjHeader* request, const char* listKey,
                                      uint32_t* mask) {
    const intptr_t read = ParseOneMask(frame, request, listKey, kFileBoxColumns, mask);
    if (read == 0 && (*mask & kFileBoxName) != 0) {
        *mask |= kFileBoxNameCode;
    }
    return read;
}

intptr_t xdmr2ParseFormListRequest(Xdmr2ListFrame& frame, ObjHeader* request, const char* listKey, uint32_t* mask) {
    return ParseOneMask(frame, request, listKey, kFormColumns, mask);
}

namespace {

// The first element of the request's integer array of the key: *present whether the request holds it,
// *empty whether it has no element. 0, also when absent; another reading error as it is.
intptr_t FirstOfArray(ObjHeader* request, const char* key, bool* present, bool* empty, uint32_t* first) {
    *present = false;
    *empty = true;
    *first = 0;
    ObjHeader* keyString = StrCreateWithCString(ObjDefaultAllocator(), key, StrSystemEncoding());
    if (!keyString) {
        return kOutOfMemory;
    }
    Handle values = nullptr;
    uint32_t count = 0;
    const TicketStatus status = TicketGetSInt32Array(request, keyString, &values, &count);
    ObjRelease(keyString);
    if (status == plugin::kKeyAbsent) {
        return 0;
    }
    if (status == 0) {
        *present = true;
        *empty = count == 0;
        if (count != 0 && values && *values) {
            *first = platform::LoadU32LE(*values, 0);
        }
    }
    if (values) {
        HandleDispose(values);
    }
    return status;
}

}  // namespace

intptr_t xdmr2ParseFileListRequest(Xdmr2ListFrame& frame, ObjHeader* request, const char* listKey, bool* boxNamed,
                                   uint32_t* boxHandle, uint32_t* password, uint32_t* fileMask, uint32_t* mediumMask) {
    if (!request || !boxNamed || !boxHandle || !password || !fileMask || !mediumMask) {
        return kBadArgument;
    }
    uint32_t masks[2] = {};
    intptr_t result = frame.Read(request, listKey, kFileColumns, masks);
    *fileMask = masks[kFileMask] & ~kAnswerOnly;
    *mediumMask = masks[kMediumMask] & ~kAnswerOnly;
    if ((*fileMask & kJobName) != 0) {
        *fileMask |= kJobNameCode;
    }
    if ((*fileMask & kJobOwner) != 0) {
        *fileMask |= kJobOwnerCode;
    }
    if (result != 0) {
        return result;
    }
    bool empty = true;
    result = FirstOfArray(request, kKeyFileBoxHandle, boxNamed, &empty, boxHandle);
    if (result != 0) {
        return result;
    }
    if (*boxNamed && empty) {
        return kMissingArgument;
    }
    bool passwordGiven = false;
    return FirstOfArray(request, kKeyFileBoxPassword, &passwordGiven, &empty, password);
}

intptr_t xdmr2WriteBinList(Xdmr2Session* session, ObjHeader* answer, Handle table, uint32_t count) {
    BinTable* bins = nullptr;
    TicketStatus result = BinTableCreate(&bins, count, 0);
    if (result != 0) {
        return result;
    }
    // A row the reader refuses is left out; a row the table cannot take ends the list.
    for (uint32_t i = 0; i < count && result == 0; ++i) {
        Xdmr2BinRow row = {};
        row.rowSize = sizeof(row);
        if (xdmr2GetBinRow(session, table, i, &row) == 0) {
            result = BinTableAddRow(bins, i, row.binName, row.nameEnable, row.binNumber, row.binType, row.aliases[0],
                                    row.maxCapacity, row.linger);
        }
    }
    if (result != 0) {
        BinTableDispose(bins);
        return result;
    }
    return BinTableWriteToTicket(bins, answer);
}

intptr_t xdmr2WriteTrayList(Xdmr2Session* session, Xdmr2ListFrame& frame, ObjHeader* answer, Handle table,
                            uint32_t count) {
    intptr_t result = 0;
    Xdmr2TrayRow* rows = CopyRows<Xdmr2TrayRow>(session, table, count, xdmr2GetTrayRow, true, &result);
    if (result != 0) {
        return result;
    }
    const auto number = [&](uint32_t bit, auto field) {
        return Numbers(frame, 0, bit, count, [&](size_t i) { return field(rows[i]); });
    };
    Steps steps;
    steps(true, [&] { return frame.SetNumber(0, kColumnTrayCount, static_cast<int32_t>(count)); });
    steps(true, [&] { return Texts(frame, 0, kColumnTrayName, count, [&](size_t i) { return rows[i].trayName; }); });
    steps(true, [&] { return number(kColumnTrayNumber, [](const Xdmr2TrayRow& r) { return r.trayNumber; }); });
    steps(true, [&] { return number(kColumnTrayType, [](const Xdmr2TrayRow& r) { return r.trayType; }); });
    steps(true, [&] { return number(kColumnTrayOrientation, [](const Xdmr2TrayRow& r) { return r.orientation; }); });
    steps(true, [&] { return number(kColumnTrayAlias, [](const Xdmr2TrayRow& r) { return r.aliases[0]; }); });
    steps(true, [&] { return number(kColumnTrayMaxCountCapacity, [](const Xdmr2TrayRow& r) { return r.maxCapacity; }); });
    steps(true, [&] { return number(kColumnMediumType, [](const Xdmr2TrayRow& r) { return r.mediumType; }); });
    steps(true, [&] { return number(kColumnMediumColor, [](const Xdmr2TrayRow& r) { return r.mediumColor; }); });
    steps(true, [&] { return number(kColumnMediumOrientation, [](const Xdmr2TrayRow& r) { return r.mediumOrientation; }); });
    steps(true, [&] { return TriStates(frame, 0, kColumnAutoCassette, count, [&](size_t i) { return rows[i].autoCassette; }); });
    steps(true, [&] { return number(kColumnMediumSizeID, [](const Xdmr2TrayRow& r) { return r.mediumSizeId; }); });
    steps(true, [&] { return number(kColumnMediumSizeWidth, [](const Xdmr2TrayRow& r) { return r.mediumWidth; }); });
    steps(true, [&] { return number(kColumnMediumSizeHeight, [](const Xdmr2TrayRow& r) { return r.mediumHeight; }); });
    steps(true, [&] { return number(kColumnMediumLinger, [](const Xdmr2TrayRow& r) { return r.mediumLinger; }); });
    steps(true, [&] { return number(kColumnMediumCodeType, [](const Xdmr2TrayRow& r) { return r.mediumCodeType; }); });
    steps(true, [&] { return TriStates(frame, 0, kColumnIsMediumEx, count, [&](size_t i) { return rows[i].extendedFlag; }); });
    steps(true, [&] { return number(kColumnMediumTypeEx, [](const Xdmr2TrayRow& r) { return r.extendedType; }); });
    steps(true, [&] { return Texts(frame, 0, kColumnMediumName, count, [&](size_t i) { return rows[i].mediumName; }); });
    steps(true, [&] { return number(kColumnMediumLibraryID, [](const Xdmr2TrayRow& r) { return r.libraryId; }); });
    steps(true, [&] { return number(kColumnMediumBrandNameCode, [](const Xdmr2TrayRow& r) { return r.brandCode; }); });
    steps(true, [&] {
        return PascalData(frame, 0, kColumnMediumBrandName, count, true, [&](size_t i) { return rows[i].brandName; });
    });
    MemFree(rows);
    if (steps.result() == kOutOfMemory) {
        return kTrayElementFailed;
    }
    return steps.result() != 0 ? steps.result() : frame.Write(answer);
}

intptr_t xdmr2WriteFileBoxList(Xdmr2Session* session, Xdmr2ListFrame& frame, ObjHeader* answer, uint32_t mask,
                               Handle table, uint32_t count) {
    intptr_t result = 0;
    Xdmr2FileBoxEntry* boxes = CopyRows<Xdmr2FileBoxEntry>(session, table, count, xdmr2GetFileBoxEntry, false, &result);
    if (result != 0) {
        return result;
    }
    const auto number = [&](uint32_t bit, auto field) {
        return Numbers(frame, 0, bit, count, [&](size_t i) { return field(boxes[i]); });
    };
    const bool rows = count != 0;
    Steps steps;
    steps(mask & kFileBoxListCount, [&] { return frame.SetNumber(0, kFileBoxListCount, static_cast<int32_t>(count)); });
    steps(rows && (mask & kFileBoxNumber), [&] { return number(kFileBoxNumber, [](const auto& b) { return b.number; }); });
    steps(rows && (mask & kFileBoxHandle), [&] { return number(kFileBoxHandle, [](const auto& b) { return b.handle; }); });
    steps(rows && (mask & kFileBoxName), [&] {
        return Texts(frame, 0, kFileBoxName, count, [&](size_t i) { return boxes[i].name; });
    });
    steps(rows && (mask & kFileBoxNameByData), [&] {
        return PascalData(frame, 0, kFileBoxNameByData, count, false, [&](size_t i) { return boxes[i].name; });
    });
    steps(rows && (mask & kFileBoxNameCode), [&] { return number(kFileBoxNameCode, [](const auto& b) { return b.nameCode; }); });
    steps(rows && (mask & kFileBoxExecutePrint),
          [&] { return number(kFileBoxExecutePrint, [](const auto& b) { return b.executePrint; }); });
    steps(rows && (mask & kFileBoxHasFiles), [&] { return number(kFileBoxHasFiles, [](const auto& b) { return b.hasFiles; }); });
    steps(rows && (mask & kFileBoxHasPassword),
          [&] { return number(kFileBoxHasPassword, [](const auto& b) { return b.hasPassword; }); });
    MemFree(boxes);
    return steps.result() != 0 ? steps.result() : frame.Write(answer);
}

intptr_t xdmr2WriteFileList(Xdmr2Session* session, Xdmr2ListFrame& frame, ObjHeader* answer, uint32_t fileMask,
                            uint32_t mediumMask, Handle table, uint32_t count) {
    intptr_t result = 0;
    Xdmr2FileEntry* files = CopyRows<Xdmr2FileEntry>(session, table, count, xdmr2GetFileEntry, false, &result);
    if (result != 0) {
        return result;
    }
    const auto number = [&](uint8_t mask, uint32_t bit, auto field) {
        return Numbers(frame, mask, bit, count, [&](size_t i) { return field(files[i]); });
    };
    const bool rows = count != 0;
    const auto file = [&](uint32_t bit) { return rows && (fileMask & bit) != 0; };
    const auto medium = [&](uint32_t bit) { return rows && (mediumMask & bit) != 0; };
    Steps steps;
    steps(true, [&] { return frame.SetNumber(kFileMask, kJobHandleCount, static_cast<int32_t>(count)); });
    steps(file(kJobHandle), [&] { return number(kFileMask, kJobHandle, [](const auto& f) { return f.handle; }); });
    steps(file(kJobName), [&] { return Texts(frame, kFileMask, kJobName, count, [&](size_t i) { return files[i].name; }); });
    steps(file(kJobNameByData), [&] {
        return PascalData(frame, kFileMask, kJobNameByData, count, false, [&](size_t i) { return files[i].name; });
    });
    steps(file(kJobNameCode), [&] { return number(kFileMask, kJobNameCode, [](const auto& f) { return f.nameCode; }); });
    steps(file(kJobOwner), [&] { return Texts(frame, kFileMask, kJobOwner, count, [&](size_t i) { return files[i].owner; }); });
    steps(file(kJobOwnerByData), [&] {
        return PascalData(frame, kFileMask, kJobOwnerByData, count, false, [&](size_t i) { return files[i].owner; });
    });
    steps(file(kJobOwnerCode), [&] { return number(kFileMask, kJobOwnerCode, [](const auto& f) { return f.ownerCode; }); });
    steps(file(kJobStatus), [&] { return number(kFileMask, kJobStatus, [](const auto& f) { return f.status; }); });
    steps(file(kImpressionCount),
          [&] { return number(kFileMask, kImpressionCount, [](const auto& f) { return f.impressions; }); });
    steps(file(kJobDataSize), [&] { return number(kFileMask, kJobDataSize, [](const auto& f) { return f.dataSize; }); });
    steps(file(kJobDataSize), [&] { return number(kFileMask, kJobDataSizeUnit, [](const auto& f) { return f.sizeUnit; }); });
    steps(file(kJobTimeData), [&] { return Times(frame, kFileMask, kJobTimeData, count, [&](size_t i) { return files[i].time; }); });
    steps(medium(kFileMediumType),
          [&] { return number(kMediumMask, kFileMediumType, [](const auto& f) { return f.mediumType; }); });
    steps(medium(kFileMediumSizeID),
          [&] { return number(kMediumMask, kFileMediumSizeID, [](const auto& f) { return f.mediumSizeId; }); });
    steps(medium(kFileMediumSizeID),
          [&] { return number(kMediumMask, kFileMediumSizeWidth, [](const auto& f) { return f.mediumWidth; }); });
    steps(medium(kFileMediumSizeID),
          [&] { return number(kMediumMask, kFileMediumSizeHeight, [](const auto& f) { return f.mediumHeight; }); });
    steps(medium(kFileMediumTypeEx),
          [&] { return number(kMediumMask, kFileMediumTypeEx, [](const auto& f) { return f.extendedType; }); });
    steps(medium(kDocumentTrayAlias),
          [&] { return number(kMediumMask, kDocumentTrayAlias, [](const auto& f) { return f.trayAlias; }); });
    steps(medium(kDocumentTrayNumber),
          [&] { return number(kMediumMask, kDocumentTrayNumber, [](const auto& f) { return f.trayNumber; }); });
    MemFree(files);
    return steps.result() != 0 ? steps.result() : frame.Write(answer);
}

intptr_t xdmr2WriteFormList(Xdmr2Session* session, Xdmr2ListFrame& frame, ObjHeader* answer, uint32_t mask,
                            Handle table, uint32_t count) {
    intptr_t result = 0;
    Xdmr2FormEntry* forms = CopyRows<Xdmr2FormEntry>(session, table, count, xdmr2GetFormEntry, false, &result);
    if (result != 0) {
        return result;
    }
    const auto number = [&](uint32_t bit, auto field) {
        return Numbers(frame, 0, bit, count, [&](size_t i) { return field(forms[i]); });
    };
    Steps steps;
    steps(mask & kFormCount, [&] { return frame.SetNumber(0, kFormCount, static_cast<int32_t>(count)); });
    steps(mask & kFormHandle, [&] { return number(kFormHandle, [](const auto& f) { return f.handle; }); });
    steps(mask & kFormNameCode, [&] { return number(kFormNameCode, [](const auto& f) { return f.nameCode; }); });
    steps(mask & kFormName, [&] { return Texts(frame, 0, kFormName, count, [&](size_t i) { return forms[i].name; }); });
    steps(mask & kFormTime, [&] { return Times(frame, 0, kFormTime, count, [&](size_t i) { return forms[i].time; }); });
    MemFree(forms);
    return steps.result() != 0 ? steps.result() : frame.Write(answer);
}

intptr_t xdmr2GetOutputBinList(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    if (!session || !request || !answer) {
        return kBadArgument;
    }
    Xdmr2ListFrame frame;
    uint32_t mask = 0;
    intptr_t result = xdmr2ParseBinListRequest(frame, request, kXdmr2KeyOutputBinList, &mask);
    if (result != 0 || mask == 0) {
        return xdmr2NormalizeResult(result);
    }
    Handle table = HandleNewClear(kBinTableBytes);
    if (!table) {
        return kOutOfMemory;
    }
    uint32_t count = 0;
    result = xdmr2FetchBinTable(session, table, &count);
    if (result == 0) {
        result = xdmr2WriteBinList(session, answer, table, count);
    }
    HandleDispose(table);
    return xdmr2NormalizeResult(result);
}

intptr_t xdmr2GetInputTrayList(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    if (!session || !request || !answer) {
        return kBadArgument;
    }
    Xdmr2ListFrame frame;
    uint32_t mask = 0;
    intptr_t result = xdmr2ParseTrayListRequest(frame, request, kXdmr2KeyInputTrayList, &mask);
    if (result != 0 || mask == 0) {
        return xdmr2NormalizeResult(result);
    }
    Handle table = HandleNew(0);
    if (!table) {
        return kOutOfMemory;
    }
    uint32_t count = 0;
    result = xdmr2FetchTrayTable(session, table, &count);
    // The tray fetch's failure is the one status of these keys returned unfolded.
    if (result == 0) {
        result = xdmr2NormalizeResult(xdmr2WriteTrayList(session, frame, answer, table, count));
    }
    HandleDispose(table);
    return result;
}

intptr_t xdmr2GetFileBoxList(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    if (!session || !request || !answer) {
        return kBadArgument;
    }
    Xdmr2ListFrame frame;
    uint32_t mask = 0;
    intptr_t result = xdmr2ParseFileBoxListRequest(frame, request, kXdmr2KeyFileBoxList, &mask);
    if (result != 0 || mask == 0) {
        return xdmr2NormalizeResult(result);
    }
    Handle table = HandleNew(0);
    if (!table) {
        return kOutOfMemory;
    }
    uint32_t count = 0;
    const uint8_t wantFiles = (mask & (kFileBoxHasFiles | kFileBoxHasPassword)) != 0 ? 1 : 0;
    result = xdmr2FetchFileBoxList(session, wantFiles, table, &count);
    if (result == 0) {
        result = xdmr2WriteFileBoxList(session, frame, answer, mask, table, count);
    }
    HandleDispose(table);
    return xdmr2NormalizeResult(result);
}

intptr_t xdmr2GetFileList(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    if (!session || !request || !answer) {
        return kMissingArgument;
    }
    Xdmr2ListFrame frame;
    bool boxNamed = false;
    uint32_t box = 0;
    uint32_t password = 0;
    uint32_t fileMask = 0;
    uint32_t mediumMask = 0;
    intptr_t result = xdmr2ParseFileListRequest(frame, request, kXdmr2KeyFileList, &boxNamed, &box, &password,
                                                &fileMask, &mediumMask);
    if (result != 0 || !boxNamed || box == 0 || (fileMask == 0 && mediumMask == 0)) {
        return xdmr2NormalizeResult(result);
    }
    // Out of memory never reads as an empty list.
    Handle table = HandleNew(0);
    if (!table) {
        return kOutOfMemory;
    }
    uint32_t count = 0;
    const int32_t fetched = xdmr2FetchFileList(session, box, password, table, &count);
    // The fetch's status is answered whatever it is, before anything else.
    const int32_t status = static_cast<int16_t>(fetched);
    result = plugin::WriteSInt32Array(answer, kKeyResultList, &status, 1);
    if (fetched != 0) {
        result = fetched == kRefused ? kFilesRefused : xdmr2NormalizeResult(fetched);
    } else if (result == 0) {
        result = xdmr2NormalizeResult(xdmr2WriteFileList(session, frame, answer, fileMask, mediumMask, table, count));
    } else {
        result = xdmr2NormalizeResult(result);
    }
    HandleDispose(table);
    return result;
}

intptr_t xdmr2GetDeviceFormList(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    if (!session || !request || !answer) {
        return kBadArgument;
    }
    Xdmr2ListFrame frame;
    uint32_t mask = 0;
    intptr_t result = xdmr2ParseFormListRequest(frame, request, kXdmr2KeyDeviceFormList, &mask);
    if (result != 0 || mask == 0) {
        return xdmr2NormalizeResult(result);
    }
    Handle table = HandleNew(0);
    if (!table) {
        return kOutOfMemory;
    }
    uint32_t count = 0;
    result = xdmr2FetchFormList(session, table, &count);
    if (result == 0) {
        result = xdmr2WriteFormList(session, frame, answer, mask, table, count);
    }
    HandleDispose(table);
    return xdmr2NormalizeResult(result);
}
