// The decoders of the version-2 configuration and identity answers, over the bounded reader.
#include "plugin_v2/Xdmr2ConfigDecoders.h"

#include <cstring>

#include "platform/bytes.h"
#include "plist/MemHandle.h"
#include "plist/StrUtil.h"
#include "plugin_common/ProtocolReads.h"

namespace {

// The status for an answer that does not fit its layout: a wrong attribute id, a count too large
// for the bytes left, or a field cut short. The decoders gather into locals and return this before
// touching an output, so the caller's earlier values survive a failed read.
constexpr int32_t kNotRead = static_cast<int32_t>(plugin::kShortAnswer);
constexpr uint16_t kAttrOptionUnits = 1016;
constexpr uint16_t kAttrLocale = 1008;
constexpr uint16_t kAttrFunctionVersion = 1082;
constexpr uint16_t kAttrLanguages = 100;
constexpr uint16_t kAttrComponents = 1050;
constexpr uint16_t kAttrWasteInk = 2205;
constexpr size_t kNameMax = 32;
constexpr size_t kTextMax = 255;
// Kept apart from kNotRead so a caller can tell a failed allocation from an unusable answer;
// xdmr2DecodeMediumLibrary is the one decoder here that allocates.
constexpr int32_t kOutOfMemory = -108;

constexpr uint8_t kUnitFont = 1;
constexpr uint8_t kUnitMemory = 2;
constexpr uint8_t kUnitHardDisk = 3;
constexpr uint8_t kUnitCard = 4;
constexpr uint8_t kHardDiskReady = 4;
constexpr char kFontPrefix[] = "KVRD:";
constexpr size_t kFontPrefixLength = 5;
// 1 kind + 2 skipped + 1 name length + 6 skipped + 1 + 1 skipped + 4 + 4 skipped = 20. ReadCount
// takes it to refuse a count the remaining bytes cannot hold, so it has to follow the layout read
// in the loop.
constexpr size_t kOptionUnitMinBytes = 20;  // an entry with an empty name

constexpr uint8_t kComponentFirmware = 4;
constexpr uint8_t kComponentFax = 7;
// 1 kind + 2 number + 1 text length + 3 × 2 for the parts = 10, for an entry whose text is empty.
constexpr size_t kComponentMinBytes = 10;

constexpr uint8_t kWasteInkColour = 3;
constexpr uint16_t kAttrMarkerLingers = 2157;
constexpr uint8_t kGrayFirst = 15;
constexpr uint8_t kGrayLast = 19;
// Shifted left by the gray code minus 15: code 17 gives 0x100 << 2 = 0x400.
constexpr uint32_t kGrayFirstBit = 0x100;
constexpr uint32_t kAnyLinger = 0x80000000u;

// Ties a colour code to its presence bit. An entry's position in kLingerColours is the index into
// values, so reordering it also means reordering the key table in xdmr2AnswerMarkerLinger.
struct ColourSlot {
    uint8_t code;
    uint32_t bit;
};
// The colours in the order of Xdmr2MarkerLingers::values, with their presence bits.
constexpr ColourSlot kLingerColours[kXdmr2LingerColours] = {{1, 1},     {21, 64},     {7, 2},        {8, 4},
                                                            {9, 8},     {12, 16},     {13, 32},      {2, 0x4000},
                                                            {3, 0x8000}, {22, 0x10000}};
constexpr uint8_t kLanguageFirst = 6;
constexpr uint8_t kLanguageLast = 137;
constexpr uint8_t kLanguageVersioned = 137;
constexpr size_t kVersionDigitsMax = 4;  // fewer than 5 characters are read as hex

struct LanguageBit {
    uint8_t code;
    uint32_t bit;
};
// A code missing from this table sets no bit, even when it lies between 6 and 137.
constexpr LanguageBit kLanguageBits[] = {{39, 1}, {100, 2}, {131, 4}, {137, 8}, {6, 16}, {26, 32}};

// The reader after the attribute id, failed when the answer is of another attribute.
platform::ByteReader After(const uint8_t* bytes, size_t size, uint16_t id) {
    platform::ByteReader reader(bytes, size);
    if (reader.U16() != id) {
        // The failure sticks to the reader, so a decoder can go on reading and check once at the
        // end instead of testing the id itself.
        reader.Fail();
    }
    return reader;
}

// 137's version text: dots removed (one right after a removed dot stays), read as hex pairs when fewer
// than 5 characters are left; the first two bytes as a little-endian u16, else 0.
uint32_t LanguageVersion(const uint8_t* pascal) {
    // A Pascal text has at most 255 characters, so the zero-filled 256 bytes hold it and still end
    // in a terminator.
    char digits[256] = {};
    size_t kept = 0;
    bool removed = false;
    for (size_t i = 1; i <= pascal[0]; ++i) {
        const char c = static_cast<char>(pascal[i]);
        if (c == '.' && !removed) {
            removed = true;
            continue;
        }
        removed = false;
        digits[kept++] = c;
    }
    if (kept > kVersionDigitsMax) {
        return 0;
    }
    uint8_t out[kVersionDigitsMax / 2 + 2] = {};
    if (HexStrToBytesN(digits, out, static_cast<int32_t>(sizeof(out))) != 0) {
        return 0;
    }
    return platform::LoadU16LE(out, 0);
}

}  // namespace

