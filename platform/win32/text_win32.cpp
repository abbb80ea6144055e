// Text services on Windows: MultiByteToWideChar and WideCharToMultiByte with the ANSI code page, GetACP
// and GetSystemDefaultLangID.
#include "platform/text.h"

#include <new>

#include <windows.h>

namespace platform {

TextConversion AnsiToWideChecked(std::string_view text, WideText& out) {
    try {
        out.clear();
        if (text.empty()) {
            return TextConversion::kDone;
        }
        const int inBytes = static_cast<int>(text.size());
        const int units = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), inBytes, nullptr, 0);
        if (units <= 0) {
            return TextConversion::kNoForm;
        }
        out.assign(static_cast<size_t>(units), L'\0');
        return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), inBytes, out.data(), units) == units
                   ? TextConversion::kDone
                   : TextConversion::kNoForm;
    } catch (const std::bad_alloc&) {
        return TextConversion::kNoMemory;
    }
}

bool AnsiToWide(std::string_view text, WideText& out) { return AnsiToWideChecked(text, out) == TextConversion::kDone; }

bool WideToAnsi(std::basic_string_view<WideChar> text, std::string& out) {
    try {
        out.clear();
        if (text.empty()) {
            return true;
        }
        const int inUnits = static_cast<int>(text.size());
        BOOL usedDefault = FALSE;
        // The flag stops look-alike substitutions; a character the code page lacks then sets
        // usedDefault, which is treated as failure.
        const int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), inUnits, nullptr, 0,
                                              nullptr, &usedDefault);
        if (bytes <= 0 || usedDefault) {
            return false;
        }
        out.assign(static_cast<size_t>(bytes), '\0');
        return WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), inUnits, out.data(), bytes, nullptr,
                                   &usedDefault) == bytes &&
               !usedDefault;
    } catch (...) {
        return false;
    }
}

uint32_t AnsiCodePage() { return GetACP(); }

uint16_t SystemDefaultLangId() { return GetSystemDefaultLangID(); }

}  // namespace platform
