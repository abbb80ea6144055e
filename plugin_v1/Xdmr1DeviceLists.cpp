// The version-1 file-box, form and calibration lists over the request layer: the objects are listed,
// then their attributes read by handle in batches (one request for the calibration rows) and decoded
// through the bounded reader into entries or rows.
#include "plugin_v1/Xdmr1DeviceLists.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "plugin_common/CacheLock.h"
#include "plugin_common/CodeLists.h"
#include "plugin_common/PackedDate.h"
#include "plugin_common/ProtocolReads.h"
#include "plugin_v1/Xdmr1EventSink.h"
#include "plugin_v1/Xdmr1ModelRules.h"
#include "plugin_v1/Xdmr1Requests.h"
#include "plugin_v1/Xdmr1Session.h"

namespace {

constexpr int32_t kBadArgument = -50;
constexpr int32_t kOutOfMemory = -108;
constexpr int32_t kMore = 4;
constexpr uint32_t kFileBoxes = 4033;
constexpr uint16_t kFileBoxClass = 1002;
constexpr uint32_t kForms = 4037;
constexpr uint16_t kFormClass = 1015;
constexpr uint16_t kAttrBoxNumber = 10617;
constexpr uint16_t kAttrBoxName = 10601;
constexpr uint16_t kAttrFormName = 11804;
constexpr uint16_t kAttrFormTime = 11806;
constexpr uint32_t kCalibrationSettings = 2013;
constexpr uint16_t kCalibrationClass = 1013;
constexpr uint16_t kAttrCalibrationOn = 129;
constexpr uint16_t kAttrCalibrationAttributes = 168;
constexpr uint16_t kAttrCharacteristic = 178;
constexpr uint16_t kAttrDataSize = 11604;
constexpr uint16_t kAttrTimeStamp = 180;
constexpr uint16_t kAttrHalftone = 11608;
constexpr uint32_t kReadBytes = 512;
constexpr uint32_t kPacketReserve = 128;
// The bytes one object's value takes in a batch, which bounds the batch by the packet size.
constexpr uint32_t kNumberBytes = 8;
constexpr uint32_t kNameBytes = 33;
constexpr uint32_t kTimeBytes = 14;
// The results after which the fixed file-box models have their boxes.
constexpr int32_t kFixedBoxResults[] = {7, 8, 9};
constexpr uint32_t kFixedBoxesMany = 100;
constexpr uint32_t kFixedBoxesFew = 64;
constexpr uint32_t kBoxBase4460 = 0x80000000u;
constexpr uint32_t kBoxBaseKvrd = 0x3EA0000u;
constexpr uint8_t kRuleNoListing = 4;
// The row list: a u16 count, then the rows from an aligned offset.
constexpr size_t kRowsAt = 8;

class OwnHandle {
public:
    explicit OwnHandle(uint32_t size) : handle_(HandleNewClear(size)) {}
    ~OwnHandle() {
        if (handle_) {
            HandleDispose(handle_);
        }
    }
    OwnHandle(const OwnHandle&) = delete;
    OwnHandle& operator=(const OwnHandle&) = delete;
    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    Handle handle_;
};

// An attribute of a class object into a buffer of the read's size: the request's status.
int32_t ReadAttribute(Xdmr1Session* session, uint32_t object, uint16_t id, uint8_t* bytes, uint32_t* length) {
    *length = kReadBytes;
    const int32_t result = xdmr1ListAttributes(session, object, 1, &id, bytes, length, nullptr);
    if (result != 0) {
        *length = 0;
    }
    return result;
}

// Objects in one batch: (packet size - 128) / the value's bytes, at least 1.
uint16_t BatchFor(Xdmr1Session* session, uint32_t valueBytes) {
    const uint32_t packet = xdmr1GetPacketSize(session->binding);
    const uint32_t fit = packet > kPacketReserve ? (packet - kPacketReserve) / valueBytes : 0;
    return static_cast<uint16_t>(std::clamp<uint32_t>(fit, 1, UINT16_MAX));
}

// Reads the attribute of every handle by ListHandleAttributes in batches of at most batch handles, and
// hands each object's values with its position to put(position, values). The first failing request or
// answer ends it with its result.
template <class Put>
int32_t ReadInBatches(Xdmr1Session* session, const uint32_t* handles, uint32_t total, uint16_t id, uint16_t batch,
                      Put&& put) {
    OwnHandle answer(0);
    if (!answer) {
        return kOutOfMemory;
    }
    uint32_t at = 0;
    while (at < total) {
        const uint16_t asked = static_cast<uint16_t>(std::min<uint32_t>(total - at, batch));
        uint32_t size = 0;
        uint16_t objects = 0;
        uint16_t perObject = 0;
        const int32_t status =
            xdmr1ListHandleAttributes(session, handles + at, asked, 1, &id, answer.get(), &size, &objects, &perObject);
        if (status != 0 && status != kMore) {
            return status;
        }
        // Only the objects asked for are taken: an answer that names more cannot write past the list.
        const uint16_t answered = std::min(objects, asked);
        uint32_t position = at;
        const intptr_t read = xdmr1ForEachListObject({*answer.get(), size}, answered, perObject,
                                                     [&](const Xdmr1ListValues& values) { put(position++, values); });
        if (read != 0) {
            return static_cast<int32_t>(read);
        }
        if (answered == 0) {
            break;
        }
        at += answered;
    }
    return 0;
}

template <class Entry>
Entry* EntriesOf(Handle list) {
    return reinterpret_cast<Entry*>(*list + kXdmr1EntryListHead);
}

// Sizes the caller's list for count entries, zeroed, with the count stored.
template <class Entry>
int32_t SizeEntries(Handle list, uint32_t count) {
    const size_t bytes = kXdmr1EntryListHead + size_t{count} * sizeof(Entry);
    if (bytes > UINT32_MAX || HandleSetSize(list, static_cast<uint32_t>(bytes)) != kMemNoError || !*list) {
        return kOutOfMemory;
    }
    std::memset(*list, 0, bytes);
    platform::StoreU32LE(*list, 0, count);
    return 0;
}

// The listed files (u32 handles) as native values in a handle of their own.
int32_t ListedHandles(Xdmr1Session* session, uint32_t fileClass, uint16_t listedClass, OwnHandle& files,
                      uint32_t* count) {
    *count = 0;
    uint32_t size = 0;
    const int32_t result = xdmr1ListFiles(session, fileClass, 0, listedClass, files.get(), &size, nullptr);
    if (result == 0) {
        *count = size / sizeof(uint32_t);
        for (uint32_t i = 0; i < *count; ++i) {
            const uint32_t handle = platform::LoadU32LE(*files.get(), size_t{i} * sizeof(uint32_t));
            std::memcpy(*files.get() + size_t{i} * sizeof(uint32_t), &handle, sizeof handle);
        }
    }
    return result;
}

template <class Entry>
int32_t GetEntry(Xdmr1Session* session, Handle list, uint32_t index, Entry* out) {
    if (!session || !list || !*list) {
        return kBadArgument;
    }
    uint32_t held = 0;
    if (HandleGetSizeChecked(list, &held) != kMemNoError || held < kXdmr1EntryListHead) {
        return kBadArgument;
    }
    const uint32_t count = platform::LoadU32LE(*list, 0);
    if (index >= count || kXdmr1EntryListHead + (size_t{index} + 1) * sizeof(Entry) > held) {
        return kBadArgument;
    }
    std::memcpy(out, *list + kXdmr1EntryListHead + size_t{index} * sizeof(Entry), sizeof(Entry));
    return 0;
}

uint16_t RowCount(Handle rows) { return rows && *rows ? platform::LoadU16LE(*rows, 0) : 0; }

Xdmr1CalibrationRow* RowsOf(Handle rows) { return reinterpret_cast<Xdmr1CalibrationRow*>(*rows + kRowsAt); }

void FreeRows(Handle rows) {
    if (!rows) {
        return;
    }
    if (*rows) {
        Xdmr1CalibrationRow* row = RowsOf(rows);
        for (uint16_t i = 0, n = RowCount(rows); i < n; ++i) {
            for (Handle block : row[i].halftone) {
                if (block) {
                    HandleDispose(block);
                }
            }
        }
    }
    HandleDispose(rows);
}

// Puts rows in the session in place of its list, and frees the list it held.
void SwapIn(Xdmr1Session* session, Handle rows) {
    Handle old = nullptr;
    {
        plugin::CacheGuard guard(session->cacheLock);
        old = session->calibrationList;
        session->calibrationList = rows;
    }
    FreeRows(old);
}

// The answer's values into the row of the same handle.
int32_t FillRow(Xdmr1CalibrationRow& row, const Xdmr1ListValues& values) {
    row.characteristic = values.characteristic;
    row.dataSize = values.dataSize;
    row.timeStamp = values.time;
    row.halftoneType = values.halftoneType;
    for (size_t b = 0; b < kXdmr1HalftoneBlocks; ++b) {
        const std::span<const uint8_t> block = values.halftone[b];
        if (!block.data() || row.halftone[b]) {
            continue;
        }
        row.halftone[b] = HandleNew(static_cast<uint32_t>(block.size()));
        if (!row.halftone[b]) {
            return kOutOfMemory;
        }
        if (!block.empty()) {
            std::memcpy(*row.halftone[b], block.data(), block.size());
        }
    }
    return 0;
}

// Builds the rows of the handles listed (aside from the session).
int32_t BuildRows(Xdmr1Session* session, const uint32_t* handles, uint16_t count, bool withHalftone, Handle rows) {
    const size_t bytes = kRowsAt + size_t{count} * sizeof(Xdmr1CalibrationRow);
    if (HandleSetSize(rows, static_cast<uint32_t>(bytes)) != kMemNoError || !*rows) {
        return kOutOfMemory;
    }
    std::memset(*rows, 0, bytes);
    Xdmr1CalibrationRow* row = RowsOf(rows);
    for (uint16_t i = 0; i < count; ++i) {
        row[i].handle = handles[i];
    }
    platform::StoreU16LE(*rows, 0, count);
    if (count == 0) {
        return 0;
    }
    static constexpr uint16_t kIds[] = {kAttrCharacteristic, kAttrDataSize, kAttrTimeStamp, kAttrHalftone};
    OwnHandle answer(0);
    if (!answer) {
        return kOutOfMemory;
    }
    uint32_t size = 0;
    uint16_t objects = 0;
    uint16_t perObject = 0;
    const int32_t status = xdmr1ListHandleAttributes(session, handles, count, withHalftone ? 4 : 3, kIds,
                                                     answer.get(), &size, &objects, &perObject);
    if (status != 0 && status != kMore) {
        return status;
    }
    int32_t filled = 0;
    const intptr_t read = xdmr1ForEachListObject(
        {*answer.get(), size}, std::min(objects, count), perObject, [&](const Xdmr1ListValues& values) {
            for (uint16_t i = 0; i < count && filled == 0; ++i) {
                if (row[i].handle == values.handle) {
                    filled = FillRow(row[i], values);
                    break;
                }
            }
        });
    return filled != 0 ? filled : static_cast<int32_t>(read);
}

}  // namespace

