// The version-2 configuration decoders over answer bytes as the request layer hands them: the option
// units' rules, the version text of language 137, the first firmware component, and lists whose counts
// or lengths pass their bytes, which give 9 and leave the outputs as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plist/MemHandle.h"
#include "plugin_v2/Xdmr2ConfigDecoders.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The text's bytes one by one (an insert of a range trips a false bounds warning of some optimisers).
void Append(Bytes& bytes, const std::string& text) {
    for (const char c : text) {
        bytes.push_back(static_cast<uint8_t>(c));
    }
}

// One option unit: kind, name, A, B.
Bytes Unit(uint8_t kind, const std::string& name, uint8_t a, uint32_t b) {
    // A unit with an empty name takes 20 bytes: a 4-byte head whose last byte is the name's
    // length, 6 zero bytes, A with a zero after it, B as a little-endian 32-bit number (512 is 00
    // 02 00 00) and 4 more zeros.
    Bytes bytes = {kind, 0, 0, static_cast<uint8_t>(name.size())};
    Append(bytes, name);
    bytes.insert(bytes.end(), 6, 0);
    bytes.push_back(a);
    bytes.push_back(0);
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<uint8_t>(b >> (8 * i)));
    }
    bytes.insert(bytes.end(), 4, 0);
    return bytes;
}

// The count is a parameter of its own, not taken from the entries, so a test can announce more
// entries than it supplies. Id 1016 goes out low byte first, as F8 03.
Bytes List16(uint16_t id, uint16_t count, std::initializer_list<Bytes> entries) {
    Bytes bytes = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(count),
                   static_cast<uint8_t>(count >> 8)};
    for (const Bytes& entry : entries) {
        bytes.insert(bytes.end(), entry.begin(), entry.end());
    }
    return bytes;
}

std::string Text(const uint8_t* pascal) { return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]); }

