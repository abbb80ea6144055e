// The version-2 table fetches over the request layer and the table decoders, the row readers, and the
// finisher readers.
#include "plugin_v2/Xdmr2Tables.h"

#include <cstdio>
#include <cstring>

#include "platform/bytes.h"
#include "plugin_common/Fold.h"
#include "plugin_v2/Xdmr2Capabilities.h"
#include "plugin_v2/Xdmr2EventSink.h"
#include "plugin_v2/Xdmr2Requests.h"
#include "plugin_v2/Xdmr2Session.h"
#include "plugin_v2/Xdmr2TableDecoders.h"

namespace {

constexpr int32_t kBadArgument = -50;
constexpr int32_t kOutOfMemory = -108;
constexpr int32_t kNotRead = 9;
constexpr int32_t kPartial = 33;
constexpr int32_t kRefused = 30;
constexpr uint32_t kClassJobs = 501;
constexpr uint32_t kClassPrinter = 601;

// trayBinAttributeMask bits.
constexpr uint32_t kTrays = 1;          // 2150
constexpr uint32_t kTrayMedia = 2;      // 2152
constexpr uint32_t kTrayCodes = 4;      // 2216
constexpr uint32_t kBins = 8;           // 2153
constexpr uint32_t kBinLingers = 16;    // 2154
constexpr uint32_t kFinisherInfo = 32;  // 2321
constexpr uint32_t kTrayLibraries = 64; // 2356

constexpr uint16_t kAttrTrays = 2150;
constexpr uint16_t kAttrTrayMedia = 2152;
constexpr uint16_t kAttrTrayCodes = 2216;
constexpr uint16_t kAttrTrayLibraries = 2356;
constexpr uint16_t kAttrBins = 2153;
constexpr uint16_t kAttrBinLingers = 2154;
constexpr uint16_t kAttrFinishers = 2297;
constexpr uint16_t kAttrFinisherInfo = 2321;
constexpr uint16_t kAttrUnits = 2163;
constexpr uint16_t kAttrFinishing = 2054;

constexpr uint32_t kMediumNameObject = 0x700303;
constexpr uint16_t kMediumNameMethod = 144;
constexpr uint8_t kDefaultPunchType = 7;

constexpr uint16_t kClassFileBox = 1002;
constexpr uint16_t kClassStoredJob = 201;
constexpr uint16_t kClassForm = 1015;
constexpr uint8_t kListKindContained = 23;
constexpr uint8_t kListKindStored = 20;
constexpr uint32_t kContainerFileBoxes = 4033;
constexpr uint32_t kContainerForms = 4037;

// One attribute of the object read into an answer handle of the packet size, decode run over the bytes
// the read gave (an answer without entries is the attribute left out: 9), the handle disposed.
template <class Decode>
int32_t ReadAttribute(Xdmr2Session* session, uint32_t object, uint16_t id, Decode&& decode) {
    Handle handle = HandleNewClear(xdmr2GetPacketSize(session->binding));
    if (!handle) {
        return kOutOfMemory;
    }
    uint32_t size = 0;
    uint32_t count = 0;
    int32_t result = xdmr2GetAttributes(session, object, 1, &id, handle, &size, &count);
    if (result == 0) {
        result = count == 0 || size == 0 ? kNotRead : decode(static_cast<const uint8_t*>(*handle), size);
    }
    HandleDispose(handle);
    return result;
}

// The table sized for count rows of rowSize bytes after its count, zero-filled, the count stored.
// false when the size passes 32 bits or the handle cannot grow.
bool SizeTable(Handle table, uint32_t count, size_t rowSize) {
    const uint64_t bytes = kXdmr2TableRowsAt + uint64_t{count} * rowSize;
    if (bytes > UINT32_MAX || HandleSetSize(table, static_cast<uint32_t>(bytes)) != kMemNoError || !*table) {
        return false;
    }
    std::memset(*table, 0, static_cast<size_t>(bytes));
    platform::StoreU32LE(*table, 0, count);
    return true;
}

template <class Row>
Row* Rows(Handle table) {
    return reinterpret_cast<Row*>(*table + kXdmr2TableRowsAt);
}

// The row at index into out: the table's count and size checked, the rowSize of sized rows checked.
template <class Row>
int32_t CopyRow(Xdmr2Session* session, Handle table, uint32_t index, Row* out, const uint32_t* rowSize) {
    uint32_t size = 0;
    if (!session || !table || !out || !*table || HandleGetSizeChecked(table, &size) != kMemNoError ||
        size < kXdmr2TableRowsAt) {
        return kBadArgument;
    }
    if (rowSize && *rowSize != sizeof(Row)) {
        return kBadArgument;
    }
    const uint32_t count = platform::LoadU32LE(*table, 0);
    if (index >= count || kXdmr2TableRowsAt + uint64_t{count} * sizeof(Row) > size) {
        return kBadArgument;
    }
    std::memcpy(out, *table + kXdmr2TableRowsAt + size_t{index} * sizeof(Row), sizeof(Row));
    return 0;
}

// The objects listed by ListObjects2 of the class in the container: *objects a MemAlloc array of
// *count handles (null for none), the caller's to MemFree.
int32_t ListObjects(Xdmr2Session* session, uint16_t objectClass, uint8_t kind, uint32_t container, uint32_t start,
                    uint32_t** objects, uint32_t* count) {
    *objects = nullptr;
    *count = 0;
    Handle work = HandleNewClear(xdmr2GetPacketSize(session->binding));
    if (!work) {
        return kOutOfMemory;
    }
    uint32_t size = 0;
    uint32_t listed = 0;
    int32_t result = xdmr2ListObjects2Paged(session, objectClass, kind, container, start, work, &size, &listed);
    if (result == 0 && listed != 0) {
        if (uint64_t{listed} * sizeof(uint32_t) > size) {
            result = kNotRead;
        } else if (uint32_t* read = reinterpret_cast<uint32_t*>(MemAlloc(listed * sizeof(uint32_t)))) {
            for (uint32_t i = 0; i < listed; ++i) {
                read[i] = platform::LoadU32LE(*work, i * sizeof(uint32_t));
            }
            *objects = read;
            *count = listed;
        } else {
            result = kOutOfMemory;
        }
    }
    HandleDispose(work);
    return result;
}

// One paged Get2 of the objects with the attribute ids, apply run over the answer's bytes. No objects,
// no request.
template <class Apply>
int32_t Get2Objects(Xdmr2Session* session, const uint32_t* objects, uint32_t count, const uint16_t* ids,
                    uint16_t idCount, Apply&& apply) {
    if (count == 0) {
        return 0;
    }
    Handle answer = HandleNew(0);
    if (!answer) {
        return kOutOfMemory;
    }
    uint32_t size = 0;
    uint32_t answered = 0;
    int32_t result = xdmr2Get2Paged(session, static_cast<uint16_t>(count), objects, idCount, ids, answer, &size,
                                    &answered);
    if (result == 0 && size != 0) {
        result = apply(static_cast<const uint8_t*>(*answer), size);
    }
    HandleDispose(answer);
    return result;
}

// The setting name of a cassette's medium as a Pascal string into out (at least 24 bytes).
void MediumSettingName(uint16_t cassette, uint8_t* out) {
    char text[24];
    const int length = cassette == 0 ? std::snprintf(text, sizeof(text), "TRAY-NAME")
                                     : std::snprintf(text, sizeof(text), "CASSETTE%u-NAME", unsigned{cassette});
    out[0] = static_cast<uint8_t>(length);
    std::memcpy(out + 1, text, static_cast<size_t>(length));
}

}  // namespace

