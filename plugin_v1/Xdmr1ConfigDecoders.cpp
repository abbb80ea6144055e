// Decoding of the version-1 configuration, consumable and identity answers through the bounded reader;
// nothing here reads past the bytes that arrived, and every count is checked against them first.
#include "plugin_v1/Xdmr1ConfigDecoders.h"

#include <cstring>

#include "platform/bytes.h"
#include "plugin_common/ProtocolReads.h"
#include "plugin_v1/Xdmr1StatusDecoders.h"

namespace {

constexpr uint8_t kKindFontOption = 1;
constexpr uint8_t kKindMemory = 2;
constexpr uint8_t kKindHardDisk = 3;
constexpr uint8_t kKindCardUnit = 4;
constexpr uint8_t kKindFirmware = 4;
constexpr uint8_t kKindFax = 7;
constexpr uint8_t kWasteInkColour = 3;
// {u8 kind, 2 bytes, an empty name, 16 bytes}; the size is at 8 of the 16.
constexpr size_t kOptionEntryMin = 1 + 2 + 1 + 16;
constexpr size_t kOptionSizeAt = 8;
constexpr size_t kOptionTail = 16;
// {u8 kind, u16 number, an empty name, three u16}.
constexpr size_t kComponentEntryMin = 1 + 2 + 1 + 3 * 2;
constexpr size_t kLevelEntry = 3;
constexpr size_t kColourEntry = 3;
constexpr size_t kWord = 2;
constexpr char kFontPrefix[] = "KVRD:";
constexpr size_t kFontPrefixLength = sizeof(kFontPrefix) - 1;

platform::ByteReader Begin(std::span<const uint8_t> answer, uint16_t id) {
    platform::ByteReader reader(answer.data(), answer.size());
    if (reader.U16() != id) {
        reader.Fail();
    }
    return reader;
}

// The option's name without the "KVRD:" its font options carry.
void DropFontPrefix(uint8_t* name) {
    if (name[0] >= kFontPrefixLength && std::memcmp(name + 1, kFontPrefix, kFontPrefixLength) == 0) {
        const size_t left = name[0] - kFontPrefixLength;
        std::memmove(name + 1, name + 1 + kFontPrefixLength, left);
        name[0] = static_cast<uint8_t>(left);
    }
}

// The index of a colour code in the six-colour order, or -1.
int ColourIndex(uint8_t colour) {
    switch (colour) {
        case kXdmr1ColourBlack: return 0;
        case kXdmr1ColourCyan: return 1;
        case kXdmr1ColourMagenta: return 2;
        case kXdmr1ColourYellow: return 3;
        case kXdmr1ColourLightCyan: return 4;
        case kXdmr1ColourLightMagenta: return 5;
        default: return -1;
    }
}

// The entries of a level list of attribute id, each handed to level(colour, value); 9 when the count
// passes the bytes.
template <typename Level>
intptr_t WalkLevels(std::span<const uint8_t> answer, uint16_t id, Level&& level) {
    platform::ByteReader reader = Begin(answer, id);
    uint32_t count = 0;
    plugin::ReadCount(reader, 1, kLevelEntry, &count);
    if (reader.Failed()) {
        return plugin::kShortAnswer;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t colour = reader.U8();
        const uint8_t value = reader.U8();
        reader.U8();
        level(colour, value);
    }
    return plugin::ReadResult(reader);
}

}  // namespace

intptr_t xdmr1DecodeOptionUnits(std::span<const uint8_t> answer, Xdmr1OptionUnits* units) {
    *units = Xdmr1OptionUnits{};
    Xdmr1OptionUnits found;
    platform::ByteReader reader = Begin(answer, kXdmr1AttrOptionUnits);
    uint32_t count = 0;
    plugin::ReadCount(reader, 2, kOptionEntryMin, &count);
    uint32_t lastMemory = 0;
    for (uint32_t i = 0; i < count && !reader.Failed(); ++i) {
        uint8_t name[kXdmr1OptionNameMax + 1] = {};
        const uint8_t kind = reader.U8();
        reader.Skip(2);
        plugin::ReadPascal(reader, name, kXdmr1OptionNameMax);
        const uint8_t* tail = reader.Take(kOptionTail);
        if (!tail) {
            break;
        }
        switch (kind) {
            case kKindHardDisk:
                found.hardDisk = 1;
                break;
            case kKindMemory:
                lastMemory = platform::LoadU32LE(tail, kOptionSizeAt);
                break;
            case kKindFontOption:
                DropFontPrefix(name);
                found.fontPresent = 1;
                std::memcpy(found.fontName, name, sizeof(name));
                break;
            case kKindCardUnit:
                found.cardPresent = 1;
                std::memcpy(found.cardName, name, sizeof(name));
                break;
            default:
                break;
        }
    }
    if (reader.Failed()) {
        return plugin::kShortAnswer;
    }
    if (lastMemory != 0) {
        found.memoryPresent = 1;
        found.memorySize = lastMemory;
    }
    *units = found;
    return 0;
}

