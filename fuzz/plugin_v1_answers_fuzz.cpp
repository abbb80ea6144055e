// Fuzzes the version-1 plug-in's readers of device answers. The first input byte picks a decoder, the
// rest is the answer it reads, in a heap block of exactly its size (so a read past it is caught by the
// address sanitizer). Every decoder must stay inside the answer, give 0 or 9, and keep its own rules
// (the bounded reader's sticky failure and position, the code lists' counts and bits); a broken rule
// aborts the run. A decoder of a further answer is one more row of kDecoders.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <span>

#include "platform/bytes.h"
#include "platform/heap.h"
#include "plugin_common/CodeLists.h"
#include "plugin_common/PackedDate.h"
#include "plugin_common/ProtocolReads.h"
#include "plugin_v1/Xdmr1ConfigDecoders.h"
#include "plugin_v1/Xdmr1DeviceLists.h"
#include "plugin_v1/Xdmr1ControlDecoders.h"
#include "plugin_v1/Xdmr1JobRecords.h"
#include "plugin_v1/Xdmr1NumberedDecoders.h"
#include "plugin_v1/Xdmr1Requests.h"
#include "plugin_v1/Xdmr1StatusDecoders.h"
#include "plugin_v1/Xdmr1TraysBins.h"

namespace {

void Check(bool rule) {
    if (!rule) {
        std::abort();
    }
}

// The bounded reader and the protocol forms, driven by the answer itself: each step's byte chooses the
// read, and the reader must never pass the bytes, never move once failed, and report 9 once failed.
void Reads(const uint8_t* bytes, size_t size) {
    platform::ByteReader reader(bytes, size);
    platform::ByteReader script(bytes, size);
    uint8_t pascal[256];
    for (int steps = 0; steps < 64 && script.Remaining() > 0; ++steps) {
        const uint8_t op = script.U8();
        const bool failedBefore = reader.Failed();
        const size_t positionBefore = reader.Position();
        switch (op % 9) {
            case 0: reader.U8(); break;
            case 1: reader.U16(); break;
            case 2: reader.U32(); break;
            case 3: reader.U64(); break;
            case 4: {
                const uint8_t* taken = reader.Take(op >> 4);
                Check(!taken || (taken >= bytes && taken + (op >> 4) <= bytes + size));
                break;
            }
            case 5: {
                const size_t limit = op >> 2;
                if (plugin::ReadPascal(reader, pascal, limit)) {
                    Check(pascal[0] <= limit);
                } else {
                    Check(pascal[0] == 0);
                }
                break;
            }
            case 6: {
                uint16_t code = 1;
                if (!plugin::ReadCodedText(reader, &code, pascal, 32)) {
                    Check(code == 0 && pascal[0] == 0);
                }
                break;
            }
            case 7: {
                static constexpr size_t kWidths[] = {1, 2, 4, 3};
                uint32_t count = 0;
                const size_t group = 1 + (op >> 5);
                if (plugin::ReadCount(reader, kWidths[(op >> 3) & 3], group, &count)) {
                    Check(uint64_t{count} * group <= reader.Remaining());
                } else {
                    Check(count == 0);
                }
                break;
            }
            default: reader.Skip(op >> 3); break;
        }
        Check(reader.Position() <= size);
        if (failedBefore) {
            Check(reader.Failed() && reader.Position() == positionBefore);
        }
        Check(plugin::ReadResult(reader) == (reader.Failed() ? 9 : 0));
        Check(!reader.Failed() || reader.Remaining() == 0);
    }
}

// A Pascal field of a record stays within its limit.
void CheckPascal(const uint8_t* pascal, size_t limit) { Check(pascal[0] <= limit); }

// The kind block's names lie inside the block.
void CheckKindBlock(Handle block) {
    uint32_t size = 0;
    Check(block && HandleGetSizeChecked(block, &size) == kMemNoError && size >= kXdmr1KindBlockBytes);
    const uint8_t* bytes = *block;
    if (xdmr1DocumentKind(block) != kXdmr1KindSeveralNames) {
        CheckPascal(bytes + 2, kXdmr1KindNameMax);
        return;
    }
    size_t at = 4;
    for (uint16_t i = 0; i < xdmr1DocumentNameCount(block); ++i) {
        Check(at < size);
        CheckPascal(bytes + at, kXdmr1KindNameMax);
        at += 1 + bytes[at];
        Check(at <= size);
    }
}

// The counts of a reader come first: a u16 (entries or handles) and, for the by-handle layout, a u8
// of attributes per handle; the rest is the answer.
struct Counts {
    uint32_t count = 0;
    uint16_t attributes = 0;
    const uint8_t* answer = nullptr;
    uint32_t size = 0;
};
Counts SplitCounts(const uint8_t* bytes, size_t size, bool perHandle) {
    platform::ByteReader reader(bytes, size);
    Counts counts;
    counts.count = reader.U16();
    counts.attributes = perHandle ? reader.U8() : 0;
    const size_t header = perHandle ? 3 : 2;
    if (size >= header) {
        counts.answer = bytes + header;
        counts.size = static_cast<uint32_t>(size - header);
    } else {
        counts.answer = bytes;
    }
    return counts;
}

// A reader gives 0 with the records it read, or 9 with the list freed and the head null; either way
// nothing it made is left once the list is freed.
template <class Record>
void CheckRead(int32_t result, Record* head) {
    Check(result == 0 || result == 9);
    Check(result == 0 || head == nullptr);
}

void JobsByEntry(const uint8_t* bytes, size_t size) {
    const int64_t blocks = platform::HeapLiveBlocks();
    const Counts c = SplitCounts(bytes, size, false);
    Xdmr1JobRecord* head = nullptr;
    const int32_t result = xdmr1ReadJobsByEntry(c.answer, c.size, c.count, &head);
    CheckRead(result, head);
    for (const Xdmr1JobRecord* job = head; job; job = job->next) {
        CheckPascal(job->jobName, kXdmr1JobNameMax);
        CheckPascal(job->jobOwner, kXdmr1JobOwnerMax);
        CheckPascal(job->clientJobNumber, kXdmr1ClientJobNumberMax);
        Check(job->refreshMarks == 0);
    }
    uint32_t ids[16];
    uint16_t count = 0;
    const int32_t copied = xdmr1CopyDocumentHandles(head, ids, &count, sizeof ids);
    Check((copied == 0 || copied == -108) && count <= 16);
    xdmr1FreeJobRecords(head);
    Check(platform::HeapLiveBlocks() == blocks);
}

void DocumentsByHandle(const uint8_t* bytes, size_t size) {
    const int64_t blocks = platform::HeapLiveBlocks();
    const Counts c = SplitCounts(bytes, size, true);
    Xdmr1DocumentRecord* head = nullptr;
    const int32_t result = xdmr1ReadDocumentsByHandle(c.answer, c.size, c.count, c.attributes, &head);
    CheckRead(result, head);
    for (const Xdmr1DocumentRecord* document = head; document; document = document->next) {
        CheckKindBlock(document->kindBlock);
        Check((*document->options)[0] <= kXdmr1OptionsMax);
    }
    xdmr1FreeDocumentRecords(head);
    Check(platform::HeapLiveBlocks() == blocks);
}

void BindersByHandle(const uint8_t* bytes, size_t size) {
    const int64_t blocks = platform::HeapLiveBlocks();
    const Counts c = SplitCounts(bytes, size, true);
    Xdmr1BinderRecord* head = nullptr;
    CheckRead(xdmr1ReadBindersByHandle(c.answer, c.size, c.count, c.attributes, &head), head);
    xdmr1FreeBinderRecords(head);
    Check(platform::HeapLiveBlocks() == blocks);
}

// The packed date: the fields as their widths allow, and a turn into local time that either keeps a
// valid date valid or leaves the fields as they came.
void PackedDate(const uint8_t* bytes, size_t size) {
    platform::ByteReader reader(bytes, size);
    platform::LocalTime utc{};
    if (!plugin::ReadPackedDate(reader, &utc, false)) {
        Check(size < plugin::kPackedDateBytes);
        return;
    }
    Check(utc.year < 4096 && utc.month < 16 && utc.dayOfWeek < 8 && utc.day < 32 && utc.minute < 256 &&
          utc.second < 66 && utc.milliseconds < 1000);
    platform::ByteReader again(bytes, size);
    platform::LocalTime local{};
    plugin::ReadPackedDate(again, &local, true);
    platform::LocalTime converted{};
    if (platform::UtcToLocal(utc, &converted)) {
        Check(std::memcmp(&local, &converted, sizeof local) == 0 && local.month >= 1 && local.month <= 12 &&
              local.hour < 24 && local.minute < 60);
    } else {
        Check(std::memcmp(&local, &utc, sizeof local) == 0);
    }
}

// A code list of the form: it reads whole or not at all, lists at most its count, and a list read
// whole fits the answer.
template <plugin::CodeListForm kForm>
void CodeList(const uint8_t* bytes, size_t size) {
    constexpr bool kByteForm = kForm == plugin::CodeListForm::kByte;
    constexpr size_t kHeader = kByteForm ? 3 : 4;
    constexpr size_t kEntry = kForm == plugin::CodeListForm::kFlagged ? 3 : 2;
    size_t listed = 0;
    const intptr_t result = plugin::ForEachListedCode(bytes, size, kForm, [&](uint16_t code) {
        Check(!kByteForm || code <= 0xFF);
        ++listed;
    });
    Check(result == 0 || result == 9);
    if (size < kHeader) {
        Check(result == 9 && listed == 0);
        return;
    }
    const size_t count = kByteForm ? bytes[2] : platform::LoadU16LE(bytes, 2);
    const bool fits = kHeader + count * kEntry <= size;
    Check((result == 0) == fits);
    Check(listed <= count && (fits || listed == 0));

    static constexpr plugin::CodeBit kTable[] = {{219, 1}, {1082, 2}, {3, 4}, {0xFFFF, 0x80000000u}};
    intptr_t maskResult = -1;
    const uint32_t mask = plugin::CodeListMask(bytes, size, kForm, kTable, &maskResult);
    Check(maskResult == result && (mask & ~0x80000007u) == 0 && (result == 0 || mask == 0));
}

// The status decoders read one attribute's answer: the input bytes follow that attribute's id, in a
// block of exactly their size, so the fuzzer spends its time on the value and not on finding the id.
class Headed {
public:
    Headed(uint16_t id, const uint8_t* bytes, size_t size) : size_(size + 2), block_(new uint8_t[size_]) {
        block_[0] = static_cast<uint8_t>(id);
        block_[1] = static_cast<uint8_t>(id >> 8);
        if (size != 0) {
            std::memcpy(block_.get() + 2, bytes, size);
        }
    }
    std::span<const uint8_t> span() const { return {block_.get(), size_}; }

private:
    size_t size_;
    std::unique_ptr<uint8_t[]> block_;
};

bool SameState(const Xdmr1ComponentState& a, const Xdmr1ComponentState& b) {
    return a.stateByte1 == b.stateByte1 && a.stateByte2 == b.stateByte2 && a.online == b.online &&
           a.stateWord1 == b.stateWord1 && a.statusCode == b.statusCode && a.stateWord2 == b.stateWord2 &&
           a.detailCode == b.detailCode && std::memcmp(a.panelMessage, b.panelMessage, sizeof(a.panelMessage)) == 0 &&
           std::memcmp(a.panelMessage2, b.panelMessage2, sizeof(a.panelMessage2)) == 0;
}

// 1056 and 124: a name of at most 255 characters, or none.
void ModelNames(const uint8_t* bytes, size_t size) {
    uint8_t model[256];
    intptr_t result = xdmr1DecodeModelName(Headed(kXdmr1AttrModelName, bytes, size).span(), model);
    Check((result == 0) || (result == 9 && model[0] == 0));
    result = xdmr1DecodePrinterModelName(Headed(kXdmr1AttrPrinterModel, bytes, size).span(), model);
    Check((result == 0) || (result == 9 && model[0] == 0));
}

// 1050: at most one space per entry, and never a name past 255 characters.
void Components(const uint8_t* bytes, size_t size) {
    uint32_t spaces = 7;
    const intptr_t result = xdmr1DecodeKvrdSpaces(Headed(kXdmr1AttrComponents, bytes, size).span(), &spaces);
    Check(result == 0 || (result == 9 && spaces == 0));
    Check(spaces <= (size >= 2 ? platform::LoadU16LE(bytes, 0) : 0u));
    uint8_t model[256] = {static_cast<uint8_t>(size > 0 ? bytes[0] : 0)};
    xdmr1AppendSpaces(model, spaces);
    Check(model[0] >= (size > 0 ? bytes[0] : 0));
}

// 219: the state, where online stays 0 or 1 and no detail code of the secondary half survives; and the
// detail-code list, of n + 1 codes.
void ComponentState(const uint8_t* bytes, size_t size) {
    const Headed answer(kXdmr1AttrComponentState, bytes, size);
    for (bool force : {false, true}) {
        Xdmr1ComponentState state;
        const Xdmr1ComponentState before;
        const intptr_t result = xdmr1DecodeComponentState(answer.span(), force, &state);
        Check(result == 0 || (result == 9 && SameState(state, before)));
        Check(state.online <= 1 && (!force || state.online == 1));
        Check(result != 0 || (state.detailCode >> 16) != kXdmr1SecondaryDetailHalf);
    }
    uint32_t codes[kXdmr1DetailCodesMax];
    uint16_t count = 99;
    const intptr_t result = xdmr1DecodeDetailCodeList(answer.span(), codes, &count);
    Check(result == 9 ? count == 0 : (result == 0 && size >= 15 && count == bytes[14] + 1u));
}

// 126: panel texts of at most 32 bytes, and nothing changed when the answer cannot be read.
void PanelState(const uint8_t* bytes, size_t size) {
    const Headed answer(kXdmr1AttrPanelState, bytes, size);
    for (Xdmr1PanelUse use : {Xdmr1PanelUse::kWhole, Xdmr1PanelUse::kPanelTextsOnly}) {
        Xdmr1ComponentState state;
        const Xdmr1ComponentState before;
        const intptr_t result = xdmr1DecodePanelState(answer.span(), use, &state);
        Check(result == 0 || (result == 9 && SameState(state, before)));
        Check(state.panelMessage[0] <= 32 && state.panelMessage2[0] <= 32);
        Check(use == Xdmr1PanelUse::kWhole || (state.stateByte1 == 1 && state.online == 1 && state.detailCode == 0));
    }
}

// The support values: flags of 0 or 1, both 0 when the answer cannot be read.
void Support(const uint8_t* bytes, size_t size) {
    uint8_t first = 5;
    uint8_t second = 5;
    intptr_t result = xdmr1DecodePlexSupport(Headed(kXdmr1AttrPlex, bytes, size).span(), &first, &second);
    Check((result == 0 || result == 9) && first <= 1 && second <= 1 && (result == 0 || first + second == 0));
    for (uint16_t id : {kXdmr1AttrBindingPrint, kXdmr1AttrBinderSheet, kXdmr1AttrAdditionalSheet}) {
        result = xdmr1DecodeSheetSupport(Headed(id, bytes, size).span(), id, &first, &second);
        Check((result == 0 || result == 9) && first <= 1 && second <= 1 && (result == 0 || first + second == 0));
    }
    uint8_t value = 5;
    result = xdmr1DecodeByteValue(Headed(kXdmr1AttrSecured, bytes, size).span(), kXdmr1AttrSecured, &value);
    Check(result == 0 ? size >= 1 && value == bytes[0] : result == 9 && value == 0);
}

// 1016: names of at most 255 characters, without the font prefix, flags of 0 or 1, memory only with a
// size; nothing when the answer cannot be read.
void OptionUnits(const uint8_t* bytes, size_t size) {
    Xdmr1OptionUnits units;
    const intptr_t result = xdmr1DecodeOptionUnits(Headed(kXdmr1AttrOptionUnits, bytes, size).span(), &units);
    Check(result == 0 || result == 9);
    Check(units.hardDisk <= 1 && units.memoryPresent <= 1 && units.fontPresent <= 1 && units.cardPresent <= 1);
    Check((units.memoryPresent == 1) == (units.memorySize != 0));
    Check(units.fontPresent || units.fontName[0] == 0);
    Check(units.cardPresent || units.cardName[0] == 0);
    Check(result == 0 || (!units.hardDisk && !units.memoryPresent && !units.fontPresent && !units.cardPresent));
}

// 1008, 1071, 76 and 4121: the locale of exactly two bytes, the device number within 255, a word and a
// byte, or the outputs as they were.
void SmallValues(const uint8_t* bytes, size_t size) {
    uint8_t locale[3] = {7, 7, 7};
    intptr_t result = xdmr1DecodeLocale(Headed(kXdmr1AttrLocale, bytes, size).span(), locale);
    Check(result == 0 ? size >= 2 && locale[0] == 2 && locale[1] == bytes[0] : result == 9 && locale[0] == 7);
    uint8_t number[256];
    result = xdmr1DecodeDeviceNumber(Headed(kXdmr1AttrDeviceNumber, bytes, size).span(), number);
    Check(result == 0 ? size >= 1u + number[0] : result == 9 && number[0] == 0);
    uint16_t word = 5;
    result = xdmr1DecodeWordValue(Headed(kXdmr1AttrFaxBoard, bytes, size).span(), kXdmr1AttrFaxBoard, &word);
    Check(result == 0 ? size >= 2 && word == platform::LoadU16LE(bytes, 0) : result == 9 && word == 0);
    uint8_t line = 5;
    result = xdmr1DecodeByteValue(Headed(kXdmr1AttrFaxLineId, bytes, size).span(), kXdmr1AttrFaxLineId, &line);
    Check(result == 0 ? line == bytes[0] : result == 9 && line == 0);
    uint16_t code = 5;
    result = xdmr1DecodeCodedText(Headed(1017, bytes, size).span(), 1017, &code, number);
    Check(result == 0 || (result == 9 && code == 0 && number[0] == 0));
}

// 1050: the firmware entry's name within 32, the defaults when the answer cannot be read.
void FirmVersion(const uint8_t* bytes, size_t size) {
    Xdmr1FirmVersion firm;
    const intptr_t result = xdmr1DecodeFirmVersion(Headed(kXdmr1AttrComponents, bytes, size).span(), &firm);
    Check(result == 0 || (result == 9 && firm.number == 3 && firm.fax == 0 && firm.version[1] == 0));
    Check(firm.name[0] <= kXdmr1FirmNameMax && firm.fax <= 1);
}

// 2157 and 2205: lists no longer than the entries, two values per entry in the all-markers list, present
// bits only for what was listed.
void Levels(const uint8_t* bytes, size_t size) {
    Xdmr1MarkerLevels levels;
    intptr_t result = xdmr1DecodeMarkerLevels(Headed(kXdmr1AttrMarkerLevels, bytes, size).span(), &levels);
    Check(result == 0 || (result == 9 && levels.present == 0 && levels.allCount == 0));
    const uint32_t entries = size > 0 ? bytes[0] : 0;
    Check(result != 0 || levels.allCount == 2 * entries);
    for (uint32_t count : levels.grayCount) {
        Check(count <= entries);
    }
    Check(entries == 0 || result != 0 || (levels.present & kXdmr1LevelAllMarkers));
    uint8_t level = 5;
    uint16_t present = 5;
    result = xdmr1DecodeWasteInk(Headed(kXdmr1AttrWasteInk, bytes, size).span(), &level, &present);
    Check((result == 0 || result == 9) && (present == 0 || present == kXdmr1LevelWasteInk));
    Check(result == 0 || (level == 0 && present == 0));
}

// The method answers, raw: counts within the bytes, values only where there was room, the font probe's
// byte after its two texts.
void MethodAnswers(const uint8_t* bytes, size_t size) {
    const std::span<const uint8_t> answer(bytes, size);
    for (const Xdmr1ColourBits* bits : {&kXdmr1RankBits, &kXdmr1CalibrationBits}) {
        Xdmr1ColourValues values;
        const intptr_t result = xdmr1DecodeColourValues(answer, *bits, &values);
        Check(result == 0 ? size >= 1 + 3u * bytes[0] : result == 9 && values.present == 0);
        Check((values.present & ~0x3Fu) == 0);
    }
    uint32_t words[8];
    for (uint32_t capacity : {0u, 8u}) {
        uint32_t count = 99;
        const intptr_t result = xdmr1DecodeWordList(answer, capacity, words, &count);
        Check(result == 0 ? size >= 1 + 2u * bytes[0] && count == bytes[0] : result == 9 && count == 0);
    }
    uint32_t a = 1;
    uint16_t b = 1;
    uint16_t c = 1;
    uint8_t d = 1;
    const intptr_t paper = xdmr1DecodePaperAmount(answer, &a, &b, &c, &d);
    Check(paper == 0 ? size >= 9 : paper == 9 && a == 0 && b == 0 && c == 0 && d == 0);
    uint8_t present = 5;
    const intptr_t font = xdmr1DecodeFontProbe(answer, &present);
    Check(font == 0 || (font == 9 && present == 0));
    // The listed texts: never one past the bytes.
    size_t seen = 0;
    const intptr_t listed = xdmr1ForEachListedText(answer, size > 0 ? bytes[0] : 0, [&](const uint8_t* text) {
        Check(text >= bytes && text + 1 + text[0] <= bytes + size);
        ++seen;
    });
    Check(listed == 0 || listed == 9);
    Check(listed != 0 || seen == (size > 0 ? bytes[0] : 0u));
}

// 8211: a numbered-item answer gives 0, 9 or -108; on 0 the data copied is the answer's own, within
// the room; nothing is taken from an answer that cannot be read. The named-setting value texts and the
// item names read as Pascal strings of the answer (a length byte past the bytes left is cut).
void NumberedItem(const uint8_t* bytes, size_t size) {
    for (uint32_t room : {0u, 4u, 32u, 255u}) {
        uint8_t data[256];
        std::memset(data, 0xEE, sizeof(data));
        uint32_t a = 0xA;
        uint32_t b = 0xB;
        uint32_t dataSize = room;
        const int32_t result = xdmr1DecodeNumberedItem({bytes, size}, &a, &b, data, &dataSize);
        Check(result == 0 || result == 9 || result == -108);
        Check(result != 0 || size <= kXdmr1NumberedAnswerMax);
        if (result == 0) {
            Check(dataSize <= room && dataSize == platform::LoadU32LE(bytes, 20));
            Check(kXdmr1NumberedDataOffset + dataSize <= size);
            Check(dataSize == 0 || std::memcmp(data, bytes + kXdmr1NumberedDataOffset, dataSize) == 0);
        } else {
            Check(dataSize == room);
        }
        Check(result != 9 || (a == 0xA && b == 0xB));
    }
    uint8_t pascal[256] = {};
    const size_t length = size == 0 ? 0 : std::min<size_t>(bytes[0], size - 1);
    pascal[0] = static_cast<uint8_t>(length);
    if (length != 0) {
        std::memcpy(pascal + 1, bytes + 1, length);
    }
    Check(xdmr1SwitchFromText(pascal) <= 1);
    xdmr1BufferSizeFromText(pascal);
    xdmr1SpoolMemoryFromText(pascal);
    xdmr1MediumTypeOfName(pascal);
    const uint32_t fonts = xdmr1FontBitsOfName(pascal) | xdmr1FontBitsOfOption(pascal);
    Check((fonts & ~0x37Fu) == 0);
    uint32_t level = 0;
    const uint32_t capacity = size >= 4 ? platform::LoadU32LE(bytes, 0) : 0;
    const uint32_t fill = size >= 8 ? platform::LoadU32LE(bytes, 4) : 0;
    xdmr1TrayLevel(capacity, fill, &level);
    Check(xdmr1BinLevel(capacity, fill) <= 100);
}

// The tray and bin decoders: the first byte chooses the attribute, the answer fills a few rows whose
// numbers the second byte presets; the names stay within their limit and the results are 0 or 9.
constexpr size_t kFuzzRows = 6;
void CheckTrays(std::span<const Xdmr1TrayRow> rows) {
    for (const Xdmr1TrayRow& row : rows) {
        CheckPascal(row.trayName, kXdmr1TrayNameMax);
        CheckPascal(row.mediumName, kXdmr1MediumNameMax);
    }
}
void Trays(const uint8_t* bytes, size_t size) {
    if (size < 2) {
        return;
    }
    static constexpr uint16_t kRowIds[] = {kXdmr1AttrTrays, kXdmr1AttrTraysOlder};
    static constexpr uint16_t kMediaIds[] = {kXdmr1AttrTrayMedia, kXdmr1AttrTrayCapacities, kXdmr1AttrTrayMediaEx};
    const std::span<const uint8_t> answer(bytes + 2, size - 2);
    Xdmr1TrayRow rows[kFuzzRows];
    uint32_t count = 0;
    const intptr_t counted = xdmr1DecodeEntryCount(answer, kRowIds[bytes[0] & 1], &count);
    Check((counted == 0 || counted == 9) && (counted == 0 || count == 0));
    const intptr_t read = xdmr1DecodeTrayRows(answer, kRowIds[bytes[0] & 1], rows);
    Check(read == 0 || read == 9);
    CheckTrays(rows);
    for (size_t i = 0; i < kFuzzRows; ++i) {
        rows[i].trayNumber = static_cast<uint8_t>(bytes[1] + i);
    }
    const intptr_t media = xdmr1DecodeTrayMedia(answer, kMediaIds[(bytes[0] >> 1) % 3], rows);
    Check(media == 0 || media == 9);
    CheckTrays(rows);
}
void Bins(const uint8_t* bytes, size_t size) {
    if (size < 2) {
        return;
    }
    static constexpr uint16_t kRowIds[] = {kXdmr1AttrBins, kXdmr1AttrBinsOlder};
    const std::span<const uint8_t> answer(bytes + 2, size - 2);
    Xdmr1BinRow rows[kFuzzRows];
    const intptr_t read = xdmr1DecodeBinRows(answer, kRowIds[bytes[0] & 1], rows);
    Check(read == 0 || read == 9);
    for (size_t i = 0; i < kFuzzRows; ++i) {
        CheckPascal(rows[i].binName, kXdmr1TrayNameMax);
        rows[i].binNumber = static_cast<uint8_t>(bytes[1] + i);
    }
    const intptr_t lingers = xdmr1DecodeBinLingers(answer, rows);
    Check(lingers == 0 || lingers == 9);
    uint8_t largest = 1;
    const intptr_t fallBack = xdmr1DecodeLargestBinNumber(answer, &largest);
    Check(fallBack == 0 || (fallBack == 9 && largest == 0));
}
// The unit list, the finisher and the finishing sources.
void Finishing(const uint8_t* bytes, size_t size) {
    const std::span<const uint8_t> answer(bytes, size);
    uint8_t present = 9;
    const intptr_t inserter = xdmr1DecodeInserter(answer, &present);
    Check((inserter == 0 || inserter == 9) && present <= 1);
    uint8_t punch = 7;
    uint8_t bins = 0;
    const intptr_t punched = xdmr1DecodePunchType(answer, &punch, &bins);
    Check((punched == 0 || punched == 9) && (bins == 0 || bins == 2));
    uint8_t name[256] = {};
    uint8_t type = 0;
    const intptr_t finisher = xdmr1DecodeFinisher(answer, name, &type, &bins);
    Check(finisher == 0 || (finisher == 9 && name[0] == 0));
    bool unitCodes = true;
    const intptr_t choice = xdmr1DecodeUnitCodeChoice(answer, &unitCodes);
    Check(choice == 0 || (choice == 9 && !unitCodes));
    uint32_t bits = 0;
    for (const intptr_t result : {xdmr1DecodeUnitCodes(answer, &bits), xdmr1DecodeOptionCodes(answer, &bits),
                                  xdmr1DecodeFinishing(answer, false, &bits), xdmr1DecodeFinishing(answer, true, &bits)}) {
        Check(result == 0 || result == 9);
    }
    Check((bits & ~uint32_t{0x2FF}) == 0);
}
// The list objects of a ListHandleAttributes answer: the counts first, every halftone block inside the
// answer; and the named-setting answer.
void ListObjects(const uint8_t* bytes, size_t size) {
    const Counts c = SplitCounts(bytes, size, true);
    const uint8_t* end = c.answer + c.size;
    const intptr_t read = xdmr1ForEachListObject({c.answer, c.size}, static_cast<uint16_t>(c.count), c.attributes,
                                                 [&](const Xdmr1ListValues& values) {
                                                     CheckPascal(values.name, kXdmr1BoxNameMax);
                                                     for (const std::span<const uint8_t> block : values.halftone) {
                                                         Check(!block.data() || (block.data() >= c.answer &&
                                                                                 block.data() + block.size() <= end));
                                                     }
                                                 });
    Check(read == 0 || read == 9);
    uint8_t kind = 0;
    uint16_t value = 0;
    uint8_t text[256] = {};
    const int32_t named = xdmr1DecodeNamedSetting(bytes, static_cast<uint32_t>(size), &kind, &value, text);
    Check(named == 0 || (named == 9 && text[0] == 0 && value == 0));
    Check(value <= 255);
}

// 2132 and the card-user answer: codes only within the answer's bytes, everything cleared when it cannot
// be read.
void HeadCleaningAndCardUser(const uint8_t* bytes, size_t size) {
    Xdmr1HeadCleaningInfo info;
    const intptr_t result = xdmr1DecodeHeadCleaningInfo(Headed(kXdmr1AttrHeadCleaning, bytes, size).span(), &info);
    Check(result == 0 || (result == 9 && info.count == 0 && info.text[0] == 0 && info.number == 0));
    Check(result != 0 || (size >= 6u + info.text[0] + info.count && info.text[0] <= 255));
    uint32_t user = 5;
    const intptr_t card = xdmr1DecodeCardUser({bytes, size}, &user);
    Check(card == 0 ? size >= 4 && user == platform::LoadU32LE(bytes, 0) : card == 9 && user == 5);
}

struct Decoder {
    const char* name;
    void (*run)(const uint8_t* bytes, size_t size);
};

constexpr Decoder kDecoders[] = {
    {"bounded reader", Reads},
    {"flagged code list", CodeList<plugin::CodeListForm::kFlagged>},
    {"plain code list", CodeList<plugin::CodeListForm::kPlain>},
    {"byte code list", CodeList<plugin::CodeListForm::kByte>},
    {"model names 1056 and 124", ModelNames},
    {"component list 1050", Components},
    {"component state 219", ComponentState},
    {"panel state 126", PanelState},
    {"support values", Support},
    {"option units 1016", OptionUnits},
    {"locale 1008, device number 1071, fax values 76 and 4121, coded texts", SmallValues},
    {"firmware version 1050", FirmVersion},
    {"level lists 2157 and 2205", Levels},
    {"method answers and listed texts", MethodAnswers},
    {"job records by entry", JobsByEntry},
    {"document records by handle", DocumentsByHandle},
    {"binder records by handle", BindersByHandle},
    {"packed date", PackedDate},
    {"numbered items 8211 and named-setting texts", NumberedItem},
    {"tray rows 2150 and 2085, media 2152, 2086 and 2216", Trays},
    {"bin rows 2153 and 2088, lingers 2154", Bins},
    {"units 2163, finisher 2131, finishing 1050, 2159, 2125 and 2054", Finishing},
    {"file-box, form and calibration objects with 11608, the named setting", ListObjects},
    {"head cleaning 2132 and card user", HeadCleaningAndCardUser},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const Decoder& decoder = kDecoders[data[0] % std::size(kDecoders)];
    const size_t length = size - 1;
    // The answer alone in a block of its own size; an empty answer still has a block to point at.
    const std::unique_ptr<uint8_t[]> answer(new uint8_t[length == 0 ? 1 : length]);
    if (length != 0) {
        std::memcpy(answer.get(), data + 1, length);
    }
    decoder.run(answer.get(), length);
    return 0;
}
