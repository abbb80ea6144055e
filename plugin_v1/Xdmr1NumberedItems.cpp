// The version-1 numbered-item readers: each walks its items through xdmr1QueryNumberedItem with the
// number and text conventions, and the named settings through xdmr1QueryNamedSetting.
#include "plugin_v1/Xdmr1NumberedItems.h"

#include <cstring>
#include <string_view>

#include "platform/bytes.h"
#include "plist/StrUtil.h"
#include "plugin_common/ProtocolReads.h"
#include "plugin_v1/Xdmr1DeviceGetters.h"
#include "plugin_v1/Xdmr1NumberedDecoders.h"
#include "plugin_v1/Xdmr1Requests.h"
#include "plugin_v1/Xdmr1Session.h"
#include "plugin_v1/Xdmr1TraysBins.h"

namespace {

constexpr int32_t kBadArgument = -50;
constexpr int32_t kNoRoom = -108;
constexpr uint8_t kNamedSettingRead = 1;

// Items and their bounds.
constexpr uint32_t kCountRow = 0;
constexpr uint32_t kItemModel = 5100;
constexpr size_t kModelMax = 32;
constexpr uint32_t kItemSleep = 1;
// The sleep item is queried only when the printer state answers with this detail code.
constexpr uint32_t kSleepDetailCode = 10002;
constexpr uint32_t kItemPlex = 5005;
constexpr int32_t kPlexDuplex = 3;
constexpr uint32_t kItemStorageCount = 5024;
constexpr uint32_t kItemStorageKind = 5507;
constexpr uint32_t kStorageHardDisk = 3;
constexpr uint32_t kItemStorageTotal = 5508;
constexpr uint32_t kItemStorageAvailable = 5509;
constexpr uint32_t kItemStorageLocation = 5510;
constexpr uint32_t kItemMemoryCount = 5017;
constexpr uint32_t kItemMemoryKind = 5500;
constexpr uint32_t kMemoryKindCounted = 4;
constexpr uint32_t kItemMemorySize = 5501;
constexpr uint32_t kItemMemoryName = 5502;
// The text maxima count characters without the length byte, so a buffer for such a text needs one
// byte more.
constexpr size_t kMemoryNameMax = 30;
constexpr uint32_t kItemGraphicsKind = 5503;
constexpr uint32_t kGraphicsOwn = 3;
constexpr uint32_t kMemoryUnit = 1024;
constexpr uint32_t kItemStapleCount = 5011;
constexpr uint32_t kItemStapleKind = 5406;
constexpr uint32_t kItemFoldCount = 5014;
constexpr uint32_t kItemFoldKind = 5426;
constexpr uint32_t kItemFontCount = 5021;
constexpr uint32_t kItemFontName = 16300;
constexpr uint32_t kItemFontOptionCount = 5018;
constexpr uint32_t kItemFontOption = 5601;
constexpr size_t kFontNameMax = 62;
constexpr uint32_t kItemCalibrationCount = 5026;
constexpr uint32_t kItemCalibrationColour = 325;
constexpr size_t kColourMax = 15;
constexpr uint32_t kItemCalibrationData = 16008;
constexpr size_t kCalibrationDataMax = 255;

// The panel messages of a sleeping device.
constexpr uint8_t kSleepKatakana[] = {5, 0xBD, 0xD8, 0xB0, 0xCC, 0xDF};
// Both messages are Pascal strings of 5 characters, so copying the whole array brings the length
// byte along and writes 6 bytes.
constexpr uint8_t kSleepLatin[] = {5, 'S', 'L', 'E', 'E', 'P'};

struct CodeBit {
    uint32_t code;
    uint32_t bit;
};
// The staple bits 1, 2 and 8 and the fold bits 16 and 0x100 do not overlap, because
// xdmr1ReadFinishingByNumber collects both into one mask.
constexpr CodeBit kStapleBits[] = {{3, 1}, {6, 8}, {8, 2}};
constexpr CodeBit kFoldBits[] = {{4, 16}, {5, 0x100}};

std::string_view TextOf(const uint8_t* pascal) {
    return std::string_view(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
}

// The value text of a named setting (Pascal, 256 bytes, emptied first), through the named-setting query
// with operation 1.
int32_t QueryNamedText(Xdmr1Session* session, const char* name, uint8_t* pascalText) {
    uint8_t pascalName[256] = {};
    CStrToPStr(name, pascalName);
    // The query also returns a kind and a value word; the callers here need only the text, so both
    // are dropped.
    uint8_t kind = 0;
    uint16_t value = 0;
    return xdmr1QueryNamedSetting(session, kNamedSettingRead, pascalName, &kind, &value, pascalText);
}

template <size_t N>
uint32_t BitOfCode(const CodeBit (&table)[N], uint32_t code) {
    for (const CodeBit& entry : table) {
        if (entry.code == code) {
            return entry.bit;
        }
    }
    // A code outside the table adds no bit, so ORing the result leaves the mask as it was.
    return 0;
}

// Rows 1 to the count of item countItem: *bits gains the bit of each row's kindItem; failing rows are
// skipped. The count's result.
template <size_t N>
int32_t CollectBits(Xdmr1Session* session, uint32_t countItem, uint32_t kindItem, const CodeBit (&table)[N],
                    uint32_t* bits) {
    uint32_t rows = 0;
    // Row 0 holds the count, and the rows themselves are numbered from 1. The count must be read
    // first, since it bounds the loop.
    const int32_t result = xdmr1ReadNumberItem(session, countItem, kCountRow, &rows);
    if (result != 0) {
        return result;
    }
    for (uint32_t row = 1; row <= rows; ++row) {
        uint32_t kind = 0;
        // The bits are ORed into what the caller already holds, so the caller clears the mask once
        // and can collect several tables into it. With staple kinds 3 and 8 the mask becomes 1 | 2
        // = 3.
        if (xdmr1ReadNumberItem(session, kindItem, row, &kind) == 0) {
            *bits |= BitOfCode(table, kind);
        }
    }
    return 0;
}

}  // namespace

int32_t xdmr1ReadNumberItem(Xdmr1Session* session, uint32_t item, uint32_t row, uint32_t* value) {
    if (!value) {
        return kBadArgument;
    }
    *value = 0;
    uint32_t status = 0;
    uint32_t word = 0;
    // The buffer starts as zeros, so an item with fewer than 4 data bytes still reads correctly as
    // a little-endian number: the bytes 0x34 0x12 give 0x1234.
    uint8_t data[4] = {};
    uint32_t size = sizeof(data);
    const int32_t result = xdmr1QueryNumberedItem(session, item, row, &status, &word, data, &size);
    // Two layers can fail: the query itself, whose result is returned as it is, and then the item,
    // whose status arrives inside a successful answer. *value stays 0 in both cases.
    if (result != 0) {
        return result;
    }
    // Numbers are read with textItem false, so item status 6 comes back as 15832.
    // xdmr1FoldNumberedResult does not fold that value, and it reaches the caller of a reader.
    const int32_t itemResult = xdmr1ItemStatusResult(status, false);
    if (itemResult == 0) {
        *value = platform::LoadU32LE(data, 0);
    }
    return itemResult;
}

int32_t xdmr1ReadTextItem(Xdmr1Session* session, uint32_t item, uint32_t row, size_t capacity,
                          uint8_t* pascalText) {
    // The length must fit the Pascal length byte, hence the limit of 255. The caller's buffer must
    // hold capacity + 1 bytes.
    if (!pascalText || capacity > 255) {
        return kBadArgument;
    }
    pascalText[0] = 0;
    uint32_t status = 0;
    uint32_t word = 0;
    uint32_t size = static_cast<uint32_t>(capacity);
    // The characters go straight behind the length byte, and size turns from the room offered into
    // the length received.
    const int32_t result = xdmr1QueryNumberedItem(session, item, row, &status, &word, pascalText + 1, &size);
    if (result != 0) {
        return result;
    }
    const int32_t itemResult = xdmr1ItemStatusResult(status, true);
    // The length byte is set last and only for a good status. After a failure the text stays empty
    // for Pascal readers, even if characters were already written behind it.
    if (itemResult == 0) {
        pascalText[0] = static_cast<uint8_t>(size);
    }
    return itemResult;
}

int32_t xdmr1ReadModelByNumber(Xdmr1Session* session, uint8_t* pascalModel) {
    if (!session || !pascalModel) {
        return kBadArgument;
    }
    // The model buffer must hold 33 bytes: the length byte and up to 32 characters. The result is
    // returned unfolded, so a failed item is visible to the caller as 2.
    return xdmr1ReadTextItem(session, kItemModel, kCountRow, kModelMax, pascalModel);
}

int32_t xdmr1ReadStateByNumber(Xdmr1Session* session, uint8_t* stateByte1, uint8_t* stateByte2, uint8_t* online,
                               uint32_t* detailCode, uint8_t* panelMessage, uint8_t* panelMessage2) {
    if (!session || !stateByte1 || !stateByte2 || !online || !detailCode || !panelMessage || !panelMessage2) {
        return kBadArgument;
    }
    // The state call also delivers these three words; this reader does not pass them on.
    uint32_t stateWord1 = 0;
    uint32_t statusCode = 0;
    uint32_t stateWord2 = 0;
    const int32_t result = xdmr1GetPrinterState(session, stateByte1, stateByte2, online, &stateWord1, &statusCode,
                                                &stateWord2, detailCode, panelMessage, panelMessage2);
    // The state's own failure is returned unfolded. For a device with another detail code the work
    // ends here, with the messages as the state call left them.
    if (result != 0 || *detailCode != kSleepDetailCode) {
        return result;
    }
    uint32_t sleep = 0;
    const int32_t read = xdmr1ReadNumberItem(session, kItemSleep, kCountRow, &sleep);
    // Only the first panel message is replaced, with one text for sleep value 1 and the other for
    // 2. If the read fails or gives another value, the message from the state call stays.
    if (read == 0 && sleep == 1) {
        std::memcpy(panelMessage, kSleepKatakana, sizeof(kSleepKatakana));
    } else if (read == 0 && sleep == 2) {
        std::memcpy(panelMessage, kSleepLatin, sizeof(kSleepLatin));
    }
    return xdmr1FoldNumberedResult(read);
}

int32_t xdmr1ReadPlexByNumber(Xdmr1Session* session, uint8_t* first, uint8_t* second) {
    if (!session || !first || !second) {
        return kBadArgument;
    }
    *first = 1;
    *second = 0;
    uint32_t plex = 0;
    int32_t result = xdmr1ReadNumberItem(session, kItemPlex, kCountRow, &plex);
    // The value is compared as signed, so a word above 0x7FFFFFFF counts as negative and leaves
    // *second at 0.
    if (result == 0 && static_cast<int32_t>(plex) >= kPlexDuplex) {
        *second = 1;
        uint8_t text[256];
        // The text of the setting is not looked at; only the query's result counts, and it becomes
        // the answer. *second is already 1 and stays so if this query fails.
        result = QueryNamedText(session, "DUPKEY", text);
    }
    return xdmr1FoldNumberedResult(result);
}

int32_t xdmr1ReadHardDiskByNumber(Xdmr1Session* session, uint8_t* present, uint32_t* totalSize,
                                  uint32_t* availableSize, uint32_t* location) {
    if (!session || !present || !totalSize || !availableSize || !location) {
        return kBadArgument;
    }
    *present = 0;
    *totalSize = *availableSize = *location = 0;
    uint8_t text[256];
    // The named setting decides whether a disk is present. If the query fails or the text is
    // anything but "ON", the reader succeeds with all outputs 0 and asks for no storage item.
    if (QueryNamedText(session, "HARD-DISK", text) != 0 || xdmr1SwitchFromText(text) == 0) {
        return 0;
    }
    *present = 1;
    uint32_t rows = 0;
    // If the count fails, rows is 0 and the loop is skipped, so *present remains 1 while the sizes
    // and the location remain 0.
    int32_t result = xdmr1ReadNumberItem(session, kItemStorageCount, kCountRow, &rows);
    for (uint32_t row = 1; row <= rows; ++row) {
        uint32_t kind = 0;
        result = xdmr1ReadNumberItem(session, kItemStorageKind, row, &kind);
        // A row of another kind leaves result at 0, and so clears an earlier row's failure; a
        // failing last row leaves its own result.
        if (result != 0 || kind != kStorageHardDisk) {
            continue;
        }
        // The three values are read in order and the first failure stops them. If the available
        // size fails, the total is kept and the location stays 0.
        result = xdmr1ReadNumberItem(session, kItemStorageTotal, row, totalSize);
        if (result == 0) {
            result = xdmr1ReadNumberItem(session, kItemStorageAvailable, row, availableSize);
        }
        if (result == 0) {
            result = xdmr1ReadNumberItem(session, kItemStorageLocation, row, location);
        }
        // The first hard disk row ends the search, whether or not its values could be read;
        // further disks are not reported.
        break;
    }
    return xdmr1FoldNumberedResult(result);
}

int32_t xdmr1ReadMemoryByNumber(Xdmr1Session* session, uint8_t* present, uint32_t* total, uint32_t* ramSize,
                                uint32_t* expansionSize, uint32_t* graphicsSize, uint32_t* otherGraphicsSize) {
    if (!session || !present || !total || !ramSize || !expansionSize || !graphicsSize || !otherGraphicsSize) {
        return kBadArgument;
    }
    *present = 0;
    *total = *ramSize = *expansionSize = *graphicsSize = *otherGraphicsSize = 0;
    uint32_t rows = 0;
    int32_t result = xdmr1ReadNumberItem(session, kItemMemoryCount, kCountRow, &rows);
    for (uint32_t row = 1; row <= rows; ++row) {
        // Each row's failure ends that row; the last query's result is the answer.
        uint32_t kind = 0;
        result = xdmr1ReadNumberItem(session, kItemMemoryKind, row, &kind);
        if (result != 0 || kind != kMemoryKindCounted) {
            continue;
        }
        *present = 1;
        uint32_t bytes = 0;
        result = xdmr1ReadNumberItem(session, kItemMemorySize, row, &bytes);
        if (result != 0) {
            continue;
        }
        // Sizes are reported in units of 1024 bytes, rounded down: 65536 bytes give 64, and 1000
        // bytes give 0.
        const uint32_t size = bytes / kMemoryUnit;
        *total += size;
        uint8_t name[kMemoryNameMax + 1];
        // The size is already in *total here, so a row with an unreadable or unknown name counts
        // in the total but in none of the single sizes.
        result = xdmr1ReadTextItem(session, kItemMemoryName, row, kMemoryNameMax, name);
        if (result != 0) {
            continue;
        }
        const std::string_view text = TextOf(name);
        // The single sizes are assigned, not added. Two rows named "RAM" of 64 and 32 give a
        // *ramSize of 32, the later row, and a *total of 96.
        if (text == "G-RAM") {
            uint32_t graphics = 0;
            result = xdmr1ReadNumberItem(session, kItemGraphicsKind, row, &graphics);
            if (result == 0) {
                *(graphics == kGraphicsOwn ? graphicsSize : otherGraphicsSize) = size;
            }
        } else if (text == "RAM") {
            *ramSize = size;
        } else if (text == "EXPRAM") {
            *expansionSize = size;
        }
    }
    return xdmr1FoldNumberedResult(result);
}

int32_t xdmr1ReadNamedOptions(Xdmr1Session* session, uint32_t* bufferSize, uint32_t* spoolMemory, uint8_t* ripOnce,
                              uint8_t* formMemory) {
    if (!session || !bufferSize || !spoolMemory || !ripOnce || !formMemory) {
        return kBadArgument;
    }
    *bufferSize = *spoolMemory = 0;
    *ripOnce = *formMemory = 0;
    uint8_t text[256];
    // Each setting stands alone: a failed query leaves its output at 0 and the next one is still
    // asked. The text buffer is reused, so it must be decoded before the next query.
    if (QueryNamedText(session, "BUFFER-SIZE", text) == 0) {
        *bufferSize = xdmr1BufferSizeFromText(text);
    }
    if (QueryNamedText(session, "SPOOL-RAM", text) == 0) {
        *spoolMemory = xdmr1SpoolMemoryFromText(text);
    }
    if (QueryNamedText(session, "RIP-ONCE", text) == 0) {
        *ripOnce = xdmr1SwitchFromText(text);
    }
    // Only this last query's result is returned; failures of the three settings before it show
    // only as outputs of 0.
    const int32_t result = QueryNamedText(session, "FORM-MEMORY", text);
    if (result == 0) {
        *formMemory = xdmr1SwitchFromText(text);
    }
    return xdmr1FoldNumberedResult(result);
}

int32_t xdmr1ReadFinishingByNumber(Xdmr1Session* session, uint32_t* bits) {
    if (!session || !bits) {
        return kBadArgument;
    }
    *bits = 0;
    // The result of the staple part is dropped so that a device without staple items still gets
    // its fold bits; the answer is that of the fold count alone.
    CollectBits(session, kItemStapleCount, kItemStapleKind, kStapleBits, bits);
    return xdmr1FoldNumberedResult(CollectBits(session, kItemFoldCount, kItemFoldKind, kFoldBits, bits));
}

int32_t xdmr1ReadFontsByNumber(Xdmr1Session* session, uint32_t* fontBits) {
    if (!session || !fontBits) {
        return kBadArgument;
    }
    *fontBits = 0;
    uint8_t name[kFontNameMax + 1];
    uint32_t rows = 0;
    // Failures among the font names are skipped and do not reach the result, since the option
    // count read below decides it.
    if (xdmr1ReadNumberItem(session, kItemFontCount, kCountRow, &rows) == 0) {
        for (uint32_t row = 1; row <= rows; ++row) {
            if (xdmr1ReadTextItem(session, kItemFontName, row, kFontNameMax, name) == 0) {
                *fontBits |= xdmr1FontBitsOfName(name);
            }
        }
    }
    // rows is used again here; xdmr1ReadNumberItem zeroes it before the query, so the font count
    // cannot leak into the option loop.
    int32_t result = xdmr1ReadNumberItem(session, kItemFontOptionCount, kCountRow, &rows);
    if (result == 0) {
        for (uint32_t row = 1; row <= rows; ++row) {
            const int32_t read = xdmr1ReadTextItem(session, kItemFontOption, row, kFontNameMax, name);
            if (read == 0) {
                *fontBits |= xdmr1FontBitsOfOption(name);
            } else {
                // A failing option row does not stop the loop, and a later good row does not clear
                // its result; the last failure is what gets folded.
                result = read;
            }
        }
    }
    return xdmr1FoldNumberedResult(result);
}

int32_t xdmr1ReadCalibrationByNumber(Xdmr1Session* session, Handle yellow, Handle magenta, Handle cyan,
                                     Handle black) {
    if (!session || !yellow || !magenta || !cyan || !black) {
        return kBadArgument;
    }
    struct Colour {
        std::string_view name;
        Handle data;
    };
    const Colour colours[] = {{"yellow", yellow}, {"magenta", magenta}, {"cyan", cyan}, {"black", black}};
    // The data of one row is read into a work block of its largest size.
    Handle work = HandleNew(static_cast<uint32_t>(kCalibrationDataMax));
    if (!work) {
        return kNoRoom;
    }
    uint32_t rows = 0;
    int32_t result = xdmr1ReadNumberItem(session, kItemCalibrationCount, kCountRow, &rows);
    // The loop stops at the first failure. Rows finished before it have already been copied into
    // their handles and stay there.
    for (uint32_t row = 1; result == 0 && row <= rows; ++row) {
        uint8_t colour[kColourMax + 1];
        result = xdmr1ReadTextItem(session, kItemCalibrationColour, row, kColourMax, colour);
        uint32_t status = 0;
        uint32_t word = 0;
        // The length is set again for each row because the query overwrites it with the size
        // received; a short row would otherwise shrink the room offered to the next one.
        uint32_t length = static_cast<uint32_t>(kCalibrationDataMax);
        if (result == 0) {
            result = xdmr1QueryNumberedItem(session, kItemCalibrationData, row, &status, &word, *work, &length);
        }
        if (result == 0) {
            // The data uses the text convention, so status 6 becomes 2 like every other failure,
            // and the fold then turns it into 0.
            result = xdmr1ItemStatusResult(status, true);
        }
        if (result != 0) {
            // The loop is left by break and not by return, so that the work block is disposed of
            // below on every path.
            break;
        }
        const Colour* target = nullptr;
        for (const Colour& c : colours) {
            if (c.name == TextOf(colour)) {
                target = &c;
            }
        }
        // A colour name outside the four ends the reading with 2, which the fold reports as 0. The
        // names must match exactly, in lower case.
        if (!target) {
            result = kXdmr1ItemFailed;
        } else if (HandleSetSize(target->data, length) != kMemNoError) {
            result = kNoRoom;
        } else if (length != 0) {
            // The target handle is dereferenced only after the resize, so the copy goes to its
            // current block even if the resize moved it.
            std::memcpy(*target->data, *work, length);
        }
    }
    HandleDispose(work);
    return xdmr1FoldNumberedResult(result);
}

namespace {

constexpr uint32_t kItemTrayCount = 5002;
constexpr uint32_t kItemTrayName = 112;
constexpr size_t kTrayNameRead = 255;
constexpr uint32_t kItemTrayKind = 101;
constexpr uint32_t kItemTrayCapacity = 108;
constexpr uint32_t kCapacityUnknown = 0xFFFFFFFE;
constexpr uint32_t kItemTrayFill = 109;
constexpr uint32_t kItemMediumType = 120;
constexpr size_t kMediumTypeRead = 255;
constexpr uint32_t kItemMediumName = 111;
constexpr size_t kMediumNameRead = 32;
constexpr uint32_t kItemMediumSize = 5300;
constexpr uint32_t kItemBinCount = 5016;
constexpr uint32_t kItemBinName = 5441;
constexpr size_t kBinNameRead = 32;
constexpr uint32_t kItemBinCapacity = 5438;
constexpr uint32_t kItemBinHeld = 5439;
constexpr uint8_t kBinTypeNumbered = 1;

// Sizes the list handle for rows rows of rowBytes each after its count, and stores the count: -108
// when the size does not fit or the handle cannot grow.
int32_t SizeRowList(Handle list, uint32_t rows, size_t rowBytes) {
    // The size is computed in 64 bits, because a large row count from the device could wrap a
    // 32-bit product and leave the handle too small for the rows stored later.
    const uint64_t bytes = kXdmr1RowListHead + static_cast<uint64_t>(rows) * rowBytes;
    if (bytes > UINT32_MAX || HandleSetSize(list, static_cast<uint32_t>(bytes)) != kMemNoError) {
        return kNoRoom;
    }
    platform::StoreU32LE(*list, 0, rows);
    return 0;
}

template <class Row>
void StoreRow(Handle list, uint32_t index, const Row& row) {
    // The row is copied as raw bytes, so its place in the list needs no alignment. SizeRowList
    // must have sized the handle for this index first.
    std::memcpy(*list + kXdmr1RowListHead + static_cast<size_t>(index) * sizeof(Row), &row, sizeof(Row));
}

// One tray row after its defaults: the name and kind go on past their failures; the capacity, the fill
// level, the medium type and the medium name each end the row when they fail. The row's last result.
int32_t ReadTrayRow(Xdmr1Session* session, uint32_t row, Xdmr1TrayRow* tray) {
    uint8_t text[256];
    if (xdmr1ReadTextItem(session, kItemTrayName, row, kTrayNameRead, text) == 0) {
        // The item may hold up to 255 characters, more than the row's field takes, so it is read
        // into the large buffer and copied with the field's own limit.
        plugin::PStrCopyMax(text, tray->trayName, kXdmr1TrayNameMax);
    }
    uint32_t kind = 0;
    int32_t result = xdmr1ReadNumberItem(session, kItemTrayKind, row, &kind);
    if (result == 0) {
        tray->trayType = static_cast<uint8_t>(xdmr1TrayTypeOfKind(kind));
        tray->trayAlias[0] = xdmr1TrayAliasOfKind(kind);
    }
    uint32_t capacity = 0;
    // This overwrites the result of the kind read, so a failing kind leaves only the default type
    // and alias in the row.
    result = xdmr1ReadNumberItem(session, kItemTrayCapacity, row, &capacity);
    if (result != 0) {
        return result;
    }
    // An unknown capacity skips the fill query as well, since no share can be computed without it;
    // the row keeps its default capacity and level and goes on with the medium.
    if (capacity != kCapacityUnknown) {
        tray->trayMaxCountCapacity = capacity;
        uint32_t fill = 0;
        result = xdmr1ReadNumberItem(session, kItemTrayFill, row, &fill);
        if (result != 0) {
            return result;
        }
        uint32_t level = 0;
        // For a capacity of 0 no level comes back and the default stays. Otherwise a tray of 500
        // with 250 sheets gets 50.
        if (xdmr1TrayLevel(capacity, fill, &level)) {
            tray->mediumLinger = static_cast<uint8_t>(level);
        }
    }
    result = xdmr1ReadTextItem(session, kItemMediumType, row, kMediumTypeRead, text);
    if (result != 0) {
        return result;
    }
    tray->mediumType = static_cast<uint8_t>(xdmr1MediumTypeOfName(text));
    result = xdmr1ReadTextItem(session, kItemMediumName, row, kMediumNameRead, text);
    if (result != 0) {
        return result;
    }
    plugin::PStrCopyMax(text, tray->mediumName, kXdmr1MediumNameMax);
    uint32_t size = 0;
    result = xdmr1ReadNumberItem(session, kItemMediumSize, row, &size);
    if (result == 0) {
        tray->mediumSizeId = static_cast<uint16_t>(size);
    }
    return result;
}

// One bin row: the name ends the row when it fails; a capacity above 0 reads the count held.
int32_t ReadBinRow(Xdmr1Session* session, uint32_t row, Xdmr1BinRow* bin) {
    uint8_t text[kBinNameRead + 1];
    int32_t result = xdmr1ReadTextItem(session, kItemBinName, row, kBinNameRead, text);
    // Without a name the bin keeps the values its caller set, so binNameEnable stays 0 and marks
    // the name as not filled.
    if (result != 0) {
        return result;
    }
    plugin::PStrCopyMax(text, bin->binName, kXdmr1TrayNameMax);
    bin->binNameEnable = 1;
    uint32_t capacity = 0;
    result = xdmr1ReadNumberItem(session, kItemBinCapacity, row, &capacity);
    if (result != 0) {
        return result;
    }
    bin->maxCountCapacity = capacity;
    // A capacity of 0 needs no held count. If the count fails, the capacity is kept, the level
    // stays 0 and the failure is the row's result.
    if (capacity > 0) {
        uint32_t held = 0;
        result = xdmr1ReadNumberItem(session, kItemBinHeld, row, &held);
        if (result == 0) {
            bin->binLinger = static_cast<uint8_t>(xdmr1BinLevel(capacity, held));
        }
    }
    return result;
}

}  // namespace

int32_t xdmr1ReadTraysByNumber(Xdmr1Session* session, Handle list, uint32_t* count) {
    if (!session || !list || !count) {
        return kBadArgument;
    }
    *count = 0;
    uint32_t rows = 0;
    int32_t result = xdmr1ReadNumberItem(session, kItemTrayCount, kCountRow, &rows);
    if (result == 0) {
        result = SizeRowList(list, rows, sizeof(Xdmr1TrayRow));
    }
    if (result != 0) {
        // When the count item fails with 2, the fold gives 0, so the caller sees success with
        // *count 0 and a list that was not resized. A size failure stays -108.
        return xdmr1FoldNumberedResult(result);
    }
    for (uint32_t row = 1; row <= rows; ++row) {
        Xdmr1TrayRow tray = xdmr1DefaultTrayRow();
        tray.trayNumber = static_cast<uint8_t>(row);
        result = ReadTrayRow(session, row, &tray);
        // The row is stored even if its reading ended early, so each of the announced rows holds
        // at least the defaults and its number. Row 1 goes to index 0.
        StoreRow(list, row - 1, tray);
    }
    *count = rows;
    // result belongs to the last row only; a failure in an earlier row shows just as default
    // values in that row.
    return xdmr1FoldNumberedResult(result);
}

int32_t xdmr1ReadBinsByNumber(Xdmr1Session* session, Handle list, uint32_t* count) {
    if (!session || !list || !count) {
        return kBadArgument;
    }
    *count = 0;
    uint32_t rows = 0;
    int32_t result = xdmr1ReadNumberItem(session, kItemBinCount, kCountRow, &rows);
    if (result == 0) {
        result = SizeRowList(list, rows, sizeof(Xdmr1BinRow));
    }
    if (result != 0) {
        return xdmr1FoldNumberedResult(result);
    }
    for (uint32_t row = 1; row <= rows; ++row) {
        Xdmr1BinRow bin = xdmr1DefaultBinRow();
        // The fields that ReadBinRow may leave unset are cleared first, so a bin that fails
        // halfway reports an empty name, no capacity and level 0 in place of the shared defaults.
        bin.binName[0] = 0;
        bin.binNameEnable = 0;
        bin.binNumber = static_cast<uint8_t>(row);
        bin.binType = kBinTypeNumbered;
        std::memset(bin.binAlias, 0, sizeof(bin.binAlias));
        bin.maxCountCapacity = 0;
        bin.binLinger = 0;
        result = ReadBinRow(session, row, &bin);
        StoreRow(list, row - 1, bin);
    }
    *count = rows;
    return xdmr1FoldNumberedResult(result);
}