// Walks the entries once into a local struct and publishes it after the last check. When a kind is
// repeated, the later entry overwrites the earlier one.
int32_t xdmr2DecodeOptionUnits(const uint8_t* bytes, size_t size, Xdmr2OptionUnits* units) {
    platform::ByteReader reader = After(bytes, size, kAttrOptionUnits);
    uint32_t count = 0;
    if (!plugin::ReadCount(reader, 2, kOptionUnitMinBytes, &count)) {
        return kNotRead;
    }
    Xdmr2OptionUnits read;
    uint32_t lastMemory = 0;
    for (uint32_t i = 0; i < count && !reader.Failed(); ++i) {
        const uint8_t kind = reader.U8();
        reader.Skip(2);
        uint8_t name[kNameMax + 1] = {};
        plugin::ReadPascal(reader, name, kNameMax);
        reader.Skip(6);
        const uint8_t a = reader.U8();
        reader.Skip(1);
        const uint32_t b = reader.U32();
        reader.Skip(4);
        // Tested before the switch so that a truncated entry is not taken for a real unit; the
        // check after the loop then turns it into kNotRead.
        if (reader.Failed()) {
            break;
        }
        switch (kind) {
            case kUnitHardDisk:
                read.hardDiskState = a;
                read.hardDiskPresent = a == kHardDiskReady ? 1 : 0;
                break;
            case kUnitMemory:
                // Held back until the loop ends, because the last entry decides: sizes 512 then 0
                // report no memory, 0 then 512 report 512.
                lastMemory = b;
                break;
            case kUnitCard:
                std::memcpy(read.cardUnitName, name, sizeof(name));
                read.cardUnitPresent = 1;
                break;
            case kUnitFont:
                if (name[0] >= kFontPrefixLength && std::memcmp(name + 1, kFontPrefix, kFontPrefixLength) == 0) {
                    const uint8_t rest = static_cast<uint8_t>(name[0] - kFontPrefixLength);
                    // The ranges overlap, hence memmove. "KVRD:Abc" has length 8; the remaining 3
                    // characters move down over the prefix and the length byte becomes 3. Bytes
                    // past the new length are leftovers without meaning.
                    std::memmove(name + 1, name + 1 + kFontPrefixLength, rest);
                    name[0] = rest;
                }
                std::memcpy(read.fontName, name, sizeof(name));
                read.fontPresent = 1;
                break;
            default:
                break;
        }
    }
    if (reader.Failed()) {
        return kNotRead;
    }
    if (lastMemory != 0) {
        read.memoryPresent = 1;
        read.memorySize = lastMemory;
    }
    *units = read;
    return 0;
}

// language and country each need room for 3 bytes: the length 2 and two characters.
int32_t xdmr2DecodeLocale(const uint8_t* bytes, size_t size, uint8_t* language, uint8_t* country,
                          uint32_t* characterCode) {
    platform::ByteReader reader = After(bytes, size, kAttrLocale);
    const uint8_t* codes = reader.Take(4);
    const uint16_t character = reader.U16();
    // Has to come before codes is used, since a short answer leaves no four bytes to point at.
    if (reader.Failed()) {
        return kNotRead;
    }
    language[0] = 2;
    std::memcpy(language + 1, codes, 2);
    country[0] = 2;
    std::memcpy(country + 1, codes + 2, 2);
    *characterCode = character;
    return 0;
}

int32_t xdmr2DecodeFunctionVersion(const uint8_t* bytes, size_t size, uint8_t* version) {
    platform::ByteReader reader = After(bytes, size, kAttrFunctionVersion);
    const uint8_t* read = reader.Take(18);
    if (!read) {
        return kNotRead;
    }
    std::memcpy(version, read, 18);
    return 0;
}