int32_t xdmr1FetchFileBoxList(Xdmr1Session* session, Handle list, uint32_t* count) {
    if (!session || !list || !count) {
        return kBadArgument;
    }
    *count = 0;
    OwnHandle files(0);
    if (!files) {
        return kOutOfMemory;
    }
    const uint8_t* model = session->modelName;
    uint32_t boxes = 0;
    int32_t result = 0;
    bool fixed = xdmr1ModelRuleMatches(kRuleNoListing, model);
    if (!fixed) {
        result = ListedHandles(session, kFileBoxes, kFileBoxClass, files, &boxes);
        if (result != 0) {
            if (std::find(std::begin(kFixedBoxResults), std::end(kFixedBoxResults), result) ==
                std::end(kFixedBoxResults)) {
                return result;
            }
            fixed = true;
        }
    }
    uint32_t base = 0;
    if (fixed) {
        if (xdmr1NameIs(model, kXdmr1ModelTz4460)) {
            boxes = kFixedBoxesMany;
            base = kBoxBase4460;
        } else if (xdmr1NameIs(model, kXdmr1ModelWv318)) {
            boxes = kFixedBoxesMany;
            base = kBoxBaseKvrd;
        } else if (xdmr1NameIs(model, kXdmr1ModelTz7729)) {
            boxes = kFixedBoxesFew;
            base = kBoxBaseKvrd;
        } else {
            return result;  // the listing's result; the caller's handle as it was
        }
    }
    result = SizeEntries<Xdmr1FileBoxEntry>(list, boxes);
    if (result != 0) {
        return result;
    }
    Xdmr1FileBoxEntry* entries = EntriesOf<Xdmr1FileBoxEntry>(list);
    const uint32_t* handles = fixed ? nullptr : reinterpret_cast<const uint32_t*>(*files.get());
    for (uint32_t i = 0; i < boxes; ++i) {
        entries[i].handle = fixed ? base + i : handles[i];
        entries[i].number = fixed ? i : 0;
    }
    if (!fixed) {
        result = ReadInBatches(session, handles, boxes, kAttrBoxNumber, BatchFor(session, kNumberBytes),
                               [&](uint32_t at, const Xdmr1ListValues& v) { entries[at].number = v.number; });
        if (result == 0) {
            result = ReadInBatches(session, handles, boxes, kAttrBoxName, BatchFor(session, kNameBytes),
                                   [&](uint32_t at, const Xdmr1ListValues& v) {
                                       std::memcpy(entries[at].name, v.name, sizeof v.name);
                                   });
        }
        if (result != 0) {
            return result;
        }
    }
    *count = boxes;
    return 0;
}

