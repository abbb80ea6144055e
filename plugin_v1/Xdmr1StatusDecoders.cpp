// Decoding of the version-1 status answers through the bounded reader; nothing here reads past the
// bytes that arrived, and a decoder that fails leaves its outputs as the header says.
#include "plugin_v1/Xdmr1StatusDecoders.h"

#include <cstring>

#include "platform/bytes.h"
#include "plugin_common/CodeLists.h"
#include "plugin_common/ProtocolReads.h"
#include "plugin_v1/Xdmr1ModelRules.h"

namespace {

constexpr size_t kModelMax = 255;
constexpr uint16_t kKvrdVersionFloor = 4096;
// The smallest component entry: kind, number, an empty name and the three version parts.
constexpr size_t kComponentEntryMin = 1 + 2 + 1 + 3 * 2;
constexpr size_t kCodeBytes = 4;
constexpr size_t kPascalMin = 1;

// A reader over the answer that has read its attribute id; failed when the id is another.
platform::ByteReader Begin(std::span<const uint8_t> answer, uint16_t id) {
    // A wrong id and an answer too short to hold one both leave the reader failed. The decoders
    // can therefore read on and check once at the end, reporting the same code for either.
    platform::ByteReader reader(answer.data(), answer.size());
    if (reader.U16() != id) {
        reader.Fail();
    }
    return reader;
}

uint16_t UpperHalf(uint32_t code) { return static_cast<uint16_t>(code >> 16); }

bool IsKvrd(const uint8_t* name) { return xdmr1NameIs(name, kXdmr1ComponentKvrd); }

// The supported codes of a byte code list of attribute id, each handed to listed(code) in list order.
template <typename Listed>
intptr_t WalkByteCodes(std::span<const uint8_t> answer, uint16_t id, Listed&& listed) {
    // This first reader only checks the id. The walk below gets the answer again from its first
    // byte, id included, and does its own reading.
    platform::ByteReader reader = Begin(answer, id);
    if (reader.Failed()) {
        return plugin::kShortAnswer;
    }
    return plugin::ForEachListedCode(answer.data(), answer.size(), plugin::CodeListForm::kByte, listed);
}

}  // namespace

intptr_t xdmr1DecodeModelName(std::span<const uint8_t> answer, uint8_t* model) {
    model[0] = 0;
    platform::ByteReader reader = Begin(answer, kXdmr1AttrModelName);
    uint16_t code = 0;
    plugin::ReadCodedText(reader, &code, model, kModelMax);
    // Emptying the name a second time keeps the failure promise whatever the text read had already
    // stored.
    if (reader.Failed()) {
        model[0] = 0;
    }
    return plugin::ReadResult(reader);
}

intptr_t xdmr1DecodePrinterModelName(std::span<const uint8_t> answer, uint8_t* model) {
    model[0] = 0;
    platform::ByteReader reader = Begin(answer, kXdmr1AttrPrinterModel);
    plugin::ReadPascal(reader, model, kModelMax);
    if (reader.Failed()) {
        model[0] = 0;
    }
    return plugin::ReadResult(reader);
}

intptr_t xdmr1DecodeKvrdSpaces(std::span<const uint8_t> answer, uint32_t* spaces) {
    *spaces = 0;
    platform::ByteReader reader = Begin(answer, kXdmr1AttrComponents);
    uint32_t count = 0;
    // An entry takes at least 10 bytes, so a count of 3 with fewer than 30 bytes left cannot be
    // right.
    plugin::ReadCount(reader, 2, kComponentEntryMin, &count);
    uint32_t found = 0;
    // The count was checked against entries with empty names, so longer names can still use up the
    // bytes early. That is why failure is tested on each round.
    for (uint32_t i = 0; i < count && !reader.Failed(); ++i) {
        uint8_t name[kModelMax + 1] = {};
        reader.U8();   // kind
        reader.U16();  // number
        plugin::ReadPascal(reader, name, kModelMax);
        reader.U16();  // version 1
        const uint16_t second = reader.U16();
        reader.U16();  // version 3
        // All parts of the entry are read before it is judged, because skipping any of them would
        // misplace the next entry. A second version part of 4095 does not count, 4096 does.
        if (!reader.Failed() && IsKvrd(name) && second >= kKvrdVersionFloor) {
            ++found;
        }
    }
    // One cut entry discards the whole tally, even when matching entries came before it.
    if (reader.Failed()) {
        return plugin::kShortAnswer;
    }
    *spaces = found;
    return 0;
}