// languages is required, version may be null. If code 137 is flagged more than once the last
// version stands, while the language bits accumulate.
int32_t xdmr2DecodeBdlImage(const uint8_t* bytes, size_t size, uint32_t* languages, uint32_t* version) {
    platform::ByteReader reader = After(bytes, size, kAttrLanguages);
    uint32_t count = 0;
    // The minimum of 4 is a code, a zero length, an empty version text and the flag.
    if (!plugin::ReadCount(reader, 1, 4, &count)) {
        return kNotRead;
    }
    uint32_t bits = 0;
    uint32_t versioned = 0;
    for (uint32_t i = 0; i < count && !reader.Failed(); ++i) {
        const uint8_t code = reader.U8();
        reader.Skip(reader.U8());
        uint8_t text[kTextMax + 1] = {};
        plugin::ReadPascal(reader, text, kTextMax);
        const uint8_t flag = reader.U8();
        // The whole entry has been consumed by now, so skipping it leaves the reader at the start
        // of the next one. On a failed reader the continue leads to the loop condition, which ends
        // the loop.
        if (reader.Failed() || flag != 1 || code < kLanguageFirst || code > kLanguageLast) {
            continue;
        }
        for (const LanguageBit& entry : kLanguageBits) {
            if (entry.code == code) {
                bits |= entry.bit;
            }
        }
        if (code == kLanguageVersioned) {
            versioned = LanguageVersion(text);
        }
    }
    if (reader.Failed()) {
        return kNotRead;
    }
    *languages = bits;
    if (version) {
        *version = versioned;
    }
    return 0;
}

// Starts from the struct's defaults, so an answer without an entry of kind 4 still succeeds, with
// number 3, an empty text and zero parts.
int32_t xdmr2DecodeFirmVersion(const uint8_t* bytes, size_t size, Xdmr2FirmVersion* firm) {
    platform::ByteReader reader = After(bytes, size, kAttrComponents);
    uint32_t count = 0;
    if (!plugin::ReadCount(reader, 2, kComponentMinBytes, &count)) {
        return kNotRead;
    }
    Xdmr2FirmVersion read;
    bool found = false;
    for (uint32_t i = 0; i < count && !reader.Failed(); ++i) {
        const uint8_t kind = reader.U8();
        const uint16_t number = reader.U16();
        uint8_t text[kNameMax + 1] = {};
        plugin::ReadPascal(reader, text, kNameMax);
        uint16_t parts[3];
        for (uint16_t& part : parts) {
            part = reader.U16();
        }
        if (reader.Failed()) {
            break;
        }
        // Here the first match wins, unlike in the option units. The later entries are still read,
        // because a fax entry may follow and the layout has to hold to the end.
        if (kind == kComponentFirmware && !found) {
            found = true;
            read.number = number;
            std::memcpy(read.text, text, sizeof(text));
            std::memcpy(read.parts, parts, sizeof(parts));
        }
        if (kind == kComponentFax) {
            read.fax = 1;
        }
    }
    if (reader.Failed()) {
        return kNotRead;
    }
    *firm = read;
    return 0;
}

// A list without colour 3 succeeds with value 0 and present 0, so present is what tells a missing
// entry from a level of 0. If colour 3 is repeated, the last one counts.
int32_t xdmr2DecodeWasteInk(const uint8_t* bytes, size_t size, uint8_t* value, uint32_t* present) {
    platform::ByteReader reader = After(bytes, size, kAttrWasteInk);
    uint32_t count = 0;
    if (!plugin::ReadCount(reader, 1, 3, &count)) {
        return kNotRead;
    }
    uint8_t level = 0;
    uint32_t bits = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t colour = reader.U8();
        const uint8_t read = reader.U8();
        reader.U8();
        if (colour == kWasteInkColour) {
            level = read;
            bits = kXdmr2WasteInkPresent;
        }
    }
    if (reader.Failed()) {
        return kNotRead;
    }
    *value = level;
    *present = bits;
    return 0;
}

int32_t xdmr2DecodeCodedText(const uint8_t* bytes, size_t size, uint16_t id, uint16_t* code, uint8_t* text) {
    platform::ByteReader reader = After(bytes, size, id);
    uint16_t read = 0;
    uint8_t copy[kTextMax + 1] = {};
    if (!plugin::ReadCodedText(reader, &read, copy, kTextMax) || reader.Failed()) {
        return kNotRead;
    }
    *code = read;
    // Copies the full 256 bytes, not just the characters that arrived, so the caller's buffer must
    // be that large however short the text is.
    std::memcpy(text, copy, sizeof(copy));
    return 0;
}

int32_t xdmr2DecodePascal(const uint8_t* bytes, size_t size, uint16_t id, uint8_t* text) {
    platform::ByteReader reader = After(bytes, size, id);
    uint8_t copy[kTextMax + 1] = {};
    if (!plugin::ReadPascal(reader, copy, kTextMax) || reader.Failed()) {
        return kNotRead;
    }
    std::memcpy(text, copy, sizeof(copy));
    return 0;
}

