// The numbered-item answer, the item statuses and the named-setting texts, decoded without a session.
#include "plugin_v1/Xdmr1NumberedDecoders.h"

#include <array>
#include <cstring>
#include <string_view>

#include "platform/bytes.h"
#include "plist/StrUtil.h"
#include "plugin_common/ProtocolReads.h"

namespace {

constexpr int32_t kNoRoom = -108;
constexpr int32_t kKeyAbsent = -9589;
constexpr int32_t kFoldFirst = 2;
constexpr int32_t kFoldLast = 32;

// The view points into the caller's buffer and is valid only as long as that buffer is. Null gives
// an empty view, which equals no name in the tables below.
std::string_view TextOf(const uint8_t* pascal) {
    return pascal ? std::string_view(reinterpret_cast<const char*>(pascal + 1), pascal[0]) : std::string_view();
}

// A decimal number from the first length characters of the Pascal text.
uint32_t NumberOfPrefix(const uint8_t* pascal, size_t length) {
    // The shortened copy carries its own length byte, so the caller's text stays unchanged. The
    // length must not exceed the text's own: for "512K" and 3, the copy holds 3, '5', '1', '2' and
    // the number is 512.
    uint8_t cut[256] = {static_cast<uint8_t>(length)};
    std::memcpy(cut + 1, pascal + 1, length);
    uint32_t value = 0;
    PStrToInt(cut, &value);
    return value;
}

struct KindMapping {
    uint32_t kind;
    uint32_t trayType;
    uint8_t alias;
};
constexpr KindMapping kTrayKinds[] = {{1, 1, 6}, {3, 3, 121}, {4, 2, 101}, {5, 4, 7}};
constexpr uint32_t kOtherTrayType = 1;
constexpr uint8_t kOtherTrayAlias = 12;

struct NamedValue {
    std::string_view name;
    uint32_t value;
};
constexpr NamedValue kMediumTypes[] = {
    {"FREE", 255}, {"NORMAL", 3},  {"THICK", 8},    {"OHP", 4},
    {"TRACING", 20}, {"GLOSS", 13}, {"NORMAL-L", 1}, {"THICK-H", 9},
};
constexpr uint32_t kOtherMediumType = 1;

constexpr NamedValue kFontBits[] = {
    {"Mincho-Medium", 1},      {"Gothic-Medium", 4},         {"RoundGothic-Light", 8},
    {"Kaisho-Medium", 16},     {"Kyokasho-Medium", 32},      {"Gyosho-Medium", 64},
    {"Mincho-Ultra-Bold-YM", 0x100}, {"Gothic-Bold-YO", 0x200},
};
// The bits 16, 32 and 64 are the ones kFontBits gives to three single fonts, so an option and font
// names can be joined in one mask; bit 2 comes from options alone.
constexpr NamedValue kFontOptionBits[] = {{"VX-7", 2}, {"VX-KB", 2 | 16 | 32 | 64}};

template <size_t N>
uint32_t ValueOfName(const NamedValue (&table)[N], const uint8_t* pascal, uint32_t otherwise) {
    // Names match on exact length and case; a null or unlisted name falls through to the caller's
    // default.
    const std::string_view text = TextOf(pascal);
    for (const NamedValue& entry : table) {
        if (entry.name == text) {
            return entry.value;
        }
    }
    return otherwise;
}

constexpr uint32_t kFillUnknown = 0xFFFFFFFE;
constexpr uint32_t kFillFull = 0xFFFFFFFD;
constexpr uint32_t kLevelUnknown = 255;
constexpr uint32_t kLevelFull = 100;

}  // namespace

void xdmr1BuildNumberedQuery(uint32_t item, uint32_t row, uint8_t (&params)[kXdmr1NumberedParamBytes]) {
    const std::array<uint32_t, 8> words = {kXdmr1NumberedTag, 0, kXdmr1NumberedSelector, 1, item, row, 0, 0};
    for (size_t i = 0; i < words.size(); ++i) {
        // Eight words of 4 bytes fill the 32-byte block exactly, with the item at byte 16 and the
        // row at byte 20.
        platform::StoreU32LE(params, i * 4, words[i]);
    }
}

int32_t xdmr1DecodeNumberedItem(std::span<const uint8_t> answer, uint32_t* a, uint32_t* b, uint8_t* data,
                                uint32_t* dataSize) {
    if (answer.size() > kXdmr1NumberedAnswerMax) {
        return kNoRoom;
    }
    platform::ByteReader reader(answer.data(), answer.size());
    reader.Skip(kXdmr1NumberedStatusOffset);
    const uint32_t status = reader.U32();
    const uint32_t value = reader.U32();
    const uint32_t length = reader.U32();
    // The data must have arrived whole: a length past the answer copies nothing.
    const uint8_t* bytes = reader.Take(length);
    // One check after the last read covers the words and the data, before any output is written.
    // An answer of 30 bytes that announces 8 data bytes would need 24 + 8 = 32 and ends here.
    if (reader.Failed()) {
        return static_cast<int32_t>(plugin::kShortAnswer);
    }
    if (a) {
        *a = status;
    }
    if (b) {
        *b = value;
    }
    // The status and value are already stored at this point, so a caller whose buffer is too small
    // still gets both; *dataSize keeps the caller's capacity, not the length that was needed.
    if (!data || !dataSize || *dataSize < length) {
        return kNoRoom;
    }
    if (length != 0) {
        std::memcpy(data, bytes, length);
    }
    *dataSize = length;
    return 0;
}

