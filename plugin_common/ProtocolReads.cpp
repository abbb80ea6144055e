// Bounded reads of the protocol's forms, and the Shift-JIS-safe Pascal copy.
#include "plugin_common/ProtocolReads.h"

#include "plist/StrUtil.h"

namespace plugin {
namespace {

constexpr size_t kPascalMax = 255;

}  // namespace

uint8_t PStrCopyBounded(uint8_t* out, const uint8_t* text, size_t length, size_t limit) {
    if (!out) {
        return 0;
    }
    if (limit > kPascalMax) {
        limit = kPascalMax;
    }
    size_t written = 0;
    for (size_t i = 0; text && i < length && written < limit;) {
        const uint8_t c = text[i];
        if (!SjisIsLeadByte(c)) {
            out[1 + written++] = c;
            ++i;
            continue;
        }
        if (i + 1 >= length) {
            break;  // a lead byte without its second byte
        }
        if (written + 2 > limit) {
            out[1 + written++] = ' ';  // the character no longer fits
            break;
        }
        out[1 + written++] = c;
        out[1 + written++] = text[i + 1];
        i += 2;
    }
    out[0] = static_cast<uint8_t>(written);
    return out[0];
}

uint8_t PStrCopyMax(const uint8_t* source, uint8_t* out, size_t limit) {
    if (!source) {
        if (out) {
            out[0] = 0;
        }
        return 0;
    }
    return PStrCopyBounded(out, source + 1, source[0], limit);
}

bool ReadPascal(platform::ByteReader& reader, uint8_t* out, size_t limit) {
    const uint8_t length = reader.U8();
    const uint8_t* text = reader.Take(length);
    if (reader.Failed()) {
        if (out) {
            out[0] = 0;
        }
        return false;
    }
    if (out) {
        PStrCopyBounded(out, text, length, limit);
    }
    return true;
}

bool ReadCodedText(platform::ByteReader& reader, uint16_t* code, uint8_t* out, size_t limit) {
    const uint16_t value = reader.U16();
    const bool read = ReadPascal(reader, out, limit);
    if (code) {
        *code = read ? value : 0;
    }
    return read;
}

bool ReadCount(platform::ByteReader& reader, size_t width, size_t groupBytes, uint32_t* count) {
    uint32_t value = 0;
    switch (width) {
        case 1:
            value = reader.U8();
            break;
        case 2:
            value = reader.U16();
            break;
        case 4:
            value = reader.U32();
            break;
        default:
            reader.Fail();
            break;
    }
    if (!reader.Failed() && groupBytes != 0 && value > reader.Remaining() / groupBytes) {
        reader.Fail();
    }
    if (count) {
        *count = reader.Failed() ? 0 : value;
    }
    return !reader.Failed();
}

}  // namespace plugin