int32_t xdmr2GetTrayMediumName(Xdmr2Session* session, uint16_t cassette, uint8_t* name) {
    if (name) {
        name[0] = 0;
    }
    if (!session || !name) {
        return kBadArgument;
    }
    // {u8 1, u8 255, the setting name}.
    uint8_t params[2 + 24] = {1, 255};
    MediumSettingName(cassette, params + 2);
    const uint16_t paramLength = static_cast<uint16_t>(2 + 1 + params[2]);
    // {3 bytes, the setting name, 5 bytes, the value}: at most two full Pascal strings.
    uint8_t answer[3 + 256 + 5 + 256] = {};
    uint32_t answerSize = sizeof(answer);
    int32_t result = xdmr2ExecuteMethod(session, kMediumNameObject, kMediumNameMethod, params, &paramLength, answer,
                                        &answerSize);
    if (result == 0) {
        result = xdmr2DecodeMediumName(answer, answerSize, name);
    }
    return result;
}

int32_t xdmr2FetchTrayTable(Xdmr2Session* session, Handle table, uint32_t* count) {
    if (count) {
        *count = 0;
    }
    if (!session || !table || !count) {
        return kBadArgument;
    }
    if (!xdmr2HasTrayBinAttribute(session, kTrays)) {
        return 0;
    }
    uint32_t trays = 0;
    int32_t result = ReadAttribute(session, kClassPrinter, kAttrTrays, [&](const uint8_t* bytes, uint32_t size) {
        uint32_t listed = 0;
        int32_t decoded = xdmr2DecodeTrayList(bytes, size, nullptr, 0, &listed);
        if (decoded != 0) {
            return decoded;
        }
        if (!SizeTable(table, listed, sizeof(Xdmr2TrayRow))) {
            return kOutOfMemory;
        }
        decoded = xdmr2DecodeTrayList(bytes, size, Rows<Xdmr2TrayRow>(table), listed, &trays);
        return decoded;
    });
    if (result != 0 || trays == 0) {
        return result;
    }
    *count = trays;
    // The media and medium codes; their failures are not reported.
    if (xdmr2HasTrayBinAttribute(session, kTrayMedia)) {
        ReadAttribute(session, kClassPrinter, kAttrTrayMedia, [&](const uint8_t* bytes, uint32_t size) {
            return xdmr2ApplyTrayMedia(bytes, size, Rows<Xdmr2TrayRow>(table), trays);
        });
    }
    if (xdmr2HasTrayBinAttribute(session, kTrayCodes)) {
        ReadAttribute(session, kClassPrinter, kAttrTrayCodes, [&](const uint8_t* bytes, uint32_t size) {
            return xdmr2ApplyTrayMediumCodes(bytes, size, Rows<Xdmr2TrayRow>(table), trays);
        });
    }
    for (uint32_t i = 0; i < trays; ++i) {
        Xdmr2TrayRow* row = &Rows<Xdmr2TrayRow>(table)[i];
        const uint16_t cassette = row->aliases[0] == kXdmr2ManualFeedAlias ? 0 : row->trayNumber;
        result = xdmr2GetTrayMediumName(session, cassette, row->mediumName);
    }
    if (xdmr2HasTrayBinAttribute(session, kTrayLibraries)) {
        Handle elements = HandleNewClear(xdmr2GetPacketSize(session->binding));
        if (!elements) {
            return kOutOfMemory;
        }
        uint32_t size = 0;
        uint32_t entries = 0;
        const uint16_t id = kAttrTrayLibraries;
        result = xdmr2GetAttributesByElementChecked(session, kClassPrinter, 1, &id, elements, &size, &entries);
        if (result == 0) {
            result = xdmr2ApplyTrayLibraries(static_cast<const uint8_t*>(*elements), size, Rows<Xdmr2TrayRow>(table),
                                             trays);
        }
        HandleDispose(elements);
    }
    return result;
}

