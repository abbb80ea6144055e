// Text services: conversion between the system's ANSI code page and UTF-16, and the system's default
// language. On Windows these are the system's own; on Linux iconv stands in, with the code page and the
// language taken from settings (KRV_ANSI_CODEPAGE, default 932; KRV_SYSTEM_LANGID, default 0x0411).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// One UTF-16 code unit: wchar_t on Windows, char16_t elsewhere (the public KRV_WCHAR).
#if defined(_WIN32)
using WideChar = wchar_t;
#else
using WideChar = char16_t;
#endif
using WideText = std::basic_string<WideChar>;

// Converts ANSI text (of the ANSI code page) to UTF-16 into out. False (out unspecified) when a byte
// sequence has no character in the code page or memory runs out. Empty text gives empty out.
bool AnsiToWide(std::string_view text, WideText& out);
// The same, telling a text without a UTF-16 form from memory that ran out.
enum class TextConversion : uint8_t { kDone, kNoForm, kNoMemory };
TextConversion AnsiToWideChecked(std::string_view text, WideText& out);
// Converts UTF-16 text to the ANSI code page into out. False when a character has no form there (no
// best-fit or default character is put in its place) or memory runs out.
bool WideToAnsi(std::basic_string_view<WideChar> text, std::string& out);

// The number of the ANSI code page (932: Shift-JIS).
uint32_t AnsiCodePage();
// The system's default language identifier; its low 10 bits are the primary language (0x11 Japanese).
uint16_t SystemDefaultLangId();

}  // namespace platform
