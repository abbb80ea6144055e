// The writer's text sink: XML text put piece by piece into nowhere (counting), a buffer of a fixed
// capacity, or a heap block that doubles, with the writer's escape of text (& < > by name, control bytes
// as numeric references). The DOM's writer uses it, and so does any writer that must give the same bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/heap.h"
#include "siblings/qmx/QmxChars.h"
#include "siblings/qmx/qmx.h"

namespace qmx {
namespace text {

// True when the bytes are a name the DOM takes for an element or a processing-instruction target.
inline bool IsNodeName(const char* bytes, size_t length) { return chars::IsName(bytes, length); }

constexpr bool IsEscaped(unsigned char c) { return c < 0x20 || c == '&' || c == '<' || c == '>'; }

constexpr std::array<bool, 256> MakeEscapeTable() {
    std::array<bool, 256> table{};
    for (unsigned c = 0; c < 256; ++c) {
        table[c] = IsEscaped(static_cast<unsigned char>(c));
    }
    return table;
}
constexpr std::array<bool, 256> kEscaped = MakeEscapeTable();

// The offset of the first byte at or after from that a text must escape; length when there is none.
// Sixteen bytes at a time where the target has SSE2 (every x64 build), then byte by byte for the tail.
inline size_t FindEscaped(const unsigned char* bytes, size_t from, size_t length) {
#if defined(__SSE2__)
    const __m128i controlTop = _mm_set1_epi8(0x1F);
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i gt = _mm_set1_epi8('>');
    while (length - from >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from));
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, controlTop), v);  // v <= 0x1F, unsigned
        const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, lt)),
                                             _mm_or_si128(_mm_cmpeq_epi8(v, gt), control));
        const int mask = _mm_movemask_epi8(special);
        if (mask != 0) {
            return from + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
        from += 16;
    }
#endif
    while (from < length && !kEscaped[bytes[from]]) {
        ++from;
    }
    return from;
}

// The escape of one byte that IsEscaped holds for, into out (at least 5 bytes); returns its size.
inline size_t EscapeByte(unsigned char c, char* out) {
    switch (c) {
        case '&':
            std::memcpy(out, "&amp;", 5);
            return 5;
        case '<':
            std::memcpy(out, "&lt;", 4);
            return 4;
        case '>':
            std::memcpy(out, "&gt;", 4);
            return 4;
        default: {
            // Tabs and line ends too: a reference keeps them exactly as they were.
            size_t n = 0;
            out[n++] = '&';
            out[n++] = '#';
            if (c >= 10) {
                out[n++] = static_cast<char>('0' + c / 10);
            }
            out[n++] = static_cast<char>('0' + c % 10);
            out[n++] = ';';
            return n;
        }
    }
}

// Where the text goes: nowhere (counting), a buffer of a fixed capacity, or a heap block that doubles.
class Sink {
public:
    enum class Mode { kCount, kFixed, kGrowing };

    Sink(Mode mode, char* out, size_t capacity) : mode_(mode), out_(out), capacity_(capacity) {}
    ~Sink() {
        if (mode_ == Mode::kGrowing) {
            platform::HeapFree(out_);
        }
    }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    bool Failed() const { return failed_; }
    size_t Size() const { return size_; }

    // Room for count more bytes at Cursor(); false (and failed from then on) when there is none.
    bool Reserve(size_t count) {
        if (failed_) {
            return false;
        }
        if (count > SIZE_MAX - 1 - size_) {
            failed_ = true;
            return false;
        }
        if (mode_ == Mode::kCount || count <= capacity_ - size_) {
            return true;
        }
        if (mode_ == Mode::kFixed) {
            failed_ = true;
            return false;
        }
        return Grow(size_ + count);
    }
    char* Cursor() { return out_ + size_; }
    // The bytes written so far (a writing sink); null before the first.
    const char* Bytes() const { return out_; }
    bool Writes() const { return mode_ != Mode::kCount; }
    void Advance(size_t count) { size_ += count; }

    void Put(const char* bytes, size_t count) {
        if (count == 0 || !Reserve(count)) {
            return;
        }
        if (Writes()) {
            std::memcpy(Cursor(), bytes, count);
        }
        size_ += count;
    }
    void Put(const Xstring& text) { Put(text.jis_str(), text.length()); }

    // A tag: the opening bytes, the name and the closing bytes, reserved at once.
    void PutTag(const char* open, size_t openLength, const Xstring& name, const char* close, size_t closeLength) {
        PutTag(open, openLength, name.jis_str(), name.length(), close, closeLength);
    }
    void PutTag(const char* open, size_t openLength, const char* name, size_t nameLength, const char* close,
                size_t closeLength) {
        const size_t total = openLength + nameLength + closeLength;
        if (nameLength > SIZE_MAX - 8 || !Reserve(total)) {
            failed_ = true;
            return;
        }
        if (Writes()) {
            char* out = Cursor();
            std::memcpy(out, open, openLength);
            std::memcpy(out + openLength, name, nameLength);
            std::memcpy(out + openLength + nameLength, close, closeLength);
        }
        size_ += total;
    }

    void PutEscapedText(const Xstring& text) { PutEscapedText(text.jis_str(), text.length()); }
    void PutEscapedText(const char* text, size_t length) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(text);
        size_t run = 0;  // start of the bytes not yet put
        while (run < length) {
            const size_t special = FindEscaped(bytes, run, length);
            Put(reinterpret_cast<const char*>(bytes + run), special - run);
            if (special == length) {
                break;
            }
            char escape[5];
            Put(escape, EscapeByte(bytes[special], escape));
            run = special + 1;
        }
    }

    // The size of the block a growing sink holds.
    size_t Capacity() const { return capacity_; }

    // Hands a growing sink's block over as it is (no NUL added); the sink no longer owns it.
    char* Detach() {
        char* block = out_;
        out_ = nullptr;
        capacity_ = 0;
        return block;
    }

    // Ends a growing text with its NUL and hands its block over; the sink no longer owns it.
    char* Release() {
        if (!Reserve(1)) {
            return nullptr;
        }
        out_[size_] = '\0';
        char* block = out_;
        out_ = nullptr;
        capacity_ = 0;
        return block;
    }

private:
    bool Grow(size_t needed) {
        size_t grown = capacity_ < 256 ? 256 : capacity_;
        while (grown <= needed) {  // room for the NUL that ends a released text
            if (grown > SIZE_MAX / 2) {
                failed_ = true;
                return false;
            }
            grown *= 2;
        }
        void* block = platform::HeapResize(out_, grown);
        if (!block) {
            failed_ = true;
            return false;
        }
        out_ = static_cast<char*>(block);
        capacity_ = grown;
        return true;
    }

    Mode mode_;
    char* out_;
    size_t capacity_;
    size_t size_ = 0;
    bool failed_ = false;
};

}  // namespace text
}  // namespace qmx