int32_t xdmr1FetchFormList(Xdmr1Session* session, Handle list, uint32_t* count) {
    if (!session || !list || !count) {
        return kBadArgument;
    }
    *count = 0;
    OwnHandle files(0);
    if (!files) {
        return kOutOfMemory;
    }
    uint32_t forms = 0;
    int32_t result = ListedHandles(session, kForms, kFormClass, files, &forms);
    if (result == 0) {
        result = SizeEntries<Xdmr1FormEntry>(list, forms);
    }
    if (result != 0) {
        return result;
    }
    Xdmr1FormEntry* entries = EntriesOf<Xdmr1FormEntry>(list);
    const uint32_t* handles = reinterpret_cast<const uint32_t*>(*files.get());
    for (uint32_t i = 0; i < forms; ++i) {
        entries[i].handle = handles[i];
    }
    result = ReadInBatches(session, handles, forms, kAttrFormName, BatchFor(session, kNameBytes),
                           [&](uint32_t at, const Xdmr1ListValues& v) {
                               std::memcpy(entries[at].name, v.name, sizeof v.name);
                           });
    if (result == 0) {
        result = ReadInBatches(session, handles, forms, kAttrFormTime, BatchFor(session, kTimeBytes),
                               [&](uint32_t at, const Xdmr1ListValues& v) { entries[at].time = v.time; });
    }
    if (result == 0) {
        *count = forms;
    }
    return result;
}