void xdmr1AppendSpaces(uint8_t* model, uint32_t count) {
    // The length byte grows first and then serves as the index of the new character: length 5 with
    // count 2 puts spaces at 6 and 7 and ends at length 7. Stopping at 255 keeps the length byte
    // from wrapping to 0.
    while (count > 0 && model[0] < kModelMax) {
        model[0] = static_cast<uint8_t>(model[0] + 1);
        model[model[0]] = ' ';
        --count;
    }
}

intptr_t xdmr1DecodeComponentState(std::span<const uint8_t> answer, bool forceOnline, Xdmr1ComponentState* state) {
    platform::ByteReader reader = Begin(answer, kXdmr1AttrComponentState);
    return xdmr1ReadComponentStateWords(reader, forceOnline, state);
}

// The reader must already stand on state word 1, with the attribute id or the event's leading
// bytes consumed. Everything is gathered in locals, and state is touched only after the failure
// check.
intptr_t xdmr1ReadComponentStateWords(platform::ByteReader& reader, bool forceOnline, Xdmr1ComponentState* state) {
    const uint32_t stateWord1 = reader.U8();
    const uint32_t statusCode = reader.U32();
    const uint32_t stateWord2 = reader.U8();
    uint32_t detailCode = reader.U32();
    const uint32_t online = reader.U32();
    uint32_t further = 0;
    plugin::ReadCount(reader, 1, kCodeBytes, &further);
    // The further codes are read whole even when the detail code stands, so that a list its bytes
    // cannot hold is refused either way.
    const bool secondary = UpperHalf(detailCode) == kXdmr1SecondaryDetailHalf;
    uint32_t replacement = 0;
    bool replaced = false;
    for (uint32_t i = 0; i < further; ++i) {
        const uint32_t code = reader.U32();
        if (UpperHalf(code) != kXdmr1SecondaryDetailHalf && (!replaced || code > replacement)) {
            replacement = code;
            replaced = true;
        }
    }
    if (reader.Failed()) {
        return plugin::kShortAnswer;
    }
    if (secondary) {
        detailCode = replaced ? replacement : 0;
    }
    state->stateWord1 = stateWord1;
    state->statusCode = statusCode;
    state->stateWord2 = stateWord2;
    state->detailCode = detailCode;
    // A device value such as 2 matches neither branch, so online keeps what the caller had there,
    // which is 1 in a fresh state.
    if (forceOnline) {
        state->online = 1;
    } else if (online == 0 || online == 1) {
        state->online = static_cast<uint8_t>(online);
    }
    return 0;
}

intptr_t xdmr1DecodeDetailCodeList(std::span<const uint8_t> answer, uint32_t* codes, uint16_t* count) {
    *count = 0;
    platform::ByteReader reader = Begin(answer, kXdmr1AttrComponentState);
    // Six bytes after the id bring the reader to the detail code at offset 8.
    reader.Skip(1 + 4 + 1);  // state word 1, status code, state word 2
    codes[0] = reader.U32();
    reader.U32();  // online
    uint32_t further = 0;
    plugin::ReadCount(reader, 1, kCodeBytes, &further);
    // The further count comes from one byte, so the last index written is at most 255, within the
    // 256 entries. Codes are stored before the failure check, so after a 9 the array may be partly
    // filled and only the zero count is valid.
    for (uint32_t i = 0; i < further; ++i) {
        codes[1 + i] = reader.U32();
    }
    if (reader.Failed()) {
        return plugin::kShortAnswer;
    }
    *count = static_cast<uint16_t>(further + 1);
    return 0;
}