intptr_t xdmr1DecodeLocale(std::span<const uint8_t> answer, uint8_t* locale) {
    platform::ByteReader reader = Begin(answer, kXdmr1AttrLocale);
    const uint8_t* bytes = reader.Take(2);
    if (!bytes) {
        return plugin::kShortAnswer;
    }
    locale[0] = 2;
    locale[1] = bytes[0];
    locale[2] = bytes[1];
    return 0;
}

intptr_t xdmr1DecodeCodedText(std::span<const uint8_t> answer, uint16_t id, uint16_t* code, uint8_t* text) {
    platform::ByteReader reader = Begin(answer, id);
    plugin::ReadCodedText(reader, code, text, kXdmr1OptionNameMax);
    if (reader.Failed()) {
        *code = 0;
        text[0] = 0;
    }
    return plugin::ReadResult(reader);
}

intptr_t xdmr1DecodeDeviceNumber(std::span<const uint8_t> answer, uint8_t* number) {
    platform::ByteReader reader = Begin(answer, kXdmr1AttrDeviceNumber);
    plugin::ReadPascal(reader, number, kXdmr1OptionNameMax);
    if (reader.Failed()) {
        number[0] = 0;
    }
    return plugin::ReadResult(reader);
}

intptr_t xdmr1DecodeWordValue(std::span<const uint8_t> answer, uint16_t id, uint16_t* value) {
    platform::ByteReader reader = Begin(answer, id);
    const uint16_t read = reader.U16();
    *value = reader.Failed() ? 0 : read;
    return plugin::ReadResult(reader);
}

intptr_t xdmr1DecodeFirmVersion(std::span<const uint8_t> answer, Xdmr1FirmVersion* firm) {
    *firm = Xdmr1FirmVersion{};
    Xdmr1FirmVersion found;
    bool firmware = false;
    platform::ByteReader reader = Begin(answer, kXdmr1AttrComponents);
    uint32_t count = 0;
    plugin::ReadCount(reader, 2, kComponentEntryMin, &count);
    for (uint32_t i = 0; i < count && !reader.Failed(); ++i) {
        uint8_t name[kXdmr1FirmNameMax + 1] = {};
        const uint8_t kind = reader.U8();
        const uint16_t number = reader.U16();
        plugin::ReadPascal(reader, name, kXdmr1FirmNameMax);
        uint16_t version[3];
        for (uint16_t& part : version) {
            part = reader.U16();
        }
        if (reader.Failed()) {
            break;
        }
        if (kind == kKindFirmware && !firmware) {
            firmware = true;
            found.number = number;
            std::memcpy(found.name, name, sizeof(name));
            std::memcpy(found.version, version, sizeof(version));
        }
        if (kind == kKindFax) {
            found.fax = 1;
        }
    }
    if (reader.Failed()) {
        return plugin::kShortAnswer;
    }
    *firm = found;
    return 0;
}