int32_t xdmr2FetchBinTable(Xdmr2Session* session, Handle table, uint32_t* count) {
    if (count) {
        *count = 0;
    }
    if (!session || !table || !count) {
        return kBadArgument;
    }
    int32_t result = 0;
    uint32_t bins = 0;
    if (xdmr2HasTrayBinAttribute(session, kBins)) {
        result = ReadAttribute(session, kClassPrinter, kAttrBins, [&](const uint8_t* bytes, uint32_t size) {
            uint32_t listed = 0;
            const int32_t decoded = xdmr2DecodeBinList(bytes, size, nullptr, 0, &listed);
            if (decoded != 0) {
                return decoded;
            }
            if (!SizeTable(table, listed, sizeof(Xdmr2BinRow))) {
                return kOutOfMemory;
            }
            return xdmr2DecodeBinList(bytes, size, Rows<Xdmr2BinRow>(table), listed, &bins);
        });
        if (result != 0) {
            return result;
        }
        *count = bins;
    }
    if (bins != 0 && xdmr2HasTrayBinAttribute(session, kBinLingers)) {
        result = ReadAttribute(session, kClassPrinter, kAttrBinLingers, [&](const uint8_t* bytes, uint32_t size) {
            return xdmr2ApplyBinLingers(bytes, size, Rows<Xdmr2BinRow>(table), bins);
        });
    }
    return result;
}

