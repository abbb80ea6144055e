// The ready-made device methods and the big-endian reader and writer they use.
#include "devsim/methods.h"

#include <algorithm>
#include <memory>

namespace devsim {

// Reads width bytes, most significant first: 1, 244 read as width 2 gives 1 << 8 | 244 = 500. A
// read that would run past the end consumes nothing, returns 0 and makes each later read return 0
// too, so a caller can read a whole record and test for failure once.
uint64_t BeReader::read(unsigned width) {
    if (!ok_ || left() < width) {
        ok_ = false;
        return 0;
    }
    uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i) {
        value = value << 8 | bytes_[position_ + i];
    }
    position_ += width;
    return value;
}

// Writes the low width bytes of the value, highest first: 500 at width 2 gives 1, 244. Higher bits
// are dropped without notice, so 300 at width 1 is written as 44.
BeWriter& BeWriter::write(uint64_t value, unsigned width) {
    for (unsigned i = width; i > 0; --i) {
        bytes_.push_back(static_cast<uint8_t>(value >> (8 * (i - 1))));
    }
    return *this;
}

namespace methods {

namespace {

constexpr size_t kPaperAmountBytes = 9;
constexpr size_t kPreInfoMinimum = 23;
constexpr size_t kNumberedItemParamBytes = 32;
constexpr uint32_t kNumberedItemTag = 700;
constexpr uint16_t kBadArgument = 11;
// 32 bits wide, unlike the other refusals, because numberedItems puts it into a status word of its
// answer; trayMediumNames narrows it to use it as a method status.
constexpr uint32_t kNoSuchItem = 8;
constexpr uint16_t kNamedSettingMissing = 8;

// Does not check the length, so the caller must make sure that at + 3 is inside the vector. The
// casts come before the shifts because a byte of 128 or more, promoted to int, would reach the
// sign bit when shifted by 24.
uint32_t LoadLE32(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

void AppendLE32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (unsigned i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

}  // namespace

Method recorded() {
    return [](const MethodCall&) { return MethodResult{}; };
}

Method paperAmount() {
    // No parameters at all is also a query. Whatever is stored through call.store is what later
    // calls read back.
    return [](const MethodCall& call) {
        if (!call.params.empty()) {
            if (call.params.size() != kPaperAmountBytes) {
                return MethodResult{kBadArgument, {}, 0};
            }
        }
        // A record whose last byte is 0 asks for the amounts; any other is stored.
        if (!call.params.empty() && call.params.back() != 0) {
            // Read and written back through the big-endian helpers, so the record is the device's own.
            BeReader in(call.params);
            BeWriter out;
            // The record is 4 + 2 + 2 + 1 = 9 bytes. Since C++17 each call of the chain is
            // sequenced before the arguments of the next, so the reads happen left to right in
            // field order.
            out.u32(in.u32()).u16(in.u16()).u16(in.u16()).u8(in.u8());
            *call.store = out.take();
        }
        MethodResult result;
        // Until something has been stored, the answer is nine zero bytes. A storing call gets the
        // record it has just stored.
        result.bytes = call.store->empty() ? std::vector<uint8_t>(kPaperAmountBytes, 0) : *call.store;
        return result;
    };
}

Method paperAmount(uint32_t a, uint16_t b, uint16_t c, uint8_t d) {
    BeWriter initial;
    initial.u32(a).u16(b).u16(c).u8(d);
    // The store is only reachable through a call, so the initial amounts are put in when a call
    // finds it empty. This must come before inner runs, or a first query would answer zeros.
    return [held = initial.take(), inner = paperAmount()](const MethodCall& call) {
        if (call.store->empty()) {
            *call.store = held;
        }
        return inner(call);
    };
}

namespace {

constexpr size_t kColourEntryBytes = 3;
constexpr size_t kWordBytes = 2;

// Encodes a count byte, then 3 bytes per entry: the single pair {1, 500} becomes 1, 1, 1, 244. The
// count is one byte, so a list must stay within 255 entries.
std::vector<uint8_t> ColourList(const ColourValues& values) {
    BeWriter out;
    out.u8(static_cast<uint8_t>(values.size()));
    for (const auto& [colour, value] : values) {
        out.u8(colour).u16(value);
    }
    return out.take();
}

// A single zero byte is also how a list of no entries would look, so an update with count 0 counts
// as a query and changes nothing.
bool IsQuery(const std::vector<uint8_t>& params) { return params.size() == 1 && params[0] == 0; }

}  // namespace

Method ranks(ColourValues ranks) {
    return [bytes = ColourList(ranks)](const MethodCall&) {
        MethodResult result;
        result.bytes = bytes;
        return result;
    };
}

Method calibration(ColourValues values) {
    // An update is merged into the held list by colour: {1: 10, 2: 20} updated with {2: 25, 3: 30}
    // becomes {1: 10, 2: 25, 3: 30}. Query and update both answer the complete list. An empty
    // initial list is stored as one 0 byte, so the store no longer counts as empty afterwards.
    return [initial = std::move(values)](const MethodCall& call) {
        // The store holds the device's current list in its device form.
        if (call.store->empty()) {
            *call.store = ColourList(initial);
        }
        if (!IsQuery(call.params)) {
            // The empty test guards params[0]. The size must match the count exactly, 7 bytes for
            // 2 entries, so the reads below cannot run short.
            if (call.params.empty() || call.params.size() != 1 + kColourEntryBytes * call.params[0]) {
                return MethodResult{kBadArgument, {}, 0};
            }
            BeReader held(*call.store);
            ColourValues current;
            for (uint8_t n = held.u8(); n > 0; --n) {
                // Read in its own statement because the order in which function arguments are
                // evaluated is unspecified; two reads inside emplace_back could swap the fields.
                const uint8_t colour = held.u8();
                current.emplace_back(colour, held.u16());
            }
            BeReader in(call.params);
            for (uint8_t n = in.u8(); n > 0; --n) {
                const uint8_t colour = in.u8();
                const uint16_t value = in.u16();
                bool found = false;
                // The loop goes on after a match, so every held entry of the colour gets the
                // value. If the request repeats a colour, its last value stays.
                for (auto& entry : current) {
                    if (entry.first == colour) {
                        entry.second = value;
                        found = true;
                    }
                }
                if (!found) {
                    current.emplace_back(colour, value);
                }
            }
            *call.store = ColourList(current);
        }
        MethodResult result;
        result.bytes = *call.store;
        return result;
    };
}

// Unlike the colour lists, the words are stored low byte first, so 500 becomes 244, 1. An update
// replaces the whole list instead of merging into it.
Method adjustments(std::vector<uint16_t> values) {
    std::vector<uint8_t> initial{static_cast<uint8_t>(values.size())};
    for (uint16_t value : values) {
        initial.push_back(static_cast<uint8_t>(value));
        initial.push_back(static_cast<uint8_t>(value >> 8));
    }
    return [initial = std::move(initial)](const MethodCall& call) {
        if (call.store->empty()) {
            *call.store = initial;
        }
        if (!IsQuery(call.params)) {
            // One count byte and two bytes per word: count 2 needs 5 bytes. The accepted
            // parameters already have the stored form and are kept as they are.
            if (call.params.empty() || call.params.size() != 1 + kWordBytes * call.params[0]) {
                return MethodResult{kBadArgument, {}, 0};
            }
            *call.store = call.params;
        }
        MethodResult result;
        result.bytes = *call.store;
        return result;
    };
}

Method fonts(std::vector<std::string> names) {
    return [names = std::move(names)](const MethodCall& call) {
        // The bounds test proves that the second length byte exists before reading it. With
        // component "ab" and font "xyz", p[2] is 2, the font's length is at 3 + 2 = 5 and the
        // total must be 4 + 2 + 3 = 9.
        const std::vector<uint8_t>& p = call.params;
        // {1, 0, Pascal component, Pascal font}, nothing after.
        if (p.size() < 4 || p[0] != 1 || p[1] != 0 || size_t{3} + p[2] >= p.size() ||
            size_t{4} + p[2] + p[3 + p[2]] != p.size()) {
            return MethodResult{kBadArgument, {}, 0};
        }
        const size_t at = 3 + p[2];
        const std::string font(p.begin() + static_cast<std::ptrdiff_t>(at + 1), p.end());
        // The component plays no part in the lookup, and the font must match exactly. A missing
        // font is no refusal: the request is echoed with a final 0 instead of 1.
        bool present = false;
        for (const std::string& name : names) {
            present = present || name == font;
        }
        MethodResult result;
        result.bytes = p;
        result.bytes.push_back(present ? 1 : 0);
        return result;
    };
}

Method namedSettings(std::map<std::string, NamedSetting> table) {
    return [table = std::move(table)](const MethodCall& call) {
        const std::vector<uint8_t>& p = call.params;
        // The name's length byte must account for all bytes after it. The first byte may have any
        // value and is echoed in the answer.
        if (p.size() < 3 || p[1] != 0 || size_t{3} + p[2] != p.size()) {
            return MethodResult{kBadArgument, {}, 0};
        }
        const std::string name(p.begin() + 3, p.end());
        const auto found = table.find(name);
        if (found == table.end()) {
            return MethodResult{kNamedSettingMissing, {}, 0};
        }
        const NamedSetting& setting = found->second;
        MethodResult result;
        result.bytes = {p[0], static_cast<uint8_t>(name.size())};
        result.bytes.insert(result.bytes.end(), name.begin(), name.end());
        // The setting's text carries a one-byte length, so a table entry's text must stay within
        // 255 bytes.
        result.bytes.insert(result.bytes.end(), {0, setting.kind, setting.value, static_cast<uint8_t>(setting.text.size())});
        result.bytes.insert(result.bytes.end(), setting.text.begin(), setting.text.end());
        return result;
    };
}

Method preInfo() {
    return [](const MethodCall& call) {
        // A block that is too short leaves the stored one untouched. A longer one is kept whole,
        // without being interpreted.
        if (call.params.size() < kPreInfoMinimum) {
            return MethodResult{kBadArgument, {}, 0};
        }
        *call.store = call.params;
        return MethodResult{};
    };
}

Method storedByte() {
    // There is no query form here: a 0 byte is stored and echoed like any other.
    return [](const MethodCall& call) {
        if (call.params.size() != 1) {
            return MethodResult{kBadArgument, {}, 0};
        }
        *call.store = call.params;
        return MethodResult{1, call.params, 0};
    };
}

// The number goes into the data as four little-endian bytes, while the item's value word stays 0.
NumberedItem numberItem(uint32_t number, uint32_t status) {
    NumberedItem item{status, 0, {}};
    AppendLE32(item.data, number);
    return item;
}

// The text needs no terminator or length of its own, since numberedItems sends the data size ahead
// of it.
NumberedItem textItem(const std::string& text, uint32_t status) {
    return NumberedItem{status, 0, std::vector<uint8_t>(text.begin(), text.end())};
}

Method numberedItems(std::map<std::pair<uint32_t, uint32_t>, NumberedItem> table) {
    return [table = std::move(table)](const MethodCall& call) {
        // The size is tested first, so the loads at 0, 16 and 20 stay inside the 32 bytes.
        if (call.params.size() != kNumberedItemParamBytes || LoadLE32(call.params, 0) != kNumberedItemTag) {
            return MethodResult{kBadArgument, {}, 0};
        }
        const auto found = table.find({LoadLE32(call.params, 16), LoadLE32(call.params, 20)});
        // An unknown key is reported inside the answer, as status word 8 with no data, and not as
        // a refusal of the method.
        const NumberedItem item = found == table.end() ? NumberedItem{kNoSuchItem, 0, {}} : found->second;
        MethodResult result;
        // Six little-endian words make a 24-byte header, the last being the data size. An item
        // from numberItem thus answers 28 bytes, with 4 in that word.
        for (uint32_t word : {kNumberedItemTag, 0u, 0u, item.status, item.value,
                              static_cast<uint32_t>(item.data.size())}) {
            AppendLE32(result.bytes, word);
        }
        result.bytes.insert(result.bytes.end(), item.data.begin(), item.data.end());
        return result;
    };
}

namespace {

constexpr uint8_t kProgressDone = 100;
constexpr uint8_t kProgressStep = 50;
constexpr size_t kFontListParamBytes = 9;

MethodResult Bytes(std::vector<uint8_t> bytes) {
    MethodResult result;
    result.bytes = std::move(bytes);
    return result;
}

}  // namespace

Method partsLevel(uint32_t level, uint8_t second, uint8_t third) {
    std::vector<uint8_t> bytes;
    AppendLE32(bytes, level);
    bytes.push_back(second);
    bytes.push_back(third);
    return [bytes](const MethodCall&) { return Bytes(bytes); };
}

Method inkTanks(ColourValues amounts) {
    return [bytes = ColourList(amounts)](const MethodCall&) { return Bytes(bytes); };
}

// Count and words are both two bytes, high byte first: the list {5} becomes 0, 1, 0, 5.
Method wordList(std::vector<uint16_t> words) {
    BeWriter out;
    out.u16(static_cast<uint16_t>(words.size()));
    for (uint16_t word : words) {
        out.u16(word);
    }
    return [bytes = out.take()](const MethodCall&) { return Bytes(bytes); };
}

DiskMethods disks(uint8_t checkResult) {
    // Shared by the normalFormat and progress methods and by copies of them, and kept alive by
    // their captures. It starts at done, so a poll before any format answers 100.
    auto progress = std::make_shared<uint8_t>(kProgressDone);
    DiskMethods methods;
    methods.check = [checkResult](const MethodCall&) { return Bytes({checkResult}); };
    methods.normalFormat = [progress](const MethodCall&) {
        *progress = 0;
        return Bytes({0});
    };
    methods.progress = [progress](const MethodCall&) {
        // The value is taken before the step, so polls after a format answer 0, 50, 100 and then
        // stay at 100.
        const uint8_t now = *progress;
        *progress = static_cast<uint8_t>(std::min<int>(kProgressDone, now + kProgressStep));
        return Bytes({now});
    };
    methods.quickFormat = [](const MethodCall& call) {
        if (call.params.size() != 1) {
            return MethodResult{kBadArgument, {}, 0};
        }
        return Bytes({call.params[0]});
    };
    return methods;
}

Method fontList(std::vector<std::string> names, size_t perPage) {
    return [names = std::move(names), perPage](const MethodCall& call) {
        // A page size of 0 is refused because the next page number is computed by dividing by it.
        if (call.params.size() != kFontListParamBytes || perPage == 0) {
            return MethodResult{kBadArgument, {}, 0};
        }
        // The page number is the first two parameter bytes, low byte first, counted from 0; the
        // other seven are not looked at.
        const size_t first = static_cast<size_t>(call.params[0] | call.params[1] << 8) * perPage;
        const size_t end = std::min(names.size(), first + perPage);
        // 0 can mean that nothing follows because page 0 is never a next page. With 5 names and 2
        // per page, page 1 covers 2 to 4 and names page 2; page 2 covers 4 to 5 and answers 0.
        const size_t next = end < names.size() ? first / perPage + 1 : 0;
        std::vector<uint8_t> bytes{static_cast<uint8_t>(next), static_cast<uint8_t>(next >> 8), 0};
        // For a page past the end, end is smaller than first, and the unsigned subtraction would
        // wrap. Such a page answers count 0 and no names.
        const size_t count = end > first ? end - first : 0;
        bytes.push_back(static_cast<uint8_t>(count));
        bytes.push_back(static_cast<uint8_t>(count >> 8));
        for (size_t i = first; i < end; ++i) {
            bytes.insert(bytes.end(), {0, 0, static_cast<uint8_t>(names[i].size())});
            bytes.insert(bytes.end(), names[i].begin(), names[i].end());
        }
        return Bytes(std::move(bytes));
    };
}

Method calibrationInfo(uint8_t mode, std::vector<CalibrationEntry> entries) {
    BeWriter out;
    out.u8(mode).u8(static_cast<uint8_t>(entries.size()));
    for (const CalibrationEntry& e : entries) {
        // Each entry takes 1 + 1 + 2 + 1 + 4 + 4 + 1 = 14 bytes after the two header bytes, so two
        // entries give 30.
        out.u8(e.listId).u8(e.type).u16(e.mediumType).u8(e.calibrated).u32(e.dateWord).u32(e.timeWord).u8(
            e.extendedMode);
    }
    return [bytes = out.take()](const MethodCall&) { return Bytes(bytes); };
}

namespace {

constexpr size_t kCardIdZeroBytes = 10;
constexpr size_t kCardIdLength = 8;
constexpr uint16_t kUnknownCard = 8;

}  // namespace

Method cardUsers(std::map<std::string, uint32_t> table) {
    return [table = std::move(table)](const MethodCall& call) {
        const std::vector<uint8_t>& p = call.params;
        // Ten zero bytes, the length 8 and eight identifier bytes make 19. The size test comes
        // first because the other two tests index into the bytes.
        const bool shaped = p.size() == kCardIdZeroBytes + 1 + kCardIdLength && p[kCardIdZeroBytes] == kCardIdLength &&
                            std::all_of(p.begin(), p.begin() + kCardIdZeroBytes, [](uint8_t b) { return b == 0; });
        if (!shaped) {
            return MethodResult{kBadArgument, {}, 0};
        }
        const std::string id(p.begin() + kCardIdZeroBytes + 1, p.end());
        const auto found = table.find(id);
        if (found == table.end()) {
            return MethodResult{kUnknownCard, {}, 0};
        }
        std::vector<uint8_t> bytes;
        // The number is sent low byte first, unlike the fields written with BeWriter.
        AppendLE32(bytes, found->second);
        return Bytes(std::move(bytes));
    };
}

Method trayMediumNames(std::map<std::string, std::string> names) {
    return [names = std::move(names)](const MethodCall& call) {
        const std::vector<uint8_t>& p = call.params;
        if (p.size() < 3 || p[0] != 1 || p[1] != 255 || p.size() != size_t{3} + p[2]) {
            return MethodResult{kBadArgument, {}, 0};
        }
        const std::string setting(p.begin() + 3, p.end());
        const auto found = names.find(setting);
        if (found == names.end()) {
            return MethodResult{static_cast<uint16_t>(kNoSuchItem), {}, 0};
        }
        // {3 zero bytes, Pascal setting, 5 zero bytes, Pascal value}.
        std::string answer(3, '\0');
        // Setting and value each have a one-byte length. For "ab" and "xyz" the answer is 3 + 1 +
        // 2 + 5 + 1 + 3 = 15 bytes.
        answer += static_cast<char>(setting.size());
        answer += setting;
        answer.append(5, '\0');
        answer += static_cast<char>(found->second.size());
        answer += found->second;
        std::vector<uint8_t> bytes(answer.begin(), answer.end());
        return Bytes(std::move(bytes));
    };
}

}  // namespace methods

}  // namespace devsim
