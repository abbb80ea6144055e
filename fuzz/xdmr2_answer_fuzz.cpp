// Fuzzes the version-2 plug-in's decoders of device answers. The first input byte picks a decoder, the
// rest is the answer it reads, in a heap block of exactly its size (so a read past it is caught by the
// address sanitizer). Every decoder must stay inside the answer, give 0 or 9, leave its outputs as they
// were when it gives 9, keep its own rules, and leave no heap block behind; a broken rule aborts the run.
// A decoder of a further answer is one more row of kDecoders.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/heap.h"
#include "plist/MemHandle.h"
#include "plugin_v2/Xdmr2Calibration.h"
#include "plugin_v2/Xdmr2JobRecords.h"
#include "plugin_v2/Xdmr2MethodDecoders.h"
#include "plugin_v2/Xdmr2ConfigDecoders.h"
#include "plugin_v2/Xdmr2ControlDecoders.h"
#include "plugin_v2/Xdmr2EventItems.h"
#include "plugin_v2/Xdmr2LogRecords.h"
#include "plugin_v2/Xdmr2StatusDecoders.h"
#include "plugin_v2/Xdmr2TableDecoders.h"

namespace {

// Ends the run by abort and not by assert, so the rules also hold in a build that defines NDEBUG.
void Check(bool rule) {
    if (!rule) {
        std::abort();
    }
}

// The buffer is a length byte, 32 characters and one guard byte at index 33. The fill 0xEE does
// two jobs: it shows a write past the text, and in model[0] it shows whether a refused answer
// touched the output. As 238 it is above 32, so it can't pass for a length the decoder set.
void ComponentModel(const uint8_t* bytes, size_t size) {
    uint8_t model[34];
    std::memset(model, 0xEE, sizeof(model));
    const int32_t result = xdmr2DecodeComponentModel(bytes, size, model);
    Check(result == 0 || result == 9);
    if (result == 0) {
        Check(model[0] <= 32 && model[33] == 0xEE);
    } else {
        Check(model[0] == 0xEE);
    }
}

void PrinterState(const uint8_t* bytes, size_t size) {
    // Only the field state is marked; the others are indeterminate until the decoder sets them.
    // That is why the refusal branch looks at state alone, and why a result of 0 obliges the
    // decoder to fill codeCount and online.
    Xdmr2PrinterState state;
    state.state = 0x77;
    const int32_t result = xdmr2DecodePrinterState(bytes, size, &state);
    Check(result == 0 || result == 9);
    if (result == 0) {
        // The answer has 5 bytes before and 5 after its four-byte codes, so a codeCount of 3 needs
        // at least 5 + 12 + 5 = 22 bytes. A count taken from the answer without a length check
        // fails here.
        Check(size >= 5u + 4u * state.codeCount + 5u && state.online <= 1);
    } else {
        Check(state.state == 0x77);
    }
}

template <int32_t (*Decode)(const uint8_t*, size_t, uint8_t*, uint8_t*)>
void FlagPair(const uint8_t* bytes, size_t size) {
    // The decoder is a template argument, so each instance has the plain two-argument signature
    // that a row of kDecoders holds. Both outputs are marked with 0x55, which is above 1: a
    // decoder that gives 0 without setting both flags fails, and so does one that sets a flag and
    // then gives 9.
    uint8_t first = 0x55;
    uint8_t second = 0x55;
    const int32_t result = Decode(bytes, size, &first, &second);
    Check(result == 0 || result == 9);
    if (result == 0) {
        Check(first <= 1 && second <= 1);
    } else {
        Check(first == 0x55 && second == 0x55);
    }
}

void ByteValue(const uint8_t* bytes, size_t size) {
    uint8_t value = 0x55;
    const int32_t result = xdmr2DecodeByteValue(bytes, size, 161, &value);
    Check(result == 0 || result == 9);
    // On 0 only the length can be tested, since the value may be any byte; on 9 the marker must
    // still be there.
    Check(result == 0 ? size >= 3 : value == 0x55);
}

// The method answers: counts checked against the bytes, outputs cleared or within their room.
void ColourAnswer(const uint8_t* bytes, size_t size) {
    Xdmr2ColourValues values;
    // Starts with all bits set because this decoder must clear present on a refusal, unlike the
    // decoders above, which must leave their outputs alone.
    values.present = 0xFFFFFFFFu;
    const int32_t result = xdmr2DecodeColourAnswer(bytes, static_cast<uint32_t>(size), kXdmr2RankBits, &values);
    Check(result == 0 || result == 9);
    // The first byte counts entries of three bytes: a count of 4 needs 1 + 12 = 13 bytes. An empty
    // answer can't pass as a success, since the size must be at least 1.
    Check(result == 0 ? size >= 1u + 3u * bytes[0] : values.present == 0);
}

void AdjustmentAnswer(const uint8_t* bytes, size_t size) {
    // Room for 32 values, the number handed to the decoder, and a guard word right after it that
    // must survive on both results.
    uint32_t values[33];
    values[32] = 0xEEEEEEEEu;
    uint32_t count = 77;
    const int32_t result = xdmr2DecodeAdjustmentAnswer(bytes, static_cast<uint32_t>(size), 32, values, &count);
    Check(result == 0 || result == 9);
    // Count starts at 77, so a refusal has to set it to 0 and a success has to set it to the
    // answer's first byte. With 32 values the answer must have at least 1 + 64 = 65 bytes.
    Check(result == 0 ? count == bytes[0] && size >= 1u + 2u * count : count == 0);
    Check(values[32] == 0xEEEEEEEEu);
}

void TankAnswer(const uint8_t* bytes, size_t size) {
    // A one-byte count can ask for at most 255 pairs, so 510 words hold the largest answer; the
    // last element is the guard.
    uint32_t pairs[2 * 255 + 1];
    pairs[2 * 255] = 0xEEEEEEEEu;
    uint32_t count = 0;
    const int32_t result = xdmr2DecodeTankAnswer(bytes, static_cast<uint32_t>(size), pairs, 2 * 255, &count);
    Check(result == 0 || result == 9);
    // The count is in words and not in pairs: a first byte of 3 must give 6.
    Check(result == 0 ? count == 2u * bytes[0] : count == 0);
    Check(pairs[2 * 255] == 0xEEEEEEEEu);
}

void WordAnswer(const uint8_t* bytes, size_t size) {
    uint16_t words[65];
    words[64] = 0xEEEE;
    uint16_t count = 77;
    const int32_t result = xdmr2DecodeWordAnswer(bytes, static_cast<uint32_t>(size), words, 64, &count);
    Check(result == 0 || result == 9);
    // Two bytes come before the words, so the full room of 64 words needs an answer of 2 + 128 =
    // 130 bytes.
    Check(result == 0 ? count <= 64 && size >= 2u + 2u * count : count == 0);
    Check(words[64] == 0xEEEE);
}

void FontPage(const uint8_t* bytes, size_t size) {
    // The callback captures nothing, so the bounds of the answer and the tally of names reach it
    // through the context pointer.
    struct Taken {
        const uint8_t* begin;
        size_t size;
        size_t names;
    } taken{bytes, size, 0};
    uint16_t continuation = 0x5555;
    const int32_t result = xdmr2DecodeFontPage(
        bytes, static_cast<uint32_t>(size), &continuation,
        [](void* context, const uint8_t* pascal) {
            auto* into = static_cast<Taken*>(context);
            // Every name lies whole within the answer.
            Check(pascal >= into->begin && pascal < into->begin + into->size &&
                  size_t(pascal - into->begin) + 1u + pascal[0] <= into->size);
            ++into->names;
        },
        &taken);
    Check(result == 0 || result == 9);
    if (result != 0) {
        // No name may have been handed out before a refusal, so the decoder has to check the whole
        // page before its first callback.
        Check(taken.names == 0 && continuation == 0x5555);
    }
}

void CalibrationInfo(const uint8_t* bytes, size_t size) {
    // Holds 255 rows, the most a one-byte count can ask for, and one guard byte behind them.
    uint8_t rows[255 * kXdmr2CalibrationRowBytes + 1];
    rows[255 * kXdmr2CalibrationRowBytes] = 0xEE;
    uint8_t mode = 0x55;
    uint8_t count = 0x55;
    const int32_t result = xdmr2DecodeCalibrationInfo(bytes, static_cast<uint32_t>(size), &mode, &count, rows, 255);
    Check(result == 0 || result == 9);
    if (result == 0) {
        // The size is tested with the entry size of the answer, while the buffer above is laid out
        // with the row size of the output; the two constants must not be exchanged.
        Check(size >= 2u + kXdmr2CalibrationEntryBytes * count && mode == bytes[0]);
    } else {
        Check(mode == 0x55 && count == 0x55);
    }
    Check(rows[255 * kXdmr2CalibrationRowBytes] == 0xEE);
}

// The configuration decoders: 0 or 9, names within their fields, and nothing written on 9.
void OptionUnits(const uint8_t* bytes, size_t size) {
    Xdmr2OptionUnits units;
    units.memorySize = 0x77;
    const int32_t result = xdmr2DecodeOptionUnits(bytes, size, &units);
    Check(result == 0 || result == 9);
    if (result == 0) {
        Check(units.fontName[0] <= 32 && units.cardUnitName[0] <= 32 && units.hardDiskPresent <= 1);
        // memoryPresent must follow from memorySize: 0 gives 0 and any other size gives 1.
        Check(units.memoryPresent == (units.memorySize != 0 ? 1 : 0));
    } else {
        Check(units.memorySize == 0x77);
    }
}

void Languages(const uint8_t* bytes, size_t size) {
    uint32_t languages = 0x77;
    uint32_t version = 0x77;
    const int32_t result = xdmr2DecodeBdlImage(bytes, size, &languages, &version);
    Check(result == 0 || result == 9);
    // Languages is a mask of at most six bits and version at most 16 bits. The marker 0x77 is 119,
    // above 63, so a success that leaves languages unset fails.
    Check(result == 0 ? languages <= 63 && version <= 0xFFFF : languages == 0x77 && version == 0x77);
}

void Components(const uint8_t* bytes, size_t size) {
    Xdmr2FirmVersion firm;
    firm.number = 0x77;
    const int32_t result = xdmr2DecodeFirmVersion(bytes, size, &firm);
    Check(result == 0 || result == 9);
    Check(result == 0 ? firm.text[0] <= 32 && firm.fax <= 1 : firm.number == 0x77);
}

void SmallValues(const uint8_t* bytes, size_t size) {
    uint8_t value = 0x55;
    uint32_t present = 0x55;
    int32_t result = xdmr2DecodeWasteInk(bytes, size, &value, &present);
    Check(result == 0 ? (present == 0 || present == kXdmr2WasteInkPresent) : value == 0x55 && present == 0x55);
    // Each code is a length byte and two characters, hence three bytes and a first byte of 2 on
    // success.
    uint8_t language[3] = {0x55, 0x55, 0x55};
    uint8_t country[3] = {};
    uint32_t code = 0x55;
    result = xdmr2DecodeLocale(bytes, size, language, country, &code);
    Check(result == 0 ? language[0] == 2 && country[0] == 2 && code <= 0xFFFF : language[0] == 0x55);
    uint8_t version[18];
    std::memset(version, 0x55, sizeof(version));
    result = xdmr2DecodeFunctionVersion(bytes, size, version);
    Check(result == 0 ? size >= 20 : version[0] == 0x55);
    uint32_t amount = 0x55;
    uint8_t unit = 0x55;
    result = xdmr2DecodeSizeAndUnit(bytes, size, 10650, &amount, &unit);
    Check(result == 0 ? size >= 7 : amount == 0x55 && unit == 0x55);
}

void Texts(const uint8_t* bytes, size_t size) {
    // A length byte and 255 characters take 256 bytes, so index 256 is a guard that the longest
    // possible text still leaves alone.
    uint8_t text[257];
    std::memset(text, 0xEE, sizeof(text));
    uint16_t code = 0x55;
    int32_t result = xdmr2DecodeCodedText(bytes, size, 1017, &code, text);
    Check(result == 0 || result == 9);
    Check(result == 0 ? size >= 5u + text[0] && text[256] == 0xEE : code == 0x55 && text[0] == 0xEE);
    // The first decoder may have written its text here, so the markers are set again; without that
    // the checks on the second decoder would judge old bytes.
    std::memset(text, 0xEE, sizeof(text));
    result = xdmr2DecodePascal(bytes, size, 1071, text);
    Check(result == 0 ? size >= 3u + text[0] && text[256] == 0xEE : text[0] == 0xEE);
}

void MarkerLingers(const uint8_t* bytes, size_t size) {
    static Xdmr2MarkerLingers lingers;
    // The structure is static and keeps what an earlier input left in it, so the marker has to be
    // set on each call.
    lingers.allCount = 0x77;
    const int32_t result = xdmr2DecodeMarkerLingers(bytes, size, &lingers);
    Check(result == 0 || result == 9);
    if (result == 0) {
        uint32_t grays = 0;
        for (uint32_t count : lingers.grayCounts) {
            grays += count;
        }
        // allCount grows by two for each three-byte entry: a count of 6 stands for 3 entries and
        // needs 3 + 9 = 12 bytes. The grey counts together may not exceed the number of entries.
        Check(lingers.allCount % 2 == 0 && grays <= lingers.allCount / 2 && size >= 3u + 3u * (lingers.allCount / 2));
    } else {
        Check(lingers.allCount == 0x77);
    }
}

// The log answers: 0 or 9; on 0 the answer's record count of records, texts within their fields and
// every group's arrays there exactly when it holds entries; on 9 no list.
template <size_t Columns>
void CheckGroup(const Xdmr2LogGroup<Columns>& group) {
    // A mark of 1 may go with a count of 0, but a mark of 0 may not go with entries.
    Check(group.mark == 1 || (group.mark == 0 && group.count == 0));
    uint32_t sum = 0;
    for (const uint32_t* column : group.columns) {
        Check((column != nullptr) == (group.count != 0));
        // Every element read, so that an array shorter than its count shows.
        for (uint32_t i = 0; i < group.count; ++i) {
            sum += column[i];
        }
    }
    // With no entries nothing was added, so the sum is 0. The test gives the sum a use, and with
    // it the reads in the loop.
    Check(group.count != 0 || sum == 0);
}

void JobLogRecords(const uint8_t* bytes, size_t size) {
    // Head starts as a non-null pointer to itself, so that a null head after a refusal proves that
    // the reader cleared it. It is not followed before the reader has set it.
    Xdmr2JobLogRecord* head = reinterpret_cast<Xdmr2JobLogRecord*>(&head);
    const int32_t result = xdmr2ReadJobLogRecords(bytes, size, &head);
    Check(result == 0 || result == kXdmr2LogShort);
    if (result != 0) {
        Check(head == nullptr);
        return;
    }
    // The record count is the answer's first two bytes, low byte first: 0x02, 0x01 means 258
    // records. Both bytes may be read here only because a result of 0 requires the reader to have
    // found them.
    Check(xdmr2CountLogRecords(head) == static_cast<uint32_t>(bytes[0] | (bytes[1] << 8)));
    for (const Xdmr2JobLogRecord* r = head; r; r = xdmr2NextJobLogRecord(r)) {
        Check(r->jobName[0] <= kXdmr2LogTextMax && r->owner[0] <= kXdmr2LogTextMax &&
              r->detailName[0] <= kXdmr2LogTextMax);
        Check(r->recordTimeMark <= 1 && r->mediumMark <= 1 && r->clientJobIdMark <= 1);
        CheckGroup(r->resourceTotals);
        CheckGroup(r->resourceDetails);
        CheckGroup(r->inkUse);
        CheckGroup(r->inkDensity);
    }
    // The list belongs to the caller after a success and is freed only after the walk; left out,
    // its blocks would still be live at the comparison that ends the input.
    xdmr2FreeJobLogRecords(head);
}

void ServiceLogRecords(const uint8_t* bytes, size_t size) {
    // Non-null for the same reason as in JobLogRecords: the reader itself has to clear it on a
    // refusal.
    Xdmr2ServiceLogRecord* head = reinterpret_cast<Xdmr2ServiceLogRecord*>(&head);
    const int32_t result = xdmr2ReadServiceLogRecords(bytes, size, &head);
    Check(result == 0 || result == kXdmr2LogShort);
    if (result != 0) {
        Check(head == nullptr);
        return;
    }
    Check(xdmr2CountServiceLogRecords(head) == static_cast<uint32_t>(bytes[0] | (bytes[1] << 8)));
    for (const Xdmr2ServiceLogRecord* r = head; r; r = xdmr2NextServiceLogRecord(r)) {
        // These fields must keep within the ranges of a 16-bit value and of single bytes, as a
        // misplaced read or a sign extension would break them.
        Check(r->timesMark <= 1 && r->object <= 0xFFFF && r->codeType <= 0xFF && r->position <= 0xFF);
        CheckGroup(r->resourceTotals);
    }
    xdmr2FreeServiceLogRecords(head);
}

// The job, document and binder readers: the first byte is the record count; 0 with every record's
// Pascal fields within their room and its handle lists ended by 0, or 9 with the list freed.
template <class Record, int32_t (*Read)(const uint8_t*, uint32_t, uint32_t, Record**), class Free>
void Records(const uint8_t* bytes, size_t size, Free&& free, void (*check)(const Record&)) {
    // The record count is taken from the first byte, and size - 1 would wrap round to a huge
    // length on an empty input.
    if (size == 0) {
        return;
    }
    Record* head = nullptr;
    // The count comes from the input, independent of the length, so it can promise far more
    // records than there are bytes, for instance 200 records in 3 bytes. The reader then has to
    // refuse and free what it had built.
    const int32_t result = Read(bytes + 1, static_cast<uint32_t>(size - 1), bytes[0], &head);
    Check(result == 0 || result == 9);
    if (result != 0) {
        Check(head == nullptr);
        return;
    }
    // The check reads the records through the list, so it has to be done before the list is freed.
    for (const Record* record = head; record; record = record->next) {
        check(*record);
    }
    free(head);
}

void JobRecords(const uint8_t* bytes, size_t size) {
    Records<Xdmr2JobRecord, xdmr2ReadJobRecords>(bytes, size, xdmr2FreeJobRecords, [](const Xdmr2JobRecord& job) {
        Check(job.jobName[0] <= 32 && job.jobOwner[0] <= 32 && job.clientJobNumber[0] <= 16);
        // Element 15 must stay 0, so a list carries at most 15 handles and a loop that stops at
        // the first 0 ends inside the array.
        Check(job.documentHandles[15] == 0 && job.binderHandles[15] == 0);
    });
}

void DocumentRecords(const uint8_t* bytes, size_t size) {
    Records<Xdmr2DocumentRecord, xdmr2ReadDocumentRecords>(
        bytes, size, xdmr2FreeDocumentRecords,
        [](const Xdmr2DocumentRecord& document) { Check(document.binderHandles[15] == 0); });
}

void BinderRecords(const uint8_t* bytes, size_t size) {
    // The binder check is empty: what is tested is the result, a list that can be walked to its
    // end, and its release.
    Records<Xdmr2BinderRecord, xdmr2ReadBinderRecords>(bytes, size, xdmr2FreeBinderRecords,
                                                       [](const Xdmr2BinderRecord&) {});
}

void JobStateDetails(const uint8_t* bytes, size_t size) {
    uint8_t b[256];
    uint8_t f[256];
    // The counters start at 0 because the reader may stop before it reaches them, and the check
    // below is made whatever it read.
    uint32_t c = 0;
    uint16_t d = 0;
    uint16_t flags = 0;
    uint8_t g = 0;
    // Three of the outputs are null, so the reader is also tried with outputs that the caller does
    // not want.
    const Xdmr2JobStateDetails outs{nullptr, b, &c, &d, nullptr, f, &flags, &g, nullptr};
    platform::ByteReader reader(bytes, size);
    xdmr2ReadJobStateDetails(reader, outs);
    // Only the bits 2 and 4 may be set in flags, which leaves the values 0, 2, 4 and 6.
    Check(c < 128 && d <= 255 && (flags & ~6u) == 0);
}

// The calibration rows: the first byte is the object count, its low bit whether rows are added; 0 or 9
// (or -108), and every halftone handle at most 255 bytes.
void CalibrationRows(const uint8_t* bytes, size_t size) {
    if (size == 0) {
        return;
    }
    // The block starts cleared, with the bytes before the rows and room for one row. A failed
    // allocation breaks no decoder rule, so the input is then just dropped.
    Handle list = HandleNewClear(kXdmr2CalibrationRowsAt + sizeof(Xdmr2CalibrationRow));
    if (!list) {
        return;
    }
    // The count is the first byte without its low bit: a first byte of 7 gives 3 objects, and its
    // low bit asks for the second pass further down.
    const int32_t result =
        xdmr2DecodeCalibrationObjects(bytes + 1, static_cast<uint32_t>(size - 1), bytes[0] >> 1, list, true);
    Check(result == 0 || result == 9 || result == -108);
    // The rows are looked at after a refusal too, so those that were added before the decoder gave
    // up must also be well formed. A halftone without data has a null handle.
    for (uint16_t i = 0; i < xdmr2CalibrationRowCount(list); ++i) {
        const Xdmr2CalibrationRow row = xdmr2LoadCalibrationRow(list, i);
        for (Handle data : row.halftones) {
            Check(!data || HandleGetSize(data) <= 255);
        }
    }
    // The second pass gives the same answer with false as its last argument to a list that the
    // first pass may have filled. Its result is not looked at; what counts is that it stays in
    // bounds and that the list can still be disposed of.
    if ((bytes[0] & 1) != 0) {
        xdmr2DecodeCalibrationObjects(bytes + 1, static_cast<uint32_t>(size - 1), bytes[0] >> 1, list, false);
    }
    // Done on both results, since the list was made here and not by the decoder.
    xdmr2DisposeCalibrationBlock(list);
}

// The table decoders: a short or lying answer leaves the rows as they were; counts stay within their
// room; applied entries land only on rows of their own number or handle.
void TrayLists(const uint8_t* bytes, size_t size) {
    constexpr uint32_t kRoom = 4;
    Xdmr2TrayRow rows[kRoom];
    // Fills the rows with 0x5A, so that trayNumber shows whether a refused answer wrote to them.
    std::memset(rows, 0x5A, sizeof(rows));
    uint32_t count = 99;
    // Null rows and a room of 0 ask for the count alone. That count is not limited by kRoom, only
    // by the 255 that one byte can hold.
    int32_t result = xdmr2DecodeTrayList(bytes, size, nullptr, 0, &count);
    Check(result == 0 || result == 9);
    Check(result == 0 ? count <= 255 : count == 99);
    result = xdmr2DecodeTrayList(bytes, size, rows, kRoom, &count);
    Check(result == 0 || result == 9);
    if (result != 0) {
        Check(rows[0].trayNumber == 0x5A);
    } else {
        // A count of 0 is tested before rowSize, because the first row then still holds the fill
        // pattern.
        Check(count <= kRoom && (count == 0 || rows[0].rowSize == sizeof(Xdmr2TrayRow)));
        for (uint32_t i = 0; i < count; ++i) {
            Check(rows[i].trayName[0] <= kXdmr2ShortName);
        }
    }
    // The apply functions need rows that already have numbers, so the decoded rows are replaced by
    // defaults numbered 1 to 4, whatever the list decoder left.
    for (uint32_t i = 0; i < kRoom; ++i) {
        xdmr2DefaultTrayRow(&rows[i]);
        rows[i].trayNumber = static_cast<uint8_t>(i + 1);
    }
    // Each function works on the rows as the one before left them, so they are also tried one upon
    // the other.
    for (auto apply : {xdmr2ApplyTrayMedia, xdmr2ApplyTrayMediumCodes, xdmr2ApplyTrayLibraries}) {
        result = apply(bytes, size, rows, kRoom);
        Check(result == 0 || result == 9);
    }
    for (uint32_t i = 0; i < kRoom; ++i) {
        // The tray number is what entries are matched by, so applying an answer must not change
        // it.
        Check(rows[i].trayNumber == i + 1 && rows[i].brandName[0] <= kXdmr2LongName);
    }
    // A length byte, the longest name and one guard byte.
    uint8_t name[kXdmr2LongName + 2];
    std::memset(name, 0xEE, sizeof(name));
    result = xdmr2DecodeMediumName(bytes, size, name);
    Check(result == 0 || result == 9);
    Check(result == 0 ? name[kXdmr2LongName + 1] == 0xEE : name[0] == 0xEE);
}

void BinLists(const uint8_t* bytes, size_t size) {
    constexpr uint32_t kRoom = 4;
    Xdmr2BinRow rows[kRoom];
    std::memset(rows, 0x5A, sizeof(rows));
    uint32_t count = 99;
    const int32_t result = xdmr2DecodeBinList(bytes, size, rows, kRoom, &count);
    Check(result == 0 || result == 9);
    Check(result == 0 ? count <= kRoom : count == 99 && rows[0].binNumber == 0x5A);
    // Numbers the rows 0 to 3, from 0 where the trays start at 1, so that small bin numbers in the
    // answer find a row.
    for (uint32_t i = 0; i < kRoom; ++i) {
        rows[i].binNumber = static_cast<uint8_t>(i);
    }
    Check(xdmr2ApplyBinLingers(bytes, size, rows, kRoom) <= 9);
    Check(rows[3].binNumber == 3);
}

void Finishers(const uint8_t* bytes, size_t size) {
    Xdmr2FinisherEntry entries[3];
    uint32_t count = 99;
    int32_t result = xdmr2DecodeFinisherList(bytes, size, entries, 3, &count);
    Check(result == 0 || result == 9);
    Check(result == 0 ? count <= 3 : count == 99);
    // Only the first field is marked. 0xEE is 238 and above 127, so a success that leaves
    // functions unset fails.
    Xdmr2FinisherFunctions functions = {0xEE, 0, 0, 0, 0, 0, 0};
    result = xdmr2DecodeFinisherFunctions(bytes, size, 255, &functions);
    Check(result == 0 || result == 9);
    Check(result == 0 ? functions.functions <= 127 && functions.punching <= 63 : functions.functions == 0xEE);
    uint8_t punch = 7;
    uint8_t bins = 0;
    uint8_t inserter = 0x55;
    uint8_t hasInserter = 0x55;
    result = xdmr2DecodeFinisherUnits(bytes, size, &punch, &bins, &inserter, &hasInserter);
    Check(result == 0 || result == 9);
    // The outputs have different markers: punch must still be 7 and hasInserter 0x55 after a
    // refusal. On success bins is 0 or 2, never 1.
    Check(result == 0 ? hasInserter <= 1 && (bins == 0 || bins == 2) : hasInserter == 0x55 && punch == 7);
    uint32_t mask = 0xEE;
    result = xdmr2DecodeFinishingMask(bytes, size, &mask);
    Check(result == 0 || result == 9);
    // Bits 0 to 3 and bit 5 are allowed, nothing else. The marker 0xEE has bits 6 and 7 set, so a
    // success that does not set the mask fails.
    Check(result == 0 ? (mask & ~0x2Fu) == 0 : mask == 0xEE);
}

void ObjectAnswers(const uint8_t* bytes, size_t size) {
    // The entries are cleared and get the handles 1 and 2, as an answer lands only on an entry
    // whose handle it names. The handles are checked again afterwards because later answers are
    // matched by them.
    Xdmr2FileBoxEntry boxes[2] = {};
    boxes[0].handle = 1;
    boxes[1].handle = 2;
    Check(xdmr2ApplyFileBoxAnswer(bytes, size, boxes, 2) <= 9);
    Check(boxes[0].handle == 1 && boxes[1].name[0] <= kXdmr2ShortName);
    Xdmr2FileEntry files[2] = {};
    files[0].handle = 1;
    files[1].handle = 2;
    Check(xdmr2ApplyFileAnswer(bytes, size, files, 2) <= 9);
    uint32_t binders[2] = {0xEE, 0xEE};
    const int32_t read = xdmr2ReadFirstBinders(bytes, size, files, 2, binders);
    Check(read == 0 || (read == 9 && binders[0] == 0xEE));
    // The read before this may have replaced the binder handles with bytes of the input, so they
    // are set to known values again before the next answer is matched.
    binders[0] = 1;
    binders[1] = 2;
    Check(xdmr2ApplyBinderAnswer(bytes, size, files, binders, 2) <= 9);
    Check(files[1].handle == 2 && files[0].owner[0] <= kXdmr2ShortName);
    Xdmr2FormEntry forms[2] = {};
    forms[0].handle = 1;
    Check(xdmr2ApplyFormAnswer(bytes, size, forms, 2) <= 9);
    Check(forms[0].handle == 1 && forms[0].name[0] <= kXdmr2ShortName);
}

// The event items: the input is a run of items {u16 kind, u8 length, payload}, made into a packet of the
// whole items it holds (the wrapper hands the sink no item that ends outside its packet), in a block of
// exactly its size. Every reader on every item number gives 0 or -50 and keeps its rules.
void EventItems(const uint8_t* bytes, size_t size) {
    std::vector<uint8_t> items;
    size_t count = 0;
    // The first test makes sure the length byte exists before the second reads it. In 10 bytes
    // with a first length of 4, the first item takes 7; the next header fits at 7, but with a
    // length of 1 it would end at 11, so the loop stops with one item. The limit of 255 keeps the
    // count within the packet's one-byte field.
    for (size_t at = 0; at + 3 <= size && at + 3 + bytes[at + 2] <= size && count < 255; ++count) {
        const size_t whole = 3u + bytes[at + 2];
        items.insert(items.end(), bytes + at, bytes + at + whole);
        at += whole;
    }
    const size_t packetSize = kEventPacketItemsOffset + items.size();
    const std::unique_ptr<uint8_t[]> block(new uint8_t[packetSize]);
    // Only the part before the items is cleared, since new leaves the block uninitialised and the
    // copy below fills the rest. The count must be stored after this, or it would be wiped.
    std::memset(block.get(), 0, kEventPacketItemsOffset);
    block[kEventPacketCountOffset] = static_cast<uint8_t>(count);
    // An empty vector may give a null data pointer, which memcpy must not be given even for 0
    // bytes.
    if (!items.empty()) {
        std::memcpy(block.get() + kEventPacketItemsOffset, items.data(), items.size());
    }
    const auto* packet = reinterpret_cast<const EventPacket*>(block.get());
    // The readers return an unsigned 16-bit result, so -50 arrives as 65486 and has to be compared
    // in that form.
    constexpr uint16_t kBad = static_cast<uint16_t>(-50);
    uint16_t itemCount = 0;
    Check(xdmr2ReadEventInfo(packet, nullptr, &itemCount) == 0 && itemCount == count);
    // Item numbers start at 1, and the loop goes one past the last: with 2 items, number 3 is
    // tried and must be refused. With at most 255 items the 16-bit counter can't wrap.
    for (uint16_t n = 1; n <= itemCount + 1; ++n) {
        uint16_t kind = 0;
        const uint16_t framed = xdmr2ReadItemKind(packet, n, &kind);
        Check(framed == 0 || (framed == kBad && n > itemCount && kind == 0));
        Xdmr2JobProgressItem progress;
        Xdmr2JobEventItem event;
        Xdmr2JobNoticeItem notice;
        Xdmr2LogEventItem log;
        Xdmr2PrinterStateItem printer;
        Xdmr2JobStateItem job;
        const uint16_t results[] = {
            xdmr2ReadJobProgressItem(packet, n, &progress), xdmr2ReadJobEventItem(packet, n, &event),
            xdmr2ReadJobNoticeItem(packet, n, &notice),     xdmr2ReadLogEventItem(packet, n, &log),
            xdmr2ReadPrinterStateItem(packet, n, &printer), xdmr2ReadJobStateItem(packet, n, &job)};
        // The rows are in the order of results, and the checks below use the indexes 4 and 5 for
        // the printer and job state readers, so a new reader belongs at the end of both lists. A
        // reader with a single kind has it twice; the last one takes two kinds.
        const uint16_t kinds[][2] = {{18, 18}, {24, 24}, {58, 58}, {94, 94}, {153, 153}, {154, 155}};
        for (size_t r = 0; r < std::size(results); ++r) {
            Check(results[r] == 0 || results[r] == kBad);
            // Only an item of the reader's kind reads.
            Check(results[r] == kBad || (framed == 0 && (kind == kinds[r][0] || kind == kinds[r][1])));
        }
        // This is checked for refused items as well, and the structures start uninitialised, so
        // these readers must set their outputs even when they refuse: online 1 and state 0 for the
        // printer, reason 21 for the job.
        Check(printer.online <= 1 && printer.detailCode < kXdmr2DetailCodeLimit);
        Check(results[4] == 0 || (printer.online == 1 && printer.state == 0));
        Check(job.clientNumber[0] <= 16 && (results[5] == 0 || job.reason == 21));
    }
}

struct Decoder {
    // Receives the answer without the byte that picked the decoder. Broken rules end the run, so
    // there is nothing to return.
    void (*run)(const uint8_t*, size_t);
};

// The head-cleaning colours: the name within its 32 and the codes within the room, nothing written on 9.
void HeadCleaning(const uint8_t* bytes, size_t size) {
    Xdmr2HeadCleaningInfo info{};
    info.kind = 0x77;
    // Eight codes are offered as room; the ninth byte is the guard and must survive on both
    // results.
    uint8_t codes[9];
    codes[8] = 0xEE;
    const int32_t result = xdmr2DecodeHeadCleaningInfo(bytes, size, &info, codes, 8);
    Check(result == 0 || result == 9);
    if (result == 0) {
        Check(info.name[0] <= 32 && info.codeCount <= 8 && info.kind <= 0xFF);
    } else {
        Check(info.kind == 0x77);
    }
    Check(codes[8] == 0xEE);
}

// The position of a row is part of the meaning of saved inputs: with 30 rows a first byte of 35
// picks index 5, ColourAnswer. A row added at the end keeps first bytes below 30 on their decoder
// but moves higher ones, while a row put in between moves more of them.
constexpr Decoder kDecoders[] = {
    {ComponentModel},
    {PrinterState},
    {FlagPair<xdmr2DecodePlexSupport>},
    {FlagPair<xdmr2DecodeBindingPrintSupport>},
    {ByteValue},
    {ColourAnswer},
    {AdjustmentAnswer},
    {TankAnswer},
    {WordAnswer},
    {FontPage},
    {CalibrationInfo},
    {OptionUnits},
    {Languages},
    {Components},
    {SmallValues},
    {Texts},
    {MarkerLingers},
    {JobLogRecords},
    {ServiceLogRecords},
    {HeadCleaning},
    {JobRecords},
    {DocumentRecords},
    {BinderRecords},
    {JobStateDetails},
    {CalibrationRows},
    {TrayLists},
    {BinLists},
    {Finishers},
    {ObjectAnswers},
    {EventItems},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without a first byte there is no decoder to pick, and size - 1 would wrap round.
    if (size == 0) {
        return 0;
    }
    const Decoder& decoder = kDecoders[data[0] % std::size(kDecoders)];
    const size_t length = size - 1;
    // Counted before the answer's block is made and compared after the inner scope has released
    // it, so that the block itself can't upset the comparison and a leak shows on the very input
    // that caused it.
    const int64_t blocks = platform::HeapLiveBlocks();
    {
        // The answer alone in a block of its own size; an empty answer still has a block to point at.
        const std::unique_ptr<uint8_t[]> answer(new uint8_t[length == 0 ? 1 : length]);
        if (length != 0) {
            std::memcpy(answer.get(), data + 1, length);
        }
        decoder.run(answer.get(), length);
    }
    Check(platform::HeapLiveBlocks() == blocks);
    return 0;
}
