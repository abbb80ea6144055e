// The version-1 configuration, consumable and identity handlers: which keys the request holds, one
// device query through the getters, and the answers written in the keys' order, the first failing
// write ending the handler (except where a handler says its writes are not looked at).
#include "plugin_v1/Xdmr1ConfigKeys.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <span>

#include "platform/heap.h"
#include "plist/MemHandle.h"
#include "plugin_common/Fold.h"
#include "plugin_common/TicketKeys.h"
#include "plugin_v1/Xdmr1ConfigDecoders.h"
#include "plugin_v1/Xdmr1DeviceGetters.h"
#include "plugin_v1/Xdmr1GetInfo.h"
#include "plugin_v1/Xdmr1ModelRules.h"
#include "plugin_v1/Xdmr1NumberedItems.h"
#include "plugin_v1/Xdmr1Requests.h"
#include "plugin_v1/Xdmr1Session.h"
#include "plugin_v1/Xdmr1StatusDecoders.h"
#include "plugin_v1/Xdmr1TraysBins.h"

namespace {

using plugin::KeyType;

// Allocation failure inside a handler. AdjustmentHandler, ListDeviceAttribute and the fax-line
// handler return it as it stands, without passing it through FoldResult themselves.
constexpr intptr_t kNoMemory = plugin::kNoAnswerString;  // 15851: a block or handle of the handler's own
constexpr uint8_t kRuleExtendedFonts = 7;
constexpr uint8_t kRuleFaxBoard = 13;
constexpr uint32_t kListBytes = 512;
constexpr uint16_t kValueTypeTexts = 25;
constexpr uint16_t kValueTypeData = 24;
// Values the first adjustment query has room for. A method that reports more is asked a second
// time with a block of the size it reported.
constexpr uint32_t kAdjustmentRoom = 32;
constexpr size_t kWordBytes = sizeof(uint32_t);
// The same 9 that the decoders give for an answer that is too short or belongs to another
// attribute. The fax-line handler accepts it for a line's id and puts kSharedLineId in its place.
constexpr uint8_t kUnknownAttribute = 9;
constexpr uint8_t kSharedLineId = 2;
constexpr uint8_t kSharedLineType = 2;

// One key a request may hold and the type it is probed with. Position in a table of these matters:
// handlers pair entry i with asked[i] and with value i, so a reordered table would put values
// under the wrong names.
struct Key {
    const char* name;
    KeyType type;
};

// Notes which of the keys the request holds. A key whose probe fails counts as absent, except the last,
// whose failure other than absence is returned (the handler ends with it, folded).
template <size_t N>
intptr_t NoteKeys(ObjHeader* request, const Key (&keys)[N], bool (&present)[N]) {
    // With three keys, failures at index 0 and 1 only leave those keys unmarked, while a failure
    // at index 2 is returned at once. Absence of the last key is an ordinary outcome: present[2]
    // becomes false and 0 is returned.
    for (size_t i = 0; i < N; ++i) {
        const intptr_t probe = plugin::ProbeKey(request, keys[i].name, keys[i].type);
        if (i + 1 == N && probe != 0 && probe != plugin::kKeyAbsent) {
            return probe;
        }
        present[i] = probe == 0;
    }
    return 0;
}

// Lets a handler finish before it queries the device when no key of its group was asked. The
// callers test it after NoteKeys gave 0, so they then return the folded 0.
template <size_t N>
bool AnyKey(const bool (&present)[N]) {
    for (bool one : present) {
        if (one) {
            return true;
        }
    }
    return false;
}

// The answers of one handler in order: each asked key is written while every write before it
// succeeded; result() is the first failure, or 0.
class Writes {
public:
    // The answer object is borrowed: there is no destructor, and the caller keeps it alive while
    // writing.
    explicit Writes(ObjHeader* answer) : answer_(answer) {}
    void SInt32(bool asked, const char* key, int32_t value) {
        // The lambda captures by reference, which is sound because Run calls it before returning
        // and never stores it.
        Run(asked, [&] { return plugin::WriteSInt32(answer_, key, value); });
    }
    void TriState(bool asked, const char* key, uint8_t value) {
        Run(asked, [&] { return plugin::WriteTriStateByte(answer_, key, value); });
    }
    void Text(bool asked, const char* key, const uint8_t* pascal, plugin::EmptyText empty) {
        Run(asked, [&] { return plugin::WritePascalText(answer_, key, pascal, empty); });
    }
    void SInt32s(bool asked, const char* key, const uint32_t* values, uint32_t count) {
        Run(asked, [&] {
            // An empty list is passed as a null pointer with count 0. The cast only reinterprets
            // the sign: int32_t and uint32_t are the signed and unsigned forms of one type, so
            // reading through it is allowed.
            return plugin::WriteSInt32Array(answer_, key, count ? reinterpret_cast<const int32_t*>(values) : nullptr,
                                            count);
        });
    }
    intptr_t result() const { return result_; }

private:
    template <class Write>
    void Run(bool asked, Write&& write) {
        // A key that was not asked leaves result_ alone. After the first failure no later write is
        // tried, so the answers already written stay and the error returned is the one that
        // stopped the sequence.
        if (asked && result_ == 0) {
            result_ = write();
        }
    }
    ObjHeader* answer_;
    intptr_t result_ = 0;
};

// A handle of the handler's own, disposed with the value.
class OwnHandle {
public:
    // The allocation can fail, and the constructor has no way to report it, so users test get()
    // before handing the handle on. A size of 0 is used too, for a listing that starts from an
    // empty handle.
    explicit OwnHandle(uint32_t size) : handle_(HandleNewClear(size)) {}
    ~OwnHandle() {
        if (handle_) {
            HandleDispose(handle_);
        }
    }
    // Copying is ruled out because two owners would dispose the same handle twice.
    OwnHandle(const OwnHandle&) = delete;
    OwnHandle& operator=(const OwnHandle&) = delete;
    Handle get() const { return handle_; }
    // Follows the handle to its block at each call, so it gives the current address even if the
    // block moved when the handle was resized. Fetch it after the listing has filled the handle,
    // not before.
    const uint8_t* bytes() const { return handle_ ? *handle_ : nullptr; }

private:
    Handle handle_;
};

// A block of u32 values of the handler's own, freed with the value.
class Words {
public:
    // A count of 0 still allocates one word, so a null get() means a failed allocation and not an
    // empty list. The count is widened to size_t before it is multiplied by the word size.
    explicit Words(uint32_t count)
        : words_(static_cast<uint32_t*>(platform::HeapAllocZeroed(size_t{count == 0 ? 1 : count} * kWordBytes))) {}
    ~Words() { platform::HeapFree(words_); }
    Words(const Words&) = delete;
    Words& operator=(const Words&) = delete;
    uint32_t* get() const { return words_; }

private:
    uint32_t* words_;
};

// ---- Option units

constexpr Key kOptionKeys[] = {
    {"Quellan.HDExist", KeyType::kTriState},           {"Quellan.HDTotalSize", KeyType::kSInt32},
    {"Quellan.HDAvailableSize", KeyType::kSInt32},     {"Quellan.HDLocation", KeyType::kSInt32},
    {"Quellan.MemoryExist", KeyType::kTriState},       {"Quellan.MemorySize", KeyType::kSInt32},
    {"Quellan.IntMRAMSize", KeyType::kSInt32},         {"Quellan.ExpMRAMSize", KeyType::kSInt32},
    {"Quellan.IntGRAMSize", KeyType::kSInt32},         {"Quellan.ExpGRAMSize", KeyType::kSInt32},
    {"Quellan.RecieveBufferSize", KeyType::kSInt32},   {"Quellan.SpoolRAMSize", KeyType::kSInt32},
    {"Quellan.RIPOnceEnable", KeyType::kTriState},     {"Quellan.FormMemoryEnable", KeyType::kTriState},
    {"Quellan.FontExist", KeyType::kTriState},         {"Quellan.FontName", KeyType::kText},
    {"Quellan.CardUnitExist", KeyType::kTriState},     {"Quellan.CardUnitName", KeyType::kText},
};
// 18. It sizes both the handler's asked array and the parameter of WriteOptions, so the compiler
// rejects an array of another length.
constexpr size_t kOptionKeyCount = sizeof(kOptionKeys) / sizeof(kOptionKeys[0]);

// The 18 option answers in the keys' order: presence bytes, sizes and the two names.
struct OptionAnswers {
    // The defaults are real answers: a reader that does not fill a field leaves it 0 or null, and
    // an asked key is then still written from that default.
    uint8_t hardDisk = 0;
    uint32_t hardDiskSizes[3] = {};  // total, available, location
    uint8_t memory = 0;
    uint32_t memorySizes[5] = {};    // total, internal and expansion memory, the two graphics memories
    uint32_t bufferSizes[2] = {};    // receive buffer, spool memory
    uint8_t ripOnce = 0;
    uint8_t formMemory = 0;
    uint8_t font = 0;
    // Borrowed, like cardName: it points into the caller's Xdmr1OptionUnits, which must outlive
    // the write. Null stands for no name.
    const uint8_t* fontName = nullptr;
    uint8_t card = 0;
    const uint8_t* cardName = nullptr;
};

intptr_t WriteOptions(ObjHeader* answer, const bool (&asked)[kOptionKeyCount], const OptionAnswers& values) {
    static constexpr uint8_t kNoName[1] = {0};
    Writes writes(answer);
    // k walks kOptionKeys in step with the values: 0 disk present, 1 to 3 disk sizes, 4 memory
    // present, 5 to 9 memory sizes, 10 and 11 buffers, 12 and 13 the two enable flags, 14 and 15
    // font, 16 and 17 card. Adding a key means adding a write at the same place, or every later
    // value shifts to the wrong name.
    size_t k = 0;
    // The comma runs ++k after the whole write call, so asked[k] and the key name come from the
    // same entry. k moves on even when the key was not asked.
    writes.TriState(asked[k], kOptionKeys[k].name, values.hardDisk), ++k;
    for (uint32_t size : values.hardDiskSizes) {
        writes.SInt32(asked[k], kOptionKeys[k].name, static_cast<int32_t>(size)), ++k;
    }
    writes.TriState(asked[k], kOptionKeys[k].name, values.memory), ++k;
    for (uint32_t size : values.memorySizes) {
        writes.SInt32(asked[k], kOptionKeys[k].name, static_cast<int32_t>(size)), ++k;
    }
    for (uint32_t size : values.bufferSizes) {
        writes.SInt32(asked[k], kOptionKeys[k].name, static_cast<int32_t>(size)), ++k;
    }
    writes.TriState(asked[k], kOptionKeys[k].name, values.ripOnce), ++k;
    writes.TriState(asked[k], kOptionKeys[k].name, values.formMemory), ++k;
    writes.TriState(asked[k], kOptionKeys[k].name, values.font), ++k;
    // A null name becomes a Pascal string of length 0, so the text writer is handed a valid
    // pointer and the EmptyText choice decides how it is answered.
    const uint8_t* fontName = values.fontName ? values.fontName : kNoName;
    writes.Text(asked[k], kOptionKeys[k].name, fontName, plugin::EmptyText::kUnknown), ++k;
    writes.TriState(asked[k], kOptionKeys[k].name, values.card), ++k;
    const uint8_t* cardName = values.cardName ? values.cardName : kNoName;
    writes.Text(asked[k], kOptionKeys[k].name, cardName, plugin::EmptyText::kUnknown);
    return writes.result();
}

// The three numbered-item readers in their order; the first failure ends them.
intptr_t ReadOptionsByNumber(Xdmr1Session* session, OptionAnswers* values) {
    // Shorthands for the size arrays, whose order is that of the keys: the calls below must fill
    // total, available and location for the disk, then the five memory sizes.
    uint32_t* disk = values->hardDiskSizes;
    uint32_t* memory = values->memorySizes;
    intptr_t result = xdmr1ReadHardDiskByNumber(session, &values->hardDisk, &disk[0], &disk[1], &disk[2]);
    if (result == 0) {
        result = xdmr1ReadMemoryByNumber(session, &values->memory, &memory[0], &memory[1], &memory[2], &memory[3],
                                         &memory[4]);
    }
    // After a failure the later readers are not called and the values are only partly filled. The
    // handler tests the result before WriteOptions, so such a mix is not answered.
    if (result == 0) {
        result = xdmr1ReadNamedOptions(session, &values->bufferSizes[0], &values->bufferSizes[1], &values->ripOnce,
                                       &values->formMemory);
    }
    return result;
}

// ---- Marker levels and ranks

constexpr Key kLevelKeys[] = {
    {"Quellan.BlackMarkerLinger", KeyType::kSInt32},         {"Quellan.MattBlackMarkerLinger", KeyType::kSInt32},
    {"Quellan.CyanMarkerLinger", KeyType::kSInt32},          {"Quellan.MagentaMarkerLinger", KeyType::kSInt32},
    {"Quellan.YellowMarkerLinger", KeyType::kSInt32},        {"Quellan.LightCyanMarkerLinger", KeyType::kSInt32},
    {"Quellan.LightMagentaMarkerLinger", KeyType::kSInt32},  {"Quellan.Gray1LingerList", KeyType::kSInt32Array},
    {"Quellan.Gray2LingerList", KeyType::kSInt32Array},      {"Quellan.Gray3LingerList", KeyType::kSInt32Array},
    {"Quellan.Gray4LingerList", KeyType::kSInt32Array},      {"Quellan.Gray5LingerList", KeyType::kSInt32Array},
    {"Quellan.AllMarkerLingerList", KeyType::kSInt32Array},
};
// Present bits of the seven single levels in key order, which is not bit order: matt black stands
// second with 64. The array of levels in the marker handler must follow this same order.
constexpr uint16_t kLevelBits[] = {1, 64, 2, 4, 8, 16, 32};
// 7, which is also the index of the first gray list key in kLevelKeys.
constexpr size_t kSingleLevels = sizeof(kLevelBits) / sizeof(kLevelBits[0]);

// In the order of Xdmr1ColourValues::value, so that rank i, its bit and its key share one index.
constexpr Key kRankKeys[] = {
    {"Quellan.BlackRank", KeyType::kSInt32},     {"Quellan.CyanRank", KeyType::kSInt32},
    {"Quellan.MagentaRank", KeyType::kSInt32},   {"Quellan.YellowRank", KeyType::kSInt32},
    {"Quellan.LightCyanRank", KeyType::kSInt32}, {"Quellan.LightMagentaRank", KeyType::kSInt32},
};
// The same colour order as the ranks, but paired with kXdmr1CalibrationBits, where black is 8 and
// cyan is 1. Using the rank bits here would test the wrong colours.
constexpr Key kCalibrationKeys[] = {
    {"Quellan.BlackCalibration", KeyType::kSInt32},     {"Quellan.CyanCalibration", KeyType::kSInt32},
    {"Quellan.MagentaCalibration", KeyType::kSInt32},   {"Quellan.YellowCalibration", KeyType::kSInt32},
    {"Quellan.LightCyanCalibration", KeyType::kSInt32}, {"Quellan.LightMagentaCalibration", KeyType::kSInt32},
};

// ---- Fonts

// The font list's names under their bits, in the answer's order; the last two stand above the bit of
// 0x80, which names no font.
struct FontName {
    const char* name;
    uint32_t bit;
};
constexpr FontName kFontNames[] = {
    {"Mincho-Medium", 1},      {"OUBUN", 2},          {"Gothic-Medium", 4},
    {"RoundGothic-Light", 8},  {"Kaisho-Medium", 16}, {"Kyokasho-Medium", 32},
    {"Gyosho-Medium", 64},     {"Mincho-Ultra-Bold-YM", 0x100}, {"Gothic-Bold-YO", 0x200},
};
// 13, the fonts listed for a device that is not read by number, whether or not it has the font
// option.
constexpr uint32_t kBaseFonts = 1 | 4 | 8;
// 114, added to the base fonts when the font option's name matches the model rule. Together they
// give 127, so the names at 0x100 and 0x200 can only come from the numbered read.
constexpr uint32_t kExtendedFonts = 2 | 16 | 32 | 64;
constexpr char kKeyFontList[] = "Quellan.PrinterFontListForKVRD";

// ---- Texts

struct TextKey {
    const char* name;
    uint16_t attribute;
};
// Exactly three entries, because TextHandler takes an array of three, and the last has a special
// role: it alone decides the handler's result.
constexpr TextKey kManagerTexts[] = {
    {"Quellan.ManagerName", 1017}, {"Quellan.ManagerTelephoneNumber", 1018}, {"Quellan.ManagerComments", 1019}};
constexpr TextKey kDeviceTexts[] = {
    {"Quellan.DeviceName", 1035}, {"Quellan.DeviceMaker", 1073}, {"Quellan.DeviceLocations", 1039}};

// The three texts of class 101: the first two best effort, the third's read or write the result.
intptr_t TextHandler(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer, const TextKey (&texts)[3]) {
    // Rebuilt as Key entries, all of text type, so that NoteKeys can probe them.
    const Key keys[3] = {
        {texts[0].name, KeyType::kText}, {texts[1].name, KeyType::kText}, {texts[2].name, KeyType::kText}};
    bool present[3] = {};
    const intptr_t noted = NoteKeys(request, keys, present);
    if (noted != 0 || !AnyKey(present)) {
        return plugin::FoldResult(noted);
    }
    intptr_t result = 0;
    for (size_t i = 0; i < 3; ++i) {
        // When the third key is not asked, result stays 0, and the handler succeeds even if the
        // reads of the first two failed.
        if (!present[i]) {
            continue;
        }
        // Fresh for each key, so a text read for one key cannot show up under the next. The code
        // is required by the getter and not used afterwards.
        uint16_t code = 0;
        uint8_t text[kXdmr1OptionNameMax + 1] = {};
        intptr_t read = xdmr1GetStringAttribute(session, kXdmr1ClassDevice, texts[i].attribute, &code, text);
        // A failed read skips the write, leaving that key without an answer, and the loop still
        // goes on to the next key.
        if (read == 0) {
            read = plugin::WritePascalText(answer, texts[i].name, text, plugin::EmptyText::kAsIs);
        }
        if (i == 2) {
            result = read;
        }
    }
    return plugin::FoldResult(result);
}

// ---- Adjustments

using WordListGetter = int32_t (*)(Xdmr1Session*, uint32_t*, uint32_t*);

// An SInt32 list key of a method that says how many values it has: room for 32 first, then for as
// many as it reported. Nothing is answered when the second query fails or reports more than it had
// room for.
intptr_t AdjustmentHandler(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer, const char* key,
                           WordListGetter get) {
    // Absence takes the same way out as a real failure, so FoldResult decides what the caller
    // sees, and the device is not queried.
    const intptr_t probe = plugin::ProbeKey(request, key, KeyType::kSInt32Array);
    if (probe != 0) {
        return plugin::FoldResult(probe);
    }
    Words first(kAdjustmentRoom);
    if (!first.get()) {
        return kNoMemory;
    }
    // In and out: the room offered on the way in, the number of values the device has on the way
    // out.
    uint32_t count = kAdjustmentRoom;
    intptr_t result = get(session, &count, first.get());
    if (result != 0) {
        return plugin::FoldResult(result);
    }
    // The count fits the room, so the first block holds the whole list. With 20 values this ends
    // here after one query; with 40 the code goes on to a second block.
    if (count <= kAdjustmentRoom) {
        return plugin::FoldResult(
            plugin::WriteSInt32Array(answer, key, reinterpret_cast<const int32_t*>(first.get()), count));
    }
    // Kept apart from count because the second query overwrites count, and the check after it
    // needs to know how much was really allocated. The first block is no substitute, since the
    // list decoder writes no values at all when the capacity is too small.
    const uint32_t room = count;
    Words second(room);
    if (!second.get()) {
        return kNoMemory;
    }
    count = room;
    result = get(session, &count, second.get());
    // If the list grew between the queries, say from 40 to 45, the second block does not hold it.
    // result is then 0, so the handler ends without an error and without an answer.
    if (result != 0 || count > room) {
        return plugin::FoldResult(result);
    }
    return plugin::FoldResult(
        plugin::WriteSInt32Array(answer, key, reinterpret_cast<const int32_t*>(second.get()), count));
}

// ---- Print strings and the media-editor data

struct ListedKey {
    const char* name;
    uint16_t attribute;
};
constexpr ListedKey kPrintStrings[] = {
    {"Quellan.StatusPrintStrings", 1}, {"Quellan.JobLogStrings", 5}, {"Quellan.ServicePrintStrings", 9}};
constexpr ListedKey kMediaEditor = {"Quellan.MediaEditorInfo", 6};

// The Pascal strings of a listing answered as a string array under the protocol's creator; a string that
// would pass the bytes listed leaves the key out.
intptr_t WriteListedTexts(ObjHeader* answer, const char* key, std::span<const uint8_t> bytes, uint32_t count) {
    // A dry run with an empty callback, so a damaged listing is found before anything is allocated
    // or written. For two strings in the six bytes 3,a,b,c,5,d the first fits; the second claims 5
    // bytes where 1 is left, the walk gives 9, and the key is left out with result 0.
    if (xdmr1ForEachListedText(bytes, count, [](const uint8_t*) {}) != 0) {
        return 0;
    }
    // At least one slot, so that null from the allocation means failure even for an empty listing.
    const size_t slots = count == 0 ? 1 : count;
    auto* texts = static_cast<const uint8_t**>(platform::HeapAllocZeroed(slots * sizeof(const uint8_t*)));
    if (!texts) {
        return kNoMemory;
    }
    uint32_t taken = 0;
    // The result needs no test: the dry run passed over the same bytes and count, so taken ends
    // equal to count and stays within the slots. The pointers lead into the listing itself, so its
    // handle must live until the write is done.
    xdmr1ForEachListedText(bytes, count, [&](const uint8_t* text) { texts[taken++] = text; });
    const intptr_t result = plugin::WritePascalTextArray(answer, plugin::kProtocolCreator, key, texts, taken);
    // Frees only the array of pointers; the strings belong to the listing's handle.
    platform::HeapFree(texts);
    return result;
}

// One ListEx of the device object into a zero-filled handle of 512 bytes: the listing's folded result;
// the bytes, count and value type in the outs.
intptr_t ListDeviceAttribute(Xdmr1Session* session, uint16_t attribute, OwnHandle& handle, uint32_t* size,
                             uint32_t* count, uint16_t* valueType) {
    // Tested here for both callers, which construct the handle and pass it on unchecked.
    if (!handle.get()) {
        return kNoMemory;
    }
    *valueType = 0;
    // The result is already folded, so a caller can return it directly. The value type is cleared
    // beforehand, and callers compare it before they interpret the bytes.
    return plugin::FoldResult(xdmr1ListEx(session, kXdmr1ClassDevice, attribute, handle.get(), size, count, valueType));
}

// ---- Fax lines

constexpr char kKeyFaxLineTypes[] = "Quellan.FAXLineTypeList";
constexpr char kKeyFaxLineIds[] = "Quellan.FAXLineIdentifierList";

// A linear search over the first count values only. With count 0 it is false, which is what the
// first fax line meets.
bool Holds(const uint32_t* values, uint32_t count, uint32_t value) {
    for (uint32_t i = 0; i < count; ++i) {
        if (values[i] == value) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Fills one OptionAnswers from either of two sources and writes it in a single pass. The numbered
// readers set the disk, memory, buffer and enable fields; the option-unit answer sets disk and
// memory presence, one memory size, font and card. Fields the chosen source does not set are
// answered from their defaults.
intptr_t xdmr1GetInfoOptionUnits(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    bool asked[kOptionKeyCount] = {};
    const intptr_t noted = NoteKeys(request, kOptionKeys, asked);
    if (noted != 0 || !AnyKey(asked)) {
        return plugin::FoldResult(noted);
    }
    OptionAnswers values;
    // Declared outside the branch because values.fontName and values.cardName point into it until
    // WriteOptions is done.
    Xdmr1OptionUnits units;
    bool numbered = false;
    // The request selects the source, not the device, and this is settled before any option is
    // read.
    intptr_t result = xdmr1UseNumberedItems(request, kXdmr1FamilyOptionUnits, &numbered);
    if (result != 0) {
        return plugin::FoldResult(result);
    }
    if (numbered) {
        result = ReadOptionsByNumber(session, &values);
    } else {
        result = xdmr1GetOptionUnits(session, &units);
        // Copied before the result is tested; on failure the check below returns before these
        // values are written.
        values.hardDisk = units.hardDisk;
        values.memory = units.memoryPresent;
        values.memorySizes[0] = units.memorySize;
        values.font = units.fontPresent;
        values.fontName = units.fontName;
        values.card = units.cardPresent;
        values.cardName = units.cardName;
    }
    if (result != 0) {
        return plugin::FoldResult(result);
    }
    return plugin::FoldResult(WriteOptions(answer, asked, values));
}

intptr_t xdmr1GetInfoLocaleSupport(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    static constexpr char kKey[] = "Quellan.LocaleSupport";
    intptr_t result = plugin::ProbeKey(request, kKey, KeyType::kText);
    if (result == 0) {
        // A Pascal string of two characters: the length byte and two bytes of text.
        uint8_t locale[3] = {};
        result = xdmr1GetLocaleSupport(session, locale);
        if (result == 0) {
            result = plugin::WritePascalText(answer, kKey, locale, plugin::EmptyText::kAsIs);
        }
    }
    return plugin::FoldResult(result);
}

intptr_t xdmr1GetInfoMarkerLinger(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    bool asked[sizeof(kLevelKeys) / sizeof(kLevelKeys[0])] = {};
    const intptr_t noted = NoteKeys(request, kLevelKeys, asked);
    if (noted != 0 || !AnyKey(asked)) {
        return plugin::FoldResult(noted);
    }
    // About 7 KB on the stack: five gray lists of 255 words and the 510-word list of all markers.
    Xdmr1MarkerLevels levels;
    const intptr_t result = xdmr1GetMarkerLinger(session, &levels);
    if (result != 0) {
        return plugin::FoldResult(result);
    }
    // In the order of kLevelBits and of the first seven kLevelKeys.
    const uint8_t single[kSingleLevels] = {levels.black,  levels.mattBlack, levels.cyan,        levels.magenta,
                                           levels.yellow, levels.lightCyan, levels.lightMagenta};
    Writes writes(answer);
    for (size_t i = 0; i < kSingleLevels; ++i) {
        // The present bit tells a marker at level 0, which is written as 0, from a marker the
        // device did not report, whose key is left out.
        writes.SInt32(asked[i] && (levels.present & kLevelBits[i]), kLevelKeys[i].name, single[i]);
    }
    for (size_t g = 0; g < kXdmr1GrayLists; ++g) {
        // Gray list g has key 7 + g and bit 0x100 << g: gray 1 is key 7 with 0x100, gray 5 is key
        // 11 with 0x1000.
        const size_t k = kSingleLevels + g;
        writes.SInt32s(asked[k] && (levels.present & (0x100u << g)), kLevelKeys[k].name, levels.gray[g],
                       levels.grayCount[g]);
    }
    // 12, the last key. Its count is in values, not entries: three markers give allCount 6, as
    // colour and level alternate.
    const size_t all = kSingleLevels + kXdmr1GrayLists;
    writes.SInt32s(asked[all] && (levels.present & kXdmr1LevelAllMarkers), kLevelKeys[all].name, levels.all,
                   levels.allCount);
    return plugin::FoldResult(writes.result());
}

intptr_t xdmr1GetInfoWasteInkLinger(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    static constexpr char kKey[] = "Quellan.WasteInkLinger";
    intptr_t result = plugin::ProbeKey(request, kKey, KeyType::kSInt32);
    if (result == 0) {
        uint8_t level = 0;
        uint16_t present = 0;
        result = xdmr1GetWasteInkLinger(session, &level, &present);
        // An answer without a waste-ink entry is no failure: the key is left out and the result
        // stays 0.
        if (result == 0 && (present & kXdmr1LevelWasteInk)) {
            result = plugin::WriteSInt32(answer, kKey, level);
        }
    }
    return plugin::FoldResult(result);
}

intptr_t xdmr1GetInfoMarkerRanks(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    bool asked[6] = {};
    const intptr_t noted = NoteKeys(request, kRankKeys, asked);
    if (noted != 0 || !AnyKey(asked)) {
        return plugin::FoldResult(noted);
    }
    Xdmr1ColourValues ranks;
    const intptr_t result = xdmr1GetMarkerRanks(session, &ranks);
    if (result != 0) {
        return plugin::FoldResult(result);
    }
    Writes writes(answer);
    for (size_t i = 0; i < 6; ++i) {
        // Index i means the same colour in the keys, the bits and the values. A colour the device
        // did not give is skipped instead of being answered as 0.
        writes.SInt32(asked[i] && (ranks.present & kXdmr1RankBits[i]), kRankKeys[i].name, ranks.value[i]);
    }
    return plugin::FoldResult(writes.result());
}

intptr_t xdmr1GetInfoFontList(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    intptr_t result = plugin::ProbeKey(request, kKeyFontList, KeyType::kArray);
    if (result != 0) {
        return plugin::FoldResult(result);
    }
    uint32_t bits = 0;
    bool numbered = false;
    result = xdmr1UseNumberedItems(request, kXdmr1FamilyFontList, &numbered);
    if (result != 0) {
        return plugin::FoldResult(result);
    }
    if (numbered) {
        result = xdmr1ReadFontsByNumber(session, &bits);
    } else {
        Xdmr1OptionUnits units;
        result = xdmr1GetOptionUnits(session, &units);
        // The option units only tell whether to extend the list; the base fonts are assumed
        // without asking the device. bits is set even when the query failed, but the check below
        // returns before it is used.
        bits = kBaseFonts;
        // The name compared here has had its "KVRD:" prefix taken off by the decoder, so the rule
        // must match the bare name.
        if (units.fontPresent && xdmr1ModelRuleMatches(kRuleExtendedFonts, units.fontName)) {
            bits |= kExtendedFonts;
        }
    }
    if (result != 0) {
        return plugin::FoldResult(result);
    }
    // As many slots as the table has fonts, and each font is added at most once, so count cannot
    // pass the end.
    const char* names[sizeof(kFontNames) / sizeof(kFontNames[0])] = {};
    uint32_t count = 0;
    for (const FontName& font : kFontNames) {
        // The table's order decides the answer's order. With the base bits 13 the names are
        // Mincho-Medium, Gothic-Medium and RoundGothic-Light.
        if (bits & font.bit) {
            names[count++] = font.name;
        }
    }
    return plugin::FoldResult(plugin::WriteTextArray(answer, nullptr, kKeyFontList, names, count));
}

intptr_t xdmr1GetInfoManagerTexts(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    return TextHandler(session, request, answer, kManagerTexts);
}

intptr_t xdmr1GetInfoDeviceTexts(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    return TextHandler(session, request, answer, kDeviceTexts);
}

intptr_t xdmr1GetInfoCalibration(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    // Here asked only decides whether the device is queried at all; unlike in the rank handler, it
    // does not filter the writes.
    bool asked[6] = {};
    const intptr_t noted = NoteKeys(request, kCalibrationKeys, asked);
    if (noted != 0 || !AnyKey(asked)) {
        return plugin::FoldResult(noted);
    }
    Xdmr1ColourValues values;
    const intptr_t result = xdmr1GetCalibrationValues(session, &values);
    if (result == 0) {
        // Every value the device gave, asked or not; the writes' results are not looked at.
        for (size_t i = 0; i < 6; ++i) {
            // The bit is taken by index, as for the ranks, but from the calibration order: at i =
            // 0 black is tested with 8, at i = 3 yellow with 4.
            if (values.present & kXdmr1CalibrationBits[i]) {
                plugin::WriteSInt32(answer, kCalibrationKeys[i].name, values.value[i]);
            }
        }
    }
    // The result of the device query alone.
    return plugin::FoldResult(result);
}

intptr_t xdmr1GetInfoPrintAdjustment(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    return AdjustmentHandler(session, request, answer, "Quellan.PrintAdjustment", xdmr1GetPrintAdjustment);
}

intptr_t xdmr1GetInfoDetailMedia(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    return AdjustmentHandler(session, request, answer, "Quellan.ZKEDetailMedia", xdmr1GetDetailMedia);
}

intptr_t xdmr1GetInfoPaperAmount(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    static constexpr char kKey[] = "Quellan.PaperAmount";
    intptr_t result = plugin::ProbeKey(request, kKey, KeyType::kSInt32Array);
    if (result == 0) {
        uint32_t a = 0;
        uint16_t b = 0;
        uint16_t c = 0;
        uint8_t d = 0;
        result = xdmr1GetPaperAmount(session, &a, &b, &c, &d);
        if (result == 0) {
            // The first value is a, the second joins b as the high half and c as the low half, the
            // third is d. With b = 2 and c = 5 the second is 131077. b is widened to uint32_t
            // first because it would otherwise be promoted to int, where shifting a value of
            // 0x8000 or more runs into the sign bit.
            const int32_t values[3] = {static_cast<int32_t>(a), static_cast<int32_t>(uint32_t{b} << 16 | c), d};
            result = plugin::WriteSInt32Array(answer, kKey, values, 3);
        }
    }
    return plugin::FoldResult(result);
}

intptr_t xdmr1GetInfoPrintStrings(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    for (const ListedKey& key : kPrintStrings) {
        const intptr_t probe = plugin::ProbeKey(request, key.name, KeyType::kArray);
        // Each key has its own probe and its own listing, so an absent one does not hold back the
        // others.
        if (probe == plugin::kKeyAbsent) {
            continue;
        }
        // Any other probe failure ends the handler. Answers already written for earlier keys stay
        // in place.
        if (probe != 0) {
            return plugin::FoldResult(probe);
        }
        // A new zero-filled handle for each key, so no bytes of one listing are left in the next.
        // It is disposed at the end of the pass, after the strings have been written from it.
        OwnHandle listed(kListBytes);
        uint32_t size = 0;
        uint32_t count = 0;
        uint16_t valueType = 0;
        intptr_t result = ListDeviceAttribute(session, key.attribute, listed, &size, &count, &valueType);
        // A listing of another value type is passed over without an error, because its bytes
        // cannot be read as Pascal strings.
        if (result == 0 && valueType == kValueTypeTexts) {
            result = plugin::FoldResult(WriteListedTexts(answer, key.name, {listed.bytes(), size}, count));
        }
        // Both sources of result are folded by now, or are the bare memory failure, so it is
        // returned as it is.
        if (result != 0) {
            return result;
        }
    }
    return 0;
}

intptr_t xdmr1GetInfoMediaEditor(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    intptr_t result = plugin::ProbeKey(request, kMediaEditor.name, KeyType::kData);
    if (result != 0) {
        return plugin::FoldResult(result);
    }
    OwnHandle listed(kListBytes);
    uint32_t size = 0;
    uint32_t count = 0;
    uint16_t valueType = 0;
    result = ListDeviceAttribute(session, kMediaEditor.attribute, listed, &size, &count, &valueType);
    // With another value type the key is left out and the result stays 0. Otherwise the size bytes
    // listed are written as raw data, and count plays no part.
    if (result == 0 && valueType == kValueTypeData) {
        result = plugin::WriteData(answer, plugin::kProtocolCreator, kMediaEditor.name, listed.bytes(), size);
    }
    return plugin::FoldResult(result);
}

intptr_t xdmr1GetInfoDeviceNumber(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    static constexpr char kKey[] = "Quellan.DeviceNumber";
    intptr_t result = plugin::ProbeKey(request, kKey, KeyType::kText);
    if (result == 0) {
        // Room for the length byte and the 255 characters the decoder cuts to.
        uint8_t number[kXdmr1OptionNameMax + 1] = {};
        result = xdmr1GetDeviceNumber(session, number);
        if (result == 0) {
            result = plugin::WritePascalText(answer, kKey, number, plugin::EmptyText::kAsIs);
        }
    }
    return plugin::FoldResult(result);
}

intptr_t xdmr1GetInfoFaxBoard(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    static constexpr char kKey[] = "Quellan.FaxBoardExist";
    intptr_t result = plugin::ProbeKey(request, kKey, KeyType::kTriState);
    if (result != 0) {
        return plugin::FoldResult(result);
    }
    uint8_t present = 0;
    // The model name selects the question: matching models are asked for the fax-board attribute,
    // where a value above 0 means present; the others are judged by a fax entry in their firmware
    // list.
    if (xdmr1ModelRuleMatches(kRuleFaxBoard, session->modelName)) {
        uint16_t value = 0;
        result = xdmr1GetFaxBoardValue(session, &value);
        present = value > 0 ? 1 : 0;
    } else {
        Xdmr1FirmVersion firm;
        result = xdmr1GetFirmVersion(session, &firm);
        present = firm.fax;
    }
    // present is worked out even when its query failed, so this test keeps a failed query from
    // being answered as no fax board.
    if (result == 0) {
        result = plugin::WriteTriStateByte(answer, kKey, present);
    }
    return plugin::FoldResult(result);
}

// Answers two parallel lists, entry i of both describing the same line. The id key governs:
// without it nothing is answered, even if the types were asked for.
intptr_t xdmr1GetInfoFaxLines(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    const intptr_t probe = plugin::ProbeKey(request, kKeyFaxLineIds, KeyType::kSInt32Array);
    if (probe != 0) {
        return plugin::FoldResult(probe);
    }
    // A failure of this probe counts as not asked and does not end the handler.
    const bool types = plugin::ProbeKey(request, kKeyFaxLineTypes, KeyType::kSInt32Array) == 0;
    // Starts empty, as the number of lines is not known yet. The ids are read through bytes() only
    // after the listing has succeeded.
    OwnHandle lines(0);
    if (!lines.get()) {
        return kNoMemory;
    }
    uint32_t count = 0;
    intptr_t result = xdmr1ListFaxLines(session, lines.get(), &count);
    if (result != 0) {
        return plugin::FoldResult(result);
    }
    // Room for every listed line. Each line adds at most one entry, so taken cannot pass count
    // even when no line is dropped.
    Words ids(count);
    if (!ids.get()) {
        return kNoMemory;
    }
    Words lineTypes(count);
    if (!lineTypes.get()) {
        return kNoMemory;
    }
    uint32_t taken = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t line = 0;
        // Copied instead of read through a cast pointer, since the handle is a plain byte block.
        std::memcpy(&line, lines.bytes() + size_t{i} * sizeof(uint32_t), sizeof(line));
        uint8_t id = 0;
        result = xdmr1GetFaxLineValue(session, line, kXdmr1AttrFaxLineId, &id);
        // A line whose id answer gives 9 is not an error but gets the shared id 2. Two such lines
        // therefore collapse into one entry at the duplicate test below.
        if (result == kUnknownAttribute) {
            id = kSharedLineId;
        } else if (result != 0) {
            // Any other failure ends the handler before either list is written, so no partial list
            // is answered.
            return plugin::FoldResult(result);
        }
        // The first line with an id wins. The test comes before the type query, which spares a
        // device request for each duplicate.
        if (Holds(ids.get(), taken, id)) {
            continue;
        }
        uint8_t type = 0;
        result = xdmr1GetFaxLineValue(session, line, kXdmr1AttrFaxLineType, &type);
        if (result != 0) {
            return plugin::FoldResult(result);
        }
        // A line of type 2 is dropped once id 2 is in the list, even if its own id is new. For
        // lines (id 1, type 1), (id 2, type 2), (id 3, type 2) the third is dropped. The order
        // counts: if id 3 came before id 2, both would be kept.
        if (type == kSharedLineType && Holds(ids.get(), taken, kSharedLineId)) {
            continue;
        }
        // Both arrays are filled at the same index and taken moves once, which keeps the lists
        // parallel.
        ids.get()[taken] = id;
        lineTypes.get()[taken] = type;
        ++taken;
    }
    // Types go first; if that write fails, the ids are not written.
    if (types) {
        result = plugin::WriteSInt32Array(answer, kKeyFaxLineTypes, reinterpret_cast<const int32_t*>(lineTypes.get()),
                                          taken);
        if (result != 0) {
            return plugin::FoldResult(result);
        }
    }
    return plugin::FoldResult(
        plugin::WriteSInt32Array(answer, kKeyFaxLineIds, reinterpret_cast<const int32_t*>(ids.get()), taken));
}

intptr_t xdmr1GetInfoFirmVersion(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    static constexpr char kKey[] = "Quellan.FirmVersion";
    intptr_t result = plugin::ProbeKey(request, kKey, KeyType::kSInt32);
    if (result == 0) {
        Xdmr1FirmVersion firm;
        result = xdmr1GetFirmVersion(session, &firm);
        if (result == 0) {
            // Only the second and third version parts are packed, as high and low half: parts 3
            // and 20 give 196628. The first part is not answered.
            result = plugin::WriteSInt32(answer, kKey,
                                         static_cast<int32_t>(uint32_t{firm.version[1]} << 16 | firm.version[2]));
        }
    }
    return plugin::FoldResult(result);
}

namespace {

// The finishing names in their answer order, with their bits.
struct FinishingName {
    uint32_t bit;
    const char* name;
};
// The order is that of the answer. A bit without an entry here, such as 4, adds no name.
constexpr FinishingName kFinishingNames[] = {{1, "staple"},     {2, "saddle"},      {8, "punch"},
                                             {16, "folding"},   {0x100, "inserter"}, {0x200, "trimming"}};
// Must equal the bit of "inserter" in the table above, as the handler sets it from a separate
// query.
constexpr uint32_t kInserterBit = 0x100;

constexpr Key kFinisherKeys[] = {
    {"Quellan.FinisherName", KeyType::kText},
    {"Quellan.FinisherType", KeyType::kSInt32},
    {"Quellan.FinisherBinCount", KeyType::kSInt32},
    {"Quellan.FinisherPunchType", KeyType::kSInt32},
};

}  // namespace

intptr_t xdmr1GetInfoFinishingList(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    static constexpr char kKey[] = "Quellan.FinishingList";
    intptr_t result = plugin::ProbeKey(request, kKey, KeyType::kArray);
    if (result != 0) {
        return plugin::FoldResult(result);
    }
    uint32_t bits = 0;
    bool numbered = false;
    result = xdmr1UseNumberedItems(request, kXdmr1FamilyFinishingList, &numbered);
    if (result != 0) {
        return plugin::FoldResult(result);
    }
    if (numbered) {
        result = xdmr1ReadFinishingByNumber(session, &bits);
    } else {
        // A benign failure keeps the bits read so far and lets the inserter be asked.
        result = xdmr1GetFinishing(session, &bits);
        // Any other failure skips the inserter query and is returned below, without a list.
        if (plugin::IsBenignResult(result)) {
            uint8_t inserter = 0;
            result = xdmr1HasInserterUnit(session, &inserter);
            // Added to the finishing bits, not put in their place, so both queries contribute to
            // one list.
            bits |= inserter ? kInserterBit : 0;
            // A benign failure of the inserter query becomes 0, so the names already found are
            // still written; any other failure is kept and ends the handler.
            result = plugin::IsBenignResult(result) ? 0 : result;
        }
    }
    if (result != 0) {
        return plugin::FoldResult(result);
    }
    const char* names[std::size(kFinishingNames)] = {};
    uint32_t count = 0;
    for (const FinishingName& finishing : kFinishingNames) {
        if (bits & finishing.bit) {
            names[count++] = finishing.name;
        }
    }
    // With no finishing at all the key is left out and the result is 0. The font list, by
    // contrast, hands its count to the writer even when it is 0.
    return plugin::FoldResult(count ? plugin::WriteConstTextArray(answer, kKey, names, count) : 0);
}

intptr_t xdmr1GetInfoFinisher(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer) {
    bool asked[std::size(kFinisherKeys)] = {};
    const intptr_t noted = NoteKeys(request, kFinisherKeys, asked);
    if (noted != 0 || !AnyKey(asked)) {
        return plugin::FoldResult(noted);
    }
    uint8_t name[kXdmr1FinisherNameMax + 1] = {};
    uint8_t type = 0;
    uint8_t binCount = 0;
    // This query must succeed for anything to be answered, even if only the punch type was asked.
    const intptr_t result = xdmr1GetFinisherInfo(session, name, &type, &binCount);
    if (result != 0) {
        return plugin::FoldResult(result);
    }
    // The punch type's own result is not looked at: a failed read answers 0.
    uint8_t punchType = 0;
    uint8_t read = 0;
    // The read goes into its own variable, so a value stored by a call that then failed does not
    // reach the answer. binCount is passed to this call as well, so what the call stores there is
    // what the bin-count key answers; the writes must stay after it.
    if (xdmr1GetPunchType(session, &read, &binCount) == 0) {
        punchType = read;
    }
    Writes writes(answer);
    writes.Text(asked[0], kFinisherKeys[0].name, name, plugin::EmptyText::kUnknown);
    writes.SInt32(asked[1], kFinisherKeys[1].name, type);
    writes.SInt32(asked[2], kFinisherKeys[2].name, binCount);
    writes.SInt32(asked[3], kFinisherKeys[3].name, punchType);
    return plugin::FoldResult(writes.result());
}