namespace {

// A table of the listed objects, each entry's handle set.
template <class Entry>
bool TableOfObjects(Handle table, const uint32_t* objects, uint32_t count) {
    if (!SizeTable(table, count, sizeof(Entry))) {
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        Rows<Entry>(table)[i].handle = objects[i];
    }
    return true;
}

}  // namespace

int32_t xdmr2FetchFileBoxList(Xdmr2Session* session, uint8_t wantFiles, Handle table, uint32_t* count) {
    if (count) {
        *count = 0;
    }
    if (!session || !table || !count) {
        return kBadArgument;
    }
    uint32_t* boxes = nullptr;
    uint32_t listed = 0;
    int32_t result = ListObjects(session, kClassFileBox, kListKindContained, kContainerFileBoxes, 0, &boxes, &listed);
    if (result != 0) {
        return result;
    }
    if (!TableOfObjects<Xdmr2FileBoxEntry>(table, boxes, listed)) {
        MemFree(boxes);
        return kOutOfMemory;
    }
    *count = listed;
    const auto apply = [&](const uint8_t* bytes, uint32_t size) {
        return xdmr2ApplyFileBoxAnswer(bytes, size, Rows<Xdmr2FileBoxEntry>(table), listed);
    };
    constexpr uint16_t kNumber = 10617;
    constexpr uint16_t kName = 10601;
    constexpr uint16_t kExecutePrint = 10911;
    // The numbers' read is not reported; the names' and execute-print bytes' reads are.
    Get2Objects(session, boxes, listed, &kNumber, 1, apply);
    result = Get2Objects(session, boxes, listed, &kName, 1, apply);
    if (result == 0 && xdmr2HasFileBoxAttribute(session, kXdmr2FileBoxAttribute10911)) {
        result = Get2Objects(session, boxes, listed, &kExecutePrint, 1, apply);
    }
    for (uint32_t i = 0; result == 0 && wantFiles && i < listed; ++i) {
        uint32_t* files = nullptr;
        uint32_t stored = 0;
        const int32_t listing = ListObjects(session, kClassStoredJob, kListKindStored, boxes[i], 0, &files, &stored);
        MemFree(files);
        Xdmr2FileBoxEntry& entry = Rows<Xdmr2FileBoxEntry>(table)[i];
        if (listing == 0) {
            entry.hasFiles = stored;
            entry.hasPassword = 0;
        } else if (listing == kRefused) {
            entry.hasFiles = 0;
            entry.hasPassword = 1;
        } else {
            result = listing;
        }
    }
    MemFree(boxes);
    return result;
}