TEST(Xdmr2ConfigDecoders, OptionUnits) {
    struct Case {
        const char* what;
        Bytes answer;
        int32_t result;
        uint8_t memoryPresent;
        uint32_t memorySize;
        std::string font;
    };
    // 24 bytes, 4 for the list's head and 20 for the unit; the row that drops the last one leaves
    // the unit a byte short.
    const Bytes whole = List16(1016, 1, {Unit(2, "", 0, 512)});
    // Kind 1 carries the font name and kind 2 the memory size, and the last memory entry decides:
    // 512 followed by 0 means no memory. The prefix goes only when its colon is there, so "KVRD"
    // alone stays. In the row with a count of 3, the one good unit is not stored either.
    const Case cases[] = {
        {"the prefix removed", List16(1016, 2, {Unit(1, "KVRD:Mincho-Medium", 0, 0), Unit(2, "", 0, 256)}), 0, 1, 256,
         "Mincho-Medium"},
        {"a short prefix kept", List16(1016, 1, {Unit(1, "KVRD", 0, 0)}), 0, 0, 0, "KVRD"},
        {"the last memory size 0", List16(1016, 2, {Unit(2, "", 0, 512), Unit(2, "", 0, 0)}), 0, 0, 0, ""},
        {"a name cut to 32", List16(1016, 1, {Unit(1, std::string(40, 'F'), 0, 0)}), 0, 0, 0, std::string(32, 'F')},
        {"a count past the bytes", List16(1016, 3, {Unit(2, "", 0, 512)}), 9, 0x55, 0x55, "untouched"},
        {"a name past the bytes", List16(1016, 1, {{1, 0, 0, 40, 'K'}}), 9, 0x55, 0x55, "untouched"},
        {"an entry cut short", Bytes(whole.begin(), whole.end() - 1), 9, 0x55, 0x55, "untouched"},
        {"another attribute", List16(1015, 1, {Unit(2, "", 0, 512)}), 9, 0x55, 0x55, "untouched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Xdmr2OptionUnits units;
        // Start values that no good row expects: a rejected answer must leave them, and an
        // accepted one must replace them, even with 0 or an empty name where the list has no such
        // entry.
        units.memoryPresent = 0x55;
        units.memorySize = 0x55;
        units.fontName[0] = 9;
        std::memcpy(units.fontName + 1, "untouched", 9);
        EXPECT_EQ(xdmr2DecodeOptionUnits(c.answer.data(), c.answer.size(), &units), c.result);
        EXPECT_EQ(units.memoryPresent, c.memoryPresent);
        EXPECT_EQ(units.memorySize, c.memorySize);
        EXPECT_EQ(Text(units.fontName), c.font);
    }
}

TEST(Xdmr2ConfigDecoders, LanguagesAndTheVersionOf137) {
    // {u8 code, u8 length, bytes, Pascal version, u8 flag}.
    const auto entry = [](uint8_t code, const std::string& version, uint8_t flag) {
        // The byte after the code is the length of a byte string left empty here, so the version's
        // length follows directly; 137 with "1.0.0" starts 89 00 05.
        Bytes bytes = {code, 0, static_cast<uint8_t>(version.size())};
        Append(bytes, version);
        bytes.push_back(flag);
        return bytes;
    };
    const auto list = [](uint8_t count, std::initializer_list<Bytes> entries) {
        // This list has a 16-bit id, 100, but a count of one byte, so List16 does not fit it.
        Bytes bytes = {100, 0, count};
        for (const Bytes& e : entries) {
            bytes.insert(bytes.end(), e.begin(), e.end());
        }
        return bytes;
    };
    struct Case {
        const char* what;
        Bytes answer;
        int32_t result;
        uint32_t languages;
        uint32_t version;
    };
    // 137 gives bit 8 and 39 gives bit 1, hence the 9 of the first row. An entry flagged 0 adds
    // neither its bit nor its version. "2..1" loses one dot and becomes "2.1", read as 0x21, while
    // "12345", five characters, gives 0.
    const Case cases[] = {
        {"1.0.0 reads as 100", list(2, {entry(137, "1.0.0", 1), entry(39, "", 1)}), 0, 9, 0x10},
        {"five characters after the dots", list(1, {entry(137, "1.2.3.4.5", 1)}), 0, 8, 0},
        {"a dot after a removed one stays", list(1, {entry(137, "2..1", 1)}), 0, 8, 0x21},
        {"unflagged and out-of-range codes", list(3, {entry(137, "1", 0), entry(5, "", 1), entry(26, "", 1)}), 0, 32,
         0},
        {"every bit", list(6, {entry(39, "", 1), entry(100, "", 1), entry(131, "", 1), entry(137, "", 1),
                               entry(6, "", 1), entry(26, "", 1)}),
         0, 63, 0},
        {"a count past the bytes", list(3, {entry(137, "1.0", 1)}), 9, 0x55, 0x55},
        {"a version past the bytes", list(1, {{137, 0, 9, '1'}}), 9, 0x55, 0x55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row with a count of 3 has one good entry, yet both start values must survive it:
        // nothing is stored from a list that fails later on.
        uint32_t languages = 0x55;
        uint32_t version = 0x55;
        EXPECT_EQ(xdmr2DecodeBdlImage(c.answer.data(), c.answer.size(), &languages, &version), c.result);
        EXPECT_EQ(languages, c.languages);
        EXPECT_EQ(version, c.version);
    }
}

TEST(Xdmr2ConfigDecoders, ComponentsAndShortValues) {
    // {u8 kind, u16 number, Pascal text, u16 x 3}.
    const auto component = [](uint8_t kind, uint16_t number, const std::string& text, uint16_t second) {
        Bytes bytes = {kind, static_cast<uint8_t>(number), 0, static_cast<uint8_t>(text.size())};
        Append(bytes, text);
        bytes.insert(bytes.end(), {1, 0, static_cast<uint8_t>(second), 0, 3, 0});
        return bytes;
    };
    Xdmr2FirmVersion firm;
    // Kind 7 sets the FAX flag, and the first entry of kind 4 gives the number 5, the text "FW"
    // and the parts 1, 2, 3. The last entry would give 6 and 9 if it were taken.
    Bytes answer = List16(1050, 3, {component(7, 0, "FAX", 0), component(4, 5, "FW", 2), component(4, 6, "X", 9)});
    ASSERT_EQ(xdmr2DecodeFirmVersion(answer.data(), answer.size(), &firm), 0);
    EXPECT_EQ(firm.number, 5);
    EXPECT_EQ(Text(firm.text), "FW");
    EXPECT_EQ(firm.parts[1], 2) << "later firmware entries are passed over";
    EXPECT_EQ(firm.fax, 1);
    answer = List16(1050, 2, {component(4, 5, "FW", 2)});
    firm.number = 0x55;
    EXPECT_EQ(xdmr2DecodeFirmVersion(answer.data(), answer.size(), &firm), 9);
    EXPECT_EQ(firm.number, 0x55);

    uint8_t value = 0x55;
    uint32_t present = 0x55;
    // Id 2205 (9D 08), then two entries of a kind byte and a 16-bit value: kind 1 with 10 and kind
    // 3 with 40. The value stored is that of kind 3.
    const Bytes waste = {0x9D, 0x08, 2, 1, 10, 0, 3, 40, 0};
    EXPECT_EQ(xdmr2DecodeWasteInk(waste.data(), waste.size(), &value, &present), 0);
    EXPECT_EQ(value, 40);
    EXPECT_EQ(present, kXdmr2WasteInkPresent);
    const Bytes wasteShort = {0x9D, 0x08, 3, 3, 40, 0};
    EXPECT_EQ(xdmr2DecodeWasteInk(wasteShort.data(), wasteShort.size(), &value, &present), 9);

    uint8_t text[256] = {};
    const Bytes number = {0x2F, 0x04, 9, 'V'};
    EXPECT_EQ(xdmr2DecodePascal(number.data(), number.size(), 1071, text), 9) << "a length past the bytes";
    uint8_t language[3] = {};
    uint8_t country[3] = {};
    uint32_t code = 0x55;
    // Language and country take two bytes each and the code two more; here the code's high byte is
    // missing, so 17 must not be stored.
    const Bytes locale = {0xF0, 0x03, 'j', 'a', 'J', 'P', 17};
    EXPECT_EQ(xdmr2DecodeLocale(locale.data(), locale.size(), language, country, &code), 9);
    EXPECT_EQ(code, 0x55u);
    const Bytes localeWhole = {0xF0, 0x03, 'j', 'a', 'J', 'P', 17, 0};
    EXPECT_EQ(xdmr2DecodeLocale(localeWhole.data(), localeWhole.size(), language, country, &code), 0);
    EXPECT_EQ(Text(language), "ja");
    EXPECT_EQ(Text(country), "JP");
    EXPECT_EQ(code, 17u);
}

TEST(Xdmr2ConfigDecoders, MediumLibraryEntries) {
    // {u32 id, u16 code, Pascal name, u8 length, engine bytes}.
    const auto library = [](uint32_t id, uint16_t code, const std::string& name, const Bytes& engine) {
        // Only the lowest and highest byte of the id are written, enough for 7 and for 0x01000009,
        // which reads back as 16777225; an id using the middle bytes would come out wrong.
        Bytes bytes = {static_cast<uint8_t>(id), 0, 0, static_cast<uint8_t>(id >> 24), static_cast<uint8_t>(code), 0,
                       static_cast<uint8_t>(name.size())};
        Append(bytes, name);
        bytes.push_back(static_cast<uint8_t>(engine.size()));
        bytes.insert(bytes.end(), engine.begin(), engine.end());
        return bytes;
    };
    struct Case {
        const char* what;
        uint16_t asked;
        Bytes answer;
        int32_t result;
        uint32_t count;
        std::vector<std::string> entries;  // per entry "id code name engine-bytes"
    };
    // The third row promises 4 engine bytes and holds one. In the fourth the answer carries id 323
    // while 321 was asked, which is refused although the entry itself is well formed.
    const Case cases[] = {
        {"two entries, the second without a code", 321,
         List16(321, 2, {library(7, 1, "BrandA", {1, 2}), library(0x01000009, 0, "", {})}),
         0, 2, {"7 1 BrandA \x01\x02", "16777225 0  "}},
        {"no entry", 322, List16(322, 0, {}), 0, 0, {}},
        {"engine bytes past the answer", 321, List16(321, 1, {Bytes{7, 0, 0, 0, 1, 0, 0, 4, 1}}), 9, 0x55, {}},
        {"another attribute", 321, List16(323, 1, {library(7, 1, "B", {})}), 9, 0x55, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A non-null address that is no real block. A failing call must leave it, and a good call
        // without entries must replace it with null, or the MemFree at the end would be handed
        // this address.
        uint8_t* entries = reinterpret_cast<uint8_t*>(0x1);
        uint8_t* const untouched = entries;
        uint32_t count = 0x55;
        ASSERT_EQ(xdmr2DecodeMediumLibrary(c.answer.data(), c.answer.size(), c.asked, &entries, &count), c.result);
        EXPECT_EQ(count, c.count);
        if (c.result != 0) {
            EXPECT_EQ(entries, untouched) << "outs left as they were";
            continue;
        }
        std::vector<std::string> read;
        for (uint32_t i = 0; i < count; ++i) {
            // The entries lie in one block at a fixed distance, which the caller frees. The
            // numbers are copied out with memcpy, as their offsets need not be aligned.
            const uint8_t* entry = entries + i * kXdmr2MediumLibraryEntryBytes;
            uint32_t library = 0;
            uint16_t code = 0;
            std::memcpy(&library, entry + kXdmr2LibraryIdAt, sizeof library);
            std::memcpy(&code, entry + kXdmr2BrandCodeAt, sizeof code);
            read.push_back(std::to_string(library) + " " + std::to_string(code) + " " +
                           Text(entry + kXdmr2BrandNameAt) + " " +
                           std::string(reinterpret_cast<const char*>(entry + kXdmr2EngineBytesAt),
                                       entry[kXdmr2EngineLengthAt]));
        }
        EXPECT_EQ(read, c.entries);
        if (entries) {
            MemFree(entries);
        } else {
            EXPECT_EQ(count, 0u) << "no block for a list without entries";
        }
    }
}

}  // namespace