int32_t xdmr1GetFileBoxEntry(Xdmr1Session* session, Handle list, uint32_t index, uint32_t* number,
                             uint32_t* handle, uint8_t* pascalName) {
    Xdmr1FileBoxEntry entry{};
    const int32_t result = GetEntry(session, list, index, &entry);
    if (result == 0) {
        if (number) {
            *number = entry.number;
        }
        if (handle) {
            *handle = entry.handle;
        }
        if (pascalName) {
            std::memcpy(pascalName, entry.name, sizeof entry.name);
        }
    }
    return result;
}

int32_t xdmr1GetFormEntry(Xdmr1Session* session, Handle list, uint32_t index, uint32_t* handle, uint8_t* pascalName,
                          uint8_t* time16) {
    Xdmr1FormEntry entry{};
    const int32_t result = GetEntry(session, list, index, &entry);
    if (result == 0) {
        if (handle) {
            *handle = entry.handle;
        }
        if (pascalName) {
            std::memcpy(pascalName, entry.name, sizeof entry.name);
        }
        if (time16) {
            std::memcpy(time16, &entry.time, sizeof entry.time);
        }
    }
    return result;
}

int32_t xdmr1FetchCalibrationList(Xdmr1Session* session, Handle handles, uint16_t* count) {
    if (!session || !handles || !count) {
        return kBadArgument;
    }
    *count = 0;
    Handle rows = HandleNewClear(static_cast<uint32_t>(kRowsAt + sizeof(Xdmr1CalibrationRow)));
    if (!rows) {
        SwapIn(session, nullptr);
        return kOutOfMemory;
    }
    uint8_t bytes[kReadBytes] = {};
    uint32_t length = 0;
    int32_t result = ReadAttribute(session, kCalibrationSettings, kAttrCalibrationOn, bytes, &length);
    bool on = false;
    if (result == 0) {
        platform::ByteReader reader(bytes, length);
        const bool ours = reader.U16() == kAttrCalibrationOn;
        const uint8_t n = reader.U8();
        const uint8_t* flags = reader.Take(n);
        on = ours && flags && std::find(flags, flags + n, uint8_t{1}) != flags + n;
    }
    uint32_t listed = 0;
    if (result == 0 && on) {
        uint32_t size = 0;
        result = xdmr1ListObjects(session, kCalibrationClass, handles, &size, &listed);
        listed = std::min<uint32_t>(size / sizeof(uint32_t), UINT16_MAX);
    }
    if (result == 0 && listed != 0) {
        for (uint32_t i = 0; i < listed; ++i) {
            const uint32_t handle = platform::LoadU32LE(*handles, size_t{i} * sizeof(uint32_t));
            std::memcpy(*handles + size_t{i} * sizeof(uint32_t), &handle, sizeof handle);
        }
        result = ReadAttribute(session, kCalibrationSettings, kAttrCalibrationAttributes, bytes, &length);
        if (result == 0) {
            const bool withHalftone =
                plugin::CodeListHas(bytes, length, plugin::CodeListForm::kFlagged, kAttrCalibrationOn);
            result = BuildRows(session, reinterpret_cast<const uint32_t*>(*handles), static_cast<uint16_t>(listed),
                               withHalftone, rows);
        }
    }
    if (result != 0) {
        FreeRows(rows);
        SwapIn(session, nullptr);
        return result;
    }
    SwapIn(session, rows);
    *count = static_cast<uint16_t>(listed);
    return 0;
}