int32_t xdmr2FetchFileList(Xdmr2Session* session, uint32_t box, uint32_t password, Handle table, uint32_t* count) {
    if (!session || !table || !count) {
        return kBadArgument;
    }
    uint32_t* files = nullptr;
    uint32_t listed = 0;
    int32_t result = ListObjects(session, kClassStoredJob, kListKindStored, box, password, &files, &listed);
    if (result != 0) {
        return result;
    }
    if (!TableOfObjects<Xdmr2FileEntry>(table, files, listed)) {
        MemFree(files);
        *count = 0;
        return kOutOfMemory;
    }
    *count = listed;
    const auto apply = [&](const uint8_t* bytes, uint32_t size) {
        return xdmr2ApplyFileAnswer(bytes, size, Rows<Xdmr2FileEntry>(table), listed);
    };
    constexpr uint16_t kFileAttributes[] = {4, 6, 283, 275, 263, 9};
    for (const uint16_t id : kFileAttributes) {
        const int32_t read = Get2Objects(session, files, listed, &id, 1, apply);
        if (read != 0 && read != kPartial) {
            MemFree(files);
            return read;
        }
    }
    // Each file's first binder, then the binders' medium.
    uint32_t* binders = listed ? reinterpret_cast<uint32_t*>(MemAllocClear(listed * sizeof(uint32_t))) : nullptr;
    if (listed && !binders) {
        MemFree(files);
        return kOutOfMemory;
    }
    constexpr uint16_t kBinders = 2027;
    result = Get2Objects(session, files, listed, &kBinders, 1, [&](const uint8_t* bytes, uint32_t size) {
        return xdmr2ReadFirstBinders(bytes, size, Rows<Xdmr2FileEntry>(table), listed, binders);
    });
    MemFree(files);
    if (result == kPartial) {
        result = 0;
    } else if (result == 0) {
        // The binders once each, in file order.
        uint32_t* wanted = listed ? reinterpret_cast<uint32_t*>(MemAlloc(listed * sizeof(uint32_t))) : nullptr;
        uint32_t wantedCount = 0;
        for (uint32_t i = 0; wanted && i < listed; ++i) {
            bool seen = binders[i] == 0;
            for (uint32_t j = 0; !seen && j < wantedCount; ++j) {
                seen = wanted[j] == binders[i];
            }
            if (!seen) {
                wanted[wantedCount++] = binders[i];
            }
        }
        if (listed && !wanted) {
            result = kOutOfMemory;
        } else {
            constexpr uint16_t kBinderAttributes[] = {2158, 2029, 2214};
            Get2Objects(session, wanted, wantedCount, kBinderAttributes, 3, [&](const uint8_t* bytes, uint32_t size) {
                return xdmr2ApplyBinderAnswer(bytes, size, Rows<Xdmr2FileEntry>(table), binders, listed);
            });
        }
        MemFree(wanted);
    }
    MemFree(binders);
    return result;
}

int32_t xdmr2FetchFormList(Xdmr2Session* session, Handle table, uint32_t* count) {
    if (count) {
        *count = 0;
    }
    if (!session || !table || !count) {
        return kBadArgument;
    }
    uint32_t* forms = nullptr;
    uint32_t listed = 0;
    int32_t result = ListObjects(session, kClassForm, kListKindContained, kContainerForms, 0, &forms, &listed);
    if (result != 0) {
        return result;
    }
    if (!TableOfObjects<Xdmr2FormEntry>(table, forms, listed)) {
        MemFree(forms);
        return kOutOfMemory;
    }
    *count = listed;
    const auto apply = [&](const uint8_t* bytes, uint32_t size) {
        return xdmr2ApplyFormAnswer(bytes, size, Rows<Xdmr2FormEntry>(table), listed);
    };
    constexpr uint16_t kName = 11804;
    constexpr uint16_t kTime = 11806;
    result = Get2Objects(session, forms, listed, &kName, 1, apply);
    if (result == 0) {
        result = Get2Objects(session, forms, listed, &kTime, 1, apply);
    }
    MemFree(forms);
    return result;
}

int32_t xdmr2GetTrayRow(Xdmr2Session* session, Handle table, uint32_t index, Xdmr2TrayRow* row) {
    return CopyRow(session, table, index, row, row ? &row->rowSize : nullptr);
}

