// Text services on Linux: iconv between the ANSI code page of the setting KRV_ANSI_CODEPAGE (default
// 932, Shift-JIS) and UTF-16, and the language of the setting KRV_SYSTEM_LANGID (default 0x0411).
#include "platform/text.h"

#include <iconv.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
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

// Converts the bytes of in with a converter from `from` to `to`; false when a sequence has no form in
// the target or the converter cannot be had.
bool Convert(const char* to, const char* from, const char* in, size_t inBytes, std::string& out) {
    out.clear();
    if (inBytes == 0) {
        return true;
    }
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    bool ok = true;
    char chunk[512];
    char* source = const_cast<char*>(in);
    size_t left = inBytes;
    while (ok && left > 0) {
        char* target = chunk;
        size_t room = sizeof(chunk);
        const size_t result = iconv(converter, &source, &left, &target, &room);
        out.append(chunk, sizeof(chunk) - room);
        if (result == static_cast<size_t>(-1) && errno != E2BIG) {
            ok = false;  // EILSEQ or EINVAL: a sequence without a form, or one cut at the end
        } else if (result != static_cast<size_t>(-1) && result != 0) {
            ok = false;  // irreversible conversions put a replacement in: the text had no exact form
        }
    }
    iconv_close(converter);
    return ok;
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

bool AnsiToWide(std::string_view text, WideText& out) {
    try {
        std::string bytes;
        if (!Convert("UTF-16LE", CodePageName(AnsiCodePage()).c_str(), text.data(), text.size(), bytes)) {
            return false;
        }
        out.assign(bytes.size() / 2, 0);
        for (size_t i = 0; i < out.size(); ++i) {
            out[i] = static_cast<WideChar>(static_cast<uint8_t>(bytes[2 * i]) |
                                           (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool WideToAnsi(std::basic_string_view<WideChar> text, std::string& out) {
    try {
        std::string bytes(text.size() * 2, '\0');
        for (size_t i = 0; i < text.size(); ++i) {
            bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
            bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
        }
        return Convert(CodePageName(AnsiCodePage()).c_str(), "UTF-16LE", bytes.data(), bytes.size(), out);
    } catch (...) {
        return false;
    }
}

}  // namespace platform
