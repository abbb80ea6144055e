// Text services on Linux: iconv between the ANSI code page of the setting KRV_ANSI_CODEPAGE (default
// 932, Shift-JIS) and UTF-16, and the language of the setting KRV_SYSTEM_LANGID (default 0x0411).
#include "platform/text.h"

#include <iconv.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace platform {
namespace {

constexpr uint32_t kDefaultCodePage = 932;
constexpr uint16_t kDefaultLangId = 0x0411;

// The whole of text as a number, decimal or (with 0x) hexadecimal; false for anything else.
bool ParseSetting(const char* text, uint32_t& value) {
    if (!text || !*text) {
        return false;
    }
    int base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text += 2;
        base = 16;
    }
    const char* end = text + std::strlen(text);
    const auto [rest, error] = std::from_chars(text, end, value, base);
    return error == std::errc() && rest == end && rest != text;
}

// The iconv name of a code page.
std::string CodePageName(uint32_t codePage) {
    if (codePage == 65001) {
        return "UTF-8";
    }
    return "CP" + std::to_string(codePage);
}

struct ConverterCloser {
    void operator()(void* converter) const { iconv_close(static_cast<iconv_t>(converter)); }
};

// Converts the bytes of in with a converter from `from` to `to`. kNoForm when a sequence has no form in
// the target or the converter cannot be had; a failed allocation throws std::bad_alloc, the converter
// closed.
TextConversion Convert(const char* to, const char* from, const char* in, size_t inBytes, std::string& out) {
    out.clear();
    if (inBytes == 0) {
        return TextConversion::kDone;
    }
    const iconv_t opened = iconv_open(to, from);
    if (opened == reinterpret_cast<iconv_t>(-1)) {
        return errno == ENOMEM ? TextConversion::kNoMemory : TextConversion::kNoForm;
    }
    const std::unique_ptr<void, ConverterCloser> converter(opened);
    char chunk[512];
    char* source = const_cast<char*>(in);
    size_t left = inBytes;
    while (left > 0) {
        char* target = chunk;
        size_t room = sizeof(chunk);
        const size_t result = iconv(opened, &source, &left, &target, &room);
        out.append(chunk, sizeof(chunk) - room);
        if (result == static_cast<size_t>(-1) && errno != E2BIG) {
            return TextConversion::kNoForm;  // EILSEQ or EINVAL: a sequence without a form, or one cut at the end
        }
        if (result != static_cast<size_t>(-1) && result != 0) {
            return TextConversion::kNoForm;  // irreversible conversions put a replacement in: no exact form
        }
    }
    return TextConversion::kDone;
}

}  // namespace

uint32_t AnsiCodePage() {
    uint32_t codePage = 0;
    return ParseSetting(std::getenv("KRV_ANSI_CODEPAGE"), codePage) && codePage != 0 ? codePage
                                                                                    : kDefaultCodePage;
}

uint16_t SystemDefaultLangId() {
    uint32_t langId = 0;
    return ParseSetting(std::getenv("KRV_SYSTEM_LANGID"), langId) && langId <= 0xFFFF
               ? static_cast<uint16_t>(langId)
               : kDefaultLangId;
}

TextConversion AnsiToWideChecked(std::string_view text, WideText& out) {
    try {
        std::string bytes;
        const TextConversion done = Convert("UTF-16LE", CodePageName(AnsiCodePage()).c_str(), text.data(), text.size(), bytes);
        if (done != TextConversion::kDone) {
            return done;
        }
        out.assign(bytes.size() / 2, 0);
        for (size_t i = 0; i < out.size(); ++i) {
            out[i] = static_cast<WideChar>(static_cast<uint8_t>(bytes[2 * i]) |
                                           (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
        }
        return TextConversion::kDone;
    } catch (const std::bad_alloc&) {
        return TextConversion::kNoMemory;
    }
}

bool AnsiToWide(std::string_view text, WideText& out) { return AnsiToWideChecked(text, out) == TextConversion::kDone; }

bool WideToAnsi(std::basic_string_view<WideChar> text, std::string& out) {
    try {
        std::string bytes(text.size() * 2, '\0');
        for (size_t i = 0; i < text.size(); ++i) {
            bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
            bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
        }
        return Convert(CodePageName(AnsiCodePage()).c_str(), "UTF-16LE", bytes.data(), bytes.size(), out) ==
               TextConversion::kDone;
    } catch (...) {
        return false;
    }
}

}  // namespace platform
