// The version-1 status decoders over byte vectors: attribute 219's state and detail-code list (the
// 0x0320 rule, up to 255 further codes), attribute 126's panel state, the model names and the component
// list's rule, and the support lists; short and lying answers give 9. Every vector lies in a heap block of
// exactly its length, so a read past it stops the sanitized run.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "devsim/profile_values.h"
#include "devsim/value.h"
#include "plugin_v1/Xdmr1StatusDecoders.h"

namespace {

// Little-endian answer bytes, built field by field.
class Answer {
public:
    explicit Answer(uint16_t id) { U16(id); }
    Answer& U8(uint32_t v) {
        bytes_.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    // The low byte goes first: 0x0320 becomes 20 03. The chained calls run from left to right, and
    // U8 keeps just the low eight bits of what it gets.
    Answer& U16(uint32_t v) { return U8(v).U8(v >> 8); }
    Answer& U32(uint32_t v) { return U16(v).U16(v >> 16); }
    Answer& Pascal(const std::string& text) {
        U8(static_cast<uint32_t>(text.size()));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    // Takes bytes off the end to make a short answer. The drop must not exceed the size, or the
    // subtraction wraps; Cut(2) on a bare id leaves an empty answer.
    Answer& Cut(size_t drop) {
        bytes_.resize(bytes_.size() - drop);
        return *this;
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// A copy of the answer in a block of exactly its size.
class Exact {
public:
    // An empty answer still gets a block of one byte, so the pointer is real while the span has
    // length 0.
    explicit Exact(const Answer& answer) : size_(answer.bytes().size()), block_(new uint8_t[size_ == 0 ? 1 : size_]) {
        // An empty vector's data() may be null, which memcpy must not be given even for 0 bytes.
        if (size_ > 0) {
            std::memcpy(block_.get(), answer.bytes().data(), size_);
        }
    }
    // The span borrows the block. In calls such as Exact(answer).span() the temporary lives until
    // the full expression ends, long enough for the decoder to read it.
    std::span<const uint8_t> span() const { return {block_.get(), size_}; }

private:
    // Stays declared before block_: members are initialised in this order, and the block's size is
    // taken from it.
    size_t size_;
    std::unique_ptr<uint8_t[]> block_;
};

// Byte 0 is the length and the characters start at byte 1; there is no ending zero to rely on.
std::string Text(const uint8_t* pascal) { return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]); }

// Attribute 219 with the given detail code, online word and further codes.
Answer State219(uint32_t detail, uint32_t online, const std::vector<uint32_t>& further) {
    Answer answer(219);
    // Laid out from byte 0: id 2 bytes, a byte, the 32-bit status, a byte, the detail code at 8,
    // the online word at 12 and the count at 16. The further codes start at 17, four bytes each,
    // and the count byte limits them to 255.
    answer.U8(3).U32(0x01020304).U8(4).U32(detail).U32(online).U8(static_cast<uint32_t>(further.size()));
    for (uint32_t code : further) {
        answer.U32(code);
    }
    return answer;
}

TEST(V1StatusDecoders, ComponentStateTakesOnlineAndTheDetailCodeByTheirRules) {
    struct Case {
        const char* what;
        uint32_t detail;
        uint32_t online;
        std::vector<uint32_t> further;
        bool force;
        uint32_t wantDetail;
        uint8_t wantOnline;
    };
    // The rule looks at the upper 16 bits. With 0x03200001, the entry 0x03200009 is passed over
    // although it is the largest number, and of 0x00010003 and 0x00020001 the larger wins. A plain
    // code such as 0x00010002 stands even when the list holds the larger 0x00050000.
    const Case cases[] = {
        {"a plain detail code stands", 0x00010002, 0, {0x00050000}, false, 0x00010002, 0},
        {"0x0320: the larger of the others, one more 0x0320 passed over",
         0x03200001,
         1,
         {0x03200009, 0x00010003, 0x00020001},
         false,
         0x00020001,
         1},
        {"0x0320: order of the list does not matter",
         0x03200001,
         1,
         {0x00020001, 0x03200009, 0x00010003},
         false,
         0x00020001,
         1},
        {"0x0320 everywhere: 0", 0x03200001, 1, {0x03200002, 0x0320FFFF}, false, 0, 1},
        {"0x0320 and no further codes: 0", 0x03200001, 1, {}, false, 0, 1},
        {"online 2 is not taken: the default stays", 0, 2, {}, false, 0, 1},
        {"online forced by the model rule", 0, 0, {}, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new state for each row: online starts as 1, which is what the row with online 2
        // expects to find left in place.
        Xdmr1ComponentState state;
        ASSERT_EQ(xdmr1DecodeComponentState(Exact(State219(c.detail, c.online, c.further)).span(), c.force, &state), 0);
        EXPECT_EQ(state.detailCode, c.wantDetail);
        EXPECT_EQ(state.online, c.wantOnline);
        // These three come straight from the answer, whatever the detail code and online rules
        // decided.
        EXPECT_EQ(state.stateWord1, 3u);
        EXPECT_EQ(state.statusCode, 0x01020304u);
        EXPECT_EQ(state.stateWord2, 4u);
    }
}

TEST(V1StatusDecoders, DetailCodeListCountsInSixteenBits) {
    // With 255 further codes the list has 256 entries including the detail code; an 8-bit count
    // would wrap to 0.
    for (size_t n : {size_t{0}, size_t{1}, size_t{255}}) {
        SCOPED_TRACE(n);
        std::vector<uint32_t> further;
        for (size_t i = 0; i < n; ++i) {
            further.push_back(static_cast<uint32_t>(0x1000 + i));
        }
        uint32_t codes[kXdmr1DetailCodesMax] = {};
        uint16_t count = 99;
        ASSERT_EQ(xdmr1DecodeDetailCodeList(Exact(State219(0x03200007, 1, further)).span(), codes, &count), 0);
        ASSERT_EQ(count, n + 1);
        // The 0x0320 rule belongs to the component state. Here the code 0x03200007 is kept as
        // entry 0, and the further codes follow from entry 1.
        EXPECT_EQ(codes[0], 0x03200007u) << "the list holds the detail code as it came";
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(codes[1 + i], further[i]);
        }
    }
}

TEST(V1StatusDecoders, PanelStateReadsTheTextsAfterTheCodes) {
    // The order is two state bytes, more, online, the detail code, a count with its codes, then a
    // count with its texts. Two codes of four bytes put the text count at byte 19 and the first
    // text at 20, so the texts are found only by stepping over the codes.
    Answer whole(126);
    whole.U8(3)
        .U8(7)
        .U8(1)
        .U8(0)
        .U32(0x00040005)
        .U8(2)
        .U32(11)
        .U32(12)
        .U8(3)
        .Pascal("PAPER OUT")
        .Pascal(std::string(40, 'x'))
        .Pascal("third");
    Xdmr1ComponentState state;
    ASSERT_EQ(xdmr1DecodePanelState(Exact(whole).span(), Xdmr1PanelUse::kWhole, &state), 0);
    EXPECT_EQ(state.stateByte1, 3);
    EXPECT_EQ(state.stateByte2, 7);
    EXPECT_EQ(state.online, 0);
    EXPECT_EQ(state.detailCode, 0x00040005u);
    EXPECT_EQ(Text(state.panelMessage), "PAPER OUT");
    // The text of 40 characters is shortened in the state, but all 40 bytes still belong to it in
    // the answer.
    EXPECT_EQ(Text(state.panelMessage2), std::string(32, 'x')) << "cut to 32";

    Xdmr1ComponentState textsOnly;
    // A value the answer does not contain (it has 0x00040005), so finding 77 afterwards proves the
    // field was left alone.
    textsOnly.detailCode = 77;
    ASSERT_EQ(xdmr1DecodePanelState(Exact(whole).span(), Xdmr1PanelUse::kPanelTextsOnly, &textsOnly), 0);
    // The defaults 1 and 1 remain although the answer carries 3 and 0; in this mode just the
    // messages are taken.
    EXPECT_EQ(textsOnly.stateByte1, 1) << "the state came from elsewhere";
    EXPECT_EQ(textsOnly.online, 1);
    EXPECT_EQ(textsOnly.detailCode, 77u);
    EXPECT_EQ(Text(textsOnly.panelMessage), "PAPER OUT");

    // Without more (the answer ends after state byte 2, or more is 0): the state bytes only.
    for (const Answer& bare : {Answer(126).U8(5).U8(6), Answer(126).U8(5).U8(6).U8(0).U8(0).U32(9)}) {
        Xdmr1ComponentState fresh;
        ASSERT_EQ(xdmr1DecodePanelState(Exact(bare).span(), Xdmr1PanelUse::kWhole, &fresh), 0);
        EXPECT_EQ(fresh.stateByte1, 5);
        EXPECT_EQ(fresh.stateByte2, 6);
        // The second answer has online 0 and detail code 9 behind a more byte of 0. Neither may be
        // used, so the defaults 1 and 0 remain.
        EXPECT_EQ(fresh.online, 1);
        EXPECT_EQ(fresh.detailCode, 0u);
        EXPECT_EQ(fresh.panelMessage[0], 0);
    }
}

TEST(V1StatusDecoders, ModelNamesAndTheComponentRule) {
    uint8_t model[256] = {};
    // 1056 has a 16-bit code between the id and the text, so its length byte is at 4. For 124 the
    // text follows the id directly and the length byte is at 2.
    ASSERT_EQ(xdmr1DecodeModelName(Exact(Answer(1056).U16(3).Pascal("SimPrinter-1")).span(), model), 0);
    EXPECT_EQ(Text(model), "SimPrinter-1");
    ASSERT_EQ(xdmr1DecodePrinterModelName(Exact(Answer(124).Pascal("Printer 124")).span(), model), 0);
    EXPECT_EQ(Text(model), "Printer 124");

    struct Component {
        std::string name;
        uint16_t second;
    };
    const auto components = [](std::initializer_list<Component> entries) {
        Answer answer(1050);
        answer.U16(static_cast<uint32_t>(entries.size()));
        for (const Component& entry : entries) {
            // The number that decides is the second 16-bit word after the name. The fields around
            // it are fixed fillers that the decoder has to step over to find the next entry.
            answer.U8(4).U16(3).Pascal(entry.name).U16(1).U16(entry.second).U16(3);
        }
        return answer;
    };
    struct Case {
        const char* what;
        Answer answer;
        uint32_t spaces;
    };
    // An entry counts when its name is exactly KVRD and its number is at least 4096. The 9000s in
    // the third row would pass on the number, so the name alone rules them out; "KVRD " fails by
    // its trailing space.
    const Case cases[] = {
        {"KVRD at 4096", components({{"KVRD", 4096}}), 1},
        {"KVRD at 4095", components({{"KVRD", 4095}}), 0},
        {"another name, and KVRD in other letters", components({{"FW", 9000}, {"kvrd", 9000}, {"KVRD ", 9000}}), 0},
        {"a space for every entry", components({{"KVRD", 4096}, {"FW", 1}, {"KVRD", 0xFFFF}}), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t spaces = 99;
        ASSERT_EQ(xdmr1DecodeKvrdSpaces(Exact(c.answer).span(), &spaces), 0);
        EXPECT_EQ(spaces, c.spaces);
    }

    // A length byte of 255 is the most a Pascal string can say; one more would wrap it to 0 and
    // lose the whole name.
    uint8_t full[256] = {255};
    std::memset(full + 1, 'M', 255);
    xdmr1AppendSpaces(full, 1);
    EXPECT_EQ(full[0], 255) << "no space past 255 characters";
    EXPECT_EQ(full[255], 'M');
    // Both the characters and the length byte change: 6 becomes 8. The unused part of the array
    // gives the room for it.
    uint8_t name[256] = {6, 'T', 'z', '6', '6', '2', '4'};
    xdmr1AppendSpaces(name, 2);
    EXPECT_EQ(Text(name), "Tz6624  ");
}

TEST(V1StatusDecoders, SupportListsReadInListOrder) {
    struct Case {
        const char* what;
        uint16_t id;
        std::vector<std::pair<uint8_t, uint8_t>> entries;
        uint8_t first;
        uint8_t second;
    };
    // Entries take effect in list order: for the binding print, 2 is undone by the 1 after it,
    // while the 3 that follows still sets the second output, giving 0 and 1. An entry counts with
    // flag 1, so a flag of 2 is as good as 0.
    const Case cases[] = {
        {"plex 1 and 2", kXdmr1AttrPlex, {{1, 1}, {2, 1}}, 1, 1},
        {"plex 4 alone", kXdmr1AttrPlex, {{4, 1}}, 0, 1},
        {"plex flags other than 1 do not count", kXdmr1AttrPlex, {{1, 0}, {2, 2}}, 0, 0},
        {"binding print 2, then 1 clears, then 3", kXdmr1AttrBindingPrint, {{2, 1}, {1, 1}, {3, 1}}, 0, 1},
        {"binder sheet 2 and 3", kXdmr1AttrBinderSheet, {{2, 1}, {3, 1}}, 1, 1},
        {"additional sheet 1 alone", kXdmr1AttrAdditionalSheet, {{1, 1}}, 0, 0},
        {"an empty list", kXdmr1AttrAdditionalSheet, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Answer answer(c.id);
        answer.U8(static_cast<uint32_t>(c.entries.size()));
        for (const auto& [code, flag] : c.entries) {
            answer.U8(code).U8(flag);
        }
        // Started at 9 so that an expected 0 has to be written by the decoder, even for an empty
        // list.
        uint8_t first = 9;
        uint8_t second = 9;
        // The plex decoder has an answer layout of its own attribute, while the sheet decoder
        // serves several attributes and is told which id to expect.
        const intptr_t result = c.id == kXdmr1AttrPlex
                                    ? xdmr1DecodePlexSupport(Exact(answer).span(), &first, &second)
                                    : xdmr1DecodeSheetSupport(Exact(answer).span(), c.id, &first, &second);
        ASSERT_EQ(result, 0);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
    }
    uint8_t value = 9;
    EXPECT_EQ(xdmr1DecodeByteValue(Exact(Answer(161).U8(2)).span(), 161, &value), 0);
    EXPECT_EQ(value, 2);
}

// Answers too short for their layout, counts their bytes cannot hold, another attribute or nothing at
// all: 9, and the outputs as the decoders promise.
TEST(V1StatusDecoders, ShortAndLyingAnswersGiveNine) {
    using Decode = intptr_t (*)(std::span<const uint8_t>);
    // These wrappers turn a broken promise into -1, which the final comparison with 9 then
    // catches. On failure the state must be untouched, so 55 has to survive.
    const auto state = [](std::span<const uint8_t> bytes) {
        Xdmr1ComponentState s;
        s.detailCode = 55;
        const intptr_t result = xdmr1DecodeComponentState(bytes, false, &s);
        return result == 0 || s.detailCode == 55 ? result : -1;
    };
    // Here the promise is the opposite one: a failed list sets its count to 0, so a caller looping
    // over it does nothing.
    const auto list = [](std::span<const uint8_t> bytes) {
        uint32_t codes[kXdmr1DetailCodesMax];
        uint16_t count = 7;
        const intptr_t result = xdmr1DecodeDetailCodeList(bytes, codes, &count);
        return result == 0 || count == 0 ? result : -1;
    };
    // The panel decoder must check the whole answer before it stores anything: state byte 1 is
    // readable in all of these rows, yet 44 has to remain.
    const auto panel = [](std::span<const uint8_t> bytes) {
        Xdmr1ComponentState s;
        s.stateByte1 = 44;
        const intptr_t result = xdmr1DecodePanelState(bytes, Xdmr1PanelUse::kWhole, &s);
        return result == 0 || s.stateByte1 == 44 ? result : -1;
    };
    // A failed model read leaves an empty string, not the old "abc", so a caller cannot show a
    // stale name.
    const auto model = [](std::span<const uint8_t> bytes) {
        uint8_t name[256] = {3, 'a', 'b', 'c'};
        const intptr_t result = xdmr1DecodeModelName(bytes, name);
        return result == 0 || name[0] == 0 ? result : -1;
    };
    const auto printerModel = [](std::span<const uint8_t> bytes) {
        uint8_t name[256] = {3, 'a', 'b', 'c'};
        const intptr_t result = xdmr1DecodePrinterModelName(bytes, name);
        return result == 0 || name[0] == 0 ? result : -1;
    };
    const auto components = [](std::span<const uint8_t> bytes) {
        uint32_t spaces = 5;
        const intptr_t result = xdmr1DecodeKvrdSpaces(bytes, &spaces);
        return result == 0 || spaces == 0 ? result : -1;
    };
    // Both outputs have to be cleared, even when the first pairs were readable before the list ran
    // out.
    const auto plex = [](std::span<const uint8_t> bytes) {
        uint8_t first = 5;
        uint8_t second = 5;
        const intptr_t result = xdmr1DecodePlexSupport(bytes, &first, &second);
        return result == 0 || (first == 0 && second == 0) ? result : -1;
    };
    const auto sheet = [](std::span<const uint8_t> bytes) {
        uint8_t first = 5;
        uint8_t second = 5;
        const intptr_t result = xdmr1DecodeSheetSupport(bytes, kXdmr1AttrBindingPrint, &first, &second);
        return result == 0 || (first == 0 && second == 0) ? result : -1;
    };
    struct Case {
        const char* what;
        Decode decode;
        Answer answer;
    };
    // Short answers stop inside a field: 17 bytes cut by 3 leave two of the online word's four.
    // Lying ones name more than follows: count 3 with two pairs, or two codes with one present.
    // The 1050 entry without its last word already shows KVRD and 5000, but must not count. Rows
    // with another attribute are otherwise well formed, so the id alone gets them refused.
    const Case cases[] = {
        {"219 without its further codes", +state, State219(1, 1, {2, 3}).Cut(4)},
        {"219 cut in the online word", +state, State219(1, 1, {}).Cut(3)},
        {"219 of another attribute", +state, Answer(218).U8(1).U32(0).U8(1).U32(0).U32(0).U8(0)},
        {"219 list: count past the bytes", +list, State219(1, 1, {2}).Cut(1)},
        {"219 list: nothing at all", +list, Answer(219).Cut(2)},
        {"126 cut in state byte 2", +panel, Answer(126).U8(1)},
        {"126 with more and nothing after", +panel, Answer(126).U8(1).U8(0).U8(1)},
        {"126 with m codes past the bytes", +panel, Answer(126).U8(1).U8(0).U8(1).U8(1).U32(0).U8(2).U32(1)},
        {"126 with k texts past the bytes", +panel, Answer(126).U8(1).U8(0).U8(1).U8(1).U32(0).U8(0).U8(3).Pascal("A")},
        {"126 with a text longer than its bytes", +panel,
         Answer(126).U8(1).U8(0).U8(1).U8(1).U32(0).U8(0).U8(1).Pascal("READY").Cut(1)},
        {"1056 with a text longer than its bytes", +model, Answer(1056).U16(0).Pascal("SimPrinter").Cut(2)},
        {"1056 without its code", +model, Answer(1056).U8(0)},
        {"1056 answered as nothing", +model, Answer(1056).Cut(2)},
        {"124 with a text longer than its bytes", +printerModel, Answer(124).Pascal("Sim").Cut(1)},
        {"1050 with a count past its entries", +components,
         Answer(1050).U16(2).U8(4).U16(3).Pascal("KVRD").U16(1).U16(5000).U16(3)},
        {"1050 with an entry cut short", +components, Answer(1050).U16(1).U8(4).U16(3).Pascal("KVRD").U16(1).U16(5000)},
        {"2058 with a count past its pairs", +plex, Answer(2058).U8(3).U8(1).U8(1).U8(2).U8(1)},
        {"2058 with half a pair", +plex, Answer(2058).U8(1).U8(1)},
        {"2185 of another attribute", +sheet, Answer(2097).U8(1).U8(2).U8(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.decode(Exact(c.answer).span()), 9);
    }
}

// The built-in profile's status attributes in devsim's wire image, as the wrapper hands them on ({u16
// id, value}): each reads as the status keys answer them.
TEST(V1StatusDecoders, TheBuiltInProfileReadsAsItsKeysAnswer) {
    const auto answer = [](uint32_t object, uint16_t id) {
        for (const devsim::ProfileValue& value : devsim::ProfileV1Values()) {
            if (value.object == object && value.id == id) {
                Answer bytes(id);
                // The wire image holds the value without its attribute id, which the Answer
                // constructor has already put in front.
                const std::vector<uint8_t> wire = devsim::WireImage(value.value).value();
                for (uint8_t byte : wire) {
                    bytes.U8(byte);
                }
                return bytes;
            }
        }
        // Records the failure without leaving the lambda, which still has to return an answer; a
        // bare id does for that.
        ADD_FAILURE() << "profileV1 has no attribute " << id;
        return Answer(id);
    };
    uint8_t model[256] = {};
    ASSERT_EQ(xdmr1DecodeModelName(Exact(answer(101, 1056)).span(), model), 0);
    EXPECT_EQ(Text(model), "SimPrinter-1");
    ASSERT_EQ(xdmr1DecodePrinterModelName(Exact(answer(601, 124)).span(), model), 0);
    EXPECT_EQ(Text(model), "SimPrinter-1");

    Xdmr1ComponentState state;
    // The default is 1 and the profile answers 1, so starting at 7 shows that the value was read.
    state.online = 7;
    ASSERT_EQ(xdmr1DecodeComponentState(Exact(answer(101, 219)).span(), false, &state), 0);
    EXPECT_EQ(state.online, 1);
    EXPECT_EQ(state.detailCode, 0u);
    // 126: the byte string's length byte stands where the reader takes "more", so online, the detail
    // code and "READY" come from their own offsets.
    const Answer panel = answer(601, 126);
    ASSERT_GE(panel.bytes().size(), 5u);
    // Byte 4 follows the id and the two state bytes. If it were 0, the decoder would stop at the
    // state bytes and take no text.
    EXPECT_NE(panel.bytes()[4], 0) << "more";
    Xdmr1ComponentState whole;
    // Like the 7 above: online and the detail code are expected to equal their defaults, so they
    // are moved away from them first.
    whole.online = 7;
    whole.detailCode = 7;
    ASSERT_EQ(xdmr1DecodePanelState(Exact(panel).span(), Xdmr1PanelUse::kWhole, &whole), 0);
    EXPECT_EQ(whole.stateByte1, 1);
    EXPECT_EQ(whole.stateByte2, 0);
    EXPECT_EQ(whole.online, 1);
    EXPECT_EQ(whole.detailCode, 0u);
    EXPECT_EQ(Text(whole.panelMessage), "READY");
    EXPECT_EQ(whole.panelMessage2[0], 0);

    uint8_t first = 0;
    uint8_t second = 0;
    ASSERT_EQ(xdmr1DecodePlexSupport(Exact(answer(501, 2058)).span(), &first, &second), 0);
    // One number for both flags: 1 + 1 * 2 = 3 when both are set, while one alone would give 1 or
    // 2.
    EXPECT_EQ(first + second * 2, 3);
    ASSERT_EQ(xdmr1DecodeSheetSupport(Exact(answer(501, 2097)).span(), 2097, &first, &second), 0);
    EXPECT_EQ(first + second * 2, 3);
}

}  // namespace