intptr_t xdmr1DecodeMarkerLevels(std::span<const uint8_t> answer, Xdmr1MarkerLevels* levels) {
    *levels = Xdmr1MarkerLevels{};
    Xdmr1MarkerLevels& out = *levels;
    const intptr_t result = WalkLevels(answer, kXdmr1AttrMarkerLevels, [&](uint8_t colour, uint8_t level) {
        switch (colour) {
            case kXdmr1ColourBlack: out.black = level; out.present |= 1; break;
            case kXdmr1ColourMattBlack: out.mattBlack = level; out.present |= 64; break;
            case kXdmr1ColourCyan: out.cyan = level; out.present |= 2; break;
            case kXdmr1ColourMagenta: out.magenta = level; out.present |= 4; break;
            case kXdmr1ColourYellow: out.yellow = level; out.present |= 8; break;
            case kXdmr1ColourLightCyan: out.lightCyan = level; out.present |= 16; break;
            case kXdmr1ColourLightMagenta: out.lightMagenta = level; out.present |= 32; break;
            default:
                if (colour >= kXdmr1ColourGray1 && colour < kXdmr1ColourGray1 + kXdmr1GrayLists) {
                    const size_t gray = colour - kXdmr1ColourGray1;
                    out.gray[gray][out.grayCount[gray]++] = level;
                    out.present |= static_cast<uint16_t>(0x100u << gray);
                }
                break;
        }
        out.all[out.allCount++] = colour;
        out.all[out.allCount++] = level;
        out.present |= kXdmr1LevelAllMarkers;
    });
    if (result != 0) {
        *levels = Xdmr1MarkerLevels{};
    }
    return result;
}

intptr_t xdmr1DecodeWasteInk(std::span<const uint8_t> answer, uint8_t* level, uint16_t* present) {
    uint8_t found = 0;
    uint16_t bits = 0;
    const intptr_t result = WalkLevels(answer, kXdmr1AttrWasteInk, [&](uint8_t colour, uint8_t value) {
        if (colour == kWasteInkColour) {
            found = value;
            bits = kXdmr1LevelWasteInk;
        }
    });
    *level = result == 0 ? found : 0;
    *present = result == 0 ? bits : 0;
    return result;
}

intptr_t xdmr1DecodeColourValues(std::span<const uint8_t> answer, const Xdmr1ColourBits& bits,
                                 Xdmr1ColourValues* values) {
    *values = Xdmr1ColourValues{};
    platform::ByteReader reader(answer.data(), answer.size());
    uint32_t count = 0;
    plugin::ReadCount(reader, 1, kColourEntry, &count);
    if (reader.Failed()) {
        return plugin::kShortAnswer;
    }
    Xdmr1ColourValues found;
    for (uint32_t i = 0; i < count; ++i) {
        const int index = ColourIndex(reader.U8());
        const uint16_t value = reader.U16();
        if (index >= 0) {
            found.value[index] = value;
            found.present |= bits[index];
        }
    }
    *values = found;
    return 0;
}

intptr_t xdmr1DecodeWordList(std::span<const uint8_t> answer, uint32_t capacity, uint32_t* values, uint32_t* count) {
    *count = 0;
    platform::ByteReader reader(answer.data(), answer.size());
    uint32_t n = 0;
    plugin::ReadCount(reader, 1, kWord, &n);
    if (reader.Failed()) {
        return plugin::kShortAnswer;
    }
    if (capacity >= n) {
        for (uint32_t i = 0; i < n; ++i) {
            values[i] = reader.U16();
        }
    }
    *count = n;
    return 0;
}

intptr_t xdmr1DecodePaperAmount(std::span<const uint8_t> answer, uint32_t* a, uint16_t* b, uint16_t* c, uint8_t* d) {
    platform::ByteReader reader(answer.data(), answer.size());
    const uint32_t first = reader.U32();
    const uint16_t second = reader.U16();
    const uint16_t third = reader.U16();
    const uint8_t fourth = reader.U8();
    const bool read = !reader.Failed();
    *a = read ? first : 0;
    *b = read ? second : 0;
    *c = read ? third : 0;
    *d = read ? fourth : 0;
    return plugin::ReadResult(reader);
}

intptr_t xdmr1DecodeFontProbe(std::span<const uint8_t> answer, uint8_t* present) {
    platform::ByteReader reader(answer.data(), answer.size());
    reader.Skip(2);
    plugin::ReadPascal(reader, nullptr, kXdmr1OptionNameMax);
    plugin::ReadPascal(reader, nullptr, kXdmr1OptionNameMax);
    const uint8_t value = reader.U8();
    *present = reader.Failed() ? 0 : value;
    return plugin::ReadResult(reader);
}
