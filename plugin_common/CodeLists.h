// Code lists in device answers (flagged, plain and byte forms, each after the u16 attribute id), read
// through the bounded reader; the code → bit tables that fold a list into a capability mask; and the
// mask fields that a session loads once, from whichever thread asks first.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace plugin {

// The three layouts. Flagged: u16 count at 2, then {u16 code, u8 flag} from 4. Plain: u16 count at 2,
// then u16 codes from 4, all listed. Byte: u8 count at 2, then {u8 code, u8 flag} from 3. A flag of 1
// means supported; any other flag is passed over.
enum class CodeListForm : uint8_t {
    kFlagged,
    kPlain,
    kByte,
};

// Calls listed(code) for every supported code, in list order. 0, or 9 when the answer is shorter than
// its header or its count passes its bytes (then nothing is called).
intptr_t ForEachListedCode(const uint8_t* bytes, size_t size, CodeListForm form, void (*listed)(void*, uint16_t),
                           void* context);

template <class Listed>
intptr_t ForEachListedCode(const uint8_t* bytes, size_t size, CodeListForm form, Listed&& listed) {
    using Callable = std::remove_reference_t<Listed>;
    return ForEachListedCode(
        bytes, size, form, [](void* context, uint16_t code) { (*static_cast<Callable*>(context))(code); },
        static_cast<void*>(&listed));
}

// Copies the listed codes into codes (capacity of them) and sets *count to how many were listed: the
// list's own failure (9), else 0 with *overflow set when more were listed than fit (then only the first
// capacity are copied).
inline intptr_t CopyListedCodes(const uint8_t* bytes, size_t size, CodeListForm form, uint16_t* codes,
                                uint16_t capacity, uint16_t* count, bool* overflow) {
    uint16_t found = 0;
    *overflow = false;
    const intptr_t decoded = ForEachListedCode(bytes, size, form, [&](uint16_t code) {
        if (found < capacity) {
            codes[found++] = code;
        } else {
            *overflow = true;
        }
    });
    *count = found;
    return decoded;
}

// One device code and the mask bit it sets.
struct CodeBit {
    uint16_t code;
    uint32_t bit;
};

// The OR of the bits of every supported code found in the table (codes not in it are ignored); the
// decoder's 0 or 9 in *result when it is given. A failed read gives 0.
uint32_t CodeListMask(const uint8_t* bytes, size_t size, CodeListForm form, std::span<const CodeBit> table,
                      intptr_t* result = nullptr);

// Whether the list holds code as supported (false for an answer that cannot be read).
bool CodeListHas(const uint8_t* bytes, size_t size, CodeListForm form, uint16_t code);

// A mask field of a session and the word of loaded bits beside it. Both are atomics: two threads may
// load one field at once; each ORs the same bits, and the loaded bit is set (release) only after the
// field's bits, so a thread that sees the bit (acquire) sees the whole field.
using MaskField = std::atomic<uint32_t>;
static_assert(sizeof(MaskField) == sizeof(uint32_t) && MaskField::is_always_lock_free);

// The field's value, loading it first when its loaded bit is clear: load() gives the bits to OR into
// the field (0 for a device that could not answer, which still counts as loaded).
template <class Load>
uint32_t LoadMaskOnce(MaskField& field, MaskField& loaded, uint32_t loadedBit, Load&& load) {
    if ((loaded.load(std::memory_order_acquire) & loadedBit) == 0) {
        const uint32_t bits = load();
        field.fetch_or(bits, std::memory_order_relaxed);
        loaded.fetch_or(loadedBit, std::memory_order_release);
    }
    return field.load(std::memory_order_relaxed);
}

}  // namespace plugin