int32_t xdmr2DecodeU16(const uint8_t* bytes, size_t size, uint16_t id, uint16_t* value) {
    platform::ByteReader reader = After(bytes, size, id);
    const uint16_t read = reader.U16();
    if (reader.Failed()) {
        return kNotRead;
    }
    *value = read;
    return 0;
}

int32_t xdmr2DecodeU32(const uint8_t* bytes, size_t size, uint16_t id, uint32_t* value) {
    platform::ByteReader reader = After(bytes, size, id);
    const uint32_t read = reader.U32();
    if (reader.Failed()) {
        return kNotRead;
    }
    *value = read;
    return 0;
}

int32_t xdmr2DecodeSizeAndUnit(const uint8_t* bytes, size_t size, uint16_t id, uint32_t* amount, uint8_t* unit) {
    platform::ByteReader reader = After(bytes, size, id);
    const uint32_t read = reader.U32();
    const uint8_t readUnit = reader.U8();
    if (reader.Failed()) {
        return kNotRead;
    }
    *amount = read;
    *unit = readUnit;
    return 0;
}

// The one-byte count limits the list to 255 entries, which is what keeps the fixed arrays of
// Xdmr2MarkerLingers in range: 255 values for a gray list and 2 × 255 for the pairs.
int32_t xdmr2DecodeMarkerLingers(const uint8_t* bytes, size_t size, Xdmr2MarkerLingers* lingers) {
    platform::ByteReader reader = After(bytes, size, kAttrMarkerLingers);
    uint32_t count = 0;
    if (!plugin::ReadCount(reader, 1, 3, &count)) {
        return kNotRead;
    }
    Xdmr2MarkerLingers read;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t colour = reader.U8();
        const uint8_t value = reader.U8();
        reader.U8();
        for (size_t slot = 0; slot < kXdmr2LingerColours; ++slot) {
            if (kLingerColours[slot].code == colour) {
                read.values[slot] = value;
                read.present |= kLingerColours[slot].bit;
            }
        }
        // Grays are appended, where the colours above keep just their last value: code 16 listed
        // with 80 and then 30 gives grays[1] = {80, 30} and the bit 0x200.
        if (colour >= kGrayFirst && colour <= kGrayLast) {
            const size_t gray = colour - kGrayFirst;
            read.grays[gray][read.grayCounts[gray]++] = value;
            read.present |= kGrayFirstBit << gray;
        }
        // Colours that match neither table still land here. {1, 70} and {16, 80} become 1, 70, 16,
        // 80 with allCount 4.
        read.all[read.allCount++] = colour;
        read.all[read.allCount++] = value;
        read.present |= kAnyLinger;
    }
    if (reader.Failed()) {
        return kNotRead;
    }
    *lingers = read;
    return 0;
}

int32_t xdmr2DecodeMediumLibrary(const uint8_t* bytes, size_t size, uint16_t id, uint8_t** entries,
                                 uint32_t* count) {
    constexpr size_t kLibraryMinBytes = 8;  // an entry with an empty name and no engine parameters
    platform::ByteReader reader = After(bytes, size, id);
    uint32_t listed = 0;
    if (!plugin::ReadCount(reader, 2, kLibraryMinBytes, &listed)) {
        return kNotRead;
    }
    uint8_t* block = nullptr;
    if (listed != 0) {
        // The count has two bytes, so the product is at most 65535 × 520 = 34,078,200 and fits
        // uint32_t.
        block = MemAllocClear(static_cast<uint32_t>(listed * kXdmr2MediumLibraryEntryBytes));
        if (!block) {
            return kOutOfMemory;
        }
    }
    for (uint32_t i = 0; i < listed && !reader.Failed(); ++i) {
        uint8_t* entry = block + i * kXdmr2MediumLibraryEntryBytes;
        const uint32_t library = reader.U32();
        const uint16_t code = reader.U16();
        std::memcpy(entry + kXdmr2LibraryIdAt, &library, sizeof library);
        std::memcpy(entry + kXdmr2BrandCodeAt, &code, sizeof code);
        // The length byte and up to 255 characters fill offsets 6 to 261, right up to the engine
        // length at 262.
        plugin::ReadPascal(reader, entry + kXdmr2BrandNameAt, kTextMax);
        const uint8_t length = reader.U8();
        entry[kXdmr2EngineLengthAt] = length;
        // With a one-byte length the parameters end before offset 263 + 255 = 518, inside the
        // 520-byte entry, so they need no cut.
        reader.Bytes(entry + kXdmr2EngineBytesAt, length);
    }
    // The outputs are still untouched, so the caller knows nothing of the block and it has to be
    // freed here.
    if (reader.Failed()) {
        if (block) {
            MemFree(block);
        }
        return kNotRead;
    }
    *entries = block;
    *count = listed;
    return 0;
}
