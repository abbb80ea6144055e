// Wide text in tests: KRV_W("text") is a literal of KRV_WCHAR on both targets (wchar_t on Windows,
// char16_t elsewhere).
#pragma once

#include "krvsrvc/krvsrvc.h"

#if defined(_WIN32)
#define KRV_W(text) L##text
#else
#define KRV_W(text) u##text
#endif