int32_t xdmr2GetBinRow(Xdmr2Session* session, Handle table, uint32_t index, Xdmr2BinRow* row) {
    return CopyRow(session, table, index, row, row ? &row->rowSize : nullptr);
}

int32_t xdmr2GetFileBoxEntry(Xdmr2Session* session, Handle table, uint32_t index, Xdmr2FileBoxEntry* entry) {
    return CopyRow(session, table, index, entry, nullptr);
}

int32_t xdmr2GetFileEntry(Xdmr2Session* session, Handle table, uint32_t index, Xdmr2FileEntry* entry) {
    return CopyRow(session, table, index, entry, nullptr);
}

int32_t xdmr2GetFormEntry(Xdmr2Session* session, Handle table, uint32_t index, Xdmr2FormEntry* entry) {
    return CopyRow(session, table, index, entry, nullptr);
}

int32_t xdmr2GetFinisherList(Xdmr2Session* session, uint32_t* count, Xdmr2FinisherEntry** entries) {
    if (count) {
        *count = 0;
    }
    if (entries) {
        *entries = nullptr;
    }
    if (!session || !count || !entries) {
        return kBadArgument;
    }
    return ReadAttribute(session, kClassPrinter, kAttrFinishers, [&](const uint8_t* bytes, uint32_t size) {
        uint32_t listed = 0;
        int32_t decoded = xdmr2DecodeFinisherList(bytes, size, nullptr, 0, &listed);
        if (decoded != 0 || listed == 0) {
            return decoded;
        }
        auto* read = reinterpret_cast<Xdmr2FinisherEntry*>(MemAllocClear(listed * sizeof(Xdmr2FinisherEntry)));
        if (!read) {
            return kOutOfMemory;
        }
        decoded = xdmr2DecodeFinisherList(bytes, size, read, listed, count);
        *entries = read;
        return decoded;
    });
}

int32_t xdmr2GetFinisherInfo(Xdmr2Session* session, uint8_t kind, Xdmr2FinisherFunctions* out) {
    if (out) {
        *out = Xdmr2FinisherFunctions{};
    }
    if (!session || !out) {
        return kBadArgument;
    }
    if (!xdmr2HasTrayBinAttribute(session, kFinisherInfo)) {
        return kNotRead;
    }
    return ReadAttribute(session, kClassPrinter, kAttrFinisherInfo, [&](const uint8_t* bytes, uint32_t size) {
        return xdmr2DecodeFinisherFunctions(bytes, size, kind, out);
    });
}

int32_t xdmr2GetFinisherUnits(Xdmr2Session* session, uint8_t* punchType, uint8_t* binCount, uint8_t* inserterType) {
    if (punchType) {
        *punchType = kDefaultPunchType;
    }
    if (inserterType) {
        *inserterType = 0;
    }
    if (!session || !punchType || !binCount || !inserterType) {
        return kBadArgument;
    }
    const int32_t result = ReadAttribute(session, kClassPrinter, kAttrUnits, [&](const uint8_t* bytes, uint32_t size) {
        return xdmr2DecodeFinisherUnits(bytes, size, punchType, binCount, inserterType, nullptr);
    });
    return plugin::IsBenignResult(result) ? 0 : result;
}

int32_t xdmr2GetPunchSupport(Xdmr2Session* session, uint8_t* present) {
    if (present) {
        *present = 0;
    }
    if (!session || !present) {
        return kBadArgument;
    }
    return ReadAttribute(session, kClassPrinter, kAttrUnits, [&](const uint8_t* bytes, uint32_t size) {
        return xdmr2DecodeFinisherUnits(bytes, size, nullptr, nullptr, nullptr, present);
    });
}

int32_t xdmr2GetFinishingMask(Xdmr2Session* session, uint32_t* mask) {
    if (mask) {
        *mask = 0;
    }
    if (!session || !mask) {
        return kBadArgument;
    }
    return ReadAttribute(session, kClassJobs, kAttrFinishing, [&](const uint8_t* bytes, uint32_t size) {
        return xdmr2DecodeFinishingMask(bytes, size, mask);
    });
}