intptr_t xdmr1DecodePanelState(std::span<const uint8_t> answer, Xdmr1PanelUse use, Xdmr1ComponentState* state) {
    platform::ByteReader reader = Begin(answer, kXdmr1AttrPanelState);
    const uint8_t stateByte1 = reader.U8();
    const uint8_t stateByte2 = reader.U8();
    if (reader.Failed()) {
        return plugin::kShortAnswer;
    }
    // An answer that ends here has no more byte, which reads as 0.
    const uint8_t more = reader.Remaining() > 0 ? reader.U8() : 0;
    // Starting from the caller's values means that an answer without the further part writes
    // online and the detail code back unchanged.
    uint8_t online = state->online;
    uint32_t detailCode = state->detailCode;
    uint8_t messages[2][kXdmr1PanelMessageMax + 1] = {};
    if (more != 0) {
        // Unlike attribute 219, this online byte is taken as it comes, with no check for 0 or 1.
        online = reader.U8();
        detailCode = reader.U32();
        uint32_t skipped = 0;
        plugin::ReadCount(reader, 1, kCodeBytes, &skipped);
        reader.Skip(size_t{skipped} * kCodeBytes);
        uint32_t texts = 0;
        plugin::ReadCount(reader, 1, kPascalMin, &texts);
        // Texts after the second are not read, so one that is cut short does not fail the answer.
        for (uint32_t i = 0; i < texts && i < 2; ++i) {
            plugin::ReadPascal(reader, messages[i], kXdmr1PanelMessageMax);
        }
        if (reader.Failed()) {
            return plugin::kShortAnswer;
        }
    }
    if (use == Xdmr1PanelUse::kWhole) {
        state->stateByte1 = stateByte1;
        state->stateByte2 = stateByte2;
        state->online = online;
        state->detailCode = detailCode;
    }
    // Both buffers start zeroed, so copying them whole also clears texts left from an earlier
    // answer.
    std::memcpy(state->panelMessage, messages[0], sizeof(state->panelMessage));
    std::memcpy(state->panelMessage2, messages[1], sizeof(state->panelMessage2));
    return 0;
}

intptr_t xdmr1DecodeByteValue(std::span<const uint8_t> answer, uint16_t id, uint8_t* value) {
    platform::ByteReader reader = Begin(answer, id);
    const uint8_t read = reader.U8();
    *value = reader.Failed() ? 0 : read;
    return plugin::ReadResult(reader);
}

intptr_t xdmr1DecodePlexSupport(std::span<const uint8_t> answer, uint8_t* first, uint8_t* second) {
    uint8_t one = 0;
    uint8_t two = 0;
    // The flags are collected in locals and handed out only when the walk succeeds, so codes seen
    // before a failure leave no trace.
    const intptr_t result = WalkByteCodes(answer, kXdmr1AttrPlex, [&](uint16_t code) {
        if (code == 1) {
            one = 1;
        } else if (code == 2 || code == 4) {
            two = 1;
        }
    });
    *first = result == 0 ? one : 0;
    *second = result == 0 ? two : 0;
    return result;
}

intptr_t xdmr1DecodeSheetSupport(std::span<const uint8_t> answer, uint16_t id, uint8_t* first, uint8_t* second) {
    uint8_t one = 0;
    uint8_t two = 0;
    // List order decides the result: flagged codes 2, 3, 1 give 0 and 0, while 1, 2 give 1 and 0.
    const intptr_t result = WalkByteCodes(answer, id, [&](uint16_t code) {
        if (code == 2) {
            one = 1;
        } else if (code == 3) {
            two = 1;
        } else if (code == 1) {
            one = 0;
            two = 0;
        }
    });
    *first = result == 0 ? one : 0;
    *second = result == 0 ? two : 0;
    return result;
}
