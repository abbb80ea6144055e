// The code-list readers: each layout checked against the bytes that arrived before any code is taken.
#include "plugin_common/CodeLists.h"

#include "plugin_common/ProtocolReads.h"

namespace plugin {
namespace {

constexpr uint8_t kSupported = 1;

struct Layout {
    size_t countWidth;  // bytes of the count after the u16 attribute id
    size_t codeWidth;   // bytes of each code
    bool flagged;       // each code followed by a u8 flag
};

constexpr Layout LayoutOf(CodeListForm form) {
    switch (form) {
        case CodeListForm::kFlagged:
            return {2, 2, true};
        case CodeListForm::kPlain:
            return {2, 2, false};
        case CodeListForm::kByte:
            return {1, 1, true};
    }
    return {2, 2, true};
}

}  // namespace

intptr_t ForEachListedCode(const uint8_t* bytes, size_t size, CodeListForm form, void (*listed)(void*, uint16_t),
                           void* context) {
    const Layout layout = LayoutOf(form);
    const size_t entryBytes = layout.codeWidth + (layout.flagged ? 1 : 0);
    platform::ByteReader reader(bytes, size);
    reader.U16();  // the attribute id
    uint32_t count = 0;
    if (!ReadCount(reader, layout.countWidth, entryBytes, &count)) {
        return kShortAnswer;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t code = layout.codeWidth == 1 ? reader.U8() : reader.U16();
        const uint8_t flag = layout.flagged ? reader.U8() : kSupported;
        if (flag == kSupported && listed) {
            listed(context, code);
        }
    }
    return ReadResult(reader);
}

uint32_t CodeListMask(const uint8_t* bytes, size_t size, CodeListForm form, std::span<const CodeBit> table,
                      intptr_t* result) {
    uint32_t mask = 0;
    const intptr_t read = ForEachListedCode(bytes, size, form, [&](uint16_t code) {
        for (const CodeBit& entry : table) {
            if (entry.code == code) {
                mask |= entry.bit;
            }
        }
    });
    if (result) {
        *result = read;
    }
    return read == 0 ? mask : 0;
}

bool CodeListHas(const uint8_t* bytes, size_t size, CodeListForm form, uint16_t code) {
    bool found = false;
    const intptr_t read = ForEachListedCode(bytes, size, form, [&](uint16_t listed) { found |= listed == code; });
    return read == 0 && found;
}

}  // namespace plugin
