// The decoders of the version-2 status answers, over the bounded reader and the shared code lists.
#include "plugin_v2/Xdmr2StatusDecoders.h"

#include "platform/bytes.h"
#include "plugin_common/CodeLists.h"
#include "plugin_v2/Xdmr2Text.h"

namespace {

constexpr int32_t kNotRead = static_cast<int32_t>(plugin::kShortAnswer);
constexpr uint16_t kAttrComponentModel = 1056;
constexpr uint16_t kAttrPrinterState = 282;
constexpr uint16_t kAttrPlex = 2058;
constexpr uint16_t kAttrBindingPrint = 2185;
constexpr uint8_t kModelMax = 32;
constexpr uint8_t kStatusOffline = 3;

// The reader after the attribute id, failed when the answer is of another attribute.
platform::ByteReader After(const uint8_t* bytes, size_t size, uint16_t id) {
    platform::ByteReader reader(bytes, size);
    if (reader.U16() != id) {
        reader.Fail();
    }
    return reader;
}

}  // namespace

int32_t xdmr2DecodeComponentModel(const uint8_t* bytes, size_t size, uint8_t* pascalModel) {
    platform::ByteReader reader = After(bytes, size, kAttrComponentModel);
    reader.U16();  // character-set code
    const uint8_t* field = reader.Take(1);
    if (!field || !reader.Skip(field[0])) {
        return kNotRead;
    }
    xdmr2PStrCopyMax(field, pascalModel, kModelMax);
    return 0;
}

int32_t xdmr2DecodePrinterState(const uint8_t* bytes, size_t size, Xdmr2PrinterState* state) {
    platform::ByteReader reader = After(bytes, size, kAttrPrinterState);
    Xdmr2PrinterState read;
    read.state = reader.U8();
    read.reason = reader.U8();
    uint32_t count = 0;
    if (!plugin::ReadCount(reader, 1, sizeof(uint32_t), &count)) {
        return kNotRead;
    }
    read.codeCount = static_cast<uint8_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        read.codes[i] = reader.U32();
    }
    read.detailCode = reader.U32();
    read.online = reader.U8() == kStatusOffline ? 0 : 1;
    if (reader.Failed()) {
        return kNotRead;
    }
    *state = read;
    return 0;
}

int32_t xdmr2DecodePlexSupport(const uint8_t* bytes, size_t size, uint8_t* first, uint8_t* second) {
    if (size < 2 || platform::LoadU16LE(bytes, 0) != kAttrPlex) {
        return kNotRead;
    }
    uint8_t one = 0;
    uint8_t two = 0;
    const intptr_t result = plugin::ForEachListedCode(bytes, size, plugin::CodeListForm::kByte, [&](uint16_t code) {
        if (code == 1) {
            one = 1;
        } else if (code == 2 || code == 4) {
            two = 1;
        }
    });
    if (result != 0) {
        return kNotRead;
    }
    *first = one;
    *second = two;
    return 0;
}

int32_t xdmr2DecodeBindingPrintSupport(const uint8_t* bytes, size_t size, uint8_t* first, uint8_t* second) {
    if (size < 2 || platform::LoadU16LE(bytes, 0) != kAttrBindingPrint) {
        return kNotRead;
    }
    uint8_t two = 0;
    uint8_t three = 0;
    const intptr_t result = plugin::ForEachListedCode(bytes, size, plugin::CodeListForm::kByte, [&](uint16_t code) {
        if (code == 1) {
            two = 0;
            three = 0;
        } else if (code == 2) {
            two = 1;
        } else if (code == 3) {
            three = 1;
        }
    });
    if (result != 0) {
        return kNotRead;
    }
    *first = two;
    *second = three;
    return 0;
}

int32_t xdmr2DecodeByteValue(const uint8_t* bytes, size_t size, uint16_t id, uint8_t* value) {
    platform::ByteReader reader = After(bytes, size, id);
    const uint8_t read = reader.U8();
    if (reader.Failed()) {
        return kNotRead;
    }
    *value = read;
    return 0;
}