int32_t xdmr1ItemStatusResult(uint32_t status, bool textItem) {
    if (status == kXdmr1ItemStatusOk) {
        return 0;
    }
    return status == kXdmr1ItemStatusHandOn && !textItem ? kXdmr1ItemHandedOn : kXdmr1ItemFailed;
}

int32_t xdmr1FoldNumberedResult(int32_t result) {
    // The failed status 2 and the short-answer result 9 lie inside the folded range, so a reader
    // ending here reports them as success, with its outputs as far as they were filled. 15832, -50
    // and -108 pass through.
    return result == kKeyAbsent || (result >= kFoldFirst && result <= kFoldLast) ? 0 : result;
}

uint32_t xdmr1BufferSizeFromText(const uint8_t* pascalText) {
    return pascalText && pascalText[0] > 0 ? NumberOfPrefix(pascalText, pascalText[0] - 1u) : 0;
}

uint32_t xdmr1SpoolMemoryFromText(const uint8_t* pascalText) {
    // At least 3 characters leave one or more for the number after two are dropped. "8192KB" gives
    // 8192 / 1024 = 8, while "1000KB" gives 0 because the division drops the remainder.
    return pascalText && pascalText[0] >= 3 ? NumberOfPrefix(pascalText, pascalText[0] - 2u) / 1024 : 0;
}

uint8_t xdmr1SwitchFromText(const uint8_t* pascalText) { return TextOf(pascalText) == "ON" ? 1 : 0; }

uint32_t xdmr1TrayTypeOfKind(uint32_t kind) {
    for (const KindMapping& entry : kTrayKinds) {
        if (entry.kind == kind) {
            return entry.trayType;
        }
    }
    return kOtherTrayType;
}

uint8_t xdmr1TrayAliasOfKind(uint32_t kind) {
    for (const KindMapping& entry : kTrayKinds) {
        if (entry.kind == kind) {
            return entry.alias;
        }
    }
    return kOtherTrayAlias;
}

uint32_t xdmr1MediumTypeOfName(const uint8_t* pascalName) {
    return ValueOfName(kMediumTypes, pascalName, kOtherMediumType);
}

bool xdmr1TrayLevel(uint32_t capacity, uint32_t fill, uint32_t* level) {
    // The two marker values are tested before the capacity, so they give a level even when the
    // capacity is 0; read as signed numbers they would be -2 and -3.
    if (fill == kFillUnknown) {
        *level = kLevelUnknown;
        return true;
    }
    if (fill == kFillFull) {
        *level = kLevelFull;
        return true;
    }
    // Widening to 64 bits keeps fill x 100 from overflowing: 125 of 500 gives 12500 / 500 = 25. A
    // capacity above 0x7FFFFFFF turns negative and is refused like 0.
    const int64_t held = static_cast<int32_t>(capacity);
    if (held <= 0) {
        return false;
    }
    *level = static_cast<uint32_t>(static_cast<int64_t>(static_cast<int32_t>(fill)) * 100 / held);
    return true;
}

uint32_t xdmr1BinLevel(uint32_t capacity, uint32_t count) {
    // This guards the division and keeps the subtraction below from wrapping. The level is the
    // free share: 30 sheets in a bin for 100 give 70.
    if (capacity == 0 || count >= capacity) {
        return 0;
    }
    return static_cast<uint32_t>((static_cast<uint64_t>(capacity) - count) * 100 / capacity);
}

uint32_t xdmr1FontBitsOfName(const uint8_t* pascalName) {
    const std::string_view text = TextOf(pascalName);
    // The scan for "-H": after a mismatch it goes on with the next character, so a '-' that breaks a
    // match is not taken as the start of a new one.
    static constexpr char kPattern[] = "-H";
    size_t matched = 0;
    for (char c : text) {
        // In "A--H" the first '-' sets matched to 1, the second resets it to 0, and 'H' is then
        // compared with '-', so that name does not count as holding "-H".
        if (c == kPattern[matched]) {
            if (++matched == 2) {
                return 0;
            }
        } else {
            matched = 0;
        }
    }
    return ValueOfName(kFontBits, pascalName, 0);
}

uint32_t xdmr1FontBitsOfOption(const uint8_t* pascalName) { return ValueOfName(kFontOptionBits, pascalName, 0); }
