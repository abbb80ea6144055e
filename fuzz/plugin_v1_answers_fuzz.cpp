// Fuzzes the version-1 plug-in's readers of device answers. The first input byte picks a decoder, the
// rest is the answer it reads, in a heap block of exactly its size (so a read past it is caught by the
// address sanitizer). Every decoder must stay inside the answer, give 0 or 9, and keep its own rules
// (the bounded reader's sticky failure and position, the code lists' counts and bits); a broken rule
// aborts the run. A decoder of a further answer is one more row of kDecoders.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/bytes.h"
#include "plugin_common/CodeLists.h"
#include "plugin_common/ProtocolReads.h"

namespace {

void Check(bool rule) {
    if (!rule) {
        std::abort();
    }
}

// The bounded reader and the protocol forms, driven by the answer itself: each step's byte chooses the
// read, and the reader must never pass the bytes, never move once failed, and report 9 once failed.
void Reads(const uint8_t* bytes, size_t size) {
    platform::ByteReader reader(bytes, size);
    platform::ByteReader script(bytes, size);
    uint8_t pascal[256];
    for (int steps = 0; steps < 64 && script.Remaining() > 0; ++steps) {
        const uint8_t op = script.U8();
        const bool failedBefore = reader.Failed();
        const size_t positionBefore = reader.Position();
        switch (op % 9) {
            case 0: reader.U8(); break;
            case 1: reader.U16(); break;
            case 2: reader.U32(); break;
            case 3: reader.U64(); break;
            case 4: {
                const uint8_t* taken = reader.Take(op >> 4);
                Check(!taken || (taken >= bytes && taken + (op >> 4) <= bytes + size));
                break;
            }
            case 5: {
                const size_t limit = op >> 2;
                if (plugin::ReadPascal(reader, pascal, limit)) {
                    Check(pascal[0] <= limit);
                } else {
                    Check(pascal[0] == 0);
                }
                break;
            }
            case 6: {
                uint16_t code = 1;
                if (!plugin::ReadCodedText(reader, &code, pascal, 32)) {
                    Check(code == 0 && pascal[0] == 0);
                }
                break;
            }
            case 7: {
                static constexpr size_t kWidths[] = {1, 2, 4, 3};
                uint32_t count = 0;
                const size_t group = 1 + (op >> 5);
                if (plugin::ReadCount(reader, kWidths[(op >> 3) & 3], group, &count)) {
                    Check(uint64_t{count} * group <= reader.Remaining());
                } else {
                    Check(count == 0);
                }
                break;
            }
            default: reader.Skip(op >> 3); break;
        }
        Check(reader.Position() <= size);
        if (failedBefore) {
            Check(reader.Failed() && reader.Position() == positionBefore);
        }
        Check(plugin::ReadResult(reader) == (reader.Failed() ? 9 : 0));
        Check(!reader.Failed() || reader.Remaining() == 0);
    }
}

// A code list of the form: it reads whole or not at all, lists at most its count, and a list read
// whole fits the answer.
template <plugin::CodeListForm kForm>
void CodeList(const uint8_t* bytes, size_t size) {
    constexpr bool kByteForm = kForm == plugin::CodeListForm::kByte;
    constexpr size_t kHeader = kByteForm ? 3 : 4;
    constexpr size_t kEntry = kForm == plugin::CodeListForm::kFlagged ? 3 : 2;
    size_t listed = 0;
    const intptr_t result = plugin::ForEachListedCode(bytes, size, kForm, [&](uint16_t code) {
        Check(!kByteForm || code <= 0xFF);
        ++listed;
    });
    Check(result == 0 || result == 9);
    if (size < kHeader) {
        Check(result == 9 && listed == 0);
        return;
    }
    const size_t count = kByteForm ? bytes[2] : platform::LoadU16LE(bytes, 2);
    const bool fits = kHeader + count * kEntry <= size;
    Check((result == 0) == fits);
    Check(listed <= count && (fits || listed == 0));

    static constexpr plugin::CodeBit kTable[] = {{219, 1}, {1082, 2}, {3, 4}, {0xFFFF, 0x80000000u}};
    intptr_t maskResult = -1;
    const uint32_t mask = plugin::CodeListMask(bytes, size, kForm, kTable, &maskResult);
    Check(maskResult == result && (mask & ~0x80000007u) == 0 && (result == 0 || mask == 0));
}

struct Decoder {
    const char* name;
    void (*run)(const uint8_t* bytes, size_t size);
};

constexpr Decoder kDecoders[] = {
    {"bounded reader", Reads},
    {"flagged code list", CodeList<plugin::CodeListForm::kFlagged>},
    {"plain code list", CodeList<plugin::CodeListForm::kPlain>},
    {"byte code list", CodeList<plugin::CodeListForm::kByte>},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const Decoder& decoder = kDecoders[data[0] % std::size(kDecoders)];
    const size_t length = size - 1;
    // The answer alone in a block of its own size; an empty answer still has a block to point at.
    const std::unique_ptr<uint8_t[]> answer(new uint8_t[length == 0 ? 1 : length]);
    if (length != 0) {
        std::memcpy(answer.get(), data + 1, length);
    }
    decoder.run(answer.get(), length);
    return 0;
}