int32_t xdmr1GetCalibrationEntry(Xdmr1Session* session, uint32_t calibrationHandle, uint32_t* dataSize,
                                 uint8_t* timeStamp16, uint8_t* characteristic, uint32_t* halftoneType,
                                 Handle yellow, Handle magenta, Handle cyan, Handle black) {
    if (!session) {
        return kBadArgument;
    }
    plugin::CacheGuard guard(session->cacheLock);
    Handle rows = session->calibrationList;
    const uint16_t n = RowCount(rows);
    const Xdmr1CalibrationRow* found = nullptr;
    for (uint16_t i = 0; i < n && !found; ++i) {
        if (RowsOf(rows)[i].handle == calibrationHandle) {
            found = &RowsOf(rows)[i];
        }
    }
    if (!found) {
        return kBadArgument;
    }
    if (dataSize) {
        *dataSize = found->dataSize;
    }
    if (timeStamp16) {
        std::memcpy(timeStamp16, &found->timeStamp, sizeof found->timeStamp);
    }
    if (characteristic) {
        *characteristic = found->characteristic;
    }
    if (halftoneType) {
        *halftoneType = found->halftoneType;
    }
    const Handle outs[kXdmr1HalftoneBlocks] = {yellow, magenta, cyan, black};
    for (size_t b = 0; b < kXdmr1HalftoneBlocks; ++b) {
        if (!outs[b]) {
            continue;
        }
        const Handle block = found->halftone[b];
        const uint32_t size = block ? static_cast<uint32_t>(HandleGetSize(block)) : 0;
        if (HandleSetSize(outs[b], size) != kMemNoError) {
            return kOutOfMemory;
        }
        if (size != 0) {
            std::memcpy(*outs[b], *block, size);
        }
    }
    return 0;
}

void xdmr1FreeCalibrationList(Xdmr1Session* session) {
    if (session) {
        SwapIn(session, nullptr);
    }
}
